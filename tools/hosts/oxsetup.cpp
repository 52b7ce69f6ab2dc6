// oxsetup [*]: the editor's configuration utility in this terminal.
#include "platform/terminal/command_voice.h"
#include "platform/terminal/host_command.h"
#include "setup/program.h"

namespace {
// Help text for readHostCommandLine and commandTail; the quoted '*' is an ordinary argument.
constexpr term::CommandInfo kInfo{
    "oxsetup", "['*']", "Changes the settings stored inside the Ornatex executable.",
    "It asks for the executable (ORNATEX.EXE in the current folder by default). '*'\n"
    "(quoted, so the shell leaves it alone) first asks whether the editor's extended\n"
    "keyboard driver is on.\n"};
}  // namespace

int main(int argc, char** argv) {
  term::SessionOptions options;
  const term::HostCommandLine line = term::readHostCommandLine(argc, argv, kInfo, options);
  if (auto code = term::finishEarly(line)) return *code;
  std::string err;
  // Unlike oxfonts, the arguments go on unchanged: no argument here is a host path to convert.
  const auto tail = term::commandTail(line.arguments, kInfo, err);
  // A bad tail exits with voice::kUsageError instead of a literal status.
  if (!tail) return std::fputs(err.c_str(), stderr), voice::kUsageError;
  return term::runInTerminal(oxsetupProgram(), *tail, options);
}
