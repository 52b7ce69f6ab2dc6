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
  EXPECT_EQ(dosDirectory("/"), "\\");
  EXPECT_EQ(dosDirectory("/work/main/"), "\\work\\main");
  EXPECT_EQ(dosDirectory("/tmp/./a/../b"), "\\tmp\\b");
}

}  // namespace
}  // namespace term
