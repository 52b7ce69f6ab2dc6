// OXFONTS, the font library editor.
#pragma once
#include "platform/machine.h"

// The program as the machine starts it: "OXFONTS", with the library name as its argument.
pc::Program oxfontsProgram();
