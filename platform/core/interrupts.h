// Interrupt numbers the machine itself serves or raises.
#pragma once
#include <cstdint>

namespace pc::irq {
inline constexpr uint8_t kTimer = 0x08;
inline constexpr uint8_t kKeyboard = 0x09;
inline constexpr uint8_t kVideo = 0x10;
inline constexpr uint8_t kDisk = 0x13;
inline constexpr uint8_t kKeyboardService = 0x16;
inline constexpr uint8_t kTimeOfDay = 0x1A;
inline constexpr uint8_t kCtrlBreak = 0x1B;
inline constexpr uint8_t kUserTick = 0x1C;
// The functions served here are picked by AH, as listed in dos_codes.h.
inline constexpr uint8_t kDos = 0x21;
inline constexpr uint8_t kTerminateAddress = 0x22;
inline constexpr uint8_t kCtrlC = 0x23;
inline constexpr uint8_t kCriticalError = 0x24;
inline constexpr uint8_t kAbsoluteRead = 0x25;
inline constexpr uint8_t kAbsoluteWrite = 0x26;
inline constexpr uint8_t kDosIdle = 0x28;
inline constexpr uint8_t kFastConsole = 0x29;
}  // namespace pc::irq
