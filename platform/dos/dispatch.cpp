// The DOS object: its start-up, and INT 21h dispatch with InDOS, the record of calls and the
// faults tests inject.
#include <algorithm>
#include <cctype>

#include "platform/core/interrupts.h"
#include "platform/dos/disk.h"
#include "platform/dos/exec.h"
#include "platform/dos/functions.h"
#include "platform/dos/handles.h"
#include "platform/dos/state.h"
#include "platform/machine/host.h"
#include "platform/machine/process_control.h"

namespace pc {
namespace {

// The swappable data area: critical-error byte first, InDOS byte next. DOS 2 has no such area
// and keeps its critical-error byte just behind InDOS instead.
constexpr uint16_t kSdaOffset = 0x0000;
constexpr uint16_t kSdaCriticalError = 0;
constexpr uint16_t kSdaInDos = 1;
constexpr uint16_t kDos2CriticalError = 2;
constexpr uint8_t kDos2 = 2;
constexpr uint16_t kDosDataBytes = 0x100;
// INT 24h: allowed answers in AH, answers in AL.
constexpr uint8_t kCriticalWrite = 0x01, kAllowFail = 0x08, kAllowRetry = 0x10, kAllowIgnore = 0x20;
constexpr uint8_t kAnswerIgnore = 0, kAnswerRetry = 1, kAnswerAbort = 2;
constexpr uint8_t kCriticalCodeGeneral = 0x0C;  // DI of INT 24h for errors below write-protect
// The standard handles of the first process: CON as input, output and error, then AUX, PRN.
constexpr std::array<uint8_t, 5> kStandardHandles = {0, 0, 0, 1, 2};

int versionNumber(uint16_t version) {
  return (version & 0xFF) * 100 + (version >> 8);
}

bool containsCaseBlind(std::string_view hay, std::string_view needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
  return it != hay.end();
}

// The file a call names or works on, as the record and the faults know it.
std::string subjectOf(Call& c, const DosFunction* f) {
  switch (f ? f->subject : Subject::kNothing) {
    case Subject::kNameAtDsDx:
      return c.mem().readAsciiz(c.r.dsDx());
    case Subject::kNameAtDsSi:
      return c.mem().readAsciiz(c.r.dsSi());
    case Subject::kHandleInBx: {
      const OpenFile* file = fileOfHandle(c, c.r.bx);
      return file ? file->name : std::string();
    }
    case Subject::kNothing:
      break;
  }
  return {};
}

// The next matching fault for this call, if any.
std::optional<DosFault> takeFault(std::vector<DosFault>& faults, uint8_t fn,
                                  const std::string& name) {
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
  Memory& mem = c.mem();
  const FarPtr crit = c.dos.criticalErrorFlag(), indos = c.dos.inDosFlag();
  const uint8_t saved_indos = mem.read8(indos);
  mem.write8(crit, 1);
  mem.write8(indos, saved_indos ? saved_indos - 1 : 0);
  Regs e;
  e.setAh(static_cast<uint8_t>((writing ? kCriticalWrite : 0) | kAllowFail | kAllowRetry |
                               kAllowIgnore));
  e.setAl(static_cast<uint8_t>(c.state.fs.currentDrive()));
  e.di =
      static_cast<uint16_t>(error >= dos_error::kWriteProtected ? error - dos_error::kWriteProtected
                                                                : kCriticalCodeGeneral);
  c.m.interrupt(irq::kCriticalError, e);
  mem.write8(indos, saved_indos);
  mem.write8(crit, 0);
  return e.al();
}

// Raises InDOS for the length of a call (also when the call unwinds, as terminate does).
class InDosCount {
 public:
  InDosCount(Memory& mem, FarPtr at, bool counted) : mem_(mem), at_(at), counted_(counted) {
    if (counted_) mem_.write8(at_, static_cast<uint8_t>(mem_.read8(at_) + 1));
  }
  ~InDosCount() {
    if (counted_ && mem_.read8(at_)) mem_.write8(at_, static_cast<uint8_t>(mem_.read8(at_) - 1));
  }
  InDosCount(const InDosCount&) = delete;
  InDosCount& operator=(const InDosCount&) = delete;

 private:
  Memory& mem_;
  FarPtr at_;
  bool counted_;
};

// The calls after which every file on the drives is whole and in place.
bool changesFiles(uint8_t fn) {
  return fn == dos_fn::kClose || fn == dos_fn::kRename || fn == dos_fn::kDelete ||
         fn == dos_fn::kMakeDir || fn == dos_fn::kRemoveDir;
}

}  // namespace

Dos::Dos(Machine& m) : m_(m), impl_(std::make_unique<Impl>(m)) {
  Impl& I = *impl_;
  I.fs.mapDrive('C', m.config().drive_c);
  I.fs.setCurrentDrive(2);
  if (m.config().cwd != "\\" && !m.config().cwd.empty())
    start_folder_error_ = I.fs.changeDirectory(m.config().cwd);
  m.memory().fill({kDosDataSegment, 0}, kDosDataBytes, 0);
  I.files.push_back(
      {.device = Device::kConsole, .name = "CON", .access = dos_open::kReadWrite, .refs = 3});
  I.files.push_back(
      {.device = Device::kNull, .name = "AUX", .access = dos_open::kReadWrite, .refs = 1});
  I.files.push_back(
      {.device = Device::kNull, .name = "PRN", .access = dos_open::kReadWrite, .refs = 1});
  // The shell that every program descends from: a PSP that owns the standard handles.
  const uint16_t psp = *I.arena.allocate(psp::kSize / 16, kFirstProgramSegment);
  PspSetup root{.parent = psp, .top = static_cast<uint16_t>(psp + psp::kSize / 16)};
  root.handles.fill(kUnusedHandle);
  std::copy(kStandardHandles.begin(), kStandardHandles.end(), root.handles.begin());
  buildPsp(m, psp, root);
  current_psp_ = psp;
  dta_ = {psp, psp::kCommandTail};
  installAbsoluteDisk(m);
}

Dos::~Dos() = default;

FarPtr Dos::swappableDataArea() const {
  return {kDosDataSegment, kSdaOffset};
}
FarPtr Dos::criticalErrorFlag() const {
  const bool dos2 = static_cast<uint8_t>(m_.config().dos_version) == kDos2;
  return swappableDataArea() + (dos2 ? kDos2CriticalError : kSdaCriticalError);
}
FarPtr Dos::inDosFlag() const {
  return swappableDataArea() + kSdaInDos;
}

void Dos::mapDrive(char letter, std::filesystem::path folder) {
  impl_->fs.mapDrive(letter, std::move(folder));
}

void Dos::mapCurrentDrive(char letter, std::filesystem::path folder) {
  impl_->fs.mapDrive(letter, std::move(folder));
  impl_->fs.setCurrentDrive(std::toupper(static_cast<unsigned char>(letter)) - 'A');
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view dos_path) const {
  const ResolvedName r = impl_->fs.resolve(dos_path);
  if (r.error || !r.device.empty()) return std::nullopt;
  return r.host;
}

uint16_t Dos::openFileCount() const {
  return static_cast<uint16_t>(std::count_if(impl_->files.begin(), impl_->files.end(),
                                             [](const OpenFile& f) { return f.refs > 0; }));
}

void Dos::appendStandardOutput(std::string_view bytes) {
  stdout_.append(bytes);
}

void Dos::service(Regs& r) {
  m_.enableInterrupts();
  Call c(m_, *this, *impl_, r);
  const uint8_t fn = r.ah();
  const DosFunction* f = findDosFunction(fn);
  const InDosCount in_dos(m_.memory(), inDosFlag(), !f || f->counts_in_dos);
  if (f && versionNumber(m_.config().dos_version) < f->first_version) {
    r.setAl(0);
    return;
  }

  if (recording_) {
    std::string name = subjectOf(c, f);
    const bool transfer = fn == dos_fn::kRead || fn == dos_fn::kWrite;
    if (!name.empty()) recorded_.push_back({fn, std::move(name), transfer ? r.cx : uint16_t{0}});
  }
  impl_->fs.failFolderReads(folder_read_error_);
  if (!faults_.empty()) {
    const std::string name = subjectOf(c, f);
    for (auto fault = takeFault(faults_, fn, name); fault; fault = takeFault(faults_, fn, name)) {
      if (fault->critical) {
        const uint8_t answer = raiseCriticalError(c, fault->error, fn == dos_fn::kWrite);
        if (answer == kAnswerIgnore) break;
        if (answer == kAnswerRetry) continue;
        if (answer == kAnswerAbort) terminate(0, false, 0);
        return c.fail(m_.config().dos_version >= 3 ? dos_error::kFailOnInt24 : fault->error);
      }
      if (fault->transfer) {
        c.transfer_limit = fault->transfer;
        break;
      }
      if (fault->folder_reads) {
        impl_->fs.failFolderReads(fault->error);
        break;
      }
      return c.fail(fault->error);
    }
  }

  if (!f) {
    r.setAl(0);
    return c.fail(dos_error::kInvalidFunction);
  }
  f->handler(c);
  if (changesFiles(fn) && !r.carry()) m_.host().filesChanged();
  impl_->fs.failFolderReads(folder_read_error_);
}

}  // namespace pc
