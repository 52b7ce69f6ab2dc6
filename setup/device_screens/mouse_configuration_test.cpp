// mOuse Configuration through the main menu, read back from the saved executable.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/core/keys.h"
#include "setup/screens/setup_run_for_tests.h"

namespace oxsetup::testing {
namespace {

using Buttons = std::array<uint8_t, kMouseButtonCount>;
// Bytes in the record's order, Mark Block, Pull Down Menus, Toggle Draw Mode, with Left 0, Right 1
// and Middle 2. The screen lists Toggle Draw Mode second, so this shows as LEFT, MIDDLE, RIGHT.
constexpr Buttons kShipped = {mouse_button::kLeft, mouse_button::kRight, mouse_button::kMiddle};

// The text inside the screen's frame, rows 4 on (plain ASCII there).
std::string screenText(const pc::Harness& h, int first, int last) {
  // Takes columns 4 to 78 of each row from first to last, drops trailing blanks and adds one
  // newline per row, so an empty row is just a newline.
  std::string out;
  for (int r = first; r <= last; ++r) {
    std::string line;
    for (int column = 4; column <= 78; ++column)
      line.push_back(static_cast<char>(h.charAt(column, r)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// The definitions as the screen lists them, Mark Block, Toggle Draw Mode, Pull Down Menus.
std::string definitions(const char* mark, const char* draw, const char* menus) {
  // Button names are passed padded to six characters, as the screen writes them, for example "LEFT
  // ".
  return std::string("    ") + mark + "    Mark Block\n    " + draw + "    Toggle Draw Mode\n    " +
         menus + "    Activate Pull Down Menus/Pop Up's\n";
}

TEST(MouseConfiguration, AssignmentsShownAskedAndSaved) {
  struct Case {
    const char* name;
    Buttons stored;
    std::string shown;             // the definitions at the start
    const char* keys;              // the answers
    const char* questions;         // rows 13 to 15 afterwards
    std::optional<Buttons> saved;  // none: nothing changed, Quit asks nothing
    std::string shown_after;
  };
  // In the fourth case the second 'l' is ignored because Left is already taken, and x, Esc and
  // Enter are no answer at all. 'r' then gives Right, leaving Middle for the menus.
  const Case cases[] = {
      {"No at once", kShipped, definitions("LEFT  ", "MIDDLE", "RIGHT "), "n", nullptr,
       std::nullopt, ""},
      {"stored bytes outside 0 to 2", Buttons{5, 0xFF, 3},
       definitions("??????", "??????", "??????"), "n", nullptr, std::nullopt, ""},
      {"Middle marks blocks, Left toggles draw mode", kShipped,
       definitions("LEFT  ", "MIDDLE", "RIGHT "), "yml",
       "Assign which button to MARK BLOCK? (Left/Middle/Right) MIDDLE\n"
       "Assign which button to TOGGLE DRAW MODE? (Left/Right) LEFT\n"
       "PULL DOWN MENUS/POP UP'S assigned to RIGHT\n",
       Buttons{2, 1, 0}, definitions("MIDDLE", "LEFT  ", "RIGHT ")},
      {"the button taken first is not offered, its letter and other keys are ignored",
       Buttons{5, 0xFF, 3}, definitions("??????", "??????", "??????"), "yllx\x1b\rr",
       "Assign which button to MARK BLOCK? (Left/Middle/Right) LEFT\n"
       "Assign which button to TOGGLE DRAW MODE? (Middle/Right) RIGHT\n"
       "PULL DOWN MENUS/POP UP'S assigned to MIDDLE\n",
       Buttons{0, 2, 1}, definitions("LEFT  ", "RIGHT ", "MIDDLE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    settings.mouse_buttons = c.stored;
    SetupRun run(settings);
    run.startAtMenu();
    run.h.type("o");
    EXPECT_EQ(screenText(run.h, 5, 11), "Current Mouse Button Definitions:\n\n" + c.shown +
                                            "\nDo you wish to change anything? (Y/N)\n");
    run.h.type(c.keys);
    // With No at once the unchanged flag stays set, so Quit saves nothing.
    if (!c.saved) {
      EXPECT_FALSE(run.quitSaving());
      EXPECT_TRUE(run.fileUnchanged());
      continue;
    }
    EXPECT_EQ(screenText(run.h, 13, 15), c.questions);
    // The pause reads this key itself, so it does not answer the next question.
    run.h.type(" ");  // ends the pause: the new assignment and the question come again
    EXPECT_EQ(screenText(run.h, 7, 11),
              c.shown_after + "\nDo you wish to change anything? (Y/N)\n");
    run.h.type("n");
    ASSERT_TRUE(run.quitSaving());
    EXPECT_EQ(run.savedMouseButtons(), *c.saved);
  }
}

TEST(MouseConfiguration, AfterAnAssignmentTheNewOneIsShownAboutTwoSecondsLater) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("o");
  // Right marks blocks and Middle toggles draw mode, leaving Left for the menus: bytes 1, 0, 2.
  run.h.type("yrm");
  const uint64_t assigned_at = run.h.machine().now();
  int looks = 0;
  // Runs the machine until the question is back. The cap of 1000 turns makes a screen that never
  // returns fail the test instead of hanging it.
  while (screenText(run.h, 11, 11) != "Do you wish to change anything? (Y/N)\n" && looks < 1000) {
    run.h.run();
    ++looks;
  }
  // The clock difference is divided down to milliseconds. The pause is 200 steps of 10 ms, so at
  // least 2000 ms, and the 100 ms margin allows for the redraw.
  const uint64_t waited_ms = (run.h.machine().now() - assigned_at) / 1'000'000;
  EXPECT_GE(waited_ms, 2000u);
  EXPECT_LT(waited_ms, 2100u);
  EXPECT_EQ(screenText(run.h, 7, 9),
            "    RIGHT     Mark Block\n"
            "    MIDDLE    Toggle Draw Mode\n"
            "    LEFT      Activate Pull Down Menus/Pop Up's\n");
  run.h.type("n");
  ASSERT_TRUE(run.quitSaving());
  EXPECT_EQ(run.savedMouseButtons(), (Buttons{1, 0, 2}));
}

}  // namespace
}  // namespace oxsetup::testing
