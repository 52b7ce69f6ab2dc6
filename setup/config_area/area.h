// Finding, loading and saving the configuration area inside the editor's executable. The
// steps follow the executable's own header and relocation data; every position is 32 bits.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "setup/config_area/record.h"

namespace oxsetup {

// The target file as the steps need it. Reads and writes report success only when every
// byte asked for moved.
class TargetFile {
 public:
  virtual ~TargetFile() = default;
  virtual bool seek(uint32_t position) = 0;
  virtual bool read(std::span<uint8_t> out) = 0;
  virtual bool write(std::span<const uint8_t> in) = 0;
};

// The executable's header as the steps read it: only N, H and T are used.
struct MzHeader {
  std::array<uint8_t, 2> signature;  // "MZ", not tested
  Le16 last_page_bytes;
  Le16 pages;
  Le16 relocation_count;   // N
  Le16 header_paragraphs;  // H
  Le16 min_alloc;
  Le16 max_alloc;
  Le16 initial_ss;
  Le16 initial_sp;
  Le16 checksum;
  Le16 initial_ip;
  Le16 initial_cs;
  Le16 relocation_table;  // T
  Le16 overlay;
};
inline constexpr size_t kMzHeaderBytes = 28;
static_assert(sizeof(MzHeader) == kMzHeaderBytes);

struct RelocationEntry {
  Le16 offset;
  Le16 segment;
};
static_assert(sizeof(RelocationEntry) == 4);

// The area: marker, version word, one byte of the editor's, then the record.
inline constexpr size_t kAreaMarkerBytes = 150;
extern const std::array<uint8_t, kAreaMarkerBytes> kAreaMarker;
inline constexpr uint16_t kAreaVersion = 0x02FC;
inline constexpr uint32_t kAreaVersionOffset = kAreaMarkerBytes;
inline constexpr uint32_t kAreaByteOffset = kAreaVersionOffset + sizeof(Le16);
inline constexpr uint32_t kAreaRecordOffset = kAreaByteOffset + 1;
static_assert(kAreaRecordOffset == 153);
// Words at the start of the editor's data segment.
inline constexpr uint32_t kBlockLengthWord = 2;
inline constexpr uint32_t kBlockParagraphWord = 4;
inline constexpr uint32_t kAreaOffsetWord = 6;
inline constexpr uint32_t kParagraph = 16;

// The version number the utility shows, and its two spellings: "4.6" in the banner and
// "4.60" in the version message.
inline constexpr int kVersionNumber = 460;
std::string versionText();

struct AreaLocation {
  uint32_t area = 0;          // P
  uint32_t block = 0;         // X
  uint16_t block_length = 0;  // Lx
};

enum class AreaFailure {
  kNone,
  kVersion,  // a short or failed read, too few relocation entries, or the wrong version word
  kMarker,   // the area marker differs
  kSeek,     // a seek failed
  kWrite,    // a write failed or came up short
};

// Fills `where` on success.
AreaFailure locateArea(TargetFile& file, AreaLocation& where);

struct LoadedConfiguration {
  ConfigRecord record{};
  ExtendedBlock block;  // plain form
};
AreaFailure loadConfiguration(TargetFile& file, const AreaLocation& where,
                              LoadedConfiguration& out);

// The editor reserves at most 16000 cells of page layers: fewer layers are kept when the
// worksheet is large.
inline constexpr int32_t kPageLayerCellLimit = 16000;
void limitPageLayers(ConfigRecord& record);

// Writes the record and the stored form of the block back where they were read. Limits the
// page layers first.
AreaFailure saveConfiguration(TargetFile& file, const AreaLocation& where,
                              LoadedConfiguration& config);

// The messages the failures end the program with.
std::string failureMessage(AreaFailure failure);

// The name rules of the prompt: empty means the default, upper-casing, ".EXE" appended when
// the last part has no extension. Empty result: the name does not end in ".EXE".
inline constexpr std::string_view kDefaultTargetName = "ORNATEX";
inline constexpr std::string_view kExeExtension = ".EXE";
std::optional<std::string> targetFileName(std::string_view answer);

}  // namespace oxsetup
