// The virtual PC on a web page: while the machine waits, the host hands the screen to the page's
// canvas, takes the page's key presses and releases as PC scan codes, keeps the PC's clock with
// real time, sounds the speaker's tones and stores drive C: in the browser. Waiting gives the
// turn back to the browser (ASYNCIFY), so a PC at a prompt costs nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/keys.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace web {

// The PC key a page's KeyboardEvent.code names ("ShiftRight", "NumpadAdd", "KeyA").
std::optional<pc::Stroke> keyForCode(std::string_view code);

class WebHost : public pc::Host {
 public:
  // Starts the clock where the machine's is.
  void begin(pc::Machine& m);
  void idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) override;
  void filesChanged() override;
  // Hands the screen to the page now (also when nothing waits, at the end of a session).
  void present(pc::Machine& m);

 private:
  uint64_t virtualNow() const;
  bool feedKeys(pc::Machine& m);
  void sound(pc::Machine& m);

  double real_base_ms_ = 0;
  uint64_t virtual_base_ = 0;
  size_t tones_seen_ = 0;
  size_t heard_sounding_ = 0;  // 1 + the index of the tone last heard while it sounded
  uint32_t sounding_hz_ = 0;
};

}  // namespace web
