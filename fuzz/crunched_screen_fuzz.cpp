// The crunched screen images of OXSETUP's stored screens, decoded through a colour map. The
// input is the colour map (24 bytes, which come from the colour sets stored in the executable)
// and then the image.
//
// Invariants:
// - decoding writes only the cells it is given, in a buffer of any size and on the screen;
// - a smaller buffer gets the first cells of what a larger one gets;
// - through the identity map, any screen (the decoded one, and the input's bytes taken as cells)
//   comes back unchanged from an image made of it with every kind of code the format has.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/check.h"
#include "platform/core/memory.h"
#include "setup/ui/cells.h"

namespace {

using oxsetup::kScreenCells;
using oxsetup::kScreenColumns;

// Codes of the image format.
constexpr uint8_t kBackgroundCode = 16;
constexpr uint8_t kNewLine = 0x18;
constexpr uint8_t kSpaces = 0x19;
constexpr uint8_t kRepeat = 0x1A;
constexpr uint8_t kBlink = 0x1B;
constexpr uint8_t kFirstCharacter = 0x20;
constexpr uint8_t kBlinkBit = 0x80;
constexpr size_t kLongestRun = 256;
constexpr uint16_t kUnwritten = 0xA5A5;

std::vector<uint16_t> Decode(std::span<const uint8_t> image, size_t cells,
                             const oxsetup::ColorMap& map) {
  std::vector<uint16_t> out(cells, kUnwritten);
  oxsetup::decodeCrunchedScreen(image, out, map);
  return out;
}

// An image of `cells` for the identity map, decoded from attribute 0: colour codes where the
// colours change, runs as repeats (of blanks as spaces), control characters as one-cell
// repeats, a new line after each row.
std::vector<uint8_t> Encode(const std::vector<uint16_t>& cells) {
  std::vector<uint8_t> image;
  uint8_t attribute = 0;
  for (size_t row = 0; row * kScreenColumns < cells.size(); ++row) {
    const size_t end = std::min(cells.size(), (row + 1) * kScreenColumns);
    for (size_t i = row * kScreenColumns; i < end;) {
      const uint8_t ch = cells[i] & 0xFF, want = cells[i] >> 8;
      if ((want & 0x0F) != (attribute & 0x0F)) image.push_back(want & 0x0F);
      if ((want & 0x70) != (attribute & 0x70)) image.push_back(kBackgroundCode + ((want >> 4) & 7));
      if ((want & kBlinkBit) != (attribute & kBlinkBit)) image.push_back(kBlink);
      attribute = want;
      size_t run = 1;
      while (i + run < end && run < kLongestRun && cells[i + run] == cells[i]) ++run;
      if (ch == ' ' && run > 1) {
        image.insert(image.end(), {kSpaces, static_cast<uint8_t>(run - 1)});
      } else if (ch < kFirstCharacter || run > 2) {
        image.insert(image.end(), {kRepeat, static_cast<uint8_t>(run - 1), ch});
      } else {
        image.insert(image.end(), run, ch);
      }
      i += run;
    }
    image.push_back(kNewLine);
  }
  return image;
}

std::vector<uint16_t> Cleared(std::vector<uint16_t> cells) {
  std::replace(cells.begin(), cells.end(), kUnwritten, uint16_t{0});
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  oxsetup::ColorMap map{};
  if (size < map.size()) return 0;
  std::copy_n(data, map.size(), map.begin());
  const std::span<const uint8_t> image(data + map.size(), size - map.size());

  // Buffers of exactly the cells given: a write past them is a fault the sanitizer reports.
  const std::vector<uint16_t> screen = Decode(image, kScreenCells, map);
  const std::vector<uint16_t> larger = Decode(image, 2 * kScreenCells, map);
  FUZZ_CHECK(std::equal(screen.begin(), screen.end(), larger.begin()));
  const std::vector<uint16_t> few = Decode(image, 7, map);
  FUZZ_CHECK(std::equal(few.begin(), few.end(), screen.begin()));
  FUZZ_CHECK(Decode(image, 0, map).empty());

  // On the screen: the other bytes of its segment stay as they are.
  static pc::Memory memory;
  const pc::FarPtr start{0xB800, 0};
  std::vector<uint8_t> segment = memory.bytes(start, 0x10000);
  oxsetup::decodeCrunchedScreen(memory, image, start, map);
  std::vector<uint8_t> after = memory.bytes(start, 0x10000);
  FUZZ_CHECK(std::equal(segment.begin() + 2 * kScreenCells, segment.end(),
                        after.begin() + 2 * kScreenCells));
  for (size_t i = 0; i < kScreenCells; ++i) {
    if (screen[i] != kUnwritten)
      FUZZ_CHECK(memory.read16(start + static_cast<uint16_t>(2 * i)) == screen[i]);
  }

  const oxsetup::ColorMap& identity = oxsetup::kIdentityColorMap;
  const std::vector<uint16_t> decoded = Cleared(Decode(image, kScreenCells, identity));
  // An image made of a whole screen writes every cell.
  FUZZ_CHECK(Decode(Encode(decoded), kScreenCells, identity) == decoded);
  std::vector<uint16_t> raw(std::min<size_t>(size / 2, kScreenCells), 0);
  std::memcpy(raw.data(), data, raw.size() * 2);
  raw.resize(kScreenCells, 0);
  FUZZ_CHECK(Decode(Encode(raw), kScreenCells, identity) == raw);
  return 0;
}
