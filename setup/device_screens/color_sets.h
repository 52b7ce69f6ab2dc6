// The colour set editor: the three colour sets of the record, their items in groups, and the
// attribute grid with a miniature of the editor screen that shows the colour being chosen.
#pragma once
#include <cstdint>

#include "setup/screens/state.h"

namespace oxsetup {

// Samples 1 to 9 are the miniatures; any other number draws nothing.
inline constexpr int kNoSample = -1;

// Paints the sample's pictures over the sample window from the colours of `working`.
void drawColorSample(SetupState& s, int sample, const ColorSet& working);

// The attribute grid: the arrows move `attribute` over the 16 x 8 colours (the sample, drawn
// from `working`, follows every move) until Enter or Esc; both keep the new value.
// `unchanged` is cleared when the value differs from the one on entry.
void pickAttribute(SetupState& s, uint8_t& attribute, int sample = kNoSample,
                   const ColorSet* working = nullptr);

}  // namespace oxsetup
