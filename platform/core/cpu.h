// The register set that software interrupts and handlers exchange.
#pragma once
#include <cstdint>

#include "platform/core/memory.h"

namespace pc {

namespace flags {
// kCarry is the bit a handler sets to report a failure, with the DOS error code in AX.
inline constexpr uint16_t kCarry = 0x0001;
inline constexpr uint16_t kZero = 0x0040;
inline constexpr uint16_t kInterrupt = 0x0200;
}  // namespace flags

// A handler gets Regs by reference, and its changes are what the caller sees. Flags start with
// only the interrupt bit, so carry and zero read clear until something sets them.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = flags::kInterrupt;

  // Each byte accessor takes one half of a word register: with ax = 1234h, al() is 34h and ah() is
  // 12h.
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  // Each setter replaces one half and keeps the other: setAh(4Ch) on ax = 1234h leaves 4C34h.
  void setAl(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void setAh(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void setBl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void setBh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
  void setCl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  void setCh(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
  void setDl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  void setDh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }

  bool carry() const { return flags & flags::kCarry; }
  // Only the named bit changes; the interrupt flag and the other bits stay as they were.
  void setCarry(bool on) { flags = on ? (flags | flags::kCarry) : (flags & ~flags::kCarry); }
  bool zero() const { return flags & flags::kZero; }
  void setZero(bool on) { flags = on ? (flags | flags::kZero) : (flags & ~flags::kZero); }

  // The segment comes first: ds = 1000h with dx = 0010h addresses linear 10010h.
  FarPtr dsDx() const { return {ds, dx}; }
  FarPtr dsSi() const { return {ds, si}; }
  FarPtr esDi() const { return {es, di}; }
  FarPtr esBx() const { return {es, bx}; }
};

}  // namespace pc
