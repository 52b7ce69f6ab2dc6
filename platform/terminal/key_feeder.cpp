#include "platform/terminal/key_feeder.h"

#include <array>
#include <optional>

namespace term {
namespace {

namespace scan = pc::scan;
namespace mod = pc::mod;

struct ModifierKey {
  uint8_t scan;
  bool extended;
  uint8_t mod_bit;  // the pc::mod bit this key satisfies
};

// Bit i of the held set is kModifierKeys[i].
constexpr std::array<ModifierKey, 6> kModifierKeys = {{
    {scan::kLeftShift, false, mod::kShift},
    {scan::kRightShift, false, mod::kRightShift},
    {scan::kCtrl, false, mod::kCtrl},
    {scan::kCtrl, true, mod::kCtrl},
    {scan::kAlt, false, mod::kAlt},
    {scan::kAlt, true, mod::kAlt},
}};

int modifierIndex(uint8_t s, bool extended) {
  for (size_t i = 0; i < kModifierKeys.size(); ++i) {
    if (kModifierKeys[i].scan == s && kModifierKeys[i].extended == extended)
      return static_cast<int>(i);
  }
  return -1;
}

// Either Shift key makes a key shifted.
constexpr uint8_t kAnyShift = mod::kShift | mod::kRightShift;

constexpr PcInput kPause{PcInput::Kind::kPause, 0, false};

size_t keyIndex(uint8_t s, bool extended) {
  return (s & 0x7F) | (extended ? 0x80 : 0);
}

constexpr uint8_t kReturnChar = 0x0D;
constexpr uint8_t kTabChar = 0x09;
constexpr uint8_t kBackspaceChar = 0x08;
constexpr uint8_t kEscChar = 0x1B;
constexpr uint8_t kDelChar = 0x7F;

// The key a character of pasted text types: line ends are Enter and TAB is Tab; every other
// control character is its Ctrl key (a backspace or an escape in the text is no Backspace or Esc
// key pressed).
std::optional<pc::Stroke> pastedKey(uint8_t ch) {
  if (ch == kReturnChar) return pc::Stroke{scan::kEnter};
  if (ch == kTabChar) return pc::Stroke{scan::kTab};
  if (ch == kBackspaceChar) return pc::Stroke{pc::strokeForChar('h')->scan, false, mod::kCtrl};
  if (ch == kEscChar) return pc::Stroke{scan::kLeftBracket, false, mod::kCtrl};
  if (ch == kDelChar) return pc::Stroke{scan::kBackspace, false, mod::kCtrl};
  return pc::strokeForChar(ch);
}

}  // namespace

uint8_t KeyFeeder::heldMods() const {
  uint8_t m = 0;
  for (size_t i = 0; i < kModifierKeys.size(); ++i) {
    if (held_ & (1u << i)) m |= kModifierKeys[i].mod_bit;
  }
  return m;
}

void KeyFeeder::press(std::vector<PcInput>& out, uint8_t s, bool extended) {
  out.push_back({PcInput::Kind::kPress, s, extended});
  if (int i = modifierIndex(s, extended); i >= 0) held_ |= static_cast<uint8_t>(1u << i);
}

void KeyFeeder::release(std::vector<PcInput>& out, uint8_t s, bool extended) {
  out.push_back({PcInput::Kind::kRelease, s, extended});
  if (int i = modifierIndex(s, extended); i >= 0) {
    held_ &= static_cast<uint8_t>(~(1u << i));
    lingering_ &= static_cast<uint8_t>(~(1u << i));
  }
}

// Lets go of the lingering shift keys whose pc::mod bit is not in `keep`.
void KeyFeeder::releaseLingering(std::vector<PcInput>& out, uint8_t keep) {
  for (size_t i = kModifierKeys.size(); i-- > 0;) {
    const auto& k = kModifierKeys[i];
    if ((lingering_ & (1u << i)) && !(k.mod_bit & keep)) release(out, k.scan, k.extended);
  }
}

std::vector<PcInput> KeyFeeder::releaseLingering() {
  std::vector<PcInput> out;
  releaseLingering(out, 0);
  return out;
}

void KeyFeeder::reconcile(std::vector<PcInput>& out, uint8_t mods) {
  // Shift as a whole: a terminal tells only that some Shift is down.
  const bool want_shift = mods & kAnyShift;
  const bool have_shift = heldMods() & kAnyShift;
  if (want_shift && !have_shift) press(out, scan::kLeftShift, false);
  for (size_t i = 0; i < kModifierKeys.size(); ++i) {
    const auto& k = kModifierKeys[i];
    if (!(held_ & (1u << i))) continue;
    const bool wanted = (k.mod_bit & kAnyShift) ? want_shift : (mods & k.mod_bit);
    if (!wanted) release(out, k.scan, k.extended);
  }
  for (uint8_t bit : {mod::kCtrl, mod::kAlt}) {
    if ((mods & bit) && !(heldMods() & bit)) {
      press(out, bit == mod::kCtrl ? scan::kCtrl : scan::kAlt, false);
    }
  }
}

std::vector<PcInput> KeyFeeder::feed(const KeyEvent& e) {
  std::vector<PcInput> out;
  switch (e.kind) {
    case KeyEvent::Kind::kStroke:
      stroke(out, e.key);
      break;
    case KeyEvent::Kind::kDown:
      if (int i = modifierIndex(e.key.scan, e.key.extended); i >= 0) {
        // A chord of its own: a stroke's leftovers go first, and the program sees them go, so
        // that a screen waiting for Ctrl to be let go takes this press as a new one.
        if (lingering_ != 0) {
          releaseLingering(out, 0);
          out.push_back(kPause);
        }
        // A held modifier's repeats do not reach the PC twice.
        if (!(held_ & (1u << i))) {
          press(out, e.key.scan, e.key.extended);
          out.push_back(kPause);
        }
        break;
      }
      releaseLingering(out, e.mods_known ? e.key.mods : 0);
      if (e.mods_known) reconcile(out, e.key.mods);
      press(out, e.key.scan, e.key.extended);
      down_.set(keyIndex(e.key.scan, e.key.extended));
      // Under shift keys the program reads the key before any of them is let go, even when
      // the releases came in the same read (Shift-Space).
      if (heldMods() != 0) out.push_back(kPause);
      break;
    case KeyEvent::Kind::kUp:
      if (int i = modifierIndex(e.key.scan, e.key.extended); i >= 0) {
        if (held_ & (1u << i)) release(out, e.key.scan, e.key.extended);
        break;
      }
      // The release of a key the PC never saw go down (the key after the prefix, which
      // reached the PC as a whole stroke) is dropped.
      if (!down_.test(keyIndex(e.key.scan, e.key.extended))) break;
      down_.reset(keyIndex(e.key.scan, e.key.extended));
      release(out, e.key.scan, e.key.extended);
      break;
    case KeyEvent::Kind::kChar:
      releaseLingering(out, 0);
      out.push_back({PcInput::Kind::kStoreChar, e.ch, false});
      break;
    case KeyEvent::Kind::kText:
      text(out, e.ch);
      break;
    case KeyEvent::Kind::kKittyFlags:
    case KeyEvent::Kind::kLeave:
      break;
  }
  return out;
}

void KeyFeeder::stroke(std::vector<PcInput>& out, const pc::Stroke& key) {
  if (lingering_ != 0) {
    // The same stroke again is the terminal repeating a held key: it stays under the one press.
    if (key == lingering_key_) {
      ++repeats_;
      out.push_back({PcInput::Kind::kPress, key.scan, key.extended});
      out.push_back({PcInput::Kind::kRelease, key.scan, key.extended});
      return;
    }
    // Any other key or chord ends the linger at once. When it wants modifiers of its own, the
    // program first sees the old ones let go (a screen waiting for Ctrl to go up takes the
    // next Ctrl chord as a new one).
    releaseLingering(out, 0);
    if (key.mods != 0) out.push_back(kPause);
  }
  const uint8_t have = heldMods();
  uint8_t added = 0;
  auto need = [&](uint8_t bit, uint8_t s, bool satisfied) {
    if ((key.mods & bit) && !satisfied) {
      press(out, s, false);
      added |= static_cast<uint8_t>(1u << modifierIndex(s, false));
    }
  };
  need(mod::kCtrl, scan::kCtrl, have & mod::kCtrl);
  need(mod::kAlt, scan::kAlt, have & mod::kAlt);
  need(mod::kShift, scan::kLeftShift, (have & kAnyShift) && !(key.mods & mod::kRightShift));
  need(mod::kRightShift, scan::kRightShift, have & mod::kRightShift);
  if (added != 0) {
    out.push_back(kPause);
    lingering_ = added;
    lingering_key_ = key;
    repeats_ = 0;
  }
  out.push_back({PcInput::Kind::kPress, key.scan, key.extended});
  out.push_back({PcInput::Kind::kRelease, key.scan, key.extended});
}

void KeyFeeder::text(std::vector<PcInput>& out, uint8_t ch) {
  // Shift keys held for the paste shortcut (kitty reports them) or left by a stroke go up: the
  // text is typed as it reads. Their releases, when they come, are dropped.
  for (size_t i = kModifierKeys.size(); i-- > 0;) {
    if (held_ & (1u << i)) release(out, kModifierKeys[i].scan, kModifierKeys[i].extended);
  }
  if (ch >= 0x80) {
    out.push_back({PcInput::Kind::kStoreChar, ch, false});
    return;
  }
  const std::optional<pc::Stroke> key = pastedKey(ch);
  if (!key) return;
  // The character's own shift keys, pressed and let go around it, the way the BIOS sees a
  // typist's: no turn in between, so a long paste goes at the pace the program reads.
  const bool ctrl = key->mods & mod::kCtrl;
  const bool shift = key->mods & mod::kShift;
  if (ctrl) out.push_back({PcInput::Kind::kPress, scan::kCtrl, false});
  if (shift) out.push_back({PcInput::Kind::kPress, scan::kLeftShift, false});
  out.push_back({PcInput::Kind::kPress, key->scan, key->extended});
  out.push_back({PcInput::Kind::kRelease, key->scan, key->extended});
  if (shift) out.push_back({PcInput::Kind::kRelease, scan::kLeftShift, false});
  if (ctrl) out.push_back({PcInput::Kind::kRelease, scan::kCtrl, false});
}

std::vector<PcInput> KeyFeeder::releaseAll() {
  std::vector<PcInput> out;
  for (size_t i = kModifierKeys.size(); i-- > 0;) {
    if (held_ & (1u << i)) release(out, kModifierKeys[i].scan, kModifierKeys[i].extended);
  }
  return out;
}

}  // namespace term
