// Codes of the DOS interface that the host seam speaks too: open modes, seek methods, file
// attributes and errors.
#pragma once
#include <cstdint>

// Open modes (AL of 3Dh), seek methods (AL of 42h) and file attributes.
namespace pc::dos_open {
inline constexpr uint8_t kRead = 0;
inline constexpr uint8_t kWrite = 1;
inline constexpr uint8_t kReadWrite = 2;
}  // namespace pc::dos_open
namespace pc::dos_seek {
inline constexpr uint8_t kFromStart = 0;
inline constexpr uint8_t kFromCurrent = 1;
inline constexpr uint8_t kFromEnd = 2;
}  // namespace pc::dos_seek
namespace pc::dos_attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace pc::dos_attr

// DOS error codes (AX with the carry flag set; DOS 59h).
namespace pc::dos_error {
inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInsufficientMemory = 8;
inline constexpr uint16_t kInvalidBlock = 9;
inline constexpr uint16_t kInvalidAccessCode = 12;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kCurrentDirectory = 16;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kWriteProtected = 19;
inline constexpr uint16_t kNotReady = 21;
inline constexpr uint16_t kWriteFault = 29;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kGeneralFailure = 31;
inline constexpr uint16_t kDiskFull = 39;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kFailOnInt24 = 83;
}  // namespace pc::dos_error
