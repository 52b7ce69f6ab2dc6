// The configuration screens behind the main menu's entries. Each opens its windows over the
// menu, edits the loaded configuration in place, clears `unchanged` when it changes a stored
// value, and closes its windows before it returns.
#pragma once
#include "setup/screens/state.h"

namespace oxsetup {

using MenuScreen = void (*)(SetupState&);
// The menu number of the main menu's entry that runs `screen` (main_program.cpp holds the
// menu's table: one row per entry).
int mainMenuNumber(MenuScreen screen);

void editorConfigurationScreen(SetupState& s);  // command key table
void mouseConfigurationScreen(SetupState& s);
void keyboardCustomizeScreen(SetupState& s);
void screenModeScreen(SetupState& s);
void colorsScreen(SetupState& s);
void filesDirectoryScreen(SetupState& s);
void memoryUsageScreen(SetupState& s);
void defaultsScreen(SetupState& s);

}  // namespace oxsetup
