#include "platform/dos/folders.h"

#include "platform/dos/handles.h"
#include "platform/dos/state.h"

namespace pc {
namespace {

constexpr uint8_t kDrivesReported = 26;        // AL of 0Eh: the last drive letter is Z
constexpr uint8_t kGetAttributes = 0;          // AL of 43h
constexpr uint16_t kCurrentFolderAx = 0x0100;  // AX of 47h, as DOS leaves it
constexpr size_t kMaxFullName = 127;           // 60h fills 128 bytes

ResolvedName nameAt(Call& c, FarPtr at) {
  return c.state.fs.resolve(c.mem().readAsciiz(at));
}

// The one full name of a file, whatever name reached it: DOS knows no links, so the name is
// that of the file behind every host link and linked folder, and a file open in the machine
// (under a hard link, a link, another drive's name) answers with the name it was opened by.
// Two names of one file then always expand alike.
std::string fullName(Call& c, const ResolvedName& n) {
  if (!n.device.empty()) return n.dos;
  if (const std::optional<HostIdentity> id = hostIdentity(n.host)) {
    for (const OpenFile& f : c.state.files) {
      if (f.refs > 0 && f.device == Device::kNone && f.host.identity() == id) return f.name;
    }
  }
  const std::optional<std::filesystem::path> real = hostRealPath(n.host);
  const std::optional<std::string> name = real ? c.state.fs.dosNameOf(*real) : std::nullopt;
  return name ? *name : n.dos;
}

}  // namespace

void selectDrive(Call& c) {
  if (c.state.fs.hasDrive(c.r.dl())) c.state.fs.setCurrentDrive(c.r.dl());
  c.r.setAl(kDrivesReported);
}

void currentDrive(Call& c) {
  c.r.setAl(static_cast<uint8_t>(c.state.fs.currentDrive()));
}

void makeFolder(Call& c) {
  const ResolvedName n = nameAt(c, c.r.dsDx());
  if (n.error) return c.fail(dos_error::kPathNotFound);
  if (n.exists) return c.fail(dos_error::kAccessDenied);
  if (const uint16_t e = makeHostFolder(n.host)) return c.fail(e);
  c.ok(c.r.ax);
}

void removeFolder(Call& c) {
  const ResolvedName n = nameAt(c, c.r.dsDx());
  if (n.error) return c.fail(dos_error::kPathNotFound);
  if (!n.exists || !n.directory) return c.fail(dos_error::kPathNotFound);
  if (const uint16_t e = removeHostFolder(n.host)) return c.fail(e);
  c.ok(c.r.ax);
}

void changeFolder(Call& c) {
  if (const uint16_t e = c.state.fs.changeDirectory(c.mem().readAsciiz(c.r.dsDx())))
    return c.fail(e);
  c.ok(c.r.ax);
}

void deleteFile(Call& c) {
  const ResolvedName n = nameAt(c, c.r.dsDx());
  if (n.error) return c.fail(n.error);
  if (!n.device.empty() || !n.exists) return c.fail(dos_error::kFileNotFound);
  const HostLock lock = openInMachine(c.state, n.host) ? HostLock::kHeldHere : HostLock::kRespected;
  if (const uint16_t e = removeHostFile(n.host, lock)) return c.fail(e);
  c.ok(c.r.ax);
}

void fileAttributes(Call& c) {
  Regs& r = c.r;
  const ResolvedName n = nameAt(c, r.dsDx());
  if (n.error) return c.fail(n.error);
  if (!n.exists) return c.fail(dos_error::kFileNotFound);
  if (r.al() == kGetAttributes) {
    r.cx = hostAttributes(n.host);
    return c.ok(r.cx);
  }
  if (!setHostReadOnly(n.host, r.cx & dos_attr::kReadOnly)) return c.fail(dos_error::kAccessDenied);
  c.ok(r.ax);
}

void currentFolder(Call& c) {
  const int drive = c.r.dl() == 0 ? c.state.fs.currentDrive() : c.r.dl() - 1;
  if (!c.state.fs.hasDrive(drive)) return c.fail(dos_error::kInvalidDrive);
  c.mem().writeAsciiz(c.r.dsSi(), c.state.fs.currentDirectory(drive));
  c.ok(kCurrentFolderAx);
}

void renameFile(Call& c) {
  Regs& r = c.r;
  const ResolvedName from = nameAt(c, r.dsDx());
  const ResolvedName to = nameAt(c, r.esDi());
  if (from.error) return c.fail(from.error);
  if (to.error)
    return c.fail(to.error == dos_error::kFileNotFound ? dos_error::kAccessDenied : to.error);
  if (!from.exists || !from.device.empty()) return c.fail(dos_error::kFileNotFound);
  if (from.dos[0] != to.dos[0]) return c.fail(dos_error::kNotSameDevice);
  const bool replacing = r.al() == dos_fn::kRenameReplacing;
  if (to.exists && !(replacing && !to.directory && !from.directory))
    return c.fail(dos_error::kAccessDenied);
  if (to.exists && (hostAttributes(to.host) & dos_attr::kReadOnly))
    return c.fail(dos_error::kAccessDenied);
  const uint16_t e =
      to.exists ? replaceHostFile(from.host, to.host) : renameHostFile(from.host, to.host);
  if (e) return c.fail(e);
  c.ok(r.ax);
}

void trueName(Call& c) {
  const ResolvedName n = nameAt(c, c.r.dsSi());
  if (n.error) return c.fail(n.error);
  c.mem().writeAsciiz(c.r.esDi(), fullName(c, n).substr(0, kMaxFullName));
  c.ok(0);
}

}  // namespace pc
