// Screen files on the host: the bytes of each format, made by OXCATCH's own writers, and the
// next free numbered name in a folder, created without ever touching a file that exists.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxcatch_run/cells.h"

namespace oxcatch_run {

// The whole file of a format code; nothing for a screen that format cannot carry. `.OX` and
// `.COM` hold the cells as they are. `.ANS` and `.ASC` hold no byte below 20h but their own
// line ends and escapes: a character whose code page 437 glyph lies there becomes
// kReplacement (an ANSI viewer would take 1Ah for the end of the file and 1Bh for an escape).
// `.ANS` ends with a SAUCE record (after the 1Ah end-of-file mark) that gives viewers the
// screen's columns and rows; `date` is its CCYYMMDD.
std::optional<std::string> screenFileBytes(uint8_t format, const Screen& screen,
                                           std::string_view date = "");

inline constexpr size_t kSauceBytes = 128;
// The SAUCE record of a text screen of `data_bytes` bytes, with the end-of-file mark before it.
std::string sauceRecord(const Screen& screen, size_t data_bytes, uint8_t file_type,
                        std::string_view date);

// Numbers files SCRN0000 up; each run starts at 0000 and passes over names in use, with those
// of the companion files (pictures) that go beside each capture.
class FileNamer {
 public:
  FileNamer(std::string directory, uint8_t format, std::vector<std::string> companions = {});
  // Writes the bytes to the next free name and returns that name; nothing when no file could
  // be made (`error` then says why). A file half written is removed.
  std::optional<std::string> write(std::string_view bytes, std::string& error);
  // Writes a companion beside a file `write` made: its name with `extension`.
  std::optional<std::string> writeCompanion(const std::string& name, std::string_view extension,
                                            std::string_view bytes, std::string& error);

 private:
  std::string directory_;
  std::string extension_;
  std::vector<std::string> companions_;
  char counter_[8] = {'S', 'C', 'R', 'N', '0', '0', '0', '0'};
};

// Whether files can be made in the folder; the reason when not.
std::optional<std::string> folderProblem(const std::string& directory);

// A console screen in the vcsa layout: rows, columns, cursor x and y, then character and
// attribute bytes. Nothing for bytes of another size.
std::optional<Screen> parseVcsa(std::string_view bytes);
inline constexpr size_t kVcsaHeaderBytes = 4;

}  // namespace oxcatch_run
