/*
 * Lets the user pick one font from the main screen's list and makes it the library's current font.
 * ChooseFont marks list entries by rewriting only the background bits of their attribute bytes in
 * screen memory, so names and foregrounds stay as drawn. PickFont then has RewriteLibrary save the
 * old font's pending changes, which may shift positions. After that, LoadFont reads the chosen
 * header and data into lib.header and lib.data, and the loaded font is checked and its spacing
 * byte repaired. ChooseFont leaves lib.last_key at Enter whenever it returns a choice.
 */
#include "fonts/manager/picker.h"

#include <span>

#include "fonts/console/kit.h"
#include "fonts/library/integrity.h"
#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/manager/font_list.h"
#include "fonts/manager/prompts.h"
#include "platform/core/keys.h"
#include "platform/machine/machine.h"

namespace oxfonts {

namespace {

constexpr std::string_view kPickerHelp =
    "Type Key or Use ~\x18\x19~ Arrows to Choose Font - [~ENTER~] Selects - [~ESC~] Aborts";

// The marked band of a list entry: 21 cells from the blank before the name.
constexpr int kMarkColumnOffset = 3;  // from the entry's letter
constexpr int kMarkCells = 21;
constexpr uint8_t kUnmarked = 0x00;
constexpr uint8_t kMarkColour = 0x10;
constexpr uint8_t kMarkMonochrome = 0x70;
constexpr uint8_t kBackgroundBits = 0xF0;

// Replaces the background of the entry's cells, keeping characters and foregrounds.
void MarkFontEntry(Library& lib, int position, uint8_t background) {
  pc::Memory& memory = lib.kit.machine.memory();
  // Index of the band's first cell: for a letter at column 4 the band covers columns 7 to 27. Each
  // cell is two bytes, character then attribute, hence the attribute at 2 * index + 1.
  const int first = (FontEntryRow(position) - 1) * kScreenColumns + FontEntryColumn(position) - 1 +
                    kMarkColumnOffset;
  for (int i = 0; i < kMarkCells; ++i) {
    const pc::FarPtr attribute = lib.kit.screen_cells + static_cast<uint16_t>(2 * (first + i) + 1);
    // Only the background nibble is replaced, so unmarking with zero leaves the foreground as it
    // was.
    memory.write8(attribute, (memory.read8(attribute) & ~kBackgroundBits) | background);
  }
}

// The position the user chooses, 0 on Esc.
int ChooseFont(Library& lib) {
  Kit& kit = lib.kit;
  // Monochrome screens get their own mark value, which shows as reverse video there.
  const uint8_t mark = kit.video_mode == kMonochromeMode ? kMarkMonochrome : kMarkColour;
  int selected = 1;
  // shown 0 means nothing is marked yet, so the first pass marks entry 1 without unmarking
  // anything.
  int shown = 0;
  // Cleared so that an Enter left over from earlier input does not end the choice at once.
  lib.last_key = 0;
  for (;;) {
    if (selected != shown) {
      if (shown != 0) MarkFontEntry(lib, shown, kUnmarked);
      MarkFontEntry(lib, selected, mark);
      shown = selected;
    }
    // Checked after redrawing, so a letter's choice is marked on screen before it is returned.
    if (lib.last_key == key::kEnter) return selected;
    const uint8_t ch = UpperCase(kit.console.readKey());
    lib.last_key = ch;
    if (ch == key::kExtended) {
      const uint8_t scan = kit.console.readKey();
      // Up from 1 goes to font_count, and Down from font_count goes to 1; other extended keys are
      // ignored without a beep.
      if (scan == pc::scan::kUp) selected = selected == 1 ? lib.font_count : selected - 1;
      if (scan == pc::scan::kDown) selected = selected == lib.font_count ? 1 : selected + 1;
    } else if (const int p = FontPosition(ch); p != 0 && p <= lib.font_count) {
      selected = p;
      lib.last_key = key::kEnter;  // a letter takes the choice at once
    } else if (ch == key::kEsc) {
      return 0;
    } else if (ch != key::kEnter) {
      ErrorBeep(kit);
    }
  }
}

void LoadFont(Library& lib, int position) {
  const DirectoryEntry& entry = lib.entry(position);
  SeekLibrary(lib, entry.header_position);
  auto header = std::span(reinterpret_cast<uint8_t*>(&lib.header), kHeaderSize);
  if (!ReadBlock(lib, lib.file, header)) FatalFileError(lib, "Font header read");
  // A header without a key goes to ScanHeaderKeys before any of its sizes are used.
  if (!lib.header.hasKey()) ScanHeaderKeys(lib);
  // Checked before the data read, so that read stays within lib.data.
  if (lib.header.dataSize() > kMaxDataSize) FatalFileError(lib, "Font is too large to edit");
  if (!ReadBlock(lib, lib.file, std::span(lib.data.data(), lib.header.dataSize()))) {
    FatalFileError(lib, "Font data read");
  }
}

}  // namespace

bool PickFont(Library& lib, std::string_view title) {
  if (lib.font_count == 0) {
    ErrorBeep(lib.kit);
    return false;
  }
  ShowTitle(lib, title);
  ShowMessage(lib.kit, kPickerHelp);
  int position = ChooseFont(lib);
  if (position == 0) return false;
  // Nothing is read: the font in memory is kept with its unsaved changes.
  if (position == lib.current_font) return true;

  // The old current font's pending changes. A chosen font that was never written leaves the
  // list here, and the fonts behind it move up.
  position = RewriteLibrary(lib, position);
  if (position == 0) {
    ErrorBeep(lib.kit);
    return false;
  }
  LoadFont(lib, position);
  // Cleared before the checks below, so any repair they make counts as a change of the newly
  // loaded font and is written by a later rewrite.
  lib.changed = false;
  lib.current_font = static_cast<int16_t>(position);
  CheckSymbolData(lib);
  // An out-of-range spacing byte, zero included, becomes the default in memory only; setting
  // changed makes a later rewrite store it.
  if (lib.header.spacing < kMinSpacing || lib.header.spacing > kMaxSpacing) {
    lib.header.spacing = kDefaultSpacing;
    lib.changed = true;
  }
  return true;
}

}  // namespace oxfonts
