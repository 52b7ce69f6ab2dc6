// The terminal's description in the terminfo database, for abilities the renderer may use.
#pragma once

#include "platform/terminal/renderer.h"

namespace term {

// What the terminal that TERM names describes: REP (`rep`: xterm's and kitty's descriptions
// have it, those of the Linux console, screen and tmux do not) and the line-drawing set (`acsc`
// with `smacs`: the characters it draws as themselves). Nothing when TERM is unset or unknown.
Abilities terminalAbilities();

}  // namespace term
