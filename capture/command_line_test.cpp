#include "capture/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace oxcatch {
namespace {

using Kind = Action::Kind;

TEST(WordReader, SplitsAtBlanksOnlyAndUpperCasesLetters) {
  WordReader r("  /ansi/Com\tx  Ab\xe4z\rIGNORED");
  EXPECT_EQ(r.next(), "/ANSI/COM\tX");
  EXPECT_EQ(r.next(), "AB\xe4Z");
  EXPECT_EQ(r.next(), "");
}

TEST(WordReader, KeepsFirst64CharactersOfALongWord) {
  const std::string longWord(70, 'a');
  const std::string tail = longWord + " next";
  WordReader r(tail);
  EXPECT_EQ(r.next(), std::string(64, 'A'));
  EXPECT_EQ(r.next(), "NEXT");
}

TEST(WordReader, BackToMarkReadsTheWordAgain) {
  WordReader r("one   two");
  r.next();
  EXPECT_EQ(r.next(), "TWO");
  r.backToMark();
  EXPECT_EQ(r.next(), "TWO");
}

TEST(ParseTime, TableOfGoodAndBadTimes) {
  struct Case {
    const char* word;
    std::optional<uint32_t> ticks;
  };
  const Case cases[] = {
      {"10", 182},
      {"1:30", 1092 + 546},
      {"0:90", 1092 + 546},
      {"1:00:00", 65520},
      {"0", 0},
      {"007", 127},
      {"65536", 0},  // the seconds field wraps at 16 bits
      {"1:2:3", 65520 + 2 * 1092 + 54},
      {"32776:0:0", 32776u * 65520},
      {"", std::nullopt},
      {"10:", std::nullopt},
      {":10", std::nullopt},
      {"1::2", std::nullopt},
      {"1:2:3:4", std::nullopt},
      {"1a", std::nullopt},
      {"/ANSI", std::nullopt},
      {"-5", std::nullopt},
      // Beyond the signed 32-bit interval: refused rather than wrapped into the past.
      {"32777:0:0", std::nullopt},
      {"32776:0:8", std::nullopt},
      {"65535:65535:65535", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTime(c.word), c.ticks) << '"' << c.word << '"';
  }
}

Action plain(Kind kind) {
  Action a;
  a.kind = kind;
  return a;
}
Action key(uint8_t mask) {
  Action a = plain(Kind::kKey);
  a.key_mask = mask;
  return a;
}
Action fmt(uint8_t code) {
  Action a = plain(Kind::kFormat);
  a.format = code;
  return a;
}
Action timed(Kind kind, uint32_t ticks) {
  Action a = plain(kind);
  a.ticks = ticks;
  return a;
}
Action dir(std::string d) {
  Action a = plain(Kind::kDir);
  a.directory = std::move(d);
  return a;
}

TEST(ReadCommandLine, OptionsAreCaseBlindAndShortFormsWork) {
  const CommandLine cl = readCommandLine(" /ansi /ASC /ox /Com /ANS /ORNATEX /r /Reset /minmode");
  EXPECT_EQ(cl.ending, Ending::kEnd);
  const std::vector<Action> expected = {
      fmt(format::kAnsi),  fmt(format::kAscii), fmt(format::kNative),
      fmt(format::kCom),   fmt(format::kAnsi),  fmt(format::kNative),
      plain(Kind::kReset), plain(Kind::kReset), plain(Kind::kMinMode)};
  EXPECT_EQ(cl.actions, expected);
}

TEST(ReadCommandLine, KeyWordsAndTheirDefault) {
  struct Case {
    const char* tail;
    std::vector<Action> actions;
  };
  const Case cases[] = {
      {"/KEY", {key(0x05)}},
      {"/K /ANSI", {key(0x05), fmt(format::kAnsi)}},
      {"/KEY ALT CTRL", {key(0x0C)}},
      {"/key lshift rshift alt", {key(0x0B)}},
      {"/KEY RSHIFT /COM", {key(0x01), fmt(format::kCom)}},
      {"/KEY CTRL CTRL", {key(0x04)}},
  };
  for (const Case& c : cases) {
    const CommandLine cl = readCommandLine(c.tail);
    EXPECT_EQ(cl.ending, Ending::kEnd) << c.tail;
    EXPECT_EQ(cl.actions, c.actions) << c.tail;
  }
}

TEST(ReadCommandLine, UnknownKeyWordEndsWithThatWord) {
  const CommandLine cl = readCommandLine("/ANSI /KEY ALT shift /COM");
  EXPECT_EQ(cl.ending, Ending::kUnknownWord);
  EXPECT_EQ(cl.word, "SHIFT");
  EXPECT_EQ(cl.actions, std::vector<Action>{fmt(format::kAnsi)});
}

TEST(ReadCommandLine, TimesAndTheSlashWordTakenAsTime) {
  EXPECT_EQ(readCommandLine("/S 10").actions, std::vector<Action>{timed(Kind::kSingle, 182)});
  EXPECT_EQ(readCommandLine("/INTERVAL 1:30 /KEY ALT").actions,
            (std::vector<Action>{timed(Kind::kInterval, 1638), key(0x08)}));
  const CommandLine bad = readCommandLine("/COM /SINGLE /ANSI");
  EXPECT_EQ(bad.ending, Ending::kBadTime);
  EXPECT_EQ(bad.actions, std::vector<Action>{fmt(format::kCom)});
  EXPECT_EQ(readCommandLine("/I").ending, Ending::kBadTime);
}

TEST(ReadCommandLine, DirTakesTheNextWordWhateverItIs) {
  EXPECT_EQ(readCommandLine("/DIR c:\\pics").actions, std::vector<Action>{dir("C:\\PICS")});
  EXPECT_EQ(readCommandLine("/D /ANSI").actions, std::vector<Action>{dir("/ANSI")});
  EXPECT_EQ(readCommandLine("/ASCII /DIR").actions,
            (std::vector<Action>{fmt(format::kAscii), dir("")}));
}

TEST(ReadCommandLine, FirstUnknownWordAsksForHelpLaterOneIsReported) {
  EXPECT_EQ(readCommandLine("/?").ending, Ending::kHelp);
  EXPECT_EQ(readCommandLine("/ANSI/COM").ending, Ending::kHelp);
  const CommandLine later = readCommandLine("/ANSI /?");
  EXPECT_EQ(later.ending, Ending::kUnknownWord);
  EXPECT_EQ(later.word, "/?");
  EXPECT_EQ(later.actions, std::vector<Action>{fmt(format::kAnsi)});
}

TEST(ReadCommandLine, EmptyOrBlankTailHoldsNoOption) {
  EXPECT_TRUE(readCommandLine("").heldNoOption());
  EXPECT_TRUE(readCommandLine("    ").heldNoOption());
  EXPECT_FALSE(readCommandLine("/ANSI").heldNoOption());
  EXPECT_FALSE(readCommandLine("/KEY BAD").heldNoOption());
}

TEST(ReadCommandLine, UnloadEndsReading) {
  const CommandLine cl = readCommandLine("/ANSI /U /SINGLE bad");
  EXPECT_EQ(cl.ending, Ending::kEnd);
  EXPECT_EQ(cl.actions, (std::vector<Action>{fmt(format::kAnsi), plain(Kind::kUnload)}));
}

}  // namespace
}  // namespace oxcatch
