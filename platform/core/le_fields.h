// Byte-layout kit for records stored in files and in the PC's memory: little-endian fields and
// length-prefixed texts built from bytes, so a struct made of them has the exact stored layout on
// any host (alignment 1, no padding) and is copied in and out with memcpy. Pin each record's
// offsets with static_assert(offsetof(...)) beside the struct.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc {

// An N-byte little-endian integer of type T (unsigned or two's complement signed).
template <typename T, size_t N>
struct LeInt {
  static_assert(std::is_integral_v<T> && sizeof(T) == N);
  std::array<uint8_t, N> bytes{};
  constexpr operator T() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = N; i-- > 0;) v = static_cast<std::make_unsigned_t<T>>((v << 8) | bytes[i]);
    return static_cast<T>(v);
  }
  constexpr LeInt& operator=(T value) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < N; ++i) {
      bytes[i] = static_cast<uint8_t>(v);
      v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
    return *this;
  }
};

using Le16 = LeInt<uint16_t, 2>;
using Le32 = LeInt<uint32_t, 4>;
using LeS16 = LeInt<int16_t, 2>;
using LeS32 = LeInt<int32_t, 4>;
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);
static_assert(sizeof(LeS16) == 2 && sizeof(LeS32) == 4);

// A stored text of at most N characters: a length byte, then N character bytes of which only
// the first `length` mean anything (the rest keep what they held).
template <size_t N>
struct PString {
  uint8_t length = 0;
  std::array<uint8_t, N> chars{};
  static constexpr size_t kCapacity = N;
  std::string text() const {
    size_t n = length < N ? length : N;
    return std::string(reinterpret_cast<const char*>(chars.data()), n);
  }
  // Texts longer than the field are cut to its capacity.
  void set(std::string_view s) {
    size_t n = s.size() < N ? s.size() : N;
    for (size_t i = 0; i < n; ++i) chars[i] = static_cast<uint8_t>(s[i]);
    length = static_cast<uint8_t>(n);
  }
};

}  // namespace pc
