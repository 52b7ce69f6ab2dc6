/*
 * Finds FIGlet and TOIlet font and control files, reads them with a size limit, and turns a drawn
 * picture into code page 437 cells. A value holding a '/' is taken as a path, first as given, then
 * with a suffix added. Otherwise the folders are searched in order, trying NAME, then NAME.flf,
 * then NAME.tlf. ReadBounded feeds both loaders. Control files may be zipped; they are unpacked
 * and then added in the given order to one FigControl.
 */
#include "tools/oxbanner/figlet_banner.h"

#include <algorithm>
#include <fstream>

#include "platform/core/cp437.h"
#include "tools/oxbanner/zip_member.h"

namespace oxbanner {

namespace {

constexpr std::string_view kSuffixes[] = {".flf", ".tlf"};

bool EndsWithSuffix(const std::string& name) {
  for (std::string_view s : kSuffixes) {
    // The strict comparison means a bare ".flf" is not a font name; "Big.FLF" is lowercased to
    // ".flf" and matches.
    if (name.size() > s.size()) {
      std::string tail = name.substr(name.size() - s.size());
      for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (tail == s) return true;
    }
  }
  return false;
}

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code overload makes a missing or unreachable path give false instead of throwing.
  return std::filesystem::is_regular_file(p, ec);
}

// A font the user names by its path may also come through a pipe, as `-f <(zcat x.flf.gz)`
// gives it; only the folders' fonts must be files, so that a stray FIFO there cannot stall.
bool IsReadable(const std::filesystem::path& p) {
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  // A status error counts as unreadable; pipes and FIFOs pass, while directories do not.
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

bool NamesFigletFile(const std::string& font) {
  return font.find('/') != std::string::npos || EndsWithSuffix(font);
}

std::optional<std::filesystem::path> FindFigletFont(const std::string& font,
                                                    const std::vector<std::string>& folders) {
  if (font.find('/') != std::string::npos) {
    if (IsReadable(font)) return std::filesystem::path(font);
    // Once a suffix is added, the path must be a regular file, not a pipe.
    for (std::string_view s : kSuffixes) {
      if (IsFile(font + std::string(s))) return std::filesystem::path(font + std::string(s));
    }
    return std::nullopt;
  }
  // Without a '/', a name such as "big.flf" is first looked for relative to the working directory.
  if (EndsWithSuffix(font) && IsReadable(font)) return std::filesystem::path(font);
  for (const std::string& folder : folders) {
    const std::filesystem::path base = std::filesystem::path(folder) / font;
    // In a folder, "big.flf" is tried as given before "big.flf.flf" and "big.flf.tlf".
    if (EndsWithSuffix(font) && IsFile(base)) return base;
    for (std::string_view s : kSuffixes) {
      std::filesystem::path p = base;
      p += std::string(s);
      if (IsFile(p)) return p;
    }
  }
  return std::nullopt;
}

namespace {

// The file's bytes, up to the limit a font file may have; zipped ones are unpacked later.
std::optional<std::string> ReadBounded(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  // One byte past the limit is enough to know the file is too large.
  while (bytes.size() <= kMaxFigFileBytes && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  // Only a real I/O error sets badbit; reaching end of file does not.
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  if (bytes.size() > kMaxFigFileBytes) {
    // Shifting right by 20 turns the byte limit into whole megabytes.
    error = path.string() + ": the file is larger than " + std::to_string(kMaxFigFileBytes >> 20) +
            " MB";
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::filesystem::path> FindControl(const std::string& name,
                                                 const std::vector<std::string>& folders) {
  constexpr std::string_view kControlSuffix = ".flc";
  if (name.find('/') != std::string::npos) {
    if (IsReadable(name)) return std::filesystem::path(name);
    if (IsReadable(name + std::string(kControlSuffix))) {
      return std::filesystem::path(name + std::string(kControlSuffix));
    }
    return std::nullopt;
  }
  std::vector<std::string> all = folders;
  // Unlike FindFigletFont, control files also search figlet's own folder, after the given folders.
  all.emplace_back(kFigletFontFolder);
  for (const std::string& folder : all) {
    const std::filesystem::path base = std::filesystem::path(folder) / name;
    if (IsFile(base)) return base;
    std::filesystem::path p = base;
    p += std::string(kControlSuffix);
    if (IsFile(p)) return p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FigControl> LoadFigletControl(const std::vector<std::string>& names,
                                            const std::vector<std::string>& folders,
                                            std::string& error) {
  FigControl control;
  for (const std::string& name : names) {
    const std::optional<std::filesystem::path> path = FindControl(name, folders);
    if (!path) {
      error = "no control file " + name;
      return std::nullopt;
    }
    std::optional<std::string> bytes = ReadBounded(*path, error);
    if (!bytes) return std::nullopt;
    if (IsZip(*bytes)) {
      // The unpacked member has its own limit, separate from the limit on the file's bytes.
      bytes = FirstZipMember(*bytes, kMaxUnpackedFont, error);
      if (!bytes) {
        error = path->string() + ": " + error;
        return std::nullopt;
      }
    }
    // Every error message is prefixed with the file's path, so the caller sees which file failed.
    if (!control.add(*bytes, error)) {
      error = path->string() + ": " + error;
      return std::nullopt;
    }
  }
  return control;
}

std::optional<FigFont> LoadFigletFont(const std::filesystem::path& path, std::string& error) {
  std::optional<std::string> bytes = ReadBounded(path, error);
  if (!bytes) return std::nullopt;
  auto font = FigFont::Read(std::move(*bytes), error);
  if (!font) error = path.string() + ": " + error;
  return font;
}

Canvas FigCanvas(std::string_view picture, int& unmapped) {
  constexpr uint8_t kUnmapped = '?';
  Canvas canvas;
  unmapped = 0;
  while (!picture.empty()) {
    // Without a line feed, find gives npos, so end becomes the rest of the text. "ab\n" gives one
    // row, and a closing line feed adds no empty row.
    const size_t end = std::min(picture.find('\n'), picture.size());
    const std::u32string line = DecodeText(picture.substr(0, end));
    picture.remove_prefix(std::min(end + 1, picture.size()));
    std::vector<Cell> row;
    for (char32_t c : line) {
      std::optional<uint8_t> b = pc::cp437::fromUnicode(c);
      // A character that maps to byte 0 counts as unmapped, like one with no mapping at all.
      if (!b || *b == 0) {
        ++unmapped;
        b = kUnmapped;
      }
      row.push_back({*b, kPlainAttribute, false});
    }
    canvas.rows.push_back(std::move(row));
  }
  return canvas;
}

}  // namespace oxbanner
