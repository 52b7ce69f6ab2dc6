/*
 * Wraps POSIX file calls for the DOS layer. `HostFile` owns one descriptor: a move hands it over,
 * -1 means none, and the destructor closes it. The free functions query, create, remove and rename
 * host entries, turning `errno` into DOS error codes through `dosErrorFor`. Reads and writes loop
 * until the span is done, the file ends or the disk is full, so a short count is a result, not an
 * error. `replaceHostFile` keeps the old file's owner and mode and syncs the folder after its
 * rename. `HostFileLock` holds an exclusive `flock` on a regular file still found at its name, and
 * `removeUnlockedHostFile` deletes a file only while holding that lock.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_codes.h"

namespace pc {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the host's umask, as for any new file
constexpr mode_t kReadOnlyMode = 0444;
// Keeps the setuid, setgid and sticky bits along with rwx, so `chmod` copies all of `st_mode`
// except the file type.
constexpr mode_t kPermissionBits = 07777;

// `lstat` does not follow the link, so a dangling link counts too.
bool isLink(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A rename is on the disk only once its folder is: a file swapped in through a rename must
// not come back as the old one after a power cut. Failures change nothing for the caller.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// For example, `ENOENT` gives file not found; any unlisted `errno`, such as `EACCES` or `EPERM`,
// becomes access denied.
uint16_t dosErrorFor(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case ENOSPC:
      return dos_error::kDiskFull;
    case EXDEV:
      return dos_error::kNotSameDevice;
    case EROFS:
      return dos_error::kWriteProtected;
    case EIO:
      return dos_error::kGeneralFailure;
    default:
      return dos_error::kAccessDenied;
  }
}

// The source is left at -1, so its destructor closes nothing and one descriptor is never closed
// twice.
HostFile::HostFile(HostFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  // Without this guard, a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostFile::~HostFile() {
  close();
}

void HostFile::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// On failure, the returned file holds -1 and `error` the DOS code; on success, `error` is 0.
HostFile HostFile::open(const std::filesystem::path& p, HostAccess access, uint16_t& error) {
  const int flags = access == HostAccess::kRead    ? O_RDONLY
                    : access == HostAccess::kWrite ? O_WRONLY
                                                   : O_RDWR;
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  error = fd < 0 ? dosErrorFor(errno) : 0;
  return HostFile(fd);
}

HostFile HostFile::create(const std::filesystem::path& p, bool exists, bool read_only,
                          uint16_t& error) {
  // A link at an existing name is refused rather than truncating the file it points to.
  if (exists && isLink(p)) {
    error = dos_error::kAccessDenied;
    return {};
  }
  // For a new name, `O_EXCL` fails if the name appeared meanwhile, reported as file exists; a
  // read-only mode limits only later opens, not this read-write one.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exists ? O_TRUNC : O_EXCL);
  const int fd = ::open(p.c_str(), flags, read_only ? kReadOnlyMode : kNewFileMode);
  error = fd >= 0 ? 0 : errno == EEXIST ? dos_error::kFileExists : dosErrorFor(errno);
  return HostFile(fd);
}

std::optional<size_t> HostFile::read(std::span<uint8_t> into) {
  size_t got = 0;
  // Reading 100 bytes with 40 left returns 40 once `read` gives 0; `EINTR` retries, and any other
  // error returns `nullopt`, dropping the bytes already read.
  while (got < into.size()) {
    const ssize_t n = ::read(fd_, into.data() + got, into.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

std::optional<size_t> HostFile::write(std::span<const uint8_t> bytes) {
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    // A full disk ends the loop with the count so far, such as 30 of 100, which the caller sees as
    // a short write; other errors return `nullopt`.
    if (n < 0 && errno == ENOSPC) break;
    if (n < 0) return std::nullopt;
    put += static_cast<size_t>(n);
  }
  return put;
}

std::optional<uint64_t> HostFile::seek(int64_t offset, HostSeek from) {
  const int whence = from == HostSeek::kFromStart     ? SEEK_SET
                     : from == HostSeek::kFromCurrent ? SEEK_CUR
                                                      : SEEK_END;
  // Returns the new position from the start: from the end of a 100-byte file with offset -10, it
  // gives 90.
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return std::nullopt;
  return static_cast<uint64_t>(at);
}

bool HostFile::truncateHere() {
  // At position 50 in a 200-byte file, this leaves 50 bytes.
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  return at >= 0 && ::ftruncate(fd_, at) == 0;
}

bool HostFile::sync() {
  return ::fsync(fd_) == 0;
}

uint8_t hostAttributes(const std::filesystem::path& p) {
  struct stat st {};
  // `stat` follows links, so a link reports its target; a name that cannot be read gives no
  // attributes.
  if (::stat(p.c_str(), &st) != 0) return 0;
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= dos_attr::kDirectory;
  // Read-only comes from the owner's write bit alone, and every non-folder is marked archive.
  if (!(st.st_mode & S_IWUSR)) a |= dos_attr::kReadOnly;
  if (!S_ISDIR(st.st_mode)) a |= dos_attr::kArchive;
  return a;
}

bool setHostReadOnly(const std::filesystem::path& p, bool read_only) {
  using std::filesystem::perms;
  std::error_code ec;
  perms mode = std::filesystem::status(p, ec).permissions();
  // Setting read-only clears all three write bits, but clearing it restores only the owner's,
  // which is the bit `hostAttributes` reads.
  mode = read_only ? (mode & ~(perms::owner_write | perms::group_write | perms::others_write))
                   : (mode | perms::owner_write);
  std::filesystem::permissions(p, mode, ec);
  return !ec;
}

bool hostEntryExists(const std::filesystem::path& p) {
  std::error_code ec;
  // `symlink_status` does not follow links, so a dangling link exists here.
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

bool isHostFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

std::optional<uint64_t> hostFileSize(const std::filesystem::path& p) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return std::nullopt;
  return size;
}

std::vector<std::string> hostFolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error opening or stepping the listing stops it and returns the names gathered so far.
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

uint16_t makeHostFolder(const std::filesystem::path& p) {
  std::error_code ec;
  // An existing folder makes `create_directory` return false, and that becomes access denied like
  // any error.
  return std::filesystem::create_directory(p, ec) ? 0 : dos_error::kAccessDenied;
}

uint16_t removeHostFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::remove(p, ec) ? 0 : dos_error::kAccessDenied;
}

uint16_t removeHostFile(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return dosErrorFor(errno);
  // A link is removed whatever its target; otherwise only a regular file without the read-only
  // attribute may go, and folders, devices and read-only files are refused.
  if (!S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || (hostAttributes(p) & dos_attr::kReadOnly)))
    return dos_error::kAccessDenied;
  if (::unlink(p.c_str()) != 0) return dosErrorFor(errno);
  return 0;
}

uint16_t renameHostFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return dosErrorFor(errno);
  syncFolder(to.parent_path());
  return 0;
}

uint16_t replaceHostFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::path target = to;
  // A link at the target is resolved, so the rename replaces the file it points to and the link
  // itself stays.
  if (isLink(target)) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (ec) return dos_error::kAccessDenied;  // a dangling link is not followed anywhere
    target = real;
  }
  struct stat old {
  }, now{};
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return dos_error::kAccessDenied;
  if (::lstat(from.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return dos_error::kAccessDenied;
  // If the owner cannot be copied, the group alone is tried; these results and the following
  // `chmod` are not checked.
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::lchown(from.c_str(), old.st_uid, old.st_gid) != 0)
      (void)::lchown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
  }
  ::chmod(from.c_str(), old.st_mode & kPermissionBits);
  return renameHostFile(from, target);
}

HostFileLock::HostFileLock(HostFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostFileLock& HostFileLock::operator=(HostFileLock&& other) noexcept {
  if (this != &other) {
    // Closing the descriptor also releases its `flock`.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostFileLock::~HostFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

HostFileLock HostFileLock::tryLock(const std::filesystem::path& p) {
  struct stat named {};
  // Only a regular file is opened: opening a device may already do something.
  if (::lstat(p.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return {};
  // `O_NOFOLLOW` refuses a link put at the name after the `lstat`.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  HostFileLock lock(fd);
  struct stat locked {};
  // The name may have been removed or reused between the open and the lock: a lock on a file
  // that is no longer there guards nothing.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 ||
      !S_ISREG(locked.st_mode) || ::lstat(p.c_str(), &named) != 0 ||
      named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
    // Returning an empty lock destroys `lock` here, closing the descriptor.
    return {};
  }
  return lock;
}

bool removeUnlockedHostFile(const std::filesystem::path& p) {
  const HostFileLock lock = HostFileLock::tryLock(p);
  // The file is unlinked only while the lock is held; the lock ends when this returns.
  return lock.held() && ::unlink(p.c_str()) == 0;
}

}  // namespace pc
