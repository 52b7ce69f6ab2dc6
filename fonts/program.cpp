#include "fonts/program.h"

#include <memory>
#include <string>
#include <string_view>

#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/manager/font_manager.h"
#include "platform/process.h"

namespace {

// Code, data and the 64 KiB through which DOS transfers pass.
constexpr uint32_t kImageBytes = 0x20000;

constexpr std::string_view kChangesLost =
    "the library could not be rewritten at the end: changes not saved";

int RunOxfonts(pc::Process& process) {
  auto lib = std::make_unique<oxfonts::Library>(process);
  oxfonts::OpenLibrary(*lib);
  oxfonts::FontManager(*lib);
  oxfonts::RewriteLibrary(*lib);
  oxfonts::CloseLibrary(*lib);
  lib->kit.console.clearScreen();
  oxfonts::ShowCursor(lib->kit);
  // The rewrite said so on the screen; the host, which sees only the exit code, is told too.
  if (lib->changed) oxfonts::FailProgram(*lib, std::string(kChangesLost));
  return 0;
}

}  // namespace

pc::Program oxfontsProgram() {
  return pc::Program{std::string(oxfonts::kProgramName), kImageBytes, RunOxfonts};
}
