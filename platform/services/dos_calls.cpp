/*
 * Wraps DOS INT 21h functions for C++ callers. Names and data are copied into one scratch area of
 * the machine's memory, registers are loaded, the DOS interrupt is raised through the machine, and
 * carry and AX come back as a DosResult. Every call reuses the scratch area, so what is put there
 * lasts only until the next call, and results left there are read back at once. For a Process, the
 * scratch area is its transfer area.
 */
#include "platform/services/dos_calls.h"

#include <algorithm>

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace pc {
namespace {
// Caps scratch_bytes_ so every chunk fits the 16-bit count that CX carries.
constexpr uint32_t kMaxScratch = 0xFFF0;
// putName cuts a name to 127 characters, which with its terminator fills offsets 0 to 7Fh, so a
// second name at 80h never overlaps the first.
constexpr uint16_t kSecondName = 0x80;  // second name of a rename sits behind the first
}  // namespace

DosCalls::DosCalls(Machine& m, FarPtr scratch, uint32_t scratch_bytes)
    : m_(m), scratch_(scratch), scratch_bytes_(std::min(scratch_bytes, kMaxScratch)) {}

DosCalls::DosCalls(Process& p) : DosCalls(p.machine(), p.transferArea(), Process::kTransferBytes) {}

FarPtr DosCalls::putName(std::string_view name, uint16_t at) {
  const FarPtr p = scratch_ + at;
  m_.memory().writeAsciiz(p, name.substr(0, 127));
  return p;
}

namespace {
DosResult result(const Regs& r) {
  // With carry set, AX is the DOS error code; otherwise AX is the function's value, such as a
  // handle or a byte count.
  if (r.carry()) return {false, 0, r.ax};
  return {true, r.ax, 0};
}
}  // namespace

// A call that takes nothing but its function number (and AL).
Regs DosCalls::call(uint8_t function, uint8_t al) {
  Regs r;
  r.setAh(function);
  r.setAl(al);
  m_.interrupt(irq::kDos, r);
  return r;
}

// A call that takes a name at DS:DX, with AL and CX as the function wants them.
DosResult DosCalls::nameCall(uint8_t function, std::string_view name, uint8_t al, uint16_t cx) {
  Regs r;
  const FarPtr p = putName(name);
  r.setAh(function);
  r.setAl(al);
  // Open puts its mode in AL, while create and find-first put their attributes in CX; the others
  // pass 0.
  r.cx = cx;
  r.ds = p.seg;
  r.dx = p.off;
  m_.interrupt(irq::kDos, r);
  return result(r);
}

// A call on a handle, with CX bytes at DS:DX where the function moves data.
DosResult DosCalls::handleCall(uint8_t function, uint16_t handle, FarPtr buffer, uint16_t count) {
  Regs r;
  r.setAh(function);
  r.bx = handle;
  r.cx = count;
  r.ds = buffer.seg;
  r.dx = buffer.off;
  m_.interrupt(irq::kDos, r);
  return result(r);
}

DosResult DosCalls::open(std::string_view name, uint8_t mode) {
  return nameCall(dos_fn::kOpen, name, mode, 0);
}

DosResult DosCalls::create(std::string_view name, uint8_t attributes) {
  return nameCall(dos_fn::kCreate, name, 0, attributes);
}

DosResult DosCalls::createNew(std::string_view name, uint8_t attributes) {
  return nameCall(dos_fn::kCreateNew, name, 0, attributes);
}

DosResult DosCalls::close(uint16_t handle) {
  // Close and commit move no data, so the buffer is null and the count 0.
  return handleCall(dos_fn::kClose, handle, {}, 0);
}

DosResult DosCalls::read(uint16_t handle, FarPtr buffer, uint16_t count) {
  return handleCall(dos_fn::kRead, handle, buffer, count);
}

DosResult DosCalls::write(uint16_t handle, FarPtr buffer, uint16_t count) {
  return handleCall(dos_fn::kWrite, handle, buffer, count);
}

DosResult DosCalls::read(uint16_t handle, std::span<uint8_t> out, uint32_t& bytes) {
  bytes = 0;
  while (bytes < out.size()) {
    const uint16_t chunk =
        static_cast<uint16_t>(std::min<size_t>(out.size() - bytes, scratch_bytes_));
    DosResult r = read(handle, scratch_, chunk);
    if (!r.ok) return r;
    m_.memory().read(scratch_, out.subspan(bytes, r.value));
    bytes += r.value;
    // A read shorter than asked means the end of the file, so the loop stops with bytes holding
    // what arrived; on failure, bytes keeps the count read before it.
    if (r.value < chunk) break;
  }
  return {true, 0, 0};
}

DosResult DosCalls::write(uint16_t handle, std::span<const uint8_t> in, uint32_t& bytes) {
  bytes = 0;
  while (bytes < in.size()) {
    const uint16_t chunk =
        static_cast<uint16_t>(std::min<size_t>(in.size() - bytes, scratch_bytes_));
    // Each chunk is copied into scratch before DOS writes it from there; a short write ends the
    // loop with success and the short count in bytes.
    m_.memory().write(scratch_, in.subspan(bytes, chunk));
    DosResult r = write(handle, scratch_, chunk);
    if (!r.ok) return r;
    bytes += r.value;
    if (r.value < chunk) break;
  }
  return {true, 0, 0};
}

std::optional<uint32_t> DosCalls::seek(uint16_t handle, int32_t offset, uint8_t method,
                                       uint16_t* error) {
  Regs r;
  r.setAh(dos_fn::kSeek);
  r.setAl(method);
  r.bx = handle;
  // The 32-bit offset goes as CX:DX, high word first, so -1 becomes CX = DX = FFFFh; the new
  // position comes back in DX:AX.
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  m_.interrupt(irq::kDos, r);
  if (r.carry()) {
    if (error) *error = r.ax;
    return std::nullopt;
  }
  return (uint32_t{r.dx} << 16) | r.ax;
}

DosResult DosCalls::commit(uint16_t handle) {
  return handleCall(dos_fn::kCommit, handle, {}, 0);
}

DosResult DosCalls::remove(std::string_view name) {
  return nameCall(dos_fn::kDelete, name, 0, 0);
}

namespace {
DosResult renameWith(Machine& m, FarPtr from, FarPtr to, uint8_t al) {
  Regs r;
  r.setAh(dos_fn::kRename);
  r.setAl(al);
  r.ds = from.seg;
  r.dx = from.off;
  r.es = to.seg;
  r.di = to.off;
  m.interrupt(irq::kDos, r);
  return result(r);
}
}  // namespace

DosResult DosCalls::rename(std::string_view from, std::string_view to) {
  // The old name sits at scratch 0 (DS:DX), the new one at 80h (ES:DI).
  return renameWith(m_, putName(from), putName(to, kSecondName), 0);
}

DosResult DosCalls::renameReplacing(std::string_view from, std::string_view to) {
  return renameWith(m_, putName(from), putName(to, kSecondName), dos_fn::kRenameReplacing);
}

DosResult DosCalls::trueName(std::string_view name, std::string& full) {
  Regs r;
  const FarPtr p = putName(name);
  // The input name takes scratch 0 to 7Fh and the result is written at 80h, read back up to 128
  // bytes; full is left unchanged on failure.
  const FarPtr out = scratch_ + kSecondName;
  r.setAh(dos_fn::kTrueName);
  r.ds = p.seg;
  r.si = p.off;
  r.es = out.seg;
  r.di = out.off;
  m_.interrupt(irq::kDos, r);
  if (!r.carry()) full = m_.memory().readAsciiz(out, 128);
  return result(r);
}

uint8_t DosCalls::currentDrive() {
  return call(dos_fn::kCurrentDrive).al();
}

void DosCalls::selectDrive(uint8_t drive) {
  Regs r;
  r.setAh(dos_fn::kSelectDrive);
  r.setDl(drive);
  m_.interrupt(irq::kDos, r);
}

DosResult DosCalls::changeDirectory(std::string_view path) {
  return nameCall(dos_fn::kChangeDir, path, 0, 0);
}

DosResult DosCalls::findFirst(std::string_view pattern, uint16_t attributes) {
  return nameCall(dos_fn::kFindFirst, pattern, 0, attributes);
}

DosResult DosCalls::findNext() {
  return result(call(dos_fn::kFindNext));
}

DosResult DosCalls::currentDirectory(uint8_t drive, std::string& path) {
  Regs r;
  r.setAh(dos_fn::kCurrentDir);
  r.setDl(drive);
  r.ds = scratch_.seg;
  r.si = scratch_.off;
  m_.interrupt(irq::kDos, r);
  // On success DOS has filled the scratch area with the path, read back up to 64 bytes; path is
  // untouched on failure.
  if (!r.carry()) path = m_.memory().readAsciiz(scratch_, 64);
  return result(r);
}

FarPtr DosCalls::getVector(uint8_t n) {
  // AL carries the vector number, and the handler's address comes back in ES:BX.
  const Regs r = call(dos_fn::kGetVector, n);
  return {r.es, r.bx};
}

void DosCalls::setVector(uint8_t n, FarPtr handler) {
  Regs r;
  r.setAh(dos_fn::kSetVector);
  r.setAl(n);
  r.ds = handler.seg;
  r.dx = handler.off;
  m_.interrupt(irq::kDos, r);
}

uint16_t DosCalls::version() {
  return call(dos_fn::kVersion).ax;
}

FarPtr DosCalls::inDosFlag() {
  const Regs r = call(dos_fn::kInDosAddress);
  return {r.es, r.bx};
}

FarPtr DosCalls::swappableDataArea() {
  // Passes its subfunction in AL and gets the area's address in DS:SI.
  const Regs r = call(dos_fn::kServer, dos_fn::kSwappableArea);
  return {r.ds, r.si};
}

uint16_t DosCalls::getPsp() {
  return call(dos_fn::kGetPsp).bx;
}

uint16_t DosCalls::getPspOld() {
  return call(dos_fn::kGetPspOld).bx;
}

void DosCalls::setPsp(uint16_t segment) {
  Regs r;
  r.setAh(dos_fn::kSetPsp);
  r.bx = segment;
  m_.interrupt(irq::kDos, r);
}

FarPtr DosCalls::getDta() {
  const Regs r = call(dos_fn::kGetDta);
  return {r.es, r.bx};
}

void DosCalls::setDta(FarPtr dta) {
  Regs r;
  r.setAh(dos_fn::kSetDta);
  r.ds = dta.seg;
  r.dx = dta.off;
  m_.interrupt(irq::kDos, r);
}

DosResult DosCalls::freeMemory(uint16_t segment) {
  Regs r;
  r.setAh(dos_fn::kFree);
  r.es = segment;
  m_.interrupt(irq::kDos, r);
  return result(r);
}

uint16_t DosCalls::writeStandardOutput(std::string_view bytes) {
  uint16_t total = 0;
  // Handle 1 is standard output. The text goes in scratch-sized chunks, and the first failed write
  // ends the loop with the count written so far.
  while (!bytes.empty()) {
    const uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(bytes.size(), scratch_bytes_));
    m_.memory().write(scratch_, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), chunk));
    DosResult r = write(1, scratch_, chunk);
    if (!r.ok) break;
    total = static_cast<uint16_t>(total + r.value);
    bytes.remove_prefix(chunk);
  }
  return total;
}

void DosCalls::terminate(uint8_t code) {
  Regs r;
  r.setAh(dos_fn::kTerminate);
  r.setAl(code);
  // DOS is expected to end the program here and not return, so a return is a machine fault.
  m_.interrupt(irq::kDos, r);
  throw MachineFault("DOS returned from terminate");
}

void DosCalls::keepResident(uint8_t code, uint16_t paragraphs) {
  Regs r;
  r.setAh(dos_fn::kKeepProcess);
  r.setAl(code);
  // DX gives how many paragraphs stay allocated; like terminate, this call is expected not to
  // return.
  r.dx = paragraphs;
  m_.interrupt(irq::kDos, r);
  throw MachineFault("DOS returned from keep process");
}

}  // namespace pc
