// The terminal's description in the terminfo database, for abilities the renderer may use.
#pragma once

namespace term {

// Whether the terminal that TERM names describes REP (`rep`): xterm's and tmux's descriptions
// do, the Linux console's and screen's do not. False when TERM is unset or unknown, or when the
// build has no terminfo library.
bool terminalRepeats();

}  // namespace term
