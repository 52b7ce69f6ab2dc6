// Pictures of a capture for people without a DOS viewer: a PNG drawn by libansilove from the
// capture's ANSI text (in-process, with the PC font of the screen's size), and a self-contained
// HTML page with the cells as coloured text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "tools/oxcatch_run/cells.h"

namespace oxcatch_run {

// The PNG file of the screen; nothing when libansilove cannot draw it (`error` says why).
std::optional<std::string> pngOfScreen(const Screen& screen, std::string& error);

// The HTML page of the screen: one <pre> of coloured runs, box characters as Unicode.
std::string htmlOfScreen(const Screen& screen, std::string_view title);

}  // namespace oxcatch_run
