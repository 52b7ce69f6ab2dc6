/*
 * Thin helpers over the window kit's console for the setup screens: plain writes, writes in which
 * each '~' toggles intensity, key reads that upper-case letters and remember the last key, a Y/N
 * question, beeps, the cursor shape chosen by the start-up mode, and the standard title-and-rule
 * header.
 */
#include "setup/ui/console_helpers.h"

#include <string>

#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

constexpr uint32_t kBeepHz = 440, kLowBeepHz = 200, kBeepMs = 50;
constexpr uint32_t kAnswerPauseMs = 30;
constexpr uint8_t kMarkerToggle = '~';
constexpr int kHeaderWidth = 78;
// The screen window of a configuration screen and the text area under its title and rule.
constexpr int kHeaderLeft = 2, kHeaderTop = 2, kHeaderRight = 79, kHeaderBottom = 24;
constexpr int kTextLeft = 4, kTextTop = 4, kTextRight = 78, kTextBottom = 24;

}  // namespace

void ConsoleHelpers::writeText(std::string_view text) {
  kit_.console().write(text);
}

void ConsoleHelpers::writeLine(std::string_view text) {
  kit_.console().writeLine(text);
}

void ConsoleHelpers::writeChar(uint8_t ch) {
  kit_.console().writeChar(ch);
}

void ConsoleHelpers::writeMarked(std::string_view text) {
  pc::Console& c = kit_.console();
  c.setAttribute(kNormalAttribute);
  for (char ch : text) {
    if (static_cast<uint8_t>(ch) == kMarkerToggle) {
      // Each tilde flips intensity relative to the current attribute; text with an odd number of
      // tildes leaves intensity on until the next writeMarked resets to normal.
      c.setAttribute(c.attribute() ^ kIntensityBit);
    } else {
      writeChar(static_cast<uint8_t>(ch));
    }
  }
}

uint8_t ConsoleHelpers::readKeyUpper() {
  uint8_t ch = kit_.console().readKey();
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - ('a' - 'A'));
  last_key_ = ch;
  // A 0 from readKey is followed by a second code, which is what gets returned; last_key_ stays 0
  // in that case.
  if (ch == 0) return kit_.console().readKey();
  return ch;
}

bool ConsoleHelpers::queryYesNo(std::string_view question) {
  writeMarked(std::string(question) + "? (Y/N) ");
  cursorOn();
  // Other keys are read and discarded; lower-case y and n are accepted because readKeyUpper
  // upper-cases them.
  do {
    readKeyUpper();
  } while (last_key_ != 'Y' && last_key_ != 'N');
  const bool yes = last_key_ == 'Y';
  writeText(yes ? "Yes" : "No");
  kit_.console().delay(kAnswerPauseMs);
  return yes;
}

void ConsoleHelpers::beep() {
  pc::Console& c = kit_.console();
  c.sound(kBeepHz);
  c.delay(kBeepMs);
  c.noSound();
}

void ConsoleHelpers::doubleBeep() {
  pc::Console& c = kit_.console();
  c.sound(kLowBeepHz);
  c.delay(kBeepMs);
  c.noSound();
  beep();
}

void ConsoleHelpers::cursorOn() {
  // A monochrome start-up keeps the normal cursor shape found by the kit; every other mode gets
  // the fixed colour shape.
  kit_.console().setCursorShape(startup_mode_ == kMonoMode ? kit_.normalCursorShape()
                                                           : kColorCursorShape);
}

void ConsoleHelpers::screenHeader(std::string_view title) {
  kit_.openWindow(kHeaderLeft, kHeaderTop, kHeaderRight, kHeaderBottom, kNormalAttribute);
  // For example, a 23-character title gets (78-23)/2 = 27 spaces; a title longer than 78 gets no
  // padding.
  const int pad = (kHeaderWidth - static_cast<int>(title.size())) / 2;
  writeText(std::string(pad > 0 ? pad : 0, ' '));
  writeText(title);
  writeText("\r\n");
  const char rule[] = {static_cast<char>(frame::kHorizontal)};
  for (int i = 0; i < kHeaderWidth; ++i) writeMarked(std::string_view(rule, 1));
  // Later text is confined below the title and rule, from screen row 4, with the cursor at that
  // area's top left.
  kit_.console().window(kTextLeft, kTextTop, kTextRight, kTextBottom);
  kit_.console().gotoXY(1, 1);
}

}  // namespace oxsetup
