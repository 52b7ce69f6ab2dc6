/*
 * Keeps the arena as a vector of blocks sorted by segment and hands out first-fit gaps between
 * them. Each block's segment sits one paragraph above its header, so room is measured from header
 * to header. Freeing or shrinking a block also drops handler code the machine placed in the
 * paragraphs given up.
 */
#include "platform/dos/arena.h"

#include <algorithm>

#include "platform/core/dos_codes.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_control.h"

namespace pc {

std::optional<uint16_t> Arena::allocate(uint16_t paras, uint16_t owner, uint16_t* largest) {
  uint32_t gap_start = kFirstProgramSegment - 1;  // the arena's first header
  uint32_t best = 0;
  // Each gap runs from behind a block (or the first header) to the next block's header.
  auto gap = [&](size_t index) -> std::optional<uint16_t> {
    const uint32_t next_header =
        index < blocks_.size() ? blocks_[index].seg - 1u : uint32_t{kMemoryTopSegment};
    const uint32_t seg = gap_start + 1;
    // A next header at or below the candidate segment leaves no room at all, rather than an
    // unsigned wrap.
    const uint32_t room = next_header > seg ? next_header - seg : 0;
    best = std::max(best, room);
    if (room < paras) return std::nullopt;
    blocks_.insert(blocks_.begin() + static_cast<long>(index),
                   Block{static_cast<uint16_t>(seg), paras, owner});
    return static_cast<uint16_t>(seg);
  };
  for (size_t i = 0; i <= blocks_.size(); ++i) {
    if (auto seg = gap(i)) return seg;
    // The next gap starts at this block's end, where the following header lies: a block at 100h of
    // 10h paragraphs puts the next header at 110h and a new block at 111h.
    if (i < blocks_.size()) gap_start = uint32_t{blocks_[i].seg} + blocks_[i].paras;
  }
  // Room above FFFFh paragraphs cannot be reported in BX, so it is capped there.
  if (largest) *largest = static_cast<uint16_t>(std::min<uint32_t>(best, 0xFFFF));
  return std::nullopt;
}

void Arena::freeAt(size_t index) {
  const Block b = blocks_[index];
  blocks_.erase(blocks_.begin() + static_cast<long>(index));
  m_.removeCode(uint32_t{b.seg} << 4, (uint32_t{b.seg} + b.paras) << 4);
}

bool Arena::free(uint16_t seg) {
  auto it =
      std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.seg == seg; });
  if (it == blocks_.end()) return false;
  freeAt(static_cast<size_t>(it - blocks_.begin()));
  return true;
}

void Arena::freeOwnedBy(uint16_t owner) {
  // Walking backwards means an erase never shifts a block that is still to be visited.
  for (size_t i = blocks_.size(); i-- > 0;) {
    if (blocks_[i].owner == owner) freeAt(i);
  }
}

uint16_t Arena::resize(uint16_t seg, uint16_t paras, uint16_t* largest) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.seg != seg) continue;
    // A block may grow only up to the next block's header, or to the top of memory for the last
    // block.
    const uint32_t limit = i + 1 < blocks_.size() ? blocks_[i + 1].seg - 1u : kMemoryTopSegment;
    if (uint32_t{seg} + paras > limit) {
      // For example, a block at 200h followed by one at 300h can hold at most 2FFh - 200h = FFh
      // paragraphs.
      if (largest) *largest = static_cast<uint16_t>(limit - seg);
      return dos_error::kInsufficientMemory;
    }
    if (paras < b.paras)
      m_.removeCode((uint32_t{seg} + paras) << 4, (uint32_t{seg} + b.paras) << 4);
    b.paras = paras;
    return 0;
  }
  return dos_error::kInvalidBlock;
}

void Arena::setOwner(uint16_t seg, uint16_t owner) {
  for (Block& b : blocks_)
    if (b.seg == seg) b.owner = owner;
}

}  // namespace pc
