// Decoded terminal keys as presses and releases at the PC keyboard. The feeder remembers which
// shift keys it holds down, so that a stroke never lets go of a modifier the user still holds
// and a kitty press with a different modifier state puts the PC's shift keys right first.
// A stroke's modifiers stay down after it, as a hand holds them, until any other key or chord
// comes or the host lets them go after a quiet spell: a program that reads the key and then the
// shift flags (Shift-Space) sees them held, and a key a terminal repeats as whole strokes
// (Ctrl-Up held down) repeats under one Ctrl press, as on a PC. Pasted text is typed as plain
// characters: no shift key the user holds for the paste shortcut comes with it.
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace term {

struct PcInput {
  // kPause: the program gets a turn (runs until it waits again) before the inputs after it.
  enum class Kind : uint8_t { kPress, kRelease, kStoreChar, kPause };
  Kind kind = Kind::kPress;
  uint8_t code = 0;  // scan code (kPress, kRelease) or the character (kStoreChar)
  bool extended = false;
  friend bool operator==(const PcInput&, const PcInput&) = default;
};

class KeyFeeder {
 public:
  std::vector<PcInput> feed(const KeyEvent& e);
  // Lets go of every shift key still held (the terminal lost the releases).
  std::vector<PcInput> releaseAll();
  // Lets go of the shift keys that strokes left held.
  std::vector<PcInput> releaseLingering();
  bool lingering() const { return lingering_ != 0; }
  // The lingering stroke came again (a terminal's key repeat is under way).
  bool repeating() const { return lingering_ != 0 && repeats_ > 0; }
  // Shift keys held down, as pc::mod bits (both Ctrl keys count as kCtrl, both Alts as kAlt).
  uint8_t heldMods() const;

 private:
  void press(std::vector<PcInput>& out, uint8_t scan, bool extended);
  void release(std::vector<PcInput>& out, uint8_t scan, bool extended);
  void reconcile(std::vector<PcInput>& out, uint8_t mods);
  void releaseLingering(std::vector<PcInput>& out, uint8_t keep);
  void stroke(std::vector<PcInput>& out, const pc::Stroke& key);
  void text(std::vector<PcInput>& out, uint8_t ch);
  uint8_t held_ = 0;          // bits of the six modifier keys, see key_feeder.cpp
  uint8_t lingering_ = 0;     // the held ones that a stroke pressed, not the user
  pc::Stroke lingering_key_;  // the stroke they were pressed for
  int repeats_ = 0;           // times it came again under them
  std::bitset<256> down_;     // other keys pressed and not yet let go, by scan code and E0h
};

}  // namespace term
