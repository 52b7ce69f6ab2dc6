// DOS names on host folders (private to the platform): a DOS path in, the canonical DOS name
// and the host file out, with names matched without regard to case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct ResolvedName {
  uint16_t error = 0;          // 0, or the DOS error (path not found, file not found, ...)
  std::string dos;             // "C:\DIR\FILE.EXT"
  std::filesystem::path host;  // the existing host file, or where a new one would go
  bool exists = false;
  bool directory = false;
  std::string device;  // "CON", "NUL", ... when the name is a device
};

class DosFileSystem {
 public:
  void mapDrive(char letter, std::filesystem::path folder);
  bool hasDrive(int drive) const;  // 0 = A
  int currentDrive() const { return current_drive_; }
  void setCurrentDrive(int drive) { current_drive_ = drive; }
  // Current directory of a drive without the drive and leading backslash ("ART\FONTS").
  std::string currentDirectory(int drive) const;
  uint16_t changeDirectory(std::string_view path);
  ResolvedName resolve(std::string_view path) const;
  std::optional<std::filesystem::path> folderOf(int drive) const;
  // The DOS name of a host file with every link resolved, on the drive that gives the
  // shortest name; none when no drive reaches it.
  std::optional<std::string> dosNameOf(const std::filesystem::path& real) const;
  // The host folder's names; a folder that cannot be read gives the DOS error.
  std::vector<std::string> folderNames(const std::filesystem::path& folder, uint16_t& error) const;
  // For tests: the host folder reads made from now on fail with `error` (0: they work again).
  void failFolderReads(uint16_t error) { folder_read_fault_ = error; }

 private:
  std::optional<std::filesystem::path> findEntry(const std::filesystem::path& folder,
                                                 std::string_view name, uint16_t& error) const;

  std::map<int, std::filesystem::path> drives_;
  std::map<int, std::string> cwd_;
  int current_drive_ = 2;
  uint16_t folder_read_fault_ = 0;
};

// A DOS path cut behind its last separator: "C:\ART\*.OXF" is "C:\ART\" and "*.OXF".
struct PathParts {
  std::string folder;  // with its closing separator, or empty
  std::string name;
};
PathParts splitPath(std::string_view path);

std::string upperCase(std::string_view s);

// Matches an upper-case 8.3 name against a pattern with * and ?.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace pc
