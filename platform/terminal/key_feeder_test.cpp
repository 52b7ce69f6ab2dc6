#include "platform/terminal/key_feeder.h"

#include <gtest/gtest.h>

namespace term {
namespace {

namespace scan = pc::scan;
namespace mod = pc::mod;
using Kind = KeyEvent::Kind;

PcInput P(uint8_t s, bool ext = false) {
  return {PcInput::Kind::kPress, s, ext};
}
PcInput R(uint8_t s, bool ext = false) {
  return {PcInput::Kind::kRelease, s, ext};
}
const PcInput kTurn{PcInput::Kind::kPause, 0, false};

KeyEvent stroke(uint8_t s, uint8_t mods, bool ext = false) {
  return {Kind::kStroke, {s, ext, mods}, false, 0};
}
KeyEvent down(uint8_t s, uint8_t mods = 0, bool known = false) {
  return {Kind::kDown, {s, false, mods}, known, 0};
}
KeyEvent up(uint8_t s) {
  return {Kind::kUp, {s, false, 0}, false, 0};
}

TEST(KeyFeeder, StrokeModifiersStayHeldUntilAKeyThatDoesNotWantThem) {
  KeyFeeder f;
  EXPECT_EQ(
      f.feed(stroke(scan::kA, mod::kCtrl | mod::kShift)),
      (std::vector<PcInput>{P(scan::kCtrl), P(scan::kLeftShift), kTurn, P(scan::kA), R(scan::kA)}));
  EXPECT_EQ(f.heldMods(), mod::kCtrl | mod::kShift);
  // A plain key lets them go first.
  EXPECT_EQ(f.feed(stroke(scan::kUp, 0, true)),
            (std::vector<PcInput>{R(scan::kCtrl), R(scan::kLeftShift), P(scan::kUp, true),
                                  R(scan::kUp, true)}));
  EXPECT_FALSE(f.lingering());
}

TEST(KeyFeeder, RepeatedStrokeStaysUnderOneModifierPress) {
  KeyFeeder f;
  EXPECT_EQ(f.feed(stroke(scan::kUp, mod::kCtrl, true)),
            (std::vector<PcInput>{P(scan::kCtrl), kTurn, P(scan::kUp, true), R(scan::kUp, true)}));
  EXPECT_FALSE(f.repeating());
  EXPECT_EQ(f.feed(stroke(scan::kUp, mod::kCtrl, true)),
            (std::vector<PcInput>{P(scan::kUp, true), R(scan::kUp, true)}));
  EXPECT_TRUE(f.repeating());
  EXPECT_EQ(f.releaseLingering(), (std::vector<PcInput>{R(scan::kCtrl)}));
  EXPECT_EQ(f.heldMods(), 0);
}

// Two chords in a row (Ctrl-Up then Ctrl-Down, as a keyboard set-up screen asks for them): the
// program sees Ctrl go up between them, so it takes the second as a chord of its own.
TEST(KeyFeeder, AnotherKeyOrChordEndsTheLingerAtOnce) {
  KeyFeeder f;
  f.feed(stroke(scan::kUp, mod::kCtrl, true));
  EXPECT_EQ(f.feed(stroke(scan::kDown, mod::kCtrl, true)),
            (std::vector<PcInput>{R(scan::kCtrl), kTurn, P(scan::kCtrl), kTurn,
                                  P(scan::kDown, true), R(scan::kDown, true)}));
  EXPECT_EQ(f.feed(stroke(scan::kDown, mod::kCtrl | mod::kAlt, true)),
            (std::vector<PcInput>{R(scan::kCtrl), kTurn, P(scan::kCtrl), P(scan::kAlt), kTurn,
                                  P(scan::kDown, true), R(scan::kDown, true)}));
  // A chord of shift keys alone (the fallback prefix's) starts from nothing held.
  EXPECT_EQ(f.feed(down(scan::kCtrl)),
            (std::vector<PcInput>{R(scan::kAlt), R(scan::kCtrl), kTurn, P(scan::kCtrl), kTurn}));
  EXPECT_FALSE(f.lingering());
}

TEST(KeyFeeder, PastedTextIsTypedWithoutTheShiftKeysOfTheShortcut) {
  KeyFeeder f;
  // Ctrl and Shift held for Ctrl+Shift+V, as kitty reports them.
  f.feed(down(scan::kCtrl));
  f.feed(down(scan::kLeftShift));
  auto text = [](uint8_t c) { return KeyEvent{Kind::kText, {}, false, c}; };
  EXPECT_EQ(f.feed(text('a')),
            (std::vector<PcInput>{R(scan::kCtrl), R(scan::kLeftShift), P(scan::kA), R(scan::kA)}));
  // Each character brings its own shift keys and lets them go at once, with no turn between.
  EXPECT_EQ(f.feed(text(')')), (std::vector<PcInput>{P(scan::kLeftShift), P(scan::k0), R(scan::k0),
                                                     R(scan::kLeftShift)}));
  EXPECT_EQ(f.feed(text('\r')), (std::vector<PcInput>{P(scan::kEnter), R(scan::kEnter)}));
  EXPECT_EQ(f.feed(text('\t')), (std::vector<PcInput>{P(scan::kTab), R(scan::kTab)}));
  // Other control characters are their Ctrl keys, a backspace and an escape too.
  const uint8_t h = pc::strokeForChar('h')->scan;
  EXPECT_EQ(f.feed(text(0x08)), (std::vector<PcInput>{P(scan::kCtrl), P(h), R(h), R(scan::kCtrl)}));
  EXPECT_EQ(f.feed(text(0x1B)), (std::vector<PcInput>{P(scan::kCtrl), P(scan::kLeftBracket),
                                                      R(scan::kLeftBracket), R(scan::kCtrl)}));
  EXPECT_EQ(f.feed(text(0xB0)), (std::vector<PcInput>{{PcInput::Kind::kStoreChar, 0xB0, false}}));
  // The shortcut's releases, when they come, find nothing to let go.
  EXPECT_TRUE(f.feed(up(scan::kLeftShift)).empty());
  EXPECT_EQ(f.heldMods(), 0);
}

TEST(KeyFeeder, ReleaseOfAKeyThePcNeverSawDownIsDropped) {
  KeyFeeder f;
  EXPECT_TRUE(f.feed(up(scan::kA)).empty());
  EXPECT_EQ(f.feed(down(scan::kA)), (std::vector<PcInput>{P(scan::kA)}));
  EXPECT_EQ(f.feed(up(scan::kA)), (std::vector<PcInput>{R(scan::kA)}));
  EXPECT_TRUE(f.feed(up(scan::kA)).empty());
}

TEST(KeyFeeder, StrokeLeavesModifiersTheUserHoldsDown) {
  KeyFeeder f;
  EXPECT_EQ(f.feed(down(scan::kCtrl)), (std::vector<PcInput>{P(scan::kCtrl), kTurn}));
  EXPECT_EQ(f.feed(down(scan::kRightShift)), (std::vector<PcInput>{P(scan::kRightShift), kTurn}));
  // A Shift stroke is satisfied by the right Shift already down.
  EXPECT_EQ(f.feed(stroke(scan::kA, mod::kCtrl | mod::kShift)),
            (std::vector<PcInput>{P(scan::kA), R(scan::kA)}));
  EXPECT_EQ(f.heldMods(), mod::kCtrl | mod::kRightShift);
  EXPECT_EQ(f.releaseAll(), (std::vector<PcInput>{R(scan::kCtrl), R(scan::kRightShift)}));
}

TEST(KeyFeeder, KittyPressPutsShiftKeysRightFirst) {
  KeyFeeder f;
  // The Ctrl press was lost (held before the program started): the PC gets it now.
  EXPECT_EQ(f.feed(down(scan::kA, mod::kCtrl, true)),
            (std::vector<PcInput>{P(scan::kCtrl), P(scan::kA), kTurn}));
  EXPECT_EQ(f.feed(up(scan::kA)), (std::vector<PcInput>{R(scan::kA)}));
  // The Ctrl release was lost: the next press without Ctrl lets it go.
  EXPECT_EQ(f.feed(down(scan::kZ, 0, true)), (std::vector<PcInput>{R(scan::kCtrl), P(scan::kZ)}));
}

TEST(KeyFeeder, ModifierRepeatsAndStrayReleasesDoNotReachThePc) {
  KeyFeeder f;
  EXPECT_EQ(f.feed(down(scan::kAlt)), (std::vector<PcInput>{P(scan::kAlt), kTurn}));
  EXPECT_TRUE(f.feed(down(scan::kAlt)).empty());
  EXPECT_EQ(f.feed(up(scan::kAlt)).size(), 1u);
  EXPECT_TRUE(f.feed(up(scan::kAlt)).empty());
  // An ordinary key repeats as a PC's typematic does.
  EXPECT_EQ(f.feed(down(scan::kA)).size(), 1u);
  EXPECT_EQ(f.feed(down(scan::kA)).size(), 1u);
}

TEST(KeyFeeder, CharacterWithoutKeyIsStoredDirectly) {
  KeyFeeder f;
  EXPECT_EQ(f.feed({Kind::kChar, {}, false, 0x82}),
            (std::vector<PcInput>{{PcInput::Kind::kStoreChar, 0x82, false}}));
}

}  // namespace
}  // namespace term
