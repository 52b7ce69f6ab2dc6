/*
 * Maps DOS handles onto host files. Each PSP holds a handle count and a far pointer to a byte
 * table, and each byte is either kUnusedHandle or the index of an entry in state.files, the system
 * file table. Entries are reference counted: addHandle puts a new file in the lowest free handle
 * and the lowest free entry with refs 1, inheritHandles adds one ref per copy a child gets, and
 * release closes the host file when refs reach zero, which leaves the entry free for reuse. The
 * calls find their file through fileOfHandle, then send the data to the console, drop it for any
 * other device, or move it straight between guest memory and the host file.
 */
#include "platform/dos/handles.h"

#include <algorithm>

#include "platform/dos/character_io.h"
#include "platform/dos/disk.h"
#include "platform/dos/state.h"

namespace pc {
namespace {

// 44h 00h puts this in DX for every device, NUL as well as CON.
constexpr uint16_t kDeviceInfoConsole = 0x80D3;
constexpr uint8_t kAccessBits = 0x07;  // of AL in 3Dh; the sharing bits above are not modelled
constexpr uint8_t kDeviceInformation = 0x00;  // AL of 44h

// The table is found through the far pointer stored in the PSP, so it need not lie inside the PSP
// itself. A handle is a byte offset into it.
FarPtr handleSlot(Memory& mem, uint16_t psp, uint16_t handle) {
  return mem.readFar({psp, psp::kHandleTablePtr}) + handle;
}

// A byte of 0xFF, an index past the table, or a freed entry all give nullptr, so a stale handle
// byte can never reach a closed file.
OpenFile* openFileAt(Dos::Impl& state, uint8_t sft) {
  if (sft == kUnusedHandle || sft >= state.files.size() || state.files[sft].refs <= 0)
    return nullptr;
  return &state.files[sft];
}

void release(OpenFile& f) {
  if (--f.refs == 0) f.host.close();
}

// Any code other than read or write becomes read-write. openOrCreate rejects codes above
// kReadWrite before it gets here.
HostAccess hostAccess(uint8_t access) {
  return access == dos_open::kRead    ? HostAccess::kRead
         : access == dos_open::kWrite ? HostAccess::kWrite
                                      : HostAccess::kReadWrite;
}

// Opens or creates the file at DS:DX as `fn` asks and gives it a handle.
void openOrCreate(Call& c, uint8_t fn) {
  Regs& r = c.r;
  const ResolvedName n = c.state.fs.resolve(c.mem().readAsciiz(r.dsDx()));
  if (n.error) return c.fail(n.error);
  // Only 3Dh takes access from AL, and sharing bits are masked off. 3Ch and 5Bh always open
  // read-write.
  const uint8_t access = fn == dos_fn::kOpen ? (r.al() & kAccessBits) : dos_open::kReadWrite;
  if (access > dos_open::kReadWrite) return c.fail(dos_error::kInvalidAccessCode);
  OpenFile f;
  f.name = n.dos;
  f.access = access;
  // A device name opens no host file: CON goes to the console and any other device becomes a sink
  // that reads nothing and takes every write.
  if (n.device == "CON") {
    f.device = Device::kConsole;
  } else if (!n.device.empty()) {
    f.device = Device::kNull;
  } else {
    // 5Bh fails on any name that is taken, a folder's too.
    if (n.directory)
      return c.fail(fn == dos_fn::kCreateNew ? dos_error::kFileExists : dos_error::kAccessDenied);
    uint16_t error = 0;
    if (fn == dos_fn::kOpen) {
      if (!n.exists) return c.fail(dos_error::kFileNotFound);
      // A read-only file may still be opened for reading. Only write or read-write access is
      // refused.
      if (access != dos_open::kRead && (hostAttributes(n.host) & dos_attr::kReadOnly))
        return c.fail(dos_error::kAccessDenied);
      f.host = HostFile::open(n.host, hostAccess(access), error);
    } else {
      // 5Bh refuses any name that exists. 3Ch goes on to empty an existing file.
      if (n.exists && fn == dos_fn::kCreateNew) return c.fail(dos_error::kFileExists);
      if (n.exists && (hostAttributes(n.host) & dos_attr::kReadOnly))
        return c.fail(dos_error::kAccessDenied);
      // When this machine already has the file open, the lock it holds is its own and must not
      // make 3Ch fail with a sharing violation.
      const HostLock lock =
          n.exists && openInMachine(c.state, n.host) ? HostLock::kHeldHere : HostLock::kRespected;
      f.host = HostFile::create(n.host, n.exists, r.cx & dos_attr::kReadOnly, error, lock);
      // 3Ch empties what it finds; only a name taken meanwhile or a link stops it.
      if (error == dos_error::kFileExists && fn == dos_fn::kCreate)
        error = dos_error::kAccessDenied;
    }
    if (error) return c.fail(error);
  }
  // f is moved in only after the host open succeeds. If no handle is free, the OpenFile passed by
  // value is destroyed, and that closes its host file.
  const auto handle = addHandle(c.state, c.mem(), c.dos.currentPsp(), std::move(f));
  if (!handle) return c.fail(dos_error::kTooManyOpenFiles);
  c.ok(*handle);
}

}  // namespace

// Files are compared by host device and inode, so a hard link or a symlink to an open file counts
// as open. Device entries are skipped, and a path that cannot be stat'ed gives false.
bool openInMachine(const Dos::Impl& state, const std::filesystem::path& host) {
  const std::optional<HostIdentity> id = hostIdentity(host);
  if (!id) return false;
  return std::any_of(state.files.begin(), state.files.end(), [&](const OpenFile& f) {
    return f.refs > 0 && f.device == Device::kNone && f.host.identity() == id;
  });
}

OpenFile* fileOfHandle(Call& c, uint16_t handle) {
  const uint16_t psp = c.dos.currentPsp();
  // A handle at or past the PSP's own count gives nullptr before any table byte is read.
  if (handle >= c.mem().read16({psp, psp::kHandleCount})) return nullptr;
  return openFileAt(c.state, c.mem().read8(handleSlot(c.mem(), psp, handle)));
}

std::optional<uint16_t> addHandle(Dos::Impl& state, Memory& mem, uint16_t psp, OpenFile file) {
  const uint16_t count = mem.read16({psp, psp::kHandleCount});
  // The first free slot is taken, and then the first entry with no refs. For example, with handles
  // 0 to 4 in use, the next open gets handle 5.
  for (uint16_t h = 0; h < count; ++h) {
    const FarPtr slot = handleSlot(mem, psp, h);
    if (mem.read8(slot) != kUnusedHandle) continue;
    size_t sft = 0;
    while (sft < state.files.size() && state.files[sft].refs > 0) ++sft;
    // An entry index must fit in the slot byte and differ from kUnusedHandle, so at most 255
    // entries (0 to 254) can be in use.
    if (sft >= kUnusedHandle) return std::nullopt;
    file.refs = 1;
    // A freed entry in the middle is reused. Otherwise the table grows by one.
    if (sft == state.files.size()) {
      state.files.push_back(std::move(file));
    } else {
      state.files[sft] = std::move(file);
    }
    mem.write8(slot, static_cast<uint8_t>(sft));
    return h;
  }
  return std::nullopt;
}

void closeAllHandles(Dos::Impl& state, Memory& mem, uint16_t psp) {
  const uint16_t count = mem.read16({psp, psp::kHandleCount});
  // Every slot up to the count is marked unused, even a slot that named no valid entry.
  for (uint16_t h = 0; h < count; ++h) {
    const FarPtr slot = handleSlot(mem, psp, h);
    if (OpenFile* f = openFileAt(state, mem.read8(slot))) release(*f);
    mem.write8(slot, kUnusedHandle);
  }
}

std::array<uint8_t, psp::kHandles> inheritHandles(Dos::Impl& state, Memory& mem, uint16_t parent) {
  std::array<uint8_t, psp::kHandles> table;
  const uint16_t count = mem.read16({parent, psp::kHandleCount});
  // The child's table is always psp::kHandles long. Slots past the parent's count, and stale
  // bytes, come out as kUnusedHandle.
  for (uint16_t h = 0; h < psp::kHandles; ++h) {
    const uint8_t sft = h < count ? mem.read8(handleSlot(mem, parent, h)) : kUnusedHandle;
    OpenFile* f = openFileAt(state, sft);
    // Each copy adds a ref, so the host file stays open until both the parent and the child have
    // closed it.
    if (f) ++f->refs;
    table[h] = f ? sft : kUnusedHandle;
  }
  return table;
}

void openFile(Call& c) {
  openOrCreate(c, dos_fn::kOpen);
}

void createFile(Call& c) {
  // The current function number is passed through, so 3Ch and 5Bh each keep their own rules in
  // openOrCreate.
  openOrCreate(c, c.function());
}

void closeFile(Call& c) {
  OpenFile* f = fileOfHandle(c, c.r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  release(*f);
  // The slot is cleared only after release, and the entry goes back to the pool only when its refs
  // reach zero.
  c.mem().write8(handleSlot(c.mem(), c.dos.currentPsp(), c.r.bx), kUnusedHandle);
  c.ok(c.r.ax);
}

void readFile(Call& c) {
  Regs& r = c.r;
  OpenFile* f = fileOfHandle(c, r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  if (f->access == dos_open::kWrite) return c.fail(dos_error::kAccessDenied);
  // transfer_limit, when set, caps the count: CX = 1000 with a limit of 512 moves 512 bytes.
  // Without a limit, CX is used as it is.
  const uint16_t want = std::min(r.cx, c.transfer_limit.value_or(r.cx));
  if (f->device == Device::kNull) return c.ok(0);
  if (f->device == Device::kConsole) {
    // The console returns at most want bytes of a line, and AX is the length it actually got.
    const std::string line = readConsoleLine(c, want);
    c.mem().write(r.dsDx(), std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
    return c.ok(static_cast<uint16_t>(line.size()));
  }
  diskTransfer(c);
  // The file's bytes go straight into the caller's buffer, in two pieces where it wraps round
  // the top of memory.
  size_t got = 0;
  while (got < want) {
    // The address wraps modulo Memory::kSize, so a buffer that runs past the top of memory carries
    // on at linear address 0 in a second piece.
    const uint32_t at = (r.dsDx().linear() + got) % Memory::kSize;
    const FarPtr to{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 0xF)};
    const std::span<uint8_t> into = c.mem().span(to, want - got);
    const std::optional<size_t> n = f->host.read(into);
    if (!n) return c.fail(dos_error::kReadFault);
    got += *n;
    // A short read means the end of the file, not an error, and the bytes already read are still
    // reported.
    if (*n < into.size()) break;  // the end of the file
  }
  c.ok(static_cast<uint16_t>(got));
}

void writeFile(Call& c) {
  Regs& r = c.r;
  OpenFile* f = fileOfHandle(c, r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  if (f->access == dos_open::kRead) return c.fail(dos_error::kAccessDenied);
  const uint16_t want = std::min(r.cx, c.transfer_limit.value_or(r.cx));
  if (f->device == Device::kNull) return c.ok(want);
  if (f->device == Device::kConsole) {
    const std::vector<uint8_t> bytes = c.mem().bytes(r.dsDx(), want);
    consoleOut(c, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return c.ok(want);
  }
  diskTransfer(c);
  // Truncation is keyed to CX itself rather than to the capped count.
  if (r.cx == 0) {  // a write of nothing cuts the file at the current position
    if (!f->host.truncateHere()) return c.fail(dos_error::kAccessDenied);
    return c.ok(0);
  }
  // Straight from the caller's buffer; a full disk writes what fits and reports the count.
  size_t put = 0;
  while (put < want) {
    const uint32_t at = (r.dsDx().linear() + put) % Memory::kSize;
    const FarPtr from{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 0xF)};
    const std::span<const uint8_t> bytes = c.mem().span(from, want - put);
    const std::optional<size_t> n = f->host.write(bytes);
    if (!n) return c.fail(dos_error::kWriteFault);
    put += *n;
    // A short count from the host means the disk is full. The loop stops there and reports what
    // was written instead of failing.
    if (*n < bytes.size()) break;
  }
  c.ok(static_cast<uint16_t>(put));
}

void seekFile(Call& c) {
  Regs& r = c.r;
  OpenFile* f = fileOfHandle(c, r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  // A device has no host file, so its position always reads as 0 in DX:AX.
  if (!f->host.isOpen()) {  // a device stays at 0
    r.dx = 0;
    return c.ok(0);
  }
  if (r.al() > dos_seek::kFromEnd) return c.fail(dos_error::kInvalidFunction);
  // CX holds the high word and DX the low word. With CX:DX = FFFFh:FFFFh, seeking from the current
  // position or from the end goes back one byte, while seeking from the start asks for offset
  // 4294967295.
  const int32_t offset = static_cast<int32_t>((uint32_t{r.cx} << 16) | r.dx);
  // From the start, CX:DX counts unsigned; from elsewhere it may go back.
  const std::optional<uint64_t> at =
      r.al() == dos_seek::kFromStart
          ? f->host.seek(static_cast<uint32_t>(offset), HostSeek::kFromStart)
      : r.al() == dos_seek::kFromCurrent ? f->host.seek(offset, HostSeek::kFromCurrent)
                                         : f->host.seek(offset, HostSeek::kFromEnd);
  // Any host seek failure, such as a position before the start, is reported as an invalid
  // function.
  if (!at) return c.fail(dos_error::kInvalidFunction);
  // The new position goes back split: its high 16 bits in DX and its low 16 bits in AX.
  r.dx = static_cast<uint16_t>(*at >> 16);
  c.ok(static_cast<uint16_t>(*at));
}

void ioctl(Call& c) {
  Regs& r = c.r;
  OpenFile* f = fileOfHandle(c, r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  if (r.al() != kDeviceInformation) return c.fail(dos_error::kInvalidFunction);
  // A disk file answers with the current drive number in DX, whichever drive the file is on.
  r.dx = f->device != Device::kNone ? kDeviceInfoConsole
                                    : static_cast<uint16_t>(c.state.fs.currentDrive());
  c.ok(r.dx);
}

void commitFile(Call& c) {
  OpenFile* f = fileOfHandle(c, c.r.bx);
  if (!f) return c.fail(dos_error::kInvalidHandle);
  // A device has no host file and always succeeds. A disk file fails only if the host fsync fails.
  if (f->host.isOpen() && !f->host.sync()) return c.fail(dos_error::kWriteFault);
  c.ok(c.r.ax);
}

}  // namespace pc
