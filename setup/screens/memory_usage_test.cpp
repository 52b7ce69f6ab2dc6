// Memory usage through the main menu: the figures, the answers it takes and refuses, and the
// record as saved.
#include <gtest/gtest.h>

#include "setup/screens/setup_run_for_tests.h"

namespace oxsetup::testing {
namespace {

// Screen rows, as textAt and textRows count them, of the two figure lines and the question; the
// entries prompt appears one row below the layers prompt.
constexpr int kLayersRow = 19, kEntriesRow = 20, kQuestionRow = 22, kSecondAnswerRow = 23;

// The byte counts in the cases use four bytes per worksheet cell per layer and eight per animation
// entry. For example, 80x25 is 2000 cells, times 8 layers times 4, giving 64000; 160x100 with 8
// layers gives 512000; 16000 entries give 128000. The layer count starts at a fixed column, so the
// longer 160x100 label leaves no space before it.
TEST(MemoryUsage, FiguresComeFromTheWorksheetSize) {
  struct Case {
    uint16_t width, rows, layers, entries;
    const char* shown;  // rows 19 and 20
  };
  const Case cases[] = {
      {80, 25, 8, 16000,
       "    Video 80x25 Screen Page Layers:  8         (using 64000 bytes)\n"
       "    Animation Entry Space:           16000     (using 128000 bytes)\n"},
      {160, 100, 8, 200,
       "    Video 160x100 Screen Page Layers:8         (using 512000 bytes)\n"
       "    Animation Entry Space:           200       (using 1600 bytes)\n"},
      {160, 50, 2, 5000,
       "    Video 160x50 Screen Page Layers: 2         (using 64000 bytes)\n"
       "    Animation Entry Space:           5000      (using 40000 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    mkeditor::EditorSettings settings;
    settings.record.sheet_width = c.width;
    settings.record.sheet_rows = c.rows;
    settings.record.page_layers = c.layers;
    settings.record.animation_entries = c.entries;
    SetupRun run(settings);
    run.startAtMenu();
    run.h.type("m");
    EXPECT_EQ(textRows(run.h, kLayersRow, kEntriesRow), c.shown);
    EXPECT_EQ(textAt(run.h, kQuestionRow), "Do you wish to change anything? (Y/N)");
    // Answering N closes the screen with the record as read, so quitSaving is expected to report
    // false here, while the answers test below expects true after a change.
    run.h.type("n");
    EXPECT_FALSE(run.quitSaving());
  }
}

TEST(MemoryUsage, FullScreenWithTheNumbersHighlighted) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("m");
  // The heading is indented 29 columns and underlined by 75 copies of byte 0xC4. The expected text
  // ends at the Current Allocation line; the figures follow on rows 19 and 20.
  EXPECT_EQ(textRows(run.h, 2, 17),
            std::string(29, ' ') + "Customize Memory\n" + std::string(75, '\xc4') + "\n" +
                "Ornatex by default will attempt to allocate all available memory.  Memory\n"
                "is set aside first for the screen page layers, then for the animation\n"
                "system.\n"
                "\n"
                "If you have limited memory, there might not be enough space for 8 layers,\n"
                "16000 animation entries.  There might be just enough for 4 page layers and\n"
                "2000 entries, or just one 160x50 page layer, or anything in between.\n"
                "\n"
                "This is when you might wish to override the default allocation.  To make\n"
                "Ornatex operate as in earlier versions you might just want 2 layers and\n"
                "5000 entries.  You are free to experiment.  Keep in mind that Ornatex will\n"
                "scale down everything at run-time if there is insufficent memory.\n"
                "\n"
                "Current Allocation is:\n");
  // attrRow turns each cell's attribute into a letter through this legend: plain 0x07 becomes '.',
  // and bright 0x0F becomes 'B'.
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}};
  // Builds an expected attribute string from count and letter pairs, e.g. {{2,'.'},{1,'B'}} gives
  // "..B".
  const auto runs = [](std::initializer_list<std::pair<int, char>> parts) {
    std::string out;
    for (auto [n, ch] : parts) out += std::string(n, ch);
    return out;
  };
  // "    Video ", 80x25, " Screen Page Layers:  ", 8 at column 38, "(using " at 48, 64000.
  EXPECT_EQ(run.h.attrRow(kLayersRow, legend).substr(3, 66),
            runs({{10, '.'}, {5, 'B'}, {22, '.'}, {1, 'B'}, {9 + 7, '.'}, {5, 'B'}, {7, '.'}}));
  // On the entries row the bright runs are 16000 (5 cells) and 128000 (6 cells). Between them are
  // 5 padding spaces and the 7 cells of "(using ", and the 7 plain cells after them are " bytes)".
  EXPECT_EQ(run.h.attrRow(kEntriesRow, legend).substr(3, 67),
            runs({{31 + 6, '.'}, {5, 'B'}, {5 + 7, '.'}, {6, 'B'}, {7, '.'}}));
  run.h.type("n");
  // After N the screen is gone and its heading appears nowhere.
  EXPECT_EQ(run.h.screen().find("Customize Memory"), std::string::npos);
}

// The entry cases fit rounding up to a multiple of 100 before the 200 to 16000 range is checked:
// 150 becomes 200 and passes, 100 stays 100 and is refused, 16001 becomes 16100 and is refused,
// and 201 becomes 300. A layer answer must be digits with an optional plus sign; a leading space,
// a minus, letters or an empty line are refused.
TEST(MemoryUsage, AnswersAreCheckedRoundedAndStored) {
  struct Case {
    const char* name;
    std::vector<std::string> layer_answers;  // the last one is taken
    std::vector<std::string> entry_answers;
    uint16_t saved_layers, saved_entries;
  };
  const Case cases[] = {
      {"plain answers", {"4"}, {"2000"}, 4, 2000},
      {"0, 9 and words are refused",
       {"0", "9", "four", "", "4x", " 4", "-1", "3"},
       {"500"},
       3,
       500},
      {"150 is raised to 200", {"1"}, {"150"}, 1, 200},
      {"250 is raised to 300", {"1"}, {"250"}, 1, 300},
      {"16000 stays", {"7"}, {"16000"}, 7, 16000},
      {"15901 rounds up to 16000", {"7"}, {"15901"}, 7, 16000},
      {"above 16000 is refused",
       {"8"},
       {"16001", "16100", "99999999999", "100", "0", "-300", "201"},
       8,
       300},
      {"a sign is allowed", {"+2"}, {"+1000"}, 2, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupRun run;
    run.startAtMenu();
    run.h.type("m");
    run.h.type("y");
    EXPECT_EQ(textAt(run.h, kQuestionRow), "Enter number of page layers (1-8):");
    for (const std::string& a : c.layer_answers) {
      // Each attempt is on the same line, the previous answer cleared.
      EXPECT_EQ(textAt(run.h, kQuestionRow), "Enter number of page layers (1-8):");
      // After a refused answer the cursor is back at the same place after the prompt, so the next
      // attempt is typed over the old one.
      EXPECT_EQ(run.h.cursorRow(), kQuestionRow);
      EXPECT_EQ(run.h.cursorColumn(), 39);
      run.h.type(a + "\r");
    }
    for (const std::string& a : c.entry_answers) {
      EXPECT_EQ(textAt(run.h, kSecondAnswerRow), "Enter number animation entries (200-16000):");
      EXPECT_EQ(run.h.cursorRow(), kSecondAnswerRow);
      run.h.type(a + "\r");
    }
    // The figures come again with the new numbers, and the question.
    EXPECT_EQ(textAt(run.h, kLayersRow).substr(37, 8),
              (std::to_string(c.saved_layers) + "        ").substr(0, 8));
    EXPECT_EQ(textAt(run.h, kEntriesRow).substr(37, 6),
              (std::to_string(c.saved_entries) + "      ").substr(0, 6));
    EXPECT_EQ(textAt(run.h, kQuestionRow), "Do you wish to change anything? (Y/N)");
    run.h.type("n");
    // ASSERT ends the case when nothing was saved, so savedRecord is read only after a save.
    ASSERT_TRUE(run.quitSaving());
    const ConfigRecord saved = run.savedRecord();
    EXPECT_EQ(saved.page_layers, c.saved_layers);
    EXPECT_EQ(saved.animation_entries, c.saved_entries);
  }
}

// Layers 4 and entries 300, then 8 and 16000 again, leaves the record as it was read. Quitting
// then saves nothing and the file keeps every byte.
TEST(MemoryUsage, EnteringTheSameValuesAgainIsNoChange) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("m");
  run.h.type("y4\r300\r");  // changed and changed back
  run.h.type("y8\r16000\r");
  run.h.type("n");
  EXPECT_FALSE(run.quitSaving());
  EXPECT_TRUE(run.fileUnchanged());
}

}  // namespace
}  // namespace oxsetup::testing
