#include "platform/dos/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/core/dos_codes.h"

namespace pc {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the host's umask, as for any new file
constexpr mode_t kReadOnlyMode = 0444;
constexpr mode_t kPermissionBits = 07777;

constexpr size_t kCopyPiece = 64 * 1024;
// The copy that replaces a file on another file system is made beside it under this suffix.
constexpr std::string_view kReplaceSuffix = ".oxreplace";

// An open of a name the programs did not make: a pipe, socket or device behind it must not
// hold the open until a writer or reader comes, so it opens without waiting and shows what it
// is before anything is read, written or emptied. Non-regular files are refused.
int openRegular(const std::filesystem::path& p, int flags, uint16_t& error) {
  const int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A pipe opened for writing with no reader says ENXIO: it is no file all the same.
    error = errno == ENXIO ? dos_error::kAccessDenied : dosErrorFor(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = dos_error::kAccessDenied;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  error = 0;
  return fd;
}

bool lockedByAnother(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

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

HostFile::HostFile(HostFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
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

HostFile HostFile::open(const std::filesystem::path& p, HostAccess access, uint16_t& error) {
  const int flags = access == HostAccess::kRead    ? O_RDONLY
                    : access == HostAccess::kWrite ? O_WRONLY
                                                   : O_RDWR;
  return HostFile(openRegular(p, flags, error));
}

HostFile HostFile::create(const std::filesystem::path& p, bool exists, bool read_only,
                          uint16_t& error, HostLock lock) {
  if (exists && isLink(p)) {
    error = dos_error::kAccessDenied;
    return {};
  }
  if (exists) {
    // Emptied only once it shows itself a regular file that no one else is writing.
    HostFile f(openRegular(p, O_RDWR | O_NOFOLLOW, error));
    if (!f.isOpen()) return f;
    if (lock == HostLock::kRespected && lockedByAnother(f.fd_)) {
      error = dos_error::kSharingViolation;
      return {};
    }
    if (::ftruncate(f.fd_, 0) != 0) {
      error = dosErrorFor(errno);
      return {};
    }
    return f;
  }
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        read_only ? kReadOnlyMode : kNewFileMode);
  error = fd >= 0 ? 0 : errno == EEXIST ? dos_error::kFileExists : dosErrorFor(errno);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return HostFile(fd);
}

std::optional<HostIdentity> HostFile::identity() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return HostIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<size_t> HostFile::read(std::span<uint8_t> into) {
  size_t got = 0;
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
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return std::nullopt;
  return static_cast<uint64_t>(at);
}

bool HostFile::truncateHere() {
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  return at >= 0 && ::ftruncate(fd_, at) == 0;
}

bool HostFile::sync() {
  return ::fsync(fd_) == 0;
}

uint8_t hostAttributes(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= dos_attr::kDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= dos_attr::kReadOnly;
  if (!S_ISDIR(st.st_mode)) a |= dos_attr::kArchive;
  return a;
}

bool setHostReadOnly(const std::filesystem::path& p, bool read_only) {
  using std::filesystem::perms;
  std::error_code ec;
  perms mode = std::filesystem::status(p, ec).permissions();
  mode = read_only ? (mode & ~(perms::owner_write | perms::group_write | perms::others_write))
                   : (mode | perms::owner_write);
  std::filesystem::permissions(p, mode, ec);
  return !ec;
}

bool hostEntryExists(const std::filesystem::path& p) {
  std::error_code ec;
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

std::optional<HostIdentity> hostIdentity(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return HostIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<std::filesystem::path> hostRealPath(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(p, ec);
  if (!ec) return real;
  if (hostEntryExists(p)) return std::nullopt;  // a dangling link or a loop reaches nothing
  real = std::filesystem::canonical(p.parent_path(), ec);
  if (ec) return std::nullopt;
  return real / p.filename();
}

std::vector<std::string> hostFolderNames(const std::filesystem::path& folder, uint16_t& error) {
  std::vector<std::string> names;
  error = 0;
  DIR* d = ::opendir(folder.c_str());
  if (!d) {
    error = dosErrorFor(errno);
    return names;
  }
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // A read that stops short is an error, not the end of the folder.
  if (errno != 0) error = dosErrorFor(errno);
  ::closedir(d);
  if (error) names.clear();
  return names;
}

std::optional<std::filesystem::path> hostWorkingFolder(uint16_t& error) {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  error = ec ? dosErrorFor(ec.value()) : 0;
  if (ec) return std::nullopt;
  return here;
}

uint16_t makeHostFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::create_directory(p, ec) ? 0 : dos_error::kAccessDenied;
}

uint16_t removeHostFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::remove(p, ec) ? 0 : dos_error::kAccessDenied;
}

uint16_t removeHostFile(const std::filesystem::path& p, HostLock lock) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return dosErrorFor(errno);
  if (!S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || (hostAttributes(p) & dos_attr::kReadOnly)))
    return dos_error::kAccessDenied;
  // A file that another run holds locked is its work in progress, not a left-over.
  const int fd = S_ISLNK(st.st_mode) || lock == HostLock::kHeldHere
                     ? -1
                     : ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const bool in_use = fd >= 0 && lockedByAnother(fd);
  const int unlinked = in_use ? 0 : ::unlink(p.c_str());
  const int unlink_errno = errno;
  if (fd >= 0) ::close(fd);
  if (in_use) return dos_error::kSharingViolation;
  if (unlinked != 0) return dosErrorFor(unlink_errno);
  return 0;
}

uint16_t renameHostFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return dosErrorFor(errno);
  syncFolder(to.parent_path());
  return 0;
}

namespace {

// `target` (reached through a link) is on another file system than `from`: the new contents
// are copied to a file beside `target`, synced, given its mode, owner and group, and renamed
// onto it in one step; then `from` goes. On any failure the copy goes and `target` stays.
uint16_t replaceAcrossFileSystems(const std::filesystem::path& from,
                                  const std::filesystem::path& target, const struct stat& old) {
  std::filesystem::path copy = target;
  copy += std::string(kReplaceSuffix);
  uint16_t error = 0;
  HostFile in = HostFile::open(from, HostAccess::kRead, error);
  if (!in.isOpen()) return error;
  // A copy left by a run that was stopped holds no lock any more and may go.
  if (hostEntryExists(copy)) (void)removeHostFile(copy);
  HostFile out = HostFile::create(copy, false, false, error);
  if (!out.isOpen()) return error;
  std::array<uint8_t, kCopyPiece> piece;
  bool copied = true;
  for (;;) {
    const std::optional<size_t> got = in.read(piece);
    if (!got) {
      copied = false;
      break;
    }
    if (*got == 0) break;
    const std::optional<size_t> put = out.write(std::span(piece.data(), *got));
    if (put != got) {
      error = put ? dos_error::kDiskFull : dos_error::kWriteFault;
      copied = false;
      break;
    }
  }
  if (copied && !out.sync()) copied = false;
  if (copied) {
    (void)::lchown(copy.c_str(), old.st_uid, old.st_gid);
    ::chmod(copy.c_str(), old.st_mode & kPermissionBits);
  }
  out.close();
  if (copied) error = renameHostFile(copy, target);
  if (!copied || error) {
    ::unlink(copy.c_str());
    return error ? error : dos_error::kReadFault;
  }
  ::unlink(from.c_str());
  syncFolder(from.parent_path());
  return 0;
}

}  // namespace

uint16_t replaceHostFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::path target = to;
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
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::lchown(from.c_str(), old.st_uid, old.st_gid) != 0)
      (void)::lchown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
  }
  ::chmod(from.c_str(), old.st_mode & kPermissionBits);
  const uint16_t renamed = renameHostFile(from, target);
  if (renamed != dos_error::kNotSameDevice) return renamed;
  return replaceAcrossFileSystems(from, target, old);
}

}  // namespace pc
