#include "capture/screen_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace oxcatch {
namespace {

std::string bytesOf(const void* p, size_t n) {
  return std::string(static_cast<const char*>(p), n);
}

uint16_t cell(char ch, uint8_t attr) {
  return static_cast<uint16_t>(uint8_t(ch) | attr << 8);
}

// A screen of `columns` x `rows` built from row texts, all cells in `attr`, blanks padded.
std::vector<uint16_t> screenOf(int columns, const std::vector<std::string>& rows, uint8_t attr) {
  std::vector<uint16_t> cells;
  for (const std::string& r : rows) {
    for (int c = 0; c < columns; ++c) cells.push_back(cell(c < int(r.size()) ? r[c] : ' ', attr));
  }
  return cells;
}

std::string ansi(const std::vector<uint16_t>& cells, int columns, int rows) {
  return ansiText(cells, columns, rows);
}

std::string ascii(const std::vector<uint16_t>& cells, int columns, int rows) {
  return asciiText(cells, columns, rows);
}

TEST(VideoSegment, ListedModesOnly) {
  EXPECT_EQ(videoSegmentForMode(0x03), 0xB800);
  EXPECT_EQ(videoSegmentForMode(0x00), 0xB800);
  EXPECT_EQ(videoSegmentForMode(0x07), 0xB000);
  EXPECT_EQ(videoSegmentForMode(0x26), 0xB800);
  EXPECT_EQ(videoSegmentForMode(0x5B), 0xB800);
  EXPECT_EQ(videoSegmentForMode(0x04), std::nullopt);
  EXPECT_EQ(videoSegmentForMode(0x13), std::nullopt);
  EXPECT_EQ(videoSegmentForMode(0x25), std::nullopt);
  EXPECT_EQ(videoSegmentForMode(0x5C), std::nullopt);
}

TEST(NativeHeader, FixedBytesAndSizeFieldsAtTheirOffsets) {
  const NativeHeader h = nativeHeader(132, 43);
  const auto* b = reinterpret_cast<const uint8_t*>(&h);
  EXPECT_EQ(bytesOf(b, 27),
            "\x15Ornatex Save File.\r\n\x1a\x04"
            "4.50");
  for (int i = 27; i < 39; i += 2) EXPECT_EQ(b[i] | b[i + 1] << 8, 1) << i;
  EXPECT_EQ(b[39], 132);
  EXPECT_EQ(b[40], 0);
  EXPECT_EQ(b[41], 43);
  EXPECT_EQ(b[49], 0x60);
  EXPECT_EQ(b[50], 0x0E);
  EXPECT_EQ(bytesOf(b + 56, 7), std::string(7, '\x01'));
  EXPECT_EQ(b[63], 80);
  EXPECT_EQ(bytesOf(b + 64, 10), std::string(9, '\xC4') + "\xFE");
  EXPECT_EQ(b[143], 0xFE);
  EXPECT_EQ(b[144], 0x1F);
  EXPECT_EQ(b[153], 0xD3);
  EXPECT_EQ(bytesOf(b + 158, 7), std::string("\x50\x00\x19\x00\x01\x00\x50", 7));
  EXPECT_EQ(bytesOf(b + 165, 80), bytesOf(b + 64, 80));
  EXPECT_EQ(bytesOf(b + 245, 95), std::string(95, '\0'));
  EXPECT_EQ(bytesOf(b + 340, 9), std::string("\x84\x00\x2B\x00\x01\x00\x01\x00\x00", 9));
  EXPECT_EQ(bytesOf(b + 349, 17),
            "\x7E\x69\x62\x29\x20\xFC\x8B\x46\xFC\x40\x50\x20\x76\x06\x0E\xE8\x31");
}

TEST(NativeHeader, SizesTakeOnlyTheirLowByte) {
  const NativeHeader h = nativeHeader(0x0150, 25);
  EXPECT_EQ(h.columns, 0x50);
  EXPECT_EQ(h.columns2, 0x50);
}

TEST(ComProgram, HeaderFieldsAndDisplayCode) {
  const ComProgram c = comProgram(80, 50);
  const auto* b = reinterpret_cast<const uint8_t*>(&c);
  EXPECT_EQ(bytesOf(b, 9), std::string("\xEB\x3D\x90\x00\x32\x50\x00\x00\x00", 9));
  EXPECT_EQ(bytesOf(b + 9, 54),
            "Ornatex COM file Screen Save\x1A"
            "Unsupported Video Mode\r\n$");
  EXPECT_EQ(bytesOf(b + 63, 16),
            std::string("\xB4\x0F\xCD\x10\x8C\xCB\x8E\xDB\xBB\x00\xB0\xB4\x00\x3C\x07\x74", 16));
  EXPECT_EQ(b[143], 0xD0);
  EXPECT_EQ(b[174], 0xEB);
  EXPECT_EQ(b[175], 0xB7);
}

TEST(KeptCells, BlanksOnBlackAreTrimmedBackgroundsAreKept) {
  struct Case {
    std::vector<uint16_t> row;
    int kept;
  };
  const Case cases[] = {
      {{cell('A', 7), cell(' ', 7), cell(0, 0x0F)}, 1},
      {{cell(' ', 7), cell(' ', 0x8F)}, 0},  // foreground, intensity, blink don't keep
      {{cell('A', 7), cell(' ', 0x17)}, 2},  // a space on blue stays
      {{cell(0, 0x70)}, 1},
      {{cell(char(0xFF), 7), cell(' ', 7)}, 1},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(keptCells(c.row), c.kept);
}

TEST(AttributeSequence, ResetsIntensityBlinkAndColours) {
  struct Case {
    uint16_t to, from;
    const char* seq;
  };
  const Case cases[] = {
      {0x07, 0xFFFF, "\x1b[0m"},
      {0x1F, 0x07, "\x1b[1;44m"},
      {0x1E, 0xFFFF, "\x1b[0;1;33;44m"},
      {0x07, 0x0F, "\x1b[0m"},
      {0x87, 0x07, "\x1b[5m"},
      {0x02, 0x07, "\x1b[32m"},
      {0x47, 0x07, "\x1b[41m"},
      {0x8F, 0x07, "\x1b[1;5m"},
      {0x70, 0x8F, "\x1b[0;30;47m"},
      // A row starts from an unknown terminal state: bright and blink are set, not assumed.
      {0xEC, 0xFFFF, "\x1b[0;1;5;31;43m"},
      {0xFF, 0xFFFF, "\x1b[0;1;5;47m"},
      {0x8F, 0xFFFF, "\x1b[0;1;5m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attributeSequence(c.to, c.from), c.seq) << std::hex << c.to << " from " << c.from;
  }
}

// What a terminal makes of a sequence: the attribute it then shows, from the one it showed.
uint16_t terminalAfter(uint16_t shown, const std::string& seq) {
  constexpr std::string_view kAnsiToPc = "04261537";  // ANSI colour digit -> PC colour
  EXPECT_EQ(seq.substr(0, 2), "\x1b[");
  EXPECT_EQ(seq.back(), 'm');
  unsigned fg = shown & 7, bg = (shown >> 4) & 7, bold = (shown >> 3) & 1, blink = shown >> 7;
  size_t at = 2;
  while (at < seq.size()) {
    size_t end = seq.find_first_of(";m", at);
    const int p = std::stoi(seq.substr(at, end - at));
    if (p == 0) fg = 7, bg = 0, bold = 0, blink = 0;
    if (p == 1) bold = 1;
    if (p == 5) blink = 1;
    if (p >= 30 && p <= 37) fg = kAnsiToPc[p - 30] - '0';
    if (p >= 40 && p <= 47) bg = kAnsiToPc[p - 40] - '0';
    at = end + 1;
  }
  return static_cast<uint16_t>(blink << 7 | bg << 4 | bold << 3 | fg);
}

TEST(AttributeSequence, TerminalShowsTheAttributeFromAnyOtherAndFromARowStart) {
  for (uint16_t to = 0; to < 0x100; ++to) {
    for (uint16_t from = 0; from < 0x100; ++from) {
      if (from != to) {
        ASSERT_EQ(terminalAfter(from, attributeSequence(to, from)), to)
            << std::hex << to << " from " << from;
      }
      // At a row start the terminal may still show anything the last row left.
      ASSERT_EQ(terminalAfter(from, attributeSequence(to, 0xFFFF)), to)
          << std::hex << to << " at a row start after " << from;
    }
  }
}

TEST(AnsiWriter, RowsWithCursorSequencesColourChangesAndTrimming) {
  std::vector<uint16_t> cells = screenOf(4, {"Hi", "", "   "}, 0x07);
  cells[2] = cell('x', 0x1F);
  cells[11] = cell(' ', 0x10);  // trailing space on blue is kept
  EXPECT_EQ(ansi(cells, 4, 3),
            "\x1b[40m\x1b[2J"
            "\x1b[01;1H\x1b[0mHi\x1b[1;44mx\r\n"
            "\x1b[02;1H\r\n"
            "\x1b[03;1H\x1b[0m   \x1b[30;44m \x1b[0m\x1b[K\r\n");
}

// The .ANS text as the format defines it: cell by cell, a sequence where the colour changes.
std::string ansiCellByCell(const std::vector<uint16_t>& cells, int columns, int rows) {
  std::string text = "\x1b[40m\x1b[2J";
  for (int r = 0; r < rows; ++r) {
    text += "\x1b[" + std::string(r < 9 ? "0" : "") + std::to_string(r + 1) + ";1H";
    const std::span<const uint16_t> row(cells.data() + size_t(r) * columns, size_t(columns));
    uint16_t remembered = 0xFFFF;
    for (int c = 0; c < keptCells(row); ++c) {
      if (row[c] >> 8 != remembered) text += attributeSequence(row[c] >> 8, remembered);
      remembered = row[c] >> 8;
      text += char(row[c] & 0xFF);
    }
    text += r == rows - 1 ? "\x1b[0m\x1b[K\r\n" : "\r\n";
  }
  return text;
}

TEST(AnsiWriter, ColourRunsOfEveryLengthAsTheCellByCellDefinitionHasThem) {
  // Every cell in a colour of its own gives the longest text (blink and bright come and go);
  // runs of 1 to 20 cells start and end anywhere.
  const uint8_t attrs[] = {0x8F, 0x1E, 0xEC, 0x07, 0xFF, 0x70, 0x0F, 0x9E};
  constexpr int kColumns = 132, kRows = 12;
  std::vector<uint16_t> own_colours, runs;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const char ch = char('!' + i % 90);
    own_colours.push_back(cell(ch, attrs[(i * 5 + i / 7) % std::size(attrs)]));
    runs.push_back(cell(ch, attrs[(i / (1 + i / 79 % 20)) % std::size(attrs)]));
  }
  for (const auto* cells : {&own_colours, &runs}) {
    EXPECT_EQ(ansi(*cells, kColumns, kRows), ansiCellByCell(*cells, kColumns, kRows));
  }
}

TEST(AnsiWriter, RowsPast99KeepAllTheirDigits) {
  const std::string out = ansi(screenOf(1, std::vector<std::string>(120, ""), 0x07), 1, 120);
  EXPECT_NE(out.find("\r\n\x1b[09;1H\r\n\x1b[10;1H"), std::string::npos);
  EXPECT_NE(out.find("\r\n\x1b[99;1H\r\n\x1b[100;1H\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n\x1b[120;1H\x1b[0m\x1b[K\r\n"), std::string::npos);
}

TEST(AsciiWriter, CharactersUpToTheLastKeptCellThenCrLf) {
  std::vector<uint16_t> cells = screenOf(5, {"a b", "", " \xDB"}, 0x07);
  cells[4] = cell(0, 0x0C);
  EXPECT_EQ(ascii(cells, 5, 3), "a b\r\n\r\n \xDB\r\n");
}

TEST(FileName, DirectoryGetsOneBackslash) {
  EXPECT_EQ(screenFileName("C:\\PICS", "SCRN0000", ".OX"), "C:\\PICS\\SCRN0000.OX");
  EXPECT_EQ(screenFileName("C:\\PICS\\", "SCRN0000", ".OX"), "C:\\PICS\\SCRN0000.OX");
  EXPECT_EQ(screenFileName("", "SCRN0012", ".ANS"), "\\SCRN0012.ANS");
  EXPECT_EQ(extensionFor(3), ".COM");
  EXPECT_EQ(extensionFor(4), std::nullopt);
}

TEST(Counter, CarriesAndWrapsAfterFourNines) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {{"SCRN0000", "SCRN0001"},
                        {"SCRN0009", "SCRN0010"},
                        {"SCRN0999", "SCRN1000"},
                        {"SCRN9999", "SCRN0000"}};
  for (const Case& c : cases) {
    char counter[8];
    std::memcpy(counter, c.before, 8);
    advanceCounter(counter);
    EXPECT_EQ(std::string(counter, 8), c.after);
  }
}

}  // namespace
}  // namespace oxcatch
