/*
 * Builds the record the utility carries built in and moves the record and the extended block
 * between their struct form and their bytes with memcpy. blockFromPlainBytes keeps every byte of
 * the block and copies the leading part into the fields; plainBytes later writes the fields back
 * over those leading bytes, so everything past them returns as it was read. scrambleBlock applies
 * the editor's keystream to the stored block, and scrambleKey gives the key for a single index.
 */
#include "setup/config_area/record.h"

#include <cstring>

#include "platform/core/keys.h"

namespace oxsetup {
namespace {

constexpr ColorSet kBuiltInColor = {0x4F, 0x4E, 0x4B, 0x0E, 0x0B, 0x0C, 0x0E, 0x4E, 0x1F, 0x2A,
                                    0x0A, 0x0B, 0x1B, 0x0B, 0x0E, 0x1B, 0x1E, 0x0E, 0x1E, 0x09,
                                    0x0E, 0x1F, 0x1F, 0x1E, 0x1B, 0x1C, 0x07, 0x0F, 0x7F, 0x0B,
                                    0x0C, 0x7B, 0x4F, 0x1E, 0x1B, 0x6E, 0x19, 0x1E, 0x1B, 0x6E,
                                    0x13, 0x0F, 0x09, 0x03, 0x0B, 0x0E, 0x09, 0x07, 0x00};
constexpr ColorSet kBuiltInBw = {0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07,
                                 0x0F, 0x07, 0x0F, 0x07, 0x07, 0x70, 0x70, 0x07, 0x70, 0x07,
                                 0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x70, 0x07,
                                 0x0F, 0x70, 0x70, 0x07, 0x0F, 0x70, 0x07, 0x07, 0x0F, 0x70,
                                 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x00};
constexpr ColorSet kBuiltInMono = {0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07,
                                   0x0F, 0x07, 0x0F, 0x07, 0x07, 0x70, 0x7F, 0x07, 0x70, 0x07,
                                   0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x70, 0x07,
                                   0x0F, 0x7F, 0x7F, 0x07, 0x0F, 0x7F, 0x07, 0x07, 0x0F, 0x7F,
                                   0x07, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x00};

constexpr std::string_view kBuiltInExtensions[kExtensionCount] = {
    ".ANS", ".ASC", ".AVT", ".PCB", ".BBS", ".ASM", ".PAS", ".H",
    ".BIN", ".BSV", ".COM", ".OBJ", ".OX",  ".OXL", ".BAK"};

constexpr uint8_t kScrambleSeed = 0x5A;
constexpr uint8_t kScrambleFactor = 5;
constexpr uint8_t kScrambleStep = 0x3B;

}  // namespace

ConfigRecord builtInRecord() {
  // Starting from a zeroed record means every field not set below, such as the directory and path
  // strings, begins as zero bytes.
  ConfigRecord r{};
  r.editor_file_name.set("ORNATEX.EXE");
  r.scan_ctrl_up = pc::scan::kUp;
  r.scan_ctrl_down = pc::scan::kDown;
  r.scan_alt_left = pc::scan::kLeft;
  r.scan_alt_right = pc::scan::kRight;
  r.editor_byte_275 = 0x35;
  r.extended_driver_on = 1;
  r.alt_key_help = 1;
  r.blank_minutes = 10;
  r.snow_check = 0;
  r.sheet_width = 80;
  r.sheet_rows = 25;
  r.use_screen_rows = 0;
  r.screen_mode = screen_mode::kDefault;
  r.editor_bytes_288 = {0x15, 0x00, 0x01};
  r.animation_entries = 16000;
  // With the 80×25 sheet above, 8 layers make exactly 16000 cells, the limit that limitPageLayers
  // enforces.
  r.page_layers = 8;
  r.ask_save_changes = 2;
  r.save_pick_list = 1;
  r.keep_wildcards = 0;
  r.create_backups = 1;
  r.save_format = 'A';
  r.load_format = 'A';
  r.ansi_preparation = 'C';
  r.ansi_slow_down = 0;
  r.ansi_line_length = 0x7FFF;
  r.omit_blank_lines = 0;
  r.reset_colors_at_end = 1;
  r.filter_solid_spaces = 1;
  r.force_crlf = 1;
  r.source_save_mode = 'N';
  r.initial_foreground = 15;
  r.initial_background = 0;
  r.default_background = 0;
  for (size_t i = 0; i < kExtensionCount; ++i) r.extensions[i].set(kBuiltInExtensions[i]);
  r.editor_bytes_392 = {0, 0};
  r.color_set_color = kBuiltInColor;
  r.color_set_bw = kBuiltInBw;
  r.color_set_mono = kBuiltInMono;
  return r;
}

ConfigRecord recordFromBytes(std::span<const uint8_t, kConfigRecordBytes> bytes) {
  ConfigRecord r;
  // Copying raw bytes into the struct is valid because every member is built from bytes, so the
  // layout matches the file on any host.
  std::memcpy(&r, bytes.data(), kConfigRecordBytes);
  return r;
}

std::array<uint8_t, kConfigRecordBytes> recordBytes(const ConfigRecord& record) {
  std::array<uint8_t, kConfigRecordBytes> out;
  std::memcpy(out.data(), &record, kConfigRecordBytes);
  return out;
}

bool blockFromPlainBytes(std::span<const uint8_t> plain, ExtendedBlock& block) {
  // The whole block is kept, not just the first 775 bytes, so the bytes past the fields can be
  // written back unchanged.
  if (plain.size() < kExtendedFieldsBytes) return false;
  block.bytes.assign(plain.begin(), plain.end());
  std::memcpy(&block.fields, plain.data(), kExtendedFieldsBytes);
  return true;
}

std::vector<uint8_t> plainBytes(const ExtendedBlock& block) {
  std::vector<uint8_t> out = block.bytes;
  // A block shorter than the fields is returned exactly as it was read, without the fields copied
  // over it.
  if (out.size() >= kExtendedFieldsBytes) {
    std::memcpy(out.data(), &block.fields, kExtendedFieldsBytes);
  }
  return out;
}

uint8_t scrambleKey(size_t index) {
  uint8_t k = kScrambleSeed;
  // Runs the recurrence index times, so it takes time in proportion to index; scrambleBlock
  // instead advances the key once per byte.
  for (size_t i = 0; i < index; ++i) k = static_cast<uint8_t>(k * kScrambleFactor + kScrambleStep);
  return k;
}

void scrambleBlock(std::span<uint8_t> block) {
  uint8_t k = kScrambleSeed;
  for (uint8_t& b : block) {
    // XOR with the same key sequence is its own inverse, so the same call both scrambles and
    // unscrambles.
    b ^= k;
    k = static_cast<uint8_t>(k * kScrambleFactor + kScrambleStep);
  }
}

}  // namespace oxsetup
