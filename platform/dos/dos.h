// MS-DOS as the programs reach it through INT 21h: files on host folders, processes with PSPs,
// memory blocks, vectors, the InDOS and critical-error flags, the console, errors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dos_codes.h"
#include "platform/core/memory.h"
#include "platform/machine/operating_system.h"

namespace pc {

class Machine;
struct Regs;

// DOS keeps a current directory of at most 64 bytes with its closing 00h (47h fills 64 bytes),
// without the drive and the leading backslash.
inline constexpr size_t kMaxCurrentDirectoryChars = 63;

// A DOS call made to fail on purpose, for tests of failure paths.
struct DosFault {
  uint8_t function = 0;              // AH of the calls it applies to
  std::string name_contains;         // only calls on this file (case-blind part of the DOS path)
  int skip = 0;                      // matching calls that pass first
  int times = 1;                     // matching calls that fail after those (-1: all)
  uint16_t error = 0;                // fail with this DOS error (carry set) ...
  std::optional<uint16_t> transfer;  // ... or read/write at most this many bytes (carry clear)
  bool critical = false;             // raise INT 24h first with this as the error (DI) code
  bool folder_reads = false;         // the call runs, but the host folder reads it makes fail
};

// A DOS call as recorded for a test: the function, the file it names or works on, and for
// reads and writes the bytes asked.
struct DosCallRecord {
  uint8_t function = 0;
  std::string name;
  uint16_t count = 0;
};

class Dos final : public OperatingSystem {
 public:
  explicit Dos(Machine& m);
  ~Dos() override;
  void service(Regs& r) override;      // INT 21h
  void diskService(Regs& r) override;  // the BIOS INT 13h that DOS transfers go through

  // Addresses DOS keeps its flags at (DOS 34h and 5D06h give them to programs). The
  // critical-error byte is the first byte of the swappable data area, which under DOS 3.00 is
  // the byte before InDOS; DOS 2 keeps it in the byte after InDOS.
  FarPtr inDosFlag() const;
  FarPtr criticalErrorFlag() const;
  FarPtr swappableDataArea() const;
  uint16_t currentPsp() const { return current_psp_; }
  FarPtr dta() const { return dta_; }
  void setCurrentPsp(uint16_t psp) { current_psp_ = psp; }
  void setDta(FarPtr dta) { dta_ = dta; }

  void inject(DosFault fault) { faults_.push_back(std::move(fault)); }
  void clearFaults() { faults_.clear(); }
  // Every host folder read fails with `error` from now on (0: they work again), as in a folder
  // the user may search but not list.
  void failFolderReads(uint16_t error) { folder_read_error_ = error; }
  // Records every call on a file from now on (the calls the faults above can pick).
  void recordCalls() { recording_ = true; }
  const std::vector<DosCallRecord>& recordedCalls() const { return recorded_; }
  // Everything written to standard output (handle 1 and the console functions).
  const std::string& standardOutput() const { return stdout_; }
  void clearStandardOutput() { stdout_.clear(); }
  void appendStandardOutput(std::string_view bytes);
  // Host file a DOS path names, matched without regard to case (for tests and hosts).
  std::optional<std::filesystem::path> hostPath(std::string_view dos_path) const;
  void mapDrive(char letter, std::filesystem::path folder);
  // Maps the drive and makes it the current one, as DOS 0Eh would select it.
  void mapCurrentDrive(char letter, std::filesystem::path folder);
  uint16_t openFileCount() const;  // entries of the system file table in use
  // The DOS error met in changing to the configured current directory at start-up (0: none);
  // a machine that could not reach it must not run in the root folder instead.
  uint16_t startFolderError() const { return start_folder_error_; }
  // DOS 4Bh for a program of the machine: a PSP and memory of its own, run to its end.
  ExitStatus exec(const Program& program, std::string_view tail) override;

  // DOS 4Ch and 31h for the current process: unwinds to whoever continues.
  [[noreturn]] void terminate(uint8_t code, bool resident, uint16_t keep_paragraphs);

  struct Impl;  // what DOS keeps between calls (platform/dos/state.h)

 private:
  Machine& m_;
  std::unique_ptr<Impl> impl_;
  uint16_t current_psp_ = 0;
  FarPtr dta_{};
  std::string stdout_;
  std::vector<DosFault> faults_;
  bool recording_ = false;
  std::vector<DosCallRecord> recorded_;
  uint16_t start_folder_error_ = 0;
  uint16_t folder_read_error_ = 0;
};

// Whether a host file name, in upper case, is one DOS programs see: at most 8 characters, then
// at most one dot and 3 more. Other host names stay out of directory searches.
bool fitsDosName(std::string_view upper_name);

}  // namespace pc
