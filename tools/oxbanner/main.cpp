// oxbanner: banner text with the fonts of an Ornatex font library, and the bridge to FIGlet
// and TOIlet fonts.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/terminal/tty.h"
#include "tools/oxbanner/cli.h"

int main(int argc, char** argv) {
  // The demo library is built beside the program: bin/oxbanner, share/oxbanner/demo.oxf.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path demo =
      self.parent_path().parent_path() / "share" / "oxbanner" / "demo.oxf";
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto terminal = term::OutputTerminalSize();
  return oxbanner::RunBanner(
      args, demo,
      {std::cout, std::cerr, std::cin, term::InputIsTerminal(), terminal ? terminal->columns : 0});
}
