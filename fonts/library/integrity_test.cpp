/*
 * Drives CheckSymbolData through the platform harness. Each case builds font 1 of a fresh Library
 * from a Font description and runs the check in a simulated process. Every wait for a key is
 * answered from a string, and the screen and the 1000 Hz tones are recorded at each wait. After
 * the first check the state is snapshotted, the changed flag is cleared and the check runs again,
 * so a case can show its result holds. Table cases pin the repair and the questions for one kind
 * of damage each, report cases pin whole screens and alarm counts, and two seeded random sweeps
 * check the limits for all-yes and all-no answers.
 */
#include "fonts/library/integrity.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fonts/console/kit.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

using Bytes = std::vector<uint8_t>;
using Offsets = std::map<uint8_t, int16_t>;

// A loaded font as a file may hold it: data, offsets and the data size its header states.
struct Font {
  Bytes data;
  Offsets offsets;
  int declared_size = -1;  // the data's length unless set
  int entry_size = -1;     // of the font's directory entry; the declared size unless set

  // The size the header is given: declared_size when set, else the data length, narrowed to 16
  // bits; with 4 data bytes and declared_size 300 the header states 300 though only 4 bytes are
  // copied in.
  uint16_t size() const {
    return static_cast<uint16_t>(declared_size < 0 ? data.size() : declared_size);
  }
};

// The parts of a Library the cases compare, as Snapshot takes them.
struct State {
  FontHeader header{};
  Bytes data;
  uint16_t entry_size = 0;
  bool changed = false;
};

// Copies only as many data bytes as the header states, capped at kDataBufferSize so a stated size
// beyond the buffer cannot read past it; bytes behind the stated size are never compared.
State Snapshot(const Library& lib) {
  return {lib.header,
          Bytes(lib.data.begin(),
                lib.data.begin() + std::min<size_t>(lib.header.dataSize(), kDataBufferSize)),
          lib.entry(1).data_size, lib.changed};
}

// What the user saw at each question, and the font afterwards.
struct CheckRun {
  std::vector<std::string> screens;  // the screen at each wait for a key
  std::vector<size_t> alarm_tones;   // the 1000 Hz tones sounded before each wait
  State after;
  State checked_again;  // after a second check on the result, with the changed flag cleared
};

constexpr uint32_t kAlarmHz = 1000;

// Loads `font` as font 1 of a fresh OXFONTS state, runs the check and answers every wait for a
// key with the next of `answers` (Y once they run out); then checks the result once more.
CheckRun RunCheck(const Font& font, const std::string& answers) {
  CheckRun run;
  pc::Harness h;
  h.start(pc::Program{"CHECK", 0x20000, [&](pc::Process& p) {
                        auto lib = std::make_unique<Library>(p);
                        ConsoleStartup(lib->kit);
                        lib->header = NewFontHeader("TEST", kBlockFont, kDefaultSpacing);
                        // Every offset is set as given, negative ones and ones past the data
                        // included; symbols absent from the map keep what NewFontHeader gave them.
                        for (auto [c, offset] : font.offsets) lib->header.setOffset(c, offset);
                        std::copy(font.data.begin(), font.data.end(), lib->data.begin());
                        // The stated size may differ from the bytes copied in, so a case can state
                        // more or less data than it holds.
                        lib->header.setDataSize(font.size());
                        lib->font_count = 1;
                        lib->current_font = 1;
                        // The entry size defaults to the stated size, so the two start out
                        // disagreeing only in cases that set entry_size.
                        lib->entry(1) = {"TEST", kFirstFontPosition,
                                         font.entry_size < 0
                                             ? font.size()
                                             : static_cast<uint16_t>(font.entry_size)};
                        CheckSymbolData(*lib);
                        run.after = Snapshot(*lib);
                        // Cleared so that the flag after the second check is set only if that
                        // check itself changed something.
                        lib->changed = false;
                        // The marker lands in screens between the first check's waits and the
                        // second's; FirstCheckScreens cuts the list there, and the random tests
                        // expect it to be last.
                        run.screens.push_back("second check");
                        CheckSymbolData(*lib);
                        run.checked_again = Snapshot(*lib);
                        return 0;
                      }});
  size_t next = 0;
  // The guard of 500 waits stops a check that keeps asking; EXPECT_FALSE(h.running()) below then
  // fails the case instead of hanging it.
  for (int guard = 0; h.running() && guard < 500; ++guard) {
    run.screens.push_back(h.screen());
    size_t alarm = 0;
    // Counts only the tones at the alarm pitch among those the harness reports at this wait.
    for (const auto& t : h.tones()) alarm += t.hz == kAlarmHz;
    run.alarm_tones.push_back(alarm);
    // One key per wait; once the answers run out every further wait gets Y, so an empty string
    // answers yes to everything.
    h.type(std::string(1, next < answers.size() ? answers[next++] : 'Y'));
  }
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.failure(), "");
  return run;
}

// The screens shown before the second check started.
std::vector<std::string> FirstCheckScreens(const CheckRun& run) {
  std::vector<std::string> out;
  for (const auto& s : run.screens) {
    if (s == "second check") break;
    out.push_back(s);
  }
  return out;
}

// Two bytes of value 1 and then the given rows; Symbol({'A', 0}) is the 4 bytes 1, 1, 'A', 0, so
// in a Join of such symbols the second starts at offset 4.
Bytes Symbol(std::initializer_list<uint8_t> rows) {
  Bytes s{1, 1};
  s.insert(s.end(), rows);
  return s;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct CheckCase {
  const char* name;
  Font font;
  std::string answers;
  std::vector<std::string> shown;  // a text of each screen that waited for a key, in order
  Bytes data;
  Offsets offsets;
  // The flag expected after the first check; the length of data is also the expected directory
  // entry size.
  bool changed;
};

class CheckDamagedData : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckDamagedData, RepairsWhatItMayAndAsksTheRest) {
  const CheckCase& c = GetParam();
  CheckRun run = RunCheck(c.font, c.answers);
  std::vector<std::string> screens = FirstCheckScreens(run);
  // Counts are compared first, so a missing or extra question fails before any text is matched.
  ASSERT_EQ(screens.size(), c.shown.size());
  for (size_t i = 0; i < screens.size(); ++i) {
    // Each expected text need only appear somewhere on its screen.
    EXPECT_NE(screens[i].find(c.shown[i]), std::string::npos)
        << "expected \"" << c.shown[i] << "\" on\n"
        << screens[i];
  }
  EXPECT_EQ(run.after.data, c.data);
  // Every case expects the directory entry to end equal to the repaired data length.
  EXPECT_EQ(run.after.entry_size, c.data.size());
  for (auto [ch, offset] : c.offsets) EXPECT_EQ(run.after.header.offset(ch), offset) << ch;
  EXPECT_EQ(run.after.changed, c.changed);
}

const Bytes kA = Symbol({'A', 0});
const Bytes kB = Symbol({'B', 0});
const Bytes kC = Symbol({'C', 0});
const Bytes kJunk = Symbol({'j', 0});
// Matched as a substring, so it must agree character for character with the check's report.
const std::string kSizeMessage = "Inconsistancy with symbol data buffer size corrected.";

// A symbol of `length` bytes, all 'x' up to a final zero, without the two leading bytes Symbol
// adds.
Bytes LongSymbol(size_t length) {
  Bytes s(length, 'x');
  s.back() = 0;
  return s;
}

// Truncates and zeroes the last kept byte; Cut(LongSymbol(400), 375) is 374 'x' followed by a
// zero.
Bytes Cut(Bytes b, size_t length) {
  b.resize(length);
  b.back() = 0;
  return b;
}

// Worked numbers: with kA at 0 and kJunk at 4, C's offset 8 becomes 4 once those 4 bytes go;
// offset 3 falls inside the 5-byte symbol 1, 1, 'A', 'B', 0, so b is affected; a 400-byte symbol
// keeps 375 bytes and the other 25 are offered as unused at offset 375; data of exactly
// kMaxDataSize without a terminator gets its last byte zeroed rather than growing. Cases that only
// report answer with a space.
INSTANTIATE_TEST_SUITE_P(
    Fonts, CheckDamagedData,
    ::testing::Values(CheckCase{"SoundDataWithSharedOffsetsPassesSilently",
                                {Join({kA, kB}), {{'A', 0}, {'a', 0}, {'B', 4}}},
                                "",
                                {},
                                Join({kA, kB}),
                                {{'A', 0}, {'a', 0}, {'B', 4}},
                                false},
                      CheckCase{
                          "FontWithoutSymbolsOrDataPassesSilently", {}, "", {}, {}, {}, false},
                      CheckCase{"DataThatNoSymbolUsesIsDropped",
                                {Bytes(300, 'x'), {}},
                                " ",
                                {kSizeMessage},
                                {},
                                {},
                                true},
                      CheckCase{"UnterminatedLastSymbolGetsATerminatorBehindTheData",
                                {Join({kA, {1, 1, 'B'}}), {{'A', 0}, {'B', 4}}},
                                " ",
                                {kSizeMessage},
                                Join({kA, kB}),
                                {{'A', 0}, {'B', 4}},
                                true},
                      CheckCase{"DirectoryEntryOfAnotherSizeIsCorrected",
                                {kA, {{'A', 0}}, -1, 300},
                                " ",
                                {kSizeMessage},
                                kA,
                                {{'A', 0}},
                                true},
                      CheckCase{"UnusedAreaIsRemovedOnYesAndTheOffsetsBehindDrop",
                                {Join({kA, kJunk, kC}), {{'A', 0}, {'C', 8}}},
                                "Y",
                                {"Warning: Unused area found at offset 4.  Remove? (Y/N)"},
                                Join({kA, kC}),
                                {{'A', 0}, {'C', 4}},
                                true},
                      CheckCase{"UnusedAreaStaysOnNo",
                                {Join({kA, kJunk, kC}), {{'A', 0}, {'C', 8}}},
                                "N",
                                {"Warning: Unused area found at offset 4.  Remove? (Y/N)"},
                                Join({kA, kJunk, kC}),
                                {{'A', 0}, {'C', 8}},
                                false},
                      CheckCase{"UnterminatedUnusedTailIsRemovedWhole",
                                {Join({kA, {1, 1, 'j', 'j'}}), {{'A', 0}}},
                                "Y",
                                {"Warning: Unused area found at offset 4.  Remove? (Y/N)"},
                                kA,
                                {{'A', 0}},
                                true},
                      CheckCase{"OffsetIntoTheMiddleOfASymbolIsAffectedAndUndefinedOnYes",
                                {Symbol({'A', 'B', 0}), {{'A', 0}, {'b', 3}}},
                                "Y",
                                {"The following symbols were affected: b"},
                                Symbol({'A', 'B', 0}),
                                {{'A', 0}, {'b', kNoSymbol}},
                                true},
                      CheckCase{"AffectedSymbolStaysOnNo",
                                {Symbol({'A', 'B', 0}), {{'A', 0}, {'b', 3}}},
                                "N",
                                {"Delete these symbols to restore file integrity? (Y/N)"},
                                Symbol({'A', 'B', 0}),
                                {{'A', 0}, {'b', 3}},
                                true},
                      CheckCase{"SymbolOf400BytesIsCutTo375AndTheRestOffered",
                                {LongSymbol(400), {{'A', 0}}},
                                "Y",
                                {"Warning: Unused area found at offset 375.  Remove? (Y/N)"},
                                Cut(LongSymbol(400), 375),
                                {{'A', 0}},
                                true},
                      CheckCase{"OffsetEqualToTheDataSizeIsAffectedNotCorrupt",
                                {kA, {{'A', 0}, {'B', 4}}},
                                "Y",
                                {"The following symbols were affected: B"},
                                kA,
                                {{'A', 0}, {'B', kNoSymbol}},
                                true},
                      CheckCase{"CorruptOffsetsAreUndefinedOnYes",
                                {kA, {{'A', 0}, {'B', 100}, {'C', -5}}},
                                "YY",
                                {"Symbol \"B\" has corrupt offset.  Remove? (Y/N)",
                                 "Symbol \"C\" has corrupt offset.  Remove? (Y/N)"},
                                kA,
                                {{'A', 0}, {'B', kNoSymbol}, {'C', kNoSymbol}},
                                true},
                      CheckCase{"CorruptOffsetKeptOnNoIsListedAsAffected",
                                {kA, {{'A', 0}, {'B', 100}}},
                                "NN",
                                {"Symbol \"B\" has corrupt offset.  Remove? (Y/N)",
                                 "The following symbols were affected: B"},
                                kA,
                                {{'A', 0}, {'B', 100}},
                                true},
                      CheckCase{"FullDataWithoutAFinalTerminatorDoesNotOutgrowTheLimit",
                                {Join({kA, Bytes(kMaxDataSize - 4, 'j')}), {{'A', 0}}},
                                "N",
                                {"Warning: Unused area found at offset 4.  Remove? (Y/N)"},
                                Cut(Join({kA, Bytes(kMaxDataSize - 4, 'j')}), kMaxDataSize),
                                {{'A', 0}},
                                true}),
    [](const auto& test) { return std::string(test.param.name); });

// The reports that clear the screen come after the alarm, line by line as the user reads them;
// the questions on the message line sound nothing.
struct ReportCase {
  const char* name;
  Font font;
  std::string screen;  // the first screen that waits for a key
  size_t alarm_tones;
};

class CheckReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CheckReport, ShowsItsLinesAfterTheAlarm) {
  const ReportCase& c = GetParam();
  // Only screens[0] and its tone count are compared, so the answer N just ends the run.
  CheckRun run = RunCheck(c.font, "N");
  ASSERT_FALSE(run.screens.empty());
  EXPECT_EQ(run.screens[0], c.screen);
  EXPECT_EQ(run.alarm_tones[0], c.alarm_tones);
}

// Each expected screen is 25 newline-ended rows: the affected report's 5 rows plus 20 blank, the
// size report's 1 plus 24, and the question after 23 blank rows with one more behind it, which
// puts it on row 24. The reports expect 4 alarm tones at their wait, the question none. In the
// first case b at 3 and c at 4 both point inside the 7-byte symbol.
INSTANTIATE_TEST_SUITE_P(
    Fonts, CheckReport,
    ::testing::Values(ReportCase{"AffectedSymbols",
                                 {Symbol({'A', 'B', 'C', 'D', 0}), {{'A', 0}, {'b', 3}, {'c', 4}}},
                                 "Corrupt symbol data has been detected.\n\n"
                                 "The following symbols were affected: bc\n\n"
                                 "Delete these symbols to restore file integrity? (Y/N)\n" +
                                     std::string(20, '\n'),
                                 4},
                      ReportCase{"SizeCorrected",
                                 {Join({kA, {1, 1, 'B'}}), {{'A', 0}, {'B', 4}}},
                                 "Inconsistancy with symbol data buffer size corrected.\n" +
                                     std::string(24, '\n'),
                                 4},
                      ReportCase{"CorruptOffsetQuestion",
                                 {kA, {{'A', 0}, {'B', 99}}},
                                 std::string(23, '\n') +
                                     "Symbol \"B\" has corrupt offset.  Remove? (Y/N)\n\n",
                                 0}),
    [](const auto& test) { return std::string(test.param.name); });

// A font of random symbols made of the bytes that mean something, then damaged at random: bytes
// overwritten, offsets moved anywhere near the data, the stated size changed, the data cut.
Font DamagedFont(std::mt19937& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // The byte values the symbols and the overwrites draw from; zero is among them, so a body byte
  // or an overwrite can end a symbol early.
  const uint8_t interesting[] = {0x00, 0x0D, 0x26, 0xFF, 'x'};
  Font font;
  // Symbols are spaced 1 to 9 codes apart, and each gets the data length so far as its offset, so
  // before damage the symbols lie end to end.
  for (int c = kFirstSymbol; c <= kLastSymbol; c += pick(1, 9)) {
    font.offsets[static_cast<uint8_t>(c)] = static_cast<int16_t>(font.data.size());
    Bytes s = Symbol({});
    for (int n = pick(1, 40); n > 0; --n) s.push_back(interesting[pick(0, 4)]);
    s.push_back(0);
    font.data.insert(font.data.end(), s.begin(), s.end());
  }
  // One to six damages in random order; an overwrite does nothing on empty data.
  for (int n = pick(1, 6); n > 0; --n) {
    switch (pick(0, 3)) {
      case 0:
        if (font.data.empty()) break;
        font.data[pick(0, static_cast<int>(font.data.size()) - 1)] = interesting[pick(0, 4)];
        break;
      case 1:
        // Moves one offset to anywhere from 40 bytes before the start to 40 past the end.
        font.offsets[static_cast<uint8_t>(pick(kFirstSymbol, kLastSymbol))] =
            static_cast<int16_t>(pick(-40, static_cast<int>(font.data.size()) + 40));
        break;
      case 2:
        // entry_size stays unset, so the directory entry starts equal to this stated size.
        font.declared_size = pick(0, static_cast<int>(font.data.size()) + 40);
        break;
      default:
        // Any length down to zero, leaving offsets that may now point past the data.
        font.data.resize(pick(0, static_cast<int>(font.data.size())));
        break;
    }
  }
  return font;
}

// Whatever the bytes, the check ends; once every question is answered Y the font is sound, and
// a second check finds nothing to do.
TEST(CheckSymbolData, AnyDamageAnsweredWithYesLeavesASoundFont) {
  // A fixed seed, so a failing round repeats with the same fonts.
  std::mt19937 random(1987);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CheckRun run = RunCheck(DamagedFont(random), "");
    const State& s = run.after;
    EXPECT_LE(s.header.dataSize(), kMaxDataSize);
    EXPECT_EQ(s.entry_size, s.header.dataSize());
    // The second check must leave the data as it was, leave the cleared flag clear and never wait
    // for a key, so the marker is the last screen.
    EXPECT_EQ(run.checked_again.data, s.data);
    EXPECT_FALSE(run.checked_again.changed);
    EXPECT_EQ(run.screens.back(), "second check") << "the second check asked something";
  }
}

TEST(CheckSymbolData, AnyDamageAnsweredWithNoStaysWithinTheLimits) {
  std::mt19937 random(2026);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // 500 N answers match the loop's guard of 500 waits, so every wait gets N; since declining
    // leaves damage in place, only the size limits are checked.
    CheckRun run = RunCheck(DamagedFont(random), std::string(500, 'N'));
    EXPECT_LE(run.after.header.dataSize(), kMaxDataSize);
    EXPECT_EQ(run.after.entry_size, run.after.header.dataSize());
  }
}

}  // namespace
}  // namespace oxfonts
