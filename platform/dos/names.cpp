/*
 * Turns DOS paths into host files on mapped host folders. resolve takes a path with an optional
 * drive letter and starts from that drive's current directory unless the path begins with a
 * separator. It folds "." and ".." in the DOS text, then walks the host folders through findEntry,
 * which matches each part without regard to case and refuses a part that two host entries match.
 * Current directories are kept per drive without the drive prefix, and changeDirectory stores only
 * what resolve finds to be an existing folder. dosNameOf goes the other way, and splitPath and
 * matchesPattern serve wildcard searches.
 */
#include "platform/dos/names.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_file.h"

namespace pc {
namespace {

// Only ASCII letters change; bytes from 0x80 up and all other characters stay as they are, so
// folding never depends on the host's locale.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

// Sizes are compared first, so names of different length never match; trailing dots are taken off
// by resolve before any lookup.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Refuses an empty part, any byte below 0x20, and any character in the listed set, which holds the
// wildcards * and ?; bytes from 0x80 up pass because the check uses the unsigned value.
bool validComponent(std::string_view c) {
  if (c.empty()) return false;
  for (char ch : c) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || std::string_view("\"*+,;<=>?[]|").find(ch) != std::string_view::npos)
      return false;
  }
  return true;
}

// Only the base before the first dot counts, so "con.txt" is the device CON; `device` gets the
// upper-case device name.
bool isDevice(std::string_view component, std::string& device) {
  std::string base = upperCase(component.substr(0, component.find('.')));
  for (const char* d : {"CON", "NUL", "PRN", "AUX"}) {
    if (base == d) {
      device = d;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> DosFileSystem::folderNames(const std::filesystem::path& folder,
                                                    uint16_t& error) const {
  // The fault set by failFolderReads comes first, so tests can make any folder unreadable without
  // touching the host.
  error = folder_read_fault_;
  if (error) return {};
  return hostFolderNames(folder, error);
}

// The entry of `folder` whose name matches `name` without regard to case. Two entries that DOS
// cannot tell apart are refused (access denied) rather than one of them guessed; a folder that
// cannot be read is an error, not an empty folder, unless the host has the very name.
std::optional<std::filesystem::path> DosFileSystem::findEntry(const std::filesystem::path& folder,
                                                              std::string_view name,
                                                              uint16_t& error) const {
  // When listing fails, the exact spelling is the fallback; hostEntryExists counts a link whatever
  // it points to, and the read error stays set when nothing is there.
  const std::filesystem::path exact = folder / std::string(name);
  std::vector<std::string> names = folderNames(folder, error);
  if (error) {
    if (!hostEntryExists(exact)) return std::nullopt;
    error = 0;
    return exact;
  }
  std::optional<std::filesystem::path> found;
  // The scan goes on after a match, so a second entry differing only in case is caught: "a.txt"
  // and "A.TXT" side by side make A.TXT access denied.
  for (std::string& entry : names) {
    if (!sameName(entry, name)) continue;
    if (found) {
      error = dos_error::kAccessDenied;
      return std::nullopt;
    }
    found = folder / entry;
  }
  return found;
}

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// "A.TXT" fits with its dot at 1 and three bytes after it; "LONGNAME.TEXT" fails on its four-byte
// extension; "ABC." fits with an empty extension; a leading dot or a second dot never fits.
bool fitsDosName(std::string_view upper_name) {
  if (upper_name.empty() || upper_name[0] == '.') return false;
  const size_t dot = upper_name.find('.');
  if (dot == std::string_view::npos) return upper_name.size() <= 8;
  return dot <= 8 && upper_name.size() - dot - 1 <= 3 &&
         upper_name.find('.', dot + 1) == std::string_view::npos;
}

void DosFileSystem::mapDrive(char letter, std::filesystem::path folder) {
  // Drives count from 0 for A, so 'c' and 'C' both map drive 2; try_emplace keeps the current
  // directory of a drive that is mapped again.
  int d = upper(letter) - 'A';
  drives_[d] = std::move(folder);
  cwd_.try_emplace(d, "");
}

bool DosFileSystem::hasDrive(int drive) const {
  return drives_.contains(drive);
}

std::optional<std::filesystem::path> DosFileSystem::folderOf(int drive) const {
  auto it = drives_.find(drive);
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> DosFileSystem::dosNameOf(const std::filesystem::path& real) const {
  std::optional<std::string> best;
  for (const auto& [drive, folder] : drives_) {
    // Each drive's folder has its links resolved so that it compares with `real`; a drive whose
    // folder cannot be resolved is skipped.
    const std::optional<std::filesystem::path> top = hostRealPath(folder);
    if (!top) continue;
    const std::filesystem::path rest = real.lexically_relative(*top);
    // An empty result means no relative path exists, and a leading ".." means `real` lies outside
    // the drive; `real` equal to the folder gives ".", which the loop skips, giving "C:\".
    if (rest.empty() || *rest.begin() == "..") continue;
    std::string name = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    bool first = true;
    for (const auto& part : rest) {
      if (part == ".") continue;
      if (!first) name += '\\';
      name += upperCase(part.string());
      first = false;
    }
    // The strict comparison keeps the earlier drive in map order on a tie, so the lower letter
    // wins.
    if (!best || name.size() < best->size()) best = std::move(name);
  }
  return best;
}

std::string DosFileSystem::currentDirectory(int drive) const {
  auto it = cwd_.find(drive);
  return it == cwd_.end() ? std::string() : it->second;
}

uint16_t DosFileSystem::changeDirectory(std::string_view path) {
  // A resolve error and a name that is missing, a file or a device all give path not found; the
  // exists check also keeps a device name, which has no drive letter, from being read as one.
  ResolvedName r = resolve(path);
  if (r.error) return dos_error::kPathNotFound;
  if (!r.exists || !r.directory) return dos_error::kPathNotFound;
  const int drive = r.dos[0] - 'A';
  // The root is "C:\", so the first three bytes go: "C:\ART\FONTS" stores "ART\FONTS" and the root
  // stores "".
  std::string cwd = r.dos.size() > 3 ? r.dos.substr(3) : std::string();
  if (cwd.size() > kMaxCurrentDirectoryChars) return dos_error::kPathNotFound;
  cwd_[drive] = std::move(cwd);
  return 0;
}

ResolvedName DosFileSystem::resolve(std::string_view path) const {
  ResolvedName out;
  int drive = current_drive_;
  // A drive letter of either case is taken off; what follows can still be relative to that drive's
  // current directory, as in "C:ART".
  if (path.size() >= 2 && path[1] == ':') {
    drive = upper(path[0]) - 'A';
    path.remove_prefix(2);
  }
  auto folder = folderOf(drive);
  if (!folder) {
    out.error = dos_error::kInvalidDrive;
    return out;
  }
  std::vector<std::string> parts;
  const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) {
    std::string cwd = currentDirectory(drive);
    size_t start = 0;
    while (start < cwd.size()) {
      size_t end = cwd.find('\\', start);
      if (end == std::string::npos) end = cwd.size();
      if (end > start) parts.push_back(cwd.substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<std::string> given;
  {
    size_t start = 0;
    // The loop also runs when start equals the size, so "" gives one empty part and "ART\" ends in
    // one; empty parts are skipped below.
    while (start <= path.size()) {
      size_t end = path.find_first_of("\\/", start);
      if (end == std::string_view::npos) end = path.size();
      given.emplace_back(path.substr(start, end - start));
      start = end + 1;
    }
  }
  for (size_t i = 0; i < given.size(); ++i) {
    std::string& c = given[i];
    // "NAME." is NAME without an extension, as DOS reads it.
    if (c.find_first_not_of('.') != std::string::npos) {
      while (c.back() == '.') c.pop_back();
    }
    const bool last = i + 1 == given.size();
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // ".." never climbs above the root: "..\A" at the root resolves to "\A".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!validComponent(c)) {
      out.error = last ? dos_error::kFileNotFound : dos_error::kPathNotFound;
      return out;
    }
    // Only the last part can be a device, and then the result is the bare device name with no host
    // path.
    if (last && isDevice(c, out.device)) {
      out.dos = out.device;
      return out;
    }
    parts.push_back(upperCase(c));
  }
  out.dos = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  std::filesystem::path host = *folder;
  // out.dos grows before each lookup, so on an error it holds the name up to the failing part.
  // Parts before the last must be host folders; the last keeps the host's spelling when found, or
  // the upper-case DOS spelling for a file still to be made.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.dos += '\\';
    out.dos += parts[i];
    const bool last = i + 1 == parts.size();
    uint16_t error = 0;
    auto entry = findEntry(host, parts[i], error);
    if (error) {
      out.error = error;
      return out;
    }
    if (!last) {
      if (!entry || !isHostFolder(*entry)) {
        out.error = dos_error::kPathNotFound;
        return out;
      }
      host = *entry;
    } else if (entry) {
      host = *entry;
      out.exists = true;
      out.directory = isHostFolder(*entry);
    } else {
      host /= parts[i];
    }
  }
  // No parts means the drive's root, taken as an existing folder without asking the host.
  if (parts.empty()) {
    out.exists = true;
    out.directory = true;
  }
  out.host = host;
  return out;
}

PathParts splitPath(std::string_view path) {
  // The colon counts as a separator, so "C:X.TXT" splits into "C:" and "X.TXT"; a path with no
  // separator has an empty folder.
  const size_t cut = path.find_last_of("\\/:");
  if (cut == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  // The last dot parts base from extension, and both are upper-cased, so the pattern's case does
  // not matter.
  auto split = [](std::string_view s, std::string& base, std::string& ext) {
    size_t dot = s.rfind('.');
    base = upperCase(s.substr(0, dot));
    ext = dot == std::string_view::npos ? "" : upperCase(s.substr(dot + 1));
  };
  // Fills a field to its width: '*' turns the rest into '?', spaces pad the end, and text past the
  // width is cut off.
  auto expand = [](std::string s, size_t width) {
    std::string out;
    for (char c : s) {
      if (out.size() >= width) break;
      if (c == '*') {
        out.append(width - out.size(), '?');
        break;
      }
      out.push_back(c);
    }
    out.resize(width, ' ');
    return out;
  };
  std::string nb, ne, pb, pe;
  split(name, nb, ne);
  split(pattern, pb, pe);
  if (pattern.find('.') == std::string_view::npos) pe = "";
  // "*" here matches names with an extension too.
  if (pattern == "*.*" || pattern == "*") return true;
  std::string n = expand(nb, 8) + expand(ne, 3);
  std::string p = expand(pb, 8) + expand(pe, 3);
  // A '?' matches any character, a padding space included, so "A?.TXT" matches "A.TXT": "A?
  // TXT" against "A       TXT".
  for (size_t i = 0; i < n.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace pc
