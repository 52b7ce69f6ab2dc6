#include "tools/oxbanner/figlet_control.h"

#include <algorithm>
#include <cstdint>

#include "tools/oxbanner/figlet_font.h"

namespace oxbanner {

namespace {

constexpr uint8_t kLowBits = 0x3F;   // what a UTF-8 continuation byte carries
constexpr FigCode kBadUtf8 = 128;    // a sequence that starts wrong
constexpr FigCode kPastTheEnd = -1;  // a byte the text does not have
constexpr uint8_t kHzShift = '~';    // HZ's ~{ and ~} switch two-byte mode
constexpr int kTwoByteShift = 8;     // a two-byte code: first byte * 256 + second
constexpr FigCode kByte = 0xFF;
// ISO 2022: the control bytes that switch sets, the halves, and the sets named by default.
constexpr FigCode kEscape = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr FigCode kSingleShift2 = 0x8E, kSingleShift3 = 0x8F;
constexpr FigCode kFirstLeft = 33, kLastLeft = 126, kFirstRight = 160, kHighBit = 128;
constexpr FigCode kAscii = 'B', kLatin1Upper = 'A';
constexpr int kPlaneShift = 16;        // a set's codes: 65536 * its letter + the character
constexpr FigCode kUnknownEscape = 0;  // drawn as the font's missing character

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

void SkipBlanks(std::string_view s, size_t& p) {
  while (p < s.size() && IsBlank(s[p])) ++p;
}

bool ReadCode(std::string_view s, size_t& p, FigCode& code) {
  const size_t used = ReadFigNumber(s.substr(p), code);
  p += used;
  return used > 0;
}

// One character of a t command: a byte standing for itself (Latin-1), or a backslash with a
// code or one of the C escapes.
bool ReadCharacter(std::string_view s, size_t& p, FigCode& code) {
  if (p >= s.size() || IsBlank(s[p])) return false;
  if (s[p] != '\\') {
    code = static_cast<unsigned char>(s[p++]);
    return true;
  }
  if (++p >= s.size()) return false;
  constexpr std::string_view kEscapes = " abefnrtv\\";
  constexpr char kCodes[] = {' ', 7, 8, 27, 12, 10, 13, 9, 11, '\\'};
  if (const size_t e = kEscapes.find(s[p]); e != std::string_view::npos) {
    code = kCodes[e];
    ++p;
    return true;
  }
  return ReadCode(s, p, code);
}

// A character or a range of them ("a-z"); a single one is a range of one.
bool ReadRange(std::string_view s, size_t& p, FigCode& from, FigCode& to) {
  if (!ReadCharacter(s, p, from)) return false;
  to = from;
  if (p + 1 < s.size() && s[p] == '-' && !IsBlank(s[p + 1])) {
    ++p;
    return ReadCharacter(s, p, to);
  }
  return true;
}

}  // namespace

bool FigControl::add(std::string_view file, std::string& error) {
  // Every file starts a stage of its own: its translations act on what earlier files made.
  stages_.emplace_back();
  int number = 0;
  while (!file.empty()) {
    const size_t end = std::min(file.find('\n'), file.size());
    const std::string_view line = file.substr(0, end);
    file.remove_prefix(std::min(end + 1, file.size()));
    ++number;
    const auto refuse = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (line.empty()) continue;
    const char command = line[0];
    size_t p = 1;
    FigCode from = 0, to = 0, out = 0, unused = 0;
    switch (command) {
      case 't':
        SkipBlanks(line, p);
        if (!ReadRange(line, p, from, to)) return refuse("'t' needs a character or a range");
        SkipBlanks(line, p);
        // Only the start of the range it becomes counts: the rest follows in order.
        if (!ReadRange(line, p, out, unused)) return refuse("'t' needs what the character becomes");
        if (to < from) return refuse("a range that runs backwards");
        stages_.back().push_back({from, to, out});
        break;
      case 'f':  // a new stage; "flc2a", the old signature, starts one too
        if (!stages_.back().empty()) stages_.emplace_back();
        break;
      case 'u':
      case 'h':
      case 'j':
      case 'b':
        input_ = command == 'u'   ? Input::kUtf8
                 : command == 'h' ? Input::kHz
                 : command == 'j' ? Input::kShiftJis
                                  : Input::kDbcs;
        break;
      case 'g': {
        std::string why;
        if (!addIso2022(line.substr(1), why)) return refuse(why);
        break;
      }
      default:
        if ((command >= '0' && command <= '9') || command == '-') {
          // "number number", as the Unicode Consortium's tables write a mapping.
          p = 0;
          if (!ReadCode(line, p, from)) return refuse("not a character code");
          SkipBlanks(line, p);
          if (!ReadCode(line, p, out)) return refuse("a code needs what it becomes");
          stages_.back().push_back({from, from, out});
        }
        // Comments, and lines figlet has no command for, say nothing.
        break;
    }
  }
  return true;
}

// "g 0-3 94|96|94x94 [D]" sets up one of G0-G3; "g L|R 0-3" gives a half its set. Blanks may
// stand anywhere.
bool FigControl::addIso2022(std::string_view command, std::string& why) {
  std::string packed;
  for (char c : command) {
    if (!IsBlank(c)) packed += c;
  }
  why = "'g' takes 0-3 and 94, 96 or 94x94 (and a set's letter), or L or R and 0-3";
  if (packed.size() < 2) return false;
  const char what = packed[0];
  if (what == 'L' || what == 'R') {
    if (packed.size() != 2 || packed[1] < '0' || packed[1] > '3') return false;
    (what == 'L' ? iso_.left : iso_.right) = packed[1] - '0';
    return true;
  }
  if (what < '0' || what > '3') return false;
  std::string_view rest = std::string_view(packed).substr(1);
  Iso2022Sets::Size size;
  if (rest.starts_with("94x94")) {
    size = Iso2022Sets::Size::k94x94;
    rest.remove_prefix(5);
  } else if (rest.starts_with("94") || rest.starts_with("96")) {
    size = rest[1] == '4' ? Iso2022Sets::Size::k94 : Iso2022Sets::Size::k96;
    rest.remove_prefix(2);
  } else {
    return false;
  }
  if (rest.size() > 1) return false;
  iso_.g[what - '0'] = {size, rest.empty() ? 0 : static_cast<unsigned char>(rest[0])};
  return true;
}

FigCode FigControl::translate(FigCode code) const {
  for (const Stage& stage : stages_) {
    for (const Rule& r : stage) {
      if (code >= r.from && code <= r.to) {
        code = r.out + (code - r.from);
        break;
      }
    }
  }
  return code;
}

FigCode FigControl::Reader::take() {
  if (pos_ >= text_.size()) return kPastTheEnd;
  return static_cast<unsigned char>(text_[pos_++]);
}

FigControl::Reader::Escape FigControl::Reader::escape() {
  using Size = Iso2022Sets::Size;
  const auto designate = [&](int set, Size size) {
    const FigCode d = take();
    if (d == kPastTheEnd) return Escape::kCutOff;
    iso_.g[static_cast<size_t>(set)] = {size, d};
    return Escape::kTaken;
  };
  // ( ) * + name 94-character sets for G0-G3, - . / 96-character ones for G1-G3.
  constexpr std::string_view kSets94 = "()*+", kSets96 = "-./";
  const FigCode b = take();
  if (b == kPastTheEnd) return Escape::kUnknown;
  const auto c = static_cast<char>(b);
  if (const size_t at = kSets94.find(c); at != std::string_view::npos) {
    return designate(static_cast<int>(at), Size::k94);
  }
  if (const size_t at = kSets96.find(c); at != std::string_view::npos) {
    return designate(static_cast<int>(at) + 1, Size::k96);
  }
  switch (c) {
    case '$': {
      // ESC $ D is G0 (the old form); ESC $ ( D and the others name G0-G3.
      const FigCode next = take();
      if (next == kPastTheEnd) return Escape::kUnknown;
      const size_t at = kSets94.find(static_cast<char>(next));
      if (at == std::string_view::npos) {
        iso_.g[0] = {Size::k94x94, next};
        return Escape::kTaken;
      }
      return designate(static_cast<int>(at), Size::k94x94);
    }
    case 'n':
    case 'o':
      iso_.left = c == 'n' ? 2 : 3;
      return Escape::kTaken;
    case '~':
    case '}':
    case '|':
      iso_.right = c == '~' ? 1 : c == '}' ? 2 : 3;
      return Escape::kTaken;
    case 'N':
    case 'O':
      single_shift_ = c == 'N' ? 2 : 3;
      return Escape::kTaken;
    default:
      return Escape::kUnknown;
  }
}

bool FigControl::Reader::next(FigCode& code) {
  for (;;) {
    if (pos_ >= text_.size()) return false;
    const auto first = static_cast<unsigned char>(text_[pos_++]);
    code = first;
    switch (control_.input_) {
      case Input::kIso2022: {
        using Size = Iso2022Sets::Size;
        if (first == kEscape) {
          const Escape escaped = escape();
          if (escaped == Escape::kCutOff) return false;
          if (escaped == Escape::kTaken) continue;
          code = kUnknownEscape;
          break;
        }
        if (first == kShiftOut || first == kShiftIn) {
          iso_.left = first == kShiftOut ? 1 : 0;
          continue;
        }
        if (first == kSingleShift2 || first == kSingleShift3) {
          single_shift_ = first == kSingleShift2 ? 2 : 3;
          continue;
        }
        const bool left = first >= kFirstLeft && first <= kLastLeft;
        if (!left && first < kFirstRight) break;
        const int which = single_shift_ >= 0 ? single_shift_ : left ? iso_.left : iso_.right;
        single_shift_ = -1;
        const Iso2022Sets::Set& set = iso_.g[static_cast<size_t>(which)];
        const FigCode plane = set.designator << kPlaneShift;
        if (set.size == Size::k94x94) {
          const FigCode second = take();
          if (second == kPastTheEnd) return false;
          code = (first << kTwoByteShift) + second + plane;
        } else if (set.size == Size::k94) {
          code = (first >= kFirstRight ? first - kHighBit : first) +
                 (set.designator == kAscii ? 0 : plane);
        } else {
          code = (first < kHighBit ? first + kHighBit : first) +
                 (set.designator == kLatin1Upper ? 0 : plane);
        }
        break;
      }
      case Input::kUtf8: {
        // The lead byte says how many follow.
        const int extra = first < 0x80   ? 0
                          : first < 0xC0 ? -1
                          : first < 0xE0 ? 1
                          : first < 0xF0 ? 2
                          : first < 0xF8 ? 3
                          : first < 0xFC ? 4
                          : first < 0xFE ? 5
                                         : -1;
        if (extra < 0) {
          code = kBadUtf8;
        } else if (extra > 0) {
          code = first & (0x7F >> (extra + 1));
          for (int i = 0; i < extra; ++i) code = code << 6 | (take() & kLowBits);
        }
        break;
      }
      case Input::kHz:
        if (first == kHzShift) {
          const FigCode second = take();
          if (second == '{' || second == '}') {
            hz_wide_ = second == '{';
            continue;
          }
          if (second != kHzShift) continue;  // any other ~ pair is dropped
        } else if (hz_wide_ && first != '\n') {
          code = first << kTwoByteShift | (take() & kByte);
        }
        break;
      case Input::kShiftJis:
      case Input::kDbcs: {
        const bool lead = control_.input_ == Input::kDbcs ? first >= 0x80
                                                          : (first >= 0x80 && first <= 0x9F) ||
                                                                (first >= 0xE0 && first <= 0xEF);
        if (lead) code = first << kTwoByteShift | (take() & kByte);
        break;
      }
    }
    code = control_.translate(code);
    return true;
  }
}

}  // namespace oxbanner
