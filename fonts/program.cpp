#include "fonts/program.h"

#include <memory>

#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/manager/font_manager.h"
#include "platform/machine/process.h"

namespace {

// Code, data and the 64 KiB through which DOS transfers pass.
constexpr uint32_t kImageBytes = 0x20000;

int RunOxfonts(pc::Process& process) {
  auto lib = std::make_unique<oxfonts::Library>(process);
  oxfonts::OpenLibrary(*lib);
  oxfonts::FontManager(*lib);
  oxfonts::RewriteLibrary(*lib);
  oxfonts::CloseLibrary(*lib);
  lib->kit.console.clearScreen();
  oxfonts::ShowCursor(lib->kit);
  return 0;
}

}  // namespace

pc::Program oxfontsProgram() {
  return pc::Program{std::string(oxfonts::kProgramName), kImageBytes, RunOxfonts};
}
