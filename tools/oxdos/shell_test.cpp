/*
 * These tests drive the COMMAND shell through pc::Harness, whose root folder is drive C:. Files
 * and folders are written into that root before start() runs the shell. Keystrokes are then typed,
 * with "\r" as Enter, and the test searches the screen text for what the shell wrote. Programs the
 * shell should launch by name are added to the machine before the shell starts. The ShellListing
 * fixture shares one populated drive and clears the screen before each command, so text from an
 * earlier command cannot satisfy a later search.
 */
#include "tools/oxdos/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/program.h"
#include "fonts/program.h"
#include "platform/core/keys.h"
#include "platform/harness/harness.h"

namespace oxdos {
namespace {

TEST(Shell, BuiltInCommandsWorkOnDriveC) {
  pc::Harness h;
  h.writeFile("README.TXT", "Hello from a file.\r\n");
  std::filesystem::create_directory(h.root() / "ART");
  h.writeFile("ART/LOGO.ANS", "12345");
  h.start(shellProgram());
  h.type("type readme.txt\r");
  EXPECT_NE(h.screen().find("C:\\>type readme.txt\nHello from a file.\n"), std::string::npos)
      << h.screen();
  h.type("cd art\r");
  h.type("dir\r");
  const std::string screen = h.screen();
  EXPECT_NE(screen.find(" Directory of C:\\ART"), std::string::npos) << screen;
  // A DIR entry pads the name to nine columns, then the extension, then the size right-aligned.
  EXPECT_NE(screen.find("LOGO     ANS          5"), std::string::npos) << screen;
  EXPECT_NE(screen.find("        1 file(s)            5 bytes"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:\\ART>"), std::string::npos) << screen;
  h.type("cls\r");
  // After CLS the prompt sits at offset 1 of the screen text, so nothing printed earlier can come
  // before it.
  EXPECT_EQ(h.screen().find("C:\\ART>"), 1u) << h.screen();
  EXPECT_EQ(h.screen().find("LOGO"), std::string::npos);
  h.type("exit\r");
  EXPECT_EQ(h.exitCode(), 0);
}

// 0x1A ends TYPE's output, so the bell bytes and "code" after it never reach the screen. The empty
// tone list proves that no bell sounded.
TEST(Shell, TypeStopsAtTheEndOfTextMarkOfABinaryFile) {
  pc::Harness h;
  std::string program = "MZ header\x1a";
  program += std::string(40, '\x07');  // bells that would hold the session for 20 seconds
  program += "code";
  h.writeFile("EDITOR.EXE", program);
  h.start(shellProgram());
  h.type("type editor.exe\r");
  // A line break follows the last shown text before the prompt comes back.
  EXPECT_NE(h.screen().find("C:\\>type editor.exe\nMZ header\nC:\\>"), std::string::npos)
      << h.screen();
  EXPECT_EQ(h.screen().find("code"), std::string::npos);
  EXPECT_TRUE(h.tones().empty());
  EXPECT_TRUE(h.running());
}

// The shell's own name, COMMAND, is not a command it accepts. running() at the end proves that no
// error message ended the session.
TEST(Shell, ReportsWhatItCannotDo) {
  pc::Harness h;
  h.start(shellProgram());
  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"frobnicate\r", "Bad command or file name"},
      {"type nothere.txt\r", "File not found - NOTHERE.TXT"},
      {"type\r", "Required parameter missing"},
      {"cd nowhere\r", "Invalid directory"},
      {"command\r", "Bad command or file name"},
      {"d:\r", "Invalid drive"},
  };
  // CLS comes first, so a message from an earlier case cannot match this case's answer.
  for (const Case& c : cases) {
    h.type("cls\r");
    h.type(c.line);
    EXPECT_NE(h.screen().find(c.answer), std::string::npos) << c.line << "\n" << h.screen();
  }
  EXPECT_TRUE(h.running());
}

// A drive with a folder, a few 8.3 files and host names DOS cannot show.
class ShellListing : public testing::Test {
 protected:
  // The root holds three 8.3 files of 7, 3 and 4 bytes, which DIR totals as 14 bytes. It also
  // holds the folder ART and two host names that are not 8.3, counted as "not shown".
  void SetUp() override {
    h.writeFile("README.TXT", "Hello\r\n");
    h.writeFile("SCRN0000.OX", "123");
    h.writeFile("SCRN0001.OX", "4567");
    h.writeFile("ART/LOGO.ANS", "12345");
    h.writeFile("a long name.ox", "x");
    h.writeFile("notes.markdown", "x");
    h.writeFile(".profile", "x");  // hidden on the host as well: not counted
    h.start(shellProgram());
  }
  // Returns the whole screen, which after CLS holds only this line's echo and output.
  std::string run(const char* line) {
    h.type("cls\r");
    h.type(line);
    return h.screen();
  }
  pc::Harness h;
};

// "dir readme" matches README.TXT with no extension given. "dir *.ox" counts "a long name.ox"
// among the unshown names. "/w" works even when joined to a folder name, and "/p" does not pause a
// listing that fits on one screen.
TEST_F(ShellListing, DirTakesAFolderAPatternOrAFileAsDosDoes) {
  struct Case {
    const char* line;
    std::vector<const char*> shown;
    std::vector<const char*> not_shown;
  } cases[] = {
      {"dir\r",
       {" Directory of C:\\\n", "ART             <DIR>", "README   TXT          7",
        "SCRN0000 OX           3", "        3 file(s)           14 bytes",
        "        2 name(s) not shown: not DOS 8.3 names"},
       {"LOGO"}},
      {"dir art\r",
       {" Directory of C:\\ART\n", "LOGO     ANS          5",
        "        1 file(s)            5 bytes"},
       {"README", "not shown"}},
      {"dir c:\r", {" Directory of C:\\\n", "README   TXT"}, {}},
      {"dir c:\\art\\\r", {" Directory of C:\\ART\n", "LOGO     ANS"}, {"README"}},
      {"dir scrn*\r",
       {"SCRN0000 OX", "SCRN0001 OX", "        2 file(s)            7 bytes"},
       {"README", "ART", "not shown"}},
      {"dir *.ox\r", {"SCRN0000 OX", "        1 name(s) not shown: not DOS 8.3 names"}, {"README"}},
      {"dir readme\r", {"README   TXT          7"}, {"SCRN"}},
      {"dir /w\r",
       {"[ART]           README.TXT      SCRN0000.OX     SCRN0001.OX\n        3 file(s)"},
       {"<DIR>"}},
      {"dir art/w\r", {" Directory of C:\\ART\n\nLOGO.ANS\n"}, {"README"}},
      {"dir *.xyz\r", {" Directory of C:\\\n\nFile not found\n"}, {"file(s)", "not shown"}},
      {"dir nowhere\\*.*\r", {"C:\\>dir nowhere\\*.*\nFile not found\n"}, {"Directory of"}},
      {"dir /x\r", {"Invalid switch - /X"}, {"Directory of"}},
      {"dir /p /w\r", {"[ART]           README.TXT"}, {"Press any key"}},
      {"dir art readme\r", {"Too many parameters - readme"}, {"Directory of"}},
  };
  for (const Case& c : cases) {
    const std::string screen = run(c.line);
    for (const char* text : c.shown)
      EXPECT_NE(screen.find(text), std::string::npos) << c.line << screen;
    for (const char* text : c.not_shown)
      EXPECT_EQ(screen.find(text), std::string::npos) << c.line << screen;
  }
}

// Listing the parent leaves the current folder unchanged, so the prompt stays C:\ART>.
TEST_F(ShellListing, DirOfTheParentFolderNamesIt) {
  h.type("cd art\r");
  const std::string screen = run("dir ..\r");
  EXPECT_NE(screen.find(" Directory of C:\\\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("README   TXT"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:\\ART>"), std::string::npos) << screen;
}

// FILE10 to FILE39 make 30 entries. The pause comes after FILE30, so FILE31 is not yet on screen,
// and any key, even an extended one, shows the rest and the total.
TEST(Shell, DirPausesAfterEachScreenfulWithP) {
  pc::Harness h;
  for (int i = 0; i < 30; ++i) h.writeFile("FILE" + std::to_string(10 + i) + ".TXT", "x");
  h.start(shellProgram());
  h.type("dir /p\r");
  EXPECT_NE(h.screen().find("FILE30   TXT          1\nPress any key to continue . . ."),
            std::string::npos)
      << h.screen();
  EXPECT_EQ(h.screen().find("FILE31"), std::string::npos) << h.screen();
  h.pressGrey(pc::scan::kDown);  // any key, an extended one too
  EXPECT_NE(h.screen().find("FILE39   TXT          1\n       30 file(s)"), std::string::npos)
      << h.screen();
  EXPECT_NE(h.screen().find("C:\\>"), std::string::npos) << h.screen();
}

// Lines ending in a bare LF print the same as CRLF lines. A file that ends with a line break
// leaves one empty line before the prompt.
TEST(Shell, TypeEndsHostLinesThatHaveOnlyALineFeed) {
  pc::Harness h;
  h.writeFile("UNIX.TXT", "one\ntwo\r\nthree\n");
  h.start(shellProgram());
  h.type("type unix.txt\r");
  EXPECT_NE(h.screen().find("C:\\>type unix.txt\none\ntwo\nthree\n\nC:\\>"), std::string::npos)
      << h.screen();
}

// Two Up presses reach the older entry, "cd art", and Enter runs it. Esc must discard the typed
// "exit". F3 then fills in what follows the typed "cd" from the last command.
TEST(Shell, CommandLineRecallsAndClearsAsDosDoes) {
  pc::Harness h;
  std::filesystem::create_directory(h.root() / "ART");
  h.start(shellProgram());
  h.type("cd art\r");
  h.type("cd ..\r");
  h.pressGrey(pc::scan::kUp);
  h.pressGrey(pc::scan::kUp);
  EXPECT_NE(h.screen().find("C:\\>cd art"), std::string::npos) << h.screen();
  h.type("\r");
  EXPECT_NE(h.screen().find("C:\\ART>"), std::string::npos) << h.screen();
  h.type("exit");
  h.type("\x1b");
  h.type("cd");
  h.press(pc::scan::fKey(3));  // the rest of "cd art": " art"
  // Prompt (7) plus "cd art" (6) is 13 characters, and the two blanks after it show that nothing
  // else is on the line.
  EXPECT_EQ(h.row(h.cursorRow()).substr(0, 15), "C:\\ART>cd art  ") << h.screen();
  h.type("\r");
  EXPECT_TRUE(h.running()) << "Esc emptied the line: exit did not run";
  EXPECT_NE(h.screen().find("Invalid directory"), std::string::npos) << h.screen();
}

// OXCATCH stays resident while OXFONTS runs, and it writes SCRN0000.OX once the time passes. The
// first "/u" removes it; the second finds nothing to remove.
TEST(Shell, ResidentCaptureTakesTheScreenOfAnotherProgram) {
  pc::Harness h;
  h.machine().addProgram(oxcatchProgram());
  h.machine().addProgram(oxfontsProgram());
  h.start(shellProgram());
  h.type("oxcatch /single 5\r");
  ASSERT_TRUE(h.running()) << h.screen();
  h.type("oxfonts\r");
  // OXFONTS asks whether to create its library; five seconds later its screen is on file.
  EXPECT_NE(h.screen().find("Create it?"), std::string::npos) << h.screen();
  EXPECT_FALSE(h.fileExists("SCRN0000.OX"));
  // 5500 ms is just past the five seconds, so the file must exist by now.
  h.advanceMs(5500);
  EXPECT_TRUE(h.fileExists("SCRN0000.OX"));
  h.type("n");
  EXPECT_NE(h.screen().find("Halted."), std::string::npos) << h.screen();
  h.type("oxcatch /u\r");
  EXPECT_NE(h.screen().find("C:\\>"), std::string::npos);
  h.type("oxcatch /u\r");
  EXPECT_NE(h.screen().find("Not installed!"), std::string::npos) << h.screen();
}

}  // namespace
}  // namespace oxdos
