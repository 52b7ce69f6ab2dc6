// The two ways oxcatch-run finds a screen: a command run in a pseudo-terminal whose screen a
// terminal emulator keeps, or a Linux virtual console's screen. Both capture on the timers and
// the hot key and return the exit status of the command.
#pragma once
#include "tools/oxcatch_run/options.h"

namespace oxcatch_run {

int runCommand(const Options& options);
int watchConsole(const Options& options);

}  // namespace oxcatch_run
