// Files the screen writer makes from what is on the screen, by format, and its file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "capture/test_fixture.h"
#include "platform/devices/video.h"
#include "platform/services/video_calls.h"

namespace oxcatch::testing {
namespace {

// This is the start of page zero of colour text memory; every colour mode tested below is read
// from here.
constexpr pc::FarPtr kColourText{0xB800, 0};

// A 4 x 3 screen: text and colour changes in row 1, a blank row, a kept blank on blue in row 3.
void smallScreen(Pc& pc) {
  // Mode 3 with 4 columns and 3 rows, so the writer walks just these 12 cells; the expected files
  // show that trailing blanks are trimmed, except the coloured blank in row 3.
  pc.describeScreen(0x03, 4, 3);
  pc.putCells(kColourText, {cell('H', 0x07), cell('i', 0x07), cell('x', 0x1F), cell(' ', 0x07),
                            cell(' ', 0x07), cell(0, 0x0F), cell(' ', 0x87), cell(' ', 0x07),
                            cell('\xDB', 0x1E), cell(' ', 0x1E), cell(' ', 0x10), cell(' ', 0x07)});
}

// Each row opens with its cursor position, and an attribute is sent again only where it changes:
// 'H' and 'i' share one reset, while 'x' gets its own sequence. Row 2 yields only its position.
// Row 3 ends with a reset and an erase to the end of the line after its kept blank.
TEST(Writer, AnsiFileOfASmallScreen) {
  Pc pc;
  pc.start("/ANSI");
  smallScreen(pc);
  pc.pressHotKey();
  EXPECT_EQ(pc.h.readFile("SCRN0000.ANS"),
            "\x1b[40m\x1b[2J"
            "\x1b[01;1H\x1b[0mHi\x1b[1;44mx\r\n"
            "\x1b[02;1H\r\n"
            "\x1b[03;1H\x1b[0;1;33;44m\xDB \x1b[0;30;44m \x1b[0m\x1b[K\r\n");
}

// The ASCII file holds characters only: row 1 loses its trailing blank, row 2 is empty, and row 3
// keeps two blanks after its first cell, the second being the coloured one.
TEST(Writer, AsciiFileOfASmallScreen) {
  Pc pc;
  pc.start("/ASCII");
  smallScreen(pc);
  pc.pressHotKey();
  EXPECT_EQ(pc.h.readFile("SCRN0000.ASC"), "Hix\r\n\r\n\xDB  \r\n");
}

// The .OX file (also written with no tail) and the .COM file store each cell as character plus
// attribute after a fixed header of 366 or 176 bytes. For 25 rows that gives 366 + 80*25*2 = 4366
// and 176 + 4000 = 4176; at 50 rows the cell part doubles, giving 8366 and 8176.
TEST(Writer, NativeAndComFilesCarryTheWholeScreen) {
  struct Case {
    const char* tail;
    const char* name;
    uint8_t rows;
    size_t header;
    size_t size;
  };
  const Case cases[] = {{"", "SCRN0000.OX", 25, 366, 4366},
                        {"/COM", "SCRN0000.COM", 25, 176, 4176},
                        {"/OX", "SCRN0000.OX", 50, 366, 8366},
                        {"/COM", "SCRN0000.COM", 50, 176, 8176}};
  for (const Case& c : cases) {
    Pc pc;
    pc.start(c.tail);
    if (c.rows == 50) {
      pc::VideoCalls(pc.m()).load8x8Font();  // 50 rows
    }
    // The BIOS data area holds the row count minus one, so a 50-row screen reads 49 there.
    ASSERT_EQ(pc.mem().read8(pc::bda::at(pc::bda::kRowsMinusOne)) + 1, c.rows);
    // Each cell gets a letter and attribute i cut to 8 bits, so a misplaced or dropped cell
    // changes the bytes compared after the header.
    for (int i = 0; i < 80 * c.rows; ++i) {
      pc.mem().write16(kColourText + uint16_t(i * 2), cell(char('A' + i % 26), uint8_t(i)));
    }
    pc.pressHotKey();
    const std::string file = pc.h.readFile(c.name);
    ASSERT_EQ(file.size(), c.size) << c.name << " " << int(c.rows);
    EXPECT_EQ(file.substr(c.header), pc.videoBytes(kColourText, 80 * c.rows * 2));
    // The .OX header opens with fixed signature and version text; it holds the column count at
    // byte 39 and the row count at bytes 41 and 342.
    if (c.header == 366) {
      EXPECT_EQ(file.substr(0, 27),
                "\x15Ornatex Save File.\r\n\x1a\x04"
                "4.50");
      EXPECT_EQ(uint8_t(file[39]), 80);
      EXPECT_EQ(uint8_t(file[41]), c.rows);
      EXPECT_EQ(uint8_t(file[342]), c.rows);
    } else {
      // The .COM file opens with nine fixed bytes, of which only the fifth varies: it holds the
      // row count.
      EXPECT_EQ(file.substr(0, 9), std::string("\xEB\x3D\x90\x00", 4) + char(c.rows) +
                                       std::string("\x50\x00\x00\x00", 4));
    }
  }
}

TEST(Writer, WideScreenIsCapturedWithAllItsColumns) {
  Pc pc;
  pc.start();
  // Mode 0x55 with 132 columns: the column count goes to bytes 39 and 340, and 132*25*2 = 6600
  // cell bytes follow the 366-byte header.
  pc.describeScreen(0x55, 132, 25);
  pc.pressHotKey();
  const std::string file = pc.h.readFile("SCRN0000.OX");
  ASSERT_EQ(file.size(), 366u + 132 * 25 * 2);
  EXPECT_EQ(uint8_t(file[39]), 132);
  EXPECT_EQ(uint8_t(file[340]), 132);
  EXPECT_EQ(file.substr(366), pc.videoBytes(kColourText, 132 * 25 * 2));
}

// Mode 7 is read from segment B000 rather than B800, so the ASCII file's first row comes from the
// two cells placed there.
TEST(Writer, MonochromeScreenComesFromItsOwnSegment) {
  pc::MachineConfig config;
  config.video_mode = 7;
  Pc pc(config);
  pc.start("/ASCII");
  pc.putCells({0xB000, 0}, {cell('M', 0x07), cell('o', 0x70)});
  pc.pressHotKey();
  EXPECT_EQ(pc.h.readFile("SCRN0000.ASC").substr(0, 4), "Mo\r\n");
}

// Mode 0x13 is one the writer does not accept: the capture signals failure, writes no file and
// leaves the counter at SCRN0000, whereas a missing folder further down does use up a number.
TEST(Writer, UnlistedVideoModeGivesFailureAndNoFile) {
  Pc pc;
  pc.start();
  pc.describeScreen(0x13, 40, 25);
  // Called once before the hot key, so that the later call reports only the capture's signal.
  pc.heard();
  pc.pressHotKey();
  EXPECT_EQ(pc.heard(), kFailure);
  EXPECT_FALSE(pc.h.fileExists("SCRN0000.OX"));
  EXPECT_EQ(pc.counter(), "SCRN0000");
}

// The capture takes page zero at B800:0, not the page on display, so the '1' written on page 1
// never reaches the file.
TEST(Writer, PageZeroIsCapturedWhilePageOneIsShown) {
  Pc pc;
  pc.start("/ASCII");
  pc.putCells(kColourText, {cell('0', 0x07)});
  pc::VideoCalls(pc.m()).selectPage(1);
  pc.putCells(pc.m().video().pageStart(), {cell('1', 0x07)});
  pc.pressHotKey();
  EXPECT_EQ(pc.h.readFile("SCRN0000.ASC").substr(0, 3), "0\r\n");
}

TEST(Writer, NoRowCountInTheBiosMeansOneRow) {
  Pc pc;
  pc.start("/ASCII");
  pc.putCells(kColourText, {cell('a', 0x07)});
  // With rows-minus-one set to zero, only row 1 is written: 'a' and one line end.
  pc.mem().write8(pc::bda::at(pc::bda::kRowsMinusOne), 0);
  pc.pressHotKey();
  EXPECT_EQ(pc.h.readFile("SCRN0000.ASC"), "a\r\n");
}

// The folder after /DIR is accepted with or without a trailing backslash, and /DIR with no folder
// writes into the current one.
TEST(Writer, SaveDirectoryTakesOneBackslash) {
  struct Case {
    const char* tail;
    const char* file;
  };
  const Case cases[] = {{"/DIR C:\\PICS", "PICS/SCRN0000.OX"},
                        {"/DIR C:\\PICS\\", "PICS/SCRN0000.OX"},
                        {"/DIR", "SCRN0000.OX"}};
  for (const Case& c : cases) {
    Pc pc;
    std::filesystem::create_directories(pc.h.root() / "PICS");
    pc.start(c.tail);
    pc.pressHotKey();
    EXPECT_TRUE(pc.h.fileExists(c.file)) << c.tail;
  }
}

// When the save folder is missing, the capture fails, but the number it chose is spent and the
// counter moves on to SCRN0001.
TEST(Writer, MissingDirectoryFailsAndUsesUpOneNumber) {
  Pc pc;
  pc.start("/DIR C:\\NOWHERE");
  pc.heard();
  pc.pressHotKey();
  EXPECT_EQ(pc.heard(), kFailure);
  EXPECT_EQ(pc.counter(), "SCRN0001");
}

// Names are searched only among files of the capture's own extension: .ANS 0000 and 0001 are
// skipped and left as they were, while SCRN0002.ASC does not block SCRN0002.ANS. The counter then
// stands one past the name used.
TEST(Names, ExistingNamesAreSkippedAndOtherFormatsDoNotCount) {
  Pc pc;
  pc.start("/ANSI");
  pc.h.writeFile("SCRN0000.ANS", "mine");
  pc.h.writeFile("SCRN0001.ANS", "mine too");
  pc.h.writeFile("SCRN0002.ASC", "other format");
  pc.pressHotKey();
  EXPECT_TRUE(pc.h.fileExists("SCRN0002.ANS"));
  EXPECT_EQ(pc.counter(), "SCRN0003");
  EXPECT_EQ(pc.h.readFile("SCRN0000.ANS"), "mine");
  EXPECT_EQ(pc.h.readFile("SCRN0002.ASC"), "other format");
}

// After SCRN9999 the counter goes back to SCRN0000; /RESET then succeeds with exit code 0 and
// keeps SCRN0000.
TEST(Names, CounterWrapsAfterFourNines) {
  Pc pc;
  pc.start();
  pc.resident()->setCounter({'S', 'C', 'R', 'N', '9', '9', '9', '9'});
  pc.pressHotKey();
  EXPECT_TRUE(pc.h.fileExists("SCRN9999.OX"));
  EXPECT_EQ(pc.counter(), "SCRN0000");
  EXPECT_EQ(pc.start("/RESET"), 0);
  EXPECT_EQ(pc.counter(), "SCRN0000");
}

TEST(Names, FileThatAppearsAfterTheExistenceTestIsNotTruncated) {
  Pc pc;
  pc.start();
  pc.h.writeFile("SCRN0000.OX", "someone else's");
  // The existence test misses the file, as it would if the file appeared just after it.
  pc.m().dos().inject({.function = pc::dos_fn::kOpen,
                       .name_contains = "SCRN0000",
                       .error = pc::dos_error::kFileNotFound});
  pc.heard();
  pc.pressHotKey();
  // The create that follows the missed test must not empty the existing file; the capture moves on
  // to the next number and still reports success.
  EXPECT_EQ(pc.h.readFile("SCRN0000.OX"), "someone else's");
  EXPECT_TRUE(pc.h.fileExists("SCRN0001.OX"));
  EXPECT_EQ(pc.heard(), kDone);
}

TEST(Names, NameInUseThatCannotBeOpenedFailsTheCaptureAndIsPassedOverByTheNext) {
  // A file in use or read-only fails the capture under every DOS version, whether the open test
  // comes first (DOS 2) or after "create new" found the name taken; the counter has moved on,
  // so the next capture writes the next number.
  for (const uint16_t dos_version : {0x0002, 0x0005}) {
    SCOPED_TRACE(dos_version);
    pc::MachineConfig config;
    config.dos_version = dos_version;
    Pc pc(config);
    pc.start();
    pc.h.writeFile("SCRN0000.OX", "in use");
    pc.m().dos().inject({.function = pc::dos_fn::kOpen,
                         .name_contains = "SCRN0000",
                         .times = -1,
                         .error = pc::dos_error::kAccessDenied});
    pc.heard();
    pc.pressHotKey();
    EXPECT_EQ(pc.heard(), kFailure);
    // No other name is tried within the failed capture.
    EXPECT_FALSE(pc.h.fileExists("SCRN0001.OX"));
    // The second capture starts at SCRN0001 and leaves the first file untouched.
    pc.pressHotKey();
    EXPECT_EQ(pc.heard(), kDone);
    EXPECT_EQ(pc.h.readFile("SCRN0000.OX"), "in use");
    EXPECT_TRUE(pc.h.fileExists("SCRN0001.OX"));
  }
}

// The DOS version decides which create call is made: under DOS 2 the plain create is called once
// and create-new never, while DOS 3 and 5 do the reverse.
TEST(Names, FilesAreCreatedNewWhereDosCanAndPlainlyUnderDos2) {
  struct Case {
    uint16_t dos_version;
    uint8_t used, unused;
  };
  const Case cases[] = {{0x0002, pc::dos_fn::kCreate, pc::dos_fn::kCreateNew},
                        {0x0003, pc::dos_fn::kCreateNew, pc::dos_fn::kCreate},
                        {0x0005, pc::dos_fn::kCreateNew, pc::dos_fn::kCreate}};
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.dos_version = c.dos_version;
    Pc pc(config);
    // Hooked before OXCATCH, so that the capture's own DOS calls pass through it.
    std::vector<uint8_t> functions;
    // The old vector is saved so that the hook can record AH and then hand each call on to the
    // handler that was there before.
    const pc::FarPtr dos = pc.m().vector(pc::irq::kDos);
    pc.m().placeCode({0x9000, 0}, [&](pc::Regs& r) {
      functions.push_back(r.ah());
      pc.m().callInterruptHandler(dos, r);
    });
    pc.m().setVector(pc::irq::kDos, {0x9000, 0});
    pc.start();
    // Calls made while OXCATCH starts are dropped, so the counts cover the capture alone.
    functions.clear();
    pc.pressHotKey();
    EXPECT_TRUE(pc.h.fileExists("SCRN0000.OX")) << std::hex << c.dos_version;
    EXPECT_EQ(std::count(functions.begin(), functions.end(), c.used), 1)
        << std::hex << c.dos_version;
    EXPECT_EQ(std::count(functions.begin(), functions.end(), c.unused), 0)
        << std::hex << c.dos_version;
  }
}

// With every .ASC name from SCRN0000 to SCRN9999 taken, a search that starts at 0123 goes once
// round all 10000 names, signals failure and ends back at SCRN0123.
TEST(Names, AllTenThousandNamesTakenEndsWithTheFailureSignal) {
  Pc pc;
  pc.start("/ASC");
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "SCRN%04d.ASC", i);
    std::ofstream(pc.h.root() / name).put('x');
  }
  pc.resident()->setCounter({'S', 'C', 'R', 'N', '0', '1', '2', '3'});
  pc.heard();
  pc.pressHotKey();
  EXPECT_EQ(pc.heard(), kFailure);
  EXPECT_EQ(pc.counter(), "SCRN0123");  // one full round
}

// Each case fails a write to the capture file, at the point set by skip, either with a disk-full
// error or with a short transfer count of 0, 10 or 100 bytes. The capture must signal failure,
// delete what it wrote and close its handle.
TEST(Writer, FailedOrShortWritesDeleteThePartialFile) {
  struct Case {
    const char* tail;
    const char* name;
    int skip;
    std::optional<uint16_t> transfer;
  };
  const Case cases[] = {
      {"/ANSI", "SCRN0000.ANS", 0, std::nullopt}, {"/ANSI", "SCRN0000.ANS", 4, uint16_t{10}},
      {"/ASCII", "SCRN0000.ASC", 0, uint16_t{0}}, {"/ASCII", "SCRN0000.ASC", 0, std::nullopt},
      {"/OX", "SCRN0000.OX", 1, uint16_t{100}},   {"/COM", "SCRN0000.COM", 0, std::nullopt}};
  for (const Case& c : cases) {
    Pc pc;
    pc.start(c.tail);
    for (int i = 0; i < 80 * 25; ++i) {
      pc.mem().write16(kColourText + uint16_t(i * 2),
                       cell(char('a' + i % 26), uint8_t(1 + i % 15)));
    }
    pc::DosFault fault{.function = pc::dos_fn::kWrite, .name_contains = "SCRN", .skip = c.skip};
    // A case with a transfer count reports a short write, and a case without one reports the
    // disk-full error.
    if (c.transfer) {
      fault.transfer = c.transfer;
    } else {
      fault.error = pc::dos_error::kDiskFull;
    }
    pc.m().dos().inject(fault);
    pc.heard();
    pc.pressHotKey();
    EXPECT_EQ(pc.heard(), kFailure) << c.tail << " " << c.skip;
    EXPECT_FALSE(pc.h.fileExists(c.name)) << c.tail << " " << c.skip;
    EXPECT_EQ(pc.m().dos().openFileCount(), 3) << c.tail;  // only the standard devices
  }
}

TEST(Writer, CaptureThatCannotBeCompletedLeavesNoFileThatLooksWhole) {
  // The write comes up short and the partial file cannot be deleted either.
  for (const char* tail : {"/ANSI", "/OX"}) {
    SCOPED_TRACE(tail);
    Pc pc;
    pc.start(tail);
    // The write reports 10 bytes, and the delete of the partial file is refused.
    pc.m().dos().inject({.function = pc::dos_fn::kWrite, .name_contains = "SCRN", .transfer = 10});
    pc.m().dos().inject({.function = pc::dos_fn::kDelete,
                         .name_contains = "SCRN",
                         .error = pc::dos_error::kAccessDenied});
    pc.heard();
    pc.pressHotKey();
    EXPECT_EQ(pc.heard(), kFailure);
    const std::string name = std::string("SCRN0000") + (tail[1] == 'A' ? ".ANS" : ".OX");
    // Either no file or an empty one passes; a partial file with content would look whole to
    // whoever reads it.
    EXPECT_EQ(pc.h.fileExists(name) ? pc.h.readFile(name) : "", "");
    EXPECT_EQ(pc.m().dos().openFileCount(), 3);
  }
}

TEST(Names, DanglingLinkAtTheNextNameNeverSendsTheCaptureElsewhereUnderDos2) {
  // DOS 2 has no "create new": the existence test misses a link to nothing, and the plain
  // create must not follow it.
  for (const uint16_t version : {uint16_t{0x0002}, uint16_t{0x0005}}) {
    SCOPED_TRACE(version);
    pc::MachineConfig config;
    config.dos_version = version;
    Pc pc(config);
    std::filesystem::create_directories(pc.h.root() / "ELSEWHERE");
    std::filesystem::create_symlink(pc.h.root() / "ELSEWHERE/PLANTED", pc.h.root() / "SCRN0000.OX");
    pc.start();
    pc.pressHotKey();
    // Nothing is created where the link points, and the link itself is neither replaced nor
    // removed.
    EXPECT_FALSE(std::filesystem::exists(pc.h.root() / "ELSEWHERE/PLANTED"));
    EXPECT_TRUE(std::filesystem::is_symlink(pc.h.root() / "SCRN0000.OX"));
  }
}

}  // namespace
}  // namespace oxcatch::testing
