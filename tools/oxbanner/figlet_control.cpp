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
        input_ = Input::kUtf8;
        break;
      case 'h':
        input_ = Input::kHz;
        break;
      case 'j':
        input_ = Input::kShiftJis;
        break;
      case 'b':
        input_ = Input::kDbcs;
        break;
      case 'g':
        return refuse("ISO 2022 character sets ('g') are not read");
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

FigCode FigControl::Reader::byteAt(size_t at) const {
  return at < text_.size() ? static_cast<unsigned char>(text_[at]) : kPastTheEnd;
}

bool FigControl::Reader::next(FigCode& code) {
  // Takes the byte after the one just read, whatever it is, as figlet does.
  const auto take = [&] {
    const FigCode b = byteAt(pos_);
    if (pos_ < text_.size()) ++pos_;
    return b;
  };
  for (;;) {
    if (pos_ >= text_.size()) return false;
    const auto first = static_cast<unsigned char>(text_[pos_++]);
    code = first;
    switch (control_.input_) {
      case Input::kBytes:
        break;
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
