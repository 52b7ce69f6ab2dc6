/*
 * Runs AskFileName inside a minimal program under the harness, in a fresh harness for each case.
 * It types the case's keys one at a time and checks the prompt, the cursor's start on row 25, the
 * echo there and the returned name. An empty tone list shows that refused characters and overflow
 * are dropped silently.
 */
#include "fonts/manager/prompts.h"

#include <gtest/gtest.h>

#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

// A program that asks for one file name after the console start-up, as Import and Export do.
pc::Program FileNameProgram(std::string& answer) {
  return pc::Program{"ASKNAME", 0x20000, [&answer](pc::Process& p) {
                       Library lib(p);
                       ConsoleStartup(lib.kit);
                       answer = AskFileName(lib, "Import from file (~ESC~ aborts):");
                       return 0;
                     }};
}

TEST(AskFileName, TakesOnlyNameCharactersAndNormalisesTheName) {
  // One row per input: the keys typed, what row 25 then shows, and the name returned.
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;  // row 25 when the keys are typed
    std::string answer;
  } cases[] = {
      {"upper-cased with the extension", "fonts\r", "FONTS", "FONTS.OXF"},
      {"blank and asterisk refused", "my f*nt.oxf\r", "MYFNT.OXF", "MYFNT.OXF"},
      {"path kept", "c:\\art\\fnt\r", "C:\\ART\\FNT", "C:\\ART\\FNT.OXF"},
      {"backspace edits", "\bab\bc\r", "AC", "AC.OXF"},
      {"Esc gives nothing", "abc\x1b", "ABC", ""},
      {"Enter alone gives nothing", "\r", "", ""},
      {"61st character ignored", std::string(61, 'x') + "\r", std::string(60, 'X'),
       std::string(60, 'X') + ".OXF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness h;
    // The "untouched" value shows the program assigned the answer, even an empty one.
    std::string answer = "untouched";
    h.start(FileNameProgram(answer));
    EXPECT_EQ(h.row(24).substr(0, 32), "Import from file (ESC aborts):  ");
    EXPECT_EQ(h.cursorRow(), 25);
    EXPECT_EQ(h.cursorColumn(), 1);
    for (char k : c.keys) h.type(std::string(1, k));
    // The program ends as soon as AskFileName returns, so every case must end with Enter or Esc.
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.row(25).substr(0, c.shown.size() + 1), c.shown + " ");
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(h.tones().empty());
  }
}

}  // namespace
}  // namespace oxfonts
