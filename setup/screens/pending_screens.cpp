// Screens not built yet: their menu entries lead straight back to the menu. A screen that
// lands removes its line here.
#include "setup/screens/screens.h"

namespace oxsetup {

void mouseConfigurationScreen(SetupState&) {}
void keyboardCustomizeScreen(SetupState&) {}
void screenModeScreen(SetupState&) {}
void filesDirectoryScreen(SetupState&) {}
void memoryUsageScreen(SetupState&) {}

}  // namespace oxsetup
