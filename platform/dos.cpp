/*
 * Serves INT 21h over host files. service counts the call in the InDOS byte, answers functions
 * newer than the configured version with AL = 0, records file calls and applies configured faults
 * before dispatching on AH. Handles are bytes in each PSP's table indexing Impl's system file
 * table, whose entries count their references across parent and child. exec builds a child's
 * environment and PSP from allocated blocks and runs its main; terminate always throws,
 * ProgramTerminated back into exec or FarJump to a target exec then calls. Blocks, searches,
 * extended-error fields and the last return code persist in Impl between calls.
 */
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/bios_data.h"
#include "platform/cpu.h"
#include "platform/dos_files.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/process_control.h"
#include "platform/video.h"

namespace pc {
namespace {

// The swappable data area: critical-error byte first, InDOS byte next. DOS 2 has no such area
// and keeps its critical-error byte just behind InDOS instead.
constexpr uint16_t kSdaOffset = 0x0000;
// Offsets within the swappable data area; under DOS 2 the critical-error byte is read at
// kDos2CriticalError instead.
constexpr uint16_t kSdaCriticalError = 0;
constexpr uint16_t kSdaInDos = 1;
constexpr uint16_t kDos2CriticalError = 2;
constexpr uint8_t kDos2 = 2;
// The sizes reported in CX and DX by the swappable-area subfunction of kServer.
constexpr uint16_t kSdaSizeInDos = 0x0080;
constexpr uint16_t kSdaSizeAlways = 0x001A;
// Marks a free slot in a PSP handle table; newHandle keeps every table index below it, so a used
// slot never reads as free.
constexpr uint8_t kUnusedHandle = 0xFF;
// 10h paragraphs give each child a 256-byte environment block.
constexpr uint16_t kEnvironmentParagraphs = 0x10;
// A resident program keeps at least this many paragraphs, whatever DX asked for.
constexpr uint16_t kMinimumResident = 6;
// The device information word IOCTL returns for any handle on a device.
constexpr uint16_t kDeviceInfoConsole = 0x80D3;
// Placed in the high byte of the last return code when a program stays resident.
constexpr uint8_t kReturnResident = 3;
// Extended error classes, actions and loci (DOS 59h).
constexpr uint8_t kClassNotFound = 8, kClassAuthorization = 3, kClassResource = 1,
                  kClassApplication = 7, kClassMedia = 11, kClassOther = 13;
constexpr uint8_t kActionUser = 3, kActionAbort = 4, kActionRetry = 1;
constexpr uint8_t kLocusUnknown = 1, kLocusBlock = 2, kLocusMemory = 5;
// INT 24h: allowed answers in AH, answers in AL.
constexpr uint8_t kCriticalWrite = 0x01, kAllowFail = 0x08, kAllowRetry = 0x10, kAllowIgnore = 0x20;
constexpr uint8_t kAnswerIgnore = 0, kAnswerRetry = 1, kAnswerAbort = 2, kAnswerFail = 3;
// Disk service the DOS transfers use (INT 13h).
constexpr uint8_t kDiskTransfer = 0x02;

// kNone is a host file with a descriptor; console handles go to the screen and keyboard, and kNull
// ones read nothing and swallow writes.
enum class Device { kNone, kConsole, kNull };

// One system file table entry. refs counts the handle slots, in every PSP, that hold its index; at
// zero the entry may be reused and its descriptor has been closed. Device entries keep fd at -1.
struct OpenFile {
  int fd = -1;
  Device device = Device::kNone;
  std::string name;  // DOS name
  uint8_t access = 0;
  int refs = 0;
};

// seg is the block's first paragraph, its arena header taking the paragraph before; owner is the
// PSP segment it belongs to, 0 while exec is still setting it up.
struct Block {
  uint16_t seg;
  uint16_t paras;
  uint16_t owner;
};

// A find-first result: matching names in upper case, sorted, with their host paths; next is the
// index the following find-next returns.
struct Search {
  std::vector<std::pair<std::string, std::filesystem::path>> entries;
  size_t next = 0;
};

}  // namespace

// State that outlives a single call; processes maps a PSP segment to the running Process so
// terminate can reach its exit handlers.
struct Dos::Impl {
  DosFileSystem fs;
  std::vector<OpenFile> files;  // the system file table
  std::vector<Block> blocks;
  std::map<uint16_t, Process*> processes;
  std::vector<Search> searches;
  uint16_t ext_error = 0;
  // Filled by Call::fail and by the set-extended-error subfunction, read back by kExtendedError.
  uint8_t ext_class = 0, ext_action = 0, ext_locus = 0;
  uint16_t last_return = 0;
  uint8_t break_flag = 0;
  uint8_t pending_scan = 0;  // an extended key's scan code, due at the next character read
  uint16_t root_psp = 0;
};

namespace {

// Any errno with no entry here becomes access denied.
uint16_t errnoToDos(int e) {
  switch (e) {
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR: return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    case ENOSPC: return dos_error::kDiskFull;
    case EXDEV: return dos_error::kNotSameDevice;
    case EROFS: return dos_error::kWriteProtected;
    case EIO: return dos_error::kGeneralFailure;
    default: return dos_error::kAccessDenied;
  }
}

// The defaults are a block-device locus and a user action; unlisted errors become class other with
// an unknown locus. Example: too many open files is a resource error with action abort and locus
// memory.
void classify(uint16_t error, uint8_t& cls, uint8_t& action, uint8_t& locus) {
  locus = kLocusBlock;
  action = kActionUser;
  switch (error) {
    case dos_error::kFileNotFound:
    case dos_error::kPathNotFound:
    case dos_error::kNoMoreFiles:
      cls = kClassNotFound;
      break;
    case dos_error::kAccessDenied:
    case dos_error::kFileExists:
      cls = kClassAuthorization;
      break;
    case dos_error::kTooManyOpenFiles:
    case dos_error::kInsufficientMemory:
      cls = kClassResource;
      action = kActionAbort;
      locus = kLocusMemory;
      break;
    case dos_error::kInvalidHandle:
    case dos_error::kInvalidFunction:
    case dos_error::kInvalidBlock:
      cls = kClassApplication;
      action = kActionAbort;
      locus = kLocusUnknown;
      break;
    case dos_error::kWriteProtected:
    case dos_error::kNotReady:
    case dos_error::kWriteFault:
    case dos_error::kReadFault:
    case dos_error::kDiskFull:
      cls = kClassMedia;
      action = kActionRetry;
      break;
    default:
      cls = kClassOther;
      locus = kLocusUnknown;
  }
}

// The first DOS version that has a function (major * 100 + minor); older versions answer it
// with AL = 00h and nothing else, as DOS does for a function it does not know.
int firstVersionWith(uint8_t fn) {
  switch (fn) {
    case dos_fn::kExtendedError:
    case dos_fn::kCreateNew:
    case dos_fn::kTrueName:
    case dos_fn::kGetPsp:
      return 300;
    case dos_fn::kServer:
      return 310;
    case dos_fn::kCommit:
      return 330;
    default:
      return 0;
  }
}

// The low byte is the major version and the high byte the minor, so 1E03h gives 3 × 100 + 30 =
// 330.
int versionNumber(uint16_t version) { return (version & 0xFF) * 100 + (version >> 8); }

// These four functions leave the InDOS byte untouched.
bool countsInDos(uint8_t fn) {
  return fn != dos_fn::kCtrlBreak && fn != dos_fn::kSetPsp && fn != dos_fn::kGetPspOld &&
         fn != dos_fn::kGetPsp;
}

}  // namespace

// Drive C maps to the configured folder and is made current, drives counting from 0 for A. The
// first three table entries are CON, AUX and PRN; CON starts with three references, one each for
// the root's handles 0, 1 and 2.
Dos::Dos(Machine& m) : m_(m), impl_(std::make_unique<Impl>()) {
  impl_->fs.mapDrive('C', m.config().drive_c);
  impl_->fs.setCurrentDrive(2);
  if (m.config().cwd != "\\" && !m.config().cwd.empty()) impl_->fs.changeDirectory(m.config().cwd);
  Memory& mem = m.memory();
  // The zeroed 100h bytes hold the swappable data area with its InDOS and critical-error bytes.
  mem.fill({kDosDataSegment, 0}, 0x100, 0);
  impl_->files.push_back({-1, Device::kConsole, "CON", dos_open::kReadWrite, 3});
  impl_->files.push_back({-1, Device::kNull, "AUX", dos_open::kReadWrite, 1});
  impl_->files.push_back({-1, Device::kNull, "PRN", dos_open::kReadWrite, 1});
  // The shell that every program descends from: a PSP that owns the standard handles.
  const uint16_t psp = kFirstProgramSegment;
  // The root PSP's block owns itself, so allocate never hands out its paragraphs.
  impl_->blocks.push_back({psp, psp::kSize / 16, psp});
  impl_->root_psp = psp;
  mem.fill({psp, 0}, psp::kSize, 0);
  mem.write16({psp, 0}, 0x20CD);
  mem.write16({psp, psp::kParent}, psp);
  mem.fill({psp, psp::kHandleTable}, psp::kHandles, kUnusedHandle);
  const uint8_t standard[] = {0, 0, 0, 1, 2};
  // Handles 0 to 4 point at entries 0, 0, 0, 1 and 2: CON for input, output and error, then AUX
  // and PRN; the rest stay free.
  for (int h = 0; h < 5; ++h) mem.write8({psp, static_cast<uint16_t>(psp::kHandleTable + h)}, standard[h]);
  mem.write16({psp, psp::kHandleCount}, psp::kHandles);
  // Every handle lookup goes through this far pointer rather than the fixed table offset.
  mem.writeFar({psp, psp::kHandleTablePtr}, {psp, psp::kHandleTable});
  current_psp_ = psp;
  // The default DTA is the command-tail area of the current PSP; exec and terminate reset it the
  // same way.
  dta_ = {psp, psp::kCommandTail};
}

// Closes only host descriptors; device entries hold -1.
Dos::~Dos() {
  for (auto& f : impl_->files)
    if (f.fd >= 0) ::close(f.fd);
}

FarPtr Dos::swappableDataArea() const { return {kDosDataSegment, kSdaOffset}; }
// The version's low byte is the major number; only DOS 2 places the byte at offset 2.
FarPtr Dos::criticalErrorFlag() const {
  const bool dos2 = static_cast<uint8_t>(m_.config().dos_version) == kDos2;
  return swappableDataArea() + (dos2 ? kDos2CriticalError : kSdaCriticalError);
}
FarPtr Dos::inDosFlag() const { return swappableDataArea() + kSdaInDos; }

void Dos::mapDrive(char letter, std::filesystem::path folder) { impl_->fs.mapDrive(letter, std::move(folder)); }

// Names that fail to resolve, and devices, have no host path.
std::optional<std::filesystem::path> Dos::hostPath(std::string_view dos_path) const {
  ResolvedName r = impl_->fs.resolve(dos_path);
  if (r.error || !r.device.empty()) return std::nullopt;
  return r.host;
}

// Entries with any reference count as open, the standard devices included while a handle holds
// them.
uint16_t Dos::openFileCount() const {
  return static_cast<uint16_t>(std::count_if(impl_->files.begin(), impl_->files.end(),
                                             [](const OpenFile& f) { return f.refs > 0; }));
}

namespace {

// Everything one INT 21h call needs, so the function bodies stay short.
class Call {
 public:
  Call(Machine& m, Dos& dos, Dos::Impl& impl, Regs& r) : m(m), dos(dos), impl(impl), r(r) {}
  Machine& m;
  Dos& dos;
  Dos::Impl& impl;
  Regs& r;

  Memory& mem() { return m.memory(); }
  // Sets AX to the error with carry, and records it with class, action and locus for
  // kExtendedError; ok leaves the recorded error as it was.
  void fail(uint16_t error) {
    r.ax = error;
    r.setCarry(true);
    impl.ext_error = error;
    classify(error, impl.ext_class, impl.ext_action, impl.ext_locus);
  }
  void ok(uint16_t ax) {
    r.ax = ax;
    r.setCarry(false);
  }
  // The handle's slot in a PSP's table, reached through the PSP's table pointer; callers compare
  // the handle with the count first.
  FarPtr handleSlot(uint16_t psp_seg, uint16_t handle) {
    const FarPtr table = mem().readFar({psp_seg, psp::kHandleTablePtr});
    return table + handle;
  }
  // Null for a handle beyond the PSP's count, a free slot, an index past the table or an entry
  // already released.
  OpenFile* file(uint16_t handle) {
    if (handle >= mem().read16({dos.currentPsp(), psp::kHandleCount})) return nullptr;
    const uint8_t sft = mem().read8(handleSlot(dos.currentPsp(), handle));
    if (sft == kUnusedHandle || sft >= impl.files.size() || impl.files[sft].refs <= 0) return nullptr;
    return &impl.files[sft];
  }
  // A new handle in the current PSP for a new system file table entry.
  std::optional<uint16_t> newHandle(OpenFile f) {
    // Takes the lowest free handle of the current PSP and the lowest free table entry; nullopt
    // when the PSP has no free handle or the table already holds 255 live entries.
    const uint16_t count = mem().read16({dos.currentPsp(), psp::kHandleCount});
    for (uint16_t h = 0; h < count; ++h) {
      if (mem().read8(handleSlot(dos.currentPsp(), h)) != kUnusedHandle) continue;
      size_t sft = 0;
      while (sft < impl.files.size() && impl.files[sft].refs > 0) ++sft;
      if (sft >= kUnusedHandle) return std::nullopt;
      f.refs = 1;
      if (sft == impl.files.size()) impl.files.push_back(f); else impl.files[sft] = f;
      mem().write8(handleSlot(dos.currentPsp(), h), static_cast<uint8_t>(sft));
      return h;
    }
    return std::nullopt;
  }
  // Drops one reference and closes the host file with the last; the caller clears its handle slot.
  void release(OpenFile& f) {
    if (--f.refs == 0 && f.fd >= 0) {
      ::close(f.fd);
      f.fd = -1;
    }
  }
};

}  // namespace

namespace {

// Every byte also goes into the captured standard output; with host_stdout it reaches the host
// instead of the screen, otherwise each byte passes through teletype, control characters included.
void consoleOut(Call& c, std::string_view bytes) {
  c.dos.appendStandardOutput(bytes);
  if (c.m.config().host_stdout) {
    c.m.host().standardOutput(bytes);
    return;
  }
  for (char ch : bytes) c.m.video().teletype(static_cast<uint8_t>(ch));
}

// Waits for a console key as DOS does: interrupts on, INT 28h while nothing is there. An
// extended key comes as 0, then its scan code at the next read.
uint8_t consoleIn(Call& c) {
  // A scan code saved by the previous read comes back first, without waiting.
  if (const uint8_t scan = std::exchange(c.impl.pending_scan, 0)) return scan;
  c.m.enableInterrupts();
  while (!c.m.keyboard().hasKey()) {
    Regs idle;
    // Each INT 28h gives resident code its idle call; the machine waits for a key only when that
    // call left none.
    c.m.interrupt(irq::kDosIdle, idle);
    if (!c.m.keyboard().hasKey()) c.m.wait(Wait::kKey);
  }
  Regs k;
  k.setAh(keyboard_fn::kRead);
  c.m.interrupt(irq::kKeyboardService, k);
  // AL 0 marks an extended key; AH, its scan code, is handed out at the next read.
  if (k.al() == 0) c.impl.pending_scan = k.ah();
  return k.al();
}

// Line input has no use for extended keys: their scan codes are dropped.
void dropScanCode(Call& c) { c.impl.pending_scan = 0; }

// Byte 0 of the buffer is its capacity including the final CR, byte 1 receives the count, and the
// text follows from byte 2, ended by CR. With a capacity of 5 four characters fit and a fifth
// rings the bell; a capacity of 0 returns at once, writing nothing.
void bufferedInput(Call& c, FarPtr buffer) {
  const uint8_t max = c.mem().read8(buffer);
  if (max == 0) return;
  std::string line;
  for (;;) {
    uint8_t ch = consoleIn(c);
    if (ch == 0x0D) break;
    if (ch == 0x08) {
      if (!line.empty()) {
        line.pop_back();
        // Backspace, space, backspace erases the echoed character; on an empty line backspace does
        // nothing.
        consoleOut(c, "\b \b");
      }
      continue;
    }
    if (ch == 0) {
      dropScanCode(c);
      continue;
    }
    if (line.size() + 1 >= max) {  // full: DOS rings instead of taking it
      consoleOut(c, "\a");
      continue;
    }
    line.push_back(static_cast<char>(ch));
    consoleOut(c, std::string_view(reinterpret_cast<const char*>(&ch), 1));
  }
  // Enter echoes only CR, leaving the cursor on the input's line.
  consoleOut(c, "\r");
  c.mem().write8(buffer + 1, static_cast<uint8_t>(line.size()));
  c.mem().write(buffer + 2, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  c.mem().write8(buffer + static_cast<uint16_t>(2 + line.size()), 0x0D);
}

// One disk transfer through INT 13h, so that resident code counting disk calls sees it.
void diskTransfer(Call& c) {
  // Only AH = 02h is set and the result is never read; the call's effect is passing through the
  // disk vector.
  Regs d;
  d.setAh(kDiskTransfer);
  c.m.interrupt(irq::kDisk, d);
}

// The name recording and configured faults match against: the path for name-based functions, the
// open file's DOS name for handle-based ones, and empty otherwise or for an unknown handle.
std::string nameOf(Call& c, uint8_t fn) {
  switch (fn) {
    case dos_fn::kCreate:
    case dos_fn::kCreateNew:
    case dos_fn::kOpen:
    case dos_fn::kDelete:
    case dos_fn::kAttributes:
    case dos_fn::kRename:
    case dos_fn::kFindFirst:
    case dos_fn::kMakeDir:
    case dos_fn::kRemoveDir:
    case dos_fn::kChangeDir:
      return c.mem().readAsciiz(c.r.dsDx());
    case dos_fn::kTrueName:
      return c.mem().readAsciiz(c.r.dsSi());
    case dos_fn::kClose:
    case dos_fn::kRead:
    case dos_fn::kWrite:
    case dos_fn::kSeek:
    case dos_fn::kCommit: {
      OpenFile* f = c.file(c.r.bx);
      return f ? f->name : std::string();
    }
    default:
      return {};
  }
}

// A rename is on the disk only once its folder is: a file swapped in through a rename must
// not come back as the old one after a power cut. Failures change nothing for the caller.
void syncFolder(const std::filesystem::path& folder) {
  // Opens the folder read-only and flushes it; every failure is ignored.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// lstat tells whether the name itself is a link, not what it points to.
bool isLink(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A file replaced in one step stays what its user made it: a name that is a link keeps being
// one (the file it points to is replaced, so a library linked from elsewhere stays one file),
// and the new file takes the old one's mode, and its owner and group where the host permits.
// `target` becomes the file to rename onto; 0 or the DOS error.
uint16_t replacedFile(const std::filesystem::path& from, std::filesystem::path& target) {
  // The link is resolved through all its steps; the rename then lands on the file it finally
  // names, and the link stays in place.
  if (isLink(target)) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (ec) return dos_error::kAccessDenied;  // a dangling link is not followed anywhere
    target = real;
  }
  struct stat old {}, now {};
  // Only a regular file is replaced, and the incoming file must be a regular file itself, not a
  // link.
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return dos_error::kAccessDenied;
  if (::lstat(from.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return dos_error::kAccessDenied;
  // When the owner cannot be changed the group alone is tried; both failures stay silent.
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::lchown(from.c_str(), old.st_uid, old.st_gid) != 0)
      (void)::lchown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
  }
  ::chmod(from.c_str(), old.st_mode & 07777);
  return 0;
}

bool containsCaseBlind(std::string_view hay, std::string_view needle) {
  // Bytes are compared after toupper, so only letters match regardless of case.
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
  return it != hay.end();
}

}  // namespace

void Dos::appendStandardOutput(std::string_view bytes) { stdout_.append(bytes); }

namespace {

// First fit over blocks sorted by segment. A gap begins after the previous block and a candidate
// starts one paragraph later, leaving room for its header; its room runs to the next block's
// header. Example: a 10h-paragraph block at 2000h puts the gap at 2010h and the new block at
// 2011h. On failure largest gets the biggest room seen, capped at FFFFh.
std::optional<uint16_t> allocate(Dos::Impl& I, uint16_t paras, uint16_t owner, uint16_t* largest) {
  std::sort(I.blocks.begin(), I.blocks.end(), [](const Block& a, const Block& b) { return a.seg < b.seg; });
  // One below kFirstProgramSegment, so the first candidate starts at kFirstProgramSegment itself.
  uint32_t gap_start = kFirstProgramSegment - 1;  // the arena's first MCB
  uint32_t best = 0;
  auto fits = [&](uint32_t next_mcb) -> std::optional<uint16_t> {
    const uint32_t seg = gap_start + 1;
    const uint32_t room = next_mcb > seg ? next_mcb - seg : 0;
    best = std::max(best, room);
    if (room >= paras) return static_cast<uint16_t>(seg);
    return std::nullopt;
  };
  for (const Block& b : I.blocks) {
    if (auto seg = fits(b.seg - 1u)) {
      // The new block is appended, so blocks is unsorted again until the next sort.
      I.blocks.push_back({*seg, paras, owner});
      return seg;
    }
    gap_start = uint32_t{b.seg} + b.paras;
  }
  // The last gap runs up to kMemoryTopSegment.
  if (auto seg = fits(kMemoryTopSegment)) {
    I.blocks.push_back({*seg, paras, owner});
    return seg;
  }
  if (largest) *largest = static_cast<uint16_t>(std::min<uint32_t>(best, 0xFFFF));
  return std::nullopt;
}

// Erases the entry and removes any code placed in its paragraphs.
void freeBlockAt(Machine& m, Dos::Impl& I, size_t index) {
  const Block b = I.blocks[index];
  I.blocks.erase(I.blocks.begin() + static_cast<long>(index));
  m.removeCode(uint32_t{b.seg} << 4, (uint32_t{b.seg} + b.paras) << 4);
}

// Sorts first so the next entry is the neighbour above. Growing may reach only that neighbour's
// header or the top of memory, and on failure largest is what fits there; shrinking removes code
// placed in the freed tail. An unknown segment is an invalid block.
uint16_t resizeBlock(Machine& m, Dos::Impl& I, uint16_t seg, uint16_t paras, uint16_t* largest) {
  std::sort(I.blocks.begin(), I.blocks.end(), [](const Block& a, const Block& b) { return a.seg < b.seg; });
  for (size_t i = 0; i < I.blocks.size(); ++i) {
    Block& b = I.blocks[i];
    if (b.seg != seg) continue;
    const uint32_t limit = i + 1 < I.blocks.size() ? I.blocks[i + 1].seg - 1u : kMemoryTopSegment;
    if (uint32_t{seg} + paras > limit) {
      if (largest) *largest = static_cast<uint16_t>(limit - seg);
      return dos_error::kInsufficientMemory;
    }
    if (paras < b.paras) m.removeCode((uint32_t{seg} + paras) << 4, (uint32_t{seg} + b.paras) << 4);
    b.paras = paras;
    return 0;
  }
  return dos_error::kInvalidBlock;
}

// The next matching faults for this call, if any.
std::optional<DosFault> takeFault(std::vector<DosFault>& faults, uint8_t fn, const std::string& name) {
  // A fault applies to calls of its function and, when name_contains is set, only to names
  // containing it in any case. skip lets that many matching calls pass first; times is lowered
  // only while above zero, and 0 means used up. The returned value is a copy; the counts change in
  // the stored entry.
  for (DosFault& f : faults) {
    if (f.function != fn || f.times == 0) continue;
    if (!f.name_contains.empty() && !containsCaseBlind(name, f.name_contains)) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.times > 0) --f.times;
    return f;
  }
  return std::nullopt;
}

// INT 24h as DOS raises it: the critical-error byte set and InDOS released while it runs.
uint8_t raiseCriticalError(Call& c, uint16_t error, bool writing) {
  // The critical-error byte is set and InDOS lowered by one while the handler runs, then both are
  // restored.
  Memory& mem = c.mem();
  const FarPtr crit = c.dos.criticalErrorFlag(), indos = c.dos.inDosFlag();
  const uint8_t saved_indos = mem.read8(indos);
  mem.write8(crit, 1);
  mem.write8(indos, saved_indos ? saved_indos - 1 : 0);
  Regs e;
  // AH holds the write bit when writing plus fail, retry and ignore as allowed answers; AL is the
  // current drive.
  e.setAh(static_cast<uint8_t>((writing ? kCriticalWrite : 0) | kAllowFail | kAllowRetry | kAllowIgnore));
  e.setAl(static_cast<uint8_t>(c.impl.fs.currentDrive()));
  // DI is the error counted from write-protected, or 0Ch for lower codes.
  e.di = static_cast<uint16_t>(error >= dos_error::kWriteProtected ? error - dos_error::kWriteProtected : 0x0C);
  c.m.interrupt(irq::kCriticalError, e);
  mem.write8(indos, saved_indos);
  mem.write8(crit, 0);
  // The handler's answer comes back in AL.
  return e.al();
}

}  // namespace

// Serves the disk interrupt: interrupts on, the configured latency passed in machine time, then
// success with AH 0 and carry clear.
void Dos::diskService(Regs& r) {
  m_.enableInterrupts();
  if (m_.config().disk_latency_ns) m_.advanceTo(m_.now() + m_.config().disk_latency_ns);
  r.setAh(0);
  r.setCarry(false);
}

// Never returns: throws ProgramTerminated when the PSP's terminate address is exec's return point,
// FarJump otherwise. First it runs a non-resident program's exit handlers in reverse order,
// restores the terminate, Ctrl-C and critical-error vectors from the PSP, and makes the parent
// current with its default DTA.
void Dos::terminate(uint8_t code, bool resident, uint16_t keep_paragraphs) {
  Impl& I = *impl_;
  Memory& mem = m_.memory();
  const uint16_t psp = current_psp_;
  if (auto it = I.processes.find(psp); it != I.processes.end() && !resident) {
    // The handlers are moved out and the list cleared before any runs.
    auto handlers = std::move(it->second->exit_handlers_);
    it->second->exit_handlers_.clear();
    for (auto h = handlers.rbegin(); h != handlers.rend(); ++h) (*h)();
  }
  I.processes.erase(psp);
  const FarPtr target = mem.readFar({psp, psp::kTerminateAddress});
  m_.setVector(irq::kTerminateAddress, target);
  m_.setVector(irq::kCtrlC, mem.readFar({psp, psp::kCtrlBreakAddress}));
  m_.setVector(irq::kCriticalError, mem.readFar({psp, psp::kCriticalAddress}));
  const uint16_t parent = mem.read16({psp, psp::kParent});
  if (!resident) {
    const uint16_t count = mem.read16({psp, psp::kHandleCount});
    const FarPtr table = mem.readFar({psp, psp::kHandleTablePtr});
    // Every handle drops its reference and its slot is marked free; an entry losing its last
    // reference closes its host file.
    for (uint16_t h = 0; h < count; ++h) {
      const uint8_t sft = mem.read8(table + h);
      if (sft != kUnusedHandle && sft < I.files.size() && I.files[sft].refs > 0) {
        OpenFile& f = I.files[sft];
        if (--f.refs == 0 && f.fd >= 0) {
          ::close(f.fd);
          f.fd = -1;
        }
      }
      mem.write8(table + h, kUnusedHandle);
    }
    // Walks backwards because freeBlockAt erases by index.
    for (size_t i = I.blocks.size(); i-- > 0;) {
      if (I.blocks[i].owner == psp) freeBlockAt(m_, I, i);
    }
  } else {
    // A resident program keeps its PSP block, cut to at least kMinimumResident paragraphs, with
    // its handles and other blocks intact.
    resizeBlock(m_, I, psp, std::max(keep_paragraphs, kMinimumResident), nullptr);
  }
  current_psp_ = parent;
  dta_ = {parent, psp::kCommandTail};
  // kReturnCode reads this: the exit code in the low byte, 3 in the high byte after a resident
  // exit.
  I.last_return = static_cast<uint16_t>(code | (resident ? kReturnResident << 8 : 0));
  if (target == FarPtr{kDosCodeSegment, kExecReturnOffset}) throw ProgramTerminated{code, resident};
  throw FarJump{target};
}

// Runs a program as a child of the current PSP: allocates and builds its environment and PSP,
// makes it current, calls its main and on the way out restores the parent's DTA and stack. An
// allocation failure returns the DOS error without running anything; any other exception restores
// the parent and propagates.
ExitStatus Dos::exec(const Program& program, std::string_view tail) {
  Impl& I = *impl_;
  Memory& mem = m_.memory();
  const uint16_t parent = current_psp_;
  const FarPtr parent_dta = dta_;
  const FarPtr parent_stack = m_.stackPointer();
  // Image bytes round up to paragraphs: 100 bytes take 7.
  const uint32_t image_paras = (program.image_bytes + 15) / 16;
  const uint32_t transfer_paras = Process::kTransferBytes / 16;
  const uint32_t total = psp::kSize / 16 + Process::kCodeParagraphs + transfer_paras + image_paras;
  // The child's block cannot exceed FFFFh paragraphs.
  if (total > 0xFFFF) return {0, false, dos_error::kInsufficientMemory};
  auto env = allocate(I, kEnvironmentParagraphs, 0, nullptr);
  if (!env) return {0, false, dos_error::kInsufficientMemory};
  auto psp_seg = allocate(I, static_cast<uint16_t>(total), 0, nullptr);
  if (!psp_seg) {
    // The environment block is given back when the PSP block does not fit.
    I.blocks.erase(std::find_if(I.blocks.begin(), I.blocks.end(), [&](const Block& b) { return b.seg == *env; }));
    return {0, false, dos_error::kInsufficientMemory};
  }
  const uint16_t psp = *psp_seg;
  // Both blocks pass to the child, so its termination frees them.
  for (Block& b : I.blocks)
    if (b.seg == psp || b.seg == *env) b.owner = psp;

  // Two variables, an empty string ending the list, a count word of 1 and the program's path on
  // C:\.
  std::string environment = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
  environment += std::string("\x01\x00", 2) + "C:\\" + program.name + ".EXE" + '\0';
  mem.fill({*env, 0}, kEnvironmentParagraphs * 16, 0);
  mem.write({*env, 0}, std::span(reinterpret_cast<const uint8_t*>(environment.data()), environment.size()));

  mem.fill({psp, 0}, psp::kSize, 0);
  mem.write16({psp, 0}, 0x20CD);  // INT 20h
  // The segment just past the child's block.
  mem.write16({psp, psp::kTopOfMemory}, static_cast<uint16_t>(psp + total));
  mem.writeFar({psp, psp::kTerminateAddress}, {kDosCodeSegment, kExecReturnOffset});
  // The current Ctrl-C and critical-error vectors are saved in the PSP for terminate to put back.
  mem.writeFar({psp, psp::kCtrlBreakAddress}, m_.vector(irq::kCtrlC));
  mem.writeFar({psp, psp::kCriticalAddress}, m_.vector(irq::kCriticalError));
  mem.write16({psp, psp::kParent}, parent);
  const FarPtr parent_table = mem.readFar({parent, psp::kHandleTablePtr});
  const uint16_t parent_count = mem.read16({parent, psp::kHandleCount});
  // Each parent handle in use is copied with one more reference; slots past the parent's count or
  // on released entries become free.
  for (uint16_t h = 0; h < psp::kHandles; ++h) {
    uint8_t sft = h < parent_count ? mem.read8(parent_table + h) : kUnusedHandle;
    if (sft != kUnusedHandle && sft < I.files.size() && I.files[sft].refs > 0) {
      ++I.files[sft].refs;
    } else {
      sft = kUnusedHandle;
    }
    mem.write8({psp, static_cast<uint16_t>(psp::kHandleTable + h)}, sft);
  }
  mem.write16({psp, psp::kEnvironment}, *env);
  mem.write16({psp, psp::kHandleCount}, psp::kHandles);
  mem.writeFar({psp, psp::kHandleTablePtr}, {psp, psp::kHandleTable});
  mem.write8({psp, 0x50}, 0xCD);  // INT 21h, RETF: the far-call entry into DOS
  mem.write8({psp, 0x51}, 0x21);
  mem.write8({psp, 0x52}, 0xCB);
  // At most 126 tail bytes, preceded by their count and followed by CR.
  const size_t tail_len = std::min<size_t>(tail.size(), 126);
  mem.write8({psp, psp::kCommandTail}, static_cast<uint8_t>(tail_len));
  mem.write({psp, psp::kCommandTail + 1}, std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail_len));
  mem.write8({psp, static_cast<uint16_t>(psp::kCommandTail + 1 + tail_len)}, 0x0D);

  // After the PSP come the code paragraphs, then the image, then the transfer area.
  const uint16_t code_seg = static_cast<uint16_t>(psp + psp::kSize / 16);
  const uint16_t image_seg = static_cast<uint16_t>(code_seg + Process::kCodeParagraphs);
  const uint16_t transfer_seg = static_cast<uint16_t>(image_seg + image_paras);
  Process proc(m_, psp, code_seg, transfer_seg, image_seg, image_paras * 16);
  // Registered so terminate can find the Process; proc lives in this frame for as long as the
  // child runs.
  I.processes[psp] = &proc;
  current_psp_ = psp;
  dta_ = {psp, psp::kCommandTail};
  // The stack starts two bytes below the image's end, or below 64 KiB for a larger image; with no
  // image the offset wraps to FFFEh.
  m_.setStackPointer({image_seg, static_cast<uint16_t>(std::min<uint32_t>(image_paras * 16, 0x10000) - 2)});

  ExitStatus status;
  // main runs, then terminates; its normal end is the ProgramTerminated thrown by terminate.
  std::function<void()> next = [&] {
    const int code = program.main(proc);
    terminate(static_cast<uint8_t>(code), false, 0);
  };
  // The loop repeats only after a FarJump.
  for (;;) {
    try {
      next();
      break;
    } catch (const ProgramTerminated& t) {
      status.code = t.code;
      status.resident = t.resident;
      break;
    } catch (const FarJump& j) {
      // A jump elsewhere becomes the next thing to run: a far call to the target, then an exit
      // with code 0.
      const FarPtr target = j.target;
      next = [this, target] {
        Regs r;
        m_.callFar(target, r);
        terminate(0, false, 0);
      };
    } catch (...) {
      // A fault or a shutdown: the program's memory and files go, then it goes on unwinding.
      I.processes.erase(psp);
      current_psp_ = parent;
      dta_ = parent_dta;
      m_.setStackPointer(parent_stack);
      throw;
    }
  }
  // terminate already made the parent current; its DTA and stack are restored here.
  dta_ = parent_dta;
  m_.setStackPointer(parent_stack);
  // Code removed with freed blocks is released only once the child is off the stack.
  m_.releaseRemovedCode();
  return status;
}

// Handles INT 21h with the function in AH; a call ends through ok or fail, or by setting only the
// registers its function returns.
void Dos::service(Regs& r) {
  m_.enableInterrupts();
  Impl& I = *impl_;
  Memory& mem = m_.memory();
  Call c(m_, *this, I, r);
  const uint8_t fn = r.ah();
  // Raises InDOS for the call and lowers it on every way out, exceptions included, never below
  // zero.
  struct InDosGuard {
    Memory& mem;
    FarPtr at;
    bool counted;
    InDosGuard(Memory& m, FarPtr a, bool c) : mem(m), at(a), counted(c) {
      if (counted) mem.write8(at, static_cast<uint8_t>(mem.read8(at) + 1));
    }
    ~InDosGuard() {
      if (counted && mem.read8(at)) mem.write8(at, static_cast<uint8_t>(mem.read8(at) - 1));
    }
  } indos(mem, inDosFlag(), countsInDos(fn));

  // A function newer than the configured version only clears AL; carry is left as it was.
  if (versionNumber(m_.config().dos_version) < firstVersionWith(fn)) {
    r.setAl(0);
    return;
  }

  std::optional<uint16_t> transfer_limit;
  // Only calls that name a file or a handle are recorded, with CX as the byte count of reads and
  // writes.
  if (recording_) {
    std::string name = nameOf(c, fn);
    const bool transfer = fn == dos_fn::kRead || fn == dos_fn::kWrite;
    if (!name.empty()) recorded_.push_back({fn, std::move(name), transfer ? r.cx : uint16_t{0}});
  }
  if (!faults_.empty()) {
    const std::string name = nameOf(c, fn);
    // Each matching fault is taken in turn. A critical one raises INT 24h: ignore runs the call
    // normally, retry moves to the next matching fault, abort ends the program, fail returns an
    // error. A transfer fault caps the bytes of this read or write; any other fails the call with
    // its error.
    for (auto fault = takeFault(faults_, fn, name); fault; fault = takeFault(faults_, fn, name)) {
      if (fault->critical) {
        const uint8_t answer = raiseCriticalError(c, fault->error, fn == dos_fn::kWrite);
        if (answer == kAnswerIgnore) break;
        if (answer == kAnswerRetry) continue;
        if (answer == kAnswerAbort) terminate(0, false, 0);
        // From DOS 3 on a failed critical error reports kFailOnInt24; DOS 2 reports the fault's
        // own error.
        c.fail(m_.config().dos_version >= 3 ? dos_error::kFailOnInt24 : fault->error);
        return;
      }
      if (fault->transfer) {
        transfer_limit = fault->transfer;
        break;
      }
      c.fail(fault->error);
      return;
    }
  }

  switch (fn) {
    case dos_fn::kReadCharEcho: {
      const uint8_t ch = consoleIn(c);
      consoleOut(c, std::string(1, static_cast<char>(ch)));
      r.setAl(ch);
      break;
    }
    case dos_fn::kDisplayChar:
      consoleOut(c, std::string(1, static_cast<char>(r.dl())));
      break;
    // DL FFh reads without waiting: a character sets AL and clears ZF, none gives AL 0 with ZF set
    // after an idle call; any other DL is printed.
    case dos_fn::kDirectConsole:
      if (r.dl() == 0xFF) {
        if (I.pending_scan || m_.keyboard().hasKey()) {
          r.setAl(consoleIn(c));
          r.setZero(false);
        } else {
          Regs idle;
          m_.interrupt(irq::kDosIdle, idle);
          r.setAl(0);
          r.setZero(true);
        }
      } else {
        consoleOut(c, std::string(1, static_cast<char>(r.dl())));
      }
      break;
    case dos_fn::kReadCharRaw:
    case dos_fn::kReadChar:
      r.setAl(consoleIn(c));
      break;
    // Collects at most FFFFh bytes before the '$'.
    case dos_fn::kDisplayString: {
      std::string s;
      for (uint16_t i = 0; i < 0xFFFF; ++i) {
        const uint8_t ch = mem.read8(r.dsDx() + i);
        if (ch == '$') break;
        s.push_back(static_cast<char>(ch));
      }
      consoleOut(c, s);
      break;
    }
    case dos_fn::kBufferedInput:
      bufferedInput(c, r.dsDx());
      break;
    case dos_fn::kInputStatus:
      r.setAl(I.pending_scan || m_.keyboard().hasKey() ? 0xFF : 0x00);
      break;
    // The drive changes only if it is mapped; AL reports 26 drives either way.
    case dos_fn::kSelectDrive:
      if (I.fs.hasDrive(r.dl())) I.fs.setCurrentDrive(r.dl());
      r.setAl(26);
      break;
    case dos_fn::kCurrentDrive:
      r.setAl(static_cast<uint8_t>(I.fs.currentDrive()));
      break;
    case dos_fn::kSetDta:
      dta_ = r.dsDx();
      break;
    case dos_fn::kGetDta:
      r.es = dta_.seg;
      r.bx = dta_.off;
      break;
    case dos_fn::kSetVector:
      m_.setVector(r.al(), r.dsDx());
      break;
    case dos_fn::kGetVector: {
      const FarPtr v = m_.vector(r.al());
      r.es = v.seg;
      r.bx = v.off;
      break;
    }
    case dos_fn::kVersion:
      r.ax = m_.config().dos_version;
      r.bx = 0xFF00;
      r.cx = 0;
      break;
    // terminate throws, so no break follows.
    case dos_fn::kKeepProcess:
      terminate(r.al(), true, r.dx);
    case dos_fn::kCtrlBreak:
      // AL 0 reads the flag into DL, AL 1 stores DL's bit 0, AL 5 returns 3 in DL; other AL values
      // change nothing.
      if (r.al() == 0) r.setDl(I.break_flag);
      else if (r.al() == 1) I.break_flag = r.dl() & 1;
      else if (r.al() == 5) r.setDl(3);
      break;
    case dos_fn::kInDosAddress:
      r.es = inDosFlag().seg;
      r.bx = inDosFlag().off;
      break;
    // MakeDir refuses any existing name; RemoveDir needs an existing folder, and one that cannot
    // be removed reports access denied.
    case dos_fn::kMakeDir:
    case dos_fn::kRemoveDir: {
      ResolvedName n = I.fs.resolve(mem.readAsciiz(r.dsDx()));
      if (n.error) return c.fail(dos_error::kPathNotFound);
      std::error_code ec;
      if (fn == dos_fn::kMakeDir) {
        if (n.exists) return c.fail(dos_error::kAccessDenied);
        if (!std::filesystem::create_directory(n.host, ec)) return c.fail(dos_error::kAccessDenied);
      } else {
        if (!n.exists || !n.directory) return c.fail(dos_error::kPathNotFound);
        if (!std::filesystem::remove(n.host, ec)) return c.fail(dos_error::kAccessDenied);
      }
      c.ok(r.ax);
      break;
    }
    case dos_fn::kChangeDir: {
      const uint16_t e = I.fs.changeDirectory(mem.readAsciiz(r.dsDx()));
      if (e) return c.fail(e);
      c.ok(r.ax);
      break;
    }
    case dos_fn::kCreate:
    case dos_fn::kCreateNew:
    // Open takes the access mode from AL's low three bits; both creates open for read and write.
    // CON becomes the console, any other device the null device.
    case dos_fn::kOpen: {
      ResolvedName n = I.fs.resolve(mem.readAsciiz(r.dsDx()));
      if (n.error) return c.fail(n.error);
      const uint8_t access = fn == dos_fn::kOpen ? (r.al() & 0x07) : dos_open::kReadWrite;
      if (access > dos_open::kReadWrite) return c.fail(dos_error::kInvalidAccessCode);
      OpenFile f;
      f.name = n.dos;
      f.access = access;
      if (n.device == "CON") {
        f.device = Device::kConsole;
      } else if (!n.device.empty()) {
        f.device = Device::kNull;
      } else {
        if (n.directory) return c.fail(dos_error::kAccessDenied);
        int flags = 0;
        if (fn == dos_fn::kOpen) {
          if (!n.exists) return c.fail(dos_error::kFileNotFound);
          if (access != dos_open::kRead && (hostAttributes(n.host) & dos_attr::kReadOnly))
            return c.fail(dos_error::kAccessDenied);
          flags = access == dos_open::kRead ? O_RDONLY : access == dos_open::kWrite ? O_WRONLY : O_RDWR;
        } else {
          // DOS knows no links: a link planted at the name is never written through. A new
          // name is made exclusively, so a file that appears meanwhile is not emptied.
          const uint16_t taken = fn == dos_fn::kCreateNew ? dos_error::kFileExists : dos_error::kAccessDenied;
          // CreateNew refuses any existing name, Create one that is a link; with O_NOFOLLOW the
          // open also fails on a link appearing at the name meanwhile.
          if (n.exists && (fn == dos_fn::kCreateNew || isLink(n.host))) return c.fail(taken);
          if (n.exists && (hostAttributes(n.host) & dos_attr::kReadOnly)) return c.fail(dos_error::kAccessDenied);
          // An existing file is truncated; a new one is created exclusively.
          flags = O_RDWR | O_CREAT | O_NOFOLLOW | (n.exists ? O_TRUNC : O_EXCL);
        }
        // CX's read-only bit gives a created file mode 0444.
        const mode_t mode = (fn != dos_fn::kOpen && (r.cx & dos_attr::kReadOnly)) ? 0444 : 0666;
        f.fd = ::open(n.host.c_str(), flags | O_CLOEXEC, mode);
        if (f.fd < 0) {
          const int e = errno;
          // EEXIST means the file appeared after resolve: Create reports access denied, CreateNew
          // file exists.
          if (e == EEXIST && fn == dos_fn::kCreate) return c.fail(dos_error::kAccessDenied);
          return c.fail(e == EEXIST ? dos_error::kFileExists : errnoToDos(e));
        }
      }
      const int fd = f.fd;
      // newHandle takes its own copy; fd is kept here so a failure can close it.
      auto handle = c.newHandle(f);
      if (!handle) {
        if (fd >= 0) ::close(fd);
        return c.fail(dos_error::kTooManyOpenFiles);
      }
      c.ok(*handle);
      break;
    }
    case dos_fn::kClose: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      c.release(*f);
      // Only the current PSP's slot is cleared; an entry shared with other PSPs stays open there.
      mem.write8(c.handleSlot(current_psp_, r.bx), kUnusedHandle);
      c.ok(r.ax);
      break;
    }
    case dos_fn::kRead: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      if (f->access == dos_open::kWrite) return c.fail(dos_error::kAccessDenied);
      uint16_t want = r.cx;
      if (transfer_limit) want = std::min(want, *transfer_limit);
      // The null device returns no bytes.
      if (f->device == Device::kNull) return c.ok(0);
      if (f->device == Device::kConsole) {
        std::string line;
        // Console reads gather a line until Enter or want characters, dropping extended keys;
        // Enter adds and echoes CR LF, and the result is cut to want, so with CX 1 Enter gives
        // only CR.
        while (line.size() < want) {
          const uint8_t ch = consoleIn(c);
          if (ch == 0) {
            dropScanCode(c);
            continue;
          }
          if (ch == 0x0D) {
            line += "\r\n";
            consoleOut(c, "\r\n");
            break;
          }
          line.push_back(static_cast<char>(ch));
          consoleOut(c, std::string(1, static_cast<char>(ch)));
        }
        line.resize(std::min<size_t>(line.size(), want));
        mem.write(r.dsDx(), std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
        return c.ok(static_cast<uint16_t>(line.size()));
      }
      diskTransfer(c);
      // The file's bytes go straight into the caller's buffer (in two pieces where it wraps
      // round the top of memory).
      size_t got = 0;
      // Reads until want bytes or end of file. Each span runs at most to the top of memory, the
      // next starting again at address 0; EINTR retries.
      while (got < want) {
        const uint32_t at = (r.dsDx().linear() + got) % Memory::kSize;
        const FarPtr to{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 0xF)};
        const std::span<uint8_t> into = mem.span(to, want - got);
        const ssize_t n = ::read(f->fd, into.data(), into.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return c.fail(dos_error::kReadFault);
        if (n == 0) break;
        got += static_cast<size_t>(n);
      }
      c.ok(static_cast<uint16_t>(got));
      break;
    }
    case dos_fn::kWrite: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      if (f->access == dos_open::kRead) return c.fail(dos_error::kAccessDenied);
      uint16_t want = r.cx;
      if (transfer_limit) want = std::min(want, *transfer_limit);
      // The bytes are copied out of emulated memory first; console writes print them and null
      // writes only count them.
      std::vector<uint8_t> buffer = mem.bytes(r.dsDx(), want);
      if (f->device == Device::kNull) return c.ok(want);
      if (f->device == Device::kConsole) {
        consoleOut(c, std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
        return c.ok(want);
      }
      diskTransfer(c);
      if (r.cx == 0) {  // a write of nothing cuts the file at the current position
        const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(f->fd, at) != 0) return c.fail(dos_error::kAccessDenied);
        return c.ok(0);
      }
      size_t put = 0;
      // Short writes carry on; a full disk returns the count written so far without carry, any
      // other error is a write fault.
      while (put < want) {
        const ssize_t n = ::write(f->fd, buffer.data() + put, want - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOSPC) break;  // a full disk writes what fits and reports the count
        if (n < 0) return c.fail(dos_error::kWriteFault);
        put += static_cast<size_t>(n);
      }
      c.ok(static_cast<uint16_t>(put));
      break;
    }
    case dos_fn::kDelete: {
      ResolvedName n = I.fs.resolve(mem.readAsciiz(r.dsDx()));
      if (n.error) return c.fail(n.error);
      // Devices cannot be deleted and report file not found.
      if (!n.device.empty() || !n.exists) return c.fail(dos_error::kFileNotFound);
      // A link goes itself, never what it points to; only files and links go at all.
      struct stat st {};
      if (::lstat(n.host.c_str(), &st) != 0) return c.fail(errnoToDos(errno));
      // A link is always removed itself; otherwise only a regular file without the read-only
      // attribute goes.
      if (!S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || (hostAttributes(n.host) & dos_attr::kReadOnly)))
        return c.fail(dos_error::kAccessDenied);
      if (::unlink(n.host.c_str()) != 0) return c.fail(errnoToDos(errno));
      c.ok(r.ax);
      break;
    }
    case dos_fn::kSeek: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      // A device always reports position 0 in DX:AX.
      if (f->fd < 0) {
        r.dx = 0;
        return c.ok(0);
      }
      if (r.al() > dos_seek::kFromEnd) return c.fail(dos_error::kInvalidFunction);
      // CX:DX is the offset, unsigned from the start and signed from the current position or end,
      // so FFFFh:FFFFh from the end is one byte before it.
      const int32_t offset = static_cast<int32_t>((uint32_t{r.cx} << 16) | r.dx);
      const int whence = r.al() == dos_seek::kFromStart ? SEEK_SET : r.al() == dos_seek::kFromCurrent ? SEEK_CUR : SEEK_END;
      const off_t at = ::lseek(f->fd, r.al() == dos_seek::kFromStart ? off_t{static_cast<uint32_t>(offset)} : off_t{offset}, whence);
      if (at < 0) return c.fail(dos_error::kInvalidFunction);
      // The new position returns in DX:AX, high word in DX.
      r.dx = static_cast<uint16_t>(static_cast<uint64_t>(at) >> 16);
      c.ok(static_cast<uint16_t>(at));
      break;
    }
    case dos_fn::kAttributes: {
      ResolvedName n = I.fs.resolve(mem.readAsciiz(r.dsDx()));
      if (n.error) return c.fail(n.error);
      if (!n.exists) return c.fail(dos_error::kFileNotFound);
      // AL 0 returns the attributes in CX and AX; any other AL sets them, and only the read-only
      // bit acts.
      if (r.al() == 0) {
        r.cx = hostAttributes(n.host);
        return c.ok(r.cx);
      }
      std::error_code ec;
      auto perms = std::filesystem::status(n.host, ec).permissions();
      using std::filesystem::perms;
      // Setting read-only removes every write bit; clearing it adds the owner's write bit alone.
      perms = (r.cx & dos_attr::kReadOnly) ? (perms & ~(perms::owner_write | perms::group_write | perms::others_write))
                                          : (perms | perms::owner_write);
      std::filesystem::permissions(n.host, perms, ec);
      if (ec) return c.fail(dos_error::kAccessDenied);
      c.ok(r.ax);
      break;
    }
    case dos_fn::kIoctl: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      if (r.al() != 0) return c.fail(dos_error::kInvalidFunction);
      // Only AL 00h: devices report kDeviceInfoConsole, files the current drive number.
      r.dx = f->device != Device::kNone ? kDeviceInfoConsole : static_cast<uint16_t>(I.fs.currentDrive());
      c.ok(r.dx);
      break;
    }
    case dos_fn::kCurrentDir: {
      // DL 0 is the current drive; otherwise DL counts from 1 for A.
      const int drive = r.dl() == 0 ? I.fs.currentDrive() : r.dl() - 1;
      if (!I.fs.hasDrive(drive)) return c.fail(dos_error::kInvalidDrive);
      mem.writeAsciiz(r.dsSi(), I.fs.currentDirectory(drive));
      c.ok(0x0100);
      break;
    }
    case dos_fn::kAllocate: {
      uint16_t largest = 0;
      // Blocks from this call belong to the current PSP; on failure BX gets the largest room.
      auto seg = allocate(I, r.bx, current_psp_, &largest);
      if (!seg) {
        r.bx = largest;
        return c.fail(dos_error::kInsufficientMemory);
      }
      c.ok(*seg);
      break;
    }
    case dos_fn::kFree: {
      // Any block starting at ES is freed, whoever owns it.
      auto it = std::find_if(I.blocks.begin(), I.blocks.end(), [&](const Block& b) { return b.seg == r.es; });
      if (it == I.blocks.end()) return c.fail(dos_error::kInvalidBlock);
      freeBlockAt(m_, I, static_cast<size_t>(it - I.blocks.begin()));
      c.ok(r.ax);
      break;
    }
    case dos_fn::kResize: {
      uint16_t largest = 0;
      // On failure BX receives the most paragraphs the block can reach.
      const uint16_t e = resizeBlock(m_, I, r.es, r.bx, &largest);
      if (e) {
        r.bx = largest;
        return c.fail(e);
      }
      c.ok(r.ax);
      break;
    }
    case dos_fn::kExec: {
      // Only AL 00h, load and run, is served.
      if (r.al() != 0) return c.fail(dos_error::kInvalidFunction);
      std::string name = mem.readAsciiz(r.dsDx());
      // The program is found by its bare name with path and extension removed, so A:\X\TOOL.COM
      // looks up TOOL.
      const size_t slash = name.find_last_of("\\/:");
      if (slash != std::string::npos) name = name.substr(slash + 1);
      name = name.substr(0, name.find('.'));
      const Program* program = m_.findProgram(name);
      if (!program) return c.fail(dos_error::kFileNotFound);
      // ES:BX points at the parameter block, whose far pointer at offset 2 gives the command tail:
      // a count byte, then the text.
      const FarPtr tail_at = mem.readFar(r.esBx() + 2);
      const uint8_t tail_len = std::min<uint8_t>(mem.read8(tail_at), 126);
      std::string tail(tail_len, '\0');
      for (uint8_t i = 0; i < tail_len; ++i) tail[i] = static_cast<char>(mem.read8(tail_at + static_cast<uint16_t>(1 + i)));
      const Program copy = *program;
      // The child runs outside DOS, as after a real EXEC.
      const uint8_t saved_indos = mem.read8(inDosFlag());
      // InDOS is zeroed while the child runs and restored afterwards.
      mem.write8(inDosFlag(), 0);
      ExitStatus st = exec(copy, tail);
      mem.write8(inDosFlag(), saved_indos);
      if (st.dos_error) return c.fail(st.dos_error);
      c.ok(0);
      break;
    }
    // terminate throws; control never reaches the next case.
    case dos_fn::kTerminate:
      terminate(r.al(), false, 0);
    // Reading the code clears it, so a second read gives 0.
    case dos_fn::kReturnCode:
      r.ax = I.last_return;
      I.last_return = 0;
      r.setCarry(false);
      break;
    case dos_fn::kFindFirst:
    case dos_fn::kFindNext: {
      const FarPtr dta = dta_;
      if (fn == dos_fn::kFindFirst) {
        std::string pattern = mem.readAsciiz(r.dsDx());
        const size_t slash = pattern.find_last_of("\\/:");
        std::string dir = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
        std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
        if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
        ResolvedName folder = I.fs.resolve(dir.empty() ? "." : dir);
        if (folder.error || !folder.directory) return c.fail(dos_error::kPathNotFound);
        Search s;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(folder.host, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
          std::string entry = it->path().filename().string();
          std::string up = entry;
          for (char& ch : up) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch;
          const size_t dot = up.find('.');
          // Only 8.3 names are listed: at most one dot, none leading.
          const bool short_name = (dot == std::string::npos ? up.size() <= 8 : dot <= 8 && up.size() - dot - 1 <= 3 && up.find('.', dot + 1) == std::string::npos) && !up.empty() && up[0] != '.';
          if (!short_name) continue;
          const uint8_t attr = hostAttributes(it->path());
          // Folders are listed only when CX asks for the directory attribute.
          if ((attr & dos_attr::kDirectory) && !(r.cx & dos_attr::kDirectory)) continue;
          if (!matchesPattern(up, mask)) continue;
          s.entries.emplace_back(up, it->path());
        }
        std::sort(s.entries.begin(), s.entries.end());
        if (s.entries.empty()) return c.fail(dos_error::kNoMoreFiles);
        I.searches.push_back(std::move(s));
        // The search's index is kept in the DTA's first word; find-next reads it from whatever DTA
        // is current.
        mem.write16(dta, static_cast<uint16_t>(I.searches.size() - 1));
      }
      // An unknown index or an exhausted search reports no more files; searches are never removed
      // from the list.
      const uint16_t id = mem.read16(dta);
      if (id >= I.searches.size() || I.searches[id].next >= I.searches[id].entries.size())
        return c.fail(dos_error::kNoMoreFiles);
      auto& [name, host] = I.searches[id].entries[I.searches[id].next++];
      std::error_code ec;
      const uint8_t attr = hostAttributes(host);
      const uintmax_t size = (attr & dos_attr::kDirectory) ? 0 : std::filesystem::file_size(host, ec);
      // Attribute at offset 21, time 0 at 22, a fixed date at 24, size at 26 and the name at 30,
      // zero-padded over 13 bytes. Folders report size 0, as does a size that could not be read.
      mem.write8(dta + 21, attr);
      mem.write16(dta + 22, 0);
      mem.write16(dta + 24, 0x21);  // 1-Jan-1980
      mem.write32(dta + 26, ec ? 0 : static_cast<uint32_t>(size));
      mem.fill(dta + 30, 13, 0);
      mem.writeAsciiz(dta + 30, name);
      c.ok(0);
      break;
    }
    case dos_fn::kSetPsp:
      // Sets the current PSP from BX without any check.
      current_psp_ = r.bx;
      break;
    case dos_fn::kGetPspOld:
    case dos_fn::kGetPsp:
      r.bx = current_psp_;
      break;
    // Both names must be on one drive, judged by the first character of their DOS names.
    case dos_fn::kRename: {
      ResolvedName from = I.fs.resolve(mem.readAsciiz(r.dsDx()));
      ResolvedName to = I.fs.resolve(mem.readAsciiz(r.esDi()));
      if (from.error) return c.fail(from.error);
      // A destination in a missing folder reports access denied.
      if (to.error) return c.fail(to.error == dos_error::kFileNotFound ? dos_error::kAccessDenied : to.error);
      if (!from.exists || !from.device.empty()) return c.fail(dos_error::kFileNotFound);
      if (from.dos[0] != to.dos[0]) return c.fail(dos_error::kNotSameDevice);
      const bool replacing = r.al() == dos_fn::kRenameReplacing;
      // An existing destination is replaced only with AL kRenameReplacing when neither name is a
      // folder, and a read-only one never.
      if (to.exists && !(replacing && !to.directory && !from.directory)) return c.fail(dos_error::kAccessDenied);
      if (to.exists && (hostAttributes(to.host) & dos_attr::kReadOnly)) return c.fail(dos_error::kAccessDenied);
      std::filesystem::path target = to.host;
      if (to.exists) {
        const uint16_t e = replacedFile(from.host, target);
        if (e) return c.fail(e);
      }
      if (::rename(from.host.c_str(), target.c_str()) != 0) return c.fail(errnoToDos(errno));
      // The destination's folder is synced after the rename; failures there are ignored.
      syncFolder(target.parent_path());
      c.ok(r.ax);
      break;
    }
    case dos_fn::kExtendedError:
      r.ax = I.ext_error;
      r.setBh(I.ext_class);
      r.setBl(I.ext_action);
      r.setCh(I.ext_locus);
      break;
    case dos_fn::kServer:
      // kSwappableArea returns the area at DS:SI with its sizes in CX and DX; kSetExtendedError
      // copies the error from the list at DS:DX, class and action from its second word and locus
      // from the high byte of the third.
      if (r.al() == dos_fn::kSwappableArea) {
        r.ds = swappableDataArea().seg;
        r.si = swappableDataArea().off;
        r.cx = kSdaSizeInDos;
        r.dx = kSdaSizeAlways;
        c.ok(r.ax);
      } else if (r.al() == dos_fn::kSetExtendedError) {
        const FarPtr list = r.dsDx();
        I.ext_error = mem.read16(list);
        const uint16_t bx = mem.read16(list + 2), cx = mem.read16(list + 4);
        I.ext_class = static_cast<uint8_t>(bx >> 8);
        I.ext_action = static_cast<uint8_t>(bx);
        I.ext_locus = static_cast<uint8_t>(cx >> 8);
        c.ok(r.ax);
      } else {
        c.fail(dos_error::kInvalidFunction);
      }
      break;
    case dos_fn::kTrueName: {
      ResolvedName n = I.fs.resolve(mem.readAsciiz(r.dsSi()));
      if (n.error) return c.fail(n.error);
      // The canonical DOS name, cut to 127 characters.
      mem.writeAsciiz(r.esDi(), n.dos.substr(0, 127));
      c.ok(0);
      break;
    }
    case dos_fn::kCommit: {
      OpenFile* f = c.file(r.bx);
      if (!f) return c.fail(dos_error::kInvalidHandle);
      // Device entries have no host file and succeed at once.
      if (f->fd >= 0 && ::fsync(f->fd) != 0) return c.fail(dos_error::kWriteFault);
      c.ok(r.ax);
      break;
    }
    default:
      // An unknown function fails with invalid function in AX and carry set.
      r.setAl(0);
      c.fail(dos_error::kInvalidFunction);
      break;
  }
}

}  // namespace pc
