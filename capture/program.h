// OXCATCH, the resident screen capture, as a program of the virtual PC.
#pragma once
#include "platform/machine/program.h"

namespace oxcatch {
inline constexpr const char* kProgramName = "OXCATCH";
}

pc::Program oxcatchProgram();
