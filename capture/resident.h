// The resident copy: its memory layout, the two private INT 1Ah requests, installation with
// the main hook table, the trigger handlers and the DOS-safe capture routine.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/core/memory.h"

namespace pc {
class DosCalls;
class Process;
}  // namespace pc

namespace oxcatch {

// Where things lie in the program's memory behind its PSP. The resident copy keeps all of it.
namespace layout {
inline constexpr uint16_t kSignature = 0x0000;  // signature, then the settings record
inline constexpr uint16_t kErrorList = 0x0080;  // parameter list of the error restore
// Names and bytes of DOS calls: a capture's file name, then its file in blocks of this size
// (the name is done with once its file is created). A whole 80 x 25 plain-text screen, rows
// and line ends, goes out in one write.
inline constexpr uint16_t kScratch = 0x0100;
inline constexpr uint16_t kScratchBytes = 0x0900;
inline constexpr uint16_t kStackBytes = 0x0800;
inline constexpr uint32_t kImageBytes = 0x1200;
static_assert(kScratch + kScratchBytes + kStackBytes == kImageBytes);
}  // namespace layout

// INT 1Ah requests between a start and the resident copy (AX).
namespace request {
inline constexpr uint16_t kIdentify = 0xE11D;
inline constexpr uint16_t kUnload = 0xE11B;
}  // namespace request

// Installs the program's own copy: hooks the vectors of the main hook table and readies the
// capture. The caller then terminates and stays resident.
void install(pc::Process& p, bool min_mode);

}  // namespace oxcatch
