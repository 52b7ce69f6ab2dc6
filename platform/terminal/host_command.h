// The host side of a command's line: the options every host command takes (--help, --version,
// --quiet, and -- to end them) come off the front; what is left is the program's own command
// tail, which must fit the 126 characters DOS passes to a program.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/session.h"

namespace term {

struct CommandInfo {
  std::string_view name;       // "oxfonts"
  std::string_view arguments;  // "[LIBRARY]"
  std::string_view summary;    // one line: what the command does
  std::string_view details;    // more lines for --help, may be empty
};

struct HostCommandLine {
  std::vector<std::string> arguments;  // for the program, in order
  // Set when the command ends before the program starts: 0 after --help or --version, 2
  // after a refused option; `out` and `err` hold what to print.
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

HostCommandLine readHostCommandLine(int argc, const char* const* argv, const CommandInfo& info,
                                    SessionOptions& options);

// The command tail built from the program's arguments, or nothing (with the reason in `err`)
// when DOS could not pass it whole.
std::optional<std::string> commandTail(const std::vector<std::string>& arguments,
                                       const CommandInfo& info, std::string& err);

// Whether a file or folder name reaches the program whole: DOS splits its command tail at
// blanks, so a name holding one would name another file. False with the reason in `err`.
bool nameReachesDos(const std::string& name, const CommandInfo& info, std::string& err);

// Prints what the command line asked for and gives its exit code, or nothing to go on.
std::optional<int> finishEarly(const HostCommandLine& line);

}  // namespace term
