// File handles: each PSP's table of 20 bytes naming entries of the system file table, and the
// calls that open, move data through and close them.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/machine/process.h"

namespace pc {

class Call;
struct OpenFile;

inline constexpr uint8_t kUnusedHandle = 0xFF;

// The open file a handle of the current process names, if any.
OpenFile* fileOfHandle(Call& c, uint16_t handle);
// A handle of `psp` for a new system file table entry; nullopt when either table is full.
std::optional<uint16_t> addHandle(Dos::Impl& state, Memory& mem, uint16_t psp, OpenFile file);
// Closes every handle of `psp`; a file goes when no handle names it any more.
void closeAllHandles(Dos::Impl& state, Memory& mem, uint16_t psp);
// A child's handle table: the parent's handles, each naming the same open file.
std::array<uint8_t, psp::kHandles> inheritHandles(Dos::Impl& state, Memory& mem, uint16_t parent);

// Whether the machine has the file that `host` names open (under this or any other name): its
// own open files do not lock it out, as a DOS without sharing lets a program do so.
bool openInMachine(const Dos::Impl& state, const std::filesystem::path& host);

void openFile(Call& c);    // 3Dh
void createFile(Call& c);  // 3Ch and 5Bh
void closeFile(Call& c);   // 3Eh
void readFile(Call& c);    // 3Fh
void writeFile(Call& c);   // 40h
void seekFile(Call& c);    // 42h
void ioctl(Call& c);       // 44h 00h: device information
void commitFile(Call& c);  // 68h

}  // namespace pc
