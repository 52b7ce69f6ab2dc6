// DOS names on host folders (private to the platform): a DOS path in, the canonical DOS name
// and the host file out, with names matched without regard to case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

 private:
  std::map<int, std::filesystem::path> drives_;
  std::map<int, std::string> cwd_;
  int current_drive_ = 2;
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
