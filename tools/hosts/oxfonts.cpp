// oxfonts [LIBRARY]: the font library editor in this terminal.
#include "fonts/program.h"
#include "platform/terminal/session.h"

int main(int argc, char** argv) {
  term::SessionOptions options;
  const auto args = term::takeHostOptions(argc, argv, options);
  std::string tail;
  // The library is a host path: C: is the host's root.
  for (size_t i = 0; i < args.size(); ++i)
    tail += " " + (i == 0 ? term::dosPath(args[i]) : args[i]);
  return term::runInTerminal(oxfontsProgram(), tail, options);
}
