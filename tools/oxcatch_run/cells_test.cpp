/*
 * Tests the colour and cell conversions of cells.h. It also tests the command-line parser and the
 * console-screen reader parseVcsa, declared in the other two headers. Each table pairs an input
 * with the PC colour, cell word or parse result expected.
 */
#include "tools/oxcatch_run/cells.h"

#include <gtest/gtest.h>

#include "tools/oxcatch_run/options.h"
#include "tools/oxcatch_run/screen_file.h"

namespace oxcatch_run {
namespace {

TEST(TerminalColours, TheSixteenTerminalColoursBecomeTheirPcColours) {
  // Terminal order black red green yellow blue magenta cyan white, then the bright ones.
  const uint8_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(pcColourOfAnsi(i), expected[i]) << int(i);
}

TEST(TerminalColours, TrueColoursBecomeTheNearestOfTheSixteen) {
  const struct {
    Rgb rgb;
    uint8_t pc;
  } cases[] = {{{0, 0, 0}, 0},        {{255, 0, 0}, 4},     {{0, 0, 255}, 1},
               {{250, 250, 80}, 14},  {{170, 85, 0}, 6},    {{100, 100, 100}, 8},
               {{255, 255, 255}, 15}, {{200, 200, 200}, 7}, {{95, 255, 95}, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(nearestPcColour(c.rgb), c.pc) << int(c.rgb.r) << "," << int(c.rgb.g);
  }
}

TEST(TerminalCells, CharactersAndAttributesBecomePcCells) {
  const struct {
    TerminalCell cell;
    uint16_t word;
  } cases[] = {
      {{U'A', 7, 0}, 0x0741},
      {{0, 7, 0}, 0x0720},                         // never written: a blank
      {{U'─', 14, 1}, 0x1EC4},                     // box characters are in the code page
      {{U'€', 7, 0}, 0x073F},                      // not in it: the replacement
      {{U'x', 6, 1, true}, 0x1E78},                // bold brightens the text colour
      {{U'x', 7, 0, false, true}, 0x8778},         // blink
      {{U'x', 2, 4, false, false, true}, 0x2478},  // reverse video swaps the colours
      {{U'x', 7, 12}, 0x4778},                     // a bright background loses its intensity
  };
  for (const auto& c : cases) EXPECT_EQ(pcCell(c.cell), c.word) << std::hex << c.word;
}

TEST(CommandLine, CaptureOptionsReadAsOxcatchReadsThem) {
  // Switches start with a slash and are matched without regard to case; "--" ends them, and
  // everything after it is the command.
  const Parsed p = parseArguments(
      {"/key", "ALT", "CTRL", "/interval", "1:30", "/ansi", "/DIR", "My Pics", "--", "top", "-d"});
  ASSERT_EQ(p.kind, Parsed::Kind::kRun);
  EXPECT_EQ(p.options.mode, Mode::kInterval);
  EXPECT_EQ(p.options.key_mask, 0x0C);
  // An interval of 1:30 becomes 1092 + 546 ticks.
  EXPECT_EQ(p.options.ticks, 1092u + 546u);
  EXPECT_EQ(p.options.format, 1);
  EXPECT_EQ(p.options.directory, "My Pics");  // blanks and case kept
  EXPECT_EQ(p.options.command, (std::vector<std::string>{"top", "-d"}));

  const Parsed plain = parseArguments({"vi", "/etc/motd"});
  EXPECT_EQ(plain.options.mode, Mode::kHotKey);
  EXPECT_EQ(plain.options.key_mask, 0x05);
  // Without /DIR the directory is the current one.
  EXPECT_EQ(plain.options.directory, ".");
  EXPECT_EQ(plain.options.command, (std::vector<std::string>{"vi", "/etc/motd"}));
}

TEST(CommandLine, BadArgumentsAreUsageErrors) {
  // Each case is refused: unknown switches, an interval that is empty or missing, an unknown key
  // name, switches with no command, and --vcsa.
  const std::vector<std::vector<std::string>> cases = {{"--frobnicate", "--", "ls"},
                                                       {"/FROB", "--", "ls"},
                                                       {"/SINGLE", "1:", "--", "ls"},
                                                       {"/SINGLE", "--", "ls"},
                                                       {"/KEY", "META", "--", "ls"},
                                                       {"/UNLOAD"},
                                                       {"/ANSI"},
                                                       {"--vcsa", "/dev/vcsa1", "--", "ls"}};
  for (const auto& args : cases) {
    const Parsed p = parseArguments(args);
    EXPECT_EQ(p.kind, Parsed::Kind::kUsageError) << args[0];
    EXPECT_FALSE(p.message.empty());
  }
  EXPECT_EQ(parseArguments({"--help"}).kind, Parsed::Kind::kHelp);
  EXPECT_EQ(parseArguments({"--version"}).kind, Parsed::Kind::kVersion);
}

TEST(ConsoleScreen, OnlyBytesOfTheRightSizeAreAScreen) {
  // A 4-byte header, with rows in byte 0 and columns in byte 1, then character/attribute pairs. So
  // 2 rows of 3 need 4 + 12 = 16 bytes; the length is passed explicitly because of the NULs.
  const std::string good(
      "\x02\x03\x00\x00"
      "a\x07"
      "b\x1e"
      "c\x07"
      "d\x07"
      "e\x07"
      "f\x4f",
      16);
  const std::optional<Screen> s = parseVcsa(good);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rows, 2);
  EXPECT_EQ(s->columns, 3);
  // Cell 1 is 'b' (0x62) with attribute 0x1E, giving 0x1E62.
  EXPECT_EQ(s->cells[1], 0x1E62);
  EXPECT_EQ(s->cells[5], 0x4F66);
  // One byte short, one byte over, and a header with no rows or columns are all refused.
  EXPECT_FALSE(parseVcsa(good.substr(0, 15)));
  EXPECT_FALSE(parseVcsa(good + "x"));
  EXPECT_FALSE(parseVcsa(std::string("\x00\x00\x00\x00", 4)));
}

}  // namespace
}  // namespace oxcatch_run
