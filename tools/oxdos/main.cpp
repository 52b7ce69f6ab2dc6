// oxdos: a DOS session in the terminal, in which the companion programs run as commands of
// one virtual PC (so a resident OXCATCH captures the others' screens).
#include <cstdio>

#include "capture/program.h"
#include "fonts/program.h"
#include "platform/terminal/command_voice.h"
#include "platform/terminal/host_command.h"
#include "setup/program.h"
#include "tools/oxdos/shell.h"

namespace {
// The name, description and help text that readHostCommandLine uses for the command line.
constexpr term::CommandInfo kInfo{
    "oxdos", "", "A DOS session in which OXFONTS, OXSETUP and OXCATCH run as commands.",
    "Drive C: is the host's root folder and the current directory is the host's.\n"
    "Built-in commands: DIR [path] [/W] [/P], CD, CLS, TYPE, EXIT.\n"
    "At the prompt Esc empties the line, F3 adds the rest of the previous command and\n"
    "Up and Down recall the last commands.\n"};
}  // namespace

int main(int argc, char** argv) {
  term::SessionOptions options;
  // The session takes the whole terminal and does not hand the host's standard output to programs.
  options.full_screen = true;
  options.host_stdout = false;
  options.command_name = "oxdos";
  const term::HostCommandLine line = term::readHostCommandLine(argc, argv, kInfo, options);
  // When finishEarly gives a code, main exits with it and no session starts.
  if (auto code = term::finishEarly(line)) return *code;
  // Any argument left over is a usage error that quotes the first one.
  if (!line.arguments.empty()) {
    std::fputs(
        voice::usageError("oxdos", "[--quiet]",
                          "takes no arguments (got " + voice::quoted(line.arguments[0]) + ")")
            .c_str(),
        stderr);
    return voice::kUsageError;
  }
  // The three companions are installed beside the shell in the same virtual PC, so a resident
  // OXCATCH can capture the others.
  options.also_installed.push_back(oxfontsProgram());
  options.also_installed.push_back(oxsetupProgram());
  options.also_installed.push_back(oxcatchProgram());
  return term::runInTerminal(oxdos::shellProgram(), "", options);
}
