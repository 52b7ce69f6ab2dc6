// OXSETUP from start to end in a headless machine, with stand-in editor executables.
#include "setup/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "platform/services/video_calls.h"
#include "setup/screens/keyboard_hook.h"
#include "setup/screens/screen_session_test.h"
#include "setup/screens/startup.h"
#include "tools/mkeditor/editor_image.h"

namespace oxsetup {
namespace {

// The editor executable's name in the harness root: the file the program is asked to modify, and
// the file the tests replace or spoil.
constexpr const char* kExe = "ORNATEX.EXE";

// Copies the image bytes into a string for writeFile, one char per byte.
std::string asText(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Returns the first n rows of the screen text with their newlines, found by stepping past n
// newline characters.
std::string firstRows(const pc::Harness& h, int n) {
  const std::string all = h.screen();
  size_t at = 0;
  for (int i = 0; i < n; ++i) at = all.find('\n', at) + 1;
  return all.substr(0, at);
}

// A run with what the program must give back when it ends: the keyboard vector and the files.
struct Session : testing::ScreenSession {
  // Read in the constructor, before the program runs, so each test can check that the exit put the
  // keyboard interrupt vector back.
  pc::FarPtr keyboard_vector;
  // The DOS open-file count before the run; a test compares it after exit to see that the program
  // closed what it opened.
  uint16_t open_files = 0;
  explicit Session(const mkeditor::EditorSettings& settings = {}, pc::MachineConfig config = {})
      : ScreenSession(settings, config) {
    keyboard_vector = h.machine().vector(pc::irq::kKeyboard);
    open_files = h.machine().dos().openFileCount();
  }
  // The tail is the command line; a leading "*" sets the star option, as the display probe test
  // shows.
  void start(std::string_view tail = "") { h.start(oxsetupProgram(), tail); }
};

// The menu fills 16 rows: two blank rows and the 14 rows of the box. The tests add 9 newlines for
// the rest of the 25-row screen.
constexpr const char* kMainMenu =
    "\n"
    "\n"
    "          ┌───────────────────────────────┐\n"
    "          │ Ornatex Configuration Utility │\n"
    "          │                               │\n"
    "          │     Editor Configuration      │\n"
    "          │     mOuse Configuration       │\n"
    "          │     Keyboard Customize        │\n"
    "          │     Screen Mode               │\n"
    "          │     Colors                    │\n"
    "          │     Files Directory           │\n"
    "          │     Memory usage              │\n"
    "          │     Defaults                  │\n"
    "          │     Quit/Save                 │\n"
    "          │                               │\n"
    "          └───────────────────────────────┘\n";

// An empty answer takes the bracketed default name, which leads to the menu.
TEST(OxSetup, AsksForTheExecutableThenShowsTheMainMenu) {
  Session s;
  s.start();
  EXPECT_EQ(firstRows(s.h, 5),
            "Ornatex Configuration Utility.\n"
            "For use with Ornatex version 4.6 only.\n"
            "\n"
            "Modify file [ORNATEX]:\n"
            "\n");
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}};
  // On row 2 the bright cells are "4.6", starting at column 29. On row 4 they are ORNATEX inside
  // the brackets, starting at column 13.
  EXPECT_EQ(s.h.attrRow(2, legend).substr(26, 13), "...BBB.......");
  EXPECT_EQ(s.h.attrRow(4, legend).substr(11, 13), "..BBBBBBB....");
  EXPECT_EQ(s.h.cursorColumn(), 24);
  EXPECT_EQ(s.h.cursorRow(), 4);
  s.h.type("\r");
  EXPECT_EQ(s.h.screen(), std::string(kMainMenu) + std::string(9, '\n'));
  const std::map<uint8_t, char> menu_legend{
      {0x07, '.'}, {0x0F, 'B'}, {0x08, 'd'}, {0x70, 'H'}, {0x78, 'h'}};
  // The title is bright. On the bar, attribute 0x70, the hotkey 'E' at column 16 is 0x78. On the
  // row below, only the hotkey 'O' of mOuse at column 17 is bright.
  EXPECT_EQ(s.h.attrRow(4, menu_legend).substr(10, 33), "..BBBBBBBBBBBBBBBBBBBBBBBBBBBBB..");
  EXPECT_EQ(s.h.attrRow(6, menu_legend).substr(10, 33), ".HHHHHhHHHHHHHHHHHHHHHHHHHHHHHHH.");
  EXPECT_EQ(s.h.attrRow(7, menu_legend).substr(10, 33), ".......B.........................");
  EXPECT_TRUE(s.h.running());
}

// With no tail and no change, Quit ends at once. The program clears the screen to 25 empty rows,
// shows the cursor, and restores the vector and the open-file count.
TEST(OxSetup, WithoutArgumentsQuitEndsWithoutAQuestion) {
  Session s;
  s.start();
  s.h.type("\r");
  s.h.type("\x1b");  // Esc is ignored: the menu stays
  EXPECT_EQ(s.h.screen(), std::string(kMainMenu) + std::string(9, '\n'));
  s.h.type("e\x1b");  // a screen left without a change leads back to the menu
  s.h.pressGrey(pc::scan::kUp);
  s.h.type("\r");  // Up wraps from Editor Configuration to Quit/Save
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_EQ(s.h.screen(), std::string(25, '\n'));
  EXPECT_TRUE(s.h.cursorVisible());
  EXPECT_TRUE(s.fileUnchanged());
  EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
  EXPECT_EQ(s.h.machine().dos().openFileCount(), s.open_files);
}

// Under "*", Enter leads first to the driver question; each Yes flips ON and OFF and redraws the
// line. Two flips bring the driver back to ON, yet Quit still asks to save, and N leaves the file
// as it was.
TEST(OxSetup, StarDialogFlipsTheDriverOnEachYesAndNoSaveLeavesTheFileAlone) {
  Session s;
  s.start("*");
  s.h.type("\r");
  EXPECT_EQ(firstRows(s.h, 4),
            "\n"
            "Ornatex Extended Keyboard Driver is currently turned ON\n"
            "\n"
            "Do you want to change the setting? (Y/N)\n");
  s.h.type("y");
  EXPECT_EQ(s.h.row(2).substr(0, 56), "Ornatex Extended Keyboard Driver is currently turned OFF");
  s.h.type("Y");
  // The 56th cell is a space: the trailing F of OFF was cleared when the line changed back to ON.
  EXPECT_EQ(s.h.row(2).substr(0, 56), "Ornatex Extended Keyboard Driver is currently turned ON ");
  s.h.type("n");
  EXPECT_EQ(s.h.screen(), std::string(kMainMenu) + std::string(9, '\n'));
  s.h.type("q");
  EXPECT_EQ(s.h.row(24).substr(0, 21), "Save changes? (Y/N)  ");
  EXPECT_TRUE(s.h.running());
  s.h.type("n");
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_TRUE(s.fileUnchanged());
  EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
}

// With 0x1004 paragraphs the header alone is 0x1004 times 16, or 65600 bytes, so the record lies
// past offset 65536. Either way the save must change only the driver byte and keep the file size.
TEST(OxSetup, SaveWritesOnlyTheChangedRecordByte) {
  // A small header, and one that puts the configuration past 64 KiB.
  for (const uint16_t header : {mkeditor::kMinHeaderParagraphs, uint16_t{0x1004}}) {
    SCOPED_TRACE(header);
    mkeditor::EditorSettings settings;
    settings.header_paragraphs = header;
    Session s(settings);
    s.start("*");
    s.h.type("\r");
    s.h.type("yn");  // driver off
    s.h.type("q");
    s.h.type("y");
    EXPECT_EQ(s.h.exitCode(), 0);
    const size_t driver_byte = s.image.layout.record + offsetof(ConfigRecord, extended_driver_on);
    EXPECT_EQ(s.changedBytes(), std::set<size_t>{driver_byte});
    EXPECT_EQ(static_cast<uint8_t>(s.file()[driver_byte]), 0);
    EXPECT_EQ(s.file().size(), s.image.bytes.size());
  }
}

// "\rnqy" takes the default name, declines the driver change, quits and saves. The save cuts 8
// layers to 2 for a 160x50 sheet: 8000 cells times 2 times 4 is 64000 bytes, the same as 8 layers
// at 80x25.
TEST(OxSetup, SaveLimitsPageLayersToTheWorksheet) {
  mkeditor::EditorSettings settings;
  settings.record.sheet_width = 160;
  settings.record.sheet_rows = 50;
  settings.record.page_layers = 8;
  Session s(settings);
  s.start("*");
  s.h.type("\rnqy");
  const size_t layers = s.image.layout.record + offsetof(ConfigRecord, page_layers);
  EXPECT_EQ(s.changedBytes(), std::set<size_t>{layers});
  EXPECT_EQ(static_cast<uint8_t>(s.file()[layers]), 2);
}

// With the driver off, no hook is installed. Keyboard Customize is drawn dim (0x08), its hotkey
// does nothing, and the cursor keys step over it.
TEST(OxSetup, DriverOffDisablesKeyboardCustomizeAndLeavesInterrupt9Alone) {
  mkeditor::EditorSettings settings;
  settings.record.extended_driver_on = 0;
  Session s(settings);
  s.start();
  s.h.type("\r");
  EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x08, 'd'}, {0x0F, 'B'}};
  EXPECT_EQ(s.h.attrRow(8, legend).substr(10, 33), "..dddddddddddddddddddddd.........");
  s.h.type("k");  // nothing happens
  s.h.pressGrey(pc::scan::kDown);
  s.h.pressGrey(pc::scan::kDown);  // skips Keyboard Customize to Screen Mode
  const std::map<uint8_t, char> bar{{0x70, 'H'}};
  EXPECT_EQ(s.h.attrRow(9, bar)[12], 'H');
  s.h.type("q");
  EXPECT_EQ(s.h.exitCode(), 0);
}

// The injected fault makes writes to ORNATEX transfer only 100 bytes. While the menu runs, the
// keyboard vector differs from the one saved; after the failed save it must be back.
TEST(OxSetup, HookIsInPlaceDuringTheRunAndRemovedWhenSavingFails) {
  Session s;
  s.h.machine().dos().inject(
      pc::DosFault{.function = pc::dos_fn::kWrite, .name_contains = "ORNATEX", .transfer = 100});
  s.start("*");
  s.h.type("\rn");
  EXPECT_NE(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
  s.h.type("qy");
  EXPECT_EQ(s.h.exitCode(), 0);
  // The message scrolls the whole screen, as DOS output would.
  EXPECT_EQ(s.h.row(22).substr(0, 24), "Save changes? (Y/N) Yes ");
  EXPECT_EQ(s.h.row(24).substr(0, 35), "Error saving configuration data.   ");
  EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
}

// skip lets that many matching calls through before the fault. The seek case fails the eighth seek
// on ORNATEX.
TEST(OxSetup, SaveThatFailsPartWayLeavesTheOldExecutable) {
  // The record and the block lie apart in the file: a save that fails after the record went
  // in must not leave the new record beside the old block.
  struct Case {
    const char* name;
    pc::DosFault fault;
    const char* message;
  } cases[] = {
      {"the second write fails",
       {.function = pc::dos_fn::kWrite, .name_contains = "ORNATEX", .skip = 1, .error = 5},
       "Error saving configuration data."},
      {"the second write is short",
       {.function = pc::dos_fn::kWrite, .name_contains = "ORNATEX", .skip = 1, .transfer = 3},
       "Error saving configuration data."},
      {"the seek to the block fails",
       {.function = pc::dos_fn::kSeek, .name_contains = "ORNATEX", .skip = 7, .error = 1},
       "Error while seeking configuration data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.h.machine().dos().inject(c.fault);
    s.start("*");
    s.h.type("\rynqy");  // driver off, then save
    EXPECT_EQ(s.h.exitCode(), 0);
    EXPECT_NE(s.h.screen().find(std::string("\n\n") + c.message + "\n"), std::string::npos);
    EXPECT_TRUE(s.fileUnchanged());
    // Exactly one entry remains in the root, the executable, so nothing written on the way is left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.h.root()), {}), 1);
  }
}

// Mode 0750 is set before the run; saving must keep it, change one byte, and leave no second file
// in the root.
TEST(OxSetup, SaveKeepsTheExecutablesModeAndLeavesNoTemporaryFile) {
  Session s;
  const std::filesystem::path exe = s.h.root() / kExe;
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::owner_exec | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec;
  std::filesystem::permissions(exe, mode);
  s.start("*");
  s.h.type("\rynqy");
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_EQ(s.changedBytes().size(), 1u);
  EXPECT_EQ(std::filesystem::status(exe).permissions(), mode);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.h.root()), {}), 1);
}

// Locating takes 4 seeks and loading 2, so skip 6 on seeks reaches saving's first seek, to the
// record. In the same way, skip 6 on reads passes locating's six reads and fails loading's first.
TEST(OxSetup, DosFailuresEndTheProgramWithTheirMessageAndTheHookUndone) {
  struct Case {
    const char* name;
    pc::DosFault fault;
    const char* keys;
    const char* message;  // on the last row the program wrote
  };
  // Locating seeks four times and reads six times, loading seeks and reads twice; saving
  // seeks to the record first.
  const Case cases[] = {
      {"seek fails while locating",
       {.function = pc::dos_fn::kSeek, .name_contains = "ORNATEX", .error = 1},
       "\r",
       "Error while seeking configuration data."},
      {"read fails while loading",
       {.function = pc::dos_fn::kRead, .name_contains = "ORNATEX", .skip = 6, .error = 5},
       "\r",
       "File specified is not version 4.60 of Ornatex."},
      {"seek fails while saving",
       {.function = pc::dos_fn::kSeek, .name_contains = "ORNATEX", .skip = 6, .error = 1},
       "\rnqy",
       "Error while seeking configuration data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.h.machine().dos().inject(c.fault);
    s.start("*");
    s.h.type(c.keys);
    EXPECT_EQ(s.h.exitCode(), 0);
    const std::string shown = s.h.screen();
    // On failure the whole screen is printed to show where the message went.
    EXPECT_NE(shown.find(std::string("\n\n") + c.message + "\n"), std::string::npos) << shown;
    EXPECT_TRUE(s.fileUnchanged());
    EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
  }
}

// Mode 7 gives the same menu text as colour.
TEST(OxSetup, WorksOnAMonochromeDisplay) {
  Session s({}, pc::MachineConfig{.video_mode = 7});
  s.start();
  s.h.type("\r");
  EXPECT_EQ(s.h.screen(), std::string(kMainMenu) + std::string(9, '\n'));
  s.h.type("q");
  EXPECT_EQ(s.h.exitCode(), 0);
}

TEST(OxSetup, ExitShowsTheCursorInTheShapeOfTheDisplay) {
  struct Case {
    uint8_t mode;
    uint16_t shape_at_start, shape_at_end;
  };
  const Case cases[] = {
      {3, 0x0D0E, 0x0607},  // colour: always lines 6 to 7
      {7, 0x0607, 0x0B0C},  // monochrome: the colour shape becomes the underline
      {7, 0x0A0B, 0x0A0B},
      {7, 0x1A1B, 0x0A0B},  // only the line bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape_at_start);
    Session s({}, pc::MachineConfig{.video_mode = c.mode});
    // The cursor shape is set before the program starts, so the exit shape is derived from this
    // one.
    pc::VideoCalls(s.h.machine()).setCursorShape(c.shape_at_start);
    s.start();
    s.h.type("\r");
    EXPECT_FALSE(s.h.cursorVisible());  // the menu hides it
    s.h.type("q");
    EXPECT_EQ(s.h.exitCode(), 0);
    EXPECT_EQ(s.h.machine().video().cursorShape(), c.shape_at_end);
  }
}

// One way the program must refuse to go on. spoil edits the image bytes before they are written as
// the executable; answer is typed at the name prompt; screen is the expected start of the screen.
struct Refusal {
  const char* name;
  mkeditor::Defect defect;
  std::function<void(std::vector<uint8_t>&, const mkeditor::EditorLayout&)> spoil;
  const char* answer;
  const char* screen;  // the first rows after the answer
};

TEST(OxSetup, RefusalsEndTheProgramWithTheirMessageAndWriteNothing) {
  using mkeditor::Defect;
  using F = std::vector<uint8_t>;
  using L = mkeditor::EditorLayout;
  // Leaves the image as built; used where the defect, or only the answer, does the harm.
  const auto none = [](F&, const L&) {};
  const char* kPrompt =
      "Ornatex Configuration Utility.\n"
      "For use with Ornatex version 4.6 only.\n"
      "\n";
  // The first two names are refused before any file is opened; a path to a file that does not
  // exist gives "File not found.".
  const Refusal cases[] = {
      {"not an EXE", Defect::kNone, none, "ornatex.com\r",
       "Modify file [ORNATEX]: ornatex.com\n\nMust be a .EXE program file.\n"},
      {"name ending in a dot", Defect::kNone, none, "ornatex.\r",
       "Modify file [ORNATEX]: ornatex.\n\nMust be a .EXE program file.\n"},
      {"missing file", Defect::kNone, none, "c:\\tools\\ornatex\r",
       "Modify file [ORNATEX]: c:\\tools\\ornatex\n\nFile not found.\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.start();
    s.h.type(c.answer);
    EXPECT_EQ(s.h.exitCode(), 0);
    EXPECT_FALSE(s.h.reportedFailure().empty());  // for the host command's status
    // Seven rows: the three prompt rows, the rows of the expected text, and one empty row after
    // them.
    EXPECT_EQ(firstRows(s.h, 7), std::string(kPrompt) + c.screen + "\n");
    EXPECT_TRUE(s.fileUnchanged());
  }
  const Refusal broken[] = {
      {"file too short for the header", Defect::kNone, [](F& f, const L&) { f.resize(20); }, "",
       "Locating configuration area...\n\nFile specified is not version 4.60 of Ornatex.\n"},
      {"one relocation entry", Defect::kOneRelocation, none, "",
       "Locating configuration area...\n\nFile specified is not version 4.60 of Ornatex.\n"},
      {"marker wrong", Defect::kWrongMarker, none, "",
       "Locating configuration area...Seek error accessing configuration data.\n"},
      {"version wrong", Defect::kWrongVersion, none, "",
       "Locating configuration area...\n\nFile specified is not version 4.60 of Ornatex.\n"},
      {"next-to-last entry leads elsewhere", Defect::kMisdirectedRelocation, none, "",
       "Locating configuration area...Seek error accessing configuration data.\n"},
      {"record cut short", Defect::kNone, [](F& f, const L& l) { f.resize(l.record + 300); }, "",
       "Locating configuration area...\nLoading configuration data...\n\n"
       "File specified is not version 4.60 of Ornatex.\n"},
      // Saved as it was read, such a block would undo every change to the record.
      {"block lying over the record", Defect::kNone,
       [](F& f, const L& l) {
         // The block's paragraph is made to point at the record: (record - image start) /
         // kParagraph is stored as a little-endian word at data_segment + kBlockParagraphWord.
         const uint32_t image = kParagraph * mkeditor::kMinHeaderParagraphs;
         const auto paragraph = static_cast<uint16_t>((l.record - image) / kParagraph);
         f[l.data_segment + kBlockParagraphWord] = static_cast<uint8_t>(paragraph);
         f[l.data_segment + kBlockParagraphWord + 1] = static_cast<uint8_t>(paragraph >> 8);
       },
       "",
       "Locating configuration area...\nLoading configuration data...\n\n"
       "File specified is not version 4.60 of Ornatex.\n"},
  };
  for (const Refusal& c : broken) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    settings.defect = c.defect;
    Session s(settings);
    // The spoiled image replaces the executable the session wrote, so the program reads the
    // defective bytes.
    c.spoil(s.image.bytes, s.image.layout);
    s.h.writeFile(kExe, asText(s.image.bytes));
    s.start();
    s.h.type(std::string(c.answer) + "\r");
    EXPECT_EQ(s.h.exitCode(), 0);
    const std::string shown = s.h.screen();
    // Only the start of the screen is compared, as long as the expected text.
    EXPECT_EQ(shown.substr(0, std::string(c.screen).size()), c.screen);
    EXPECT_TRUE(s.fileUnchanged());
    EXPECT_EQ(s.h.machine().vector(pc::irq::kKeyboard), s.keyboard_vector);
  }
}

// Without write permission the file is refused with the same message as a missing one.
TEST(OxSetup, ReadOnlyExecutableIsRefusedAsNotFound) {
  Session s;
  std::filesystem::permissions(s.h.root() / kExe, std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  s.start();
  s.h.type("\r");
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_EQ(s.h.row(6).substr(0, 16), "File not found. ");
  EXPECT_TRUE(s.fileUnchanged());
}

// A name that is not a plain file is never opened for reading: a FIFO would block the run and
// lose what a writer sends, and neither it nor a folder may be removed or replaced.
TEST(OxSetup, ExecutableThatIsAFifoOrAFolderIsRefusedAndLeftInPlace) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       fs::file_type::fifo},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const fs::path exe = s.h.root() / kExe;
    fs::remove(exe);
    c.make(exe);
    s.start();
    s.h.type("\r");
    EXPECT_EQ(s.h.exitCode(), 0);
    EXPECT_EQ(s.h.row(6).substr(0, 16), "File not found. ");
    // symlink_status shows that the FIFO or folder is still in place, neither removed nor replaced
    // by a file.
    EXPECT_EQ(fs::symlink_status(exe).type(), c.type);
  }
}

// startDisplay alone, in a throwaway program. On colour it takes the tallest rows the card offers,
// 50 or 43; on mode 7 it stays at 25 rows with cells at segment 0xB000. The star option is set
// only when "*" is the first word of the tail. After exit the card is back at 25 rows in its
// start-up mode.
TEST(OxSetup, DisplayProbeFindsTheTallestRowsAndRestoresTheStartUpMode) {
  struct Case {
    uint8_t mode, tall_rows;
    const char* tail;
    uint16_t screen_rows;
    uint16_t cells_segment;
    bool star;
  };
  const Case cases[] = {
      {3, 50, "*", 50, 0xB800, true},
      {3, 43, "", 43, 0xB800, false},
      {7, 50, "* x", 25, 0xB000, true},
      {3, 50, "x *", 50, 0xB800, false},
  };
  for (const Case& c : cases) {
    pc::Harness h(pc::MachineConfig{.video_mode = c.mode, .tall_rows = c.tall_rows});
    uint16_t rows = 0, segment = 0;
    bool star = false;
    h.start(pc::Program{"PROBE", 0x10000,
                        [&](pc::Process& p) {
                          SetupState s(p);
                          startDisplay(s);
                          rows = s.screen_rows;
                          segment = s.kit.screenBuffer()->seg;
                          star = s.star_option;
                          return 0;
                        }},
            c.tail);
    EXPECT_EQ(rows, c.screen_rows) << int(c.mode) << "/" << int(c.tall_rows);
    EXPECT_EQ(segment, c.cells_segment);
    EXPECT_EQ(star, c.star);
    EXPECT_EQ(h.machine().video().rows(), 25);
    EXPECT_EQ(h.machine().video().mode(), c.mode);
  }
}

// The handler alone, in a program that does nothing but read keys.
TEST(ExtendedKeyboardHandler, CtrlAndAltWithTheConfiguredScanCodesSetCapturedKey) {
  pc::Harness h;
  // Points at the program's state only while the key loop runs; it is cleared before the state
  // goes out of scope.
  SetupState* state = nullptr;
  h.start(pc::Program{"PROBE", 0x10000, [&](pc::Process& p) {
                        SetupState s(p);
                        s.config.record = builtInRecord();
                        s.config.record.scan_ctrl_up = 0x11;   // W
                        s.config.record.scan_alt_left = 0x1F;  // S
                        state = &s;
                        hookKeyboard(s);
                        while (s.console.readKey() != 'q') {
                        }
                        state = nullptr;
                        return 0;
                      }});
  // Null here would mean the program never reached its key loop.
  ASSERT_NE(state, nullptr);
  struct Case {
    uint8_t scan, mods, captured;
  };
  // Ctrl selects the Ctrl keys and Alt the Alt keys, and Ctrl with Alt still counts as Ctrl. Plain
  // or Shift presses capture nothing. Down and Right keep their built-in codes, but Alt+Left no
  // longer matches because scan_alt_left was changed to 0x1F.
  const Case cases[] = {
      {0x11, pc::mod::kCtrl, driver_key::kCtrlUp},
      {0x11, 0, 0},
      {0x11, pc::mod::kShift, 0},
      {0x11, pc::mod::kCtrl | pc::mod::kAlt, driver_key::kCtrlUp},
      {pc::scan::kDown, pc::mod::kCtrl, driver_key::kCtrlDown},
      {0x1F, pc::mod::kAlt, driver_key::kAltLeft},
      {0x1F, pc::mod::kCtrl, 0},
      {pc::scan::kRight, pc::mod::kAlt, driver_key::kAltRight},
      {pc::scan::kLeft, pc::mod::kAlt, 0},  // no longer the configured code
  };
  for (const Case& c : cases) {
    // Cleared before each press, so a stale capture from the case before cannot pass as this
    // one's.
    state->captured_key = 0;
    h.press(c.scan, c.mods);
    EXPECT_EQ(state->captured_key, c.captured) << int(c.scan) << "/" << int(c.mods);
  }
  // The keys still reach the BIOS: W typed alone arrives as w.
  h.type("q");
  // q ends the key loop and the program returns 0.
  EXPECT_EQ(h.exitCode(), 0);
}

}  // namespace
}  // namespace oxsetup
