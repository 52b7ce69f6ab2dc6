#include "capture/program.h"

#include <limits>
#include <optional>
#include <string>

#include "capture/command_line.h"
#include "capture/messages.h"
#include "capture/resident.h"
#include "capture/settings.h"
#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/services/dos_calls.h"

namespace oxcatch {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;
constexpr uint8_t kDefaultDrive = 0;
constexpr size_t kMaxCurrentDirectory = 65;
constexpr uint32_t kParagraph = 16;

// False, changing nothing, when the record cannot hold the whole directory.
bool setSaveDirectory(SettingsRecord& record, std::string_view directory) {
  if (directory.size() > field::kMaxSaveDirectory) return false;
  record.setSaveDirectory(directory);
  return true;
}

// One start of the program: everything it needs lives here, for this run only.
class Start {
 public:
  explicit Start(pc::Process& p)
      : p_(p),
        m_(p.machine()),
        dos_(m_, scratch(p), layout::kScratchBytes),
        own_(m_.memory(), {p.image().seg, layout::kSignature}) {}

  int run();

 private:
  static pc::FarPtr scratch(pc::Process& p) { return {p.image().seg, layout::kScratch}; }
  void say(std::string_view bytes) { dos_.writeStandardOutput(bytes); }
  std::optional<pc::FarPtr> findResident();
  std::string currentDirectory();
  void applyTime(SettingsRecord& record, uint8_t capture_mode, uint32_t ticks);
  int unload(const std::optional<pc::FarPtr>& resident);
  [[noreturn]] void installAndStay(bool min_mode);

  pc::Process& p_;
  pc::Machine& m_;
  pc::DosCalls dos_;
  SettingsRecord own_;
};

int Start::run() {
  own_.initialise();
  say(text::banner());
  const CommandLine command = readCommandLine(p_.commandTail());
  if (command.ending == Ending::kHelp) {
    say(text::helpText());
    return kExitRefused;
  }
  const std::optional<pc::FarPtr> resident = findResident();
  SettingsRecord record = resident ? SettingsRecord(m_.memory(), *resident) : own_;
  // A save directory the record cannot hold whole is refused, never cut into another one; a
  // later /DIR takes the place of the current directory.
  bool directory_fits = resident || setSaveDirectory(record, currentDirectory());
  if (command.heldNoOption() && resident) {
    say(text::kAlreadyInstalled);
    return kExitRefused;
  }

  bool min_mode = false;
  for (const Action& a : command.actions) {
    switch (a.kind) {
      case Action::Kind::kUnload:
        return unload(resident);
      case Action::Kind::kReset:
        record.clearReserved();
        record.resetCounter();
        break;
      case Action::Kind::kKey:
        record.setMode(mode::kHotKey);
        record.setKeyMask(a.key_mask);
        break;
      case Action::Kind::kSingle:
        applyTime(record, mode::kSingle, a.ticks);
        break;
      case Action::Kind::kInterval:
        applyTime(record, mode::kInterval, a.ticks);
        break;
      case Action::Kind::kDir:
        directory_fits = !a.directory_cut && setSaveDirectory(record, a.directory);
        break;
      case Action::Kind::kFormat:
        record.setFormatCode(a.format);
        break;
      case Action::Kind::kMinMode:
        if (resident) {
          say(text::kMinModeNotInstalling);
          return kExitDone;
        }
        min_mode = true;
        break;
    }
  }
  if (command.ending == Ending::kUnknownWord) {
    say(text::unknownWord(command.word));
    return kExitRefused;
  }
  if (command.ending == Ending::kBadTime) {
    say(text::kBadTime);
    return kExitRefused;
  }
  if (!directory_fits) {
    say(text::kDirectoryTooLong);
    return kExitRefused;
  }

  say(text::statusReport(record.mode(), record.keyMask(), record.formatCode()));
  if (resident) {
    say(text::kUpdated);
    return kExitDone;
  }
  installAndStay(min_mode);
}

std::optional<pc::FarPtr> Start::findResident() {
  pc::Regs r;
  r.ax = request::kIdentify;
  r.es = 0;
  r.di = 0;
  m_.interrupt(pc::irq::kTimeOfDay, r);
  const pc::FarPtr answer = r.esDi();
  if (answer.isNull()) return std::nullopt;
  const auto signature = residentSignature();
  const auto found = m_.memory().bytes(answer, kSignatureBytes);
  if (!std::equal(signature.begin(), signature.end(), found.begin(), found.end())) {
    return std::nullopt;
  }
  return answer;
}

std::string Start::currentDirectory() {
  std::string directory;
  directory += static_cast<char>('A' + dos_.currentDrive());
  directory += ":\\";
  std::string path;
  dos_.currentDirectory(kDefaultDrive, path);
  path = path.substr(0, std::min(path.find('\0'), kMaxCurrentDirectory));
  return directory + path;
}

// The timer handler must never see a timed mode with an old due time, nor half a due time.
void Start::applyTime(SettingsRecord& record, uint8_t capture_mode, uint32_t ticks) {
  const bool enabled = m_.interruptsEnabled();
  m_.disableInterrupts();
  record.setInterval(static_cast<int32_t>(ticks));
  if (enabled) m_.enableInterrupts();
  m_.disableInterrupts();
  const uint64_t due = uint64_t{m_.memory().read32(pc::bda::at(pc::bda::kTickCount))} + ticks;
  record.setDueTime(
      static_cast<int32_t>(std::min<uint64_t>(due, std::numeric_limits<int32_t>::max())));
  if (enabled) m_.enableInterrupts();
  record.setMode(capture_mode);
}

int Start::unload(const std::optional<pc::FarPtr>& resident) {
  if (!resident) {
    say(text::kNotInstalled);
    return kExitRefused;
  }
  // DOS resumes here once the resident copy has ended; only the stack and the machine are
  // taken along, as the start's own frame may be gone by then.
  pc::Machine& m = m_;
  const pc::FarPtr saved_stack = m_.stackPointer();
  const pc::FarPtr scratch_area = scratch(p_);
  const pc::FarPtr continuation = p_.placeHandler([&m, saved_stack, scratch_area](pc::Regs&) {
    m.setStackPointer(saved_stack);
    pc::DosCalls dos(m, scratch_area, layout::kScratchBytes);
    dos.writeStandardOutput(text::kUnloaded);
    dos.terminate(kExitDone);
  });
  pc::Regs r;
  r.ax = request::kUnload;
  r.bx = continuation.seg;
  r.dx = continuation.off;
  m_.interrupt(pc::irq::kTimeOfDay, r);
  say(text::kCannotUnload);
  return kExitDone;
}

void Start::installAndStay(bool min_mode) {
  install(p_, min_mode);
  if (min_mode) say(text::kMinModeSelected);
  say(text::kInstalled);
  // The PSP, the handlers' code and the image (data, then the stack at its top). The DOS
  // transfer area behind the image is not the program's and goes back to DOS.
  const uint32_t image_end = p_.image().linear() + p_.imageBytes();
  const uint32_t own_start = pc::FarPtr{p_.psp(), 0}.linear();
  dos_.keepResident(kExitDone,
                    static_cast<uint16_t>((image_end - own_start + kParagraph - 1) / kParagraph));
}

}  // namespace
}  // namespace oxcatch

pc::Program oxcatchProgram() {
  pc::Program program;
  program.name = oxcatch::kProgramName;
  program.image_bytes = oxcatch::layout::kImageBytes;
  program.main = [](pc::Process& p) { return oxcatch::Start(p).run(); };
  return program;
}
