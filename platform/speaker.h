// The PC speaker: it sounds at the pitch of timer channel 2 while bits 0 and 1 of port 61h
// are set. Every tone is recorded.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

namespace pc {

class Machine;

struct Tone {
  uint32_t hz = 0;
  uint64_t start_ns = 0;
  uint64_t end_ns = kSounding;
  static constexpr uint64_t kSounding = std::numeric_limits<uint64_t>::max();
  uint64_t durationMs() const { return (end_ns - start_ns) / 1'000'000; }
};

class Speaker {
 public:
  explicit Speaker(Machine& m) : m_(m) {}
  // Port 61h as the system board keeps it.
  uint8_t control() const { return control_; }
  void setControl(uint8_t value);
  void divisorChanged();  // channel 2 was reprogrammed
  bool sounding() const;
  const std::vector<Tone>& tones() const { return tones_; }
  void clearTones() { tones_.clear(); }

 private:
  void update();
  Machine& m_;
  uint8_t control_ = 0;
  uint32_t current_hz_ = 0;
  std::vector<Tone> tones_;
};

}  // namespace pc
