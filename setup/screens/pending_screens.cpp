// Screens not built yet: their menu entries lead straight back to the menu. A screen that
// lands removes its line here.
#include "setup/screens/screens.h"

namespace oxsetup {

void colorsScreen(SetupState&) {}
void defaultsScreen(SetupState&) {}

}  // namespace oxsetup
