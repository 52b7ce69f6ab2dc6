#include "capture/screen_files.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

#include "capture/command_line.h"
#include "platform/core/bios_data.h"

namespace oxcatch {
namespace {

constexpr uint8_t kMonoMode = 0x07;

struct ModeRange {
  uint8_t first, last;
};
// Text modes of the colour adapters and their common extensions.
constexpr std::array<ModeRange, 8> kColorTextModes = {{{0x00, 0x03},
                                                       {0x22, 0x24},
                                                       {0x26, 0x26},
                                                       {0x2A, 0x2A},
                                                       {0x33, 0x33},
                                                       {0x37, 0x37},
                                                       {0x40, 0x45},
                                                       {0x4D, 0x5B}}};

constexpr uint8_t kRuleLine = 0xC4;
constexpr uint8_t kRuleTab = 0xFE;
constexpr int kRuleGroups = 8;
constexpr int kRuleGroupLines = 9;

constexpr uint8_t kEsc = 0x1B;
constexpr uint16_t kNoAttribute = 0xFFFF;
constexpr uint16_t kKeepMask = 0x70DF;  // character not 00h/20h, or a background colour
constexpr uint16_t kBlink = 0x80;
constexpr uint16_t kIntensity = 0x08;
constexpr uint16_t kForeground = 0x07;
constexpr uint16_t kBackground = 0x70;
constexpr uint16_t kColourBits = kBlink | kIntensity | kForeground;
constexpr uint16_t kResetAttribute = 0x07;
constexpr std::string_view kColourDigits = "04261537";

constexpr std::string_view kAnsiStart = "\x1b[40m\x1b[2J";
constexpr std::string_view kAnsiEnd = "\x1b[0m\x1b[K";
constexpr std::string_view kCrLf = "\r\n";

template <size_t N>
void put(std::array<uint8_t, N>& field, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), field.begin());
}
template <size_t N>
void putText(std::array<uint8_t, N>& field, std::string_view text) {
  std::copy_n(text.begin(), std::min(N, text.size()), field.begin());
}
// Eight groups of nine line characters and a tab mark.
void putRule(pc::PString<80>& rule) {
  for (int g = 0; g < kRuleGroups; ++g) {
    const auto group = rule.chars.begin() + g * (kRuleGroupLines + 1);
    std::fill(group, group + kRuleGroupLines, kRuleLine);
    group[kRuleGroupLines] = kRuleTab;
  }
  rule.length = static_cast<uint8_t>(rule.chars.size());
}
// Screen sizes go in as their low byte.
uint16_t lowByte(uint16_t value) {
  return value & 0xFF;
}

constexpr std::array<uint8_t, kComCodeBytes> kComCode = {
    0xB4, 0x0F, 0xCD, 0x10, 0x8C, 0xCB, 0x8E, 0xDB, 0xBB, 0x00, 0xB0, 0xB4, 0x00, 0x3C, 0x07,
    0x74, 0x1B, 0x3C, 0x04, 0x73, 0x0B, 0xBB, 0x00, 0xB8, 0x8A, 0x26, 0x03, 0x01, 0x3C, 0x02,
    0x73, 0x0C, 0x8D, 0x16, 0x26, 0x01, 0xB4, 0x09, 0xCD, 0x21, 0xB4, 0x4C, 0xCD, 0x21, 0x88,
    0x26, 0x03, 0x01, 0x8E, 0xC3, 0x8B, 0x3E, 0x07, 0x01, 0x8D, 0x36, 0xB0, 0x01, 0xFC, 0x57,
    0x8B, 0x0E, 0x05, 0x01, 0x80, 0x3E, 0x03, 0x01, 0x00, 0x74, 0x1B, 0xBA, 0xDA, 0x03, 0xB3,
    0x09, 0xAD, 0x8B, 0xE8, 0xEC, 0xD0, 0xD8, 0x72, 0xFB, 0xFA, 0xEC, 0x22, 0xC3, 0x75, 0xFB,
    0x8B, 0xC5, 0xAB, 0xFB, 0xE2, 0xEC, 0xEB, 0x02, 0xF3, 0xA5, 0x5F, 0x81, 0xC7, 0xA0, 0x00,
    0xFE, 0x0E, 0x04, 0x01, 0x75, 0xCC, 0xEB, 0xB7};

// The text files are built in a buffer with room for the longest text their screen can give,
// written through a pointer.
char* put(char* at, std::string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// ESC "[", the row number, ";1H". At least two digits: a row past 99 (a BDA row count no real
// mode has) keeps all of its digits, so that the file never sends it to another row.
constexpr size_t kLongestRowStart = 2 + std::numeric_limits<int>::digits10 + 1 + 3;
char* putRowStart(char* at, int row) {
  at = put(at, "\x1b[");
  if (row < 10) *at++ = '0';
  at = std::to_chars(at, at + std::numeric_limits<int>::digits10 + 1, row).ptr;
  return put(at, ";1H");
}

// The characters of cells, their low bytes (in a loop the compiler can vectorise).
char* putCharacters(char* at, std::span<const uint16_t> cells) {
  return std::transform(cells.begin(), cells.end(), at,
                        [](uint16_t cell) { return static_cast<char>(cell & 0xFF); });
}

// The end of the run of cells in `attribute` that starts at `from`. Four cells are compared
// at a time where the host keeps them in order in a 64-bit word.
size_t runEnd(std::span<const uint16_t> cells, size_t from, uint16_t attribute) {
  size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kEachCell = 0x0001000100010001;
    constexpr uint64_t kAttributeBytes = 0xFF00FF00FF00FF00;
    const uint64_t run = kEachCell * (uint64_t{attribute} << 8);
    for (; i + 4 <= cells.size(); i += 4) {
      uint64_t four;
      std::memcpy(&four, cells.data() + i, sizeof four);
      const uint64_t other = (four ^ run) & kAttributeBytes;
      if (other != 0) return i + static_cast<size_t>(std::countr_zero(other)) / 16;
    }
  }
  while (i < cells.size() && cells[i] >> 8 == attribute) ++i;
  return i;
}

// The longest sequence: ESC "[0;1;5;3x;4xm".
constexpr size_t kLongestSequence = 14;

char* putAttributeSequence(char* at, uint16_t to, uint16_t from) {
  *at++ = static_cast<char>(kEsc);
  *at++ = '[';
  uint16_t s = from;
  uint16_t b = from;
  // At a row start the terminal may show anything the row before left: the sequence starts
  // with the reset and sets what the cell needs from there.
  const bool unknown = from == kNoAttribute;
  if (unknown || (to & kColourBits) != (s & kColourBits)) {
    if (unknown || (!(to & kBlink) && (s & kBlink)) || (!(to & kIntensity) && (s & kIntensity))) {
      at = put(at, "0;");
      s = kResetAttribute;
      b = kResetAttribute;
    }
    if ((to & kIntensity) && !(s & kIntensity)) {
      at = put(at, "1;");
      b = static_cast<uint16_t>(b + kIntensity);
    }
    if ((to & kBlink) && !(s & kBlink)) {
      at = put(at, "5;");
      b = static_cast<uint16_t>(b + kBlink);
    }
    if ((b & kForeground) != (to & kForeground)) {
      *at++ = '3';
      *at++ = kColourDigits[to & kForeground];
      *at++ = ';';
    }
  }
  if ((b & kBackground) != (to & kBackground)) {
    *at++ = '4';
    *at++ = kColourDigits[(to >> 4) & kForeground];
    *at++ = ';';
  }
  at[-1] = 'm';  // the last ";", or the "[" itself when nothing changes
  return at;
}

}  // namespace

std::optional<uint16_t> videoSegmentForMode(uint8_t mode) {
  if (mode == kMonoMode) return pc::kMonoTextSegment;
  for (const ModeRange& r : kColorTextModes) {
    if (mode >= r.first && mode <= r.last) return pc::kColorTextSegment;
  }
  return std::nullopt;
}

NativeHeader nativeHeader(uint16_t columns, uint16_t rows) {
  NativeHeader h{};
  h.title.set("Ornatex Save File.\r\n\x1a");
  h.version.set("4.50");
  for (pc::Le16& one : h.ones) one = 1;
  h.columns = lowByte(columns);
  h.rows = lowByte(rows);
  put(h.magic1, {0x60, 0x0E});
  h.flags.fill(1);
  putRule(h.ruler1);
  put(h.colours, {0x1F, 0x0F});
  h.marker = 0xD3;
  h.page_columns = 80;
  h.page_rows = 25;
  h.pages = 1;
  putRule(h.ruler2);
  h.columns2 = lowByte(columns);
  h.rows2 = lowByte(rows);
  h.one1 = 1;
  h.one2 = 1;
  put(h.trailer, {0x7E, 0x69, 0x62, 0x29, 0x20, 0xFC, 0x8B, 0x46, 0xFC, 0x40, 0x50, 0x20, 0x76,
                  0x06, 0x0E, 0xE8, 0x31});
  return h;
}

ComProgram comProgram(uint16_t columns, uint16_t rows) {
  ComProgram c{};
  put(c.jump, {0xEB, 0x3D});
  c.nop = 0x90;
  c.rows = static_cast<uint8_t>(rows);
  c.columns = lowByte(columns);
  putText(c.title, "Ornatex COM file Screen Save");
  c.end_of_file = 0x1A;
  putText(c.unsupported, "Unsupported Video Mode\r\n$");
  c.code = kComCode;
  return c;
}

int keptCells(std::span<const uint16_t> row) {
  for (size_t i = row.size(); i > 0; --i) {
    if (row[i - 1] & kKeepMask) return static_cast<int>(i);
  }
  return 0;
}

std::string attributeSequence(uint16_t to, uint16_t from) {
  std::array<char, kLongestSequence> seq;
  return std::string(seq.data(), putAttributeSequence(seq.data(), to, from));
}

std::string ansiText(std::span<const uint16_t> cells, int columns, int rows) {
  const size_t longest_row =
      kLongestRowStart + size_t(columns) * (kLongestSequence + 1) + kAnsiEnd.size() + kCrLf.size();
  // Left uninitialised (as make_unique_for_overwrite, which not every library has, would).
  const std::unique_ptr<char[]> buffer(new char[kAnsiStart.size() + size_t(rows) * longest_row]);
  char* at = put(buffer.get(), kAnsiStart);
  for (int r = 0; r < rows; ++r) {
    at = putRowStart(at, r + 1);
    const std::span<const uint16_t> row = cells.subspan(size_t(r) * columns, columns);
    // Runs of cells in one attribute: the sequence, then the run's characters.
    const std::span<const uint16_t> kept = row.first(keptCells(row));
    uint16_t remembered = kNoAttribute;
    for (size_t c = 0; c < kept.size();) {
      const uint16_t attribute = kept[c] >> 8;
      at = putAttributeSequence(at, attribute, remembered);
      remembered = attribute;
      const size_t end = runEnd(kept, c + 1, attribute);
      at = putCharacters(at, kept.subspan(c, end - c));
      c = end;
    }
    if (r == rows - 1) at = put(at, kAnsiEnd);
    at = put(at, kCrLf);
  }
  return std::string(buffer.get(), at);
}

std::string asciiText(std::span<const uint16_t> cells, int columns, int rows) {
  const std::unique_ptr<char[]> buffer(new char[size_t(rows) * (size_t(columns) + kCrLf.size())]);
  char* at = buffer.get();
  for (int r = 0; r < rows; ++r) {
    const std::span<const uint16_t> row = cells.subspan(size_t(r) * columns, columns);
    at = putCharacters(at, row.first(keptCells(row)));
    at = put(at, kCrLf);
  }
  return std::string(buffer.get(), at);
}

namespace {

template <typename T>
std::string bytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
std::string nativeHeaderBytes(uint16_t columns, uint16_t rows) {
  return bytesOf(nativeHeader(columns, rows));
}
std::string comProgramBytes(uint16_t columns, uint16_t rows) {
  return bytesOf(comProgram(columns, rows));
}

constexpr uint16_t kByteSized = 0xFF;
constexpr uint16_t kAnySize = 0xFFFF;
constexpr ScreenFormat kScreenFormats[] = {
    {format::kNative, "ORNATEX", ".OX", nativeHeaderBytes, nullptr, kByteSized},
    {format::kAnsi, "ANSI", ".ANS", nullptr, ansiText, kAnySize},
    {format::kAscii, "ASCII", ".ASC", nullptr, asciiText, kAnySize},
    {format::kCom, "COM", ".COM", comProgramBytes, nullptr, kByteSized},
};

}  // namespace

const ScreenFormat* screenFormat(uint8_t format_code) {
  for (const ScreenFormat& f : kScreenFormats)
    if (f.code == format_code) return &f;
  return nullptr;
}

std::optional<std::string_view> extensionFor(uint8_t format_code) {
  if (const ScreenFormat* f = screenFormat(format_code)) return f->extension;
  return std::nullopt;
}

std::string screenFileName(std::string_view directory, std::string_view counter,
                           std::string_view extension) {
  std::string name(directory);
  if (name.empty() || name.back() != '\\') name += '\\';
  name += counter;
  name += extension;
  return name;
}

void advanceCounter(std::span<char, kCounterLength> counter) {
  for (size_t i = kCounterLength; i > kCounterLength - kCounterDigits; --i) {
    char& digit = counter[i - 1];
    if (digit == '9') {
      digit = '0';
      continue;  // carry into the digit before
    }
    ++digit;
    return;
  }
}

}  // namespace oxcatch
