// oxcatch [options]: the screen capture's command line in this terminal. A resident copy needs
// other programs beside it to capture, and outside oxdos none runs: here the command shows its
// help, reports errors in its options and answers /UNLOAD, but refuses to install.
#include <algorithm>

#include "capture/command_line.h"
#include "capture/program.h"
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

bool wouldInstall(const std::string& tail) {
  const oxcatch::CommandLine command = oxcatch::readCommandLine(tail);
  return command.ending == oxcatch::Ending::kEnd &&
         std::none_of(command.actions.begin(), command.actions.end(), [](const auto& a) {
           return a.kind == oxcatch::Action::Kind::kUnload;
         });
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
    if (!term::nameReachesDos(args[i], kInfo, err)) return std::fputs(err.c_str(), stderr), 2;
    args[i] = term::dosPath(args[i]);  // a host path
  }
  const auto tail = term::commandTail(args, kInfo, err);
  if (!tail) return std::fputs(err.c_str(), stderr), 2;
  if (wouldInstall(*tail)) {
    std::fputs(
        "oxcatch: nothing else runs here, so there would be nothing to capture; start oxdos\n"
        "         and type OXCATCH there (with the same options)\n",
        stderr);
    return 1;
  }
  return term::runInTerminal(oxcatchProgram(), *tail, options);
}
