/*
 * Finds a configuration area inside an MZ executable, then reads and writes it. locateArea follows
 * a chain of offsets: the header's image start and relocation table, the word at the next-to-last
 * relocation, three words at that segment, then a marker and a version word. The AreaLocation it
 * fills is what loadConfiguration and saveConfiguration take; both pass the block through
 * scrambleBlock, and saving writes the record before the block. targetFileName turns a typed
 * answer into the file name to open.
 */
#include "setup/config_area/area.h"

#include <cstring>
#include <vector>

#include "setup/ui/text.h"

namespace oxsetup {

// Compared whole with the kAreaMarkerBytes read at the area's start; any difference gives kMarker.
const std::array<uint8_t, kAreaMarkerBytes> kAreaMarker = {
    0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC1, 0xC2, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD,
    0xBA, 0xCC, 0xB9, 0xCA, 0xCB, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xC6, 0xB5, 0xCF, 0xD1,
    0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC7, 0xB6, 0xD0, 0xD2, 0xC5, 0xCE, 0xD8, 0xD7, 0xE8,
    0xE9, 0x9B, 0x9C, 0x99, 0xEF, 0xB0, 0xB1, 0xB2, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE, 0xFA,
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF0, 0x7F, 0x0E, 0x0F, 0x18, 0x19, 0x1E, 0x1F, 0x10,
    0x11, 0x12, 0x1D, 0x14, 0x15, 0xAE, 0xAF, 0xF2, 0xF3, 0xA9, 0xAA, 0xFD, 0xF6, 0xAB, 0xAC,
    0xE3, 0xF1, 0xF4, 0xF5, 0xEA, 0x9D, 0xE4, 0xF8, 0xFB, 0xFC, 0xE0, 0xE1, 0xE2, 0xE5, 0xE6,
    0xE7, 0xEB, 0xEC, 0xED, 0xEE, 0x80, 0x87, 0xA5, 0xA4, 0x98, 0x9F, 0xF7, 0xF9, 0xAD, 0xA8,
    0x83, 0x84, 0x85, 0xA0, 0xA6, 0x86, 0x8E, 0x8F, 0x91, 0x92, 0x88, 0x89, 0x8A, 0x82, 0x90,
    0x8C, 0x8B, 0x8D, 0xA1, 0x9E, 0x93, 0x94, 0x95, 0xA2, 0xA7, 0x96, 0x81, 0x97, 0xA3, 0x9A};

namespace {

constexpr size_t kMinimumRelocations = 2;  // the area is found through the next-to-last one
constexpr size_t kMaxTextLength = 255;

uint16_t wordAt(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Seeks, then reads exactly out.size() bytes.
AreaFailure readAt(TargetFile& file, uint32_t position, std::span<uint8_t> out) {
  if (!file.seek(position)) return AreaFailure::kSeek;
  // A short read counts as a file of another version, while a failed seek has its own failure.
  if (!file.read(out)) return AreaFailure::kVersion;
  return AreaFailure::kNone;
}

}  // namespace

std::string versionText() {
  std::string digits = std::to_string(kVersionNumber);
  return digits.substr(0, 1) + "." + digits.substr(1);
}

AreaFailure locateArea(TargetFile& file, AreaLocation& where) {
  MzHeader header;
  std::array<uint8_t, kMzHeaderBytes> header_bytes;
  if (!file.read(header_bytes)) return AreaFailure::kVersion;
  std::memcpy(&header, header_bytes.data(), kMzHeaderBytes);
  const uint32_t n = header.relocation_count;
  const uint32_t image = kParagraph * header.header_paragraphs;

  std::vector<uint8_t> table(sizeof(RelocationEntry) * n);
  if (AreaFailure f = readAt(file, header.relocation_table, table); f != AreaFailure::kNone) {
    return f;
  }
  if (n < kMinimumRelocations) return AreaFailure::kVersion;
  RelocationEntry entry;
  const uint32_t next_to_last = n - kMinimumRelocations;
  std::memcpy(&entry, table.data() + sizeof(RelocationEntry) * next_to_last, sizeof entry);
  // The file offset of the fixup word is the entry's segment in paragraphs plus its offset,
  // counted from the image start.
  const uint32_t segment_word = kParagraph * entry.segment + image + entry.offset;  // R

  std::array<uint8_t, 2> word;
  if (AreaFailure f = readAt(file, segment_word, word); f != AreaFailure::kNone) return f;
  // The word there is a segment of the image; in the file it begins kParagraph times that value
  // past the image start.
  const uint32_t data = kParagraph * wordAt(word.data()) + image;  // B

  std::array<uint8_t, 6> words;  // Lx, Gx, W
  if (AreaFailure f = readAt(file, data + kBlockLengthWord, words); f != AreaFailure::kNone) {
    return f;
  }
  // Lx is the block's length, Gx is the block's segment from the image start, and W is the area's
  // offset from B.
  const uint16_t block_length = wordAt(words.data());
  const uint32_t block = image + kParagraph * wordAt(words.data() + 2);
  const uint32_t area = data + wordAt(words.data() + 4);

  std::array<uint8_t, kAreaMarkerBytes> marker;
  if (AreaFailure f = readAt(file, area, marker); f != AreaFailure::kNone) return f;
  if (marker != kAreaMarker) return AreaFailure::kMarker;
  // Reading goes on from where the marker ended: the version word follows the marker directly.
  if (!file.read(word)) return AreaFailure::kVersion;
  if (wordAt(word.data()) != kAreaVersion) return AreaFailure::kVersion;

  where = {area, block, block_length};
  return AreaFailure::kNone;
}

AreaFailure loadConfiguration(TargetFile& file, const AreaLocation& where,
                              LoadedConfiguration& out) {
  std::array<uint8_t, kConfigRecordBytes> record;
  if (AreaFailure f = readAt(file, where.area + kAreaRecordOffset, record);
      f != AreaFailure::kNone) {
    return f;
  }
  // A block lying over the area would put its old bytes back over the saved record (or its
  // fields over the marker): no editor's file is built so, and saving it would lose changes.
  const uint32_t area_end = where.area + kAreaRecordOffset + kConfigRecordBytes;
  // The half-open ranges [block, block + block_length) and [area, area_end) overlap when each
  // starts before the other ends; a block beginning exactly at area_end passes.
  if (where.block < area_end && where.area < where.block + where.block_length) {
    return AreaFailure::kVersion;
  }
  std::vector<uint8_t> block(where.block_length);
  if (AreaFailure f = readAt(file, where.block, block); f != AreaFailure::kNone) return f;
  // The bytes as read pass through scrambleBlock before blockFromPlainBytes parses them.
  scrambleBlock(block);
  // A block too short for the two fields cannot be the supported editor's.
  if (!blockFromPlainBytes(block, out.block)) return AreaFailure::kVersion;
  out.record = recordFromBytes(record);
  return AreaFailure::kNone;
}

void limitPageLayers(ConfigRecord& record) {
  const int32_t width = static_cast<int16_t>(uint16_t{record.sheet_width});
  const int32_t rows = static_cast<int16_t>(uint16_t{record.sheet_rows});
  for (;;) {
    const int32_t layers = static_cast<int16_t>(uint16_t{record.page_layers});
    // A signed 32-bit product, as the editor computes it: a huge worksheet wraps around
    // instead of overflowing.
    const auto cells = static_cast<int32_t>(int64_t{width} * layers * rows);
    // The fields are read as signed 16-bit values, and layers drop by one until the product fits
    // or one layer is left. A width field of 0xFFFF counts as -1, which makes the product negative
    // and leaves the layers as they are.
    if (layers <= 1 || cells <= kPageLayerCellLimit) break;
    record.page_layers = static_cast<uint16_t>(layers - 1);
  }
}

AreaFailure saveConfiguration(TargetFile& file, const AreaLocation& where,
                              LoadedConfiguration& config) {
  // The caller's record is clamped too, since config is changed in place before it is encoded.
  limitPageLayers(config.record);
  const auto record = recordBytes(config.record);
  if (!file.seek(where.area + kAreaRecordOffset)) return AreaFailure::kSeek;
  if (!file.write(record)) return AreaFailure::kWrite;
  std::vector<uint8_t> stored = plainBytes(config.block);
  scrambleBlock(stored);
  // If the block's seek or write fails, the record written just before it stays in the file.
  if (!file.seek(where.block)) return AreaFailure::kSeek;
  if (!file.write(stored)) return AreaFailure::kWrite;
  return AreaFailure::kNone;
}

std::string failureMessage(AreaFailure failure) {
  switch (failure) {
    case AreaFailure::kNone:
      return "";
    case AreaFailure::kVersion:
      return "\r\n\nFile specified is not version " + versionText() + " of Ornatex.";
    case AreaFailure::kMarker:
      return "Seek error accessing configuration data.";
    case AreaFailure::kSeek:
      return "\r\n\nError while seeking configuration data.";
    case AreaFailure::kWrite:
      return "\r\n\nError saving configuration data.";
  }
  return "";
}

std::optional<std::string> targetFileName(std::string_view answer) {
  std::string name(answer.empty() ? kDefaultTargetName : answer);
  upperCase(name);
  const size_t stop = name.find_last_of(".:\\");
  // Only a dot after the last colon and the last backslash counts as an extension. "A:\DIR.X\FILE"
  // gets kExeExtension appended, while "REPORT.TXT" keeps its own and is refused below unless that
  // matches kExeExtension.
  if (stop == std::string::npos || name[stop] != '.') name += kExeExtension;
  // The name is a text of at most 255 characters: an extension appended to a long answer is
  // cut off, and the name is then refused.
  if (name.size() > kMaxTextLength) name.resize(kMaxTextLength);
  // An answer of 255 characters loses its appended extension to the cut, and is then refused
  // unless its own last characters happen to match kExeExtension.
  if (name.size() < kExeExtension.size() ||
      name.compare(name.size() - kExeExtension.size(), kExeExtension.size(), kExeExtension) != 0) {
    return std::nullopt;
  }
  return name;
}

}  // namespace oxsetup
