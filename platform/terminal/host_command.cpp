/*
 * Splits a host command's words into host options and the words the DOS program gets, and builds
 * the help, version and error texts through the shared command voice. It also checks that the
 * program's tail and file names come through DOS whole. When readHostCommandLine sets an exit
 * code, finishEarly prints the texts and ends the command; otherwise the kept arguments go through
 * commandTail.
 */
#include "platform/terminal/host_command.h"

#include <cstdio>

#include "platform/terminal/command_voice.h"

namespace term {
namespace {

// A DOS command tail is a length byte, at most 126 characters and a CR.
constexpr size_t kMaxTail = 126;

// The synopsis starts with the host's own option and then the command's argument pattern, e.g.
// "[--quiet] [OPTIONS]".
std::string synopsis(const CommandInfo& info) {
  std::string line = "[--quiet]";
  if (!info.arguments.empty()) line += " " + std::string(info.arguments);
  return line;
}

std::string help(const CommandInfo& info) {
  std::string text = voice::usageLine(info.name, synopsis(info)) + std::string(info.summary) + "\n";
  if (!info.details.empty()) text += "\n" + std::string(info.details);
  text +=
      "\nHost options:\n"
      "  --quiet    no terminal bell for the program's tones\n"
      "  --no-rep   never repeat characters with REP (also: OX_NO_REP set)\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n"
      "  --         end of host options: later words go to the program as typed\n"
      "\nCtrl-] then q leaves the program at any time.\n";
  return text;
}

}  // namespace

HostCommandLine readHostCommandLine(int argc, const char* const* argv, const CommandInfo& info,
                                    SessionOptions& options) {
  HostCommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After "--", and for any word that is a lone "-" or does not start with '-', the word goes to
    // the program unchanged.
    if (options_end || a.size() < 2 || a[0] != '-') {
      line.arguments.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--quiet") {
      options.bell = false;
    } else if (a == "--no-rep") {
      options.repeat = false;
    } else if (a == "--help" || a == "-h") {
      line.out = help(info);
      line.exit_code = 0;
      return line;
    } else if (a == "--version") {
      line.out = voice::versionLine(info.name);
      line.exit_code = 0;
      return line;
    } else {
      // Anything else starting with '-', including short forms such as -q, is refused at once with
      // status 2.
      line.err = voice::unknownOption(info.name, synopsis(info), a);
      line.exit_code = voice::kUsageError;
      return line;
    }
  }
  return line;
}

std::optional<std::string> commandTail(const std::vector<std::string>& arguments,
                                       const CommandInfo& info, std::string& err) {
  std::string tail;
  // Each argument adds a blank and the word, so the tail starts with a blank: 21 words of five
  // characters make exactly 126.
  for (const std::string& a : arguments) tail += " " + a;
  if (tail.size() > kMaxTail) {
    err = voice::errorLine(info.name, "the command line is " + std::to_string(tail.size()) +
                                          " characters long; DOS passes at most " +
                                          std::to_string(kMaxTail) + " to a program");
    return std::nullopt;
  }
  return tail;
}

bool nameReachesDos(const std::string& name, const CommandInfo& info, std::string& err) {
  if (name.find_first_of(" \t") == std::string::npos) return true;
  err = voice::errorLine(info.name, voice::quoted(name) +
                                        " holds a blank, where DOS would cut the name; rename or "
                                        "link it without one");
  return false;
}

std::optional<int> finishEarly(const HostCommandLine& line) {
  // An empty exit code means the program should start, so nothing is printed.
  if (!line.exit_code) return std::nullopt;
  std::fputs(line.out.c_str(), stdout);
  std::fputs(line.err.c_str(), stderr);
  return line.exit_code;
}

}  // namespace term
