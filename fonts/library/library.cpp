/*
 * Carries the Library's file work: DOS block reads and writes that either end the run on a DOS
 * error or report a short transfer, writing the current font, and the cleanup and fatal-error
 * exits. Under kEndRun a DOS error removes any temporary library and exits with the error number.
 * FatalFileError closes the library, removes the temporary file, then reports on a cleared screen
 * before failing.
 */
#include "fonts/library/library.h"

#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace oxfonts {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// An error DOS reports inside a block transfer ends the run at once, as a run-time error: a
// one-line report, and the DOS error number as the exit code.
[[noreturn]] void RuntimeError(Library& lib, uint16_t error) {
  RemoveTempFile(lib);  // a run that ends here leaves no half-written library behind
  const std::string report = "Runtime error " + std::to_string(error) + " during a block transfer";
  lib.dos.writeStandardOutput(report + ".\r\n");
  // The exit code is the DOS error narrowed to one byte.
  lib.process.exitFailed(report, static_cast<uint8_t>(error));
}

}  // namespace

// kit is built from dos, which works because dos is declared before kit in Library.
Library::Library(pc::Process& p) : process(p), dos(p), kit(p.machine(), dos) {}

uint32_t ReadBlockCount(Library& lib, uint16_t file, std::span<uint8_t> bytes,
                        OnDosError on_error) {
  uint32_t moved = 0;
  pc::DosResult r = lib.dos.read(file, bytes, moved);
  // Under kFallShort no error is raised and the count DOS reports is returned, so the caller sees
  // a short read.
  if (!r.ok && on_error == OnDosError::kEndRun) RuntimeError(lib, r.error);
  return moved;
}

std::span<const uint8_t> ReadIntoTransferArea(Library& lib, uint16_t file, uint16_t count) {
  const pc::FarPtr area = lib.process.transferArea();
  const pc::DosResult r = lib.dos.read(file, area, count);
  if (!r.ok) RuntimeError(lib, r.error);
  return lib.process.machine().memory().span(area, r.value);
}

bool ReadBlock(Library& lib, uint16_t file, std::span<uint8_t> bytes, OnDosError on_error) {
  return ReadBlockCount(lib, file, bytes, on_error) == bytes.size();
}

bool WriteBlock(Library& lib, uint16_t file, std::span<const uint8_t> bytes, OnDosError on_error) {
  uint32_t moved = 0;
  pc::DosResult r = lib.dos.write(file, bytes, moved);
  if (!r.ok && on_error == OnDosError::kEndRun) RuntimeError(lib, r.error);
  // False on any reported error, kFallShort included, and on a short write.
  return r.ok && moved == bytes.size();
}

bool WriteCurrentFont(Library& lib, uint16_t file, OnDosError on_error) {
  // The directory entry's name is copied into the header first, so the name written follows the
  // directory.
  lib.header.setFontName(lib.entry(lib.current_font).name);
  // The header goes out as its kHeaderSize raw bytes in memory, then exactly dataSize bytes of
  // data.
  auto header = std::span(reinterpret_cast<const uint8_t*>(&lib.header), kHeaderSize);
  if (!WriteBlock(lib, file, header, on_error)) return false;
  return WriteBlock(lib, file, std::span(lib.data.data(), lib.header.dataSize()), on_error);
}

void RemoveTempFile(Library& lib) {
  if (lib.temp_file.empty()) return;
  lib.dos.remove(lib.temp_file);
  // Cleared so that a second call does nothing.
  lib.temp_file.clear();
}

void CloseLibrary(Library& lib) {
  if (lib.file_open) lib.dos.close(lib.file);
  lib.file_open = false;
}

void EndProgram(Library& lib) {
  lib.process.exit(0);
}

void FailProgram(Library& lib, std::string why) {
  lib.process.exitFailed(std::move(why));
}

void FatalFileError(Library& lib, std::string_view what) {
  CloseLibrary(lib);
  RemoveTempFile(lib);  // a rewrite that ends here leaves no temporary library behind
  AlarmBeep(lib.kit);
  lib.kit.console.clearScreen();
  lib.kit.console.setAttribute(attr::kWhite);  // white on black on every display
  // With what "Seek" and the name OXFONTS.OXF the screen reads "Seek fault accessing OXFONTS.OXF.
  // Aborting...", and the text without the last part becomes the failure reason.
  PutText(lib.kit, std::string(what) + " fault accessing " + lib.name + ".  Aborting..." +
                       std::string(kLineBreak));
  FailProgram(lib, std::string(what) + " fault accessing " + lib.name);
}

void SeekLibrary(Library& lib, int32_t position) {
  if (!lib.dos.seek(lib.file, position, pc::dos_seek::kFromStart)) FatalFileError(lib, "Seek");
}

}  // namespace oxfonts
