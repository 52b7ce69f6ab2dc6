#include "fonts/manager/import_export.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/manager/picker.h"
#include "fonts/manager/prompts.h"
#include "platform/dos/dos.h"

namespace oxfonts {

namespace {

constexpr std::string_view kEnterOnly = "\r";
constexpr std::string_view kFaultWriting = "Fault writing file.  Press [ENTER]";
constexpr std::string_view kInvalidFile = "Font File Format is Invalid";
constexpr std::string_view kAppendFailedText = "Fault writing library.  Import stopped";

// An export is written under a name of its own beside the target, the first of OXEXP000.$$$ to
// OXEXP999.$$$ that nothing holds yet, and takes the target's name only when it is complete.
constexpr std::string_view kExportTempStem = "OXEXP";
constexpr std::string_view kExportTempExtension = ".$$$";
constexpr int kExportTempNames = 1000;
constexpr int kExportTempDigits = 3;

// Both names as DOS expands them (drive, folder and name) are the same; false when either
// cannot be expanded.
bool SameFile(Library& lib, std::string_view a, std::string_view b) {
  std::string full_a, full_b;
  return lib.dos.trueName(a, full_a).ok && lib.dos.trueName(b, full_b).ok && full_a == full_b;
}

// The drive and folder part of a name as typed ("C:\ART\" of "C:\ART\X.OXF", "" of "X.OXF").
std::string FolderPart(std::string_view name) {
  size_t end = name.find_last_of("\\:");
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

struct ExportFile {
  std::string name;
  uint16_t handle = 0;
};

// Creates a new temporary file in `folder`. Creation is exclusive: a name that something
// already holds is never opened or followed. What an export that was stopped left there (a
// file no running program holds, or a link planted there) is removed and the name taken;
// another run's export in progress, a folder or a device is passed over.
std::optional<ExportFile> CreateExportFile(Library& lib, const std::string& folder) {
  for (int n = 0; n < kExportTempNames; ++n) {
    std::string digits = std::to_string(n);
    digits.insert(0, kExportTempDigits - digits.size(), '0');
    std::string name =
        folder + std::string(kExportTempStem) + digits + std::string(kExportTempExtension);
    pc::DosResult created = lib.dos.createNew(name);
    if (!created.ok && created.error == pc::dos_error::kFileExists && lib.dos.remove(name).ok)
      created = lib.dos.createNew(name);
    if (created.ok) return ExportFile{name, created.value};
    if (created.error != pc::dos_error::kFileExists) return std::nullopt;
  }
  return std::nullopt;
}

// Writes the signature and the current font into a new file and puts it in the target's
// place in one step. On failure the temporary file goes and the target is as it was.
bool WriteExportFile(Library& lib, const std::string& target) {
  std::optional<ExportFile> temp = CreateExportFile(lib, FolderPart(target));
  if (!temp) return false;
  bool written = WriteBlock(lib, temp->handle, kSignature, OnDosError::kFallShort) &&
                 WriteCurrentFont(lib, temp->handle, OnDosError::kFallShort) &&
                 lib.dos.commit(temp->handle).ok;
  written = lib.dos.close(temp->handle).ok && written;
  if (written && lib.dos.renameReplacing(temp->name, target).ok) return true;
  lib.dos.remove(temp->name);
  return false;
}

// The end of the listed fonts in the library file: where the next font belongs.
uint32_t EndOfListedFonts(const Library& lib) {
  if (lib.font_count == 0) return kFirstFontPosition;
  const DirectoryEntry& last = lib.entry(lib.font_count);
  return static_cast<uint32_t>(last.header_position) + kHeaderSize + last.data_size;
}

// Cuts the library file at `size`; a write of nothing ends a DOS file where it stands.
void CutLibrary(Library& lib, uint32_t size) {
  if (lib.dos.seek(lib.file, static_cast<int32_t>(size), pc::dos_seek::kFromStart)) {
    lib.dos.write(lib.file, lib.dos.scratch(), 0);
  }
}

// Lists the font in the buffers after the last one, as the current font, and writes it to the
// end of the library file at once. When it cannot be written whole, what reached the file is
// cut off again and it leaves the list: the file keeps holding exactly the listed fonts.
bool AppendFont(Library& lib) {
  std::optional<uint32_t> end = lib.dos.seek(lib.file, 0, pc::dos_seek::kFromEnd);
  if (!end) FatalFileError(lib, "Seek");
  lib.entry(++lib.font_count) = {lib.header.fontName(), static_cast<int32_t>(*end),
                                 lib.header.dataSize()};
  lib.current_font = lib.font_count;
  lib.changed = true;
  if (WriteCurrentFont(lib, lib.file, OnDosError::kFallShort)) return true;
  CutLibrary(lib, *end);
  lib.entry(lib.font_count--) = DirectoryEntry{};
  lib.current_font = kNoFont;
  return false;
}

enum class ImportEnd { kDone, kInvalid, kAppendFailed, kLibraryNotSaved };

ImportEnd AppendFontsOf(Library& lib, uint16_t file) {
  std::array<uint8_t, kSignatureSize> signature{};
  if (!ReadBlock(lib, file, signature, OnDosError::kFallShort) || signature != kSignature) {
    return ImportEnd::kInvalid;
  }
  std::optional<uint32_t> size = lib.dos.seek(file, 0, pc::dos_seek::kFromEnd);
  if (!size || !lib.dos.seek(file, kSignatureSize, pc::dos_seek::kFromStart)) {
    return ImportEnd::kInvalid;
  }

  // Fonts are appended at the end of the file, so it must hold exactly the listed fonts and
  // their pending changes first. A library that ends inside its last font (cut short by
  // another tool) is filled up to that font's end by the rewrite.
  std::optional<uint32_t> library_size = lib.dos.seek(lib.file, 0, pc::dos_seek::kFromEnd);
  if (!library_size) FatalFileError(lib, "Seek");
  if (*library_size != EndOfListedFonts(lib)) lib.changed = true;
  RewriteLibrary(lib);
  // A failed rewrite has told the user; fonts appended now would land where a listed font
  // that never reached the file is expected.
  if (lib.changed) return ImportEnd::kLibraryNotSaved;

  uint32_t position = kSignatureSize;
  while (position < *size && lib.font_count < kMaxFonts) {
    // The buffers now take the file's next font: no listed font is held in them any more.
    lib.current_font = kNoFont;
    auto header = std::span(reinterpret_cast<uint8_t*>(&lib.header), kHeaderSize);
    if (!ReadBlock(lib, file, header, OnDosError::kFallShort) || !lib.header.hasKey() ||
        lib.header.dataSize() > kMaxDataSize) {
      return ImportEnd::kInvalid;
    }
    auto data = std::span(lib.data.data(), lib.header.dataSize());
    if (!ReadBlock(lib, file, data, OnDosError::kFallShort)) return ImportEnd::kInvalid;
    position += kHeaderSize + lib.header.dataSize();
    if (!AppendFont(lib)) return ImportEnd::kAppendFailed;
  }
  return ImportEnd::kDone;
}

}  // namespace

void ExportFont(Library& lib) {
  Kit& kit = lib.kit;
  if (!PickFont(lib, "EXPORT FONT")) return;
  // The list's name, which is the one the file gets, also for a font renamed but not saved.
  ShowTitle(lib, "EXPORTING FONT: " + lib.entry(lib.current_font).name);
  std::string target = AskFileName(lib, "Enter Filename to use for Exporting Font:");
  if (target.empty()) return;
  if (SameFile(lib, target, lib.name)) {
    ShowMessageAndWait(kit, "Export file cannot be " + lib.name);
    return;
  }
  if (FileExists(lib, target) && AskYesNo(kit, "File already exists.  Overwrite") == 'N') return;
  if (!WriteExportFile(lib, target)) AskKey(kit, kFaultWriting, kEnterOnly);
}

void ImportFonts(Library& lib) {
  Kit& kit = lib.kit;
  if (lib.font_count >= kMaxFonts) {
    ErrorBeep(kit);
    ShowMessageAndWait(kit, "Maximum of 34 fonts allowed");
    return;
  }
  ShowTitle(lib, "IMPORT FONT");
  std::string name = AskFileName(lib, "Enter Name of Font File to Import:");
  if (name.empty()) return;
  if (SameFile(lib, name, lib.name)) {
    ShowMessageAndWait(kit, "Import file cannot be " + lib.name);
    return;
  }
  if (!FileExists(lib, name)) {
    ShowMessageAndWait(kit, "File does not exist");
    return;
  }
  pc::DosResult opened = lib.dos.open(name, pc::dos_open::kRead);
  if (!opened.ok) return;
  ImportEnd end = AppendFontsOf(lib, opened.value);
  lib.dos.close(opened.value);
  if (end == ImportEnd::kInvalid) ShowMessageAndWait(kit, kInvalidFile);
  if (end == ImportEnd::kAppendFailed) {
    AlarmBeep(kit);
    ShowMessageAndWait(kit, kAppendFailedText);
  }
}

}  // namespace oxfonts
