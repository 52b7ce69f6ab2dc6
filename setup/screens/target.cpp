#include "setup/screens/target.h"

#include <string>

#include "platform/dos.h"

namespace oxsetup {
namespace {

constexpr size_t kAnswerLength = 255;
constexpr uint32_t kLoadingPauseMs = 50;

// The open executable through DOS.
class DosTargetFile : public TargetFile {
 public:
  DosTargetFile(pc::DosCalls& dos, uint16_t handle) : dos_(dos), handle_(handle) {}
  bool seek(uint32_t position) override {
    return dos_.seek(handle_, static_cast<int32_t>(position), pc::dos_seek::kFromStart).has_value();
  }
  bool read(std::span<uint8_t> out) override {
    uint32_t moved = 0;
    return dos_.read(handle_, out, moved).ok && moved == out.size();
  }
  bool write(std::span<const uint8_t> in) override {
    uint32_t moved = 0;
    return dos_.write(handle_, in, moved).ok && moved == in.size();
  }

 private:
  pc::DosCalls& dos_;
  uint16_t handle_;
};

[[noreturn]] void fail(SetupState& s, AreaFailure failure) {
  // A file that is not the supported editor's is closed before the message.
  if (failure == AreaFailure::kVersion) closeTarget(s);
  const std::string message = failureMessage(failure);
  s.console.writeLine(message);
  s.process.exitFailed(message.substr(message.find_first_not_of("\r\n")));
}

}  // namespace

void openTarget(SetupState& s) {
  const std::string version = versionText();
  s.helpers->writeMarked("Ornatex Configuration Utility.\r\nFor use with Ornatex version ~" +
                         version.substr(0, 3) + "~ only.\r\n\nModify file [~" +
                         std::string(kDefaultTargetName) + "~]: ");
  const std::string answer = s.console.readLine(kAnswerLength);
  const std::optional<std::string> name = targetFileName(answer);
  if (!name) {
    s.console.writeLine("\r\nMust be a .EXE program file.");
    s.process.exitFailed("Must be a .EXE program file.");
  }
  const pc::DosResult opened = s.dos.open(*name, pc::dos_open::kReadWrite);
  if (!opened.ok) {
    s.console.writeLine("\r\nFile not found.");
    s.process.exitFailed("File not found: " + *name);
  }
  s.target_handle = opened.value;
}

void locateTarget(SetupState& s) {
  s.console.clearScreen();
  s.console.gotoXY(1, 1);
  s.console.write("Locating configuration area...");
  DosTargetFile file(s.dos, *s.target_handle);
  if (AreaFailure f = locateArea(file, s.where); f != AreaFailure::kNone) fail(s, f);
}

void loadTarget(SetupState& s) {
  s.console.write("\r\nLoading configuration data...");
  s.console.delay(kLoadingPauseMs);
  DosTargetFile file(s.dos, *s.target_handle);
  if (AreaFailure f = loadConfiguration(file, s.where, s.config); f != AreaFailure::kNone) {
    fail(s, f);
  }
}

void saveTarget(SetupState& s) {
  DosTargetFile file(s.dos, *s.target_handle);
  if (AreaFailure f = saveConfiguration(file, s.where, s.config); f != AreaFailure::kNone) {
    fail(s, f);
  }
}

void closeTarget(SetupState& s) {
  if (!s.target_handle) return;
  s.dos.close(*s.target_handle);
  s.target_handle.reset();
}

}  // namespace oxsetup
