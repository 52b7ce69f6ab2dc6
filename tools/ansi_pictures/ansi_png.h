// A PNG picture of ANSI text, drawn in-process by libansilove with a PC font.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ansi_pictures {

// The PC fonts: 8x16, the 80x25 screen's, and 8x8, the 80x50 screen's.
enum class PcFont { k8x16, k8x8 };

// The PNG file of `ansi` (ANSI text without a SAUCE record) drawn `columns` wide, down to its
// last row with a character; nothing when libansilove cannot draw it (`error` says why).
std::optional<std::string> pngOfAnsi(std::string_view ansi, int columns, PcFont font,
                                     std::string& error);

}  // namespace ansi_pictures
