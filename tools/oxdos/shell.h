// The command shell of the DOS session: a C:\> prompt, the built-in commands DIR, CD, CLS,
// TYPE and EXIT, and every other word a program of the machine started with the rest of the
// line as its command tail.
#pragma once
#include "platform/machine/exit_status.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace oxdos {

inline constexpr const char* kShellName = "COMMAND";

pc::Program shellProgram();

}  // namespace oxdos
