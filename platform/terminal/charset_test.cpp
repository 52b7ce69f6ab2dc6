// The locale's character set: which code page 437 characters it writes as its own, which get
// a stand-in, and which character a typed byte stands for.
#include "platform/terminal/charset.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(Charset, OneByteSetsWriteTheirOwnCharactersAndLeaveTheRestToStandIns) {
  const struct {
    const char* codeset;
    uint8_t pc;
    std::string own;  // empty: the set lacks it
  } kCases[] = {
      {"ISO-8859-1", 0x82, "\xE9"},                                  // é
      {"ISO-8859-1", 0xF8, "\xB0"},                                  // °
      {"ISO-8859-1", 0xFF, " "},                                     // the PC's last blank
      {"ISO-8859-1", 0xC4, ""},                                      // ─
      {"ISO-8859-1", 'A', "A"},      {"ISO-8859-15", 0x9C, "\xA3"},  // £
      {"ANSI_X3.4-1968", 0x82, ""},                                  // the C locale: ASCII only
      {"ANSI_X3.4-1968", 0x00, " "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + std::to_string(c.pc));
    const Charset set = charsetNamed(c.codeset);
    EXPECT_FALSE(set.utf8);
    EXPECT_EQ(set.own[c.pc], c.own);
  }
  EXPECT_TRUE(charsetNamed("UTF-8").utf8);
}

TEST(Charset, TypedBytesStandForTheirCodePage437Characters) {
  const Charset latin1 = charsetNamed("ISO-8859-1");
  EXPECT_EQ(latin1.typed[0xE9 - 0x80], 0x82);  // é
  EXPECT_EQ(latin1.typed[0xA0 - 0x80], 0xFF);  // no-break space
  EXPECT_EQ(latin1.typed[0xFE - 0x80], 0);     // þ: no PC character
}

TEST(Charset, StandInsAreAsciiOfTheSameShape) {
  const struct {
    uint8_t pc;
    char stand_in;
  } kCases[] = {{0xB0, ':'}, {0xB2, '#'}, {0xDB, '#'}, {0x1A, '>'}, {0x1B, '<'}, {0x18, '^'},
                {0x19, 'v'}, {0xC4, '-'}, {0xCD, '='}, {0xBA, '|'}, {0xC9, '+'}, {0x82, 'e'},
                {0xE1, 'B'}, {0xF3, '<'}, {0x01, '?'}, {0x7F, '?'}, {0xFF, ' '}};
  for (const auto& c : kCases) EXPECT_EQ(standIn(c.pc), c.stand_in) << int{c.pc};
}

}  // namespace
}  // namespace term
