/*
 * Checks how host paths are spelled on drive C: and how a program's exit status becomes the host
 * command's exit code and stderr line.
 */
#include "platform/terminal/session.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(Session, HostPathsBecomeDosPathsOnDriveC) {
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"art/FONTS", "art\\FONTS"},
      {"/home/me/fonts.oxf", "C:\\home\\me\\fonts.oxf"},
      {"FONTS", "FONTS"},
      {"../up/X", "..\\up\\X"},
  };
  for (const Case& c : cases) EXPECT_EQ(dosPath(c.host), c.dos) << c.host;
  // "/" stays a lone backslash because trailing slashes are trimmed only while more than one
  // character is left, and "." and ".." are resolved before the slashes turn.
  EXPECT_EQ(dosDirectory("/"), "\\");
  EXPECT_EQ(dosDirectory("/work/main/"), "\\work\\main");
  EXPECT_EQ(dosDirectory("/tmp/./a/../b"), "\\tmp\\b");
}

TEST(Session, AFailedProgramEndsTheHostCommandWith1AndItsReason) {
  struct Case {
    const char* name;
    pc::ExitStatus status;
    int code;
    const char* reason;
  } cases[] = {
      {"done", {0, false, 0, ""}, 0, ""},
      {"an exit code of its own, nothing said", {3, false, 0, ""}, 3, ""},
      {"reported on the screen, exit code 0",
       {0, false, 0, "cannot open X.OXF"},
       1,
       "cannot open X.OXF"},
      {"run-time error, exit code 29",
       {29, false, 0, "Runtime error 29 during a block transfer"},
       1,
       "Runtime error 29 during a block transfer"},
      {"not started", {0, false, 8, ""}, 1, "not enough memory to start OXFONTS"},
  };
  // A nonzero third status field (8 here) wins first; otherwise any failure text gives 1 whatever
  // the program's own code, as the code-29 case shows.
  for (const Case& c : cases) {
    const HostEnding ending = hostEnding(c.status, "OXFONTS");
    EXPECT_EQ(ending.code, c.code) << c.name;
    EXPECT_EQ(ending.reason, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace term
