// What real terminals sent for every key the programs use (recorded by tools/keys/record.sh in
// thirteen terminals under Xvfb, each with its default settings, after the programs' own
// terminal set-up), decoded and fed to a PC as the terminal host does. Each key must reach a
// program as the PC key it expects, or be listed below as one that terminal cannot send, with the
// reason and the key to use instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"
#include "platform/devices/keyboard.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_feeder.h"

namespace term {
namespace {

namespace shift = pc::shift;

// A key as a program reads it from INT 16h: its character, or for an extended key its code in
// the high byte (Ctrl-Up is 8D00h).
uint16_t programView(uint16_t ax) {
  // The low byte is the character; when it is non-zero the scan code in the high byte is dropped,
  // so 'a' read as 1E61h becomes 0061h. When it is zero the whole word is the extended code, so
  // Ctrl-Up read as 8D00h stays 8D00h.
  return (ax & 0xFF) ? (ax & 0xFF) : (ax & 0xFF00);
}

// What one recorded key must produce in the program. It is one of three kinds: keys read in order,
// a chord of shift flags with nothing read, or one key repeating under a single modifier press.
// Only `mismatch` interprets it.
struct Want {
  // Compared whole against `Seen::keys` unless `repeats` is set, when only keys[0] counts. A chord
  // leaves it empty, so any key read by the program fails a chord.
  std::vector<uint16_t> keys;  // read by the program, in order
  // Whether a Shift key is held when the program reads the key, where that matters: the symbol
  // editor tells Shift-Space from Space by the shift flags.
  std::optional<bool> shift_on_read;
  // Zero means the shift flags seen at the keyboard interrupt are not checked at all.
  uint8_t chord = 0;     // shift keys held together (BIOS shift flags), no key read
  // Met only by two or more reads, each equal to keys[0], with exactly one Ctrl press counted at
  // the keyboard interrupt.
  bool repeats = false;  // keys[0] arrives again and again under one modifier press
};

// One key read, with the shift state on reading left unchecked (`shift_on_read` is nullopt) and no
// chord.
Want key(uint16_t k) {
  return {{k}};
}
// A space read while either Shift flag is set. `mismatch` checks this on every read.
Want shiftedSpace() {
  return {{' '}, true};
}
// No key read; the flags must be seen exactly as `flags` at least once.
Want chord(uint8_t flags) {
  return {{}, std::nullopt, flags};
}

// The PC key each recorded key stands for.
std::map<std::string, Want> wantedKeys() {
  // Keyed by the names the recordings and the key list use. Several entries below copy others
  // through `operator[]`, so an entry must be set before it is copied, or the copy gets a default
  // `Want` with no keys.
  std::map<std::string, Want> w;
  // Unshifted printable keys read as their own character; "\\" is a one-character string, so
  // text[0] is 5Ch.
  for (const char* text : {"a", "1", "/", "\\", "[", "]", "-", "=", ";", "'", ",", ".", "`"}) {
    w[text] = key(static_cast<uint8_t>(text[0]));
  }
  w["Shift-A"] = key('A');
  w["No-break space"] = key(0xFF);  // the symbol editor's other way to the solid space
  w["Shift-5"] = key('%');
  // Space must arrive with no Shift held, which is what tells it from the Shift-Space entries set
  // just below.
  w["Space"] = {{' '}, false};
  w["Enter"] = key(0x0D);
  w["Esc"] = key(0x1B);
  w["Backspace"] = key(0x08);
  w["Tab"] = key(0x09);
  // An extended key: 0Fh in the high byte, nothing in the low byte, as `programView` reports it.
  w["Shift-Tab"] = key(0x0F00);
  // The chained assignment gives all three names the same `Want`. "Ctrl-] Space" is the fallback
  // prefix followed by Space.
  w["Shift-Space"] = w["Right Shift-Space"] = w["Ctrl-] Space"] = shiftedSpace();
  // Ctrl with a key reads either as a control character (Ctrl-A 01h, Ctrl-[ 1Bh, Ctrl-] 1Dh) or as
  // an extended code in the high byte (Ctrl-2 0300h, Ctrl-Up 8D00h).
  const std::map<std::string, uint16_t> ctrl = {
      {"A", 0x01},      {"H", 0x08},          {"I", 0x09},         {"J", 0x0A},
      {"M", 0x0D},      {"Z", 0x1A},          {"\\", 0x1C},        {"[", 0x1B},
      {"2", 0x0300},    {"6", 0x1E},          {"-", 0x1F},         {"]", 0x1D},
      {"Enter", 0x0A},  {"Backspace", 0x7F},  {"Tab", 0x9400},     {"Up", 0x8D00},
      {"Down", 0x9100}, {"Left", 0x7300},     {"Right", 0x7400},   {"Home", 0x7700},
      {"End", 0x7500},  {"PgUp", 0x8400},     {"PgDn", 0x7600},    {"Ins", 0x9200},
      {"Del", 0x9300},  {"Keypad +", 0x9000}, {"Keypad *", 0x9600}};
  // Builds names such as "Ctrl-Up" from the table keys, so "Up" becomes "Ctrl-Up" wanting 8D00h.
  for (const auto& [name, k] : ctrl) w["Ctrl-" + name] = key(k);
  // The prefix pressed twice must give Ctrl-] itself (1Dh). This copy only works because the loop
  // above has already set "Ctrl-]".
  w["Ctrl-] Ctrl-]"] = w["Ctrl-]"];
  // Alt with a letter reads as that letter's scan code in the high byte and a zero low byte.
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; letters[i]; ++i) {
    // The scan code is looked up from the lowercase letter, and the result is dereferenced
    // unchecked, so `strokeForChar` must have an entry for every lowercase letter.
    const uint8_t scan_code = pc::strokeForChar(static_cast<uint8_t>(letters[i]))->scan;
    // Subtracting 20h turns the lowercase letter into the uppercase one used in the names: 'a'
    // gives "Alt-A".
    w[std::string("Alt-") + static_cast<char>(letters[i] - 0x20)] = key(scan_code << 8);
  }
  // d runs from 1 to 10 and d % 10 names the digit, so the last pass names Alt-0.
  for (int d = 1; d <= 10; ++d) {
    // (77h + d) << 8 gives Alt-1 7800h through Alt-9 8000h, and Alt-0 (d = 10) 8100h.
    w["Alt-" + std::to_string(d % 10)] = key(static_cast<uint16_t>((0x77 + d) << 8));
  }
  const std::map<std::string, uint16_t> alt = {
      {"-", 0x8200},    {"=", 0x8300},     {"Enter", 0x1C00},   {"Backspace", 0x0E00},
      {"Esc", 0x0100},  {"Tab", 0xA500},   {"Up", 0x9800},      {"Down", 0xA000},
      {"Left", 0x9B00}, {"Right", 0x9D00}, {"Keypad /", 0xA400}};
  // Prefixes each table name with "Alt-", so "Tab" wants A500h.
  for (const auto& [name, k] : alt) w["Alt-" + name] = key(k);
  // F1-F10 and F11-F12 alone, with Shift, Ctrl and Alt.
  const struct {
    // The name prefix for the row, empty for the unmodified keys.
    const char* prefix;
    // The extended codes of F1 and F11 in the row. F11 and F12 do not follow on from F10, so each
    // row needs two starting points.
    uint8_t f1, f11;
  } function_keys[] = {
      {"", 0x3B, 0x85}, {"Shift-", 0x54, 0x87}, {"Ctrl-", 0x5E, 0x89}, {"Alt-", 0x68, 0x8B}};
  // Covers the four rows times twelve keys, 48 names in all.
  for (const auto& f : function_keys) {
    for (int n = 1; n <= 12; ++n) {
      // For example, Shift-F3 gives 54h + 2 = 56h, and Ctrl-F12 gives 89h + 1 = 8Ah; the code then
      // goes into the high byte.
      const int code = n <= 10 ? f.f1 + n - 1 : f.f11 + n - 11;
      w[f.prefix + std::string("F") + std::to_string(n)] = key(static_cast<uint16_t>(code << 8));
    }
  }
  // Unmodified grey keys. Navigation keys read as extended codes, while the keypad operators and
  // keypad Enter read as their characters, so Keypad + is indistinguishable from the main
  // keyboard's plus here.
  const std::map<std::string, uint16_t> grey = {
      {"Up", 0x4800},    {"Down", 0x5000},  {"Left", 0x4B00},      {"Right", 0x4D00},
      {"Home", 0x4700},  {"End", 0x4F00},   {"PgUp", 0x4900},      {"PgDn", 0x5100},
      {"Ins", 0x5200},   {"Del", 0x5300},   {"Keypad +", '+'},     {"Keypad *", '*'},
      {"Keypad /", '/'}, {"Keypad -", '-'}, {"Keypad Enter", 0x0D}};
  // These names carry no prefix, so "Up" wants 4800h.
  for (const auto& [name, k] : grey) w[name] = key(k);
  // Ctrl-Up held down must deliver 8D00h repeatedly from one Ctrl press.
  w["Ctrl-Up held"] = {{0x8D00}, std::nullopt, 0, true};
  // Shift keys pressed alone or together map to the BIOS shift-flag mask the program must see at
  // the keyboard interrupt.
  const std::map<std::string, uint8_t> chords = {
      {"Ctrl+Right Shift", shift::kCtrl | shift::kRightShift},
      {"Ctrl+Left Shift", shift::kCtrl | shift::kLeftShift},
      {"Alt+Right Shift", shift::kAlt | shift::kRightShift},
      {"Alt+Left Shift", shift::kAlt | shift::kLeftShift},
      {"Ctrl+Alt", shift::kCtrl | shift::kAlt},
      {"Left Shift+Right Shift", shift::kLeftShift | shift::kRightShift},
      {"Right Shift", shift::kRightShift},
      {"Ctrl", shift::kCtrl},
      {"Alt", shift::kAlt}};
  for (const auto& [name, flags] : chords) w[name] = chord(flags);
  // The fallback prefix: a hex digit is a BIOS shift mask, other keys come with Alt.
  for (const char* digit : {"1", "3", "4", "5", "6", "8", "9", "a", "c"}) {
    w[std::string("Ctrl-] ") + digit] = chord(static_cast<uint8_t>(std::stoi(digit, nullptr, 16)));
  }
  // After the prefix, these keys arrive with Alt: "Ctrl-] Tab" wants what Alt-Tab does (A500h).
  // This must run after the Alt and function-key entries above, which set the names being copied.
  for (const char* other : {"F1", "Enter", "Esc", "Left", "Tab"}) {
    w[std::string("Ctrl-] ") + other] = w[std::string("Alt-") + other];
  }
  return w;
}

// Keys a terminal cannot send as the PC key, why, and what to press instead. The fallback
// gives the same PC key unless `same_key` is false: then it is another key the programs take
// alike (the symbol editor steps the colour on each of Ctrl-Up's three codes).
struct CannotSend {
  // Compared with the recording file's stem, not with the name and version inside the file.
  const char* terminal;
  // The name of the failing key in `wantedKeys`. The test requires it to fail in that terminal's
  // recording.
  const char* key;
  // Only printed when the key unexpectedly arrives correctly.
  const char* reason;
  // With nullptr the test only checks that the key fails; the reason text then tells what to
  // press.
  const char* fallback;  // a recorded key, or nullptr when none exists
  // When false the fallback is checked against its own `Want`, so Ctrl-Up must read 8D00h rather
  // than Ctrl-Keypad +'s 9000h.
  bool same_key = true;
};

// Entries for the first four terminals, written out one by one.
const std::vector<CannotSend>& cannotSend() {
  // Built once on first call and returned by reference. A terminal/key pair listed twice would
  // fail, because the first match erases the key from the test's failures and the second then
  // finds nothing.
  static const std::vector<CannotSend> list = {
      {"xterm", "Ctrl+Right Shift", "reports no key for shift keys alone", "Ctrl-] 5"},
      {"xterm", "Ctrl+Left Shift", "reports no key for shift keys alone", "Ctrl-] 6"},
      {"xterm", "Alt+Right Shift", "reports no key for shift keys alone", "Ctrl-] 9"},
      {"xterm", "Alt+Left Shift", "reports no key for shift keys alone", "Ctrl-] a"},
      {"xterm", "Ctrl+Alt", "reports no key for shift keys alone", "Ctrl-] c"},
      {"xterm", "Left Shift+Right Shift", "reports no key for shift keys alone", "Ctrl-] 3"},
      {"xterm", "Right Shift", "reports no key for shift keys alone", "Ctrl-] 1"},
      {"xterm", "Ctrl", "reports no key for shift keys alone", "Ctrl-] 4"},
      {"xterm", "Alt", "reports no key for shift keys alone", "Ctrl-] 8"},
      {"xterm", "Alt-Enter", "keeps Alt-Enter for itself (full screen)", "Ctrl-] Enter"},
      {"xterm", "Ctrl-Backspace", "sends it as Ctrl-H, the Backspace character", nullptr},
      {"xterm", "Ctrl-Keypad +", "sends the keypad's operators without Ctrl", "Ctrl-Up", false},
      {"xterm", "Ctrl-Keypad *", "sends the keypad's operators without Ctrl", "Ctrl-Down", false},
      {"xterm", "Alt-Keypad /", "sends the keypad's operators without Alt", "Ctrl-Down", false},
      {"kitty", "Ctrl-Tab", "keeps Ctrl-Tab for itself (next tab)", nullptr},
      {"alacritty", "Ctrl+Right Shift", "reports no key for shift keys alone", "Ctrl-] 5"},
      {"alacritty", "Ctrl+Left Shift", "reports no key for shift keys alone", "Ctrl-] 6"},
      {"alacritty", "Alt+Right Shift", "reports no key for shift keys alone", "Ctrl-] 9"},
      {"alacritty", "Alt+Left Shift", "reports no key for shift keys alone", "Ctrl-] a"},
      {"alacritty", "Ctrl+Alt", "reports no key for shift keys alone", "Ctrl-] c"},
      {"alacritty", "Left Shift+Right Shift", "reports no key for shift keys alone", "Ctrl-] 3"},
      {"alacritty", "Right Shift", "reports no key for shift keys alone", "Ctrl-] 1"},
      {"alacritty", "Ctrl", "reports no key for shift keys alone", "Ctrl-] 4"},
      {"alacritty", "Alt", "reports no key for shift keys alone", "Ctrl-] 8"},
      {"alacritty", "Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
      {"alacritty", "Right Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
      {"alacritty", "Alt-Esc", "sends Alt-Esc as two Escs", "Ctrl-] Esc"},
      {"alacritty", "Ctrl-Backspace", "sends it as Ctrl-H, the Backspace character", nullptr},
      {"alacritty", "Ctrl--", "sends nothing for Ctrl-minus", nullptr},
      {"alacritty", "Ctrl-Tab", "sends Ctrl-Tab as a plain Tab", nullptr},
      {"alacritty", "Ctrl-Enter", "sends Ctrl-Enter as a plain Enter", "Ctrl-J"},
      {"alacritty", "Keypad Enter", "sends keypad Enter as a line feed (Ctrl-J)", "Enter"},
      {"alacritty", "Ctrl-Keypad +", "sends nothing for Ctrl with the keypad's plus", "Ctrl-Up",
       false},
      {"alacritty", "Ctrl-Keypad *", "sends the keypad's operators without Ctrl", "Ctrl-Down",
       false},
      {"alacritty", "Alt-Keypad /", "sends Alt with the main keyboard's slash", "Ctrl-Down", false},
      // PuTTY's terminal: no modifiers on function and grey keys; the fallback's ^ and ! (tested
      // with the decoder) give them.
      {"pterm", "Alt", "reports no key for shift keys alone", "Ctrl-] 8"},
      {"pterm", "Alt+Left Shift", "reports no key for shift keys alone", "Ctrl-] a"},
      {"pterm", "Alt+Right Shift", "reports no key for shift keys alone", "Ctrl-] 9"},
      {"pterm", "Alt-Esc", "sends Alt-Esc as two Escs", "Ctrl-] Esc"},
      {"pterm", "Alt-Keypad /",
       "sends the keypad's operators without their modifier (and Ctrl with arrows): Ctrl-] ^ then "
       "Up or Down",
       nullptr},
      {"pterm", "Ctrl", "reports no key for shift keys alone", "Ctrl-] 4"},
      {"pterm", "Ctrl+Alt", "reports no key for shift keys alone", "Ctrl-] c"},
      {"pterm", "Ctrl+Left Shift", "reports no key for shift keys alone", "Ctrl-] 6"},
      {"pterm", "Ctrl+Right Shift", "reports no key for shift keys alone", "Ctrl-] 5"},
      {"pterm", "Ctrl--", "sends Ctrl-minus as a plain minus", nullptr},
      {"pterm", "Ctrl-Backspace", "sends it as Ctrl-H, the Backspace character", nullptr},
      {"pterm", "Ctrl-Del", "sends Ctrl-Del as 7Fh, its Backspace: Ctrl-] ^ then Del", nullptr},
      {"pterm", "Ctrl-Down", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key",
       nullptr},
      {"pterm", "Ctrl-End",
       "sends nothing for it (keeps it for itself): Ctrl-] ^ or ! then the key", nullptr},
      {"pterm", "Ctrl-Enter", "sends Ctrl-Enter as a plain Enter", "Ctrl-J"},
      {"pterm", "Ctrl-F1", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F10", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F11", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F12", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F2", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F3", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F4", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F5", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F6", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F7", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F8", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-F9", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-Home",
       "sends nothing for it (keeps it for itself): Ctrl-] ^ or ! then the key", nullptr},
      {"pterm", "Ctrl-Ins",
       "sends nothing for it (keeps it for itself): Ctrl-] ^ or ! then the key", nullptr},
      {"pterm", "Ctrl-Keypad *",
       "sends nothing for it (and Ctrl with arrows): Ctrl-] ^ then Up or Down", nullptr},
      {"pterm", "Ctrl-Keypad +",
       "sends nothing for it (and Ctrl with arrows): Ctrl-] ^ then Up or Down", nullptr},
      {"pterm", "Ctrl-Left", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key",
       nullptr},
      {"pterm", "Ctrl-PgDn",
       "sends nothing for it (keeps it for itself): Ctrl-] ^ or ! then the key", nullptr},
      {"pterm", "Ctrl-PgUp",
       "sends nothing for it (keeps it for itself): Ctrl-] ^ or ! then the key", nullptr},
      {"pterm", "Ctrl-Right", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key",
       nullptr},
      {"pterm", "Ctrl-Tab", "sends Ctrl-Tab as a plain Tab", nullptr},
      {"pterm", "Ctrl-Up", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key", nullptr},
      {"pterm", "Ctrl-Up held", "drops Ctrl on function and grey keys: Ctrl-] ^ then the key",
       nullptr},
      {"pterm", "Left Shift+Right Shift", "reports no key for shift keys alone", "Ctrl-] 3"},
      {"pterm", "Right Shift", "reports no key for shift keys alone", "Ctrl-] 1"},
      {"pterm", "Right Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
      {"pterm", "Shift-F1",
       "sends Shift-F1/F2 as F11/F12 and no Shift on F11/F12: Ctrl-] ! then the key", nullptr},
      {"pterm", "Shift-F11",
       "sends Shift-F1/F2 as F11/F12 and no Shift on F11/F12: Ctrl-] ! then the key", nullptr},
      {"pterm", "Shift-F12",
       "sends Shift-F1/F2 as F11/F12 and no Shift on F11/F12: Ctrl-] ! then the key", nullptr},
      {"pterm", "Shift-F2",
       "sends Shift-F1/F2 as F11/F12 and no Shift on F11/F12: Ctrl-] ! then the key", nullptr},
      {"pterm", "Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
  };
  // The test copies this list and appends `moreCannotSend` to it before matching entries by
  // terminal.
  return list;
}

// What most terminals share: no key for shift keys alone, Shift-Space as a space, Alt-Esc as
// two Escs, Ctrl-Backspace as Ctrl-H, Ctrl-Enter as Enter. `except` names what the terminal
// does send.
void addCommonLacks(std::vector<CannotSend>& list, const char* terminal,
                    const std::set<std::string>& except = {}) {
  // Each shift-key combination paired with the fallback digit whose mask gives the same flags;
  // `same_key` stays true, so the digit must reproduce the chord exactly.
  static const std::pair<const char*, const char*> kChords[] = {
      {"Ctrl+Right Shift", "Ctrl-] 5"},
      {"Ctrl+Left Shift", "Ctrl-] 6"},
      {"Alt+Right Shift", "Ctrl-] 9"},
      {"Alt+Left Shift", "Ctrl-] a"},
      {"Ctrl+Alt", "Ctrl-] c"},
      {"Left Shift+Right Shift", "Ctrl-] 3"},
      {"Right Shift", "Ctrl-] 1"},
      {"Ctrl", "Ctrl-] 4"},
      {"Alt", "Ctrl-] 8"}};
  // The chords are added for every terminal; `except` does not reach them.
  for (const auto& [key, fallback] : kChords)
    list.push_back({terminal, key, "reports no key for shift keys alone", fallback});
  // The other common lacks. Ctrl-Enter's fallback Ctrl-J wants 0Ah, the same as Ctrl-Enter.
  const CannotSend others[] = {
      {terminal, "Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
      {terminal, "Right Shift-Space", "sends Shift-Space as a plain space", "Ctrl-] Space"},
      {terminal, "Alt-Esc", "sends Alt-Esc as two Escs", "Ctrl-] Esc"},
      {terminal, "Ctrl-Backspace",
       "sends it as Ctrl-H, the Backspace character: Ctrl-] ^ then Backspace", nullptr},
      {terminal, "Ctrl-Enter", "sends Ctrl-Enter as a plain Enter", "Ctrl-J"}};
  // A name in `except` is matched as an exact string, so a misspelt name in `except` is simply not
  // skipped.
  for (const CannotSend& c : others) {
    if (!except.count(c.key)) list.push_back(c);
  }
}

// The keypad's operators with Ctrl and Alt: the symbol editor takes them as Ctrl-Up and
// Ctrl-Down, which every terminal sends.
void addKeypadLacks(std::vector<CannotSend>& list, const char* terminal, const char* ctrl_plus,
                    const char* ctrl_star, const char* alt_slash) {
  // `same_key` is false for all three, so each fallback is checked against its own `Want`, not the
  // keypad key's.
  list.push_back({terminal, "Ctrl-Keypad +", ctrl_plus, "Ctrl-Up", false});
  list.push_back({terminal, "Ctrl-Keypad *", ctrl_star, "Ctrl-Down", false});
  list.push_back({terminal, "Alt-Keypad /", alt_slash, "Ctrl-Down", false});
}

// Keys a terminal keeps for itself by default (its menus, tabs, zoom, full screen), or sends
// as another key, with no recorded key to use instead: the README tells how to free the kept
// ones, and the fallback's ^ ! % give some of them.
void addKept(std::vector<CannotSend>& list, const char* terminal,
             std::initializer_list<std::pair<const char*, const char*>> keys) {
  // All entries get a null fallback, so the test only requires each of these keys to fail in that
  // terminal's recording.
  for (const auto& [key, reason] : keys) list.push_back({terminal, key, reason, nullptr});
}

// Reason strings shared by several terminals. They appear only in failure messages, so their
// wording does not affect the test.
constexpr char kZoomIn[] = "keeps Ctrl with the keypad's plus (larger text)";
constexpr char kNoCtrl[] = "sends the keypad's operators without Ctrl";
constexpr char kNoAlt[] = "sends the keypad's operators without Alt";
constexpr char kMainSlash[] = "sends Alt with the main keyboard's slash";
constexpr char kZoomOut[] = "keeps Ctrl-minus (smaller text): Ctrl-] ^ then minus";
constexpr char kCopy[] = "keeps Ctrl-Ins (copy): Ctrl-] ^ then Ins";
constexpr char kFullScreen[] = "keeps F11 (full screen)";
constexpr char kPlainTab[] = "sends Ctrl-Tab as a plain Tab: Ctrl-] ^ then Tab";
constexpr char kMenuLetter[] = "keeps it for its menus: Ctrl-] % then the letter";
constexpr char kTabs[] = "keeps it (previous or next tab): Ctrl-] ^ then the key";

// The terminals recorded beyond xterm, kitty, alacritty and pterm.
const std::vector<CannotSend>& moreCannotSend() {
  // An immediately invoked lambda fills the static list once, on the first call.
  static const std::vector<CannotSend> list = [] {
    std::vector<CannotSend> l;
    // With the default empty `except`, all five common lacks beyond the chords are added.
    addCommonLacks(l, "konsole");
    addKeypadLacks(l, "konsole", kZoomIn, "sends nothing for Ctrl with the keypad's star",
                   kMainSlash);
    addKept(l, "konsole",
            {{"Ctrl--", kZoomOut},
             {"Ctrl-Tab", "sends nothing for Ctrl-Tab: Ctrl-] ^ then Tab"},
             {"F11", kFullScreen},
             {"Shift-F1", "keeps Shift-F1 (What's This): Ctrl-] ! then F1"}});

    // The same pattern repeats for each terminal: common lacks, the three keypad keys, then the
    // keys kept or changed.
    addCommonLacks(l, "lxterminal");
    addKeypadLacks(l, "lxterminal", kZoomIn, kNoCtrl, kNoAlt);
    addKept(l, "lxterminal",
            {{"Alt-E", kMenuLetter},
             {"Alt-F", kMenuLetter},
             {"Alt-H", kMenuLetter},
             {"Alt-T", kMenuLetter},
             {"Ctrl-Ins", kCopy},
             {"Ctrl-PgUp", kTabs},
             {"Ctrl-PgDn", kTabs},
             {"Ctrl-Tab", kPlainTab},
             {"F10", "keeps F10 (menu)"}});

    // mlterm sends every key with its modifiers (CSI u), shift keys alone excepted.
    addCommonLacks(l, "mlterm",
                   {"Shift-Space", "Right Shift-Space", "Alt-Esc", "Ctrl-Backspace", "Ctrl-Enter"});
    // The keypad reasons differ per terminal; only the fallbacks Ctrl-Up and Ctrl-Down are the
    // same for all.
    addKeypadLacks(l, "mlterm", kNoCtrl, kNoCtrl, "sends nothing for Alt with the keypad's slash");
    // Declared inside the lambda because only this terminal uses them.
    constexpr char kScreens[] =
        "keeps Ctrl-F1 to Ctrl-F4 (new window, pseudo-terminals): Ctrl-] ^ then the key";
    constexpr char kSplits[] =
        "keeps Shift-F1 to Shift-F4 (split and switch screens): Ctrl-] ! then the key";
    addKept(l, "mlterm",
            {{"Ctrl-F1", kScreens},
             {"Ctrl-F2", kScreens},
             {"Ctrl-F3", kScreens},
             {"Ctrl-F4", kScreens},
             {"Shift-F1", kSplits},
             {"Shift-F2", kSplits},
             {"Shift-F3", kSplits},
             {"Shift-F4", kSplits}});

    // Same pattern as above for this terminal.
    addCommonLacks(l, "qterminal");
    addKeypadLacks(l, "qterminal", kZoomIn, kNoCtrl, kMainSlash);
    addKept(l, "qterminal", {{"Ctrl--", kZoomOut}, {"Ctrl-Tab", kPlainTab}, {"F11", kFullScreen}});

    // Same pattern as above for this terminal.
    addCommonLacks(l, "sakura");
    addKeypadLacks(l, "sakura", kZoomIn, kNoCtrl, kNoAlt);
    addKept(l, "sakura",
            {{"Ctrl--", kZoomOut},
             {"Ctrl-F11", "keeps Ctrl-F11 (full screen): Ctrl-] ^ then F11 once F11 is free"},
             {"Ctrl-Ins", kCopy},
             {"Ctrl-Tab", kPlainTab},
             {"F11", kFullScreen},
             {"Shift-F11", "keeps Shift-F11 (full screen)"}});

    // Same pattern as above for this terminal.
    addCommonLacks(l, "st");
    addKeypadLacks(l, "st", kNoCtrl, kNoCtrl, kMainSlash);
    addKept(l, "st",
            {{"Ctrl--", "sends Ctrl-minus as a plain minus: Ctrl-] ^ then minus"},
             {"Ctrl-Home", "sends Ctrl-Home as Home: Ctrl-] ^ then Home"},
             {"Ctrl-Tab", kPlainTab}});

    // Same pattern as above for this terminal.
    addCommonLacks(l, "terminator");
    addKeypadLacks(l, "terminator", kZoomIn, kNoCtrl, kNoAlt);
    // Only Alt-Left gets a recorded fallback below; the other arrows share this reason through
    // `addKept` with no fallback.
    constexpr char kPanes[] = "keeps Alt with arrows (moves between panes): Ctrl-] then the arrow";
    // "Ctrl-] Left" is defined in `wantedKeys` as Alt-Left's `Want`, so the default `same_key`
    // holds.
    l.push_back({"terminator", "Alt-Left", kPanes, "Ctrl-] Left"});
    // The prefix key itself is listed: its recording leaves bytes waiting, and its fallback Alt-F1
    // wants the same as "Ctrl-] F1".
    l.push_back(
        {"terminator", "Ctrl-] F1", "keeps F1 (help), so the prefix never gets it", "Alt-F1"});
    addKept(l, "terminator",
            {{"Alt-Up", kPanes},
             {"Alt-Down", kPanes},
             {"Alt-Right", kPanes},
             {"Alt-L", "keeps Alt-L (layouts): Ctrl-] then L"},
             {"Ctrl--", kZoomOut},
             {"Ctrl-Ins", kCopy},
             {"Ctrl-PgUp", kTabs},
             {"Ctrl-PgDn", kTabs},
             {"Ctrl-Tab", "keeps Ctrl-Tab (next pane): Ctrl-] ^ then Tab"},
             {"F1", "keeps F1 (help)"},
             {"F11", kFullScreen},
             {"Shift-F10", "keeps Shift-F10 (its menu): Ctrl-] ! then F10"}});

    // urxvt recorded as it comes: Alt-S searches the scroll-back, and Ctrl+Shift pressed alone
    // (its ISO 14755 mode) sends nothing and leaves the keys after it alone.
    addCommonLacks(l, "urxvt");
    // Same keypad reasons and fallbacks as st above.
    addKeypadLacks(l, "urxvt", kNoCtrl, kNoCtrl, kMainSlash);
    constexpr char kShiftF[] = "sends Shift-F1/F2 as F11/F12: Ctrl-] ! then the key";
    addKept(l, "urxvt",
            {{"Alt-S", "keeps Alt-S (searches the scroll-back): Ctrl-] then S"},
             {"Ctrl-Tab", kPlainTab},
             {"Shift-F1", kShiftF},
             {"Shift-F2", kShiftF}});

    // Same pattern as above for this terminal.
    addCommonLacks(l, "xfce4-terminal");
    addKeypadLacks(l, "xfce4-terminal", kZoomIn, kNoCtrl, kNoAlt);
    // The same prefix entry as for terminator above.
    l.push_back(
        {"xfce4-terminal", "Ctrl-] F1", "keeps F1 (help), so the prefix never gets it", "Alt-F1"});
    addKept(l, "xfce4-terminal",
            {{"Alt-A", kMenuLetter},
             {"Alt-E", kMenuLetter},
             {"Alt-F", kMenuLetter},
             {"Alt-H", kMenuLetter},
             {"Alt-T", kMenuLetter},
             {"Alt-V", kMenuLetter},
             {"Ctrl--", kZoomOut},
             {"Ctrl-Ins", kCopy},
             {"Ctrl-Tab", kPlainTab},
             {"F1", "keeps F1 (help)"},
             {"F10", "keeps F10 (menu)"},
             {"F11", kFullScreen},
             {"Shift-F10", "keeps Shift-F10 (its menu): Ctrl-] ! then F10"}});
    return l;
  }();
  return list;
}

// One recording file as read from disk, with every escaped value already decoded to raw bytes.
struct Recording {
  // The test requires this to start with the file's stem followed by a space.
  std::string terminal;  // name and version
  // Decoded only to pick up the kitty flags that later key decoding depends on.
  std::string setup;     // what the terminal answered to the set-up
  // Pairs of key name and raw bytes, in the order the file lists them.
  std::vector<std::pair<std::string, std::string>> keys;
};

// Two backslashes become one. Any other backslash is followed by one ignored character and two hex
// digits, so the four characters \x41 become the byte 41h. A backslash at the very end is copied
// as it is. Anything that is not hex after the backslash makes `std::stoi` throw.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
    } else if (text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      // Takes the two characters after the skipped one as hex. The `i += 3`, plus the loop's
      // increment, steps past all four.
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    }
  }
  return out;
}

// Each line is a field name, a tab, then the value; a key line holds a second tab between the name
// and the bytes. Lines with any other field name are ignored. A file that cannot be opened gives
// an empty `Recording`, which the test's name check then rejects.
Recording readRecording(const std::filesystem::path& file) {
  Recording r;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    const std::string what = line.substr(0, tab);
    // A line without a tab is all field name and has an empty value.
    const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (what == "terminal") r.terminal = rest;
    if (what == "setup") r.setup = unescape(rest);
    if (what == "key") {
      // If a key line has no second tab, `second` is npos and npos + 1 wraps to 0, so the name and
      // the bytes are both the whole value.
      const size_t second = rest.find('\t');
      r.keys.emplace_back(rest.substr(0, second), unescape(rest.substr(second + 1)));
    }
  }
  return r;
}

// What a program saw of one key.
struct Seen {
  // Each key read through INT 16h, as `programView` shows it.
  std::vector<uint16_t> keys;
  // The shift-status byte from INT 16h, taken right after each read, one entry per key read.
  std::vector<uint8_t> flags_on_read;
  // Only the low four bits, BIOS Shift, Ctrl and Alt, are kept. As a set it keeps neither order
  // nor repeats.
  std::set<uint8_t> flags_at_int9;  // shift flags after each keyboard interrupt
  // Counts keyboard interrupts whose data byte equals `pc::scan::kCtrl`; a held-key check requires
  // exactly one.
  int ctrl_presses = 0;
  // Set when the decoder did not consume every byte of the recording.
  bool left_waiting = false;  // bytes were left undecoded, waiting for more
};

// A PC whose program reads keys and whose keyboard hook notes the shift flags, fed a
// terminal's bytes the way the terminal host feeds them.
class TypedInto {
 public:
  // The probe program runs inside the emulated machine and captures `this` to record into `seen_`.
  // `seen_` is constructed before this body runs, so the capture is usable.
  TypedInto() {
    harness_.start({"PROBE", 0x10000, [this](pc::Process& p) { return probe(p); }});
  }

  // Only a kitty-flags report matters here: its bit with value 2 turns on `kitty_events` in the
  // context every later decode copies. The answer must decode completely.
  void answerToSetup(const std::string& bytes) {
    bool left_waiting = false;
    for (const KeyEvent& e : decode(bytes, &left_waiting)) {
      if (e.kind == KeyEvent::Kind::kKittyFlags) context_.kitty_events = e.ch & 2;
    }
    EXPECT_FALSE(left_waiting) << "the answer to the set-up was left undecoded";
  }

  // Feeds one recorded key and then the quiet spell after it.
  Seen type(const std::string& bytes) {
    seen_ = {};
    for (const KeyEvent& e : decode(bytes, &seen_.left_waiting)) apply(feeder_.feed(e));
    harness_.run();
    apply(feeder_.releaseLingering());
    harness_.run();
    return seen_;
  }

 private:
  // A recording holds whole keys; only the fallback prefix waits on when the key after it
  // never came (the terminal kept it).
  std::vector<KeyEvent> decode(const std::string& bytes, bool* left_waiting) {
    // Copies the context so the quiet time set here never lands in the state from the set-up
    // answer.
    DecodeContext ctx = context_;
    // Tells the decoder the bytes are followed by a quiet spell of this length, as after a whole
    // recorded key.
    ctx.quiet_ns = kEscapeTimeoutNs;
    const Decoded d = decodeKeys(bytes, ctx);
    *left_waiting = d.consumed != bytes.size();
    return d.events;
  }

  // Turns the feeder's output into actions on the emulated PC, in order.
  void apply(const std::vector<PcInput>& inputs) {
    pc::Machine& m = harness_.machine();
    for (const PcInput& in : inputs) {
      switch (in.kind) {
        // Presses and releases go through the emulated keyboard, so the BIOS keyboard interrupt
        // and the probe's hook both see them.
        case PcInput::Kind::kPress:
          m.keyboard().press(in.code, in.extended);
          break;
        case PcInput::Kind::kRelease:
          m.keyboard().release(in.code, in.extended);
          break;
        // Runs the machine between steps, so the program and hook act on what came before, for
        // example seeing shift keys held before the next key.
        case PcInput::Kind::kPause:
          harness_.run();
          break;
        // Puts the character in CX into the key buffer through the keyboard service, rather than
        // as a keystroke.
        case PcInput::Kind::kStoreChar: {
          pc::Regs r;
          r.setAh(pc::keyboard_fn::kStore);
          r.cx = in.code;
          m.interrupt(pc::irq::kKeyboardService, r);
          break;
        }
      }
    }
  }

  // Installs a keyboard-interrupt hook, then reads keys forever.
  int probe(pc::Process& p) {
    pc::Machine& m = p.machine();
    const pc::FarPtr old = m.vector(pc::irq::kKeyboard);
    // The hook reads the data port before chaining to the old handler, to see the byte that
    // handler takes. It reads the BIOS shift flags after the handler has updated them.
    m.setVector(pc::irq::kKeyboard, p.placeHandler([&m, old, this](pc::Regs& r) {
      const uint8_t code = m.in(pc::port::kKeyboardData);
      m.callInterruptHandler(old, r);
      const uint8_t flags = m.memory().read8(pc::bda::at(pc::bda::kShiftFlags));
      // Masks off the lock-state bits, leaving the bits `Want::chord` masks are made of.
      seen_.flags_at_int9.insert(flags & 0x0F);
      if (code == pc::scan::kCtrl) ++seen_.ctrl_presses;
    }));
    // Never returns: each read blocks in INT 16h until the feeder supplies a key.
    for (;;) {
      pc::Regs r;
      r.setAh(pc::keyboard_fn::kRead);
      m.interrupt(pc::irq::kKeyboardService, r);
      seen_.keys.push_back(programView(r.ax));
      // The flags are taken right after each read, so Shift-Space can be checked for Shift held at
      // that moment.
      r.setAh(pc::keyboard_fn::kShiftFlags);
      m.interrupt(pc::irq::kKeyboardService, r);
      seen_.flags_on_read.push_back(r.al());
    }
  }

  // The machine running the probe program; it is started in the constructor.
  pc::Harness harness_;
  // Holds only what `answerToSetup` learned from the set-up answer.
  DecodeContext context_;
  // Keeps state between events within one key, such as modifiers held, until `releaseLingering`
  // lets them go.
  KeyFeeder feeder_;
  // Shared between `type`, which resets and returns it, and the probe's hook and read loop, which
  // fill it.
  Seen seen_;
};

// Empty when the key arrived as wanted, else what went wrong.
std::string mismatch(const Want& want, const Seen& seen) {
  constexpr uint8_t kEitherShift = shift::kLeftShift | shift::kRightShift;
  // Formats keys as " %04X" each, so {8D00h, 0Dh} prints " 8D00 000D"; an empty list prints "
  // nothing".
  auto hex = [](const std::vector<uint16_t>& keys) {
    std::string s;
    char buf[8];
    for (uint16_t k : keys) {
      std::snprintf(buf, sizeof buf, " %04X", k);
      s += buf;
    }
    return s.empty() ? " nothing" : s;
  };
  // Bytes left undecoded fail any `Want` at all, before the keys are looked at.
  if (seen.left_waiting) return "the fallback prefix waits for a key that never came";
  // For example, reads of 8D00 8D00 8D00 with one Ctrl press pass. Two Ctrl presses would mean
  // Ctrl was let go and pressed again between the repeats.
  if (want.repeats) {
    if (seen.keys.size() < 2) return "no repeats:" + hex(seen.keys);
    for (uint16_t k : seen.keys) {
      if (k != want.keys[0]) return "read" + hex(seen.keys);
    }
    if (seen.ctrl_presses != 1) return std::to_string(seen.ctrl_presses) + " Ctrl presses";
    return "";
  }
  // The reads must match exactly in number and order, so a chord, which wants none, fails on any
  // key read.
  if (seen.keys != want.keys) return "read" + hex(seen.keys);
  // With `shift_on_read` unset no flags are checked. When set, every read must agree with it.
  for (uint8_t flags : seen.flags_on_read) {
    if (want.shift_on_read && static_cast<bool>(flags & kEitherShift) != *want.shift_on_read)
      return *want.shift_on_read ? "Shift not held on reading" : "Shift held on reading";
  }
  // A zero chord means no flags check, and the key counts as arrived.
  if (want.chord) {
    // Exactly these keys held together, at least once; other shift keys pressed before or
    // after (the Ctrl of the prefix) do not matter.
    if (!seen.flags_at_int9.count(want.chord)) return "the shift keys were never held together";
    // Any flags value containing the whole chord plus another bit fails. With a Ctrl+Alt chord,
    // flags of Ctrl+Alt+Left Shift fail, while flags of Ctrl alone, such as the prefix's Ctrl,
    // pass.
    for (uint8_t f : seen.flags_at_int9) {
      if ((f & want.chord) == want.chord && f != want.chord)
        return "more shift keys held: flags " + std::to_string(f);
    }
  }
  return "";
}

// The keys the recording script presses.
std::vector<std::string> listedKeys() {
  // Lines that are empty or begin with '#' are skipped. The name is the text before the first tab,
  // or the whole line if there is none.
  std::vector<std::string> names;
  std::ifstream in(OX_KEY_LIST);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find('\t')));
  }
  return names;
}

std::vector<std::filesystem::path> recordingFiles() {
  std::vector<std::filesystem::path> files;
  // Only files with the ".keys" extension count.
  for (const auto& entry : std::filesystem::directory_iterator(OX_KEY_RECORDINGS)) {
    if (entry.path().extension() == ".keys") files.push_back(entry.path());
  }
  // Sorted because the directory iterator's order is unspecified, so terminals are always checked
  // in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RecordedTerminals, EveryKeyArrivesAsThePcKeyOrHasAWorkingFallback) {
  // Built once and shared by all recordings.
  const std::map<std::string, Want> wanted = wantedKeys();
  const std::vector<std::filesystem::path> files = recordingFiles();
  // At least 13 files must be present.
  ASSERT_GE(files.size(), 13u) << "a recording of each terminal the README names";
  for (const auto& file : files) {
    const Recording rec = readRecording(file);
    // For example, "st.keys" gives "st", the name `CannotSend::terminal` is matched against.
    const std::string terminal = file.stem().string();
    SCOPED_TRACE(rec.terminal);
    // `rfind` from position 0 tests for a prefix: the recorded name must begin with the stem and a
    // space.
    ASSERT_EQ(rec.terminal.rfind(terminal + " ", 0), 0u) << "terminal name and version";
    // A fresh PC for each terminal, so one terminal's kitty flags or leftover key state cannot
    // reach the next.
    TypedInto pc;
    pc.answerToSetup(rec.setup);
    // Keys that did not arrive as wanted, with the reason; listed lacks are removed from it later.
    std::map<std::string, std::string> failed;
    // Kept for every key, so fallbacks can be checked after all keys are typed.
    std::map<std::string, Seen> seen;
    for (const auto& [name, bytes] : rec.keys) {
      const auto want = wanted.find(name);
      // A recorded name missing from `wantedKeys` stops this terminal's checks at once.
      ASSERT_NE(want, wanted.end()) << "no PC key named for the recorded key " << name;
      seen[name] = pc.type(bytes);
      const std::string wrong = mismatch(want->second, seen[name]);
      if (!wrong.empty()) failed[name] = wrong;
    }
    // Every key in the recording script's list must appear in this terminal's recording.
    for (const std::string& name : listedKeys()) {
      EXPECT_EQ(seen.count(name), 1u) << name << " is listed but not recorded";
    }
    // Copies the first list so the second can be appended without touching either static.
    std::vector<CannotSend> lacks = cannotSend();
    lacks.insert(lacks.end(), moreCannotSend().begin(), moreCannotSend().end());
    for (const CannotSend& c : lacks) {
      if (c.terminal != terminal) continue;
      SCOPED_TRACE(c.key);
      // A listed key must actually fail; erasing it keeps it out of the report below. A duplicate
      // entry would fail here, since the first match has already erased the key.
      EXPECT_EQ(failed.count(c.key), 1u) << "listed as not sent, but it arrives: " << c.reason;
      failed.erase(c.key);
      // With no fallback there is nothing more to check; the reason names the keys to press
      // instead.
      if (!c.fallback) continue;
      ASSERT_EQ(seen.count(c.fallback), 1u) << c.fallback << " was not recorded";
      // Uses the failing key's `Want` when the fallback gives that same key, otherwise the
      // fallback's own. `at` throws if the name is not in `wantedKeys`.
      const Want& want = wanted.at(c.same_key ? c.key : c.fallback);
      EXPECT_EQ(mismatch(want, seen.at(c.fallback)), "") << "the fallback " << c.fallback;
    }
    // Whatever failed and is not listed for this terminal is reported here.
    for (const auto& [name, wrong] : failed) ADD_FAILURE() << name << ": " << wrong;
  }
}

// The fallback's ^ ! % give the keys the table above names without a recorded fallback,
// typed in the plainest forms any terminal sends.
TEST(RecordedTerminals, FallbackModifiersGiveTheKeysTerminalsKeep) {
  // The cases below give the keys their lacks list without a recorded fallback.
  const std::map<std::string, Want> wanted = wantedKeys();
  // Each case starts with 1Dh (Ctrl-]). Then comes ^, !, % or nothing, then the key as terminals
  // send it without modifiers.
  const struct {
    const char* bytes;
    const char* key;
  } cases[] = {
      {"\x1d^\x7f", "Ctrl-Backspace"},
      {"\x1d^\t", "Ctrl-Tab"},
      {"\x1d^-", "Ctrl--"},
      {"\x1d^\x1b[2~", "Ctrl-Ins"},
      {"\x1d^\x1b[5~", "Ctrl-PgUp"},
      {"\x1d^\x1b[H", "Ctrl-Home"},
      {"\x1d^\x1bOP", "Ctrl-F1"},
      {"\x1d!\x1bOP", "Shift-F1"},
      {"\x1d!\x1b[21~", "Shift-F10"},
      {"\x1d%e", "Alt-E"},
      {"\x1d%f", "Alt-F"},
      {"\x1d%a", "Alt-A"},
      {"\x1ds", "Alt-S"},
      {"\x1d\x1b[A", "Alt-Up"},
  };
  // One PC for every case. It gets no set-up answer, so decoding uses the default context, and
  // `type` resets what was seen for each case.
  TypedInto pc;
  for (const auto& c : cases) {
    // The same check as for recordings, so the key must arrive with nothing left waiting.
    EXPECT_EQ(mismatch(wanted.at(c.key), pc.type(c.bytes)), "") << c.key;
  }
}

}  // namespace
}  // namespace term
