// oxcatch [options]: the screen capture's command line in this terminal. Its resident copy
// lives as long as the virtual PC, that is until the command ends; oxdos keeps it running
// beside the other programs.
#include "capture/program.h"
#include "platform/terminal/session.h"

namespace {
bool namesFolder(std::string option) {
  for (char& c : option) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return option == "/D" || option == "/DIR";
}
}  // namespace

int main(int argc, char** argv) {
  term::SessionOptions options;
  const auto args = term::takeHostOptions(argc, argv, options);
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    // The folder after /DIR is a host path.
    tail += " " + (i > 0 && namesFolder(args[i - 1]) ? term::dosPath(args[i]) : args[i]);
  }
  return term::runInTerminal(oxcatchProgram(), tail, options);
}
