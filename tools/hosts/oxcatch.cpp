// oxcatch [options]: the screen capture's command line in this terminal. A resident copy needs
// other programs beside it to capture, and outside oxdos none runs: here the command shows its
// help, reports errors in its options and answers /UNLOAD, but refuses to install.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "capture/command_line.h"
#include "capture/program.h"
#include "platform/terminal/command_voice.h"
#include "platform/terminal/host_command.h"

namespace {

constexpr term::CommandInfo kInfo{
    "oxcatch", "[OPTIONS]", "The resident screen capture's command line.",
    "OXCATCH captures the screens of programs that run beside it, so it installs only\n"
    "inside the DOS session oxdos: start oxdos and type OXCATCH there with the same\n"
    "options (OXCATCH /? lists them). /DIR takes a host path here.\n"};

bool namesFolder(std::string option) {
  for (char& c : option) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return option == "/D" || option == "/DIR";
}

std::vector<std::string> words(const std::string& tail) {
  std::vector<std::string> all;
  oxcatch::WordReader reader(tail);
  for (std::string word = reader.next(); !word.empty(); word = reader.next()) all.push_back(word);
  return all;
}

// The program inside tells what it refused in its banner, on the screen; the host command also
// names the word or value on stderr, as one line.
std::optional<std::string> refusal(const std::string& tail) {
  const oxcatch::CommandLine command = oxcatch::readCommandLine(tail);
  const std::vector<std::string> all = words(tail);
  switch (command.ending) {
    case oxcatch::Ending::kEnd:
      if (!command.actions.empty() && command.actions.back().kind == oxcatch::Action::Kind::kUnload)
        return "no resident OXCATCH to unload: it installs only inside oxdos";
      return std::nullopt;
    case oxcatch::Ending::kHelp:
      if (all.front() == "/?") return std::nullopt;
      return (all.front().front() == '/' ? "unknown option " : "unknown word ") +
             voice::quoted(all.front()) + " (oxcatch /? lists the options)";
    case oxcatch::Ending::kUnknownWord:
      return "unknown word " + voice::quoted(command.word);
    case oxcatch::Ending::kBadTime: {
      // The time option is the last word of the shortest start of the line that reads as a bad
      // time, and the value is the word after it.
      std::string start;
      for (size_t i = 0; i < all.size(); ++i) {
        start += " " + all[i];
        if (oxcatch::readCommandLine(start).ending != oxcatch::Ending::kBadTime) continue;
        const std::string option = voice::quoted(all[i]);
        if (i + 1 == all.size() || all[i + 1].front() == '/') return "no time after " + option;
        return "bad time " + voice::quoted(all[i + 1]) + " after " + option +
               " (ss, mm:ss or hh:mm:ss)";
      }
      return "bad or missing time";
    }
  }
  return std::nullopt;
}

bool wouldInstall(const std::string& tail) {
  const oxcatch::CommandLine command = oxcatch::readCommandLine(tail);
  return command.ending == oxcatch::Ending::kEnd &&
         std::none_of(command.actions.begin(), command.actions.end(),
                      [](const auto& a) { return a.kind == oxcatch::Action::Kind::kUnload; });
}

}  // namespace

int main(int argc, char** argv) {
  term::SessionOptions options;
  const term::HostCommandLine line = term::readHostCommandLine(argc, argv, kInfo, options);
  if (auto code = term::finishEarly(line)) return *code;
  std::vector<std::string> args = line.arguments;
  std::string err;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!namesFolder(args[i - 1])) continue;
    if (!term::nameReachesDos(args[i], kInfo, err))
      return std::fputs(err.c_str(), stderr), voice::kUsageError;
    args[i] = term::dosPath(args[i]);  // a host path
  }
  const auto tail = term::commandTail(args, kInfo, err);
  if (!tail) return std::fputs(err.c_str(), stderr), voice::kUsageError;
  if (wouldInstall(*tail)) {
    std::fputs(voice::errorLine("oxcatch",
                                "nothing else runs here to capture; start oxdos and type OXCATCH "
                                "there with the same options")
                   .c_str(),
               stderr);
    return voice::kFailed;
  }
  const std::optional<std::string> refused = refusal(*tail);
  const int code = term::runInTerminal(oxcatchProgram(), *tail, options);
  if (refused) {
    std::fputs(voice::errorLine("oxcatch", *refused).c_str(), stderr);
    return voice::kFailed;
  }
  // OXCATCH /? ends its help with errorlevel 1; on the host, asking for help is no failure.
  const std::vector<std::string> all = words(*tail);
  return !all.empty() && all.front() == "/?" ? 0 : code;
}
