// The PC speaker: it sounds at the pitch of timer channel 2 while bits 0 and 1 of port 61h
// are set. Every tone is recorded.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/port_bus.h"
#include "platform/devices/timer.h"

namespace pc {

struct Tone {
  uint32_t hz = 0;
  uint64_t start_ns = 0;
  uint64_t end_ns = kSounding;
  static constexpr uint64_t kSounding = std::numeric_limits<uint64_t>::max();
  uint64_t durationMs() const { return (end_ns - start_ns) / 1'000'000; }
};

class Speaker final : private PortDevice {
 public:
  Speaker(PortBus& ports, const Clock& clock, Timer& timer);
  // Port 61h as the system board keeps it.
  uint8_t control() const { return control_; }
  bool sounding() const;
  const std::vector<Tone>& tones() const { return tones_; }
  void clearTones() { tones_.clear(); }

 private:
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void update();
  const Clock& clock_;
  const Timer& timer_;
  uint8_t control_ = 0;
  std::vector<Tone> tones_;
};

}  // namespace pc
