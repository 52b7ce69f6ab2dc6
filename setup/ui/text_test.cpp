/*
 * Table checks of upperCase and numberText; each failing upperCase case prints its input.
 */
#include "setup/ui/text.h"

#include <gtest/gtest.h>

namespace oxsetup {
namespace {

TEST(Text, UpperCaseShiftsEveryByteFrom60hTo7Fh) {
  const std::pair<std::string, std::string> cases[] = {
      {"c:\\art{1}", "C:\\ART[1]"},
      {"`a|z~\x7F", "@A\\Z^\x5F"},
      {"\x80\x82\xE1\xFF", "\x80\x82\xE1\xFF"},  // code page 437 letters stay
      {"ABC 123", "ABC 123"},
  };
  for (const auto& [from, to] : cases) {
    std::string s = from;
    upperCase(s);
    EXPECT_EQ(s, to) << from;
  }
}

TEST(Text, NumberTextHasNoBlanksAndASignWhenNegative) {
  // The int16_t limits check that the sign and all five digits come out with no padding.
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {460, "460"}, {-7, "-7"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(numberText(n), text);
}

}  // namespace
}  // namespace oxsetup
