#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/core/bios_data.h"
#include "platform/core/cp437.h"

namespace term {
namespace {

using pc::Stroke;
namespace scan = pc::scan;
namespace mod = pc::mod;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kBackspaceChar = 0x08;
constexpr uint8_t kTabChar = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;

// Modifier bits of xterm's and kitty's parameters (the parameter is 1 + these bits).
constexpr unsigned kTermShift = 1;
constexpr unsigned kTermAlt = 2;
constexpr unsigned kTermCtrl = 4;
// Caps Lock and Num Lock, which kitty reports among the modifiers.
constexpr unsigned kTermLocks = 64 | 128;

// Esc-as-Alt nested in itself (through the prefix key) deeper than any key sends it.
constexpr int kMaxAltNesting = 4;

// Event types of the kitty protocol.
constexpr unsigned kKittyRelease = 3;

// Key numbers of the kitty protocol for keys outside Unicode.
constexpr unsigned kKittyCapsLock = 57358;
constexpr unsigned kKittyScrollLock = 57359;
constexpr unsigned kKittyNumLock = 57360;
constexpr unsigned kKittyKeypad0 = 57399;
constexpr unsigned kKittyKeypad9 = 57408;
constexpr unsigned kKittyKeypadDecimal = 57409;
constexpr unsigned kKittyKeypadDivide = 57410;
constexpr unsigned kKittyKeypadMultiply = 57411;
constexpr unsigned kKittyKeypadSubtract = 57412;
constexpr unsigned kKittyKeypadAdd = 57413;
constexpr unsigned kKittyKeypadEnter = 57414;
constexpr unsigned kKittyKeypadLeft = 57417;
constexpr unsigned kKittyKeypadDelete = 57426;
constexpr unsigned kKittyLeftShift = 57441;
constexpr unsigned kKittyLeftCtrl = 57442;
constexpr unsigned kKittyLeftAlt = 57443;
constexpr unsigned kKittyRightShift = 57447;
constexpr unsigned kKittyRightCtrl = 57448;
constexpr unsigned kKittyRightAlt = 57449;

// xterm's "CSI 27 ; mods ; code ~" form of modifyOtherKeys.
constexpr unsigned kModifyOtherKeys = 27;
constexpr unsigned kPasteStart = 200;
constexpr unsigned kPasteEnd = 201;

Stroke grey(uint8_t s) {
  return Stroke{s, true, 0};
}
Stroke plain(uint8_t s) {
  return Stroke{s, false, 0};
}

uint8_t pcMods(unsigned term_bits) {
  uint8_t m = 0;
  if (term_bits & kTermShift) m |= mod::kShift;
  if (term_bits & kTermAlt) m |= mod::kAlt;
  if (term_bits & kTermCtrl) m |= mod::kCtrl;
  return m;
}

// The parameter "1 + bits" of xterm and kitty, 0 when absent.
unsigned modifierBits(unsigned param) {
  return param > 1 ? param - 1 : 0;
}

// The key a printable character, or a control character with a key of its own, types.
std::optional<Stroke> keyForCode(unsigned code) {
  if (code == kDel) return plain(scan::kBackspace);  // what most terminals send for Backspace
  const bool own_key =
      code == kReturn || code == kTabChar || code == kBackspaceChar || code == kEsc;
  if (own_key || (code >= 0x20 && code < kDel)) {
    return pc::strokeForChar(static_cast<uint8_t>(code));
  }
  return std::nullopt;
}

// The code page 437 character a Unicode character types. The PC shows its last character, FFh,
// as a blank like the space; the no-break space is the Unicode character that stands for it.
constexpr char32_t kNoBreakSpace = 0xA0;
constexpr uint8_t kPcNoBreakSpace = 0xFF;

std::optional<uint8_t> pcCharacter(char32_t c) {
  if (c == kNoBreakSpace) return kPcNoBreakSpace;
  return pc::cp437::fromUnicode(c);
}

// A kitty key number outside Unicode: modifiers, locks and the keypad.
std::optional<Stroke> kittyFunctionalKey(unsigned code) {
  static constexpr uint8_t kKeypadMoves[10] = {scan::kLeft, scan::kRight, scan::kUp,   scan::kDown,
                                               scan::kPgUp, scan::kPgDn,  scan::kHome, scan::kEnd,
                                               scan::kIns,  scan::kDel};
  switch (code) {
    case kKittyLeftShift:
      return plain(scan::kLeftShift);
    case kKittyRightShift:
      return plain(scan::kRightShift);
    case kKittyLeftCtrl:
      return plain(scan::kCtrl);
    case kKittyRightCtrl:
      return grey(scan::kCtrl);
    case kKittyLeftAlt:
      return plain(scan::kAlt);
    case kKittyRightAlt:
      return grey(scan::kAlt);
    case kKittyCapsLock:
      return plain(scan::kCapsLock);
    case kKittyScrollLock:
      return plain(scan::kScrollLock);
    case kKittyNumLock:
      return plain(scan::kNumLock);
    case kKittyKeypadDecimal:
      return pc::strokeForChar('.');
    case kKittyKeypadDivide:
      return grey(scan::kSlash);
    case kKittyKeypadMultiply:
      return plain(scan::kKeypadStar);
    case kKittyKeypadSubtract:
      return plain(scan::kKeypadMinus);
    case kKittyKeypadAdd:
      return plain(scan::kKeypadPlus);
    case kKittyKeypadEnter:
      return grey(scan::kEnter);
    default:
      break;
  }
  // Kitty names the digits only while the terminal's NumLock is on (else KP_INSERT and the
  // like): they type digits whatever the PC's own NumLock says.
  if (code >= kKittyKeypad0 && code <= kKittyKeypad9)
    return pc::strokeForChar(static_cast<uint8_t>('0' + code - kKittyKeypad0));
  if (code >= kKittyKeypadLeft && code <= kKittyKeypadDelete) {
    return plain(kKeypadMoves[code - kKittyKeypadLeft]);
  }
  return std::nullopt;
}

bool isModifierKey(const Stroke& s) {
  return s.scan == scan::kLeftShift || s.scan == scan::kRightShift || s.scan == scan::kCtrl ||
         s.scan == scan::kAlt;
}

// The key a control character (00h-1Fh) comes from: the PC's own, except that a line feed is
// what terminals send for Ctrl-Enter.
Stroke keyForControl(uint8_t c) {
  if (c == kLineFeed) return Stroke{scan::kEnter, false, mod::kCtrl};
  return pc::strokeForChar(c).value_or(Stroke{});
}

// One parsed control sequence: ESC [ params final, or ESC O final.
struct Sequence {
  char private_marker = 0;                    // '?', '>', '<' or '='
  std::vector<std::vector<unsigned>> params;  // ';'-separated, each ':'-separated
  char final = 0;
  bool ss3 = false;
  bool linux_function = false;  // ESC [ [ A-E: F1-F5 of the Linux console

  unsigned param(size_t i, size_t sub = 0, unsigned absent = 0) const {
    if (i >= params.size() || sub >= params[i].size()) return absent;
    return params[i][sub];
  }
  bool hasParam(size_t i, size_t sub = 0) const {
    return i < params.size() && sub < params[i].size();
  }
};

enum class Parse { kDone, kIncomplete, kInvalid };

// Parses the sequence starting at bytes[0] == ESC; `length` receives its byte count.
Parse parseSequence(std::string_view b, Sequence& seq, size_t& length) {
  if (b.size() < 2) return Parse::kIncomplete;
  if (b[1] == 'O') {
    seq.ss3 = true;
    size_t i = 2;
    std::vector<unsigned> digits;
    unsigned value = 0;
    bool any = false;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') {
      value = value * 10 + static_cast<unsigned>(b[i] - '0');
      any = true;
      ++i;
    }
    if (i >= b.size()) return Parse::kIncomplete;
    if (any) seq.params = {{1}, {value}};
    seq.final = b[i];
    length = i + 1;
    return Parse::kDone;
  }
  if (b[1] != '[') return Parse::kInvalid;
  size_t i = 2;
  if (i < b.size() && b[i] == '[') {
    if (i + 1 >= b.size()) return Parse::kIncomplete;
    seq.linux_function = true;
    seq.final = b[i + 1];
    length = i + 2;
    return Parse::kDone;
  }
  if (i < b.size() && (b[i] == '?' || b[i] == '>' || b[i] == '<' || b[i] == '=')) {
    seq.private_marker = b[i];
    ++i;
  }
  seq.params.assign(1, {});
  bool in_number = false;
  unsigned value = 0;
  for (; i < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      in_number = true;
      if (value > 0x10FFFF) return Parse::kInvalid;
    } else if (c == ';' || c == ':') {
      if (in_number)
        seq.params.back().push_back(value);
      else
        seq.params.back().push_back(0);
      if (c == ';') seq.params.emplace_back();
      value = 0;
      in_number = false;
    } else if (c == '$' && !seq.private_marker) {
      // rxvt's Shift form of "CSI n ~".
      if (in_number) seq.params.back().push_back(value);
      seq.final = '$';
      length = i + 1;
      return Parse::kDone;
    } else if (c >= 0x20 && c <= 0x2F) {
      // Intermediate bytes: no other key sequence uses them.
    } else if (c >= 0x40 && c <= 0x7E) {
      if (in_number) seq.params.back().push_back(value);
      if (seq.params.size() == 1 && seq.params[0].empty()) seq.params.clear();
      seq.final = static_cast<char>(c);
      length = i + 1;
      return Parse::kDone;
    } else {
      return Parse::kInvalid;
    }
  }
  return Parse::kIncomplete;
}

std::optional<Stroke> keyForTilde(unsigned n) {
  switch (n) {
    case 1:
    case 7:
      return grey(scan::kHome);
    case 2:
      return grey(scan::kIns);
    case 3:
      return grey(scan::kDel);
    case 4:
    case 8:
      return grey(scan::kEnd);
    case 5:
      return grey(scan::kPgUp);
    case 6:
      return grey(scan::kPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return plain(scan::fKey(static_cast<int>(n) - 10));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return plain(scan::fKey(static_cast<int>(n) - 11));
    case 23:
    case 24:
      return plain(scan::fKey(static_cast<int>(n) - 12));
    default:
      break;
  }
  // F13-F20: what the Linux console and rxvt send for Shift-F3 to Shift-F10.
  static constexpr unsigned kShiftedFunctionKeys[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n == kShiftedFunctionKeys[i]) return Stroke{scan::fKey(3 + i), false, mod::kShift};
  }
  return std::nullopt;
}

// rxvt's modified keys: the final byte of "CSI n ~" names the modifiers instead of '~'.
uint8_t rxvtModifiers(char final) {
  switch (final) {
    case '$':
      return mod::kShift;
    case '^':
      return mod::kCtrl;
    case '@':
      return mod::kCtrl | mod::kShift;
    default:
      return 0;
  }
}

std::optional<Stroke> keyForLetter(char final) {
  switch (final) {
    case 'A':
      return grey(scan::kUp);
    case 'B':
      return grey(scan::kDown);
    case 'C':
      return grey(scan::kRight);
    case 'D':
      return grey(scan::kLeft);
    case 'H':
      return grey(scan::kHome);
    case 'F':
      return grey(scan::kEnd);
    case 'E':
      return plain(scan::kKeypad5);
    case 'P':
      return plain(scan::fKey(1));
    case 'Q':
      return plain(scan::fKey(2));
    case 'R':
      return plain(scan::fKey(3));
    case 'S':
      return plain(scan::fKey(4));
    case 'Z':
      return Stroke{scan::kTab, false, mod::kShift};
    default:
      return std::nullopt;
  }
}

// The keypad in application mode (ESC =, which the set-up switches on): SS3 and a letter, with
// xterm's modifiers as a number before it. The digits type digits, as the terminal's NumLock
// being on or off gives them in the other forms.
std::optional<Stroke> keyForApplicationKeypad(char final) {
  switch (final) {
    case 'j':
      return plain(scan::kKeypadStar);
    case 'k':
      return plain(scan::kKeypadPlus);
    case 'm':
      return plain(scan::kKeypadMinus);
    case 'o':
      return grey(scan::kSlash);
    case 'M':
      return grey(scan::kEnter);
    case 'n':
      return pc::strokeForChar('.');
    case 'X':
      return pc::strokeForChar('=');
    default:
      break;
  }
  if (final >= 'p' && final <= 'y')
    return pc::strokeForChar(static_cast<uint8_t>('0' + final - 'p'));
  return std::nullopt;
}

// st's own forms of the editing keys while the keypad is not in application mode (before the
// set-up reaches it, or in a st configured so): Ins as "set insert mode", Del as "delete a
// character", Ctrl and Shift with them as the screen-editing sequences.
std::optional<Stroke> keyForStForm(const Sequence& seq) {
  constexpr unsigned kInsertMode = 4;
  constexpr unsigned kWhole = 2;  // "erase the whole screen / line"
  if (seq.private_marker || seq.params.size() > 1) return std::nullopt;
  const bool bare = seq.params.empty();
  const unsigned n = seq.param(0);
  switch (seq.final) {
    case 'h':
      if (n == kInsertMode) return grey(scan::kIns);
      break;
    case 'l':
      if (n == kInsertMode) return Stroke{scan::kIns, true, mod::kShift};
      break;
    case 'P':
      if (bare) return grey(scan::kDel);
      break;
    case 'J':
      if (bare) return Stroke{scan::kEnd, true, mod::kCtrl};
      if (n == kWhole) return Stroke{scan::kHome, true, mod::kShift};
      break;
    case 'K':
      if (bare) return Stroke{scan::kEnd, true, mod::kShift};
      if (n == kWhole) return Stroke{scan::kDel, true, mod::kShift};
      break;
    case 'L':
      if (bare) return Stroke{scan::kIns, true, mod::kCtrl};
      break;
    case 'M':
      if (bare) return Stroke{scan::kDel, true, mod::kCtrl};
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The bytes of a Ctrl-] press at the start of `b` in any of its encodings: the control byte
// 1Dh, xterm's modified-keys form "CSI 27;5;93~" and the kitty protocol's "CSI 93;5u" (a press
// or a repeat); 0 when `b` does not start with one (or not yet all of it).
size_t prefixLength(std::string_view b) {
  if (b.empty()) return 0;
  if (static_cast<uint8_t>(b[0]) == kPrefixByte) return 1;
  if (b.size() < 3 || static_cast<uint8_t>(b[0]) != kEsc || b[1] != '[') return 0;
  Sequence seq;
  size_t length = 0;
  if (parseSequence(b, seq, length) != Parse::kDone || seq.private_marker) return 0;
  constexpr unsigned kRightBracket = ']';
  const bool xterm = seq.final == '~' && seq.param(0) == kModifyOtherKeys &&
                     (modifierBits(seq.param(1)) & ~kTermLocks) == kTermCtrl &&
                     seq.param(2) == kRightBracket;
  const bool kitty = seq.final == 'u' && seq.param(0) == kRightBracket &&
                     (modifierBits(seq.param(1)) & ~kTermLocks) == kTermCtrl &&
                     seq.param(1, 1, 1) != kKittyRelease;
  return xterm || kitty ? length : 0;
}

class Decoder {
 public:
  explicit Decoder(const DecodeContext& ctx) : ctx_(ctx) {}

  Decoded run(std::string_view bytes) {
    in_paste_ = ctx_.in_paste;
    size_t pos = 0;
    while (pos < bytes.size()) {
      const std::string_view rest = bytes.substr(pos);
      size_t used = 0;
      if (in_paste_) {
        used = pasted(rest);
      } else if (rest.starts_with(kPasteStartBytes)) {
        in_paste_ = true;
        used = kPasteStartBytes.size();
      } else {
        used = one(rest, 0);
      }
      if (used == 0) break;
      pos += used;
    }
    out_.consumed = pos;
    out_.in_paste = in_paste_;
    return std::move(out_);
  }

 private:
  bool timedOut() const { return ctx_.quiet_ns >= kEscapeTimeoutNs; }

  void stroke(Stroke s, uint8_t extra_mods) {
    s.mods |= extra_mods | ctx_.console_mods;
    out_.events.push_back(KeyEvent{KeyEvent::Kind::kStroke, s, false, 0});
  }

  // Decodes one key at the start of `b`; returns the bytes it used, 0 when more are needed.
  size_t one(std::string_view b, uint8_t extra_mods) {
    const uint8_t c = static_cast<uint8_t>(b[0]);
    if (const size_t n = prefixLength(b)) return prefix(b, n);
    if (c == kEsc) return escape(b, extra_mods);
    if (c < 0x20 || c == kDel) {
      stroke(keyForControl(c == kDel ? kBackspaceChar : c), extra_mods);
      return 1;
    }
    if (c < 0x80) {
      if (auto k = keyForCode(c)) stroke(*k, extra_mods);
      return 1;
    }
    if (ctx_.typed_bytes) {
      if (const uint8_t pcchar = (*ctx_.typed_bytes)[c - 0x80])
        out_.events.push_back(KeyEvent{KeyEvent::Kind::kChar, {}, false, pcchar});
      return 1;
    }
    return utf8(b);
  }

  // One byte of pasted text; 0 when more are needed.
  size_t pasted(std::string_view b) {
    const uint8_t c = static_cast<uint8_t>(b[0]);
    if (c == kEsc) {
      const size_t n = std::min(b.size(), kPasteEndBytes.size());
      if (b.substr(0, n) == kPasteEndBytes.substr(0, n)) {
        if (n < kPasteEndBytes.size()) return 0;  // the end may be on its way
        in_paste_ = false;
        return n;
      }
      text(c);
      return 1;
    }
    // A line ends in CR, LF or CR LF: one Enter each way.
    if (c == kReturn) {
      if (b.size() < 2) return 0;
      text(kReturn);
      return b[1] == kLineFeed ? 2 : 1;
    }
    if (c == kLineFeed) {
      text(kReturn);
      return 1;
    }
    if (c < 0x80) {
      text(c);
      return 1;
    }
    return utf8(b, [this](char32_t cp) {
      if (cp < 0x80) {
        text(static_cast<uint8_t>(cp));
      } else if (auto pcchar = pcCharacter(cp)) {
        text(*pcchar);
      }
    });
  }

  void text(uint8_t ch) { out_.events.push_back(KeyEvent{KeyEvent::Kind::kText, {}, false, ch}); }

  size_t utf8(std::string_view b) {
    return utf8(b, [this](char32_t cp) { character(cp); });
  }

  template <typename Take>
  size_t utf8(std::string_view b, Take take) {
    const uint8_t lead = static_cast<uint8_t>(b[0]);
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n == 1) return 1;  // a stray continuation byte
    // A byte that cannot continue the character ends it at once: it is the next key's, and is
    // not swallowed with the broken start when the rest never comes.
    for (size_t i = 1; i < std::min(n, b.size()); ++i) {
      if ((static_cast<uint8_t>(b[i]) & 0xC0) != 0x80) return i;
    }
    if (b.size() < n) return timedOut() ? b.size() : 0;
    char32_t cp = lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
      const uint8_t cont = static_cast<uint8_t>(b[i]);
      if ((cont & 0xC0) != 0x80) return i;  // broken: drop what came so far
      cp = (cp << 6) | (cont & 0x3F);
    }
    take(cp);
    return n;
  }

  void character(char32_t cp) {
    if (cp < 0x80) {
      if (auto k = keyForCode(static_cast<unsigned>(cp))) stroke(*k, 0);
      return;
    }
    if (auto pcchar = pcCharacter(cp)) {
      out_.events.push_back(KeyEvent{KeyEvent::Kind::kChar, {}, false, *pcchar});
    }
  }

  // The prefix key then waits for the next key, however long that takes. Shift keys pressed
  // and let go in between reach the PC as they are; releases of other keys (the prefix's own)
  // are dropped.
  size_t prefix(std::string_view b, size_t prefix_length) {
    // While the prefix waits, nothing is used: the shift keys it saw come again with the bytes.
    const size_t events_before = out_.events.size();
    auto wait = [&] {
      out_.events.resize(events_before);
      return size_t{0};
    };
    size_t pos = prefix_length;
    uint8_t added = 0;  // Ctrl and Shift asked for with ^ and ! before the key
    for (;;) {
      if (pos >= b.size()) return wait();
      const std::string_view rest = b.substr(pos);
      // Text pasted instead of a key: the prefix is dropped and the paste goes in as text.
      if (rest.starts_with(kPasteStartBytes)) return pos;
      if (!timedOut() && kPasteStartBytes.starts_with(rest)) return wait();
      if (const size_t again = prefixLength(rest)) {
        stroke(keyForControl(kPrefixByte), 0);
        return pos + again;
      }
      Decoder inner(ctx_);
      inner.alt_nesting_ = alt_nesting_;  // the key may be Esc again: the depth counts on
      const size_t used = inner.one(rest, 0);
      if (used == 0) return wait();
      pos += used;
      if (inner.out_.events.empty()) continue;
      const KeyEvent& e = inner.out_.events.front();
      switch (e.kind) {
        case KeyEvent::Kind::kStroke:
        case KeyEvent::Kind::kDown:
          if (isModifierKey(e.key)) break;
          if (const uint8_t m = addedModifier(e.key)) {
            added |= m;
            continue;
          }
          if (added != 0) {
            Stroke key = e.key;
            key.mods = static_cast<uint8_t>((key.mods & ~(mod::kCtrl | ctx_.console_mods)) | added);
            stroke(key, 0);
          } else {
            follower(e.key);
          }
          return pos;
        case KeyEvent::Kind::kUp:
          if (isModifierKey(e.key)) break;
          continue;
        case KeyEvent::Kind::kChar:
        case KeyEvent::Kind::kText:
          return pos;  // no key of the PC types it, so it cannot take Alt either
        case KeyEvent::Kind::kKittyFlags:
        case KeyEvent::Kind::kLeave:
          break;
      }
      out_.events.insert(out_.events.end(), inner.out_.events.begin(), inner.out_.events.end());
    }
  }

  // The modifier a key after the prefix adds to the key after it: ^ Ctrl, ! Shift (for
  // terminals that drop them, as PuTTY's does on function and grey keys), % Alt (for the
  // letters that are masks, where the terminal keeps Alt-E or Alt-F for its menus).
  static uint8_t addedModifier(const Stroke& key) {
    if (key.extended || !(key.mods & mod::kShift)) return 0;
    for (const auto& [ch, m] :
         {std::pair<uint8_t, uint8_t>{'^', mod::kCtrl}, {'!', mod::kShift}, {'%', mod::kAlt}})
      if (pc::strokeForChar(ch)->scan == key.scan) return m;
    return 0;
  }

  // What the key after the prefix stands for. Ctrl still held from the prefix does not count.
  void follower(Stroke key) {
    key.mods = static_cast<uint8_t>(key.mods & ~(mod::kCtrl | ctx_.console_mods));
    if (!key.extended && key.scan == scan::kSpace) {
      stroke(Stroke{scan::kSpace, false, mod::kShift}, 0);
      return;
    }
    if (!key.extended && (key.mods & ~mod::kShift) == 0 &&
        key.scan == pc::strokeForChar('q')->scan) {
      out_.events.push_back(KeyEvent{KeyEvent::Kind::kLeave, {}, false, 0});
      return;
    }
    if (!key.extended && (key.mods & ~mod::kShift) == 0) {
      static constexpr char kMaskDigits[] = "123456789abcdef";
      for (int i = 0; kMaskDigits[i]; ++i) {
        const bool letter = i >= 9;
        if ((key.mods & mod::kShift) && !letter) continue;
        const auto digit = pc::strokeForChar(static_cast<uint8_t>(kMaskDigits[i]));
        if (digit && digit->scan == key.scan) {
          chord(static_cast<uint8_t>(i + 1));
          return;
        }
      }
    }
    // Any other key comes with Alt: Alt-F1 to Alt-F10 where the terminal keeps them for itself
    // (the Linux console switches consoles with them), Alt-Enter in xterm.
    key.mods |= mod::kAlt;
    out_.events.push_back(KeyEvent{KeyEvent::Kind::kStroke, key, false, 0});
  }

  // Shift keys held together and let go, in the order a hand would press them.
  void chord(uint8_t bios_mask) {
    static constexpr struct {
      uint8_t bit;
      uint8_t scan;
    } kOrder[] = {{pc::shift::kCtrl, scan::kCtrl},
                  {pc::shift::kAlt, scan::kAlt},
                  {pc::shift::kLeftShift, scan::kLeftShift},
                  {pc::shift::kRightShift, scan::kRightShift}};
    for (const auto& o : kOrder) {
      if (bios_mask & o.bit)
        out_.events.push_back({KeyEvent::Kind::kDown, plain(o.scan), false, 0});
    }
    for (auto it = std::rbegin(kOrder); it != std::rend(kOrder); ++it) {
      if (bios_mask & it->bit)
        out_.events.push_back({KeyEvent::Kind::kUp, plain(it->scan), false, 0});
    }
  }

  size_t escape(std::string_view b, uint8_t extra_mods) {
    if (b.size() == 1) {
      if (!timedOut()) return 0;
      stroke(plain(scan::kEsc), extra_mods);
      return 1;
    }
    const char next = b[1];
    if (next == '[' || next == 'O') {
      Sequence seq;
      size_t length = 0;
      switch (parseSequence(b, seq, length)) {
        case Parse::kDone:
          sequence(seq, extra_mods);
          return length;
        case Parse::kIncomplete:
          if (!timedOut()) return 0;
          break;
        case Parse::kInvalid:
          break;
      }
      // Taken as typed: Alt with '[' or 'O'.
      if (auto k = keyForCode(static_cast<uint8_t>(next))) stroke(*k, extra_mods | mod::kAlt);
      return 2;
    }
    // Esc typed just before a paste: the paste's start mark is never a key to take Alt.
    if (b.substr(1).starts_with(kPasteStartBytes)) {
      stroke(plain(scan::kEsc), extra_mods);
      return 1;
    }
    // Esc before a key: the terminal's way of sending Alt with it. Two Escs are two Esc
    // keys unless a sequence follows (Alt with an arrow on some terminals).
    if (next == kEsc && (b.size() < 3 || (b[2] != '[' && b[2] != 'O'))) {
      if (b.size() < 3 && !timedOut()) return 0;
      stroke(plain(scan::kEsc), extra_mods);
      return 1;
    }
    // Alt with the prefix key and the prefix key with Esc take one another: past the depth any
    // key needs, the Esc is a key of its own, so a pasted run of them cannot nest without end.
    if (alt_nesting_ == kMaxAltNesting) {
      stroke(plain(scan::kEsc), extra_mods);
      return 1;
    }
    ++alt_nesting_;
    const size_t used = one(b.substr(1), static_cast<uint8_t>(extra_mods | mod::kAlt));
    --alt_nesting_;
    return used == 0 ? 0 : used + 1;
  }

  void keyEvent(Stroke key, unsigned term_mods, unsigned event_type, uint8_t extra_mods) {
    key.mods |= pcMods(term_mods);
    if (!ctx_.kitty_events) {
      if (event_type == kKittyRelease || isModifierKey(key)) return;
      stroke(key, extra_mods);
      return;
    }
    const bool release = event_type == kKittyRelease;
    key.mods = release ? 0 : static_cast<uint8_t>(key.mods | extra_mods | ctx_.console_mods);
    out_.events.push_back(
        KeyEvent{release ? KeyEvent::Kind::kUp : KeyEvent::Kind::kDown, key, !release, 0});
  }

  void sequence(const Sequence& seq, uint8_t extra_mods) {
    if (seq.private_marker == '?' && seq.final == 'u') {
      out_.events.push_back(
          KeyEvent{KeyEvent::Kind::kKittyFlags, {}, false, static_cast<uint8_t>(seq.param(0))});
      return;
    }
    if (seq.private_marker) return;  // other answers to queries
    if (seq.linux_function) {
      if (seq.final >= 'A' && seq.final <= 'E')
        stroke(plain(scan::fKey(seq.final - 'A' + 1)), extra_mods);
      return;
    }
    const unsigned term_mods = modifierBits(seq.param(1, 0));
    const unsigned event = seq.param(1, 1, 1);
    if (const uint8_t rxvt = rxvtModifiers(seq.final); rxvt != 0 && !seq.ss3) {
      if (auto k = keyForTilde(seq.param(0))) stroke(*k, static_cast<uint8_t>(extra_mods | rxvt));
      return;
    }
    if (seq.final >= 'a' && seq.final <= 'd') {
      // rxvt: CSI a-d are Shift with the arrows, SS3 a-d Ctrl with them.
      if (auto k = keyForLetter(static_cast<char>(seq.final - 'a' + 'A'))) {
        stroke(*k, static_cast<uint8_t>(extra_mods | (seq.ss3 ? mod::kCtrl : mod::kShift)));
      }
      return;
    }
    if (seq.final == '~') {
      const unsigned n = seq.param(0);
      if (n == kModifyOtherKeys && !seq.ss3) {
        if (auto k = keyForCode(seq.param(2))) {
          stroke(Stroke{k->scan, k->extended, static_cast<uint8_t>(k->mods | pcMods(term_mods))},
                 extra_mods);
        }
        return;
      }
      if (n == kPasteStart || n == kPasteEnd) return;
      if (auto k = keyForTilde(n)) keyEvent(*k, term_mods, event, extra_mods);
      return;
    }
    if (seq.final == 'u' && !seq.ss3) {
      kittyKey(seq, term_mods, event, extra_mods);
      return;
    }
    if (seq.ss3) {
      if (auto k = keyForApplicationKeypad(seq.final)) {
        keyEvent(*k, term_mods, event, extra_mods);
        return;
      }
    } else if (auto k = keyForStForm(seq); k && !ctx_.kitty_events) {
      // (kitty's protocol has CSI P for F1.)
      stroke(*k, extra_mods);
      return;
    }
    if (auto k = keyForLetter(seq.final)) keyEvent(*k, term_mods, event, extra_mods);
  }

  void kittyKey(const Sequence& seq, unsigned term_mods, unsigned event, uint8_t extra_mods) {
    const unsigned code = seq.param(0);
    std::optional<Stroke> key = kittyFunctionalKey(code);
    if (!key && code < 0x80) {
      key = keyForCode(code);
      // The key number is the unshifted key; the shift comes with the modifiers.
      if (key) key->mods = 0;
    }
    if (key) {
      keyEvent(*key, term_mods, event, extra_mods);
      return;
    }
    if (event == kKittyRelease) return;
    // A key outside the US layout types its text (or its own character).
    const char32_t text = seq.hasParam(2) ? seq.param(2) : code;
    if (auto pcchar = pcCharacter(text)) {
      if (*pcchar >= 0x80) {
        out_.events.push_back(KeyEvent{KeyEvent::Kind::kChar, {}, false, *pcchar});
      } else {
        character(text);
      }
    }
  }

  const DecodeContext& ctx_;
  Decoded out_;
  int alt_nesting_ = 0;
  bool in_paste_ = false;
};

}  // namespace

Decoded decodeKeys(std::string_view bytes, const DecodeContext& context) {
  return Decoder(context).run(bytes);
}

}  // namespace term
