// The resident signature and the capture settings record behind it, as they lie in the
// memory of a copy of OXCATCH. A later start finds a resident copy's signature through the
// identify query and changes its record in place, so the record is always read and written
// through the virtual PC's memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/screen_files.h"
#include "platform/core/memory.h"

namespace oxcatch {

inline constexpr size_t kSignatureBytes = 15;
// 08h, "OXCATCH", seven bytes 00h.
std::array<uint8_t, kSignatureBytes> residentSignature();

// Capture modes.
namespace mode {
inline constexpr uint8_t kDisabled = 0;
inline constexpr uint8_t kHotKey = 1;
inline constexpr uint8_t kSingle = 2;
inline constexpr uint8_t kInterval = 3;
}  // namespace mode

// Field offsets in the record, which starts right behind the signature.
namespace field {
inline constexpr uint16_t kMode = 0;
inline constexpr uint16_t kFormat = 1;
inline constexpr uint16_t kReserved = 2;  // word
inline constexpr uint16_t kKeyMask = 4;
inline constexpr uint16_t kInterval = 5;        // signed 32-bit ticks
inline constexpr uint16_t kDueTime = 9;         // signed 32-bit BIOS tick count
inline constexpr uint16_t kSaveDirectory = 13;  // length byte, up to 64 characters
inline constexpr uint16_t kCounter = 78;        // length byte 8, then "SCRN0000"
inline constexpr uint16_t kRecordBytes = 87;
inline constexpr size_t kMaxSaveDirectory = 64;
}  // namespace field

class SettingsRecord {
 public:
  // `signature` is where the resident signature lies; the record follows it.
  SettingsRecord(pc::Memory& memory, pc::FarPtr signature)
      : memory_(memory), signature_(signature), base_(signature + kSignatureBytes) {}

  // Writes the signature and the record's start values.
  void initialise();

  uint8_t mode() const { return byte(field::kMode); }
  void setMode(uint8_t m) { setByte(field::kMode, m); }
  uint8_t formatCode() const { return byte(field::kFormat); }
  void setFormatCode(uint8_t f) { setByte(field::kFormat, f); }
  uint8_t keyMask() const { return byte(field::kKeyMask); }
  void setKeyMask(uint8_t m) { setByte(field::kKeyMask, m); }
  int32_t interval() const;
  void setInterval(int32_t ticks);
  int32_t dueTime() const;
  void setDueTime(int32_t ticks);
  void clearReserved();
  std::string saveDirectory() const;
  void setSaveDirectory(std::string_view directory);  // cut to 64 characters
  std::array<char, kCounterLength> counter() const;
  void setCounter(const std::array<char, kCounterLength>& counter);
  void resetCounter();  // its four digits back to 0000

 private:
  uint8_t byte(uint16_t offset) const { return memory_.read8(base_ + offset); }
  void setByte(uint16_t offset, uint8_t v) { memory_.write8(base_ + offset, v); }
  pc::Memory& memory_;
  pc::FarPtr signature_;
  pc::FarPtr base_;
};

}  // namespace oxcatch
