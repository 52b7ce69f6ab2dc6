#include "tools/ansi_pictures/ansi_png.h"

#include <ansilove.h>
#include <dlfcn.h>

#include <cstdint>
#include <vector>

namespace ansi_pictures {
namespace {
constexpr uint8_t kGlyphWidth = 8;  // no ninth column: the letters touch as on a VGA screen
constexpr const char* kLibrary = "libansilove.so.1";

// libansilove, loaded with the picture libraries under it (libgd and some thirty more) by the
// first picture: a run that draws none starts without mapping them, which for a short banner
// was most of the program's time. The table is the loader's, shared by the whole process like
// the mapping it stands for; it is filled once and never changes.
struct Ansilove {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_ansi) ansi = nullptr;
  decltype(&ansilove_error) error = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
};

const Ansilove* LoadAnsilove(std::string& error) {
  static const Ansilove loaded = [] {
    Ansilove a;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return a;
    a.init = reinterpret_cast<decltype(a.init)>(dlsym(library, "ansilove_init"));
    a.ansi = reinterpret_cast<decltype(a.ansi)>(dlsym(library, "ansilove_ansi"));
    a.error = reinterpret_cast<decltype(a.error)>(dlsym(library, "ansilove_error"));
    a.clean = reinterpret_cast<decltype(a.clean)>(dlsym(library, "ansilove_clean"));
    return a;
  }();
  if (!loaded.init || !loaded.ansi || !loaded.error || !loaded.clean) {
    error = std::string("cannot load ") + kLibrary + " (Debian package libansilove1)";
    return nullptr;
  }
  return &loaded;
}

}  // namespace

std::optional<std::string> pngOfAnsi(std::string_view ansi, int columns, PcFont font,
                                     std::string& error) {
  if (columns < 1 || columns > INT16_MAX) {
    error = "a picture of " + std::to_string(columns) + " columns";
    return std::nullopt;
  }
  const Ansilove* lib = LoadAnsilove(error);
  if (lib == nullptr) return std::nullopt;
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (lib->init(&ctx, &options) != 0) {
    error = "libansilove could not start";
    return std::nullopt;
  }
  // libansilove takes a buffer of its own kind (mutable, its to unmap): a copy of ours.
  std::vector<uint8_t> text(ansi.begin(), ansi.end());
  ctx.buffer = text.data();
  ctx.length = text.size();
  ctx.maplen = 0;  // the buffer is ours: libansilove must not unmap it
  options.columns = static_cast<int16_t>(columns);
  options.font = font == PcFont::k8x8 ? ANSILOVE_FONT_CP437_80x50 : ANSILOVE_FONT_CP437;
  options.bits = kGlyphWidth;
  std::optional<std::string> png;
  if (lib->ansi(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0) {
    png.emplace(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  } else {
    const char* why = lib->error(&ctx);
    error = std::string("libansilove: ") + (why ? why : "no picture");
  }
  ctx.buffer = nullptr;
  lib->clean(&ctx);
  return png;
}

}  // namespace ansi_pictures
