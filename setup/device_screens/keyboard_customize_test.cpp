// Keyboard Customize, driven key by key: the capture sees make and break codes as the keyboard
// controller delivers them, so the tests hold and let go keys one at a time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "setup/screens/setup_run_for_tests.h"

namespace oxsetup::testing {
namespace {

// A key going down or up; grey keys come with the E0h prefix.
struct Event {
  // True for a make code (key held), false for a break code (key let go).
  bool down;
  uint8_t scan;
  // Also set for the right Ctrl and right Alt, which the cases send this way.
  bool grey = false;
};
Event down(uint8_t scan, bool grey = false) {
  return {true, scan, grey};
}
Event up(uint8_t scan, bool grey = false) {
  return {false, scan, grey};
}

// Plays the events in order, so each case says exactly which keys are down at every step.
void feed(pc::Harness& h, const std::vector<Event>& events) {
  for (const Event& e : events) {
    if (e.down) {
      h.hold(e.scan, e.grey);
    } else {
      h.letGo(e.scan, e.grey);
    }
  }
}

// The modifier held around one stroke of the key.
std::vector<Event> with(uint8_t modifier, uint8_t scan, bool grey = false) {
  // The modifier itself is never sent grey, so the right Ctrl case lists its events by hand.
  return {down(modifier), down(scan, grey), up(scan, grey), up(modifier)};
}

// Set 1 make codes. The screen prints them in decimal, so kW shows as 17, kS as 31, kA as 30 and
// kD as 32.
constexpr uint8_t kW = 0x11, kS = 0x1F, kA = 0x1E, kD = 0x20, kX = 0x2D;
// The four prompts stand on rows 16 to 19, in the order CTRL-UP, CTRL-DOWN, ALT-LEFT, ALT-RIGHT.
constexpr int kFirstPromptRow = 16;

// The screen is open and the first key pressed: the capture waits for CTRL-UP.
SetupRun& begin(SetupRun& run) {
  run.startAtMenu();
  // 'k' opens the screen from the main menu, which first asks for any key or Esc; the space is
  // that key.
  run.h.type("k");
  run.h.type(" ");
  EXPECT_EQ(textAt(run.h, kFirstPromptRow), "Please type CTRL-UP...");
  return run;
}

// Each case opens the screen afresh and checks the CTRL-UP row. Ctrl on either side must be held
// and a new key struck while it is down. The answer appears only once Ctrl is let go. Ctrl alone,
// a key alone, Alt, and shift-type keys such as the Shifts, Caps Lock and either Alt give no code.
// A key struck before Ctrl went down is refused while Ctrl stays held, but a different key then
// counts. Letting Ctrl go and holding it again starts over.
TEST(KeyboardCustomize, CaptureTakesTheMakeCodeOfTheFirstNewKeyWhileTheModifierIsHeld) {
  using namespace pc::scan;
  struct Case {
    const char* name;
    std::vector<Event> events;
    const char* line;  // the CTRL-UP line afterwards
  };
  const auto concat = [](std::vector<std::vector<Event>> parts) {
    std::vector<Event> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Case cases[] = {
      {"grey Up with Ctrl", with(kCtrl, kUp, true), "Please type CTRL-UP... Scan code is 72"},
      {"right Ctrl counts as Ctrl",
       {down(kCtrl, true), down(kW), up(kW), up(kCtrl, true)},
       "Please type CTRL-UP... Scan code is 17"},
      {"Ctrl alone is not accepted", {down(kCtrl), up(kCtrl)}, "Please type CTRL-UP..."},
      {"the key alone is not accepted", {down(kW), up(kW)}, "Please type CTRL-UP..."},
      {"Alt is not the modifier asked for", with(kAlt, kW), "Please type CTRL-UP..."},
      {"shift-type keys are never captured",
       {down(kCtrl), down(kLeftShift), up(kLeftShift), down(kRightShift), up(kRightShift),
        down(kAlt), up(kAlt), down(kCapsLock), up(kCapsLock), down(kAlt, true), up(kAlt, true)},
       "Please type CTRL-UP..."},
      {"the answer comes only when Ctrl is let go",
       {down(kCtrl), down(kW), up(kW)},
       "Please type CTRL-UP..."},
      {"a key released while Ctrl is held is no code",
       {down(kCtrl), up(kW)},
       "Please type CTRL-UP..."},
      {"the key taken before Ctrl went down is refused while Ctrl stays held",
       {down(kW), up(kW), down(kCtrl), down(kW), up(kW), down(kW), up(kW)},
       "Please type CTRL-UP..."},
      {"another key is taken after the repeated one",
       {down(kW), up(kW), down(kCtrl), down(kW), up(kW), down(kS), up(kS), up(kCtrl)},
       "Please type CTRL-UP... Scan code is 31"},
      {"Ctrl let go and held again starts over",
       concat({{down(kCtrl), up(kCtrl)}, with(kCtrl, kD)}),
       "Please type CTRL-UP... Scan code is 32"},
  };
  // A fresh run per case, so nothing held or taken in one case reaches the next. running() shows
  // that no sequence ends the program.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupRun run;
    begin(run);
    feed(run.h, c.events);
    EXPECT_EQ(textAt(run.h, kFirstPromptRow), c.line);
    EXPECT_TRUE(run.h.running());
  }
}

TEST(KeyboardCustomize, CapturedCodesAreStoredTriedOutAndSaved) {
  using namespace pc::scan;
  SetupRun run;
  // Read before the program starts: this is the vector that quitting must give back.
  const pc::FarPtr bios_vector = run.h.machine().vector(pc::irq::kKeyboard);
  run.startAtMenu();
  // At the menu the program's own handler is in the vector. During the capture another one
  // replaces it, and after the fourth code the program's handler is back.
  const pc::FarPtr driver_vector = run.h.machine().vector(pc::irq::kKeyboard);
  run.h.type("k ");
  EXPECT_NE(run.h.machine().vector(pc::irq::kKeyboard), driver_vector);
  feed(run.h, with(kCtrl, kW));
  feed(run.h, with(kCtrl, kS));
  feed(run.h, with(kAlt, kA));
  feed(run.h, with(kAlt, kD));
  EXPECT_EQ(run.h.machine().vector(pc::irq::kKeyboard), driver_vector);
  EXPECT_EQ(textRows(run.h, 16, 22),
            "Please type CTRL-UP... Scan code is 17\n"
            "Please type CTRL-DOWN... Scan code is 31\n"
            "Please type ALT-LEFT... Scan code is 30\n"
            "Please type ALT-RIGHT... Scan code is 32\n"
            "\n"
            "You can now test CTRL-UP/DOWN and ALT-LEFT/RIGHT.  Press [ENTER] when done.\n"
            "\n");
  // The driver names what it recognises with the new codes, over the previous name.
  struct Try {
    uint8_t scan, mods;
    const char* shown;
  };
  // Each try is one keystroke with its modifier. Row 23 names what the driver recognised, and an
  // unrecognised keystroke leaves the earlier name standing, as the grey Up and plain X show.
  const Try tries[] = {
      {kS, pc::mod::kCtrl, "Key Pressed ==> CTRL-DOWN"},
      {kD, pc::mod::kAlt, "Key Pressed ==> ALT-RIGHT"},
      {kW, pc::mod::kCtrl, "Key Pressed ==> CTRL-UP"},
      {kUp, pc::mod::kCtrl, "Key Pressed ==> CTRL-UP"},  // no longer a code: nothing changes
      {kA, pc::mod::kAlt, "Key Pressed ==> ALT-LEFT"},
      {kX, 0, "Key Pressed ==> ALT-LEFT"},
  };
  for (const Try& t : tries) {
    run.h.press(t.scan, t.mods);
    EXPECT_EQ(textAt(run.h, 23), t.shown) << int(t.scan);
  }
  // Enter ends the try-out and closes the screen.
  run.h.type("\r");
  EXPECT_EQ(run.h.screen().find("Customize Keyboard"), std::string::npos);
  ASSERT_TRUE(run.quitSaving());
  const ConfigRecord saved = run.savedRecord();
  EXPECT_EQ(saved.scan_ctrl_up, kW);
  EXPECT_EQ(saved.scan_ctrl_down, kS);
  EXPECT_EQ(saved.scan_alt_left, kA);
  EXPECT_EQ(saved.scan_alt_right, kD);
  // Quitting puts back the vector read before the start.
  EXPECT_EQ(run.h.machine().vector(pc::irq::kKeyboard), bios_vector);
}

TEST(KeyboardCustomize, ARepeatedCodeRingsTwiceAndIsAskedForAgain) {
  using namespace pc::scan;
  SetupRun run;
  begin(run);
  feed(run.h, with(kCtrl, kUp, true));
  // Counted after the first code is accepted, so only the clash's tones are added.
  const size_t tones = run.h.tones().size();
  feed(run.h, with(kCtrl, kUp, true));  // CTRL-UP's code again
  EXPECT_EQ(run.h.tones().size(), tones + 2);
  EXPECT_EQ(textRows(run.h, 16, 18),
            "Please type CTRL-UP... Scan code is 72\n"
            "Please type CTRL-DOWN...\n"
            "No two codes can match.\n");
  // A clash is judged on the make code alone: Alt with grey Down repeats CTRL-DOWN's 80 and is
  // refused.
  feed(run.h, with(kCtrl, kDown, true));
  feed(run.h, with(kAlt, kDown, true));  // CTRL-DOWN's code with Alt
  EXPECT_EQ(textRows(run.h, 17, 19),
            "Please type CTRL-DOWN... Scan code is 80\n"
            "Please type ALT-LEFT...\n"
            "No two codes can match.\n");
  feed(run.h, with(kAlt, kLeft, true));
  feed(run.h, with(kAlt, kLeft, true));  // ALT-LEFT's code again
  // The clash message sits on the row below the prompt that is asked again.
  EXPECT_EQ(textAt(run.h, 19), "Please type ALT-RIGHT...");
  EXPECT_EQ(textAt(run.h, 20), "No two codes can match.");
  feed(run.h, with(kAlt, kRight, true));
  EXPECT_EQ(textRows(run.h, 18, 21),
            "Please type ALT-LEFT... Scan code is 75\n"
            "Please type ALT-RIGHT... Scan code is 77\n"
            "\n"
            "You can now test CTRL-UP/DOWN and ALT-LEFT/RIGHT.  Press [ENTER] when done.\n");
  run.h.type("\r");
  // The same four codes as before still count as a change.
  EXPECT_TRUE(run.quitSaving());
  // Equal bytes mean the built-in record's four codes are also 72, 80, 75 and 77.
  EXPECT_EQ(recordBytes(run.savedRecord()), recordBytes(builtInRecord()));
}

TEST(KeyboardCustomize, EscAtTheStartChangesNothing) {
  SetupRun run;
  run.startAtMenu();
  const pc::FarPtr vector_before = run.h.machine().vector(pc::irq::kKeyboard);
  run.h.type("k");
  // After 'k' alone, the screen waits on row 14 for the key that begins or for Esc.
  EXPECT_EQ(textAt(run.h, 14), "Press any key to begin or [ESC] to abort...");
  run.h.type("\x1b");
  EXPECT_EQ(run.h.machine().vector(pc::irq::kKeyboard), vector_before);
  // Esc here leaves nothing to save, so Quit asks nothing and the executable stays as it was.
  EXPECT_FALSE(run.quitSaving());
  EXPECT_EQ(run.h.exitCode(), 0);
  EXPECT_TRUE(run.fileUnchanged());
}

}  // namespace
}  // namespace oxsetup::testing
