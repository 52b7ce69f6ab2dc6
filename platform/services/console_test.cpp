/*
 * Runs a small program in the harness that reads lines with Console::readLine and types keys at
 * it. Each case checks the strings returned and what each screen row shows, so an edit that
 * returns the right line but leaves stray characters on screen still fails.
 */
#include "platform/services/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/keys.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace pc {
namespace {

// Keys as typed: text, with {Esc}, {F3}, {Up}, {Down} and {Left} for the keys that have no
// character of their own.
void typeKeys(Harness& h, std::string_view keys) {
  while (!keys.empty()) {
    const size_t open = keys.find('{');
    // Text up to the next brace, or all of it when there is none, is typed as it stands.
    if (open != 0) {
      h.type(keys.substr(0, open));
      keys.remove_prefix(open == std::string_view::npos ? keys.size() : open);
      continue;
    }
    const size_t close = keys.find('}');
    // A name inside braces becomes one key; a name not listed here types nothing.
    const std::string_view name = keys.substr(1, close - 1);
    keys.remove_prefix(close + 1);
    // Esc is typed as the character 1Bh, while the others are pressed by scan code.
    if (name == "Esc") h.type("\x1b");
    if (name == "F3") h.press(scan::fKey(3));
    if (name == "Up") h.pressGrey(scan::kUp);
    if (name == "Down") h.pressGrey(scan::kDown);
    if (name == "Left") h.pressGrey(scan::kLeft);
  }
}

struct EditCase {
  const char* name;
  std::vector<const char*> typed;  // one entry per line, each ending in Enter
  std::vector<std::string> lines;  // what readLine returned, one per entry
  bool with_history = true;
};

class LineEditing : public testing::TestWithParam<EditCase> {};

// Kept small so the refusal case shows: "abcdefghij" is cut to "abcdefgh".
constexpr size_t kLongest = 8;

// Each line read is echoed on a row of its own, so every row must show exactly the line taken:
// no characters are left behind by Esc, Backspace or a recall.
TEST_P(LineEditing, ReturnsAndShowsTheEditedLine) {
  const EditCase& c = GetParam();
  std::vector<std::string> got;
  Harness h;
  // One history lives for the whole run, so a later entry can recall an earlier one; the program
  // returns once it has read one line per entry.
  h.start(Program{"EDIT", 0x1000, [&](Process& p) {
                    Console con(p.machine());
                    LineHistory history;
                    while (got.size() < c.typed.size())
                      got.push_back(con.readLine(kLongest, c.with_history ? &history : nullptr));
                    return 0;
                  }});
  for (const char* keys : c.typed) typeKeys(h, keys);
  // If the program still waits for keys, the screen is printed to show where it stopped.
  ASSERT_FALSE(h.running()) << h.screen();
  EXPECT_EQ(got, c.lines);
  for (size_t i = 0; i < got.size(); ++i) {
    // Line i is expected on row i + 1, its trailing blanks trimmed.
    std::string row = h.row(static_cast<int>(i) + 1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, got[i]) << "row " << i + 1;
  }
}

// In EmptyLinesAndRepeats only one "same" is kept, so two Ups stay on it. In WithoutAHistory, Up
// and F3 are swallowed and the line comes back empty.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    testing::Values(
        EditCase{"BackspaceTakesBackTheLastCharacter", {"abx\bc\r"}, {"abc"}},
        EditCase{"EscEmptiesTheLineInPlace", {"wrong{Esc}right\r"}, {"right"}},
        EditCase{"CharactersBeyondTheLongestAreRefused", {"abcdefghij\r"}, {"abcdefgh"}},
        EditCase{
            "F3OnAnEmptyLineRecallsThePreviousLine", {"dir /w\r", "{F3}\r"}, {"dir /w", "dir /w"}},
        EditCase{
            "F3AddsWhatLiesBeyondTheTypedPart", {"abcdef\r", "XY{F3}\r"}, {"abcdef", "XYcdef"}},
        EditCase{"F3AfterALongerLineAddsNothing", {"ab\r", "xyz{F3}\r"}, {"ab", "xyz"}},
        EditCase{"UpRecallsTheLinesNewestFirst",
                 {"one\r", "two\r", "{Up}{Up}\r"},
                 {"one", "two", "one"}},
        EditCase{"UpStopsAtTheOldestLine", {"one\r", "{Up}{Up}{Up}\r"}, {"one", "one"}},
        EditCase{"DownStepsBackToTheNewerLine",
                 {"one\r", "two\r", "{Up}{Up}{Down}\r"},
                 {"one", "two", "two"}},
        EditCase{"DownPastTheNewestGivesAFreshLine", {"one\r", "{Up}{Down}x\r"}, {"one", "x"}},
        EditCase{"ARecalledLineCanBeEdited", {"type a\r", "{Up}\bb\r"}, {"type a", "type b"}},
        EditCase{"EmptyLinesAndRepeatsAreNotRecalled",
                 {"same\r", "same\r", "\r", "{Up}{Up}\r"},
                 {"same", "same", "", "same"}},
        EditCase{"OtherExtendedKeysAreIgnored", {"a{Left}b\r"}, {"ab"}},
        EditCase{"WithoutAHistoryNothingIsRecalled", {"one\r", "{Up}{F3}\r"}, {"one", ""}, false}),
    [](const testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

TEST(LineHistory, KeepsTheNewestLinesUpToItsCapacity) {
  // Capacity 2 and three lines: "one", the oldest, is dropped.
  LineHistory history(2);
  for (const char* line : {"one", "two", "three"}) history.add(line);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history.at(0), "two");
  EXPECT_EQ(history.at(1), "three");
}

}  // namespace
}  // namespace pc
