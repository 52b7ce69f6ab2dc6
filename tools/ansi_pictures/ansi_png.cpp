#include "tools/ansi_pictures/ansi_png.h"

#include <ansilove.h>

#include <cstdint>
#include <vector>

namespace ansi_pictures {
namespace {
constexpr uint8_t kGlyphWidth = 8;  // no ninth column: the letters touch as on a VGA screen
}  // namespace

std::optional<std::string> pngOfAnsi(std::string_view ansi, int columns, PcFont font,
                                     std::string& error) {
  if (columns < 1 || columns > INT16_MAX) {
    error = "a picture of " + std::to_string(columns) + " columns";
    return std::nullopt;
  }
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (ansilove_init(&ctx, &options) != 0) {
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
  if (ansilove_ansi(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0) {
    png.emplace(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  } else {
    const char* why = ansilove_error(&ctx);
    error = std::string("libansilove: ") + (why ? why : "no picture");
  }
  ctx.buffer = nullptr;
  ansilove_clean(&ctx);
  return png;
}

}  // namespace ansi_pictures
