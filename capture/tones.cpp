/*
 * Sounds the resident copy's signals by programming timer channel 2 and gating it to the speaker
 * through the system control port, and times each note with a busy-wait. calibrate must run first:
 * until then passes_per_unit_ is 1, and a unit is a single pass of kLoopsPerPass spins.
 */
#include "capture/tones.h"

#include <algorithm>

#include "platform/core/bios_data.h"
#include "platform/core/ports.h"
#include "platform/machine/machine.h"

namespace oxcatch {
namespace {

constexpr uint32_t kLoopsPerPass = 50;
constexpr uint32_t kMaxPasses = 65535;
constexpr uint32_t kUnitsPerTick = 55;
constexpr uint16_t kLowestTone = 18;
constexpr uint8_t kSpeakerBits = pc::port::kSpeakerGate | pc::port::kSpeakerData;
constexpr uint8_t kChannel2SquareWave = 0xB6;

constexpr uint16_t kDoneHz = 700, kDoneUnits = 30;
constexpr uint16_t kFailureFirstHz = 500, kFailureLastHz = 400, kFailureStepHz = 10,
                   kFailureUnits = 10;
constexpr uint16_t kWaitingFirstHz = 600, kWaitingLastHz = 750, kWaitingStepHz = 15,
                   kWaitingUnits = 8;
constexpr uint16_t kCriticalHz = 300, kCriticalUnits = 50;
constexpr int kCriticalBeeps = 3;

uint8_t tickLowByte(pc::Machine& m) {
  return m.memory().read8(pc::bda::at(pc::bda::kTickCount));
}

}  // namespace

void Tones::calibrate() {
  // Waits out the tick already under way, so counting begins right at a change of the low byte.
  const uint8_t start = tickLowByte(m_);
  while (tickLowByte(m_) == start) m_.spin(kLoopsPerPass);
  const uint8_t counted = tickLowByte(m_);
  uint32_t passes = 0;
  while (tickLowByte(m_) == counted && passes < kMaxPasses) {
    m_.spin(kLoopsPerPass);
    ++passes;
  }
  // One tick is split into 55 units, and max keeps the result at least 1. For example, 1100 passes
  // give 20 per unit, and 30 passes give 1.
  passes_per_unit_ = std::max(passes, kUnitsPerTick) / kUnitsPerTick;
}

void Tones::toneOn(uint16_t hz) {
  if (hz <= kLowestTone) return;
  const uint16_t divisor = static_cast<uint16_t>(pc::port::kPitClockHz / hz);
  const uint8_t control = m_.in(pc::port::kSystemControl);
  // The mode is set only when both speaker bits were clear. A tone that is already sounding just
  // gets a new divisor, so the stepped signals change pitch without a gap.
  if ((control & kSpeakerBits) == 0) {
    m_.out(pc::port::kSystemControl, control | kSpeakerBits);
    m_.out(pc::port::kPitMode, kChannel2SquareWave);
  }
  m_.out(pc::port::kPitChannel2, static_cast<uint8_t>(divisor));
  m_.out(pc::port::kPitChannel2, static_cast<uint8_t>(divisor >> 8));
}

void Tones::toneOff() {
  m_.out(pc::port::kSystemControl, m_.in(pc::port::kSystemControl) & ~kSpeakerBits);
}

void Tones::delay(uint16_t units) {
  // The product is computed in 64 bits because units times passes times 50 can exceed 32 bits.
  m_.spin(uint64_t{units} * passes_per_unit_ * kLoopsPerPass);
}

void Tones::doneSignal() {
  toneOn(kDoneHz);
  delay(kDoneUnits);
  toneOff();
}

void Tones::failureSignal() {
  // Eleven notes, from 500 Hz down to 400 Hz.
  for (uint16_t hz = kFailureFirstHz; hz >= kFailureLastHz; hz -= kFailureStepHz) {
    toneOn(hz);
    delay(kFailureUnits);
  }
  toneOff();
}

void Tones::waitingSignal() {
  for (uint16_t hz = kWaitingFirstHz; hz <= kWaitingLastHz; hz += kWaitingStepHz) {
    toneOn(hz);
    delay(kWaitingUnits);
  }
  toneOff();
}

void Tones::criticalErrorSignal() {
  for (int i = 0; i < kCriticalBeeps; ++i) {
    toneOn(kCriticalHz);
    delay(kCriticalUnits);
    toneOff();
    delay(kCriticalUnits);
  }
}

}  // namespace oxcatch
