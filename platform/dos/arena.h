// DOS's memory arena: blocks of paragraphs from the first program segment to the top of
// memory, each behind a one-paragraph header that the arena leaves room for. Handler code a
// program placed in a block goes when its memory does.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

class Machine;

struct Block {
  uint16_t seg;
  uint16_t paras;
  uint16_t owner;  // PSP, or 0 while the block is being set up
};

class Arena {
 public:
  explicit Arena(Machine& m) : m_(m) {}
  // The first block that fits; otherwise nullopt, and the largest free room in `largest`.
  std::optional<uint16_t> allocate(uint16_t paras, uint16_t owner, uint16_t* largest = nullptr);
  bool free(uint16_t seg);
  void freeOwnedBy(uint16_t owner);
  // 0, or the DOS error with the largest size the block could have in `largest`.
  uint16_t resize(uint16_t seg, uint16_t paras, uint16_t* largest = nullptr);
  void setOwner(uint16_t seg, uint16_t owner);

 private:
  void freeAt(size_t index);
  Machine& m_;
  std::vector<Block> blocks_;  // by segment
};

}  // namespace pc
