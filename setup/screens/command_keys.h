// The command key table: every editor command whose key can be changed, with the key it was
// shipped with and the key it has now. New keys are recorded by pressing them; a table in
// which two commands share a key is not accepted.
#pragma once
#include <string>
#include <string_view>

#include "setup/screens/state.h"

namespace oxsetup {

// A key sequence shown as the names of its keys in order: "<CtrlA>", "/", "<F1>", "<Alt0>".
std::string keyName(std::string_view sequence);

// The screen behind the main menu's Editor Configuration.
void editCommandKeys(SetupState& s);

}  // namespace oxsetup
