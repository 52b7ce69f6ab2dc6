#include "tools/oxdos/shell.h"

#include <gtest/gtest.h>

#include "capture/program.h"
#include "fonts/program.h"
#include "platform/harness.h"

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
  EXPECT_NE(screen.find("LOGO     ANS          5"), std::string::npos) << screen;
  EXPECT_NE(screen.find("        1 file(s)            5 bytes"), std::string::npos) << screen;
  EXPECT_NE(screen.find("C:\\ART>"), std::string::npos) << screen;
  h.type("cls\r");
  EXPECT_EQ(h.screen().find("C:\\ART>"), 1u) << h.screen();
  EXPECT_EQ(h.screen().find("LOGO"), std::string::npos);
  h.type("exit\r");
  EXPECT_EQ(h.exitCode(), 0);
}

TEST(Shell, TypeStopsAtTheEndOfTextMarkOfABinaryFile) {
  pc::Harness h;
  std::string program = "MZ header\x1a";
  program += std::string(40, '\x07');  // bells that would hold the session for 20 seconds
  program += "code";
  h.writeFile("EDITOR.EXE", program);
  h.start(shellProgram());
  h.type("type editor.exe\r");
  EXPECT_NE(h.screen().find("C:\\>type editor.exe\nMZ header\nC:\\>"), std::string::npos)
      << h.screen();
  EXPECT_EQ(h.screen().find("code"), std::string::npos);
  EXPECT_TRUE(h.tones().empty());
  EXPECT_TRUE(h.running());
}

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
  for (const Case& c : cases) {
    h.type("cls\r");
    h.type(c.line);
    EXPECT_NE(h.screen().find(c.answer), std::string::npos) << c.line << "\n" << h.screen();
  }
  EXPECT_TRUE(h.running());
}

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
