// The INT 21h functions DOS serves: one row per function.
#pragma once
#include <cstdint>
#include <span>

#include "platform/dos/state.h"

namespace pc {

// What a call names or works on, for the record of calls and for faults picked by file.
enum class Subject : uint8_t {
  kNothing,
  kNameAtDsDx,  // an ASCIIZ path at DS:DX
  kNameAtDsSi,  // an ASCIIZ path at DS:SI
  kHandleInBx,  // the open file of handle BX
};

struct DosFunction {
  uint8_t number;  // AH
  DosHandler handler;
  uint16_t first_version;  // major * 100 + minor; older DOS answers AL = 00h and nothing else
  bool counts_in_dos;      // raises InDOS while it runs
  Subject subject;
  const char* name;  // for traces
};

std::span<const DosFunction> dosFunctions();
// The row of function `number`; nullptr for one DOS does not know.
const DosFunction* findDosFunction(uint8_t number);

}  // namespace pc
