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
inline constexpr uint16_t kSharingViolation = 32;
inline constexpr uint16_t kDiskFull = 39;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kFailOnInt24 = 83;
}  // namespace pc::dos_error

// INT 21h function numbers (AH).
namespace pc::dos_fn {
inline constexpr uint8_t kReadCharEcho = 0x01;
inline constexpr uint8_t kDisplayChar = 0x02;
inline constexpr uint8_t kDirectConsole = 0x06;
inline constexpr uint8_t kReadCharRaw = 0x07;
inline constexpr uint8_t kReadChar = 0x08;
inline constexpr uint8_t kDisplayString = 0x09;
inline constexpr uint8_t kBufferedInput = 0x0A;
inline constexpr uint8_t kInputStatus = 0x0B;
inline constexpr uint8_t kSelectDrive = 0x0E;
inline constexpr uint8_t kCurrentDrive = 0x19;
inline constexpr uint8_t kSetDta = 0x1A;
inline constexpr uint8_t kSetVector = 0x25;
inline constexpr uint8_t kGetDta = 0x2F;
inline constexpr uint8_t kVersion = 0x30;
inline constexpr uint8_t kKeepProcess = 0x31;
inline constexpr uint8_t kCtrlBreak = 0x33;
inline constexpr uint8_t kInDosAddress = 0x34;
inline constexpr uint8_t kGetVector = 0x35;
inline constexpr uint8_t kMakeDir = 0x39;
inline constexpr uint8_t kRemoveDir = 0x3A;
inline constexpr uint8_t kChangeDir = 0x3B;
inline constexpr uint8_t kCreate = 0x3C;
inline constexpr uint8_t kOpen = 0x3D;
inline constexpr uint8_t kClose = 0x3E;
inline constexpr uint8_t kRead = 0x3F;
inline constexpr uint8_t kWrite = 0x40;
inline constexpr uint8_t kDelete = 0x41;
inline constexpr uint8_t kSeek = 0x42;
inline constexpr uint8_t kAttributes = 0x43;
inline constexpr uint8_t kIoctl = 0x44;
inline constexpr uint8_t kCurrentDir = 0x47;
inline constexpr uint8_t kAllocate = 0x48;
inline constexpr uint8_t kFree = 0x49;
inline constexpr uint8_t kResize = 0x4A;
inline constexpr uint8_t kExec = 0x4B;
inline constexpr uint8_t kTerminate = 0x4C;
inline constexpr uint8_t kReturnCode = 0x4D;
inline constexpr uint8_t kFindFirst = 0x4E;
inline constexpr uint8_t kFindNext = 0x4F;
inline constexpr uint8_t kSetPsp = 0x50;
inline constexpr uint8_t kGetPspOld = 0x51;
inline constexpr uint8_t kRename = 0x56;
inline constexpr uint8_t kExtendedError = 0x59;
inline constexpr uint8_t kCreateNew = 0x5B;
inline constexpr uint8_t kServer = 0x5D;         // AL 06h: swappable data area, 0Ah: set error
inline constexpr uint8_t kSwappableArea = 0x06;  // AL of kServer
inline constexpr uint8_t kSetExtendedError = 0x0A;
inline constexpr uint8_t kTrueName = 0x60;
inline constexpr uint8_t kGetPsp = 0x62;
inline constexpr uint8_t kCommit = 0x68;
// Host extension: AH 56h with AL FFh renames onto an existing file, replacing it in one step
// (the old file stays whole until the new one takes its name).
inline constexpr uint8_t kRenameReplacing = 0xFF;
}  // namespace pc::dos_fn
