// Start-up, the main menu loop and the exit of OXSETUP.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bios_data.h"
#include "platform/machine/machine.h"
#include "platform/services/video_calls.h"
#include "setup/program.h"
#include "setup/screens/keyboard_hook.h"
#include "setup/screens/screens.h"
#include "setup/screens/startup.h"
#include "setup/screens/target.h"
#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

// The memory size handed to pc::Program for this program's image.
constexpr uint32_t kImageBytes = 0x10000;
constexpr uint16_t kDefaultRows = 25;
constexpr int kMenuLeft = 12, kMenuTop = 4;
constexpr uint8_t kMenuAttribute = 0x07, kMenuDisabledAttribute = 0x08;
constexpr int kWindowsAtExit = 10;
constexpr int kSaveQuestionRow = 24;
constexpr std::string_view kStarOption = "*";

// Loading the 8x8 character set puts an EGA or VGA into its tallest text mode; the font
// information then tells its rows. The start-up mode is set again afterwards.
uint16_t probeScreenRows(pc::VideoCalls& video, uint8_t startup_mode) {
  // When no font information comes back, 25 rows is assumed.
  video.load8x8Font();
  const uint16_t rows = video.fontInfoRows().value_or(kDefaultRows);
  video.setMode(startup_mode);
  return rows;
}

// `unchanged` is cleared before each question, so starting with the * option always leads to the
// save question at quit, even if the setting ends as it began.
void keyboardDriverDialog(SetupState& s) {
  for (;;) {
    s.console.clearScreen();
    s.helpers->writeMarked(
        std::string("\r\nOrnatex Extended Keyboard Driver is currently turned ") +
        (s.config.record.extended_driver_on == 1 ? "ON" : "OFF"));
    s.unchanged = false;
    if (!s.helpers->queryYesNo("\r\n\nDo you want to change the setting")) return;
    // Any value other than 1 toggles to 1.
    s.config.record.extended_driver_on = s.config.record.extended_driver_on == 1 ? 0 : 1;
  }
}

// The save question comes only when something changed. Either answer ends the menu loop.
void quitSave(SetupState& s) {
  if (!s.unchanged) {
    s.console.gotoXY(1, kSaveQuestionRow);
    if (s.helpers->queryYesNo("Save changes")) saveTarget(s);
  }
  s.done = true;
}

// The main menu: one row per entry, in its order. The capital in a title is the entry's key.
struct MainEntry {
  std::string_view title;
  MenuScreen screen;
};
constexpr std::string_view kMenuTitle = "Ornatex Configuration Utility";
constexpr std::string_view kEntryMarker = "?    ";
// menu() numbers its texts from 1: the title is 1 and the blank line is 2. Files Directory, the
// sixth entry, is therefore menu number 8.
constexpr int kFirstEntry = 3;  // behind the title and a blank line
constexpr MainEntry kMainEntries[] = {
    {"Editor Configuration", editorConfigurationScreen},
    {"mOuse Configuration", mouseConfigurationScreen},
    {"Keyboard Customize", keyboardCustomizeScreen},
    {"Screen Mode", screenModeScreen},
    {"Colors", colorsScreen},
    {"Files Directory", filesDirectoryScreen},
    {"Memory usage", memoryUsageScreen},
    {"Defaults", defaultsScreen},
    {"Quit/Save", quitSave},
};

std::vector<std::string> mainMenuTexts() {
  std::vector<std::string> texts = {std::string(kMenuTitle), " "};
  for (const MainEntry& e : kMainEntries)
    texts.push_back(std::string(kEntryMarker) + std::string(e.title));
  return texts;
}

// Entry 8 gives row 5, which is filesDirectoryScreen. kMenuEscape, the title and the blank line
// all fall outside the table.
void runEntry(SetupState& s, int entry) {
  const int row = entry - kFirstEntry;
  // Esc (or no entry): the menu comes back.
  if (row >= 0 && row < static_cast<int>(std::size(kMainEntries))) kMainEntries[row].screen(s);
}

int runSetup(pc::Process& process) {
  SetupState s(process);
  // The display comes first, because the helpers it creates are used by every later step.
  startDisplay(s);

  openTarget(s);
  locateTarget(s);
  // The record must be loaded before the dialog and the hook read extended_driver_on. hookKeyboard
  // comes after the dialog, so the setting it copies is final.
  loadTarget(s);
  s.done = false;
  s.unchanged = true;
  if (s.star_option) keyboardDriverDialog(s);
  hookKeyboard(s);
  s.console.clearScreen();

  while (!s.done) {
    const int entry =
        s.kit.menu(kMenuLeft, kMenuTop, kMenuAttribute, kMenuDisabledAttribute, s.main_menu);
    // The window is reset to the full screen on both sides of each entry, because the screens
    // narrow it.
    s.console.window(1, 1, kScreenColumns, kScreenRows);
    runEntry(s, entry);
    s.console.window(1, 1, kScreenColumns, kScreenRows);
  }

  // Up to ten windows that are still open are closed before the target is closed and the screen is
  // cleared.
  s.kit.closeWindows(kWindowsAtExit);
  closeTarget(s);
  s.console.clearScreen();
  s.helpers->cursorOn();
  return 0;
}

}  // namespace

// This is the inverse of runEntry. A screen not in the table gives kMenuEscape.
int mainMenuNumber(MenuScreen screen) {
  for (size_t i = 0; i < std::size(kMainEntries); ++i)
    if (kMainEntries[i].screen == screen) return kFirstEntry + static_cast<int>(i);
  return kMenuEscape;
}

void startDisplay(SetupState& s) {
  pc::VideoCalls video(s.machine);
  s.kit.detectCursorShape();
  s.startup_mode = video.mode();
  s.helpers.emplace(s.kit, s.startup_mode);
  s.factory_record = builtInRecord();
  const std::vector<std::string> args = s.process.arguments();
  // Only a first argument exactly "*" sets the option.
  s.star_option = !args.empty() && args[0] == kStarOption;
  s.screen_rows = kDefaultRows;
  // A monochrome start-up keeps 25 rows; the font probe runs only for colour modes.
  if (s.startup_mode == kMonoMode) {
    s.kit.setScreenBuffer({pc::kMonoTextSegment, 0});
  } else {
    s.kit.setScreenBuffer({pc::kColorTextSegment, 0});
    s.screen_rows = probeScreenRows(video, s.startup_mode);
  }
  s.console.setAttribute(kNormalAttribute);
  s.console.clearScreen();
}

// `kit` is given `console`, so `console` must be declared before `kit`: members are built in
// declaration order.
SetupState::SetupState(pc::Process& p)
    : process(p),
      machine(p.machine()),
      console(p.machine()),
      dos(p),
      kit(p, console),
      main_menu(mainMenuTexts(), kMainMenuStride) {}

}  // namespace oxsetup

pc::Program oxsetupProgram() {
  return pc::Program{"OXSETUP", oxsetup::kImageBytes,
                     [](pc::Process& p) { return oxsetup::runSetup(p); }};
}
