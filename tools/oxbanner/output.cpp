/*
 * Writes a Canvas out as terminal text, an ANSI art file with a SAUCE record, a BIN file of
 * fixed-width rows, plain text and HTML. Every writer but BIN cuts each row after its last visible
 * cell with Inked. The terminal, ANSI and HTML writers all pass each cell through
 * WrittenAttribute, so blank cells without a background do not force a colour change. Escape
 * sequences and UTF-8 glyphs for all 256 codes are built once, on first use, in the shared Tables.
 */
#include "tools/oxbanner/output.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/core/cp437.h"

namespace oxbanner {

namespace {
constexpr char kEsc = '\x1B';
constexpr char kEndOfFile = '\x1A';
const std::string kReset = "\x1B[0m";
// PC colour numbers to ANSI colour numbers (PC 1 is blue, ANSI 1 is red).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kSauceCharacterData = 1;  // data type
constexpr uint8_t kSauceAnsi = 1;           // file type of character data
constexpr std::string_view kSauceFont = "IBM VGA";

constexpr uint8_t kBackgroundBits = 0x70;

// The attribute a cell is written in, given the one in force: a blank with no background
// shows the same in any colour that has none either, so it changes nothing.
std::optional<uint8_t> WrittenAttribute(const Cell& c, std::optional<uint8_t> current) {
  const bool invisible = c.ch == 0x20 && (!c.colored || (c.attribute & kBackgroundBits) == 0);
  if (invisible) {
    if (!current || (*current & kBackgroundBits) == 0) return current;
    return std::nullopt;
  }
  if (!c.colored) return std::nullopt;
  return c.attribute;
}

size_t Inked(const std::vector<Cell>& row) {
  size_t n = row.size();
  while (n > 0 && row[n - 1].blank()) --n;
  return n;
}

// The bright bit selects the 90-range foreground codes. For example, 0x1E gives foreground 6
// mapped to ANSI 3 plus 90, which is 93, and background 1 mapped to 44. Bit 7 is blink, not a
// background bit.
std::string MakeTerminalSgr(uint8_t a) {
  const int fg = a & 7, bg = (a >> 4) & 7;
  std::string s = std::string(1, kEsc) + "[0;" +
                  std::to_string(((a & kBrightBit) ? 90 : 30) + kAnsiColor[fg]) + ";" +
                  std::to_string(40 + kAnsiColor[bg]);
  if (a & kBlinkBit) s += ";5";
  return s + "m";
}

// Long banners change colour at nearly every cell: each sequence and glyph is made once.
struct Tables {
  std::array<std::string, 256> sgr;
  std::array<std::string, 256> utf8;
  Tables() {
    for (int i = 0; i < 256; ++i) {
      sgr[i] = MakeTerminalSgr(static_cast<uint8_t>(i));
      utf8[i] = pc::cp437::toUtf8(static_cast<uint8_t>(i));
    }
  }
};
const Tables& Table() {
  // A function-local static is built once, on the first call.
  static const Tables tables;
  return tables;
}

const std::string& TerminalSgr(uint8_t a) {
  return Table().sgr[a];
}

// Unlike the terminal form, this writes bright as ";1" (bold) with 30-range colours. For example,
// 0x9E gives "ESC[0;1;5;33;44m".
std::string AnsiSgr(uint8_t a) {
  std::string s = std::string(1, kEsc) + "[0";
  if (a & kBrightBit) s += ";1";
  if (a & kBlinkBit) s += ";5";
  return s + ";" + std::to_string(30 + kAnsiColor[a & 7]) + ";" +
         std::to_string(40 + kAnsiColor[(a >> 4) & 7]) + "m";
}

void PutField(std::string& record, size_t at, std::string_view text, size_t size) {
  // Longer text is cut to the field size; shorter text is padded with spaces.
  for (size_t i = 0; i < size; ++i) record[at + i] = i < text.size() ? text[i] : ' ';
}

void PutLe(std::string& record, size_t at, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) record[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string TerminalText(const Canvas& canvas, bool color) {
  std::string out;
  // Room for a glyph and a colour change at every cell: the text is never moved as it grows.
  size_t cells = 0;
  // The extra cell per row leaves room for the line feed.
  for (const auto& row : canvas.rows) cells += row.size() + 1;
  out.reserve(cells * (color ? 16 : 3));
  for (const auto& row : canvas.rows) {
    const size_t n = Inked(row);
    std::optional<uint8_t> current;  // none: the terminal's own colours
    for (size_t i = 0; i < n; ++i) {
      const Cell& c = row[i];
      if (color) {
        const std::optional<uint8_t> a = WrittenAttribute(c, current);
        // Going back to no attribute means a reset.
        if (a != current) out += a ? TerminalSgr(*a) : kReset;
        current = a;
      }
      out += Table().utf8[c.ch];
    }
    // Resets at the row's end so colour does not carry into the next line.
    if (current) out += kReset;
    out += '\n';
  }
  return out;
}

std::string AnsiFile(const Canvas& canvas, const SauceInfo& info) {
  std::string out = std::string(1, kEsc) + "[0m";
  for (const auto& row : canvas.rows) {
    const size_t n = Inked(row);
    // The file starts with a reset, so the plain attribute is in force at the start of every row.
    uint8_t current = kPlainAttribute;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t a = WrittenAttribute(row[i], current).value_or(kPlainAttribute);
      if (a != current) {
        out += AnsiSgr(a);
        current = a;
      }
      out += static_cast<char>(row[i].ch);
    }
    // The next row starts in the plain colour, so no background runs on past the picture.
    if (current != kPlainAttribute) out += std::string(1, kEsc) + "[0m";
    out += "\r\n";
  }
  // The SAUCE file size covers only the text, not the end-of-file byte or the record.
  const size_t file_size = out.size();
  out += kEndOfFile;
  std::string record(sauce::kSize, '\0');
  record.replace(0, 7, "SAUCE00");
  PutField(record, sauce::kTitle, info.title, 35);
  PutField(record, sauce::kAuthor, info.author, 20);
  PutField(record, sauce::kGroup, "", 20);
  PutField(record, sauce::kDate, info.date, 8);
  PutLe(record, sauce::kFileSize, static_cast<uint32_t>(file_size), 4);
  record[sauce::kDataType] = static_cast<char>(kSauceCharacterData);
  record[sauce::kFileType] = static_cast<char>(kSauceAnsi);
  // The width is at least 1, even for an empty canvas.
  PutLe(record, sauce::kWidth, static_cast<uint32_t>(std::max(1, canvas.width())), 2);
  PutLe(record, sauce::kRows, static_cast<uint32_t>(canvas.rows.size()), 2);
  record.replace(sauce::kFont, kSauceFont.size(), kSauceFont);
  return out + record;
}

std::string BinFile(const Canvas& canvas) {
  std::string out;
  out.reserve(canvas.rows.size() * 2 * kBinColumns);
  for (const auto& row : canvas.rows) {
    for (size_t i = 0; i < static_cast<size_t>(kBinColumns); ++i) {
      // Rows are padded with blank cells or cut to exactly kBinColumns cells.
      const Cell c = i < row.size() ? row[i] : Cell{};
      out += static_cast<char>(c.ch);
      out += static_cast<char>(c.colored ? c.attribute : kPlainAttribute);
    }
  }
  return out;
}

std::string TextFile(const Canvas& canvas, bool utf8) {
  std::string out;
  for (const auto& row : canvas.rows) {
    const size_t n = Inked(row);
    for (size_t i = 0; i < n; ++i) {
      if (utf8) {
        out += Table().utf8[row[i].ch];
      } else {
        out += static_cast<char>(row[i].ch);
      }
    }
    out += utf8 ? "\n" : "\r\n";
  }
  return out;
}

std::string HtmlFile(const Canvas& canvas, std::string_view title) {
  // The 16 colours of the VGA text modes, in PC order.
  static constexpr std::array<std::string_view, 16> kVga = {
      "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
      "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  auto escaped = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    }
    return out;
  };
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(title) +
      "</title>\n<style>body{background:#000;margin:1em}pre{color:" + std::string(kVga[7]) +
      ";background:#000;font:16px/1 monospace}.k{text-decoration:blink}</style></head>\n"
      "<body><pre>";
  for (const auto& row : canvas.rows) {
    const size_t n = Inked(row);
    std::optional<uint8_t> current;  // none: the page's own colours
    for (size_t i = 0; i < n; ++i) {
      const std::optional<uint8_t> a = WrittenAttribute(row[i], current);
      if (a != current) {
        if (current) out += "</span>";
        if (a) {
          out += "<span style=\"color:" + std::string(kVga[*a & 0x0F]) +
                 ";background:" + std::string(kVga[(*a & kBackgroundBits) >> 4]) + "\"" +
                 ((*a & kBlinkBit) ? " class=\"k\"" : "") + ">";
        }
        current = a;
      }
      // Escaping the UTF-8 glyph only touches &, < and >; multi-byte sequences pass through
      // unchanged.
      out += escaped(Table().utf8[row[i].ch]);
    }
    if (current) out += "</span>";
    out += '\n';
  }
  return out + "</pre></body></html>\n";
}

}  // namespace oxbanner
