/*
 * Checks that a record of Le and PString fields has the packed stored layout and gives its values
 * back.
 */
#include "platform/core/le_fields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pc {
namespace {

struct Record {
  Le16 word;
  LeS16 signed_word;
  Le32 dword;
  LeS32 signed_dword;
  PString<3> name;
};
static_assert(offsetof(Record, signed_word) == 2 && offsetof(Record, dword) == 4);
static_assert(offsetof(Record, signed_dword) == 8 && offsetof(Record, name) == 12);
// The integers take 2+2+4+4 bytes and the PString 1+3, with no padding because every field has
// alignment 1.
static_assert(sizeof(Record) == 16);

TEST(LeFields, StoreLowByteFirstAndReadBackSignedAndUnsigned) {
  Record r;
  r.word = 0x1234;
  r.signed_word = -2;
  r.dword = 0x89ABCDEF;
  r.signed_dword = -70000;
  r.name.set("ABCDE");
  // -2 is FFFEh, stored FE FF; -70000 is FFFEEE90h, stored 90 EE FE FF; "ABCDE" is cut to the
  // capacity 3, so the length byte reads 3.
  const uint8_t expected[16] = {0x34, 0x12, 0xFE, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
                                0x90, 0xEE, 0xFE, 0xFF, 3,    'A',  'B',  'C'};
  EXPECT_EQ(std::memcmp(&r, expected, sizeof expected), 0);
  EXPECT_EQ(r.word, 0x1234);
  EXPECT_EQ(r.signed_word, -2);
  EXPECT_EQ(r.dword, 0x89ABCDEFu);
  EXPECT_EQ(r.signed_dword, -70000);
  EXPECT_EQ(r.name.text(), "ABC");
}

}  // namespace
}  // namespace pc
