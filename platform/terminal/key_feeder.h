// Decoded terminal keys as presses and releases at the PC keyboard. The feeder remembers which
// shift keys it holds down, so that a stroke never lets go of a modifier the user still holds
// and a kitty press with a different modifier state puts the PC's shift keys right first.
// A stroke's modifiers stay down across pauses, as a hand holds them: a program that reads the
// key and then the shift flags (Shift-Space), or polls the flags, sees them held.
#pragma once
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
  // Shift keys held down, as pc::mod bits (both Ctrl keys count as kCtrl, both Alts as kAlt).
  uint8_t heldMods() const;

 private:
  void press(std::vector<PcInput>& out, uint8_t scan, bool extended);
  void release(std::vector<PcInput>& out, uint8_t scan, bool extended);
  void reconcile(std::vector<PcInput>& out, uint8_t mods);
  uint8_t held_ = 0;  // bits of the six modifier keys, see key_feeder.cpp
};

}  // namespace term
