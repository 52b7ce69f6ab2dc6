// Stored symbols and screen cells: drawing an encoded symbol into the screen, reading an edited
// grid back from the screen and storing it, and removing symbols from the symbol data.
//
// Everything here works on the current font of the library state (its font type, data size and
// offset table in the header buffer, and its data buffer) and on the screen cells of the kit.
// Nothing here trusts the symbol data: whatever a file holds, reads stay inside the data and
// writes stay inside the data buffer and the 80 x 25 screen.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fonts/library/codec.h"
#include "fonts/library/library.h"

namespace oxfonts {

// Where the symbol editor keeps its grid, in screen coordinates.
inline constexpr int kGridLeft = 25;
inline constexpr int kGridTop = 6;

// No limit on the cells drawn per row.
inline constexpr int kNoCellLimit = 32767;

// Draws character c's symbol with its top-left cell at screen (column, row): at most `limit`
// cells a row and `max_rows` rows; with `marks` the solid space shows as F7h and descender rows end
// in '&'. An undefined character draws nothing. Block and outline cells take the current attribute;
// in colour fonts each cell sets it. Cells go straight into the screen; the cursor stays.
void DrawSymbol(Library& lib, uint8_t c, int column, int row, int limit, bool marks,
                int max_rows = kNoCellLimit);

// Whether c's symbol holds cells beyond `width` columns or `height` rows, which a grid of that
// size can neither show nor store.
bool SymbolLargerThan(const Library& lib, uint8_t c, int width, int height);

// The width byte of c's symbol, 0 when c has none.
uint8_t SymbolWidth(const Library& lib, uint8_t c);

// One grid row as it will be stored: characters (pairs of character and attribute in colour
// fonts) without the descender mark and trailing blanks, and whether the row carried the mark.
struct GridRow {
  std::vector<uint8_t> bytes;
  int cells = 0;
  bool descender = false;
};
GridRow ReadGridRow(Library& lib, int row, int left, int width);

// The current font's encoding of the grid at screen (left, top); empty when the grid shows
// nothing.
std::vector<uint8_t> EncodeGrid(Library& lib, int left, int top, int width, int height);

// Why a grid whose encoding is longer than the symbol length limit is not stored.
inline constexpr std::string_view kTooLongMessage = "Symbol will not fit into 375 bytes";

// Stores the grid at screen (left, top) as c's symbol, after the integrity check; an empty grid
// deletes it. Refuses with an alarm and a message when the symbol would not fit into the data
// buffer or would be longer than the symbol length limit; c's stored symbol then stays as it
// was. Sets the changed flag in every case; returns whether the grid was stored.
bool SaveSymbol(Library& lib, uint8_t c, int left, int top, int width, int height);

// Makes c undefined; its bytes leave the data unless another character shares them or c's
// offset points into another symbol (kept so by the user when the check reported it).
void DeleteSymbol(Library& lib, uint8_t c);

// Removes `count` bytes of the data at `start` (never past the data's end) and lowers every
// offset behind `start` by the count.
void RemoveDataBytes(Library& lib, uint16_t start, uint16_t count);

// Sets the current font's data size in its header and in its directory entry.
void SetDataSize(Library& lib, uint16_t size);

}  // namespace oxfonts
