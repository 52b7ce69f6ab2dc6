// The editor executable as OXSETUP works on it: the prompt for its name, and locating,
// loading and saving its configuration, each ending the program with its message on failure.
#pragma once
#include "setup/screens/state.h"

namespace oxsetup {

void openTarget(SetupState& s);
void locateTarget(SetupState& s);
void loadTarget(SetupState& s);
// Called only after the user answered Yes to "Save changes".
void saveTarget(SetupState& s);
void closeTarget(SetupState& s);

}  // namespace oxsetup
