// How a program's run ends inside the machine (private to the platform): DOS terminates a
// program by unwinding to the place that started it, or continues at a far address.
#pragma once
#include <cstdint>

#include "platform/core/memory.h"

namespace pc {

// DOS returned to the EXEC that started the current program.
struct ProgramTerminated {
  uint8_t code = 0;
  bool resident = false;
};

// DOS terminated a program whose terminate address is not an EXEC return: execution goes on
// at `target` in the process DOS made current.
struct FarJump {
  FarPtr target;
};

// Where code sits that belongs to the machine itself.
inline constexpr uint16_t kDosCodeSegment = 0x0070;
inline constexpr uint16_t kDosDataSegment = 0x00C0;
inline constexpr uint16_t kExecReturnOffset = 0x0010;  // in kDosCodeSegment
inline constexpr uint16_t kFirstProgramSegment = 0x0200;
inline constexpr uint16_t kMemoryTopSegment = 0xA000;

}  // namespace pc
