// The terminal's description in the terminfo database, for abilities the renderer may use.
#pragma once

#include "platform/terminal/renderer.h"

namespace term {

// The locale's character set and, outside UTF-8, the line-drawing set of the terminal TERM
// names (`acsc` with `smacs`: the characters it draws as themselves; none when TERM is unset or
// unknown). REP is never taken from the description: the host proves it on the terminal.
Abilities terminalAbilities();

}  // namespace term
