/*
 * Reads a font library. ReadLibrary loads the file into memory, stopping a little past the largest
 * size a library can have. ParseLibrary checks the signature, then walks header after header from
 * kFirstFontPosition, copying each header and its symbol data into a BannerFont. A damaged header
 * ends the parse with an error, while bytes that run out mid-font return the fonts read so far
 * together with a warning. BannerFont::symbol decodes a symbol through DecodeSymbol only when
 * defined() finds its offset inside the font's data.
 */
#include "fonts/banner/banner_font.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace oxbanner {

namespace {
// A library can hold no more than 34 fonts of the largest size; anything bigger is not one.
constexpr size_t kMaxLibraryBytes =
    oxfonts::kSignatureSize + oxfonts::kMaxFonts * (oxfonts::kHeaderSize + oxfonts::kMaxDataSize);
}  // namespace

// A negative header offset marks a missing symbol; an offset at or past the data's end counts as
// missing too.
bool BannerFont::defined(uint8_t c) const {
  if (c < oxfonts::kFirstSymbol || c > oxfonts::kLastSymbol) return false;
  const int16_t offset = header.offset(c);
  return offset >= 0 && static_cast<size_t>(offset) < data.size();
}

oxfonts::DecodedSymbol BannerFont::symbol(uint8_t c) const {
  if (!defined(c)) return {};
  return oxfonts::DecodeSymbol(data, type, header.offset(c));
}

std::optional<std::vector<BannerFont>> ParseLibrary(const std::vector<uint8_t>& bytes,
                                                    std::string& error, std::string* warning) {
  using namespace oxfonts;
  if (bytes.size() < kSignatureSize ||
      std::memcmp(bytes.data(), kSignature.data(), kSignatureSize) != 0) {
    error = "not a font library (no library signature)";
    return std::nullopt;
  }
  std::vector<BannerFont> fonts;
  size_t position = kFirstFontPosition;
  // The loop stops after kMaxFonts fonts, and any bytes past them are ignored.
  while (position < bytes.size() && fonts.size() < static_cast<size_t>(kMaxFonts)) {
    const std::string which = "font " + std::to_string(fonts.size() + 1);
    // A write that was cut short (a killed import) leaves its font without the end; the fonts
    // before it are whole.
    auto cut_short = [&] {
      if (warning) *warning = "the library ends inside " + which;
      return fonts;
    };
    if (bytes.size() - position < kHeaderSize) return cut_short();
    BannerFont font;
    // The raw bytes are copied straight into FontHeader; the check above makes sure kHeaderSize
    // bytes are there.
    std::memcpy(&font.header, bytes.data() + position, kHeaderSize);
    const FontHeader& h = font.header;
    if (!h.hasKey()) {
      error = which + " has no header key; repair the library in OXFONTS";
      return std::nullopt;
    }
    if (h.type > kLastFontType) {
      error = which + " has an invalid font type";
      return std::nullopt;
    }
    const size_t size = h.dataSize();
    if (size > kMaxDataSize) {
      error = which + " claims more symbol data than a font holds";
      return std::nullopt;
    }
    // This cannot wrap around: the check above leaves at least kHeaderSize bytes after position.
    if (bytes.size() - position - kHeaderSize < size) return cut_short();
    font.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position + kHeaderSize),
                     bytes.begin() + static_cast<std::ptrdiff_t>(position + kHeaderSize + size));
    font.name = h.fontName();
    font.type = h.type;
    // Loading a font repairs an invalid spacing to one blank; the banner reads it the same way.
    font.blanks =
        (h.spacing < kMinSpacing || h.spacing > kMaxSpacing) ? kDefaultSpacing - 1 : h.spacing - 1;
    fonts.push_back(std::move(font));
    // position now points at the next font's header; once it reaches the end of the bytes, the
    // loop ends normally.
    position += kHeaderSize + size;
  }
  return fonts;
}

std::optional<std::vector<BannerFont>> ReadLibrary(const std::filesystem::path& path,
                                                   std::string& error, std::string* warning) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  char buffer[65536];
  // The last, partial chunk makes read() fail, but it still sets gcount(), so that chunk is
  // appended before the loop ends on a count of zero.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    // Past this size every font ParseLibrary can accept has been read, so the rest of a bigger
    // file is never loaded.
    if (bytes.size() > kMaxLibraryBytes) break;  // the fonts that count are read by now
  }
  // Only bad() counts as a read error; the eof and fail bits that the last short read sets are
  // expected.
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  auto fonts = ParseLibrary(bytes, error, warning);
  // Both messages get the path put in front of them; a warning is prefixed only when ParseLibrary
  // set one.
  if (!fonts) error = path.string() + ": " + error;
  if (warning && !warning->empty()) *warning = path.string() + ": " + *warning;
  return fonts;
}

}  // namespace oxbanner
