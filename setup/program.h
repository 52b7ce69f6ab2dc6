// OXSETUP, the configuration utility of the Ornatex editor, as a program of the virtual PC.
#pragma once
#include "platform/machine/program.h"

pc::Program oxsetupProgram();
