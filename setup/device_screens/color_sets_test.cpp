// The colour set editor, driven from OXSETUP's main menu.
#include "setup/device_screens/color_sets.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "setup/screens/screen_session_test.h"

namespace oxsetup {
namespace {

using testing::ScreenSession;

TEST(ColorSets, Explore) {
  ScreenSession s;
  s.startAtMainMenu();
  s.h.type("c");
  std::cout << s.h.screen();
  s.h.type("c");
  std::cout << s.h.screen();
  s.h.type("a");
  std::cout << s.h.screen();
  s.h.type("\r");
  std::cout << s.h.screen();
  s.h.type("\x1b");
  s.h.type("r");
  std::cout << s.h.screen();
}

}  // namespace
}  // namespace oxsetup
