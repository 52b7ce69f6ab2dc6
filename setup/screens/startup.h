// The first steps of a run: the kit and the display are prepared, the command line read.
#pragma once
#include "setup/screens/state.h"

namespace oxsetup {

// Records the cursor shape and the start-up video mode, takes the factory record, reads the
// "*" option, finds the screen cells and, on a colour display, the row count of its tallest
// text mode (then sets the start-up mode again); clears the screen in attribute 7.
void startDisplay(SetupState& s);

}  // namespace oxsetup
