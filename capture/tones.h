// The resident copy's signals on the PC speaker (timer channel 2, ports 42h, 43h, 61h) and its
// busy-wait delay, whose unit is calibrated against the BIOS tick count to about a millisecond.
#pragma once
#include <cstdint>

namespace pc {
class Machine;
}

namespace oxcatch {

class Tones {
 public:
  explicit Tones(pc::Machine& m) : m_(m) {}

  // Counts empty-loop passes between two changes of the tick count's low byte.
  void calibrate();
  void toneOn(uint16_t hz);
  void toneOff();
  void delay(uint16_t units);

  void doneSignal();
  void failureSignal();
  void waitingSignal();
  void criticalErrorSignal();

 private:
  pc::Machine& m_;
  uint32_t passes_per_unit_ = 1;
};

}  // namespace oxcatch
