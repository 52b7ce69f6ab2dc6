// The hot key of a command run under oxcatch-run: a prefix key (Ctrl-] unless --prefix names
// another) and the key after it, read from the user's keys before they reach the command.
// Terminals send a control key in one of three encodings, the plain control byte (1Dh), xterm's
// modifyOtherKeys form (CSI 27;5;93~) or the CSI u form of kitty's protocol and xterm's
// formatOtherKeys (CSI 93;5u), depending on the mode the command set; all three are the prefix.
// Kitty's release events of the keys taken are swallowed with them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxcatch_run {

// A control key: its control byte and the key's code in the escape encodings.
struct ControlKey {
  char byte = 0x1D;
  char32_t code = U']';
  std::string name = "Ctrl-]";
};
// "C-a", "^A" or "Ctrl-A" (a letter or one of ] \ ^ _); nothing for any other name.
std::optional<ControlKey> readControlKey(std::string_view name);

class HotKeys {
 public:
  HotKeys(ControlKey prefix, uint8_t key_mask);

  struct Action {
    enum class Kind { kSend, kCapture, kHelp };
    Kind kind;
    std::string bytes;  // kSend: to the command
  };
  // The actions of keys typed, in order. A key's escape sequence comes whole in one read, as
  // terminals write it; a key cut between reads goes to the command as it is.
  std::vector<Action> read(std::string_view keys);
  bool waiting() const { return waiting_; }
  // One line that says what the keys after the prefix do.
  std::string help() const;

 private:
  struct Key;
  void take(const Key& key, std::vector<Action>& actions);
  void remember(const Key& key);

  ControlKey prefix_;
  char digit_;
  bool waiting_ = false;
  std::string prefix_bytes_;     // how the terminal sent the prefix that is waiting
  std::vector<char32_t> taken_;  // keys taken whose release is still to come
};

}  // namespace oxcatch_run
