/*
 * Tests for decodeKeys. Each test builds input bytes and a DecodeContext, decodes them in one
 * call, and compares the returned events with KeyEvents built by the small helpers below. Most
 * tests also require that every byte is consumed. The timeout tests and the waiting-prefix tests
 * instead check how many bytes are held back. Between them, the tests cover the xterm, rxvt, st,
 * Linux console and kitty key forms, text in a one-byte locale and in UTF-8, the escape timeout,
 * the Ctrl-] prefix, and bracketed pastes.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/charset.h"

namespace term {
namespace {

namespace scan = pc::scan;
namespace mod = pc::mod;
using Kind = KeyEvent::Kind;

// A whole stroke with the second Stroke field false. G below sets that field true, the form that
// arrows, Home, Ins, keypad / and keypad Enter take in these expectations. mods_known is false and
// ch is 0.
KeyEvent S(uint8_t s, uint8_t mods = 0) {
  return {Kind::kStroke, {s, false, mods}, false, 0};
}
KeyEvent G(uint8_t s, uint8_t mods = 0) {
  return {Kind::kStroke, {s, true, mods}, false, 0};
}
// A kitty press. mods_known is true, because the header says a kDown then carries the terminal's
// full modifier state. The third argument marks the grey keys, such as right Ctrl and right Alt.
KeyEvent Down(uint8_t s, uint8_t mods = 0, bool ext = false) {
  return {Kind::kDown, {s, ext, mods}, true, 0};
}
// A kitty release. Its mods are always 0 and mods_known is false, so the expected Up never carries
// modifiers.
KeyEvent Up(uint8_t s, bool ext = false) {
  return {Kind::kUp, {s, ext, 0}, false, 0};
}
// A press or release from the prefix's shift mask. Unlike Down, mods stay 0 and mods_known is
// false, so a chord and a kitty report of the same key compare unequal.
KeyEvent Chord(Kind k, uint8_t s) {
  return {k, {s, false, 0}, false, 0};
}
// A kChar event. The key is left default and only ch holds the code page 437 character.
KeyEvent Ch(uint8_t c) {
  return {Kind::kChar, {}, false, c};
}

// The key that types a character unshifted or shifted: the layout names these keys once.
uint8_t keyOf(char c) {
  // Only the scan code is kept, so 'c' and 'C' give the same key, and a test adds Shift itself.
  // The result is dereferenced, so the argument must be a character the layout types.
  return pc::strokeForChar(static_cast<uint8_t>(c))->scan;
}

// One decoding case: a label for failure messages, the input bytes, and the exact event list
// expected.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<KeyEvent> expect;
};

// Each case is decoded alone from a fresh start with the same context. Because the consumed count
// must equal the input size, no case here may end in an unfinished sequence or a waiting prefix.
void expectDecodes(const std::vector<Case>& cases, const DecodeContext& ctx) {
  for (const Case& c : cases) {
    const Decoded d = decodeKeys(c.bytes, ctx);
    EXPECT_EQ(d.events, c.expect) << c.what;
    EXPECT_EQ(d.consumed, c.bytes.size()) << c.what;
  }
}

// The default context is UTF-8 with no time passed, no kitty events and no console modifiers. Some
// cases show rules beyond the tables: Esc before a key or sequence adds Alt, CSI u without kitty
// events gives a whole stroke rather than a press, and a paste end mark outside a paste gives no
// event.
TEST(KeyDecoder, XtermSequencesBecomePcStrokes) {
  expectDecodes(
      {
          {"letter", "a", {S(scan::kA)}},
          {"capital", "A", {S(scan::kA, mod::kShift)}},
          {"digit and punctuation", "1!", {S(scan::k1), S(scan::k1, mod::kShift)}},
          {"Enter", "\r", {S(scan::kEnter)}},
          {"Backspace as DEL", "\x7f", {S(scan::kBackspace)}},
          {"Tab", "\t", {S(scan::kTab)}},
          {"Shift-Tab", "\x1b[Z", {S(scan::kTab, mod::kShift)}},
          {"Ctrl-A", "\x01", {S(scan::kA, mod::kCtrl)}},
          {"Ctrl-Z", "\x1a", {S(scan::kZ, mod::kCtrl)}},
          {"Ctrl-2", std::string(1, '\0'), {S(scan::k2, mod::kCtrl)}},
          {"arrows",
           "\x1b[A\x1b[B\x1b[C\x1b[D",
           {G(scan::kUp), G(scan::kDown), G(scan::kRight), G(scan::kLeft)}},
          {"application cursor keys", "\x1bOA\x1bOH", {G(scan::kUp), G(scan::kHome)}},
          {"Home End", "\x1b[H\x1b[F", {G(scan::kHome), G(scan::kEnd)}},
          {"Ins Del PgUp PgDn",
           "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
           {G(scan::kIns), G(scan::kDel), G(scan::kPgUp), G(scan::kPgDn)}},
          {"Ctrl-arrows",
           "\x1b[1;5A\x1b[1;5D",
           {G(scan::kUp, mod::kCtrl), G(scan::kLeft, mod::kCtrl)}},
          {"Alt-Left", "\x1b[1;3D", {G(scan::kLeft, mod::kAlt)}},
          {"Ctrl-Home Ctrl-End",
           "\x1b[1;5H\x1b[1;5F",
           {G(scan::kHome, mod::kCtrl), G(scan::kEnd, mod::kCtrl)}},
          {"Ctrl-PgUp Ctrl-PgDn",
           "\x1b[5;5~\x1b[6;5~",
           {G(scan::kPgUp, mod::kCtrl), G(scan::kPgDn, mod::kCtrl)}},
          {"F1-F4",
           "\x1bOP\x1bOQ\x1bOR\x1bOS",
           {S(scan::fKey(1)), S(scan::fKey(2)), S(scan::fKey(3)), S(scan::fKey(4))}},
          {"F5-F12",
           "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
           {S(scan::fKey(5)), S(scan::fKey(6)), S(scan::fKey(10)), S(scan::fKey(11)),
            S(scan::fKey(12))}},
          {"Shift-F1 Ctrl-F3",
           "\x1b[1;2P\x1b[1;5R",
           {S(scan::fKey(1), mod::kShift), S(scan::fKey(3), mod::kCtrl)}},
          {"Ctrl-F5 Alt-F10 Ctrl-Shift-F12",
           "\x1b[15;5~\x1b[21;3~\x1b[24;6~",
           {S(scan::fKey(5), mod::kCtrl), S(scan::fKey(10), mod::kAlt),
            S(scan::fKey(12), mod::kCtrl | mod::kShift)}},
          {"Alt-letters as Esc prefix",
           "\x1bx\x1b"
           "C",
           {S(keyOf('x'), mod::kAlt), S(keyOf('c'), mod::kAlt | mod::kShift)}},
          {"Alt-digit",
           "\x1b"
           "1",
           {S(scan::k1, mod::kAlt)}},
          {"Alt-Up as Esc before the sequence", "\x1b\x1b[A", {G(scan::kUp, mod::kAlt)}},
          {"modifyOtherKeys Ctrl-1", "\x1b[27;5;49~", {S(scan::k1, mod::kCtrl)}},
          {"modifyOtherKeys Ctrl-Shift-A",
           "\x1b[27;6;65~",
           {S(scan::kA, mod::kCtrl | mod::kShift)}},
          {"CSI u without kitty events", "\x1b[104;3u", {S(keyOf('h'), mod::kAlt)}},
          {"several keys in one read", "ab\x1b[A", {S(scan::kA), S(keyOf('b')), G(scan::kUp)}},
          {"a stray paste end mark vanishes", "\x1b[201~a", {S(scan::kA)}},
      },
      {});
}

// The default context again. Control bytes map back to the PC key that produces them, not to a
// letter. For example, 1Eh is Ctrl-6 and 0Ah is Ctrl-Enter.
TEST(KeyDecoder, ControlBytesAreTheKeysThatTypeThemOnAPc) {
  // Ctrl alone: the BIOS makes 1Eh from Ctrl-6 and 1Fh from Ctrl-minus, Shift or not.
  expectDecodes(
      {
          {"Ctrl-6", "\x1e", {S(scan::k6, mod::kCtrl)}},
          {"Ctrl-minus", "\x1f", {S(scan::kMinus, mod::kCtrl)}},
          {"Ctrl-backslash", "\x1c", {S(scan::kBackslash, mod::kCtrl)}},
          {"Backspace as BS", "\x08", {S(scan::kBackspace)}},
          {"line feed is Ctrl-Enter", "\n", {S(scan::kEnter, mod::kCtrl)}},
      },
      {});
  // Every other control byte is the key the PC's own layout types it with.
  for (uint8_t c = 0; c < 0x20; ++c) {
    // Esc and the prefix byte are skipped because alone they wait for more bytes and would give no
    // event. Line feed is skipped because it is Ctrl-Enter, checked above, and not what
    // strokeForChar gives for it.
    if (c == 0x1B || c == kPrefixByte || c == '\n') continue;
    // Only the key is compared, not the kind, mods_known or ch.
    const Decoded d = decodeKeys(std::string(1, static_cast<char>(c)), {});
    ASSERT_EQ(d.events.size(), 1u) << int{c};
    EXPECT_EQ(d.events[0].key, *pc::strokeForChar(c)) << int{c};
  }
}

// rxvt marks modifiers in the last byte. $ is Shift, ^ is Ctrl and @ is both. A lowercase final
// letter after CSI is a Shift-arrow, and after SS3 it is a Ctrl-arrow. An Esc before any of these
// adds Alt on top.
TEST(KeyDecoder, RxvtModifiedKeysCarryTheirModifiers) {
  expectDecodes(
      {
          {"Shift-Ins Shift-Del",
           "\x1b[2$\x1b[3$",
           {G(scan::kIns, mod::kShift), G(scan::kDel, mod::kShift)}},
          {"Ctrl-PgUp Ctrl-Home",
           "\x1b[5^\x1b[7^",
           {G(scan::kPgUp, mod::kCtrl), G(scan::kHome, mod::kCtrl)}},
          {"Ctrl-F1 Ctrl-Shift-F2",
           "\x1b[11^\x1b[12@",
           {S(scan::fKey(1), mod::kCtrl), S(scan::fKey(2), mod::kCtrl | mod::kShift)}},
          {"Shift-Up Shift-Left",
           "\x1b[a\x1b[d",
           {G(scan::kUp, mod::kShift), G(scan::kLeft, mod::kShift)}},
          {"Ctrl-Up Ctrl-Right",
           "\x1bOa\x1bOc",
           {G(scan::kUp, mod::kCtrl), G(scan::kRight, mod::kCtrl)}},
          {"Alt-Ctrl-Down as Esc before it",
           "\x1b\x1bOb",
           {G(scan::kDown, mod::kCtrl | mod::kAlt)}},
          {"a key after the Shift-Ins", "\x1b[2$a", {G(scan::kIns, mod::kShift), S(scan::kA)}},
      },
      {});
}

// st sends Ins, Del and their Ctrl and Shift forms as screen-editing sequences unless the
// keypad is in application mode; the keypad in that mode sends SS3 forms, with xterm's
// modifiers before the letter.
TEST(KeyDecoder, StAndApplicationKeypadFormsBecomePcStrokes) {
  // With the default context these st sequences decode to keys rather than screen commands. For
  // example, CSI P is Del here, but it is F1 once kitty events are on (see below). Keypad / and
  // Enter come out grey; keypad +, - and * do not. In the SS3 keypad forms the digit is xterm's
  // modifier: 5 is Ctrl and 3 is Alt.
  expectDecodes(
      {
          {"st Ins and Del", "\x1b[4h\x1b[P", {G(scan::kIns), G(scan::kDel)}},
          {"st Shift-Ins and Shift-Del",
           "\x1b[4l\x1b[2K",
           {G(scan::kIns, mod::kShift), G(scan::kDel, mod::kShift)}},
          {"st Ctrl-End Ctrl-Ins Ctrl-Del",
           "\x1b[J\x1b[L\x1b[M",
           {G(scan::kEnd, mod::kCtrl), G(scan::kIns, mod::kCtrl), G(scan::kDel, mod::kCtrl)}},
          {"st Shift-Home Shift-End",
           "\x1b[2J\x1b[K",
           {G(scan::kHome, mod::kShift), G(scan::kEnd, mod::kShift)}},
          {"keypad operators",
           "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM",
           {S(scan::kKeypadPlus), S(scan::kKeypadMinus), S(scan::kKeypadStar), G(scan::kSlash),
            G(scan::kEnter)}},
          {"Ctrl-keypad + and Alt-keypad /",
           "\x1bO5k\x1bO3o",
           {S(scan::kKeypadPlus, mod::kCtrl), G(scan::kSlash, mod::kAlt)}},
          {"keypad digits and point",
           "\x1bOp\x1bOy\x1bOn",
           {S(keyOf('0')), S(keyOf('9')), S(keyOf('.'))}},
          {"xterm's Shift-F1 keeps its parameters", "\x1b[1;2P", {S(scan::fKey(1), mod::kShift)}},
      },
      {});
  // kitty's protocol has CSI P for F1.
  DecodeContext kitty;
  // The same bytes, CSI P, now decode as a kitty F1 press instead of st's Del, so the kitty flag
  // chooses the reading.
  kitty.kitty_events = true;
  expectDecodes({{"kitty F1", "\x1b[P", {Down(scan::fKey(1), 0)}}}, kitty);
}

// Outside UTF-8 a typed byte is a character of the locale's one-byte set.
TEST(KeyDecoder, OneByteLocaleTextBecomesCodePage437) {
  // The typed table of the named charset becomes typed_bytes, which moves decoding off the UTF-8
  // path. E9h gives kChar 82h. FEh gives no event but is still consumed, as expectDecodes
  // requires.
  const Charset latin1 = charsetNamed("ISO-8859-1");
  DecodeContext ctx;
  ctx.typed_bytes = &latin1.typed;
  expectDecodes({{"e acute and a letter", "\xe9z", {Ch(0x82), S(scan::kZ)}},
                 {"thorn has no glyph", "\xfe", {}}},
                ctx);
}

// The default context has typed_bytes null, so the input is UTF-8. A character with no code page
// 437 glyph, such as the euro sign, gives no event, but its bytes are still consumed.
TEST(KeyDecoder, Utf8TextBecomesCodePage437) {
  expectDecodes(
      {
          {"e acute", "\xc3\xa9", {Ch(0x82)}},
          {"light shade", "\xe2\x96\x91", {Ch(0xB0)}},
          {"no-break space is the blank FFh", "\xc2\xa0", {Ch(0xFF)}},
          {"ASCII through UTF-8 path", "z", {S(scan::kZ)}},
          {"euro sign has no glyph", "\xe2\x82\xac", {}},
      },
      {});
  // A broken start gives way to the key after it, even when the rest of it never comes.
  DecodeContext late;
  // A quiet time equal to kEscapeTimeoutNs already counts as timed out, since these cases must be
  // fully consumed. The broken lead bytes are dropped and the letter after them is decoded.
  late.quiet_ns = kEscapeTimeoutNs;
  expectDecodes({{"letter after a lone lead byte", "\xf1z", {S(scan::kZ)}},
                 {"letter after a cut character", "\xe2\x96z", {S(scan::kZ)}}},
                late);
}

TEST(KeyDecoder, LinuxConsoleKeysTakeTheConsoleShiftState) {
  // The Linux console's own forms: CSI [ then a letter for F1-F5, CSI 1~ and 4~ for Home and End.
  // Its F13-F20 codes are taken as Shift with F3-F10; for example, 25~ gives Shift-F3 and 34~
  // gives Shift-F10.
  expectDecodes(
      {
          {"F1 and F5", "\x1b[[A\x1b[[E", {S(scan::fKey(1)), S(scan::fKey(5))}},
          {"Home End", "\x1b[1~\x1b[4~", {G(scan::kHome), G(scan::kEnd)}},
          {"F6", "\x1b[17~", {S(scan::fKey(6))}},
          {"Shift-F3 and Shift-F10 come as F13 and F20",
           "\x1b[25~\x1b[34~",
           {S(scan::fKey(3), mod::kShift), S(scan::fKey(10), mod::kShift)}},
      },
      {});
  DecodeContext ctrl;
  // The console's held modifiers are added to keys whose sequences carry none of their own. This
  // covers an arrow, F1, Tab and Space, as the two contexts show.
  ctrl.console_mods = mod::kCtrl;
  expectDecodes({{"Ctrl-Up", "\x1b[A", {G(scan::kUp, mod::kCtrl)}},
                 {"Ctrl-F1", "\x1b[[A", {S(scan::fKey(1), mod::kCtrl)}}},
                ctrl);
  DecodeContext shift;
  shift.console_mods = mod::kShift;
  expectDecodes({{"Shift-Tab", "\t", {S(scan::kTab, mod::kShift)}},
                 {"Shift-Space", " ", {S(scan::kSpace, mod::kShift)}}},
                shift);
}

TEST(KeyDecoder, KittyReportsPressesAndReleasesApart) {
  DecodeContext kitty;
  // In kitty's protocol, the number after the semicolon is 1 plus the modifier bits, so 5 is Ctrl,
  // 2 is Shift and 129 is Num Lock alone. A field after a colon is the event type: 3 is a release
  // and 2 is a repeat, which becomes another Down. The pressed modifier counts itself in its own
  // press. A text field such as 233 gives kChar, and its release gives nothing. CSI ? flags u
  // answers the flags query.
  kitty.kitty_events = true;
  expectDecodes(
      {
          {"Ctrl with right Shift, alone",
           "\x1b[57442;5u\x1b[57447;6u\x1b[57447;5:3u\x1b[57442;1:3u",
           {Down(scan::kCtrl, mod::kCtrl), Down(scan::kRightShift, mod::kCtrl | mod::kShift),
            Up(scan::kRightShift), Up(scan::kCtrl)}},
          {"right Ctrl and right Alt are grey",
           "\x1b[57448;5u\x1b[57449;3u",
           {Down(scan::kCtrl, mod::kCtrl, true), Down(scan::kAlt, mod::kAlt, true)}},
          {"Ctrl-a press and release",
           "\x1b[97;5u\x1b[97;5:3u",
           {Down(scan::kA, mod::kCtrl), Up(scan::kA)}},
          {"repeat is another press", "\x1b[97;1:2u", {Down(scan::kA)}},
          {"Shift-Space", "\x1b[32;2u", {Down(scan::kSpace, mod::kShift)}},
          {"shifted letter keeps its key", "\x1b[97;2;65u", {Down(scan::kA, mod::kShift)}},
          {"Enter Esc Backspace Tab",
           "\x1b[13u\x1b[27u\x1b[127u\x1b[9u",
           {Down(scan::kEnter), Down(scan::kEsc), Down(scan::kBackspace), Down(scan::kTab)}},
          {"Ctrl-Up release", "\x1b[1;5:3A", {Up(scan::kUp, true)}},
          {"F5 with Alt", "\x1b[15;3~", {Down(scan::fKey(5), mod::kAlt)}},
          {"keypad Enter", "\x1b[57414u", {Down(scan::kEnter, 0, true)}},
          {"keypad digits and point with NumLock type them",
           "\x1b[57404;129u\x1b[57409;129u",
           {Down(keyOf('5'), 0), Down(keyOf('.'), 0)}},
          {"keypad without NumLock moves", "\x1b[57417u", {Down(scan::kLeft)}},
          {"text outside the US keys", "\x1b[233;;233u\x1b[233;1:3u", {Ch(0x82)}},
          {"the answer to the flags query", "\x1b[?27u", {{Kind::kKittyFlags, {}, false, 27}}},
      },
      kitty);
  // A terminal whose flags were not granted: modifier reports alone are no keys.
  expectDecodes({{"modifier alone", "\x1b[57441;2u", {}}, {"release", "\x1b[97;1:3u", {}}}, {});
}

TEST(KeyDecoder, UnfinishedSequencesWaitUntilTheEscapeTimeout) {
  // consumed_at_once is the count taken with no time passed. expect_after_timeout lists the events
  // once quiet_ns reaches the timeout, when everything must be consumed.
  struct Timed {
    const char* what;
    std::string bytes;
    size_t consumed_at_once;
    std::vector<KeyEvent> expect_after_timeout;
  };
  // An unfinished sequence is typed out piece by piece after the timeout. "a\x1b[1;5" first
  // consumes only 'a'. At the timeout it gives a, Alt-[ (from Esc [), 1, ; and 5. Half a UTF-8
  // character is dropped with no event.
  const std::vector<Timed> cases = {
      {"lone Esc", "\x1b", 0, {S(scan::kEsc)}},
      {"Esc [", "\x1b[", 0, {S(scan::kLeftBracket, mod::kAlt)}},
      {"half a modified arrow",
       "a\x1b[1;5",
       1,
       {S(scan::kA), S(scan::kLeftBracket, mod::kAlt), S(scan::k1), S(keyOf(';')), S(keyOf('5'))}},
      {"two Escs", "\x1b\x1b", 0, {S(scan::kEsc), S(scan::kEsc)}},
      {"half a UTF-8 character", "\xc3", 0, {}},
  };
  DecodeContext late;
  late.quiet_ns = kEscapeTimeoutNs;
  for (const Timed& c : cases) {
    // The empty context means no time has passed, so the unfinished tail must be left unconsumed.
    EXPECT_EQ(decodeKeys(c.bytes, {}).consumed, c.consumed_at_once) << c.what;
    const Decoded d = decodeKeys(c.bytes, late);
    EXPECT_EQ(d.events, c.expect_after_timeout) << c.what;
    EXPECT_EQ(d.consumed, c.bytes.size()) << c.what;
  }
}

TEST(KeyDecoder, PrefixKeyGivesChordsShiftSpaceAndAlt) {
  // Mask 5 = 4 Ctrl + 1 right Shift. Each shift key goes down in turn and comes up in reverse
  // order.
  const std::vector<KeyEvent> hot_key = {
      Chord(Kind::kDown, scan::kCtrl), Chord(Kind::kDown, scan::kRightShift),
      Chord(Kind::kUp, scan::kRightShift), Chord(Kind::kUp, scan::kCtrl)};
  // Hex a, or A, is mask 10 = 8 Alt + 2 left Shift.
  const std::vector<KeyEvent> alt_left_shift = {
      Chord(Kind::kDown, scan::kAlt), Chord(Kind::kDown, scan::kLeftShift),
      Chord(Kind::kUp, scan::kLeftShift), Chord(Kind::kUp, scan::kAlt)};
  // The prefix can arrive as byte 1Dh, as xterm's 27;5;93~, or as kitty's 93;5u. A mask digit
  // gives a chord, Space gives Shift-Space, and another Ctrl-] gives Ctrl-]. Any other key gets
  // Alt, unless ^, ! or % come first: these add Ctrl, Shift or Alt instead. After ^, a digit is a
  // Ctrl key and no longer a mask. In kitty's 93;133u, 133 = 1 + 4 Ctrl + 128 Num Lock.
  expectDecodes(
      {{"Ctrl with right Shift",
        "\x1d"
        "5",
        hot_key},
       {"Alt with left Shift",
        "\x1d"
        "a",
        alt_left_shift},
       {"capital hex letter",
        "\x1d"
        "A",
        alt_left_shift},
       {"Shift-Space", "\x1d ", {S(scan::kSpace, mod::kShift)}},
       {"Alt with a function key", "\x1d\x1b[13~", {S(scan::fKey(3), mod::kAlt)}},
       {"Alt with the Linux console's F1", "\x1d\x1b[[A", {S(scan::fKey(1), mod::kAlt)}},
       {"Alt with an arrow", "\x1d\x1bOB", {G(scan::kDown, mod::kAlt)}},
       {"Alt-Enter", "\x1d\r", {S(scan::kEnter, mod::kAlt)}},
       {"Alt with a letter that is no mask", "\x1dz", {S(scan::kZ, mod::kAlt)}},
       {"Ctrl-] itself", "\x1d\x1d", {S(scan::kRightBracket, mod::kCtrl)}},
       // Where the terminal drops a modifier (PuTTY's on function and grey keys): ^ adds Ctrl,
       // ! adds Shift, both may come before the key.
       {"^ Ctrl with a function key", "\x1d^\x1b[11~", {S(scan::fKey(1), mod::kCtrl)}},
       {"^ Ctrl with an arrow", "\x1d^\x1b[D", {G(scan::kLeft, mod::kCtrl)}},
       {"! Shift with F2", "\x1d!\x1bOQ", {S(scan::fKey(2), mod::kShift)}},
       {"^ ! Ctrl-Shift with Home", "\x1d^!\x1b[1~", {G(scan::kHome, mod::kCtrl | mod::kShift)}},
       {"^ Ctrl with a digit, not a chord", "\x1d^5", {S(keyOf('5'), mod::kCtrl)}},
       // % adds Alt: Alt with a letter that is a mask, where the terminal keeps Alt-E for itself.
       {"% Alt with a mask letter", "\x1d%e", {S(keyOf('e'), mod::kAlt)}},
       {"% ^ Ctrl-Alt with an arrow", "\x1d%^\x1b[A", {G(scan::kUp, mod::kCtrl | mod::kAlt)}},
       {"q leaves", "\x1dq", {KeyEvent{Kind::kLeave}}},
       {"Q leaves too", "\x1b[27;5;93~Q", {KeyEvent{Kind::kLeave}}},
       // The programs switch xterm to its modified keys, where Ctrl-] is a sequence.
       {"xterm's modified Ctrl-] then 5", "\x1b[27;5;93~5", hot_key},
       {"xterm's Ctrl-] twice", "\x1b[27;5;93~\x1b[27;5;93~", {S(scan::kRightBracket, mod::kCtrl)}},
       {"kitty's Ctrl-] then Space", "\x1b[93;5u ", {S(scan::kSpace, mod::kShift)}},
       {"kitty's Ctrl-] with Num Lock on",
        "\x1b[93;133u"
        "5",
        hot_key}},
      {});
  // With kitty's events the prefix comes between Ctrl's press and release, its own release
  // follows, and the next key comes as a press and a release too.
  DecodeContext kitty;
  // Trace of "prefix, 5". The Ctrl press without a modifier field gives Down(Ctrl) with mods 0.
  // The prefix press gives nothing, Ctrl's release gives Up(Ctrl), and the prefix's own release
  // gives nothing. The press of 5 gives the four chord events, and its release gives Up of the 5
  // key. A lone prefix release is just Up(right bracket).
  kitty.kitty_events = true;
  expectDecodes(
      {{"prefix, 5",
        "\x1b[57442u\x1b[93;5u\x1b[57442;5:3u\x1b[93;1:3u\x1b[53;;53u\x1b[53;1:3u",
        {Down(scan::kCtrl), Up(scan::kCtrl), Chord(Kind::kDown, scan::kCtrl),
         Chord(Kind::kDown, scan::kRightShift), Chord(Kind::kUp, scan::kRightShift),
         Chord(Kind::kUp, scan::kCtrl), Up(keyOf('5'))}},
       {"prefix, F1", "\x1b[93;5u\x1b[93;1:3u\x1b[P", {S(scan::fKey(1), mod::kAlt)}},
       {"a release of the prefix alone is no prefix", "\x1b[93;5:3u", {Up(scan::kRightBracket)}}},
      kitty);
  // The prefix waits for its key however long the user takes.
  DecodeContext late;
  // Ten times the escape timeout still leaves every spelling of the prefix unconsumed, so the
  // prefix has no timeout.
  late.quiet_ns = 10 * kEscapeTimeoutNs;
  for (const char* waiting : {"\x1d", "\x1b[27;5;93~", "\x1b[93;5u\x1b[93;1:3u"}) {
    EXPECT_EQ(decodeKeys(waiting, late).consumed, 0u) << waiting;
  }
}

TEST(KeyDecoder, WaitingPrefixGivesNoShiftKeysBeforeItsKeyArrives) {
  // The bytes of a waiting prefix are decoded again when its key comes: shift keys seen while
  // it waits must not be given twice.
  DecodeContext kitty;
  kitty.kitty_events = true;
  // The prefix holds back the shift report that follows it. Nothing is consumed or emitted, so
  // decoding the same bytes again once the key arrives cannot report that shift key twice.
  const Decoded waiting = decodeKeys("\x1d\x1b[57441;2u", kitty);
  EXPECT_EQ(waiting.consumed, 0u);
  EXPECT_EQ(waiting.events, std::vector<KeyEvent>{});
  // A kitty flags answer behind a waiting prefix is held back the same way, even without kitty
  // events.
  const Decoded flags = decodeKeys("\x1d\x1b[?1u", {});
  EXPECT_EQ(flags.consumed, 0u);
  EXPECT_EQ(flags.events, std::vector<KeyEvent>{});
}

TEST(KeyDecoder, PastedRunOfEscAndPrefixKeysDecodesWithoutRunningOutOfStack) {
  // Esc (Alt) before the prefix key, and the prefix key before Esc, each take the next key; a
  // long run of them pasted into the terminal once nested a call per byte.
  std::string bytes;
  // Each Esc and each prefix byte takes the next key, so the whole run forms one chain that ends
  // at the final '5'.
  for (int i = 0; i < 200000; ++i) bytes += "\x1b\x1d";
  bytes += "5";
  DecodeContext late;
  late.quiet_ns = kEscapeTimeoutNs;
  const Decoded d = decodeKeys(bytes, late);
  EXPECT_EQ(d.consumed, bytes.size());
  const std::vector<KeyEvent> hot_key = {
      Chord(Kind::kDown, scan::kCtrl), Chord(Kind::kDown, scan::kRightShift),
      Chord(Kind::kUp, scan::kRightShift), Chord(Kind::kUp, scan::kCtrl)};
  ASSERT_GE(d.events.size(), hot_key.size());
  // Only the count and the last four events are checked. The final prefix takes '5' as mask 5,
  // which gives the Ctrl with right Shift chord.
  EXPECT_EQ(std::vector<KeyEvent>(d.events.end() - 4, d.events.end()), hot_key);
}

// A kText event holding one pasted character in ch.
KeyEvent T(uint8_t c) {
  return {Kind::kText, {}, false, c};
}

TEST(KeyDecoder, BracketedPasteIsTextWhateverItsBytesLookLike) {
  const std::string end(kPasteEndBytes);
  // left is the input size minus the bytes consumed. still_in_paste is the in_paste state returned
  // after those bytes.
  const struct {
    const char* what;
    bool in_paste;  // a paste is open before the bytes
    std::string bytes;
    std::vector<KeyEvent> expect;
    size_t left;  // bytes kept for later
    bool still_in_paste;
  } cases[] = {
      {"text between the marks", false, "\x1b[200~aB1" + end, {T('a'), T('B'), T('1')}, 0, false},
      {"keys around a paste",
       false,
       "x\x1b[200~y" + end + "\x1b[A",
       {S(keyOf('x')), T('y'), G(scan::kUp)},
       0,
       false},
      {"line ends in each spelling are one Enter each",
       true,
       "a\r\nb\nc\rd" + end,
       {T('a'), T('\r'), T('b'), T('\r'), T('c'), T('\r'), T('d')},
       0,
       false},
      {"controls and escape sequences are text",
       true,
       "\t\x01\x1b[A" + end,
       {T('\t'), T(0x01), T(0x1B), T('['), T('A')},
       0,
       false},
      {"the prefix key is text in a paste",
       true,
       "\x1d"
       "5" +
           end,
       {T(0x1D), T('5')},
       0,
       false},
      {"UTF-8 as code page 437", true, "\xc3\xa9\xe2\x96\x91" + end, {T(0x82), T(0xB0)}, 0, false},
      {"the paste goes on in the next read", false, "\x1b[200~ab", {T('a'), T('b')}, 0, true},
      {"a split end mark waits", true, "ab\x1b[20", {T('a'), T('b')}, 4, true},
      {"a CR at the end waits for a LF", true, "a\r", {T('a')}, 1, true},
      {"a split UTF-8 character waits", true, "a\xe2\x96", {T('a')}, 2, true},
      {"the prefix then a paste: the paste is text",
       false,
       "\x1d\x1b[200~"
       "5a" +
           end,
       {T('5'), T('a')},
       0,
       false},
      {"Esc then at once a paste: an Esc key, then the text",
       false,
       "\x1b\x1b[200~a" + end,
       {S(scan::kEsc), T('a')},
       0,
       false},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh context where only in_paste is set, so the paste state is the
    // only thing carried in.
    DecodeContext ctx;
    ctx.in_paste = c.in_paste;
    const Decoded d = decodeKeys(c.bytes, ctx);
    EXPECT_EQ(d.events, c.expect) << c.what;
    EXPECT_EQ(c.bytes.size() - d.consumed, c.left) << c.what;
    EXPECT_EQ(d.in_paste, c.still_in_paste) << c.what;
  }
}

}  // namespace
}  // namespace term
