#include "fonts/library/rewrite.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/dos/dos.h"

namespace oxfonts {

namespace {

// Fonts are copied through a buffer of this size, so no font but the current one is ever held
// in memory.
constexpr uint32_t kCopyPiece = 4096;

// Used instead of OXFONTS.$$$ when the library itself has that name (a left-over temporary file
// opened as the library): creating the temporary file would empty the library.
constexpr std::string_view kSpareTempFileName = "OXFONTS.$$0";

bool SameFile(Library& lib, const std::string& a, const std::string& b) {
  std::string full_a, full_b;
  return lib.dos.trueName(a, full_a).ok && lib.dos.trueName(b, full_b).ok && full_a == full_b;
}

// OXFONTS.$$$ in the library's own folder, so that the final rename stays on one drive.
std::string TempFileName(Library& lib) {
  size_t folder_end = lib.name.find_last_of("\\:");
  std::string folder = folder_end == std::string::npos ? "" : lib.name.substr(0, folder_end + 1);
  std::string temp = folder + std::string(kTempFileName);
  return SameFile(lib, temp, lib.name) ? folder + std::string(kSpareTempFileName) : temp;
}

struct TempFile {
  uint16_t handle = 0;
  bool open = false;
  std::string name;
  uint32_t size = 0;  // bytes written so far
};

void TempFileFailed(Library& lib, TempFile& temp) {
  lib.kit.console.clearScreen();
  AlarmBeep(lib.kit);
  WaitForEnter(lib.kit,
               "Error accessing temporary fonts file.\r\n\r\nChanges to current font have not "
               "been saved");
  if (temp.open) lib.dos.close(temp.handle);
  temp.open = false;
  RemoveTempFile(lib);
}

// Copies `count` bytes from the library's present position; `data_size` goes into the copied
// header's data size field (it differs from the old header's for a font the header-key scan
// repaired). A library that ends early gives the bytes it has, then line ends up to the size the
// header claims: cut short, the copy would swallow the headers of the fonts written after it.
// Line ends add only empty rows to the symbol that was cut, and leave the integrity check one
// terminator to add, where zeros would make an unused area of every three bytes. A font whose
// header is not whole in the library (a new font whose first rewrite failed) is not in the file
// at all: nothing is written and `in_file` is cleared. The library ends only where its size
// says: a read that brings fewer bytes before that is a failure, never the end.
bool CopyFontBytes(Library& lib, TempFile& temp, uint32_t from, uint32_t library_size,
                   uint32_t count, uint16_t data_size, bool& in_file) {
  in_file = true;
  std::array<uint8_t, kCopyPiece> piece;
  pc::Le16 stored_size;
  stored_size = data_size;
  uint32_t done = 0;
  bool library_ended = false;
  while (count > 0) {
    uint32_t n = std::min(count, kCopyPiece);
    uint32_t arrived = 0;
    if (!library_ended) {
      pc::DosResult r = lib.dos.read(lib.file, std::span(piece.data(), n), arrived);
      if (!r.ok || (arrived < n && from + done + arrived < library_size)) {
        TempFileFailed(lib, temp);
        return false;
      }
      library_ended = arrived < n;
      // Filling is only for data: a header of line ends, or half a header, would be worse
      // than none.
      if (library_ended && done + arrived < kHeaderSize) {
        in_file = false;
        return true;
      }
    }
    std::fill(piece.begin() + arrived, piece.begin() + n, kLineEnd);
    for (size_t b = 0; b < stored_size.bytes.size(); ++b) {
      uint32_t at = kDataSizeField + b;
      if (at >= done && at < done + n) piece[at - done] = stored_size.bytes[b];
    }
    if (!WriteBlock(lib, temp.handle, std::span(piece.data(), n))) {
      TempFileFailed(lib, temp);
      return false;
    }
    temp.size += n;
    done += n;
    count -= n;
  }
  return true;
}

}  // namespace

void RewriteLibrary(Library& lib) {
  RewriteLibrary(lib, 0);
}

int RewriteLibrary(Library& lib, int position) {
  if (!lib.changed) return position;
  std::optional<uint32_t> library_size = lib.dos.seek(lib.file, 0, pc::dos_seek::kFromEnd);
  if (!library_size) FatalFileError(lib, "Seek");
  TempFile temp;
  temp.name = TempFileName(lib);
  // A stale temporary file (an interrupted rewrite's, or a link planted there) goes first; the
  // new one is then created afresh, never through whatever stood at its name.
  lib.dos.remove(temp.name);
  lib.temp_file = temp.name;
  pc::DosResult created = lib.dos.create(temp.name);
  if (!created.ok) {
    TempFileFailed(lib, temp);
    return position;
  }
  temp.handle = created.value;
  temp.open = true;
  if (!WriteBlock(lib, temp.handle, kSignature)) {
    TempFileFailed(lib, temp);
    return position;
  }
  temp.size = kSignatureSize;

  constexpr int32_t kNotInFile = -1;
  std::array<int32_t, kMaxFonts> positions{};
  for (int n = 1; n <= lib.font_count; ++n) {
    positions[n - 1] = static_cast<int32_t>(temp.size);
    const DirectoryEntry& e = lib.entry(n);
    if (n != lib.current_font) {
      SeekLibrary(lib, e.header_position);
      bool in_file = true;
      if (!CopyFontBytes(lib, temp, static_cast<uint32_t>(e.header_position), *library_size,
                         kHeaderSize + e.data_size, e.data_size, in_file))
        return position;
      if (!in_file) positions[n - 1] = kNotInFile;
    } else {
      if (!WriteCurrentFont(lib, temp.handle)) {
        TempFileFailed(lib, temp);
        return position;
      }
      temp.size += kHeaderSize + lib.header.dataSize();
    }
  }

  // The new library must be on the disk before it takes the old one's name, and the name goes
  // over in one step: at no moment is there no library, or a half-written one, under it.
  if (!lib.dos.commit(temp.handle).ok) {
    TempFileFailed(lib, temp);
    return position;
  }
  temp.open = false;  // a failed close is not tried again
  if (!lib.dos.close(temp.handle).ok) {
    TempFileFailed(lib, temp);
    return position;
  }
  lib.dos.close(lib.file);
  lib.file_open = false;
  if (!lib.dos.renameReplacing(temp.name, lib.name).ok) FatalFileError(lib, "File access");
  lib.temp_file.clear();
  pc::DosResult reopened = lib.dos.open(lib.name, pc::dos_open::kReadWrite);
  if (!reopened.ok) FatalFileError(lib, "File access");
  lib.file = reopened.value;
  lib.file_open = true;

  // A font that was not in the file leaves the list rather than name another font's bytes.
  int kept = 0;
  int16_t current = kNoFont;
  int followed = 0;
  const int count = lib.font_count;
  for (int n = 1; n <= count; ++n) {
    if (positions[n - 1] == kNotInFile) continue;
    lib.entry(++kept) = lib.entry(n);
    lib.entry(kept).header_position = positions[n - 1];
    if (n == lib.current_font) current = static_cast<int16_t>(kept);
    if (n == position) followed = kept;
  }
  for (int n = kept + 1; n <= count; ++n) lib.entry(n) = DirectoryEntry{};
  lib.font_count = static_cast<int16_t>(kept);
  lib.current_font = current;
  lib.changed = false;
  return followed;
}

}  // namespace oxfonts
