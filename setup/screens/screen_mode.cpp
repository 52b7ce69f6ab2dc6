// Screen Mode: the video mode the editor starts in and, for the CGA-type choices, whether the
// display shows snow on direct writes, which the user judges while the screen is written.
#include <optional>
#include <string>

#include "setup/screens/screens.h"
#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kModeMenuStride = 31;
constexpr int kMenuLeft = 20, kMenuTop = 7;
constexpr uint8_t kMenuAttribute = 0x07, kMenuDisabledAttribute = 0x08;
constexpr int kHelpRow = 19;

namespace mode_entry {
constexpr int kDefault = 5, kBlackWhite = 6, kColor = 7, kEgaVga = 8, kMonochrome = 9;
}  // namespace mode_entry

// The snow question's window and the cells its test writes: the first 40 of the top row,
// round and round, a few at a time between looks at the keyboard.
constexpr int kSnowLeft = 5, kSnowRight = 62, kSnowRow = 9;
constexpr uint16_t kSnowCell = 0x0F20;  // a space, white on black
constexpr uint16_t kSnowLastOffset = 78;
constexpr int kSnowWritesPerLook = 10;
constexpr uint32_t kAnswerPauseMs = 30;

// A `screen_mode` the editor does not know is shown, and kept in memory, as the default.
std::string currentModeName(ConfigRecord& rec) {
  if (rec.use_screen_rows == 1) return "EGA/VGA";
  switch (rec.screen_mode) {
    case screen_mode::kBlackWhite:
      return "Black & White";
    case screen_mode::kColor:
      return "Color";
    case screen_mode::kMonochrome:
      return "Monochrome";
    default:
      rec.screen_mode = screen_mode::kDefault;
      return "Default Mode";
  }
}

// Yes or No, or nothing when the user leaves with Esc. Every other key beeps once.
std::optional<bool> askSnow(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  s.kit.openWindow(kSnowLeft, kSnowRow, kSnowRight, kSnowRow, kNormalAttribute);
  h.writeMarked("Are you seeing hashing or snow on your monitor? (Y/N) ");
  pc::Memory& memory = s.kit.memory();
  const pc::FarPtr cells = *s.kit.screenBuffer();
  uint8_t key = kEsc;
  uint16_t p = 0;
  do {
    if (key != kEsc) {
      h.beep();
      key = kEsc;
    }
    for (int i = 0; i < kSnowWritesPerLook; ++i) {
      memory.write16(cells + p, kSnowCell);
      p = p >= kSnowLastOffset ? 0 : static_cast<uint16_t>(p + 2);
    }
    if (s.console.keyPressed()) {
      h.readKeyUpper();
      key = h.lastKey();
      if (key == kEsc) {
        s.kit.closeWindows(1);
        return std::nullopt;
      }
    }
  } while (key != 'Y' && key != 'N');
  const bool yes = key == 'Y';
  h.writeMarked(yes ? "Yes" : "No");
  s.console.delay(kAnswerPauseMs);
  s.config.record.snow_check = yes ? 1 : 0;
  s.kit.closeWindows(1);
  return yes;
}

}  // namespace

void screenModeScreen(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  ConfigRecord& rec = s.config.record;
  c.window(1, 1, kScreenColumns, kScreenRows);
  c.setAttribute(kNormalAttribute);
  c.gotoXY(1, kHelpRow);
  h.writeMarked(
      "Ornatex allows users of monochrome or CGA with one-color monitors to see\r\n"
      "prompts and displays better with alternate color sets.  In order for Ornatex\r\n"
      "to know which color set to use, you must specify a selection above.\r\n\n");
  h.writeMarked(
      "The Default mode makes Ornatex decide at run-time which display mode to use.\r\n"
      "This is the normal setting unless you believe Ornatex is incorrectly\r\n"
      "detecting your hardware.");
  const std::string current = "Current setting: " + currentModeName(rec);
  MenuList menu({"Set Initial Screen Mode", " ", current, " ", "?  Default",
                 "?  Black & White or LCD", "?  Color", "?  EGA/VGA", "?  Monochrome"},
                kModeMenuStride);
  const int choice = s.kit.menu(kMenuLeft, kMenuTop, kMenuAttribute, kMenuDisabledAttribute, menu);
  c.window(1, kHelpRow, kScreenColumns, kScreenRows);
  c.clearScreen();
  s.kit.closeWindows(1);

  if (choice == mode_entry::kDefault || choice == mode_entry::kBlackWhite ||
      choice == mode_entry::kColor) {
    if (!askSnow(s)) return;
  }
  switch (choice) {
    case mode_entry::kDefault:
      rec.screen_mode = screen_mode::kDefault;
      break;
    case mode_entry::kBlackWhite:
      rec.screen_mode = screen_mode::kBlackWhite;
      break;
    case mode_entry::kColor:
    case mode_entry::kEgaVga:
      rec.screen_mode = screen_mode::kColor;
      break;
    case mode_entry::kMonochrome:
      rec.screen_mode = screen_mode::kMonochrome;
      break;
    default:
      return;  // Esc
  }
  rec.use_screen_rows = choice == mode_entry::kEgaVga ? 1 : 0;
  s.unchanged = false;
}

}  // namespace oxsetup
