#include "tools/oxcatch_run/screen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "capture/command_line.h"
#include "capture/screen_files.h"

namespace oxcatch_run {
namespace {

// The DOS capture's screens are never larger than a 16-bit write.
constexpr uint32_t kMaxScreenBytes = 0xFFFF;
constexpr mode_t kFileMode = 0644;

void appendCells(std::string& out, const Screen& screen) {
  for (uint16_t cell : screen.cells) {
    out += static_cast<char>(cell & 0xFF);
    out += static_cast<char>(cell >> 8);
  }
}

bool writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> screenFileBytes(uint8_t format_code, const Screen& screen) {
  const oxcatch::ScreenFormat* format = oxcatch::screenFormat(format_code);
  if (!format || screen.columns > format->max_side || screen.rows > format->max_side)
    return std::nullopt;
  if (format->text) return format->text(screen.cells, screen.columns, screen.rows);
  if (uint32_t(screen.columns) * screen.rows * 2 > kMaxScreenBytes) return std::nullopt;
  std::string out =
      format->header(static_cast<uint16_t>(screen.columns), static_cast<uint16_t>(screen.rows));
  appendCells(out, screen);
  return out;
}

FileNamer::FileNamer(std::string directory, uint8_t format)
    : directory_(std::move(directory)), extension_(oxcatch::extensionFor(format).value_or(".OX")) {
  if (directory_.empty()) directory_ = ".";
  if (directory_.back() != '/') directory_ += '/';
}

std::optional<std::string> FileNamer::write(std::string_view bytes, std::string& error) {
  for (uint32_t tried = 0; tried < oxcatch::kCounterNames; ++tried) {
    const std::string name = directory_ + std::string(counter_, sizeof counter_) + extension_;
    oxcatch::advanceCounter(std::span<char, oxcatch::kCounterLength>(counter_));
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = name + ": " + std::strerror(errno);
      return std::nullopt;
    }
    const bool written = writeFully(fd, bytes);
    const int saved = errno;
    if (::close(fd) != 0 || !written) {
      error = name + ": " + std::strerror(written ? errno : saved);
      ::unlink(name.c_str());
      return std::nullopt;
    }
    return name;
  }
  error = "every name from SCRN0000" + extension_ + " to SCRN9999" + extension_ + " is taken";
  return std::nullopt;
}

std::optional<std::string> folderProblem(const std::string& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return std::nullopt;
}

std::optional<Screen> parseVcsa(std::string_view bytes) {
  if (bytes.size() < kVcsaHeaderBytes) return std::nullopt;
  Screen s;
  s.rows = static_cast<uint8_t>(bytes[0]);
  s.columns = static_cast<uint8_t>(bytes[1]);
  const size_t count = size_t(s.rows) * s.columns;
  if (count == 0 || bytes.size() != kVcsaHeaderBytes + count * 2) return std::nullopt;
  s.cells.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto ch = static_cast<uint8_t>(bytes[kVcsaHeaderBytes + 2 * i]);
    const auto attr = static_cast<uint8_t>(bytes[kVcsaHeaderBytes + 2 * i + 1]);
    s.cells[i] = static_cast<uint16_t>(ch | (attr << 8));
  }
  return s;
}

}  // namespace oxcatch_run
