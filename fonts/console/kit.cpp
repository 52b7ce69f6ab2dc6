/*
 * Console helpers for OXFONTS that work through one Kit. ConsoleStartup must run first: it records
 * the video mode, the screen segment, the cursor shape and the colour already on screen. Each
 * later call reads those facts. Monochrome mode changes how colours and the cursor are shown,
 * because SetColor and ShowCursor consult the recorded mode. The prompts build on one another:
 * ShowMessage and AskYesNo draw on row 24, GetKey filters out extended keys, and AskKey loops
 * until a listed key is pressed.
 */
#include "fonts/console/kit.h"

#include "platform/machine/machine.h"
#include "platform/services/dos_calls.h"
#include "platform/services/video_calls.h"

namespace oxfonts {

namespace {

// Keeps the low four bits of each byte, the start and end lines of the cursor, and drops the other
// bits.
constexpr uint16_t kShapeMask = 0x0F0F;
constexpr uint16_t kHiddenShape = 0xFF00;  // start line FFh, end line 00h
constexpr uint16_t kColourShape = 0x0607;  // lines 6 to 7
// A `~` swaps yellow and light cyan: each is the sum less the other.
constexpr uint8_t kHighlightSum = attr::kYellow + attr::kLightCyan;
constexpr char kHighlightMarker = '~';
constexpr std::string_view kPressEnter = ".   Press [ENTER]";
constexpr std::string_view kYesNoSuffix = "? (Y/N) ";
// Only this many leading characters of a key list are matched.
constexpr size_t kMaxAllowedKeys = 32;

// Attribute bits: background in the high nibble with blink in its top bit, foreground in the low
// nibble.
constexpr uint8_t kBackgroundBits = 0xF0;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kMonoBright = 0x0F;
constexpr uint8_t kMonoNormal = 0x07;
constexpr uint8_t kMonoReverseBright = 0x7F;
constexpr uint8_t kMonoReverseBrightBlink = 0xFF;
constexpr uint8_t kMonoReverse = 0x70;

constexpr uint32_t kAlarmHz = 1000;
constexpr uint32_t kAlarmToneMs = 70;
constexpr uint32_t kAlarmGapMs = 30;
constexpr int kAlarmRepeats = 4;
constexpr uint32_t kErrorHz = 440;
constexpr uint32_t kErrorToneMs = 50;

}  // namespace

Kit::Kit(pc::Machine& m, pc::DosCalls& d) : machine(m), dos(d), console(m) {}

void ConsoleStartup(Kit& kit) {
  pc::VideoCalls video(kit.machine);
  kit.video_mode = video.mode();
  kit.screen_cells = {
      kit.video_mode == kMonochromeMode ? pc::kMonoTextSegment : pc::kColorTextSegment, 0};
  kit.startup_cursor_shape = kit.console.cursorShape() & kShapeMask;
  // Through DOS, so that the console's notion of the cursor and DOS's agree before we read.
  kit.dos.writeStandardOutput(std::string_view(" \b", 2));
  // The high byte of a text cell is its attribute, so output carries on in the colour already
  // shown.
  kit.console.setAttribute(static_cast<uint8_t>(video.readCell(0) >> 8));
}

// Maps every colour to one of four monochrome attributes. For example, 0x1E has a non-zero
// background and a non-bright foreground, giving 0x70. For 0x9F, the background is set, the
// foreground F is bright and the blink bit is on, giving 0xFF.
uint8_t MonochromeAttribute(uint16_t video_mode, uint8_t a) {
  if (video_mode != kMonochromeMode) return a;
  uint8_t f = a & kForegroundBits;
  bool bright = f == attr::kLightCyan || f == attr::kWhite;
  if ((a & kBackgroundBits) == 0) return bright ? kMonoBright : kMonoNormal;
  if (bright) return (a & kBlinkBit) ? kMonoReverseBrightBlink : kMonoReverseBright;
  return kMonoReverse;
}

void SetColor(Kit& kit, uint8_t attribute) {
  kit.console.setAttribute(MonochromeAttribute(kit.video_mode, attribute));
}

void PutText(Kit& kit, std::string_view text) {
  kit.console.write(text);
}

void PutChar(Kit& kit, uint8_t ch) {
  kit.console.writeChar(ch);
}

void PutHighlighted(Kit& kit, std::string_view text) {
  if (text.empty()) return;
  uint8_t attribute = attr::kYellow;
  SetColor(kit, attribute);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kHighlightMarker) {
      PutChar(kit, static_cast<uint8_t>(text[i]));
      continue;
    }
    // 0x19 - 0x0E = 0x0B and 0x19 - 0x0B = 0x0E, so each marker swaps the two colours. A marker at
    // the very end changes nothing on screen, and text written after it stays in the last colour
    // set.
    attribute = kHighlightSum - attribute;
    if (i + 1 < text.size()) SetColor(kit, attribute);
  }
}

void ShowMessage(Kit& kit, std::string_view text) {
  SetColor(kit, attr::kYellow);
  kit.console.gotoXY(1, kMessageRow);
  kit.console.clearToEndOfLine();
  PutHighlighted(kit, text);
}

// An extended key arrives as 00h followed by its scan code; both bytes are consumed and the loop
// waits again.
uint8_t GetKey(Kit& kit) {
  for (;;) {
    uint8_t ch = kit.console.readKey();
    if (ch != key::kExtended) return ch;
    kit.console.readKey();  // the scan code of a key this prompt has no use for
  }
}

void WaitForEnter(Kit& kit, std::string_view text) {
  PutText(kit, text);
  PutText(kit, kPressEnter);
  while (GetKey(kit) != key::kEnter) {
  }
}

void ShowMessageAndWait(Kit& kit, std::string_view text) {
  ShowMessage(kit, text);
  WaitForEnter(kit, "");
}

uint8_t AskKey(Kit& kit, std::string_view prompt, std::string_view keys) {
  keys = keys.substr(0, kMaxAllowedKeys);
  if (!prompt.empty()) ShowMessage(kit, prompt);
  ShowCursor(kit);
  uint8_t ch;
  do {
    // The key is upper-cased before the search, so typing "y" matches a "Y" in the list.
    ch = UpperCase(GetKey(kit));
  } while (keys.find(static_cast<char>(ch)) == std::string_view::npos);
  // The cursor is shown only while the prompt waits for a key.
  HideCursor(kit);
  return ch;
}

uint8_t ReadYesNo(Kit& kit) {
  uint8_t answer = AskKey(kit, "", "YN");
  // Echoes the accepted letter after the question.
  PutChar(kit, answer);
  return answer;
}

uint8_t AskYesNo(Kit& kit, std::string_view question) {
  if (!question.empty()) {
    SetColor(kit, attr::kYellow);
    kit.console.gotoXY(1, kMessageRow);
    kit.console.clearToEndOfLine();
    // The question is plain text: unlike in ShowMessage, a `~` in it is printed as typed.
    PutText(kit, question);
    PutText(kit, kYesNoSuffix);
  }
  return ReadYesNo(kit);
}

uint8_t UpperCase(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}

std::string IntToText(int16_t value) {
  return std::to_string(value);
}

void HideCursor(Kit& kit) {
  kit.console.setCursorShape(kHiddenShape);
}

void ShowCursor(Kit& kit) {
  kit.console.setCursorShape(kit.video_mode == kMonochromeMode ? kit.startup_cursor_shape
                                                               : kColourShape);
}

void AlarmBeep(Kit& kit) {
  for (int i = 0; i < kAlarmRepeats; ++i) {
    kit.console.sound(kAlarmHz);
    kit.console.delay(kAlarmToneMs);
    kit.console.noSound();
    kit.console.delay(kAlarmGapMs);
  }
}

void ErrorBeep(Kit& kit) {
  kit.console.sound(kErrorHz);
  kit.console.delay(kErrorToneMs);
  kit.console.noSound();
}

void CopyStrided(Kit& kit, pc::FarPtr source, pc::FarPtr destination, uint16_t count,
                 int source_step, int destination_step) {
  auto& memory = kit.machine.memory();
  for (uint16_t i = 0; i < count; ++i) {
    memory.write8(destination, memory.read8(source));
    // The offsets wrap within 16 bits and the segments never change, so a negative step walks
    // backwards within the same segment.
    source.off = static_cast<uint16_t>(source.off + source_step);
    destination.off = static_cast<uint16_t>(destination.off + destination_step);
  }
}

void FillCells(Kit& kit, pc::FarPtr destination, uint16_t count, uint16_t cell) {
  auto& memory = kit.machine.memory();
  // Each cell is one 16-bit word holding the character and its attribute, so cell i lies 2 * i
  // bytes on.
  for (uint16_t i = 0; i < count; ++i) memory.write16(destination + 2 * i, cell);
}

}  // namespace oxfonts
