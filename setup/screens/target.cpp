#include "setup/screens/target.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace oxsetup {
namespace {

constexpr size_t kAnswerLength = 255;
constexpr uint32_t kLoadingPauseMs = 50;
// The copy a save writes: beside the executable, so that it can take its name in one step.
constexpr std::string_view kTempExtension = ".$$$";
constexpr size_t kCopyPiece = 0x8000;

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

// The executable's bytes into the new copy, all of them: a read that brings fewer bytes than
// the size promised is a failure, never the end of the file.
AreaFailure copyTarget(pc::DosCalls& dos, uint16_t from, uint16_t to) {
  const std::optional<uint32_t> size = dos.seek(from, 0, pc::dos_seek::kFromEnd);
  if (!size || !dos.seek(from, 0, pc::dos_seek::kFromStart)) return AreaFailure::kSeek;
  std::vector<uint8_t> piece(kCopyPiece);
  for (uint32_t left = *size; left > 0;) {
    const std::span<uint8_t> part(piece.data(), std::min<uint32_t>(left, kCopyPiece));
    uint32_t moved = 0;
    if (!dos.read(from, part, moved).ok || moved != part.size()) return AreaFailure::kWrite;
    if (!dos.write(to, part, moved).ok || moved != part.size()) return AreaFailure::kWrite;
    left -= static_cast<uint32_t>(part.size());
  }
  return AreaFailure::kNone;
}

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
  s.target_name = *name;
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

// The record and the block lie apart in the file: written in place, a failure or a stop between
// them would leave an executable whose halves disagree. The save goes into a whole copy that
// then takes the executable's name in one step (keeping its mode and owner), so the file is
// always wholly old or wholly new.
void saveTarget(SetupState& s) {
  const std::string temp = s.target_name.substr(0, s.target_name.size() - kExeExtension.size()) +
                           std::string(kTempExtension);
  s.dos.remove(temp);  // a stale copy (or a link planted there) goes, and is never written through
  const pc::DosResult created = s.dos.create(temp);
  if (!created.ok) fail(s, AreaFailure::kWrite);
  const uint16_t copy = created.value;
  AreaFailure f = copyTarget(s.dos, *s.target_handle, copy);
  if (f == AreaFailure::kNone) {
    DosTargetFile file(s.dos, copy);
    f = saveConfiguration(file, s.where, s.config);
  }
  if (f == AreaFailure::kNone && !s.dos.commit(copy).ok) f = AreaFailure::kWrite;
  const bool closed = s.dos.close(copy).ok;
  if (f == AreaFailure::kNone && !closed) f = AreaFailure::kWrite;
  if (f == AreaFailure::kNone) {
    closeTarget(s);
    if (!s.dos.renameReplacing(temp, s.target_name).ok) f = AreaFailure::kWrite;
  }
  if (f != AreaFailure::kNone) {
    s.dos.remove(temp);
    fail(s, f);
  }
}

void closeTarget(SetupState& s) {
  if (!s.target_handle) return;
  s.dos.close(*s.target_handle);
  s.target_handle.reset();
}

}  // namespace oxsetup
