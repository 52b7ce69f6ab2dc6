#include "tools/oxcatch_run/feed_guard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace oxcatch_run {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kBell = 0x07;
constexpr char kCancel = 0x18;
constexpr char kSubstitute = 0x1A;
constexpr char kDelete = 0x7F;
constexpr std::string_view kCharacterSetSlots = "()*+-./";  // G0-G3
constexpr std::string_view kCharacterSets = "0AB";          // DEC line drawing, UK, ASCII
constexpr std::string_view kLineSizes = "34568";            // DECDHL, DECSWL, DECDWL, DECALN
constexpr char kRepeat = 'b';
constexpr unsigned char kC1Lead = 0xC2;  // U+0080-U+00BF
constexpr unsigned char kC1End =
    0xA0;  // the second byte of U+00A0  // REP: CSI n b repeats the last character n times
constexpr int kSgrConceal = 8;
constexpr int kSgrReveal = 28;
constexpr int kSgrExtendedColours[] = {38, 48, 58};
constexpr int kSgrIndexedColour = 5;  // 38;5;N
constexpr int kSgrDirectColour = 2;   // 38;2;R;G;B
constexpr int kIndexedColourWords = 2;
constexpr int kDirectColourWords = 4;

bool isFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool isIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isParameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool startsString(char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

// The concealment (1 or 0) an SGR sequence's parameters leave after `now`.
int concealmentAfter(std::string_view parameters, int now) {
  // After 38, 48 or 58 the next word says how many words of a colour follow (as libvterm
  // reads them), which are no attributes.
  bool extended = false;
  int skip = 0;
  size_t at = 0;
  for (;;) {
    const size_t end = std::min(parameters.find(';', at), parameters.size());
    // A word's colon parts belong to it: its value is the first.
    int w = 0;
    for (size_t i = at; i < end && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
      w = w * 10 + (parameters[i] - '0');
    }
    if (extended) {
      extended = false;
      if (w == kSgrIndexedColour) skip = kIndexedColourWords - 1;
      if (w == kSgrDirectColour) skip = kDirectColourWords - 1;
    } else if (skip > 0) {
      --skip;
    } else {
      if (w == 0 || w == kSgrReveal) now = 0;
      if (w == kSgrConceal) now = 1;
      extended = std::find(std::begin(kSgrExtendedColours), std::end(kSgrExtendedColours), w) !=
                 std::end(kSgrExtendedColours);
    }
    if (end == parameters.size()) break;
    at = end + 1;
  }
  return now;
}

// Where an SGR sequence's parameters must end so that libvterm 0.1.4 reads none past them: it
// takes the word after a 38 or 48 as the colour's kind even when the 38 or 48 is the last
// word, and then reads what an earlier sequence left there. The words are walked as libvterm
// walks them (a 4 takes its colon part; a colour its kind and values); npos when none is.
size_t sgrCut(std::string_view parameters) {
  // Only a last word of 38 or 48 can be such a colour: most sequences end here.
  size_t last = parameters.size();
  while (last > 0 && parameters[last - 1] != ';' && parameters[last - 1] != ':') --last;
  int last_value = 0;
  for (size_t i = last; i < parameters.size(); ++i) {
    last_value = last_value * 10 + (parameters[i] - '0');
  }
  if (last == parameters.size() ||
      (last_value != kSgrExtendedColours[0] && last_value != kSgrExtendedColours[1])) {
    return std::string_view::npos;
  }
  struct Word {
    size_t start;
    int value;  // -1: empty
    bool more;  // a colon part follows
  };
  std::array<Word, kMaxParameters + 1> words{};
  size_t count = 0;
  for (size_t at = 0; count < words.size();) {
    const size_t end = std::min(parameters.find_first_of(";:", at), parameters.size());
    int value = -1;
    for (size_t i = at; i < end; ++i) value = std::max(value, 0) * 10 + (parameters[i] - '0');
    words[count++] = Word{at, value, end < parameters.size() && parameters[end] == ':'};
    if (end == parameters.size()) break;
    at = end + 1;
  }
  constexpr int kUnderline = 4;
  for (size_t i = 0; i < count;) {
    const int w = words[i].value;
    if (w == kUnderline && words[i].more) {
      ++i;
    } else if (w == kSgrExtendedColours[0] || w == kSgrExtendedColours[1]) {
      if (i + 1 == count) return words[i].start;
      const size_t left = count - i - 2;  // the words after the kind
      size_t used = 0;
      if (words[i + 1].value == kSgrDirectColour) used = std::min<size_t>(left, 3);
      if (words[i + 1].value == kSgrIndexedColour && left > 0 && words[i + 2].value >= 0) used = 1;
      i += 1 + used;
    }
    while (i < count && words[i++].more) {
    }
  }
  return std::string_view::npos;
}

}  // namespace

void FeedGuard::startEscape() {
  pending_.assign(1, kEsc);
  state_ = State::kEscape;
  dropped_ = false;
}

void FeedGuard::controlInSequence(char c, Sink& sink) {
  if (c == kEsc) {
    startEscape();
  } else if (c == kCancel || c == kSubstitute) {
    state_ = State::kGround;
  } else if (c != 0 && c != kDelete && state_ != State::kString) {
    // The emulator carries out a control in the middle of a sequence and goes on with it.
    sink.text(std::string_view(&c, 1));
  } else if (state_ == State::kString && c == kBell) {
    state_ = State::kGround;
  }
  // NUL and DEL are ignored wherever they come, and a string's controls with its text.
}

void FeedGuard::endSequence(char final_byte, Sink& sink) {
  state_ = State::kGround;
  if (dropped_) return;
  pending_ += final_byte;
  const std::string_view parameters = std::string_view(pending_).substr(2, pending_.size() - 3);
  const bool plain_csi =
      pending_[1] == '[' && std::all_of(parameters.begin(), parameters.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ';' || c == ':';
      });
  if (final_byte == kRepeat && plain_csi) {
    // libvterm 0.1.4 loops for ever repeating a character of no width (or none at all), so
    // the emulator repeats the last character itself.
    int count = 0;
    std::from_chars(parameters.data(), parameters.data() + parameters.size(), count);
    sink.repeat(std::max(count, 1));
    return;
  }
  const size_t cut = final_byte == 'm' && plain_csi ? sgrCut(parameters) : std::string_view::npos;
  if (cut == std::string_view::npos) {
    sink.sequence(pending_);
  } else if (cut > 0) {
    // The words before the cut, without the separator before it.
    sink.sequence(pending_.substr(0, 2 + cut - 1) + final_byte);
  }
  // Only a word 8 conceals; a reset or 28 shows again what was concealed.
  if (final_byte == 'm' && plain_csi &&
      (concealed_ || parameters.find('8') != std::string_view::npos)) {
    const int after = concealmentAfter(parameters, concealed_);
    if (after != concealed_) {
      concealed_ = after;
      sink.conceal(after == 1);
    }
  } else if (final_byte == 'c' && pending_.size() == 2) {  // a full reset
    if (concealed_) sink.conceal(false);
    concealed_ = 0;
  }
}

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for any other byte.
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 0;
}
bool isContinuation(unsigned char c) {
  return c >= 0x80 && c < 0xC0;
}

}  // namespace

void FeedGuard::writeText(std::string_view text, Sink& sink, bool hold_cut) {
  static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
  size_t from = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t length = utf8Length(c);
    size_t have = 1;
    while (have < length && i + have < text.size() &&
           isContinuation(static_cast<unsigned char>(text[i + have]))) {
      ++have;
    }
    // A C1 control written as UTF-8 (U+0080-U+009F) has a width of -1 to libvterm 0.1.4, which
    // then moves the cursor before the first column.
    const bool c1_control = length == 2 && have == 2 && c == kC1Lead &&
                            static_cast<unsigned char>(text[i + 1]) < kC1End;
    if (have == length && !c1_control) {
      i += length;
      continue;
    }
    if (c1_control) {
      if (i > from) sink.text(text.substr(from, i - from));
      sink.text(kReplacementCharacter);
      from = i += 2;
      continue;
    }
    if (length > 0 && i + have == text.size() && hold_cut) {
      cut_.assign(text.substr(i));
      text = text.substr(0, i);
      break;
    }
    // Not UTF-8: the replacement character, for each byte that starts nothing.
    if (i > from) sink.text(text.substr(from, i - from));
    sink.text(kReplacementCharacter);
    from = ++i;
  }
  if (text.size() > from) sink.text(text.substr(from));
}

void FeedGuard::feed(std::string_view bytes, Sink& sink) {
  if (cut_.empty()) return feedWhole(bytes, sink);
  const size_t wanted = utf8Length(static_cast<unsigned char>(cut_[0]));
  size_t used = 0;
  while (cut_.size() < wanted && used < bytes.size() &&
         isContinuation(static_cast<unsigned char>(bytes[used]))) {
    cut_ += bytes[used++];
  }
  if (cut_.size() < wanted && used == bytes.size()) return;  // still cut
  const std::string character = std::move(cut_);
  cut_.clear();
  writeText(character, sink, false);
  feedWhole(bytes.substr(used), sink);
}

void FeedGuard::feedWhole(std::string_view bytes, Sink& sink) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::kGround) {
      // Text and controls go through as they are, up to the next escape.
      const void* esc = std::memchr(bytes.data() + i, kEsc, bytes.size() - i);
      const size_t end =
          esc ? static_cast<size_t>(static_cast<const char*>(esc) - bytes.data()) : bytes.size();
      writeText(bytes.substr(i, end - i), sink, !esc);
      if (!esc) return;
      startEscape();
      i = end + 1;
      continue;
    }
    if (state_ == State::kCsi) {
      // The parameters come in a run, counted one by one and kept at once.
      size_t end = i;
      for (; end < bytes.size(); ++end) {
        const char p = bytes[end];
        const auto up = static_cast<unsigned char>(p);
        if (!isParameter(up) && !isIntermediate(up)) break;
        if (p == ';' || p == ':') {
          ++separators_;
          digits_ = 0;
        } else if (p >= '0' && p <= '9') {
          ++digits_;
        }
        if (separators_ >= kMaxParameters || digits_ > kMaxParameterDigits) dropped_ = true;
      }
      if (pending_.size() + (end - i) > kMaxSequenceBytes) dropped_ = true;
      if (!dropped_) pending_.append(bytes.data() + i, end - i);
      i = end;
      if (i == bytes.size()) return;
    }
    const char c = bytes[i++];
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == kDelete) {
      controlInSequence(c, sink);
      continue;
    }
    switch (state_) {
      case State::kGround:
        break;
      case State::kString:
        break;  // the string's text goes nowhere
      case State::kEscape:
        if (c == '[') {
          pending_ += c;
          state_ = State::kCsi;
          separators_ = 0;
          digits_ = 0;
        } else if (startsString(c)) {
          state_ = State::kString;
        } else if (c == '\\') {
          state_ = State::kGround;  // the end of a string, which was dropped
        } else if (isIntermediate(u)) {
          pending_ += c;
          state_ = State::kEscapeIntermediate;
        } else if (isFinal(u) || isParameter(u)) {
          endSequence(c, sink);
        } else {
          state_ = State::kGround;  // not a sequence: the emulator would end it there too
        }
        break;
      case State::kEscapeIntermediate:
        if (isIntermediate(u)) {
          if (pending_.size() < kMaxSequenceBytes) {
            pending_ += c;
          } else {
            dropped_ = true;
          }
        } else if (isFinal(u) || isParameter(u)) {
          // Of the escapes with intermediates only the character sets libvterm has and the
          // line sizes reach it: libvterm 0.1.4 took others for the start of a DCS string (and
          // formatted its answer from memory that was not there), and loops for ever on text
          // in a character set it does not know.
          const bool line_size =
              pending_ == "\x1b#" && kLineSizes.find(c) != std::string_view::npos;
          const bool character_set =
              pending_.size() == 2 &&
              kCharacterSetSlots.find(pending_[1]) != std::string_view::npos &&
              kCharacterSets.find(c) != std::string_view::npos;
          if (!line_size && !character_set) dropped_ = true;
          endSequence(c, sink);
        } else {
          state_ = State::kGround;
        }
        break;
      case State::kCsi:  // its parameters went above
        if (isFinal(u)) {
          endSequence(c, sink);
        } else {
          state_ = State::kGround;
        }
        break;
    }
  }
}

}  // namespace oxcatch_run
