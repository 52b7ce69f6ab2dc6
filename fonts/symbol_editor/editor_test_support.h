// Test support for the symbol editor: a library of one font with the given symbols, OXFONTS
// started on it in a headless machine, and the editor opened on one symbol.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/console/kit.h"
#include "fonts/library/format.h"
#include "fonts/library/symbols.h"
#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/core/bios_data.h"
#include "platform/core/cp437.h"
#include "platform/core/cpu.h"
#include "platform/core/keys.h"
#include "platform/devices/keyboard.h"
#include "platform/harness/harness.h"

namespace oxfonts::testing {

using Bytes = std::vector<uint8_t>;

// Scan codes of the letter keys the editor takes with Alt.
namespace letter {
inline constexpr uint8_t kY = 0x15, kU = 0x16, kI = 0x17, kA = 0x1E, kF = 0x21, kH = 0x23,
                         kX = 0x2D, kC = 0x2E, kM = 0x32;
}
inline const std::string kLibraryName = "OXFONTS.OXF";
inline constexpr char kEscKey[] = "\x1b";
inline constexpr char kEnterKey[] = "\r";

// A font's bytes with the symbols stored in character order.
inline std::string FontWithSymbols(const std::string& name, uint8_t type,
                                   const std::map<char, Bytes>& symbols) {
  FontHeader h = NewFontHeader(name, type, kDefaultSpacing);
  std::string data;
  for (const auto& [c, bytes] : symbols) {
    h.setOffset(c, static_cast<int16_t>(data.size()));
    data.append(bytes.begin(), bytes.end());
  }
  h.setDataSize(static_cast<uint16_t>(data.size()));
  return std::string(reinterpret_cast<const char*>(&h), kHeaderSize) + data;
}

// A block symbol of these rows (code page 437 text as UTF-8), none of them a descender row.
inline Bytes BlockSymbol(const std::vector<std::string>& rows) {
  Bytes out = {0, static_cast<uint8_t>(rows.size())};
  size_t width = 0;
  for (const auto& utf8 : rows) {
    const std::string row = pc::cp437::fromUtf8(utf8);
    width = std::max(width, row.size());
    out.insert(out.end(), row.begin(), row.end());
    out.push_back(kLineEnd);
  }
  out[0] = static_cast<uint8_t>(width);
  out.back() = kSymbolTerminator;
  return out;
}

class EditorTest : public ::testing::Test {
 protected:
  void Start(const std::string& font, pc::MachineConfig config = {}) {
    h = std::make_unique<pc::Harness>(config);
    h->writeFile(kLibraryName, LibraryBytes({font}));
    h->start(oxfontsProgram());
  }
  // Change, font A, symbol c, Enter: the editor on c.
  void Edit(char c) {
    h->type("ca");
    h->type(std::string(1, c));
    h->type(kEnterKey);
  }
  void Quit() {
    h->type("q");
    EXPECT_FALSE(h->running());
    EXPECT_EQ(h->exitCode(), 0);
  }
  std::string Library() const { return h->readFile(kLibraryName); }

  void Alt(uint8_t scan) { h->press(scan, pc::mod::kAlt); }
  void Grey(uint8_t scan, uint8_t mods = 0) { h->pressGrey(scan, mods); }
  // Keys by a short notation: < > ^ v the arrows, # Del, @ Ins, M Alt-M; anything else is typed.
  void Keys(std::string_view keys) {
    for (char k : keys) {
      switch (k) {
        case '<':
          Grey(pc::scan::kLeft);
          break;
        case '>':
          Grey(pc::scan::kRight);
          break;
        case '^':
          Grey(pc::scan::kUp);
          break;
        case 'v':
          Grey(pc::scan::kDown);
          break;
        case '#':
          Grey(pc::scan::kDel);
          break;
        case '@':
          Grey(pc::scan::kIns);
          break;
        case 'M':
          Alt(letter::kM);
          break;
        default:
          h->type(std::string(1, k));
      }
    }
  }
  // A key put straight into the BIOS key buffer (character low byte, scan code high byte), as
  // keys arrive that no US key makes.
  void StoreKey(uint16_t key) {
    pc::Regs r;
    r.setAh(pc::keyboard_fn::kStore);
    r.cx = key;
    h->machine().keyboard().service(r);
    h->run();
  }
  void ShiftSpace() {
    h->hold(pc::scan::kLeftShift);
    h->press(pc::scan::kSpace);
    h->letGo(pc::scan::kLeftShift);
  }
  // Moves the edit cursor to grid (column, row) with Ctrl-PgUp and the arrows.
  void GoTo(int column, int row) {
    Grey(pc::scan::kPgUp, pc::mod::kCtrl);
    for (int i = 1; i < column; ++i) Grey(pc::scan::kRight);
    for (int i = 1; i < row; ++i) Grey(pc::scan::kDown);
  }

  // Grid row r (1 to 12) as UTF-8, 30 cells.
  std::string GridRow(int r) const {
    std::string s;
    for (int c = 0; c < kGridWidth; ++c)
      s += static_cast<char>(h->charAt(kGridLeft + c, kGridTop + r - 1));
    return pc::cp437::toUtf8(s);
  }
  uint8_t GridAttr(int column, int row) const {
    return h->attrAt(kGridLeft + column - 1, kGridTop + row - 1);
  }
  // The status line's "( c, r)".
  std::string Position() const { return h->row(kStatusRow).substr(0, 7); }
  // Every byte of the screen, to see that a dialog gives it back whole.
  std::vector<uint8_t> ScreenBytes() {
    const bool mono = h->machine().config().video_mode == 7;
    return h->machine().memory().bytes({mono ? pc::kMonoTextSegment : pc::kColorTextSegment, 0},
                                       4000);
  }
  std::unique_ptr<pc::Harness> h;
};

// A grid row padded with blanks to 30 cells, for comparing with EditorTest::GridRow.
inline std::string Padded(const std::string& utf8) {
  std::string cp = pc::cp437::fromUtf8(utf8);
  cp.resize(kGridWidth, ' ');
  return pc::cp437::toUtf8(cp);
}

}  // namespace oxfonts::testing
