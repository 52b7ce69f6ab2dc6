// Starts of OXCATCH: the bytes they write, their exit codes, installation, update and unload.
#include <gtest/gtest.h>

#include "capture/resident.h"
#include "capture/test_fixture.h"

namespace oxcatch::testing {
namespace {

constexpr std::string_view kDefaultReport =
    "Press CTRL RIGHT-SHIFT to Capture Screen.\r\nSaving ORNATEX format files.\r\n";

TEST(Install, NoOptionsWritesBannerReportAndStaysResident) {
  Pc pc;
  EXPECT_EQ(pc.start(), 0);
  EXPECT_TRUE(pc.h.stayedResident());
  EXPECT_EQ(pc.output(),
            "\r\nOXCATCH - Ornatex v4.63 Screen Capture Utility\r\n"
            "Saves text screens as .OX, .ANS, .ASC or .COM files while other programs run.\r\n"
            "\n"
            "Press CTRL RIGHT-SHIFT to Capture Screen.\r\n"
            "Saving ORNATEX format files.\r\n"
            "\nInstalled.\r\n");
  ASSERT_TRUE(pc.resident());
  EXPECT_EQ(pc.resident()->mode(), mode::kHotKey);
  EXPECT_EQ(pc.resident()->keyMask(), 0x05);
  EXPECT_EQ(pc.resident()->saveDirectory(), "C:\\");
  EXPECT_EQ(pc.counter(), "SCRN0000");
}

TEST(Install, HooksTheMainVectorsAndReleasesTheEnvironment) {
  Pc pc;
  const uint8_t hooked[] = {0x09, 0x13, 0x1A, 0x1C, 0x25, 0x26, 0x28};
  std::vector<pc::FarPtr> before;
  for (uint8_t v : hooked) before.push_back(pc.m().vector(v));
  const pc::FarPtr dos = pc.m().vector(0x21);
  pc.start();
  for (size_t i = 0; i < std::size(hooked); ++i) {
    EXPECT_NE(pc.m().vector(hooked[i]), before[i]) << int(hooked[i]);
  }
  EXPECT_EQ(pc.m().vector(0x21), dos);
  // Other INT 1Ah functions still reach the BIOS clock.
  pc::Regs r;
  r.setAh(0x00);
  pc.m().interrupt(pc::irq::kTimeOfDay, r);
  EXPECT_EQ((uint32_t{r.cx} << 16 | r.dx), pc.ticks());
  EXPECT_NE(pc.ticks(), 0u);
}

TEST(Install, ResidentCopyKeepsItsPspCodeAndImageOnly) {
  Pc pc;
  pc.start();
  const uint16_t image = pc.residentAddress().seg;
  const uint16_t psp =
      static_cast<uint16_t>(image - pc::Process::kCodeParagraphs - pc::psp::kSize / 16);
  const uint16_t environment = pc.mem().read16({psp, pc::psp::kEnvironment});
  const auto allocate = [&](uint16_t paragraphs) {
    pc::Regs r;
    r.setAh(pc::dos_fn::kAllocate);
    r.bx = paragraphs;
    pc.m().interrupt(pc::irq::kDos, r);
    EXPECT_FALSE(r.carry());
    return r.ax;
  };
  // The released environment is the first free block; the next one starts right behind the
  // image (one paragraph for DOS's own block header), where the stack ends.
  EXPECT_EQ(allocate(1), environment);
  EXPECT_EQ(allocate(0x100), image + layout::kImageBytes / 16 + 1);
}

TEST(Install, ScreenShowsTheReportWithItsLoneLineFeedsAndReturns) {
  Pc pc;
  pc.start("/MINMODE /KEY ALT RSHIFT /ANSI");
  EXPECT_EQ(pc.h.screen(),
            "\n"
            "OXCATCH - Ornatex v4.63 Screen Capture Utility\n"
            "Saves text screens as .OX, .ANS, .ASC or .COM files while other programs run.\n"
            "\n"
            "Press ALT RIGHT-SHIFT to Capture Screen.\n"
            "Saving ANSI format files.\n"
            "\n"
            "Minimum resource monitoring selected.\n"
            "Installed.\n" +
                std::string(16, '\n'));
}

TEST(Install, MinModeLeavesDiskVectorsAlone) {
  Pc pc;
  const pc::FarPtr disk = pc.m().vector(0x13);
  const pc::FarPtr read = pc.m().vector(0x25);
  EXPECT_EQ(pc.start("/MINMODE /ascii"), 0);
  EXPECT_EQ(pc.output(), kBanner +
                             "Press CTRL RIGHT-SHIFT to Capture Screen.\r\n"
                             "Saving ASCII format files.\r\n"
                             "\nMinimum resource monitoring selected.\r"
                             "\nInstalled.\r\n");
  EXPECT_EQ(pc.m().vector(0x13), disk);
  EXPECT_EQ(pc.m().vector(0x25), read);
  EXPECT_EQ(pc.start("/minmode"), 0);
  EXPECT_EQ(pc.output(), kBanner + "/MINMODE only usable when installing OxCatch.\r\n");
}

TEST(Install, ReportFollowsTheOptions) {
  struct Case {
    const char* tail;
    std::string report;
    uint8_t mode, mask, format;
  };
  const Case cases[] = {
      {"/ansi", "Press CTRL RIGHT-SHIFT to Capture Screen.\r\nSaving ANSI format files.\r\n", 1,
       0x05, 1},
      {"/KEY ALT CTRL", "Press ALT CTRL to Capture Screen.\r\nSaving ORNATEX format files.\r\n", 1,
       0x0C, 0},
      {"/K /COM", "Press CTRL RIGHT-SHIFT to Capture Screen.\r\nSaving COM format files.\r\n", 1,
       0x05, 3},
      {"/key lshift /asc /KEY",
       "Press CTRL RIGHT-SHIFT to Capture Screen.\r\nSaving ASCII format files.\r\n", 1, 0x05, 2},
      {"/S 10 /ANS", "Capture Single Screen.\r\nSaving ANSI format files.\r\n", 2, 0x05, 1},
      {"/INTERVAL 10 /KEY ALT", "Press ALT to Capture Screen.\r\nSaving ORNATEX format files.\r\n",
       1, 0x08, 0},
      {"/KEY ALT /INTERVAL 10", "Capture Screens on Intervals.\r\nSaving ORNATEX format files.\r\n",
       3, 0x08, 0},
      {"/COM /OX", std::string(kDefaultReport), 1, 0x05, 0},
  };
  for (const Case& c : cases) {
    Pc pc;
    EXPECT_EQ(pc.start(c.tail), 0) << c.tail;
    EXPECT_EQ(pc.output(), kBanner + c.report + "\nInstalled.\r\n") << c.tail;
    const auto record = pc.resident();
    ASSERT_TRUE(record) << c.tail;
    EXPECT_EQ(record->mode(), c.mode) << c.tail;
    EXPECT_EQ(record->keyMask(), c.mask) << c.tail;
    EXPECT_EQ(record->formatCode(), c.format) << c.tail;
  }
}

TEST(Install, TimedCaptureSetsIntervalAndDueTime) {
  pc::MachineConfig config;
  config.start_ticks = 5000;
  Pc pc(config);
  pc.start("/SINGLE 1:30");
  EXPECT_EQ(pc.resident()->interval(), 1638);
  EXPECT_EQ(pc.resident()->dueTime(), 5000 + 1638);
}

TEST(Install, DirTakesTheNextWordOrNothing) {
  struct Case {
    const char* tail;
    const char* directory;
    uint8_t format;
  };
  const Case cases[] = {
      {"/DIR c:\\pics", "C:\\PICS", 0}, {"/ANSI /DIR", "", 1}, {"/D /ANSI", "/ANSI", 0}};
  for (const Case& c : cases) {
    Pc pc;
    pc.start(c.tail);
    EXPECT_EQ(pc.resident()->saveDirectory(), c.directory) << c.tail;
    EXPECT_EQ(pc.resident()->formatCode(), c.format) << c.tail;
  }
}

TEST(Install, SaveDirectoryStartsAsTheCurrentDirectory) {
  Pc pc;
  std::filesystem::create_directories(pc.h.root() / "ART" / "SCREENS");
  const pc::FarPtr path{0x9000, 0};
  pc.mem().writeAsciiz(path, "\\ART\\SCREENS");
  pc::Regs r;
  r.setAh(pc::dos_fn::kChangeDir);
  r.ds = path.seg;
  r.dx = path.off;
  pc.m().interrupt(pc::irq::kDos, r);
  ASSERT_FALSE(r.carry());
  pc.start();
  EXPECT_EQ(pc.resident()->saveDirectory(), "C:\\ART\\SCREENS");
}

TEST(Install, SaveDirectoryThatDoesNotFitIsRefusedNeverCut) {
  // The record holds 64 characters: "C:\" and a current path of 62 or 63 would be cut into
  // another directory, and so would a longer /DIR value.
  const std::string refused =
      "Save directory is longer than 64 characters.  Use /DIR with a shorter path.  "
      "Aborted.\r\n";
  const std::string fits_64 = "C:\\" + std::string(61, 'P');
  struct Case {
    size_t current_path;  // characters of the current directory below the root
    std::string tail;
    std::optional<std::string> saved;  // nothing when refused
  };
  const Case cases[] = {
      {61, "", "C:\\AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\\BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
      {62, "", std::nullopt},
      {63, "/ANSI", std::nullopt},
      {63, "/DIR C:\\PICS", "C:\\PICS"},
      {0, "/DIR " + fits_64, fits_64},
      {0, "/DIR " + fits_64 + "Q", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail + " in a path of " + std::to_string(c.current_path));
    Pc pc;
    if (c.current_path > 0) {
      const std::string path = std::string(30, 'A') + "\\" + std::string(c.current_path - 31, 'B');
      std::filesystem::create_directories(pc.h.root() / std::string(30, 'A') /
                                          std::string(c.current_path - 31, 'B'));
      const pc::FarPtr name{0x9000, 0};
      pc.mem().writeAsciiz(name, "\\" + path);
      pc::Regs r;
      r.setAh(pc::dos_fn::kChangeDir);
      r.ds = name.seg;
      r.dx = name.off;
      pc.m().interrupt(pc::irq::kDos, r);
      ASSERT_FALSE(r.carry());
    }
    const int code = pc.start(c.tail);
    if (c.saved) {
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(pc.h.stayedResident());
      EXPECT_EQ(pc.resident()->saveDirectory(), *c.saved);
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_FALSE(pc.h.stayedResident());
      EXPECT_EQ(pc.output(), kBanner + refused);
    }
  }
}

TEST(SecondStart, DirThatDoesNotFitLeavesTheResidentRecordAlone) {
  Pc pc;
  pc.start("/DIR C:\\PICS");
  EXPECT_EQ(pc.start("/DIR C:\\" + std::string(62, 'P')), 1);
  EXPECT_EQ(pc.resident()->saveDirectory(), "C:\\PICS");
}

TEST(CommandLine, ErrorsEndTheStartWithTheirMessages) {
  struct Case {
    std::string tail;
    std::string output;
  };
  const std::string help =
      "Available commands are:\r\n"
      "    /UNLOAD\t\tUnload/Remove OXCATCH from memory (if possible).\r\n"
      "    /RESET\t\tChange file count back to zero.\r\n"
      "    /KEY [choices]\tCapture screen when specified key sequence pressed.\r\n"
      "\t\t\tKeystroke sequence can be any combination of:\r\n"
      "\t\t\t  LSHIFT, RSHIFT, ALT, CTRL\r\n"
      "    /SINGLE [time]\tMake single snap shot after specified time period.\r\n"
      "\t\t\tTime entered can be of the formats:\r\n"
      "\t\t\t  ss        Seconds\r\n"
      "\t\t\t  mm:ss     Minutes and seconds\r\n"
      "\t\t\t  hh:mm:ss  Hours, minutes, and seconds\r\n"
      "    /INTERVAL [time]\tSimilar to SINGLE, but repeatedly captures every\r\n"
      "\t\t\t  time interval specified.\r\n"
      "    /DIR [path]\t\tSpecify directory where screens are to be saved.\r\n"
      "\n    /ANSI /ASCII /COM or /ORNATEX  <-  File formats available for saving.\r\n"
      "\nExample:\r\n"
      "  OXCATCH /INTERVAL 1:30 /ANSI  (save to Ansi file every 1 minute 30 seconds)\r\n";
  const std::string bad_time = "Bad or missing time parameter.  Aborted.\r\n";
  const Case cases[] = {
      {"/?", help},
      {"ansi", help},
      {"/ANSI/COM", help},
      {"/ANSI /?", "Unknown keyword \"/?\" on command line.  Aborted.\r\n"},
      {"/KEY ALT shift", "Unknown keyword \"SHIFT\" on command line.  Aborted.\r\n"},
      {"/R " + std::string(70, 'x'),
       "Unknown keyword \"" + std::string(64, 'X') + "\" on command line.  Aborted.\r\n"},
      {"/S", bad_time},
      {"/SINGLE /ANSI", bad_time},
      {"/I 10:", bad_time},
      {"/I :10", bad_time},
      {"/S 1::2", bad_time},
      {"/S 1:2:3:4", bad_time},
      {"/S 40000:0:0", bad_time},  // beyond the signed 32-bit tick count
      {"/U", "Not installed!\r\n"},
  };
  for (const Case& c : cases) {
    Pc pc;
    EXPECT_EQ(pc.start(c.tail), 1) << c.tail;
    EXPECT_FALSE(pc.h.stayedResident()) << c.tail;
    EXPECT_EQ(pc.output(), kBanner + c.output) << c.tail;
  }
}

TEST(SecondStart, EmptyTailFindsTheResidentCopy) {
  Pc pc;
  pc.start();
  EXPECT_EQ(pc.start("   "), 1);
  EXPECT_FALSE(pc.h.stayedResident());
  EXPECT_EQ(pc.output(), kBanner + "Already installed!\r\n");
}

TEST(SecondStart, UpdatesTheResidentRecordInPlace) {
  Pc pc;
  pc.start("/ASCII");
  pc.resident()->setCounter({'S', 'C', 'R', 'N', '0', '0', '4', '2'});
  EXPECT_EQ(pc.start("/reset /INTERVAL 0:10 /DIR D:\\OUT /com"), 0);
  EXPECT_FALSE(pc.h.stayedResident());
  EXPECT_EQ(pc.output(), kBanner +
                             "Capture Screens on Intervals.\r\nSaving COM format files.\r\n"
                             "\nResident OXCATCH updated.\r\n");
  const auto record = pc.resident();
  EXPECT_EQ(pc.counter(), "SCRN0000");
  EXPECT_EQ(record->mode(), mode::kInterval);
  EXPECT_EQ(record->interval(), 182);
  EXPECT_EQ(record->dueTime(), static_cast<int32_t>(pc.ticks() + 182));
  EXPECT_EQ(record->saveDirectory(), "D:\\OUT");
  EXPECT_EQ(record->formatCode(), 3);
}

TEST(SecondStart, OptionsBeforeAnErrorStayInEffect) {
  Pc pc;
  pc.start();
  EXPECT_EQ(pc.start("/ANSI /KEY ALT /bogus"), 1);
  EXPECT_EQ(pc.output(), kBanner + "Unknown keyword \"/BOGUS\" on command line.  Aborted.\r\n");
  EXPECT_EQ(pc.resident()->formatCode(), 1);
  EXPECT_EQ(pc.resident()->keyMask(), 0x08);
  EXPECT_EQ(pc.start("/ASCII /MINMODE /COM"), 0);
  EXPECT_EQ(pc.resident()->formatCode(), 2);
}

TEST(Unload, AcceptedRestoresEveryVectorAndFreesTheName) {
  Pc pc;
  const uint8_t hooked[] = {0x09, 0x13, 0x1A, 0x1C, 0x25, 0x26, 0x28};
  std::vector<pc::FarPtr> before;
  for (uint8_t v : hooked) before.push_back(pc.m().vector(v));
  pc.start();
  EXPECT_EQ(pc.start("/UNLOAD"), 0);
  EXPECT_EQ(pc.h.failure(), "");
  EXPECT_EQ(pc.output(), kBanner + "OXCATCH unloaded.\r\n");
  for (size_t i = 0; i < std::size(hooked); ++i) {
    EXPECT_EQ(pc.m().vector(hooked[i]), before[i]) << int(hooked[i]);
  }
  EXPECT_FALSE(pc.resident());
  EXPECT_EQ(pc.start("/u"), 1);
  EXPECT_EQ(pc.output(), kBanner + "Not installed!\r\n");
  EXPECT_EQ(pc.start(), 0);
  EXPECT_TRUE(pc.h.stayedResident());
}

TEST(Unload, RefusedWhenAnotherHandlerSitsOnAVector) {
  Pc pc;
  pc.start("/INTERVAL 5");
  const pc::FarPtr theirs{0x9000, 0x0000};
  const pc::FarPtr ours = pc.m().vector(0x1C);
  pc.m().placeCode(theirs, [&](pc::Regs& r) { pc.m().callInterruptHandler(ours, r); });
  pc.m().setVector(0x1C, theirs);
  EXPECT_EQ(pc.start("/U"), 0);
  EXPECT_EQ(pc.output(), kBanner + "Cannot unload - Another program is interfering.\r\n");
  ASSERT_TRUE(pc.resident());
  EXPECT_EQ(pc.resident()->mode(), mode::kHotKey);
  // Once the other program is gone, the same request goes through.
  pc.m().setVector(0x1C, ours);
  EXPECT_EQ(pc.start("/U"), 0);
  EXPECT_EQ(pc.output(), kBanner + "OXCATCH unloaded.\r\n");
}

TEST(Unload, EveryVectorOfTheMainTableIsCheckedByOffsetAndSegment) {
  struct Case {
    const char* install;
    uint8_t vector;
    bool alias;  // the same code reached through another segment and offset
    bool unloaded;
  };
  const Case cases[] = {
      {"", 0x09, false, false},         {"", 0x13, false, false},
      {"", 0x1A, false, false},         {"", 0x1C, false, false},
      {"", 0x25, false, false},         {"", 0x26, false, false},
      {"", 0x28, false, false},         {"", 0x1C, true, false},
      {"/MINMODE", 0x13, false, true},  {"/MINMODE", 0x26, false, true},
      {"/MINMODE", 0x28, false, false},
  };
  for (const Case& c : cases) {
    Pc pc;
    pc.start(c.install);
    const pc::FarPtr ours = pc.m().vector(c.vector);
    pc::FarPtr theirs{0x9000, 0x0000};
    if (c.alias) {
      theirs = {static_cast<uint16_t>(ours.seg - 1), static_cast<uint16_t>(ours.off + 16)};
    } else {
      pc.m().placeCode(theirs, [&pc, ours](pc::Regs& r) { pc.m().callInterruptHandler(ours, r); });
    }
    pc.m().setVector(c.vector, theirs);
    EXPECT_EQ(pc.start("/UNLOAD"), 0) << int(c.vector) << " " << c.install;
    EXPECT_EQ(pc.output(), kBanner + (c.unloaded ? "OXCATCH unloaded.\r\n"
                                                 : "Cannot unload - Another program is "
                                                   "interfering.\r\n"))
        << int(c.vector) << " " << c.install;
    EXPECT_EQ(pc.resident().has_value(), !c.unloaded) << int(c.vector) << " " << c.install;
    EXPECT_EQ(pc.m().vector(c.vector), theirs) << int(c.vector) << " " << c.install;
  }
}

}  // namespace
}  // namespace oxcatch::testing
