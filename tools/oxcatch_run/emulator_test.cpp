// The emulated screen and the files made from it: a command's output fed in, the cells and the
// bytes of each text file read back.
#include "tools/oxcatch_run/emulator.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/command_line.h"
#include "tools/oxcatch_run/screen_file.h"
#include "tools/oxcatch_run/screen_keeper.h"

namespace oxcatch_run {
namespace {

constexpr uint8_t kAnsi = oxcatch::format::kAnsi;
constexpr uint8_t kAscii = oxcatch::format::kAscii;
constexpr uint8_t kNative = oxcatch::format::kNative;

Screen screenAfter(std::string_view output, int rows, int columns) {
  Emulator e(rows, columns);
  e.feed(output);
  return e.screen();
}

// The .ANS text of one row before its SAUCE record: after the opening clear and the row's
// position, up to the closing reset.
std::string ansiRow(const Screen& s) {
  const std::string ans = *screenFileBytes(kAnsi, s, "20261217");
  const std::string body = ans.substr(0, ans.size() - kSauceBytes - 1);
  const size_t start = body.find(";1H") + 3;
  return body.substr(start, body.find("\x1b[0m\x1b[K") - start);
}

TEST(TextFiles, ScreensBecomeBytesEveryViewerReads) {
  const struct {
    const char* what;
    std::string output;  // onto a screen of one row of 8 columns
    std::string ascii;   // the row in the .ASC
    std::string ansi;    // the row in the .ANS
  } cases[] = {
      {"glyphs code page 437 keeps below 20h", "←→◙♪•☺x", "??????x", "\x1b[0m??????x"},
      {"combining accents on letters the code page has", "e\xcc\x81 a\xcc\x88 n\xcc\x83",
       "\x82 \x84 \xa4", "\x1b[0m\x82 \x84 \xa4"},
      {"an accent on a letter it lacks keeps the letter", "q\xcc\x81", "q", "\x1b[0mq"},
      {"concealed text is blank", "ab\x1b[8mcd\x1b[28mef", "ab  ef", "\x1b[0mab  ef"},
      {"concealed to the end of the row", "ab\x1b[8;41mcd", "ab  ", "\x1b[0mab\x1b[41m  "},
      {"256 colours through xterm's palette",
       "\x1b[38;5;16mA\x1b[38;5;17mB\x1b[38;5;22mC\x1b[38;5;24mD\x1b[38;5;52mE\x1b[38;5;231mF"
       "\x1b[38;5;244mG",
       "ABCDEFG", "\x1b[0;30mA\x1b[34mB\x1b[32mC\x1b[36mD\x1b[31mE\x1b[1;37mF\x1b[0mG"},
      {"REP repeats the last character", "ab\x1b[3b", "abbbb", "\x1b[0mabbbb"},
      {"an SGR ending in 38 takes no colour left by an earlier sequence",
       "\x1b[1;5;100H\x1b[38m\x1b[HX", "X", "\x1b[0mX"},
      {"REP after nothing or a character of no width is dropped, not a hang",
       "\x1b[5b\xcc\x81\x1b[5bz", "z", "\x1b[0mz"},
      {"a sequence of 17 parameters is dropped, not a crash",
       "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mX\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;32mY", "XY",
       "\x1b[0mX\x1b[1;32mY"},
  };
  for (const auto& c : cases) {
    const Screen s = screenAfter(c.output, 1, 8);
    EXPECT_EQ(*screenFileBytes(kAscii, s), c.ascii + "\r\n") << c.what;
    EXPECT_EQ(ansiRow(s), c.ansi) << c.what;
  }
}

TEST(TextFiles, RawCellFilesKeepTheGlyphsBelow20h) {
  const Screen s = screenAfter("←→◙♪•", 1, 5);
  const std::string ox = *screenFileBytes(kNative, s);
  const std::string cells = ox.substr(ox.size() - 10);
  EXPECT_EQ(cells, std::string("\x1b\x07\x1a\x07\x0a\x07\x0d\x07\x07\x07", 10));
}

TEST(TextFiles, TheAnsiFileEndsWithASauceRecordOfItsSize) {
  for (const auto& [rows, columns, font] :
       {std::tuple{25, 80, "IBM VGA"}, std::tuple{50, 132, "IBM VGA50"}, {3, 300, "IBM VGA"}}) {
    const Screen s = screenAfter("text", rows, columns);
    const std::string ans = *screenFileBytes(kAnsi, s, "20261217");
    const std::string sauce = ans.substr(ans.size() - kSauceBytes);
    EXPECT_EQ(ans[ans.size() - kSauceBytes - 1], '\x1a');
    EXPECT_EQ(ans.find('\x1a'), ans.size() - kSauceBytes - 1);  // nothing of the text before
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(82, 8), "20261217");
    const auto le = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(sauce[at + size_t(i)]);
      return v;
    };
    EXPECT_EQ(le(90, 4), ans.size() - kSauceBytes - 1);
    EXPECT_EQ(sauce[94], 1);  // character data
    EXPECT_EQ(sauce[95], 1);  // ANSI
    EXPECT_EQ(le(96, 2), uint32_t(columns));
    EXPECT_EQ(le(98, 2), uint32_t(rows));
    EXPECT_EQ(sauce.substr(106, std::string(font).size()), font);
    // No byte below 20h in the text but line ends and escapes.
    for (char c : ans.substr(0, ans.size() - kSauceBytes - 1)) {
      EXPECT_TRUE(uint8_t(c) >= 0x20 || c == '\r' || c == '\n' || c == '\x1b') << int(c);
    }
  }
}

// The shortcuts past libvterm (text straight onto the rows, SGR read into the pen) leave the
// screen and cursor libvterm leaves taking everything, in each state of the terminal that
// changes how text is drawn or that libvterm reads its own pen in. (The emulator_feed fuzz
// target compares the two on any output.)
TEST(Emulator, TheShortcutsLeaveTheScreenLibvtermLeaves) {
  const std::string line =
      "\x1b[1;33;44m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 art \x1b[0m\x1b[38;5;196mred\x1b[0m "
      "plain text to the end of the line\r\n";
  const struct {
    const char* what;
    std::string output;
    int rows, columns;
  } cases[] = {
      {"coloured lines that scroll", line + line + line, 2, 60},
      {"a run that reaches the last column and wraps", "0123456789abcdef\r\n0123456789", 3, 7},
      {"a combining accent after a run at the edge",
       "x\x1b[m\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
       "e\xcc\x81",
       2, 7},
      {"the same with ASCII designated",
       "\x1b(Bx\x1b[m\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
       "e\xcc\x81",
       2, 7},
      {"insert mode", "abcdefghij\r\x1b[4hINSERTED\x1b[4lover", 2, 30},
      {"the line-drawing set, shifted in and out", "\x1b)0qqqqqq\x0eqqqqqq\x0fqqqqqq", 1, 30},
      {"a single shift", "\x1bNqqqqqqqq", 1, 30},
      {"origin mode with the cursor above the region",
       "\x1b[3;4r\x1b[?6h\x1b"
       "8\x1b[1mabcdefgh",
       5, 20},
      {"a pen saved and restored with the cursor",
       "\x1b[31;1mred\x1b"
       "7\x1b[0;32mgreen\x1b"
       "8 restored red text",
       2, 40},
      {"the alternate screen keeps the pen", "\x1b[45mab\x1b[?1049h\x1b[0mcd\x1b[?1049lefghijk", 2,
       20},
      {"colours libvterm reads", "\x1b[1;38;2;10;20;30;48;5;100mab\x1b[38;5mcdefgh\x1b[38;2;1;2mij",
       2, 20},
      {"an empty parameter and sub-parameters", "\x1b[;1mab\x1b[4:3;31mcdefghij\x1b[38:5:9mkl", 2,
       20},
  };
  for (const auto& c : cases) {
    Emulator fast(c.rows, c.columns);
    Emulator reference(c.rows, c.columns, Shortcuts::kOff);
    fast.feed(c.output);
    reference.feed(c.output);
    EXPECT_EQ(fast.cursorRow(), reference.cursorRow()) << c.what;
    EXPECT_EQ(fast.cursorColumn(), reference.cursorColumn()) << c.what;
    EXPECT_EQ(fast.screen().cells, reference.screen().cells) << c.what;
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(fast.redrawRow(r), reference.redrawRow(r)) << c.what;
  }
}

// Output that broke libvterm 0.1.4 or would grow without end: each case is fed, the screen
// resized, the rest fed, and the marker after it still reaches the screen.
TEST(Emulator, TakesAnyOutputAndStillDrawsWhatFollows) {
  const std::string endless_string = "\x1b]0;" + std::string(3 << 20, 'x');
  const std::string endless_csi = "\x1b[" + std::string(1 << 20, '1');
  const struct {
    const char* what;
    std::string before;
    int rows, columns;  // the resize
    std::string after;
  } cases[] = {
      {"a scrolling region the resize cuts off", "\x1b[5;20r", 3, 40, "\x1b[10;9H\n\x1b[4@\n"},
      {"REP with nothing to repeat", "\x1b[5b", 25, 80, "\xe2\x80\x8b\x1b[9b"},
      {"17 parameters", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31m", 25, 80, ""},
      {"a string without an end", endless_string, 25, 80, endless_string + "\x07"},
      {"a control sequence without an end", endless_csi, 25, 80, endless_csi + "m"},
      {"an escape libvterm took for the start of a string", "\x1b'P$q_apce\x07", 25, 80,
       "\x1b'P$qm\x1b\\"},
      {"bytes that are not UTF-8", "\xff\xfe\xc3", 25, 80, "\x80\xe2\x94"},
      {"a character set libvterm does not know", "\x1b/[\x1bo", 25, 80, "b\x1b[b"},
      {"a C1 control as UTF-8, which libvterm gave a width of -1", "\xc2\x91\xc2\x9b", 25, 80,
       "\xc2\x85"},
      {"a cursor saved where the screen no longer reaches",
       "\x1b[20;70H\x1b"
       "7",
       5, 40,
       "\x1b"
       "8"},
  };
  for (const auto& c : cases) {
    Emulator e(25, 80);
    e.feed(c.before);
    e.resize(c.rows, c.columns);
    e.feed(c.after);
    EXPECT_LT(e.cursorRow(), c.rows) << c.what;
    EXPECT_LT(e.cursorColumn(), c.columns) << c.what;
    e.feed("\x1b[m\x1b[H\x1b[2Kmarker");
    const Screen s = e.screen();
    ASSERT_EQ(s.cells.size(), size_t(c.rows) * c.columns) << c.what;
    EXPECT_EQ(s.cells[0], 0x0700 | 'm') << c.what;
    EXPECT_EQ(s.cells[5], 0x0700 | 'r') << c.what;
  }
}

// A flood: megabytes of coloured lines in small blocks, more than the queue may hold, then a
// last screen. The queue never holds more than its bound, and the capture taken after the
// flood is the screen an emulator fed all of it directly shows.
TEST(ScreenKeeper, AFloodStaysWithinTheQueueAndTheCaptureShowsTheLastScreen) {
  constexpr size_t kBound = 64 * 1024;
  constexpr size_t kBlock = 4096;
  std::string flood;
  for (int i = 0; flood.size() < (size_t{3} << 20); ++i) {
    flood += "\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + " \xe2\x94\x80\r\n";
  }
  flood += "\x1b[0m\x1b[2J\x1b[Hthe end\x1b[5;3H\x1b[1;44mboxed\x1b[m";
  ScreenKeeper keeper(25, 80, kBound);
  Emulator direct(25, 80);
  for (size_t at = 0; at < flood.size(); at += kBlock) {
    keeper.feed(std::string_view(flood).substr(at, kBlock));
  }
  direct.feed(flood);
  Screen kept;
  keeper.withScreen([&](const Emulator& e) { kept = e.screen(); });
  EXPECT_LE(keeper.peakQueuedBytes(), kBound);
  EXPECT_GT(keeper.peakQueuedBytes(), 0u);
  EXPECT_EQ(kept.cells, direct.screen().cells);
  EXPECT_EQ(kept.cells[4 * 80 + 2], 0x1F62);  // 'b', bright white on blue
}

}  // namespace
}  // namespace oxcatch_run
