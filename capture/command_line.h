// OXCATCH's command line: words, options, key words after /KEY and time values.
// Reading is pure: it turns the command tail into the list of options to apply, in order,
// and the way the tail ended. The start applies them one by one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bios_data.h"

namespace oxcatch {

inline constexpr size_t kMaxWordLength = 64;

// Reads the command tail word by word: blanks (20h only) separate words, a CR ends the tail,
// letters a to z are upper-cased and characters past the 64th of a word are lost.
class WordReader {
 public:
  explicit WordReader(std::string_view tail) : tail_(tail) {}
  std::string next();
  // True when the last word was longer than a word can be, and so was cut.
  bool cut() const { return cut_; }
  // Puts the last word back so that the next call reads it again.
  void backToMark() { position_ = mark_; }

 private:
  std::string_view tail_;
  size_t position_ = 0;
  size_t mark_ = 0;
  bool cut_ = false;
};

// Ticks for a time value ("ss", "mm:ss" or "hh:mm:ss", 18.2 ticks a second); nothing for a bad
// time, which includes a count beyond the signed 32-bit range of the interval and due time.
std::optional<uint32_t> parseTime(std::string_view word);

// The key mask bits of the BIOS shift flags that /KEY takes.
namespace key_bit {
inline constexpr uint8_t kAlt = pc::shift::kAlt;
inline constexpr uint8_t kCtrl = pc::shift::kCtrl;
inline constexpr uint8_t kLeftShift = pc::shift::kLeftShift;
inline constexpr uint8_t kRightShift = pc::shift::kRightShift;
inline constexpr uint8_t kDefaultMask = kCtrl | kRightShift;
}  // namespace key_bit

// File format codes of the capture settings record.
namespace format {
inline constexpr uint8_t kNative = 0;
inline constexpr uint8_t kAnsi = 1;
inline constexpr uint8_t kAscii = 2;
inline constexpr uint8_t kCom = 3;
}  // namespace format

struct Action {
  enum class Kind { kUnload, kReset, kKey, kSingle, kInterval, kDir, kFormat, kMinMode };
  Kind kind = Kind::kReset;
  uint8_t key_mask = 0;        // kKey
  uint32_t ticks = 0;          // kSingle, kInterval
  std::string directory;       // kDir
  bool directory_cut = false;  // kDir: the path was longer than a word and was cut
  uint8_t format = 0;          // kFormat
  friend bool operator==(const Action&, const Action&) = default;
};

enum class Ending {
  kEnd,          // the tail was used up (or /UNLOAD, which ends reading)
  kHelp,         // the first word is not an option
  kUnknownWord,  // a later word, or a key word after /KEY, is not known
  kBadTime,      // missing or malformed time after /SINGLE or /INTERVAL
};

struct CommandLine {
  std::vector<Action> actions;
  Ending ending = Ending::kEnd;
  std::string word;  // the unknown word, as read
  bool heldNoOption() const { return actions.empty() && ending == Ending::kEnd; }
};

CommandLine readCommandLine(std::string_view tail);

}  // namespace oxcatch
