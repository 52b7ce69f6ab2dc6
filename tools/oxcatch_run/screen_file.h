// Screen files on the host: the bytes of each format, made by OXCATCH's own writers, and the
// next free numbered name in a folder, created without ever touching a file that exists.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/oxcatch_run/cells.h"

namespace oxcatch_run {

// The whole file of a format code; nothing for a screen that format cannot carry.
std::optional<std::string> screenFileBytes(uint8_t format_code, const Screen& screen);

// Numbers files SCRN0000 up; each run starts at 0000 and passes over names in use.
class FileNamer {
 public:
  FileNamer(std::string directory, uint8_t format);
  // Writes the bytes to the next free name and returns that name; nothing when no file could
  // be made (`error` then says why). A file half written is removed.
  std::optional<std::string> write(std::string_view bytes, std::string& error);

 private:
  std::string directory_;
  std::string extension_;
  char counter_[8] = {'S', 'C', 'R', 'N', '0', '0', '0', '0'};
};

// Whether files can be made in the folder; the reason when not.
std::optional<std::string> folderProblem(const std::string& directory);

// A console screen in the vcsa layout: rows, columns, cursor x and y, then character and
// attribute bytes. Nothing for bytes of another size.
std::optional<Screen> parseVcsa(std::string_view bytes);
inline constexpr size_t kVcsaHeaderBytes = 4;

}  // namespace oxcatch_run
