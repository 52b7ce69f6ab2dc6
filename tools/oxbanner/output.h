// The banner picture written out: for the terminal (UTF-8, with or without 16-colour SGR
// sequences) and as files: ANSI (code page 437 with a SAUCE record), raw screen rows of 160
// bytes, plain text in code page 437 or UTF-8, and a web page.
#pragma once
#include <string>
#include <string_view>

#include "tools/oxbanner/layout.h"

namespace oxbanner {

inline constexpr int kBinColumns = 80;  // a .bin row: 80 character/attribute pairs

// UTF-8 lines ending in '\n', trailing blanks dropped; with `color`, colour cells come with
// SGR sequences and every line that changed the colour ends with a reset.
std::string TerminalText(const Canvas& canvas, bool color);

// Code page 437 text with ANSI colour sequences, rows ending in CR LF, then an end-of-file mark
// and a 128-byte SAUCE record (title, author, date as YYYYMMDD, width and rows).
struct SauceInfo {
  std::string title;   // cut to 35 characters
  std::string author;  // cut to 20
  std::string date;    // YYYYMMDD
};
std::string AnsiFile(const Canvas& canvas, const SauceInfo& info);

// Rows of 80 cells, character then attribute, 160 bytes a row; cells past column 80 are cut.
std::string BinFile(const Canvas& canvas);

// Plain text: code page 437 with CR LF line ends, or UTF-8 with LF.
std::string TextFile(const Canvas& canvas, bool utf8);

// A web page showing the picture in a <pre> block in the VGA text colours, white on black where
// a cell has no colour of its own; `title` is the page's title (UTF-8).
std::string HtmlFile(const Canvas& canvas, std::string_view title);

// The SAUCE record's size and the offsets of its fields.
namespace sauce {
inline constexpr size_t kSize = 128;
inline constexpr size_t kTitle = 7, kAuthor = 42, kGroup = 62, kDate = 82, kFileSize = 90;
inline constexpr size_t kDataType = 94, kFileType = 95, kWidth = 96, kRows = 98;
inline constexpr size_t kFlags = 105, kFont = 106;
}  // namespace sauce

}  // namespace oxbanner
