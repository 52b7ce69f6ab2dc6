#include "tools/oxcatch_run/hot_key.h"

#include <algorithm>
#include <charconv>

namespace oxcatch_run {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kControlBits = 0x1F;
constexpr char32_t kModifyOtherKeys = 27;  // CSI 27;mods;code~
constexpr int kNoModifiers = 1;            // modifier values are 1 + the bits
constexpr int kShiftBit = 1;
constexpr int kCtrlBit = 4;
constexpr int kLockBits = 64 | 128;  // Caps Lock and Num Lock, which kitty reports too
constexpr int kReleaseEvent = 3;
constexpr char32_t kCaptureKey = U'c';
constexpr char32_t kHelpKey = U'?';

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The numbers of one parameter of a CSI sequence: "93:125" is {93, 125}; missing ones are 0.
std::vector<int> subParameters(std::string_view p) {
  std::vector<int> out;
  for (size_t at = 0;;) {
    const size_t end = std::min(p.find(':', at), p.size());
    int value = 0;
    std::from_chars(p.data() + at, p.data() + end, value);
    out.push_back(value);
    if (end == p.size()) return out;
    at = end + 1;
  }
}

}  // namespace

std::optional<ControlKey> readControlKey(std::string_view name) {
  for (std::string_view start : {"C-", "c-", "^", "Ctrl-", "ctrl-", "CTRL-"}) {
    if (name.size() != start.size() + 1 || name.substr(0, start.size()) != start) continue;
    const char c = name.back();
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != ']' && c != '\\' && c != '^' && c != '_') return std::nullopt;
    ControlKey key;
    key.byte = static_cast<char>(c & kControlBits);
    key.code = static_cast<char32_t>(lower(c));
    key.name = std::string("Ctrl-") + (letter ? static_cast<char>(c & ~0x20) : c);
    return key;
  }
  return std::nullopt;
}

// One key as the terminal sent it.
struct HotKeys::Key {
  std::string_view bytes;
  char32_t code = 0;     // the key's character, or 0 for a sequence that is no key of ours
  char32_t shifted = 0;  // kitty's alternate key: the character with Shift
  int modifiers = 0;     // the modifier bits, without the locks
  bool escaped = false;  // came as an escape sequence
  bool release = false;
};

HotKeys::HotKeys(ControlKey prefix, uint8_t key_mask)
    : prefix_(std::move(prefix)), digit_("0123456789abcdef"[key_mask & 0x0F]) {}

std::string HotKeys::help() const {
  const std::string p = prefix_.name + " ";
  const std::string digit = digit_ == 'c' ? "" : " or " + p + std::string(1, digit_);
  return p + "c" + digit + ": capture the screen   " + p + prefix_.name + ": send " + prefix_.name +
         "   " + p + "?: this help";
}

void HotKeys::take(const Key& key, std::vector<Action>& actions) {
  const auto send = [&](std::string_view bytes) {
    if (bytes.empty()) return;
    if (actions.empty() || actions.back().kind != Action::Kind::kSend) {
      actions.push_back({Action::Kind::kSend, ""});
    }
    actions.back().bytes += bytes;
  };
  if (key.release) {
    // The release of a key taken goes with it; all others reach the command.
    const auto taken = std::find(taken_.begin(), taken_.end(), key.code);
    if (taken != taken_.end()) {
      taken_.erase(taken);
    } else if (!waiting_) {
      send(key.bytes);
    }
    return;
  }
  const bool is_prefix = key.escaped ? key.code == prefix_.code && key.modifiers == kCtrlBit
                                     : key.bytes.size() == 1 && key.bytes[0] == prefix_.byte;
  if (!waiting_) {
    if (is_prefix) {
      waiting_ = true;
      prefix_bytes_.assign(key.bytes);
      remember(key);
    } else {
      send(key.bytes);
    }
    return;
  }
  waiting_ = false;
  if (is_prefix) {
    send(key.bytes);  // the prefix twice: the command gets it as the terminal sent it
    return;
  }
  const bool plain = key.modifiers == 0 || key.modifiers == kShiftBit;
  const char32_t c = key.modifiers == kShiftBit && key.shifted ? key.shifted : key.code;
  const char32_t l = c < 0x80 ? static_cast<char32_t>(lower(static_cast<char>(c))) : c;
  const bool capture = plain && (l == kCaptureKey || l == static_cast<char32_t>(digit_));
  const bool help = plain && c == kHelpKey;
  if (!capture && !help) {
    send(prefix_bytes_);
    send(key.bytes);
    return;
  }
  actions.push_back({capture ? Action::Kind::kCapture : Action::Kind::kHelp, ""});
  remember(key);
}

void HotKeys::remember(const Key& key) {
  // Only kitty's protocol reports releases; the other encodings would leave keys here.
  constexpr size_t kMostTaken = 4;
  if (!key.escaped) return;
  if (taken_.size() == kMostTaken) taken_.erase(taken_.begin());
  taken_.push_back(key.code);
}

std::vector<HotKeys::Action> HotKeys::read(std::string_view keys) {
  std::vector<Action> actions;
  size_t i = 0;
  while (i < keys.size()) {
    Key key;
    size_t end = i + 1;
    if (keys[i] == kEsc && i + 1 < keys.size() && keys[i + 1] == '[') {
      size_t f = i + 2;
      while (f < keys.size() && keys[f] >= 0x30 && keys[f] <= 0x3F) ++f;
      if (f < keys.size() && static_cast<unsigned char>(keys[f]) >= 0x40 &&
          static_cast<unsigned char>(keys[f]) <= 0x7E) {
        end = f + 1;
        const std::string_view params = keys.substr(i + 2, f - i - 2);
        std::vector<std::vector<int>> p;
        for (size_t at = 0;;) {
          const size_t e = std::min(params.find(';', at), params.size());
          p.push_back(subParameters(params.substr(at, e - at)));
          if (e == params.size()) break;
          at = e + 1;
        }
        const auto modifiersOf = [](const std::vector<int>& m) {
          return m[0] > 0 ? (m[0] - kNoModifiers) & ~kLockBits : 0;
        };
        if (keys[f] == 'u' && !params.empty() && params[0] != '?' && params[0] != '>' &&
            params[0] != '=' && params[0] != '<') {
          key.escaped = true;
          key.code = static_cast<char32_t>(p[0][0]);
          key.shifted = p[0].size() > 1 ? static_cast<char32_t>(p[0][1]) : 0;
          if (p.size() > 1) {
            key.modifiers = modifiersOf(p[1]);
            key.release = p[1].size() > 1 && p[1][1] == kReleaseEvent;
          }
        } else if (keys[f] == '~' && p.size() == 3 && p[0][0] == int(kModifyOtherKeys)) {
          key.escaped = true;
          key.modifiers = modifiersOf(p[1]);
          key.code = static_cast<char32_t>(p[2][0]);
        }
      } else {
        end = keys.size();  // a sequence cut off: the rest goes as it is
      }
    } else {
      key.code = static_cast<unsigned char>(keys[i]);
    }
    key.bytes = keys.substr(i, end - i);
    take(key, actions);
    i = end;
  }
  return actions;
}

}  // namespace oxcatch_run
