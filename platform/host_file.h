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

// An open host file, closed when dropped. Failures give a DOS error code.
class HostFile {
 public:
  HostFile() = default;
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  // An existing file; a link at the name is followed, as DOS open is expected to.
  static HostFile open(const std::filesystem::path& p, HostAccess access, uint16_t& error);
  // A file to write from its start. A name that `exists` is emptied, but never through a link;
  // a new name is made exclusively, so a file that appears meanwhile is not emptied (error 80,
  // file exists). `read_only` makes a new file without write permission.
  static HostFile create(const std::filesystem::path& p, bool exists, bool read_only,
                         uint16_t& error);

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
// The names in a host folder, in no particular order; none when it cannot be read.
std::vector<std::string> hostFolderNames(const std::filesystem::path& folder);

// Each of these gives 0 or the DOS error.
uint16_t makeHostFolder(const std::filesystem::path& p);
uint16_t removeHostFolder(const std::filesystem::path& p);
// Removes a file or a link itself (never what it points to); a read-only file, a folder, a pipe
// or a device behind the name is refused.
uint16_t removeHostFile(const std::filesystem::path& p);
// Renames onto a new name, then syncs the folder, so that the change outlives a power cut.
uint16_t renameHostFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames onto an existing file in one step, keeping what the user made of the old one: a name
// that is a link stays one (the file it points to is replaced), and the new file takes the old
// one's mode and, where the host permits, its owner and group. Syncs the folder.
uint16_t replaceHostFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The DOS error for a host errno.
uint16_t dosErrorFor(int host_errno);

// A lock (flock) on a host file, held until dropped. A host tool's temporary file holds one
// while it is written, so that a later run tells the file of a run that was killed from one
// still in use.
class HostFileLock {
 public:
  HostFileLock() = default;
  HostFileLock(HostFileLock&& other) noexcept;
  HostFileLock& operator=(HostFileLock&& other) noexcept;
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;
  ~HostFileLock();

  // Locks the regular file at `p` without waiting; not held when the name is no regular file
  // (a link is not followed), when another open file holds the lock, or when the name no longer
  // leads to the file that was locked.
  static HostFileLock tryLock(const std::filesystem::path& p);
  bool held() const { return fd_ >= 0; }

 private:
  explicit HostFileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Removes the regular file at `p` when no running process holds it locked; true when it went.
bool removeUnlockedHostFile(const std::filesystem::path& p);

}  // namespace pc
