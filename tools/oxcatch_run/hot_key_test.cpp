// The keys a user types under oxcatch-run, in each encoding a terminal may send them, and what
// reaches the command.
#include "tools/oxcatch_run/hot_key.h"

#include <gtest/gtest.h>

namespace oxcatch_run {
namespace {

// The actions as one text: what the command gets, with {capture} and {help} where they come.
std::string actionsOf(HotKeys& keys, const std::vector<std::string>& reads) {
  // Every read goes to the same HotKeys in turn, so a prefix that is waiting at the end of one
  // read carries into the next, as in the "C too" case where Ctrl-] and C come in separate reads.
  std::string out;
  for (const std::string& read : reads) {
    for (const HotKeys::Action& a : keys.read(read)) {
      // Sent bytes are appended as they are, and the other actions become markers, so one string
      // shows both what the command gets and where each action comes in among those bytes.
      switch (a.kind) {
        case HotKeys::Action::Kind::kSend:
          out += a.bytes;
          break;
        case HotKeys::Action::Kind::kCapture:
          out += "{capture}";
          break;
        case HotKeys::Action::Kind::kHelp:
          out += "{help}";
          break;
      }
    }
  }
  return out;
}

// The mask's low four bits pick the digit: mask 5 makes it '5', and mask 0x0C makes it 'c'. So in
// "another mask's digit" only c captures, and the 5 goes to the command after the prefix, giving
// "\x1d5".
TEST(HotKeys, ThePrefixWorksInEveryEncodingAndTwiceSendsItAsTyped) {
  // All three encode Ctrl-]: the byte 0x1D, modifyOtherKeys 27;5;93~, and CSI u 93;5u. Here 93 is
  // ']' and 5 is 1 plus the Ctrl bit 4. In the Caps Lock case, 69 is 1 + 4 + 64, and the lock bit
  // is masked off.
  const std::string kRaw = "\x1d", kOther = "\x1b[27;5;93~", kKitty = "\x1b[93;5u";
  const struct {
    const char* what;
    std::string prefix;  // --prefix, or empty for Ctrl-]
    uint8_t mask;
    std::vector<std::string> reads;
    std::string result;
  } cases[] = {
      {"control byte and the mask's digit", "", 5, {kRaw + "5"}, "{capture}"},
      {"c captures whatever the mask", "", 5, {kRaw + "c"}, "{capture}"},
      {"C too", "", 0x0C, {kRaw, "C"}, "{capture}"},
      {"another mask's digit",
       "",
       0x0C,
       {kRaw + "c", kRaw + "5"},
       "{capture}\x1d"
       "5"},
      {"modifyOtherKeys", "", 5, {kOther + "5"}, "{capture}"},
      {"kitty", "", 5, {kKitty + "c"}, "{capture}"},
      {"kitty, Caps Lock on", "", 5, {"\x1b[93;69uc"}, "{capture}"},
      {"kitty releases of the keys taken are swallowed",
       "",
       5,
       {kKitty, "\x1b[93;5:3u", "\x1b[99u", "\x1b[99;1:3u", "\x1b[97;1:3u"},
       "{capture}\x1b[97;1:3u"},
      {"prefix twice, control byte", "", 5, {kRaw + kRaw}, kRaw},
      {"prefix twice, modifyOtherKeys", "", 5, {kOther + kOther}, kOther},
      {"prefix twice, kitty", "", 5, {kKitty, kKitty}, kKitty},
      {"? shows the help", "", 5, {kRaw + "?"}, "{help}"},
      {"? as kitty's shifted key", "", 5, {kKitty + "\x1b[47:63;2u"}, "{help}"},
      {"another key goes with the prefix", "", 5, {kKitty + "x"}, kKitty + "x"},
      {"other keys pass", "", 5, {"ab\x1b[A\x1b[97;5u\x1b[5;5~"}, "ab\x1b[A\x1b[97;5u\x1b[5;5~"},
      {"--prefix C-a",
       "C-a",
       5,
       {"\x01"
        "c",
        "\x1b[97;5uc"},
       "{capture}{capture}"},
      {"--prefix C-a leaves Ctrl-] alone", "C-a", 5, {kRaw + "c"}, kRaw + "c"},
      {"--prefix C-g twice",
       "^G",
       5,
       {"\x07\x07", "\x1b[27;5;103~\x1b[27;5;103~"},
       "\x07\x1b[27;5;103~"},
  };
  // Each case gets a fresh HotKeys; a default ControlKey is Ctrl-]. Checking waiting() afterwards
  // proves that no case ends with a prefix still held back.
  for (const auto& c : cases) {
    ControlKey prefix;
    if (!c.prefix.empty()) prefix = *readControlKey(c.prefix);
    HotKeys keys(prefix, c.mask);
    EXPECT_EQ(actionsOf(keys, c.reads), c.result) << c.what;
    EXPECT_FALSE(keys.waiting()) << c.what;
  }
}

TEST(HotKeys, OnlyControlKeysThatTerminalsSendCanBeThePrefix) {
  const struct {
    const char* name;
    char byte;  // 0: not a prefix
    char32_t code;
  } cases[] = {{"C-a", 0x01, U'a'},   {"^G", 0x07, U'g'}, {"Ctrl-]", 0x1D, U']'},
               {"C-\\", 0x1C, U'\\'}, {"C-[", 0, 0},      {"C-1", 0, 0},
               {"a", 0, 0},           {"C-ab", 0, 0},     {"", 0, 0}};
  for (const auto& c : cases) {
    const auto key = readControlKey(c.name);
    EXPECT_EQ(key.has_value(), c.byte != 0) << c.name;
    if (key && c.byte) {
      EXPECT_EQ(key->byte, c.byte) << c.name;
      EXPECT_EQ(key->code, c.code) << c.name;
    }
  }
  // With mask 0x0C the digit is 'c', so help names no second key; with mask 5 it adds "or Ctrl-]
  // 5".
  EXPECT_EQ(HotKeys(*readControlKey("C-a"), 0x0C).help(),
            "Ctrl-A c: capture the screen   Ctrl-A Ctrl-A: send Ctrl-A   Ctrl-A ?: this help");
  EXPECT_EQ(HotKeys(ControlKey{}, 5).help(),
            "Ctrl-] c or Ctrl-] 5: capture the screen   Ctrl-] Ctrl-]: send Ctrl-]   Ctrl-] ?: "
            "this help");
}

}  // namespace
}  // namespace oxcatch_run
