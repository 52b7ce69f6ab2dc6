/*
 * Real-mode memory as one zero-filled byte vector. Wider values are built from byte accesses, low
 * byte first, and far pointers are stored offset then segment. Single accesses wrap inside the
 * segment through FarPtr::operator+, while block copies and the text helpers wrap at the top of
 * the linear address space.
 */
#include "platform/core/memory.h"

#include <algorithm>

namespace pc {

Memory::Memory() : bytes_(kSize, 0) {}

uint16_t Memory::read16(FarPtr p) const {
  return static_cast<uint16_t>(read8(p) | (read8(p + 1) << 8));
}

uint32_t Memory::read32(FarPtr p) const {
  return read16(p) | (static_cast<uint32_t>(read16(p + 2)) << 16);
}

FarPtr Memory::readFar(FarPtr p) const {
  return {read16(p + 2), read16(p)};
}

void Memory::write16(FarPtr p, uint16_t v) {
  write8(p, v & 0xFF);
  write8(p + 1, v >> 8);
}

void Memory::write32(FarPtr p, uint32_t v) {
  write16(p, v & 0xFFFF);
  write16(p + 2, v >> 16);
}

void Memory::writeFar(FarPtr p, FarPtr v) {
  write16(p, v.off);
  write16(p + 2, v.seg);
}

void Memory::read(FarPtr p, std::span<uint8_t> out) const {
  uint32_t at = p.linear();
  size_t done = 0;
  while (done < out.size()) {
    // Each pass copies up to the end of the address space and then restarts at linear 0: a 10-byte
    // read at FFFFCh takes 4 bytes, then 6 from address 0.
    size_t n = std::min<size_t>(out.size() - done, kSize - at);
    std::copy_n(bytes_.begin() + at, n, out.begin() + done);
    done += n;
    at = 0;
  }
}

void Memory::write(FarPtr p, std::span<const uint8_t> in) {
  uint32_t at = p.linear();
  size_t done = 0;
  while (done < in.size()) {
    size_t n = std::min<size_t>(in.size() - done, kSize - at);
    std::copy_n(in.begin() + done, n, bytes_.begin() + at);
    done += n;
    at = 0;
  }
}

std::vector<uint8_t> Memory::bytes(FarPtr p, size_t n) const {
  std::vector<uint8_t> out(n);
  read(p, out);
  return out;
}

std::string Memory::readAsciiz(FarPtr p, size_t max) const {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    // Stops at the first zero, which is left out of the result, or after max bytes.
    uint8_t c = bytes_[(p.linear() + i) % kSize];
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

void Memory::writeAsciiz(FarPtr p, std::string_view s) {
  write(p, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  bytes_[(p.linear() + s.size()) % kSize] = 0;
}

void Memory::fill(FarPtr p, size_t n, uint8_t v) {
  for (size_t i = 0; i < n; ++i) bytes_[(p.linear() + i) % kSize] = v;
}

}  // namespace pc
