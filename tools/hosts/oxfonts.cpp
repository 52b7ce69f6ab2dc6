// oxfonts [LIBRARY]: the font library editor in this terminal.
#include "fonts/program.h"
#include "platform/terminal/host_command.h"

namespace {
// The same kInfo goes to every term:: step below that reads or checks the command line.
constexpr term::CommandInfo kInfo{
    "oxfonts", "[LIBRARY]", "Edits an Ornatex banner-font library in this terminal.",
    "LIBRARY is a host path; .OXF is added when its last part has no extension, and\n"
    "OXFONTS.OXF in the current folder is used when it is left out. A library that does\n"
    "not exist is offered for creation.\n"};
}  // namespace

int main(int argc, char** argv) {
  term::SessionOptions options;
  const term::HostCommandLine line = term::readHostCommandLine(argc, argv, kInfo, options);
  // When finishEarly yields a code, main returns it without starting the program.
  if (auto code = term::finishEarly(line)) return *code;
  // The library is a host path: C: is the host's root.
  std::vector<std::string> args = line.arguments;
  std::string err;
  // Only the library argument is checked; when it cannot be reached, err is printed and the exit
  // status is 2, through the comma operator.
  if (!args.empty() && !term::nameReachesDos(args[0], kInfo, err))
    return std::fputs(err.c_str(), stderr), 2;
  // The name is converted only after the check has passed.
  if (!args.empty()) args[0] = term::dosPath(args[0]);
  const auto tail = term::commandTail(args, kInfo, err);
  // A tail that cannot be built also ends with status 2.
  if (!tail) return std::fputs(err.c_str(), stderr), 2;
  // The program's own exit status becomes main's.
  return term::runInTerminal(oxfontsProgram(), *tail, options);
}
