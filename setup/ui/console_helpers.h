// The small text, key, question and beep helpers every configuration screen uses.
#pragma once
#include <cstdint>
#include <string_view>

#include "setup/ui/windows.h"

namespace oxsetup {

inline constexpr uint8_t kNormalAttribute = 0x07;
inline constexpr uint8_t kIntensityBit = 0x08;

class ConsoleHelpers {
 public:
  ConsoleHelpers(WindowKit& kit, uint8_t startup_mode) : kit_(kit), startup_mode_(startup_mode) {}

  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  void writeChar(uint8_t ch);
  // Starts at attribute 7; each "~" toggles the intensity bit and is not shown.
  void writeMarked(std::string_view text);
  // The key upper-cased (a to z); for an extended key, its scan code (and lastKey() is 0).
  uint8_t readKeyUpper();
  uint8_t lastKey() const { return last_key_; }
  // Asks "<question>? (Y/N) " until Y or N, shows "Yes" or "No".
  bool queryYesNo(std::string_view question);
  void beep();
  void doubleBeep();
  void cursorOn();
  // The framed full-screen window of a configuration screen, its title centred over a rule.
  void screenHeader(std::string_view title);

 private:
  WindowKit& kit_;
  uint8_t startup_mode_;
  uint8_t last_key_ = 0;
};

}  // namespace oxsetup
