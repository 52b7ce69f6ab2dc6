// ExtendedKeyboardHandler: the editor's extended keyboard driver inside OXSETUP. On every
// keyboard interrupt it turns the four configured scan codes, with Ctrl or Alt held, into the
// driver's key codes in `captured_key`, then hands the key to the previous handler.
#pragma once
#include "setup/screens/state.h"

namespace oxsetup {

// Saves the interrupt 9 vector, makes RestoreKeyboard run at program end and, when the
// driver is on, installs the handler; otherwise disables Keyboard Customize in the main menu.
void hookKeyboard(SetupState& s);

}  // namespace oxsetup
