/*
 * Serves DOS's allocate, free and resize calls on the arena. BX carries the size in paragraphs and
 * ES the block, and on a failure BX gets the largest size that would have fitted.
 */
#include "platform/dos/allocation.h"

#include "platform/dos/state.h"

namespace pc {

void allocateMemory(Call& c) {
  uint16_t largest = 0;
  const auto seg = c.state.arena.allocate(c.r.bx, c.dos.currentPsp(), &largest);
  if (!seg) {
    c.r.bx = largest;
    return c.fail(dos_error::kInsufficientMemory);
  }
  c.ok(*seg);
}

void freeMemory(Call& c) {
  if (!c.state.arena.free(c.r.es)) return c.fail(dos_error::kInvalidBlock);
  c.ok(c.r.ax);
}

void resizeMemory(Call& c) {
  uint16_t largest = 0;
  if (const uint16_t e = c.state.arena.resize(c.r.es, c.r.bx, &largest)) {
    c.r.bx = largest;
    return c.fail(e);
  }
  c.ok(c.r.ax);
}

}  // namespace pc
