#include "capture/settings.h"

#include <algorithm>

#include "capture/command_line.h"

namespace oxcatch {
namespace {

constexpr std::string_view kSignatureName = "OXCATCH";
constexpr std::string_view kFirstName = "SCRN0000";

}  // namespace

std::array<uint8_t, kSignatureBytes> residentSignature() {
  std::array<uint8_t, kSignatureBytes> s{};
  s[0] = static_cast<uint8_t>(kSignatureName.size() + 1);
  std::copy(kSignatureName.begin(), kSignatureName.end(), s.begin() + 1);
  return s;
}

void SettingsRecord::initialise() {
  const auto signature = residentSignature();
  memory_.write(signature_, signature);
  memory_.fill(base_, field::kRecordBytes, 0);
  setMode(mode::kHotKey);
  setKeyMask(key_bit::kDefaultMask);
  std::array<char, kCounterLength> first{};
  std::copy(kFirstName.begin(), kFirstName.end(), first.begin());
  setCounter(first);
}

int32_t SettingsRecord::interval() const {
  return static_cast<int32_t>(memory_.read32(base_ + field::kInterval));
}
void SettingsRecord::setInterval(int32_t ticks) {
  memory_.write32(base_ + field::kInterval, static_cast<uint32_t>(ticks));
}
int32_t SettingsRecord::dueTime() const {
  return static_cast<int32_t>(memory_.read32(base_ + field::kDueTime));
}
void SettingsRecord::setDueTime(int32_t ticks) {
  memory_.write32(base_ + field::kDueTime, static_cast<uint32_t>(ticks));
}
void SettingsRecord::clearReserved() {
  memory_.write16(base_ + field::kReserved, 0);
}

std::string SettingsRecord::saveDirectory() const {
  const uint8_t length = std::min<uint8_t>(byte(field::kSaveDirectory), field::kMaxSaveDirectory);
  const auto bytes = memory_.bytes(base_ + (field::kSaveDirectory + 1), length);
  return std::string(bytes.begin(), bytes.end());
}

void SettingsRecord::setSaveDirectory(std::string_view directory) {
  const size_t length = std::min(directory.size(), field::kMaxSaveDirectory);
  setByte(field::kSaveDirectory, static_cast<uint8_t>(length));
  memory_.write(base_ + (field::kSaveDirectory + 1),
                std::span(reinterpret_cast<const uint8_t*>(directory.data()), length));
}

std::array<char, kCounterLength> SettingsRecord::counter() const {
  std::array<char, kCounterLength> c{};
  for (size_t i = 0; i < kCounterLength; ++i) {
    c[i] = static_cast<char>(byte(static_cast<uint16_t>(field::kCounter + 1 + i)));
  }
  return c;
}

void SettingsRecord::setCounter(const std::array<char, kCounterLength>& counter) {
  setByte(field::kCounter, static_cast<uint8_t>(kCounterLength));
  for (size_t i = 0; i < kCounterLength; ++i) {
    setByte(static_cast<uint16_t>(field::kCounter + 1 + i), static_cast<uint8_t>(counter[i]));
  }
}

void SettingsRecord::resetCounter() {
  for (size_t i = kCounterLength - kCounterDigits; i < kCounterLength; ++i) {
    setByte(static_cast<uint16_t>(field::kCounter + 1 + i), '0');
  }
}

}  // namespace oxcatch
