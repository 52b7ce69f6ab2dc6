// The library state of one run of OXFONTS: the open library file, the font directory, the
// current font's header and symbol data, and the changed flag. Every OXFONTS procedure works
// on this one object; a fresh run builds a fresh one.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "fonts/console/kit.h"
#include "fonts/library/format.h"
#include "fonts/symbol_editor/editor_state.h"
#include "platform/services/dos_calls.h"

namespace pc {
class Process;
}

namespace oxfonts {

inline constexpr int16_t kNoFont = -1;  // current font when none is loaded
inline constexpr size_t kMaxLibraryName = 64;
inline constexpr std::string_view kDefaultLibraryName = "OXFONTS.OXF";

struct DirectoryEntry {
  std::string name;             // at most 12 characters; the authoritative font name
  int32_t header_position = 0;  // of the font header in the library file
  uint16_t data_size = 0;
};

struct Library {
  explicit Library(pc::Process& process);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  pc::Process& process;
  pc::DosCalls dos;
  Kit kit;

  uint16_t file = 0;  // DOS handle of the library, open for reading and writing
  bool file_open = false;
  std::string name;                                   // the library name, at most 64 characters
  std::array<DirectoryEntry, kMaxFonts> directory{};  // font n is directory[n - 1]
  int16_t font_count = 0;
  int16_t current_font = kNoFont;  // 1 to 34, or kNoFont
  FontHeader header{};             // the current font's header; its size and offsets are live
  std::array<uint8_t, kDataBufferSize> data{};  // the current font's symbol data
  bool changed = false;                         // the file no longer matches memory
  std::string temp_file;  // the temporary library file while a rewrite has one on the disk

  uint8_t last_symbol = 0;  // the symbol menu's choice, kept through one Change command
  uint8_t last_key = 0;     // the last key of the picker or the symbol menu
  bool quit_request = false;
  EditorSettings editor;  // the symbol editor's modes, kept from one symbol to the next

  DirectoryEntry& entry(int n) { return directory[n - 1]; }
  const DirectoryEntry& entry(int n) const { return directory[n - 1]; }
};

// What a block transfer does with an error that DOS reports. The library's own transfers end
// the run with a run-time error report and the error number as exit code. Transfers for Import
// and Export count it as a transfer that fell short: the command reports it, and the work held
// in memory is not lost to a fault on another file.
enum class OnDosError { kEndRun, kFallShort };

// Block transfers of `bytes.size()` bytes; true when all of them moved.
bool ReadBlock(Library& lib, uint16_t file, std::span<uint8_t> bytes,
               OnDosError on_error = OnDosError::kEndRun);
bool WriteBlock(Library& lib, uint16_t file, std::span<const uint8_t> bytes,
                OnDosError on_error = OnDosError::kEndRun);
// A block read that yields the count of bytes that arrived (fewer at the end of the file).
uint32_t ReadBlockCount(Library& lib, uint16_t file, std::span<uint8_t> bytes,
                        OnDosError on_error = OnDosError::kEndRun);
// Reads up to `count` bytes (at most the transfer area holds) into the program's transfer area,
// where they stay until the next DOS call: the bytes that arrived, in place. Errors end the run.
std::span<const uint8_t> ReadIntoTransferArea(Library& lib, uint16_t file, uint16_t count);

// Writes the current font (header with the directory entry's name, then its data) to `file`
// at its present position; true when everything was written.
bool WriteCurrentFont(Library& lib, uint16_t file, OnDosError on_error = OnDosError::kEndRun);

// Removes the rewrite's temporary library file, if one is on the disk.
void RemoveTempFile(Library& lib);

// Closes the library file if it is open.
void CloseLibrary(Library& lib);

// Reports "<what> fault accessing <library>.  Aborting..." and ends the program.
[[noreturn]] void FatalFileError(Library& lib, std::string_view what);

// Moves the library's file position to `position`; a failure is a fatal seek fault.
void SeekLibrary(Library& lib, int32_t position);

// Ends the program with code 0 (every normal and failed end of OXFONTS).
[[noreturn]] void EndProgram(Library& lib);
// Ends the program after a failure already reported on the screen: code 0 as every end, and
// `why` for the host command's status.
[[noreturn]] void FailProgram(Library& lib, std::string why);

}  // namespace oxfonts
