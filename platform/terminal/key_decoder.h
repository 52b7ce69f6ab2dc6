// Terminal input to PC keys. The decoder is a pure function of the bytes received so far and of
// the time since the last of them (and of whether a bracketed paste is still open): it
// understands the legacy and xterm-modified escape sequences, the kitty keyboard protocol, UTF-8
// text, bracketed pastes and the fallback prefix key.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/keys.h"

namespace term {

struct KeyEvent {
  enum class Kind : uint8_t {
    kStroke,      // a whole stroke: modifiers in key.mods pressed around the key
    kDown,        // the key goes down (kitty reports each press, repeat and release)
    kUp,          // the key goes up
    kChar,        // a code page 437 character that no US key types
    kText,        // a code page 437 character of pasted text, in `ch` (line ends are 0Dh)
    kKittyFlags,  // the terminal answered the kitty protocol query; `ch` holds its flags
    kLeave,       // Ctrl-] then q: the user leaves, whatever the program is doing
  };
  Kind kind = Kind::kStroke;
  pc::Stroke key;
  bool mods_known = false;  // kDown: key.mods is the terminal's full modifier state
  uint8_t ch = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct DecodeContext {
  uint64_t quiet_ns = 0;      // time since the last byte arrived
  bool kitty_events = false;  // the terminal reports releases in the kitty protocol
  uint8_t console_mods = 0;   // pc::mod bits the Linux console reports held right now
  bool in_paste = false;      // a bracketed paste began and has not yet ended
  // Outside UTF-8: the code page 437 character each byte 80h-FFh of the locale's one-byte set
  // types (0 for none); null in UTF-8.
  const std::array<uint8_t, 128>* typed_bytes = nullptr;
};

struct Decoded {
  std::vector<KeyEvent> events;
  size_t consumed = 0;    // bytes used; the rest is an unfinished sequence, kept for later
  bool in_paste = false;  // the paste is still open after the bytes used
};

// Bracketed paste (switched on by the terminal set-up): the terminal sends pasted text between
// these, so that it is taken as text, never as keys with the modifiers of the paste shortcut.
inline constexpr std::string_view kPasteStartBytes = "\x1b[200~";
inline constexpr std::string_view kPasteEndBytes = "\x1b[201~";

// How long an unfinished sequence may wait for its next byte before it is taken as typed
// (a lone Esc, Alt-[).
inline constexpr uint64_t kEscapeTimeoutNs = 40'000'000;

// The fallback prefix: Ctrl-] (the byte 1Dh, or its modified-keys or kitty form) then a hex
// digit 1-F holds and lets go the shift keys of that BIOS shift mask (1 right Shift, 2 left
// Shift, 4 Ctrl, 8 Alt; 5 is Ctrl with right Shift), then Space types Shift-Space, a second
// Ctrl-] types Ctrl-] itself, q leaves the session, and any other key comes with Alt (Alt-F1,
// Alt-Enter, ...).
inline constexpr uint8_t kPrefixByte = 0x1D;

Decoded decodeKeys(std::string_view bytes, const DecodeContext& context);

}  // namespace term
