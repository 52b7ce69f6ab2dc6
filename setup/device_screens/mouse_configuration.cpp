// mOuse Configuration: which mouse button marks blocks, toggles draw mode and calls up the
// menus. The user gives the first two functions a button each; the third gets the one left.
#include <algorithm>
#include <array>
#include <string>

#include "setup/screens/screens.h"

namespace oxsetup {
namespace {

// Bytes of `mouse_buttons` by function.
constexpr size_t kMarkBlock = 0, kPullDownMenus = 1, kToggleDrawMode = 2;
// Held by every byte while the user answers: no button has it.
constexpr uint8_t kUnassigned = 0x63;
// After an assignment the screen waits up to 200 x 10 ms before asking again.
constexpr int kPauseSteps = 200;
constexpr uint32_t kPauseStepMs = 10;

using Buttons = std::array<uint8_t, kMouseButtonCount>;

bool inUse(const Buttons& buttons, uint8_t button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

void buttonName(SetupState& s, uint8_t button) {
  static constexpr std::array<std::string_view, kMouseButtonCount> kNames = {"LEFT  ", "RIGHT ",
                                                                             "MIDDLE"};
  s.helpers->writeText(button < kNames.size() ? kNames[button] : "??????");
}

// Offers the free buttons, Left, Middle and Right in this order; other keys are ignored.
uint8_t askButton(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  const Buttons& buttons = s.config.block.fields.mouse_buttons;
  struct Offer {
    uint8_t button;
    uint8_t letter;
    std::string_view text;
  };
  static constexpr Offer kOffers[] = {{mouse_button::kLeft, 'L', "~L~eft"},
                                      {mouse_button::kMiddle, 'M', "~M~iddle"},
                                      {mouse_button::kRight, 'R', "~R~ight"}};
  std::array<uint8_t, std::size(kOffers)> allowed{};  // 0: not offered
  h.writeText("? (");
  bool offered = false;
  for (size_t i = 0; i < std::size(kOffers); ++i) {
    if (inUse(buttons, kOffers[i].button)) continue;
    if (offered) h.writeText("/");
    h.writeMarked(kOffers[i].text);
    allowed[i] = kOffers[i].letter;
    offered = true;
  }
  h.writeMarked(") ");
  for (;;) {
    h.readKeyUpper();
    for (size_t i = 0; i < std::size(kOffers); ++i) {
      if (allowed[i] != 0 && h.lastKey() == allowed[i]) {
        buttonName(s, kOffers[i].button);
        return kOffers[i].button;
      }
    }
  }
}

void showAssignment(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  const Buttons& buttons = s.config.block.fields.mouse_buttons;
  s.console.clearScreen();
  h.writeMarked("\nCurrent Mouse Button Definitions:\r\n\n    ~");
  buttonName(s, buttons[kMarkBlock]);
  h.writeMarked("    Mark Block\r\n    ~");
  buttonName(s, buttons[kToggleDrawMode]);
  h.writeMarked("    Toggle Draw Mode\r\n    ~");
  buttonName(s, buttons[kPullDownMenus]);
  h.writeMarked("    Activate Pull Down Menus/Pop Up's\r\n");
}

// About two seconds to read the new assignment; a key ends the pause at once.
void pause(SetupState& s) {
  for (int i = 0; i < kPauseSteps; ++i) {
    if (s.console.keyPressed()) {
      s.helpers->readKeyUpper();
      return;
    }
    s.console.delay(kPauseStepMs);
  }
}

}  // namespace

void mouseConfigurationScreen(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  Buttons& buttons = s.config.block.fields.mouse_buttons;
  h.screenHeader("Mouse Configuration");
  for (;;) {
    showAssignment(s);
    if (!h.queryYesNo("\r\nDo you wish to change anything")) break;
    s.unchanged = false;
    buttons.fill(kUnassigned);
    h.writeMarked("\r\n\nAssign which button to MARK BLOCK");
    buttons[kMarkBlock] = askButton(s);
    h.writeMarked("\r\nAssign which button to TOGGLE DRAW MODE");
    buttons[kToggleDrawMode] = askButton(s);
    for (uint8_t b : {mouse_button::kLeft, mouse_button::kRight, mouse_button::kMiddle}) {
      if (inUse(buttons, b)) continue;
      h.writeMarked("\r\nPULL DOWN MENUS/POP UP'S assigned to ~");
      buttonName(s, b);
      buttons[kPullDownMenus] = b;
    }
    pause(s);
  }
  s.kit.closeWindows(1);
}

}  // namespace oxsetup
