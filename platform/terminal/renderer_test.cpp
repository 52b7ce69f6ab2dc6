#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

namespace term {
namespace {

Frame blank(int columns, int rows, uint16_t cell = 0x0720) {
  Frame f;
  f.columns = columns;
  f.rows = rows;
  f.cells.assign(static_cast<size_t>(columns * rows), cell);
  return f;
}

void put(Frame& f, int column, int row, uint8_t ch, uint8_t attr) {
  f.cells[static_cast<size_t>(row * f.columns + column)] = static_cast<uint16_t>(ch | attr << 8);
}

TEST(Renderer, ColourChangesNameOnlyWhatChanges) {
  struct Case {
    int from, to;
    const char* expect;
  } cases[] = {
      {-1, 0x07, "\x1b[0;37;40m"},
      {-1, 0x9E, "\x1b[0;93;44;5m"},  // blinking yellow on blue: PC blue 1 is terminal colour 4
      {0x07, 0x07, ""},
      {0x07, 0x0F, "\x1b[97m"},
      {0x07, 0x17, "\x1b[44m"},
      {0x07, 0x87, "\x1b[5m"},
      {0x87, 0x1E, "\x1b[25;93;44m"},
      {0x07, 0x04, "\x1b[31m"},  // PC red is terminal colour 1
      {0x07, 0x06, "\x1b[33m"},  // brown
      {0x07, 0x63, "\x1b[36;43m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourChange(c.from, c.to), c.expect) << std::hex << c.from << " to " << c.to;
  }
}

TEST(Renderer, FirstFrameClearsTheScreenAndDrawsWhatIsNotBlank) {
  Frame f = blank(3, 2);
  put(f, 0, 0, 'A', 0x07);
  put(f, 1, 0, 'B', 0x1F);
  put(f, 2, 1, 0x01, 0x1F);  // a smiley
  f.cursor_column = 1;
  f.cursor_row = 1;
  Pen pen;
  EXPECT_EQ(renderFrame(Frame{}, f, pen),
            "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[HA\x1b[97;44mB\x1b[2;3H\u263a"
            "\x1b[2;2H\x1b[4 q\x1b[?25h");
  EXPECT_TRUE(pen.known);
  // Nothing changed: nothing is written.
  EXPECT_EQ(renderFrame(f, f, pen), "");
}

TEST(Renderer, OneChangedCellWritesOnlyThatCellAndTheCursor) {
  Frame before = blank(80, 25);
  before.cursor_column = 10;
  before.cursor_row = 5;
  Pen pen;
  renderFrame(Frame{}, before, pen);
  Frame after = before;
  put(after, 39, 11, 'X', 0x1E);
  after.cursor_column = 40;
  after.cursor_row = 11;
  const std::string out = renderFrame(before, after, pen);
  EXPECT_EQ(out, "\x1b[?25l\x1b[12;40H\x1b[93;44mX\x1b[?25h");
  EXPECT_LT(out.size(), 64u);
}

TEST(Renderer, ShortGapsBetweenChangesAreRewrittenNotJumped) {
  Frame before = blank(20, 1);
  before.cursor_visible = false;
  Pen pen;
  renderFrame(Frame{}, before, pen);
  Frame after = before;
  put(after, 2, 0, 'a', 0x07);
  put(after, 4, 0, 'b', 0x07);   // one unchanged blank between: rewritten
  put(after, 15, 0, 'c', 0x07);  // far away: the cursor jumps
  EXPECT_EQ(renderFrame(before, after, pen), "\x1b[1;3Ha b\x1b[10Cc");
}

TEST(Renderer, BlackBlanksAreClearedOrErasedNotWritten) {
  Frame f = blank(12, 3);
  put(f, 0, 0, 'A', 0x0E);
  for (int c = 0; c < 12; ++c) put(f, c, 2, ' ', 0x17);  // blue blanks: erasing cannot draw them
  f.cursor_visible = false;
  Pen pen;
  EXPECT_EQ(renderFrame(Frame{}, f, pen),
            "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[H\x1b[93mA\x1b[3H\x1b[37;44m            ");
  // Text cleared from the end of a row later is erased to the row's end.
  Frame typed = f;
  for (int c = 3; c < 10; ++c) put(typed, c, 1, 'x', 0x07);
  renderFrame(f, typed, pen);
  EXPECT_EQ(renderFrame(typed, f, pen), "\x1b[7D\x1b[K");
}

TEST(Renderer, TypingAndBackspaceWriteNoMoreThanTheyMust) {
  Frame line = blank(40, 1);
  for (int c = 0; c < 5; ++c) put(line, c, 0, 'a', 0x07);
  line.cursor_column = 5;
  Pen pen;
  renderFrame(Frame{}, line, pen);
  Frame typed = line;
  put(typed, 5, 0, 'b', 0x07);
  typed.cursor_column = 6;
  // The character goes where the cursor stands and leaves it where it belongs: no hiding.
  EXPECT_EQ(renderFrame(line, typed, pen), "b");
  // Backspace steps back and erases the rest of the row, the cursor hidden meanwhile.
  EXPECT_EQ(renderFrame(typed, line, pen), "\x1b[?25l\b\x1b[K\x1b[?25h");
}

TEST(Renderer, CursorVisibilityAndShapeFollowThePc) {
  Frame f = blank(4, 1);
  Pen pen;
  renderFrame(Frame{}, f, pen);
  Frame hidden = f;
  hidden.cursor_visible = false;
  EXPECT_EQ(renderFrame(f, hidden, pen), "\x1b[?25l");
  Frame block = f;
  block.cursor_block = true;
  block.cursor_column = 2;
  EXPECT_EQ(renderFrame(hidden, block, pen), "\x1b[2C\x1b[2 q\x1b[?25h");
}

TEST(Renderer, SizeChangeRedrawsWholeScreen) {
  Frame small = blank(2, 1);
  Pen pen;
  renderFrame(Frame{}, small, pen);
  Frame tall = blank(2, 2);
  put(tall, 1, 1, 'x', 0x07);
  const std::string out = renderFrame(small, tall, pen);
  // To the next row over an unchanged blank: shorter than a cursor position.
  EXPECT_EQ(out, "\x1b[?25l\x1b[2J\r\n x\x1b[H\x1b[?25h");
}

TEST(Renderer, GlyphsAreTheirUnicodeForms) {
  Frame f = blank(4, 1);
  put(f, 0, 0, 0xB0, 0x07);
  put(f, 1, 0, 0xC9, 0x07);
  put(f, 2, 0, 0x7F, 0x07);
  put(f, 3, 0, 0x10, 0x07);
  f.cursor_visible = false;
  Pen pen;
  const std::string out = renderFrame(Frame{}, f, pen);
  EXPECT_NE(out.find("\u2591\u2554\u2302\u25ba"), std::string::npos) << out;
}

}  // namespace
}  // namespace term
