#include "capture/command_line.h"

#include <array>
#include <limits>

namespace oxcatch {
namespace {

constexpr char kBlank = ' ';
constexpr char kCarriageReturn = '\r';
constexpr char kFieldSeparator = ':';
constexpr char kOptionPrefix = '/';
constexpr int kMaxTimeFields = 3;
constexpr uint32_t kTicksPerHour = 65520;
constexpr uint32_t kTicksPerMinute = 1092;
constexpr uint32_t kTicksPerTenSecondsNumerator = 182;  // ticks per 10 seconds
constexpr uint32_t kTenSeconds = 10;

enum class Option {
  kUnload = 1,
  kUnloadLong,
  kReset,
  kResetLong,
  kKey,
  kKeyLong,
  kSingle,
  kSingleLong,
  kInterval,
  kIntervalLong,
  kDir,
  kDirLong,
  kAnsi,
  kAnsiLong,
  kAscii,
  kAsciiLong,
  kNative,
  kNativeLong,
  kCom,
  kMinMode
};

// Numbered from 1 in table order.
constexpr std::array<std::string_view, 20> kOptionWords = {
    "/U", "/UNLOAD", "/R",   "/RESET", "/K",   "/KEY",   "/S",  "/SINGLE",  "/I",   "/INTERVAL",
    "/D", "/DIR",    "/ANS", "/ANSI",  "/ASC", "/ASCII", "/OX", "/ORNATEX", "/COM", "/MINMODE"};

struct KeyWord {
  std::string_view word;
  uint8_t bit;
};
constexpr std::array<KeyWord, 4> kKeyWords = {{{"ALT", key_bit::kAlt},
                                               {"CTRL", key_bit::kCtrl},
                                               {"LSHIFT", key_bit::kLeftShift},
                                               {"RSHIFT", key_bit::kRightShift}}};

std::optional<Option> lookUpOption(std::string_view word) {
  for (size_t i = 0; i < kOptionWords.size(); ++i) {
    if (kOptionWords[i] == word) return static_cast<Option>(i + 1);
  }
  return std::nullopt;
}

bool isOptionLike(const std::string& word) {
  return !word.empty() && word[0] == kOptionPrefix;
}

// Reads the key words after /KEY; false on an unknown key word (left in `unknown`).
bool readKeyMask(WordReader& reader, uint8_t& mask, std::string& unknown) {
  std::string word = reader.next();
  if (word.empty() || isOptionLike(word)) {
    mask = key_bit::kDefaultMask;
  } else {
    mask = 0;
    while (!word.empty() && !isOptionLike(word)) {
      const KeyWord* found = nullptr;
      for (const KeyWord& k : kKeyWords) {
        if (k.word == word) found = &k;
      }
      if (found == nullptr) {
        unknown = word;
        return false;
      }
      mask |= found->bit;
      word = reader.next();
    }
  }
  if (isOptionLike(word)) reader.backToMark();
  return true;
}

}  // namespace

std::string WordReader::next() {
  mark_ = position_;
  cut_ = false;
  while (position_ < tail_.size() && tail_[position_] == kBlank) ++position_;
  std::string word;
  while (position_ < tail_.size() && tail_[position_] != kCarriageReturn &&
         tail_[position_] != kBlank) {
    char c = tail_[position_];
    if (word.size() < kMaxWordLength) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      word.push_back(c);
    } else {
      cut_ = true;
    }
    ++position_;
  }
  return word;
}

std::optional<uint32_t> parseTime(std::string_view word) {
  if (word.empty()) return std::nullopt;
  uint16_t hours = 0, minutes = 0, seconds = 0;
  int fields = 1;
  bool digit_seen = false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= '0' && c <= '9') {
      seconds = static_cast<uint16_t>(seconds * 10 + (c - '0'));
      digit_seen = true;
    } else if (c == kFieldSeparator) {
      if (!digit_seen || i + 1 == word.size()) return std::nullopt;
      hours = minutes;
      minutes = seconds;
      seconds = 0;
      digit_seen = false;
      if (++fields > kMaxTimeFields) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Counted wide so that a time too long for the signed interval is refused, not wrapped.
  const uint64_t ticks = uint64_t{hours} * kTicksPerHour + uint64_t{minutes} * kTicksPerMinute +
                         uint64_t{seconds} * kTicksPerTenSecondsNumerator / kTenSeconds;
  if (ticks > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(ticks);
}

CommandLine readCommandLine(std::string_view tail) {
  CommandLine result;
  WordReader reader(tail);
  bool first = true;
  for (;;) {
    const std::string word = reader.next();
    if (word.empty()) return result;
    const std::optional<Option> option = lookUpOption(word);
    if (!option) {
      result.ending = first ? Ending::kHelp : Ending::kUnknownWord;
      if (!first) result.word = word;
      return result;
    }
    first = false;
    Action action;
    switch (*option) {
      case Option::kUnload:
      case Option::kUnloadLong:
        action.kind = Action::Kind::kUnload;
        result.actions.push_back(action);
        return result;
      case Option::kReset:
      case Option::kResetLong:
        action.kind = Action::Kind::kReset;
        break;
      case Option::kKey:
      case Option::kKeyLong:
        action.kind = Action::Kind::kKey;
        if (!readKeyMask(reader, action.key_mask, result.word)) {
          result.ending = Ending::kUnknownWord;
          return result;
        }
        break;
      case Option::kSingle:
      case Option::kSingleLong:
      case Option::kInterval:
      case Option::kIntervalLong: {
        const bool single = *option == Option::kSingle || *option == Option::kSingleLong;
        action.kind = single ? Action::Kind::kSingle : Action::Kind::kInterval;
        const std::optional<uint32_t> ticks = parseTime(reader.next());
        if (!ticks) {
          result.ending = Ending::kBadTime;
          return result;
        }
        action.ticks = *ticks;
        break;
      }
      case Option::kDir:
      case Option::kDirLong:
        action.kind = Action::Kind::kDir;
        action.directory = reader.next();
        action.directory_cut = reader.cut();
        break;
      case Option::kAnsi:
      case Option::kAnsiLong:
        action.kind = Action::Kind::kFormat;
        action.format = format::kAnsi;
        break;
      case Option::kAscii:
      case Option::kAsciiLong:
        action.kind = Action::Kind::kFormat;
        action.format = format::kAscii;
        break;
      case Option::kNative:
      case Option::kNativeLong:
        action.kind = Action::Kind::kFormat;
        action.format = format::kNative;
        break;
      case Option::kCom:
        action.kind = Action::Kind::kFormat;
        action.format = format::kCom;
        break;
      case Option::kMinMode:
        action.kind = Action::Kind::kMinMode;
        break;
    }
    result.actions.push_back(action);
  }
}

}  // namespace oxcatch
