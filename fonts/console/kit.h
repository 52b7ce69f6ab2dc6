// The console kit through which OXFONTS talks to the user: text in the current attribute with
// `~` highlight markers, the message line (row 24), prompts, cursor shapes and the two beeps.
// It also keeps the facts about the display found at start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/bios_data.h"
#include "platform/core/memory.h"
#include "platform/services/console.h"

namespace pc {
class Machine;
class DosCalls;
}  // namespace pc

namespace oxfonts {

inline constexpr int kMessageRow = 24;
inline constexpr int kStatusRow = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Attributes the screens use.
namespace attr {
inline constexpr uint8_t kLightGray = 0x07;
inline constexpr uint8_t kLightBlue = 0x09;
inline constexpr uint8_t kLightGreen = 0x0A;
inline constexpr uint8_t kLightCyan = 0x0B;
inline constexpr uint8_t kYellow = 0x0E;
inline constexpr uint8_t kWhite = 0x0F;
}  // namespace attr

// Keys as GetKey returns them.
namespace key {
inline constexpr uint8_t kExtended = 0x00;  // announces a scan code
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
}  // namespace key

inline constexpr uint8_t kMonochromeMode = 7;

// The kit's state: one per run.
struct Kit {
  Kit(pc::Machine& machine, pc::DosCalls& dos);
  pc::Machine& machine;
  pc::DosCalls& dos;
  pc::Console console;
  uint16_t video_mode = 3;
  pc::FarPtr screen_cells{pc::kColorTextSegment, 0};
  uint16_t startup_cursor_shape = 0x0607;
};

// Records the video mode, the screen cells, the cursor shape and the colour under the cursor.
void ConsoleStartup(Kit& kit);

// The attribute as a monochrome display shows it (identity outside video mode 7).
uint8_t MonochromeAttribute(uint16_t video_mode, uint8_t attribute);

void SetColor(Kit& kit, uint8_t attribute);
void PutText(Kit& kit, std::string_view text);
void PutChar(Kit& kit, uint8_t ch);
void PutHighlighted(Kit& kit, std::string_view text);  // `~` toggles yellow / light cyan
void ShowMessage(Kit& kit, std::string_view text);     // on the message line, highlighted
uint8_t GetKey(Kit& kit);                              // ordinary keys only
void WaitForEnter(Kit& kit, std::string_view text);
void ShowMessageAndWait(Kit& kit, std::string_view text);
uint8_t AskKey(Kit& kit, std::string_view prompt, std::string_view keys);
uint8_t ReadYesNo(Kit& kit);
uint8_t AskYesNo(Kit& kit, std::string_view question);
// a-z become A-Z; every other byte stays (the letter keys of prompts and lists).
uint8_t UpperCase(uint8_t ch);
std::string IntToText(int16_t value);
void HideCursor(Kit& kit);
void ShowCursor(Kit& kit);
void AlarmBeep(Kit& kit);
void ErrorBeep(Kit& kit);
// Byte copies in the machine's memory with a step on each side (gathers a run of cells'
// characters with source step 2 and destination step 1).
void CopyStrided(Kit& kit, pc::FarPtr source, pc::FarPtr destination, uint16_t count,
                 int source_step, int destination_step);
void FillCells(Kit& kit, pc::FarPtr destination, uint16_t count, uint16_t cell);

}  // namespace oxfonts
