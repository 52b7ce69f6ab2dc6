// libFuzzer target: oxcatch-run's emulator takes any output of a command (through its feed
// guard) without a crash, a hang or a read outside its screen, keeps a screen of the size it
// was given, whether the bytes come at once or in small pieces; and its shortcuts past libvterm
// (text straight onto the rows, SGR read into the pen) leave the very screen and cursor that
// libvterm taking everything leaves. (The two
// screens may differ: libvterm 0.1.4 itself joins a combining character to a letter of the DEC
// line-drawing set, or to one at the edge of a one-column screen, differently when they come in two
// writes.) The first two bytes choose the screen's rows and columns, the third a resize half way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "fuzz/check.h"
#include "tools/oxcatch_run/emulator.h"

namespace {

constexpr size_t kSizeBytes = 3;
constexpr int kMostRows = 30;
constexpr int kMostColumns = 100;
constexpr size_t kPiece = 7;  // small, and prime, so pieces end inside sequences

void feedInPieces(oxcatch_run::Emulator& e, std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); at += kPiece) e.feed(bytes.substr(at, kPiece));
}

bool sameCell(const oxcatch_run::EmulatedCell& a, const oxcatch_run::EmulatedCell& b) {
  const auto colour = [](const oxcatch_run::Colour& c) {
    return std::tuple(c.kind, c.index, c.rgb.r, c.rgb.g, c.rgb.b);
  };
  return a.character == b.character && a.accent == b.accent &&
         colour(a.foreground) == colour(b.foreground) &&
         colour(a.background) == colour(b.background) && a.bold == b.bold && a.blink == b.blink &&
         a.reverse == b.reverse && a.concealed == b.concealed;
}

bool sameScreen(const oxcatch_run::Emulator& a, const oxcatch_run::Emulator& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns() || a.cursorRow() != b.cursorRow() ||
      a.cursorColumn() != b.cursorColumn()) {
    return false;
  }
  for (int r = 0; r < a.rows(); ++r) {
    for (int c = 0; c < a.columns(); ++c) {
      if (!sameCell(a.cell(r, c), b.cell(r, c))) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSizeBytes) return 0;
  const int rows = 1 + data[0] % kMostRows;
  const int columns = 1 + data[1] % kMostColumns;
  const bool resize = data[2] & 1;
  const int new_rows = 1 + (data[2] >> 1) % kMostRows;
  const int new_columns = 1 + (data[2] * 7) % kMostColumns;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + kSizeBytes, size - kSizeBytes);
  const std::string_view first = bytes.substr(0, bytes.size() / 2);
  const std::string_view second = bytes.substr(first.size());

  using oxcatch_run::Shortcuts;
  oxcatch_run::Emulator whole(rows, columns);
  oxcatch_run::Emulator pieces(rows, columns);
  oxcatch_run::Emulator whole_reference(rows, columns, Shortcuts::kOff);
  oxcatch_run::Emulator pieces_reference(rows, columns, Shortcuts::kOff);
  for (auto* e : {&whole, &whole_reference}) e->feed(first);
  for (auto* e : {&pieces, &pieces_reference}) feedInPieces(*e, first);
  if (resize) {
    for (auto* e : {&whole, &pieces, &whole_reference, &pieces_reference}) {
      e->resize(new_rows, new_columns);
    }
  }
  for (auto* e : {&whole, &whole_reference}) e->feed(second);
  for (auto* e : {&pieces, &pieces_reference}) feedInPieces(*e, second);
  FUZZ_CHECK(sameScreen(whole, whole_reference));
  FUZZ_CHECK(sameScreen(pieces, pieces_reference));

  const oxcatch_run::Screen s = whole.screen();
  FUZZ_CHECK(s.rows == (resize ? new_rows : rows));
  FUZZ_CHECK(s.columns == (resize ? new_columns : columns));
  FUZZ_CHECK(s.cells.size() == size_t(s.rows) * s.columns);
  FUZZ_CHECK(pieces.screen().cells.size() == s.cells.size());
  FUZZ_CHECK(pieces.cursorRow() < s.rows && pieces.cursorColumn() <= s.columns);
  for (int r = 0; r < s.rows; ++r) FUZZ_CHECK(!whole.redrawRow(r).empty());
  const int row = whole.cursorRow();
  const int column = whole.cursorColumn();
  FUZZ_CHECK(row >= 0 && row < s.rows && column >= 0 && column <= s.columns);
  return 0;
}
