#include "tools/oxcatch_run/pictures.h"

#include <cstdio>

#include "capture/command_line.h"
#include "capture/screen_files.h"
#include "platform/core/cp437.h"
#include "tools/ansi_pictures/ansi_png.h"
#include "tools/oxcatch_run/screen_file.h"

namespace oxcatch_run {
namespace {

constexpr int kTallFontRows = 50;  // the 8x8 font's screen; others take the 8x16 font
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint16_t kUnknownAttribute = 0xFFFF;  // the sequence starts from a reset

std::string hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

}  // namespace

std::optional<std::string> pngOfScreen(const Screen& screen, std::string& error) {
  const std::optional<std::string> ans = screenFileBytes(oxcatch::format::kAnsi, screen);
  if (!ans) {
    error = "the screen has no ANSI text";
    return std::nullopt;
  }
  // The text without its SAUCE record: the options say what the record would. libansilove
  // draws down to the last row with a character, so the screen's last cell is drawn once more
  // (as it is) to keep blank rows at the bottom.
  std::string text = ans->substr(0, ans->size() - kSauceBytes - 1);
  const uint16_t last = screen.cells.back();
  const auto last_character = static_cast<uint8_t>(last & 0xFF);
  text += "\x1b[" + std::to_string(screen.rows) + ";" + std::to_string(screen.columns) + "H" +
          oxcatch::attributeSequence(last >> 8, kUnknownAttribute) +
          static_cast<char>(last_character < ' ' ? kReplacement : last_character);
  return ansi_pictures::pngOfAnsi(
      text, screen.columns,
      screen.rows == kTallFontRows ? ansi_pictures::PcFont::k8x8 : ansi_pictures::PcFont::k8x16,
      error);
}

std::string htmlOfScreen(const Screen& screen, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + std::string(title) +
      "</title>\n<style>body{background:#000;margin:1em}"
      "pre{font:16px/1 \"DejaVu Sans Mono\",\"Courier New\",monospace;margin:0}"
      ".k{animation:k 1s steps(1) infinite}@keyframes k{50%{color:transparent}}</style>"
      "</head>\n<body><pre>";
  for (int r = 0; r < screen.rows; ++r) {
    int run_attribute = -1;
    for (int c = 0; c < screen.columns; ++c) {
      const uint16_t cell = screen.cells[size_t(r) * screen.columns + c];
      const int attribute = cell >> 8;
      if (attribute != run_attribute) {
        if (run_attribute >= 0) out += "</span>";
        out += "<span ";
        if (attribute & kBlinkBit) out += "class=\"k\" ";
        out += "style=\"color:" + hex(pcRgb(attribute & 0x0F)) +
               ";background:" + hex(pcRgb((attribute >> 4) & 0x07)) + "\">";
        run_attribute = attribute;
      }
      const auto ch = static_cast<uint8_t>(cell & 0xFF);
      if (ch == '<') {
        out += "&lt;";
      } else if (ch == '>') {
        out += "&gt;";
      } else if (ch == '&') {
        out += "&amp;";
      } else {
        out += ch == 0 ? std::string(" ") : pc::cp437::toUtf8(ch);
      }
    }
    out += "</span>\n";
  }
  return out + "</pre></body></html>\n";
}

}  // namespace oxcatch_run
