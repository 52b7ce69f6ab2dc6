// Real-mode memory: 1 MiB addressed by segment:offset far pointers.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc {

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  constexpr uint32_t linear() const { return ((uint32_t{seg} << 4) + off) & 0xFFFFF; }
  constexpr bool isNull() const { return seg == 0 && off == 0; }
  constexpr FarPtr operator+(uint16_t n) const { return {seg, static_cast<uint16_t>(off + n)}; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  Memory();
  uint8_t read8(FarPtr p) const { return bytes_[p.linear()]; }
  uint16_t read16(FarPtr p) const;
  uint32_t read32(FarPtr p) const;
  FarPtr readFar(FarPtr p) const;  // offset word, then segment word
  void write8(FarPtr p, uint8_t v) { bytes_[p.linear()] = v; }
  void write16(FarPtr p, uint16_t v);
  void write32(FarPtr p, uint32_t v);
  void writeFar(FarPtr p, FarPtr v);

  // Block copies wrap at the top of the address space as the 8086 does.
  void read(FarPtr p, std::span<uint8_t> out) const;
  void write(FarPtr p, std::span<const uint8_t> in);
  std::vector<uint8_t> bytes(FarPtr p, size_t n) const;
  // Zero-terminated text at p (at most `max` bytes).
  std::string readAsciiz(FarPtr p, size_t max = 128) const;
  void writeAsciiz(FarPtr p, std::string_view s);
  void fill(FarPtr p, size_t n, uint8_t v);
  // The bytes from p on, at most n of them, up to the top of the address space (where a block
  // wraps round to address 0): for transfers straight into memory.
  std::span<uint8_t> span(FarPtr p, size_t n) {
    const uint32_t at = p.linear();
    return {bytes_.data() + at, std::min<size_t>(n, kSize - at)};
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pc
