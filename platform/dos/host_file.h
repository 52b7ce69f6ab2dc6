// The host's files as DOS reaches them: every call DOS makes on the host file system stands
// here, and here alone a host error becomes a DOS error. DOS knows no links, so nothing here
// creates, empties, replaces or removes through a link at the name it is given.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pc {

enum class HostAccess : uint8_t { kRead, kWrite, kReadWrite };
enum class HostSeek : uint8_t { kFromStart, kFromCurrent, kFromEnd };
// Whether a lock on a file stops its removal or emptying: not when the caller itself holds it
// (the machine has the file open), as DOS without sharing allows.
enum class HostLock : uint8_t { kRespected, kHeldHere };

// What makes a host file the same file under every name that reaches it (links, hard links,
// linked folders): its device and inode.
struct HostIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const HostIdentity&) const = default;
};

// An open host file, closed when dropped. Failures give a DOS error code.
class HostFile {
 public:
  HostFile() = default;
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // An existing file; a link at the name is followed, as DOS open is expected to. Only a
  // regular file opens: a pipe, socket or device is refused (access denied) without waiting
  // for the other end.
  static HostFile open(const std::filesystem::path& p, HostAccess access, uint16_t& error);
  // A file to write from its start, locked (flock) while it stays open, so that another run
  // can tell a file in use from a left-over one. A name that `exists` is emptied, but never
  // through a link, never when it is not a regular file and never while another holds its lock
  // (error 32); a new name is made exclusively, so a file that appears meanwhile is not emptied
  // (error 80, file exists). `read_only` makes a new file without write permission.
  static HostFile create(const std::filesystem::path& p, bool exists, bool read_only,
                         uint16_t& error, HostLock lock = HostLock::kRespected);

  bool isOpen() const { return fd_ >= 0; }
  void close();
  // Fills `into` but at the end of the file; nullopt on a read fault.
  std::optional<size_t> read(std::span<uint8_t> into);
  // Writes all of `bytes`, or on a full disk what fits; nullopt on a write fault.
  std::optional<size_t> write(std::span<const uint8_t> bytes);
  // The new position from the start; nullopt where it would fall before it.
  std::optional<uint64_t> seek(int64_t offset, HostSeek from);
  bool truncateHere();  // cuts the file at the current position
  bool sync();
  std::optional<HostIdentity> identity() const;

 private:
  explicit HostFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// DOS attributes of a host file: read-only when its owner may not write it; 0 when it is gone.
uint8_t hostAttributes(const std::filesystem::path& p);
// Sets or clears read-only (43h 01h); false when the host refuses.
bool setHostReadOnly(const std::filesystem::path& p, bool read_only);
bool hostEntryExists(const std::filesystem::path& p);  // a link counts, whatever it points to
bool isHostFolder(const std::filesystem::path& p);     // links followed
std::optional<uint64_t> hostFileSize(const std::filesystem::path& p);
// The file a name reaches, links followed; none when nothing is there.
std::optional<HostIdentity> hostIdentity(const std::filesystem::path& p);
// The name with every link resolved: of the file, or for a name not there yet of its folder
// with the last part added. None when the folder cannot be resolved.
std::optional<std::filesystem::path> hostRealPath(const std::filesystem::path& p);
// The names in a host folder, in no particular order. A folder that cannot be read gives the
// DOS error in `error`, never an empty folder.
std::vector<std::string> hostFolderNames(const std::filesystem::path& folder, uint16_t& error);
// The host's working folder; the DOS error when it cannot be found (removed, or a folder above
// it cannot be searched).
std::optional<std::filesystem::path> hostWorkingFolder(uint16_t& error);

// Each of these gives 0 or the DOS error.
uint16_t makeHostFolder(const std::filesystem::path& p);
uint16_t removeHostFolder(const std::filesystem::path& p);
// Removes a file or a link itself (never what it points to); a read-only file, a folder, a pipe
// or a device behind the name is refused, and so is a file another holds locked (error 32).
uint16_t removeHostFile(const std::filesystem::path& p, HostLock lock = HostLock::kRespected);
// Renames onto a new name, then syncs the folder, so that the change outlives a power cut.
uint16_t renameHostFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames onto an existing file in one step, keeping what the user made of the old one: a name
// that is a link stays one (the file it points to is replaced), and the new file takes the old
// one's mode and, where the host permits, its owner and group. Syncs the folder. A link to
// another file system is replaced through a copy made beside the file it points to.
uint16_t replaceHostFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The DOS error for a host errno.
uint16_t dosErrorFor(int host_errno);

}  // namespace pc
