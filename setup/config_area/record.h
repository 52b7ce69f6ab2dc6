// The editor's configuration record (541 bytes inside its executable) and the two fields of
// its extended configuration block that the utility edits. Every member is built from bytes,
// so the structs have the exact file layout on any host and are copied in and out with memcpy.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/le_fields.h"

namespace oxsetup {

using pc::Le16;
using pc::PString;

inline constexpr size_t kColorSetBytes = 49;
inline constexpr size_t kEditedColorSetBytes = 41;  // bytes 41-48 belong to the editor alone
inline constexpr size_t kExtensionCount = 15;
using ColorSet = std::array<uint8_t, kColorSetBytes>;

struct ConfigRecord {
  PString<64> files_directory;
  PString<12> editor_file_name;
  PString<127> listing_path;
  PString<64> swap_path;
  uint8_t scan_ctrl_up;
  uint8_t scan_ctrl_down;
  uint8_t scan_alt_left;
  uint8_t scan_alt_right;
  uint8_t editor_byte_275;  // not used by the utility
  uint8_t extended_driver_on;
  uint8_t alt_key_help;
  Le16 blank_minutes;
  uint8_t snow_check;
  Le16 sheet_width;
  Le16 sheet_rows;
  uint8_t use_screen_rows;
  Le16 screen_mode;
  std::array<uint8_t, 3> editor_bytes_288;  // not used by the utility
  Le16 animation_entries;
  Le16 page_layers;
  uint8_t ask_save_changes;
  uint8_t save_pick_list;
  uint8_t keep_wildcards;
  uint8_t create_backups;
  uint8_t save_format;
  uint8_t load_format;
  uint8_t ansi_preparation;
  Le16 ansi_slow_down;
  Le16 ansi_line_length;
  uint8_t omit_blank_lines;
  uint8_t reset_colors_at_end;
  uint8_t filter_solid_spaces;
  uint8_t force_crlf;
  uint8_t source_save_mode;
  Le16 initial_foreground;
  Le16 initial_background;
  Le16 default_background;
  std::array<PString<4>, kExtensionCount> extensions;
  std::array<uint8_t, 2> editor_bytes_392;  // not used by the utility
  ColorSet color_set_color;
  ColorSet color_set_bw;
  ColorSet color_set_mono;
};

inline constexpr size_t kConfigRecordBytes = 541;
static_assert(sizeof(ConfigRecord) == kConfigRecordBytes);
static_assert(offsetof(ConfigRecord, editor_file_name) == 65);
static_assert(offsetof(ConfigRecord, listing_path) == 78);
static_assert(offsetof(ConfigRecord, swap_path) == 206);
static_assert(offsetof(ConfigRecord, scan_ctrl_up) == 271);
static_assert(offsetof(ConfigRecord, editor_byte_275) == 275);
static_assert(offsetof(ConfigRecord, blank_minutes) == 278);
static_assert(offsetof(ConfigRecord, sheet_width) == 281);
static_assert(offsetof(ConfigRecord, screen_mode) == 286);
static_assert(offsetof(ConfigRecord, editor_bytes_288) == 288);
static_assert(offsetof(ConfigRecord, animation_entries) == 291);
static_assert(offsetof(ConfigRecord, page_layers) == 293);
static_assert(offsetof(ConfigRecord, save_format) == 299);
static_assert(offsetof(ConfigRecord, ansi_slow_down) == 302);
static_assert(offsetof(ConfigRecord, source_save_mode) == 310);
static_assert(offsetof(ConfigRecord, initial_foreground) == 311);
static_assert(offsetof(ConfigRecord, extensions) == 317);
static_assert(offsetof(ConfigRecord, editor_bytes_392) == 392);
static_assert(offsetof(ConfigRecord, color_set_color) == 394);
static_assert(offsetof(ConfigRecord, color_set_bw) == 443);
static_assert(offsetof(ConfigRecord, color_set_mono) == 492);

// Screen modes of `screen_mode`.
namespace screen_mode {
inline constexpr uint16_t kBlackWhite = 2;
inline constexpr uint16_t kColor = 3;
inline constexpr uint16_t kMonochrome = 7;
inline constexpr uint16_t kDefault = 0xFF;
}  // namespace screen_mode

// The record as the utility carries it built in; the factory record is a copy of it.
ConfigRecord builtInRecord();

ConfigRecord recordFromBytes(std::span<const uint8_t, kConfigRecordBytes> bytes);
std::array<uint8_t, kConfigRecordBytes> recordBytes(const ConfigRecord& record);

// --- Extended configuration block -----------------------------------------------------------

inline constexpr size_t kCommandKeyCount = 74;
inline constexpr size_t kMouseButtonCount = 3;

namespace mouse_button {
inline constexpr uint8_t kLeft = 0;
inline constexpr uint8_t kRight = 1;
inline constexpr uint8_t kMiddle = 2;
}  // namespace mouse_button

struct CommandKeyEntry {
  PString<4> current;
  PString<2> factory;  // shipped key; the utility only reads it
};
static_assert(sizeof(CommandKeyEntry) == 8);

// The leading part of the block's plain form that holds both fields the utility edits; the
// rest of the block is the editor's and travels untouched.
struct ExtendedFields {
  std::array<uint8_t, 25> editor_bytes_0;
  std::array<uint8_t, kMouseButtonCount> mouse_buttons;
  std::array<uint8_t, 155> editor_bytes_28;
  std::array<CommandKeyEntry, kCommandKeyCount> command_keys;
};
inline constexpr size_t kExtendedFieldsBytes = 775;
static_assert(sizeof(ExtendedFields) == kExtendedFieldsBytes);
static_assert(offsetof(ExtendedFields, mouse_buttons) == 25);
static_assert(offsetof(ExtendedFields, command_keys) == 183);

// The plain form of the extended block: the fields, and every byte as read (the fields are
// copied back over their bytes when the block is stored).
struct ExtendedBlock {
  ExtendedFields fields{};
  std::vector<uint8_t> bytes;
};
// Fails (returns false) when the block is too short to hold the two fields.
bool blockFromPlainBytes(std::span<const uint8_t> plain, ExtendedBlock& block);
std::vector<uint8_t> plainBytes(const ExtendedBlock& block);

// The editor's scrambling of the stored block: byte i is XOR-ed with k(i), k(0) = 5Ah,
// k(i+1) = k(i) * 5 + 3Bh (mod 256). Its own inverse.
void scrambleBlock(std::span<uint8_t> block);
uint8_t scrambleKey(size_t index);

// Extended key codes as the editor's extended keyboard driver produces them.
namespace driver_key {
inline constexpr uint8_t kCtrlUp = 0xA0;
inline constexpr uint8_t kCtrlDown = 0xA4;
inline constexpr uint8_t kAltLeft = 0x92;
inline constexpr uint8_t kAltRight = 0x94;
}  // namespace driver_key

}  // namespace oxsetup
