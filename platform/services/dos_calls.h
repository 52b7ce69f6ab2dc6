// The DOS calls a program makes, as C++ functions. Every call goes through the INT 21h vector,
// so resident programs that hook it see it. Names and buffers travel through a scratch area in
// the caller's own memory.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/cpu.h"
#include "platform/core/dos_codes.h"
#include "platform/core/memory.h"

namespace pc {

class Machine;
class Process;

struct DosResult {
  bool ok = false;
  uint16_t value = 0;  // AX on success (a handle, a byte count)
  uint16_t error = 0;  // DOS error code on failure
};

class DosCalls {
 public:
  // `scratch` must hold at least 256 bytes; bigger areas move more bytes per read and write.
  DosCalls(Machine& m, FarPtr scratch, uint32_t scratch_bytes);
  // Uses the process's transfer area.
  explicit DosCalls(Process& p);

  DosResult open(std::string_view name, uint8_t mode);
  DosResult create(std::string_view name, uint8_t attributes = 0);
  DosResult createNew(std::string_view name, uint8_t attributes = 0);  // fails if it exists
  DosResult close(uint16_t handle);
  DosResult read(uint16_t handle, FarPtr buffer, uint16_t count);
  DosResult write(uint16_t handle, FarPtr buffer, uint16_t count);
  // Host buffers of any size, moved through the scratch area; value is not used, `bytes`
  // receives the count moved. Stops at the first short transfer.
  DosResult read(uint16_t handle, std::span<uint8_t> out, uint32_t& bytes);
  DosResult write(uint16_t handle, std::span<const uint8_t> in, uint32_t& bytes);
  // New position from the start, or the error.
  std::optional<uint32_t> seek(uint16_t handle, int32_t offset, uint8_t method,
                               uint16_t* error = nullptr);
  DosResult commit(uint16_t handle);
  DosResult remove(std::string_view name);
  DosResult rename(std::string_view from, std::string_view to);
  DosResult renameReplacing(std::string_view from, std::string_view to);
  DosResult trueName(std::string_view name, std::string& full);

  uint8_t currentDrive();           // 0 = A
  void selectDrive(uint8_t drive);  // 0 = A; an unknown drive changes nothing
  DosResult changeDirectory(std::string_view path);
  // Directory search into the current DTA; the error is 18 (no more files) at the end.
  DosResult findFirst(std::string_view pattern, uint16_t attributes);
  DosResult findNext();
  DosResult currentDirectory(uint8_t drive, std::string& path);  // drive 0 = default
  FarPtr getVector(uint8_t n);
  void setVector(uint8_t n, FarPtr handler);
  uint16_t version();             // major low byte, minor high byte
  FarPtr inDosFlag();             // 34h
  FarPtr swappableDataArea();     // 5D06h
  uint16_t getPsp();              // 62h
  uint16_t getPspOld();           // 51h
  void setPsp(uint16_t segment);  // 50h
  FarPtr getDta();
  void setDta(FarPtr dta);
  DosResult freeMemory(uint16_t segment);  // 49h
  // Standard output (handle 1, function 40h); returns the bytes written.
  uint16_t writeStandardOutput(std::string_view bytes);
  [[noreturn]] void terminate(uint8_t code);
  [[noreturn]] void keepResident(uint8_t code, uint16_t paragraphs);

  Machine& machine() { return m_; }
  FarPtr scratch() const { return scratch_; }

 private:
  FarPtr putName(std::string_view name, uint16_t at = 0);
  Regs call(uint8_t function, uint8_t al = 0);
  DosResult nameCall(uint8_t function, std::string_view name, uint8_t al, uint16_t cx);
  DosResult handleCall(uint8_t function, uint16_t handle, FarPtr buffer, uint16_t count);
  Machine& m_;
  FarPtr scratch_;
  uint32_t scratch_bytes_;
};

}  // namespace pc
