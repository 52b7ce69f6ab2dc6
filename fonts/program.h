// OXFONTS, the font library editor.
#pragma once
#include <string_view>

#include "platform/machine/program.h"

namespace oxfonts {
inline constexpr std::string_view kProgramName = "OXFONTS";
}

// The program as the machine starts it, with the library name as its only argument.
pc::Program oxfontsProgram();
