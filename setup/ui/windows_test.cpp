/*
 * Runs WindowKit and ConsoleHelpers as a program inside an emulated machine: the test starts the
 * body, feeds keys through the harness and reads back screen characters, attributes, cursor and
 * tones. As these tests use it, the body runs until it waits for a key, so results grow as keys
 * are typed.
 */
#include "setup/ui/windows.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/keys.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/services/console.h"
#include "setup/ui/cells.h"
#include "setup/ui/console_helpers.h"

namespace oxsetup {
namespace {

constexpr pc::FarPtr kColorScreen{0xB800, 0};

// Runs `body` as a program in a fresh machine, with a kit whose screen buffer is set.
struct KitRun {
  // The body is kept in a member and reached through this, so a KitRun must stay alive while its
  // program runs; the kit gets the colour buffer after its cursor shape is read.
  pc::Harness h;
  std::function<void(WindowKit&, ConsoleHelpers&)> body;
  void start(std::function<void(WindowKit&, ConsoleHelpers&)> f) {
    body = std::move(f);
    h.start(pc::Program{"KIT", 0x10000, [this](pc::Process& p) {
                          pc::Console console(p.machine());
                          WindowKit kit(p, console);
                          kit.detectCursorShape();
                          kit.setScreenBuffer(kColorScreen);
                          ConsoleHelpers helpers(kit, 3);
                          body(kit, helpers);
                          return 0;
                        }});
  }
};

std::vector<uint16_t> cells(pc::Memory& m) {
  std::vector<uint16_t> out(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i) out[i] = m.read16(kColorScreen + uint16_t(i * 2));
  return out;
}

// Letters cycle every 26 cells and attributes every 127, so a cell restored to the wrong place
// differs from what was there; cell 30 holds 'e' in attribute 1Eh.
void fillPattern(pc::Memory& m) {
  for (int i = 0; i < kScreenCells; ++i) {
    m.write16(kColorScreen + uint16_t(i * 2), uint16_t(('a' + i % 26) | ((i % 127) << 8)));
  }
}

// Interior columns 12 to 20 and rows 4 to 6 put the frame at (11,3) to (21,7); text written inside
// is undone by the close.
TEST(WindowKit, WindowFramesItsBlockAndClosingRestoresCellsCursorAndAttribute) {
  KitRun run;
  run.start([](WindowKit& kit, ConsoleHelpers&) {
    pc::Memory& m = kit.memory();
    pc::Console& c = kit.console();
    fillPattern(m);
    c.gotoXY(33, 17);
    c.setAttribute(0x1E);
    const auto before = cells(m);
    kit.openWindow(12, 4, 20, 6, 0x4F);
    const auto open = cells(m);
    // Only the block (11,3)-(21,7) changed, and it is the frame with a blank interior.
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const int i = (row - 1) * 80 + col - 1;
        const bool inside = col >= 11 && col <= 21 && row >= 3 && row <= 7;
        if (!inside) {
          EXPECT_EQ(open[i], before[i]) << col << "," << row;
          continue;
        }
        uint8_t ch = ' ';
        // Corners at the four ends, horizontal lines on rows 3 and 7, vertical lines on columns 11
        // and 21, blanks inside, all in 4Fh.
        if (row == 3)
          ch = col == 11 ? 0xDA : col == 21 ? 0xBF : 0xC4;
        else if (row == 7)
          ch = col == 11 ? 0xC0 : col == 21 ? 0xD9 : 0xC4;
        else if (col == 11 || col == 21)
          ch = 0xB3;
        EXPECT_EQ(open[i], ch | 0x4F00) << col << "," << row;
      }
    }
    EXPECT_EQ(c.windowLeft(), 12);
    EXPECT_EQ(c.windowBottom(), 6);
    EXPECT_EQ(c.attribute(), 0x4F);
    // The save area covers the interior, so "hello" written there vanishes on close.
    c.write("hello");
    kit.closeWindows(1);
    EXPECT_EQ(cells(m), before);
    EXPECT_EQ(c.whereX(), 33);
    EXPECT_EQ(c.whereY(), 17);
    EXPECT_EQ(c.attribute(), 0x1E);
    EXPECT_EQ(c.windowRight(), 80);
    EXPECT_EQ(kit.openWindowCount(), 0);
  });
  EXPECT_EQ(run.h.exitCode(), 0);
}

// Three overlapping windows; the screen is snapshotted after the first, so closing the two newer
// ones must give exactly that back.
TEST(WindowKit, ClosingSeveralWindowsGoesBackInStackOrder) {
  KitRun run;
  run.start([](WindowKit& kit, ConsoleHelpers&) {
    pc::Memory& m = kit.memory();
    pc::Console& c = kit.console();
    fillPattern(m);
    const auto screen0 = cells(m);
    kit.openWindow(5, 5, 30, 15, 0x17);
    c.gotoXY(4, 3);
    const auto screen1 = cells(m);
    kit.openWindow(10, 8, 40, 12, 0x20);
    c.gotoXY(2, 2);
    kit.openWindow(20, 10, 60, 20, 0x30);
    kit.closeWindows(2);
    EXPECT_EQ(cells(m), screen1);
    EXPECT_EQ(kit.openWindowCount(), 1);
    EXPECT_EQ(c.windowLeft(), 5);
    EXPECT_EQ(c.windowTop(), 5);
    EXPECT_EQ(c.windowRight(), 30);
    EXPECT_EQ(c.windowBottom(), 15);
    EXPECT_EQ(c.whereX(), 4);  // where the second window found the cursor
    EXPECT_EQ(c.whereY(), 3);
    EXPECT_EQ(c.attribute(), 0x17);
    kit.closeWindows(10);  // more than are open
    EXPECT_EQ(cells(m), screen0);
    EXPECT_EQ(kit.openWindowCount(), 0);
    EXPECT_EQ(c.windowRight(), 80);
    EXPECT_EQ(c.windowBottom(), 25);
  });
  EXPECT_EQ(run.h.exitCode(), 0);
}

// No screen buffer is set: the refusal message is written at row 1, its line break leaves the
// cursor on row 2, and no window is counted.
TEST(WindowKit, WindowRefusedBeforeTheScreenIsKnown) {
  pc::Harness h;
  int opened = -1;
  h.start(pc::Program{"KIT", 0x10000, [&](pc::Process& p) {
                        pc::Console console(p.machine());
                        WindowKit kit(p, console);
                        kit.openWindow(12, 4, 20, 6, 0x4F);
                        opened = kit.openWindowCount();
                        return 0;
                      }});
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(h.row(1).substr(0, 24), "Screen not initialized. ");
  EXPECT_EQ(h.cursorRow(), 2);
}

// Entries 1 and 2 start with neither marker, so only 3 to 6 can be chosen, with shortcuts E, O, K
// and Q.
MenuList mainLikeMenu() {
  return MenuList({"Title of menu", " ", "?    Editor Configuration", "?    mOuse Configuration",
                   "?    Keyboard Customize", "?    Quit/Save"},
                  30);
}

// The menu's results, one per call, until `calls` calls have returned.
struct MenuRun {
  KitRun run;
  MenuList list = mainLikeMenu();
  std::vector<int> results;
  // prepare edits markers before the program starts; every call uses the same list and position,
  // so calls after the first reuse the window.
  void start(int calls, std::function<void(MenuList&)> prepare = {}) {
    if (prepare) prepare(list);
    run.start([this, calls](WindowKit& kit, ConsoleHelpers&) {
      for (int i = 0; i < calls; ++i) results.push_back(kit.menu(12, 4, 0x07, 0x08, list));
    });
  }
};

std::string firstRows(const pc::Harness& h, int n) {
  const std::string all = h.screen();
  size_t at = 0;
  // Each search starts one past the last newline found, so the result keeps the nth row's newline.
  for (int i = 0; i < n; ++i) at = all.find('\n', at) + 1;
  return all.substr(0, at);
}

TEST(Menu, DrawsEntriesWithShortcutsAndStartsOnTheFirstSelectable) {
  MenuRun m;
  m.start(1);
  // The interior starts at column 12, so substr(10, 28) covers column 11's frame to column 38's;
  // each row opens with a blank at column 12.
  pc::Harness& h = m.run.h;
  // Interior: the longest text without its '?' (24) + 2 columns, 6 entries + 1 rows.
  EXPECT_EQ(firstRows(h, 12),
            "\n"
            "\n"
            "          ┌──────────────────────────┐\n"
            "          │ Title of menu            │\n"
            "          │                          │\n"
            "          │     Editor Configuration │\n"
            "          │     mOuse Configuration  │\n"
            "          │     Keyboard Customize   │\n"
            "          │     Quit/Save            │\n"
            "          │                          │\n"
            "          └──────────────────────────┘\n"
            "\n");
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}, {0x70, 'H'}, {0x78, 'h'}};
  EXPECT_EQ(h.attrRow(4, legend).substr(10, 28), "..BBBBBBBBBBBBB.............");
  // The highlight bar on entry 3, with its shortcut letter still bright.
  EXPECT_EQ(h.attrRow(6, legend).substr(10, 28), ".HHHHHhHHHHHHHHHHHHHHHHHHHH.");
  EXPECT_EQ(h.attrRow(7, legend).substr(10, 28), ".......B....................");
  EXPECT_FALSE(h.cursorVisible());
}

TEST(Menu, ArrowsWrapAndSkipWhatCannotBeChosen) {
  MenuRun m;
  m.start(1, [](MenuList& l) { l.marker(6) = menu_marker::kDisabled; });
  pc::Harness& h = m.run.h;
  const std::map<uint8_t, char> legend{
      {0x07, '.'}, {0x08, 'd'}, {0x0F, 'B'}, {0x70, 'H'}, {0x78, 'h'}};
  EXPECT_EQ(h.attrRow(9, legend).substr(11, 26), ".ddddddddddddd............");
  // Entries 2 and 1 cannot be chosen, so Up wraps; Down from 5 wraps past 1 and 2. The last Down
  // reaches 4, which Enter returns.
  h.pressGrey(pc::scan::kUp);  // from entry 3 back past the disabled 6 to 5
  EXPECT_EQ(h.attrRow(8, legend)[11], 'H');
  h.pressGrey(pc::scan::kDown);  // 6 is disabled: on to 3
  EXPECT_EQ(h.attrRow(6, legend)[11], 'H');
  h.pressGrey(pc::scan::kDown);
  h.type("\r");
  EXPECT_EQ(m.results, std::vector<int>{4});
}

TEST(Menu, ShortcutLettersChooseAtOnceButNotForDisabledEntries) {
  MenuRun m;
  m.start(2, [](MenuList& l) { l.marker(5) = menu_marker::kDisabled; });
  pc::Harness& h = m.run.h;
  h.type("kxz");  // K is disabled, X and Z are no shortcuts
  EXPECT_TRUE(m.results.empty());
  // Lower-case o matches the shortcut O because keys are upper-cased before matching.
  h.type("o");
  EXPECT_EQ(m.results, std::vector<int>{4});
  h.type("Q");
  EXPECT_EQ(m.results, (std::vector<int>{4, 6}));
}

TEST(Menu, SameListReusesItsWindowAndHighlightAndEscLeavesItOpen) {
  MenuRun m;
  m.start(3);
  pc::Harness& h = m.run.h;
  h.pressGrey(pc::scan::kDown);
  h.type("\r");
  // Written over the window: reuse must not draw it again.
  h.machine().memory().write16(kColorScreen + uint16_t((3 * 80 + 12) * 2), 0x07 << 8 | 'X');
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}, {0x70, 'H'}, {0x78, 'h'}};
  EXPECT_EQ(h.attrRow(7, legend)[11], 'H');  // starts on the entry chosen last
  EXPECT_EQ(h.charAt(13, 4), 'X');
  h.type("\r");
  h.type("\x1b");
  EXPECT_EQ(m.results, (std::vector<int>{4, 4, kMenuEscape}));
  EXPECT_EQ(h.charAt(11, 3), 0xDA);  // still framed after the program's Esc
}

// With every selectable entry disabled, chooseFromMenu ends the program with its fault message
// before any result is pushed.
TEST(Menu, WithNothingToChooseTheProgramEnds) {
  MenuRun m;
  m.start(1, [](MenuList& l) {
    for (int e = 3; e <= 6; ++e) l.marker(e) = menu_marker::kDisabled;
  });
  EXPECT_EQ(m.run.h.exitCode(), 0);
  EXPECT_TRUE(m.results.empty());
  EXPECT_NE(m.run.h.screen().find("Fault - No Choices"), std::string::npos);
}

// Without a menu window chooseFromMenu ends the program, so the body never sets returned.
TEST(Menu, ChoosingWithoutAWindowEndsTheProgram) {
  KitRun run;
  bool returned = false;
  run.start([&](WindowKit& kit, ConsoleHelpers&) {
    kit.chooseFromMenu();
    returned = true;
  });
  EXPECT_EQ(run.h.exitCode(), 0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(run.h.row(1).substr(0, 4), "N_W ");
}

// ~R~ makes only the R bright; the stray x and the Up key are ignored by the question, and a
// lower-case y is accepted.
TEST(ConsoleHelpers, MarkedTextTogglesIntensityAndQuestionsWaitForYesOrNo) {
  KitRun run;
  std::vector<bool> answers;
  run.start([&](WindowKit&, ConsoleHelpers& io) {
    io.writeMarked("~R~estore defaults\r\n");
    answers.push_back(io.queryYesNo("Save changes"));
    io.writeText("\r\n");
    answers.push_back(io.queryYesNo("Again"));
  });
  pc::Harness& h = run.h;
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}};
  EXPECT_EQ(h.attrRow(1, legend).substr(0, 16), "B...............");
  EXPECT_EQ(h.row(2).substr(0, 21), "Save changes? (Y/N)  ");
  EXPECT_TRUE(h.cursorVisible());
  h.type("x");
  h.pressGrey(pc::scan::kUp);
  EXPECT_TRUE(answers.empty());
  h.type("y");
  EXPECT_EQ(h.row(2).substr(0, 24), "Save changes? (Y/N) Yes ");
  h.type("N");
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(h.row(3).substr(0, 18), "Again? (Y/N) No   ");
}

TEST(ConsoleHelpers, ReadKeyUpperGivesScanCodesOfExtendedKeys) {
  KitRun run;
  std::vector<std::pair<int, int>> keys;
  run.start([&](WindowKit&, ConsoleHelpers& io) {
    for (int i = 0; i < 3; ++i) {
      const uint8_t k = io.readKeyUpper();
      keys.push_back({k, io.lastKey()});
    }
  });
  run.h.type("a");
  run.h.pressGrey(pc::scan::kUp);
  run.h.type("{");
  // The scan code of Up comes back with lastKey 0, and '{' stays unchanged, unlike upperCase which
  // would give '['.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{'A', 'A'}, {0x48, 0}, {'{', '{'}}));
}

TEST(ConsoleHelpers, BeepsAndScreenHeader) {
  KitRun run;
  run.start([](WindowKit& kit, ConsoleHelpers& io) {
    io.doubleBeep();
    io.screenHeader("Thirty characters of the title");
    kit.console().write("text");
  });
  pc::Harness& h = run.h;
  ASSERT_EQ(h.tones().size(), 2u);
  EXPECT_EQ(h.tones()[0].hz, 200u);
  EXPECT_EQ(h.tones()[0].durationMs(), 50u);
  EXPECT_EQ(h.tones()[1].hz, 440u);
  EXPECT_EQ(h.tones()[1].durationMs(), 50u);
  // A 30-character title centred in the 78-column interior has 24 blanks each side.
  EXPECT_EQ(h.row(2), "│" + std::string(24, ' ') + "Thirty characters of the title" +
                          std::string(24, ' ') + "│");
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "─";
  EXPECT_EQ(h.row(3), "│" + rule + "│");
  // substr counts bytes, and the frame glyph takes three of them in this text, so the check covers
  // the frame, two blanks and the text.
  EXPECT_EQ(h.row(4).substr(0, 10), "│  text ");
}

}  // namespace
}  // namespace oxsetup
