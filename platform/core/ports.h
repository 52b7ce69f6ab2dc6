// I/O ports of the devices the programs touch.
#pragma once
#include <cstdint>

namespace pc::port {
inline constexpr uint16_t kPicCommand = 0x20;  // write 20h: end of interrupt
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint16_t kPitChannel0 = 0x40;
inline constexpr uint16_t kPitChannel2 = 0x42;
inline constexpr uint16_t kPitMode = 0x43;
inline constexpr uint16_t kKeyboardData = 0x60;
inline constexpr uint16_t kSystemControl =
    0x61;  // bit 0 timer 2 gate, bit 1 speaker data, bit 7 keyboard ack
inline constexpr uint16_t kCgaStatus = 0x3DA;

inline constexpr uint8_t kSpeakerGate = 0x01;
inline constexpr uint8_t kSpeakerData = 0x02;
inline constexpr uint8_t kKeyboardAcknowledge = 0x80;  // port 61h: the keyboard's data is taken
inline constexpr uint32_t kPitClockHz = 1193182;
}  // namespace pc::port
