/*
 * Turns a captured Screen into the bytes of a file format and writes them under the next free
 * numbered name without overwriting anything. screenFileBytes sends text formats cells with no
 * control characters, plus a SAUCE record for ANSI, and gives binary formats a header followed by
 * each cell as character byte then attribute byte. FileNamer::write steps its counter, skipping
 * stems whose companion names exist, and each file is made by createFile, which refuses existing
 * names. writeCompanion derives sibling names from what write returned, and parseVcsa reads a
 * console dump into the same Screen.
 */
#include "tools/oxcatch_run/screen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "capture/command_line.h"
#include "capture/screen_files.h"

namespace oxcatch_run {
namespace {

// The DOS capture's screens are never larger than a 16-bit write.
constexpr uint32_t kMaxScreenBytes = 0xFFFF;
// Owner read-write, everyone else read, before the process umask applies.
constexpr mode_t kFileMode = 0644;

// Low byte first: cell 1F41h writes 41h ('A') and then the attribute 1Fh.
void appendCells(std::string& out, const Screen& screen) {
  for (uint16_t cell : screen.cells) {
    out += static_cast<char>(cell & 0xFF);
    out += static_cast<char>(cell >> 8);
  }
}

// SAUCE: the de-facto record of text art files, read by ANSI viewers.
constexpr char kEndOfFile = 0x1A;
constexpr std::string_view kSauceId = "SAUCE00";
// Fixed widths keep every later field at the same offset; with the 7-byte id and the fields below
// the record comes to kSauceBytes.
constexpr size_t kSauceTitle = 35, kSauceAuthor = 20, kSauceGroup = 20, kSauceDate = 8;
constexpr size_t kSauceFontName = 22;
constexpr uint8_t kSauceCharacterData = 1;
constexpr uint8_t kSauceAnsiFile = 1;
constexpr int kSauceTallFontRows = 50;  // the 8x8 font's screen

// Little-endian, least significant byte first: value 80 in 2 bytes gives 50h 00h.
void appendLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Cut to width, then pad: "ABC" in width 5 with ' ' gives "ABC  ", and a longer text loses its
// tail.
void appendPadded(std::string& out, std::string_view text, size_t width, char pad) {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size(), pad);
}

// The cells a text file writes: glyphs below 20h as the replacement, a never-written 00h cell
// as a blank.
std::vector<uint16_t> textCells(const Screen& screen) {
  std::vector<uint16_t> cells = screen.cells;
  for (uint16_t& cell : cells) {
    const uint8_t character = cell & 0xFF;
    if (character >= ' ') continue;
    // The attribute byte stays; 00h becomes a space and 01h to 1Fh become kReplacement, so 0703h
    // turns into 07h with kReplacement.
    cell = static_cast<uint16_t>((cell & 0xFF00) | (character == 0 ? ' ' : kReplacement));
  }
  return cells;
}

// A write interrupted by a signal is retried; a zero-byte write counts as failure so the loop
// cannot spin, and on failure errno keeps the reason.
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

// data_bytes is the length of the text before the 1Ah mark; the returned string is that mark
// followed by the 128-byte record.
std::string sauceRecord(const Screen& screen, size_t data_bytes, uint8_t file_type,
                        std::string_view date) {
  std::string out(1, kEndOfFile);
  out += kSauceId;
  appendPadded(out, "", kSauceTitle, ' ');
  appendPadded(out, "", kSauceAuthor, ' ');
  appendPadded(out, "", kSauceGroup, ' ');
  appendPadded(out, date, kSauceDate, ' ');
  appendLe(out, static_cast<uint32_t>(data_bytes), 4);
  out += static_cast<char>(kSauceCharacterData);
  out += static_cast<char>(file_type);
  appendLe(out, static_cast<uint32_t>(screen.columns), 2);
  appendLe(out, static_cast<uint32_t>(screen.rows), 2);
  appendLe(out, 0, 2);  // TInfo3, TInfo4
  appendLe(out, 0, 2);
  out += '\0';  // no comment lines
  out += '\0';  // flags: blink is blink, no letter spacing or aspect preference
  // A 50-row screen names the 8x8 font; any other height names the standard one. The name is
  // padded with NULs rather than spaces.
  appendPadded(out, screen.rows == kSauceTallFontRows ? "IBM VGA50" : "IBM VGA", kSauceFontName,
               '\0');
  return out;
}

std::optional<std::string> screenFileBytes(uint8_t format_code, const Screen& screen,
                                           std::string_view date) {
  const oxcatch::ScreenFormat* format = oxcatch::screenFormat(format_code);
  // An unknown code, or a screen wider or taller than the format's max_side, yields nothing.
  if (!format || screen.columns > format->max_side || screen.rows > format->max_side)
    return std::nullopt;
  if (format->text) {
    // Text files carry no byte of the control range but their own (textCells).
    std::string out = format->text(textCells(screen), screen.columns, screen.rows);
    if (format_code == oxcatch::format::kAnsi)
      out += sauceRecord(screen, out.size(), kSauceAnsiFile, date);
    return out;
  }
  // An 80x25 screen needs 4000 bytes and passes; a 255x255 screen needs 130050 and is refused.
  if (uint32_t(screen.columns) * screen.rows * 2 > kMaxScreenBytes) return std::nullopt;
  std::string out =
      format->header(static_cast<uint16_t>(screen.columns), static_cast<uint16_t>(screen.rows));
  appendCells(out, screen);
  return out;
}

// Creates the file, never over one that exists; EEXIST when the name is in use.
bool createFile(const std::string& name, std::string_view bytes, std::string& error) {
  // O_EXCL makes open fail with EEXIST on a name in use, which write() relies on; O_NOFOLLOW
  // refuses a symbolic link at the name.
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  const bool written = writeFully(fd, bytes);
  // Kept before close(), which may overwrite errno.
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    // If the write succeeded, close() failed and its errno is reported; otherwise the write's is.
    error = name + ": " + std::strerror(written ? errno : saved);
    ::unlink(name.c_str());
    // Cleared so that, after a write failure, the caller never reads a leftover EEXIST and moves
    // on to another name.
    errno = 0;
    return false;
  }
  return true;
}

// lstat, so a dangling symbolic link still counts as a name in use.
bool nameInUse(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

FileNamer::FileNamer(std::string directory, uint8_t format, std::vector<std::string> companions)
    : directory_(std::move(directory)),
      extension_(oxcatch::extensionFor(format).value_or(".OX")),
      companions_(std::move(companions)) {
  if (directory_.empty()) directory_ = ".";
  // The trailing slash lets a stem be built by plain concatenation; an empty directory becomes
  // "./".
  if (directory_.back() != '/') directory_ += '/';
}

std::optional<std::string> FileNamer::write(std::string_view bytes, std::string& error) {
  // counter_ persists between calls, so each write starts after the last name tried.
  for (uint32_t tried = 0; tried < oxcatch::kCounterNames; ++tried) {
    const std::string stem = directory_ + std::string(counter_, sizeof counter_);
    // Advanced before the name is tried, so a skipped or taken name is never tried again.
    oxcatch::advanceCounter(std::span<char, oxcatch::kCounterLength>(counter_));
    bool companion_in_use = false;
    for (const std::string& extension : companions_) {
      companion_in_use = companion_in_use || nameInUse(stem + extension);
    }
    if (companion_in_use) continue;
    const std::string name = stem + extension_;
    if (createFile(name, bytes, error)) return name;
    // Only a taken name moves on; any other failure ends the search with error set.
    if (errno == EEXIST) continue;
    return std::nullopt;
  }
  error = "every name from SCRN0000" + extension_ + " to SCRN9999" + extension_ + " is taken";
  return std::nullopt;
}

std::optional<std::string> FileNamer::writeCompanion(const std::string& name,
                                                     std::string_view extension,
                                                     std::string_view bytes, std::string& error) {
  // Assumes name ends with extension_, as every name write() returns does.
  const std::string companion =
      name.substr(0, name.size() - extension_.size()) + std::string(extension);
  if (!createFile(companion, bytes, error)) return std::nullopt;
  return companion;
}

std::optional<std::string> folderProblem(const std::string& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  // Creating entries needs both write and search permission on the folder.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return std::nullopt;
}

std::optional<Screen> parseVcsa(std::string_view bytes) {
  if (bytes.size() < kVcsaHeaderBytes) return std::nullopt;
  Screen s;
  // Rows come first, then columns; bytes 2 and 3 hold the cursor and are not read.
  s.rows = static_cast<uint8_t>(bytes[0]);
  s.columns = static_cast<uint8_t>(bytes[1]);
  const size_t count = size_t(s.rows) * s.columns;
  // 25 rows by 80 columns must be exactly 4 + 4000 = 4004 bytes; any other size, or zero cells,
  // yields nothing.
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
