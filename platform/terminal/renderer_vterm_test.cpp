// The renderer's bytes fed to a terminal emulator (libvterm) must leave every cell as the frame
// has it: the glyph, its colours and blink (a blank's foreground shows nowhere), with and
// without the repeat sequence and the line-drawing set, for first frames and for changes.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>

#include "platform/core/cp437.h"
#include "platform/terminal/renderer.h"

namespace term {
namespace {

std::string utf8(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The VT100 line-drawing characters as libvterm draws them.
uint32_t lineDrawn(char c) {
  static constexpr std::pair<char, uint32_t> kDrawn[] = {
      {'q', 0x2500}, {'x', 0x2502}, {'l', 0x250C}, {'k', 0x2510}, {'m', 0x2514}, {'j', 0x2518},
      {'t', 0x251C}, {'u', 0x2524}, {'w', 0x252C}, {'v', 0x2534}, {'n', 0x253C}, {'a', 0x2592},
      {'f', 0x00B0}, {'g', 0x00B1}, {'{', 0x03C0}, {'}', 0x00A3}, {'~', 0x00B7}};
  for (const auto& [vt100, u] : kDrawn)
    if (vt100 == c) return u;
  return 0;
}

// What a terminal in the C locale (ASCII) shows for a code page 437 character: lines from the
// line-drawing set, the rest as themselves or their stand-ins.
std::string shownInAscii(uint8_t ch) {
  if (const char line = lineDrawingCharacter(ch)) return utf8(lineDrawn(line));
  return std::string(1, standIn(ch));
}

class Emulator {
 public:
  Emulator(int rows, int columns, bool in_utf8 = true)
      : vt_(vterm_new(rows, columns), vterm_free), in_utf8_(in_utf8) {
    vterm_set_utf8(vt_.get(), in_utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  // Where the shown cell differs from the PC cell; empty when they look alike.
  std::string mismatch(int column, int row, uint16_t pc_cell) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    const uint8_t ch = pc_cell & 0xFF;
    const int attr = pc_cell >> 8;
    const bool blank = ch == ' ' || ch == 0 || ch == 0xFF;
    const uint32_t shown = cell.chars[0];
    const bool shown_blank = shown == 0 || shown == ' ' || shown == 0xA0;
    std::string where = "at " + std::to_string(column) + "," + std::to_string(row) + ": ";
    const std::string expected = in_utf8_ ? pc::cp437::toUtf8(ch) : shownInAscii(ch);
    if (blank ? !shown_blank : utf8(shown) != expected)
      return where + "glyph " + std::to_string(shown) + " for " + std::to_string(ch);
    auto ansi = [](int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); };
    if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != ansi(attr >> 4 & 7))
      return where + "background";
    if (blank) return {};
    const int fg = ansi(attr & 7) + ((attr & 8) ? 8 : 0);
    if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx != fg) return where + "foreground";
    if (static_cast<bool>(cell.attrs.blink) != static_cast<bool>(attr & 0x80))
      return where + "blink";
    return {};
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
  bool in_utf8_;
};

void put(Frame& f, int column, int row, uint8_t ch, uint8_t attr) {
  f.cells[static_cast<size_t>(row * f.columns + column)] = static_cast<uint16_t>(ch | attr << 8);
}
void text(Frame& f, int column, int row, std::string_view s, uint8_t attr) {
  for (char c : s) put(f, column++, row, static_cast<uint8_t>(c), attr);
}

Frame blankFrame() {
  Frame f;
  f.columns = 80;
  f.rows = 25;
  f.cells.assign(80 * 25, 0x0720);
  return f;
}

// A program's menu screen: titles, a rule, a list in two colours, a blue status bar with a
// blinking mark, and rows that end in black blanks.
Frame menuScreen(int entries) {
  Frame f = blankFrame();
  text(f, 0, 0, "OXFONTS - a menu screen", 0x0E);
  for (int c = 0; c < 78; ++c) put(f, c, 2, 0xC4, 0x0B);
  for (int n = 0; n < entries; ++n) {
    const int row = 5 + n % 17, column = n < 17 ? 3 : 39;
    put(f, column, row, static_cast<uint8_t>('A' + n), 0x0A);
    put(f, column + 1, row, ':', 0x0A);
    text(f, column + 4, row, "FONT" + std::to_string(n + 1), 0x0B);
    text(f, column + 17, row, "(0.2k)", 0x0B);
  }
  for (int c = 0; c < 80; ++c) put(f, c, 24, ' ', 0x1F);
  text(f, 2, 24, "Command:", 0x1E);
  put(f, 79, 24, '*', 0x9E);
  f.cursor_column = 10;
  f.cursor_row = 24;
  return f;
}

// A dialog: a double-width box of single lines with tees and a cross, text beside its sides,
// shading, and symbols the line-drawing set also has (° ± ≤ ≥ π £ ·) among letters it must not
// turn into lines.
Frame boxScreen() {
  Frame f = blankFrame();
  put(f, 10, 3, 0xDA, 0x1F);
  for (int c = 11; c < 69; ++c) put(f, c, 3, 0xC4, 0x1F);
  put(f, 40, 3, 0xC2, 0x1F);
  put(f, 69, 3, 0xBF, 0x1F);
  for (int r = 4; r < 12; ++r) {
    for (int c = 11; c < 69; ++c) put(f, c, r, ' ', 0x1F);
    put(f, 10, r, 0xB3, 0x1F);
    put(f, 40, r, 0xB3, 0x1E);
    put(f, 69, r, 0xB3, 0x1F);
  }
  text(f, 12, 5, "qqqq lines xmas jk", 0x1F);
  put(f, 11, 5, 0xC4, 0x1F);  // a line character right before letters that draw lines
  put(f, 10, 8, 0xC3, 0x1F);
  for (int c = 11; c < 69; ++c) put(f, c, 8, 0xC4, 0x1E);
  put(f, 40, 8, 0xC5, 0x1F);
  put(f, 69, 8, 0xB4, 0x1F);
  put(f, 10, 12, 0xC0, 0x1F);
  for (int c = 11; c < 69; ++c) put(f, c, 12, 0xC4, 0x1F);
  put(f, 40, 12, 0xC1, 0x1F);
  put(f, 69, 12, 0xD9, 0x1F);
  for (int c = 0; c < 80; ++c) put(f, c, 15, 0xB1, c < 40 ? 0x07 : 0x70);
  const uint8_t symbols[] = {0xF8, 'a', 0xF1, 'b', 0xF3, 0xF2, 'y', 0xE3, 0x9C, 0xFA, '~', '0'};
  for (int c = 0; c < 12; ++c) put(f, 5 + c, 18, symbols[c], 0x0E);
  for (int c = 0; c < 78; ++c) put(f, c, 20, 0xC4, 0x0B);
  text(f, 0, 21, "after the rule", 0x0B);
  return f;
}

// ANSI art: runs of one to twelve alike cells in random colours, with blinking ones.
Frame artScreen(uint32_t seed) {
  std::mt19937 rng(seed);
  Frame f = blankFrame();
  uint16_t cell = 0;
  int run = 0;
  for (auto& c : f.cells) {
    if (run-- <= 0) {
      cell = static_cast<uint16_t>((rng() & 0xFF) << 8 | (rng() % 4 == 0 ? ' ' : rng() & 0xFF));
      run = static_cast<int>(rng() % 12);
    }
    c = cell;
  }
  return f;
}

TEST(RendererInATerminal, EveryCellShowsAsTheFrameHasIt) {
  const Frame menu = menuScreen(18);
  Frame edited = menu;
  text(edited, 8, 9, "RENAMED", 0x0B);
  for (int c = 30; c < 80; ++c) put(edited, c, 0, ' ', 0x07);  // cut short: erased
  const std::vector<std::pair<const char*, std::vector<Frame>>> sequences = {
      {"a menu screen, then an edit", {menu, edited}},
      {"one picture after another", {artScreen(1), artScreen(2), menuScreen(3), artScreen(3)}},
      {"boxes among text and art", {boxScreen(), artScreen(4), boxScreen(), menuScreen(18)}},
  };
  for (const bool repeat : {false, true}) {
    for (const bool ascii : {false, true}) {
      for (const auto& [name, frames] : sequences) {
        SCOPED_TRACE(std::string(name) + (repeat ? ", with REP" : ", without REP") +
                     (ascii ? ", C locale: line-drawing set" : ", UTF-8"));
        // The set is offered in UTF-8 too, where it must not be used.
        const Abilities abilities{.repeat = repeat,
                                  .line_drawing = "`afgjklmnqtuvwxyz{|}~",
                                  .charset = charsetNamed(ascii ? "ANSI_X3.4-1968" : "UTF-8")};
        Emulator terminal(25, 80, !ascii);
        Pen pen;
        Frame shown;
        for (const Frame& f : frames) {
          const std::string bytes = renderFrame(shown, f, pen, abilities);
          // Every frame leaves ASCII in place for whatever is written next.
          EXPECT_EQ(bytes.rfind("\x1b(0") == std::string::npos ||
                        bytes.rfind("\x1b(B") > bytes.rfind("\x1b(0"),
                    true);
          terminal.feed(bytes);
          shown = f;
          for (int row = 0; row < f.rows; ++row) {
            for (int column = 0; column < f.columns; ++column) {
              const std::string wrong = terminal.mismatch(column, row, f.cell(column, row));
              ASSERT_EQ(wrong, "");
            }
          }
        }
      }
    }
  }
}

TEST(RendererInATerminal, RepeatsRunsOfOneByteCharactersWhereShorter) {
  Frame f = blankFrame();
  f.columns = 30;
  f.rows = 1;
  f.cells.assign(30, 0x0720);
  for (int c = 0; c < 10; ++c) put(f, c, 0, '=', 0x0B);  // ten: one and REP 9
  put(f, 10, 0, 'a', 0x0B);
  put(f, 11, 0, 'a', 0x0B);                                // two: written out
  for (int c = 12; c < 17; ++c) put(f, c, 0, 0xC4, 0x0B);  // rules: written out, as tmux
  f.cursor_visible = false;                                // repeats no UTF-8 character
  Pen pen;
  EXPECT_EQ(renderFrame(Frame{}, f, pen, Abilities{.repeat = true}),
            "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[H\x1b[96m=\x1b[9baa\u2500\u2500\u2500\u2500\u2500");
  Pen plain;
  EXPECT_EQ(renderFrame(Frame{}, f, plain).find("\x1b[9b"), std::string::npos);
}

// In UTF-8 a rule is UTF-8 whatever the terminal's description offers, and only ASCII repeats.
// In the C locale lines come from the line-drawing set, where nothing else is written (not
// even a blank) and nothing repeats; what the set lacks is an ASCII stand-in.
TEST(RendererInATerminal, DrawsLinesAsTheLocaleCan) {
  Frame f = blankFrame();
  f.columns = 30;
  f.rows = 2;
  f.cells.assign(60, 0x0720);
  for (int c = 0; c < 10; ++c) put(f, c, 0, 0xC4, 0x0B);
  put(f, 10, 0, 0xBF, 0x0B);
  text(f, 11, 0, " x", 0x0B);
  put(f, 0, 1, 0xBA, 0x0B);  // a double line: a single one in the set
  put(f, 1, 1, 0xB0, 0x0B);  // shade: no line, a stand-in
  put(f, 2, 1, 0x1A, 0x0B);  // an arrow
  f.cursor_visible = false;
  const std::string start = "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[H\x1b[96m";
  Pen in_utf8;
  std::string rule;
  for (int c = 0; c < 10; ++c) rule += "\u2500";
  EXPECT_EQ(
      renderFrame(Frame{}, f, in_utf8, Abilities{.repeat = true, .line_drawing = "jklmnqtuvwx"}),
      start + rule + "\u2510 x\r\n\u2551\u2591\u2192");
  Pen in_c;
  EXPECT_EQ(renderFrame(Frame{}, f, in_c,
                        Abilities{.repeat = true,
                                  .line_drawing = "jklmnqtuvwx",
                                  .charset = charsetNamed("ANSI_X3.4-1968")}),
            start + "\x1b(0qqqqqqqqqqk\x1b[C\x1b(Bx\r\n\x1b(0x\x1b(B:>");
  Pen without_set;
  EXPECT_EQ(renderFrame(Frame{}, f, without_set,
                        Abilities{.repeat = true, .charset = charsetNamed("ANSI_X3.4-1968")}),
            start + "-\x1b[9b+ x\r\n|:>");
}

// A list of letters and names in two colours: one colour after the other, two colour changes
// in all instead of two a row, and the terminal shows the same.
TEST(RendererInATerminal, DrawsAListOfTwoColoursOneColourAfterTheOther) {
  Frame f = blankFrame();
  for (int row = 0; row < 10; ++row) {
    put(f, 3, row, static_cast<uint8_t>('A' + row), 0x0A);
    put(f, 4, row, ':', 0x0A);
    text(f, 7, row, "FONT" + std::to_string(row), 0x0B);
  }
  Pen pen;
  const std::string bytes = renderFrame(Frame{}, f, pen);
  size_t colours = 0;
  for (size_t at = bytes.find("m"); at != std::string::npos; at = bytes.find("m", at + 1))
    ++colours;
  EXPECT_EQ(colours, 3u);  // grey on black for the clear, green, cyan
  Emulator terminal(25, 80);
  terminal.feed(bytes);
  for (int row = 0; row < f.rows; ++row)
    for (int column = 0; column < f.columns; ++column)
      ASSERT_EQ(terminal.mismatch(column, row, f.cell(column, row)), "");
}

}  // namespace
}  // namespace term
