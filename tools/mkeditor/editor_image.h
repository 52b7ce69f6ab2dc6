// Builds a stand-in for the editor's executable: a small MZ program that carries the
// configuration area and the extended configuration block where the configuration utility
// looks for them, and that prints a few of its settings when DOS runs it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/config_area/record.h"

namespace mkeditor {

// Ways to spoil the file, for tests of the refusals.
enum class Defect {
  kNone,
  kOneRelocation,          // the relocation table holds only the data segment's entry
  kWrongMarker,            // the last marker byte differs
  kWrongVersion,           // the version word is 02FBh
  kMisdirectedRelocation,  // the next-to-last entry leads to a word that is not the data segment
  kShortBlock,             // the extended block is too short to hold its two fields
};

// The header and two relocation entries fit in 64 bytes.
inline constexpr uint16_t kMinHeaderParagraphs = 4;

struct EditorSettings {
  oxsetup::ConfigRecord record = oxsetup::builtInRecord();
  std::array<uint8_t, oxsetup::kMouseButtonCount> mouse_buttons = {
      oxsetup::mouse_button::kLeft, oxsetup::mouse_button::kRight, oxsetup::mouse_button::kMiddle};
  // Current keys; the factory keys are always the stand-in's own table.
  std::array<std::string, oxsetup::kCommandKeyCount> current_keys = factoryKeys();
  uint8_t area_byte = 0x00;  // the editor's byte between the version word and the record
  // Header size in paragraphs (at least kMinHeaderParagraphs); a large header puts every
  // position the utility follows past 64 KiB.
  uint16_t header_paragraphs = kMinHeaderParagraphs;
  Defect defect = Defect::kNone;

  static std::array<std::string, oxsetup::kCommandKeyCount> factoryKeys();
};

// Where things lie in the built file (file positions).
struct EditorLayout {
  uint32_t relocation_table = 0;  // T
  uint32_t data_segment = 0;      // B
  uint32_t area = 0;              // P
  uint32_t record = 0;            // P + 153
  uint32_t block = 0;             // X
  uint16_t block_length = 0;      // Lx
};

struct EditorImage {
  std::vector<uint8_t> bytes;
  EditorLayout layout;
};

EditorImage buildEditor(const EditorSettings& settings = {});

// What the stand-in prints when it runs, for a check against a real DOS.
std::string expectedOutput(const EditorSettings& settings);

}  // namespace mkeditor
