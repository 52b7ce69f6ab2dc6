// libFuzzer target: the FIGlet and TOIlet font reader, the conversion to a library font and
// the figlet and toilet layouts take any bytes (zip archives included) without a crash, a hang
// or a read outside the input; so does the control file reader, whose rules then read the
// input as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/oxbanner/figlet.h"
#include "tools/oxbanner/figlet_font.h"
#include "tools/oxbanner/figlet_layout.h"

namespace {

// Text that meets every layout path: words to break, runs of spaces, a line end, characters the
// font may lack, and code 0's stand-in.
constexpr std::string_view kText = "Ab|/\\_[]{}()<> xy  z\nW\xc4\x01\xe9 wide words";
constexpr int kWidth = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error, notes;
  oxbanner::FigControl control;
  if (control.add(bytes, error)) {
    oxbanner::FigControl::Reader reader(control, bytes);
    oxbanner::FigCode code = 0;
    while (reader.next(code)) {
    }
  }
  auto font = oxbanner::FigFont::Read(std::string(bytes), error);
  if (font) {
    oxbanner::FontFromFiglet(*font, "FUZZ", error, notes);
    for (auto layout : {oxbanner::FigLayout::kFont, oxbanner::FigLayout::kSmushing}) {
      oxbanner::FigOptions options{.width = kWidth, .layout = layout};
      oxbanner::DrawFiglet(*font, kText, options);
      oxbanner::DrawToilet(*font, kText, options);
    }
  }
  return 0;
}
