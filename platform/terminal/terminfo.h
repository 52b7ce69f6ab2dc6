// The terminal's description in the terminfo database, for abilities the renderer may use.
#pragma once

namespace term {

// Whether the terminal that TERM names describes REP (`rep`): xterm's and kitty's descriptions
// do, those of the Linux console, screen and tmux do not. False when TERM is unset or unknown, or
// when the build has no terminfo library.
bool terminalRepeats();

}  // namespace term
