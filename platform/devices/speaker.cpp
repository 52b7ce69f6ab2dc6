/*
 * Turns port 61h writes and channel 2 reprogramming into a record of tones, each with a frequency
 * and start and end in virtual time. The last tone stays open while it sounds.
 */
#include "platform/devices/speaker.h"

#include "platform/core/ports.h"

namespace pc {

Speaker::Speaker(PortBus& ports, const Clock& clock, Timer& timer) : clock_(clock), timer_(timer) {
  ports.claim({port::kSystemControl}, *this);
  timer.onChannel2Change([this] { update(); });
}

uint8_t Speaker::in(uint16_t) {
  return control_;
}

void Speaker::out(uint16_t, uint8_t value) {
  control_ = value;
  update();
}

bool Speaker::sounding() const {
  return !tones_.empty() && tones_.back().end_ns == Tone::kSounding;
}

void Speaker::update() {
  const uint16_t divisor = timer_.channel2Divisor();
  const bool on = (control_ & (port::kSpeakerGate | port::kSpeakerData)) ==
                      (port::kSpeakerGate | port::kSpeakerData) &&
                  divisor != 0;
  // Rounded to nearest, so divisor 1193 gives 1000 Hz. A tone that began this very instant is
  // dropped rather than closed.
  const uint32_t hz = on ? (port::kPitClockHz + divisor / 2) / divisor : 0;
  const uint64_t now = clock_.now();
  if (sounding()) {
    Tone& t = tones_.back();
    if (on && t.hz == hz) return;
    if (t.start_ns == now) {
      tones_.pop_back();  // never heard: replaced or stopped at once
    } else {
      t.end_ns = now;
    }
  }
  if (on) tones_.push_back(Tone{hz, now, Tone::kSounding});
}

}  // namespace pc
