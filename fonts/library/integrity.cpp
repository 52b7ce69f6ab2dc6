#include "fonts/library/integrity.h"

#include <algorithm>
#include <array>
#include <string>

#include "fonts/console/kit.h"
#include "fonts/library/symbol_data.h"

namespace oxfonts {

namespace {

constexpr uint8_t kYes = 'Y';
constexpr std::string_view kLineBreak = "\r\n";

constexpr std::string_view kCorruptOffsetBefore = "Symbol \"";
constexpr std::string_view kCorruptOffsetAfter = "\" has corrupt offset.  Remove";
constexpr std::string_view kUnusedAreaBefore = "Warning: Unused area found at offset ";
constexpr std::string_view kUnusedAreaAfter = ".  Remove";
constexpr std::string_view kCorruptData = "Corrupt symbol data has been detected.";
constexpr std::string_view kAffected = "The following symbols were affected: ";
constexpr std::string_view kDeleteAffected =
    "Delete these symbols to restore file integrity? (Y/N) ";
constexpr std::string_view kSizeCorrected = "Inconsistancy with symbol data buffer size corrected.";

using Flags = std::array<bool, kSymbolCount>;

bool& Flag(Flags& flags, int c) {
  return flags[c - kFirstSymbol];
}

void ShowSizeMessage(Library& lib) {
  lib.kit.console.clearScreen();
  AlarmBeep(lib.kit);
  PutText(lib.kit, kSizeCorrected);
  PutText(lib.kit, kLineBreak);
  GetKey(lib.kit);
}

// Offsets outside the data are offered for removal one by one.
void CheckOffsets(Library& lib) {
  const int32_t size = lib.header.dataSize();
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    const int32_t offset = lib.header.offset(c);
    if (offset >= kNoSymbol && offset <= size) continue;
    std::string question(kCorruptOffsetBefore);
    question += static_cast<char>(c);
    question += kCorruptOffsetAfter;
    if (AskYesNo(lib.kit, question) == kYes) {
      lib.header.setOffset(c, kNoSymbol);
      lib.changed = true;
    }
  }
}

// Writes a terminator where the block from `start` ends: at its first 00h from start + 2 on,
// after `limit` bytes, or at the data's end. Returns the terminator's position.
// A block of one byte at the data's end is padded to width, height and terminator, so that the
// next check finds it whole instead of growing it again. The end of a full buffer is the last
// data byte, so that a terminated font never outgrows the size limit.
size_t Terminate(Library& lib, size_t start, size_t limit) {
  const size_t size = lib.header.dataSize();
  const size_t first = start + kSymbolRowsStart;  // a terminator search skips width and height
  const size_t last = std::max(first, std::min(start + limit - 1, size));
  size_t t = first;
  while (t < last && lib.data[t] != kSymbolTerminator) ++t;
  if (t >= kMaxDataSize) t = kMaxDataSize - 1;
  for (size_t i = size; i < t; ++i) lib.data[i] = 0;
  if (t < size && lib.data[t] != kSymbolTerminator) lib.changed = true;  // a symbol was cut
  lib.data[t] = kSymbolTerminator;
  return t;
}

// Every defined symbol ends within the length limit.
bool TerminateSymbols(Library& lib, Flags& accounted) {
  bool all_undefined = true;
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    const int16_t offset = lib.header.offset(c);
    if (offset == kNoSymbol) Flag(accounted, c) = true;
    if (offset < 0) continue;
    all_undefined = false;
    Terminate(lib, static_cast<size_t>(offset), kMaxSymbolLength);
  }
  return all_undefined;
}

// Walks the data block by block; returns where the walk ended.
size_t WalkBlocks(Library& lib, Flags& accounted) {
  size_t p = 0;
  while (p < lib.header.dataSize()) {
    const size_t start = p;
    bool named = false;
    for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
      if (lib.header.offset(c) == static_cast<int32_t>(start)) {
        Flag(accounted, c) = true;
        named = true;
      }
    }
    p = Terminate(lib, start, kDataBufferSize) + 1;
    if (named) continue;
    std::string question(kUnusedAreaBefore);
    question += std::to_string(start);  // past 32767 too: no offset names such an area
    question += kUnusedAreaAfter;
    if (AskYesNo(lib.kit, question) == kYes) {
      RemoveDataBytes(lib, static_cast<uint16_t>(start), static_cast<uint16_t>(p - start));
      p = start;
    }
  }
  return p;
}

void OfferToDeleteAffected(Library& lib, const Flags& accounted) {
  AlarmBeep(lib.kit);
  lib.kit.console.clearScreen();
  PutText(lib.kit, kCorruptData);
  PutText(lib.kit, kLineBreak);
  PutText(lib.kit, kLineBreak);
  PutText(lib.kit, kAffected);
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    if (!accounted[c - kFirstSymbol]) PutChar(lib.kit, static_cast<uint8_t>(c));
  }
  PutText(lib.kit, kLineBreak);
  PutText(lib.kit, kLineBreak);
  PutText(lib.kit, kDeleteAffected);
  if (ReadYesNo(lib.kit) != kYes) return;
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    if (!accounted[c - kFirstSymbol]) lib.header.setOffset(c, kNoSymbol);
  }
}

}  // namespace

void CheckSymbolData(Library& lib) {
  CheckOffsets(lib);

  Flags accounted{};
  if (TerminateSymbols(lib, accounted)) {
    if (lib.header.dataSize() != 0) {
      SetDataSize(lib, 0);
      lib.changed = true;
      ShowSizeMessage(lib);
    }
    return;
  }

  const size_t end = WalkBlocks(lib, accounted);
  const bool all_accounted =
      std::all_of(accounted.begin(), accounted.end(), [](bool a) { return a; });
  const uint16_t entry_size =
      lib.current_font >= 1 ? lib.entry(lib.current_font).data_size : lib.header.dataSize();
  if (end == lib.header.dataSize() && end == entry_size && all_accounted) return;

  lib.changed = true;
  SetDataSize(lib, static_cast<uint16_t>(end));
  if (all_accounted) {
    ShowSizeMessage(lib);
  } else {
    OfferToDeleteAffected(lib, accounted);
  }
}

}  // namespace oxfonts
