// oxsetup [*]: the editor's configuration utility in this terminal.
#include "platform/terminal/session.h"
#include "setup/program.h"

int main(int argc, char** argv) {
  term::SessionOptions options;
  std::string tail;
  for (const std::string& a : term::takeHostOptions(argc, argv, options)) tail += " " + a;
  return term::runInTerminal(oxsetupProgram(), tail, options);
}
