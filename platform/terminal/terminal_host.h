// The virtual PC shown in a real terminal: while the machine waits, the host draws what the PC
// shows, turns the bytes the terminal sends into PC key presses and releases, keeps the PC's
// clock with real time and rings the bell for tones.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_feeder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/tty.h"

namespace term {

struct HostOptions {
  bool bell = true;          // tones ring the terminal bell; off: tones are silent
  bool full_screen = false;  // show the screen from the start (a DOS session)
  bool repeat = true;        // use REP where the terminal proves it at start-up
};

// The PC's screen as a frame.
Frame captureFrame(pc::Machine& m);

class TerminalHost : public pc::Host {
 public:
  TerminalHost(Tty& tty, HostOptions options);
  // Starts the clock and notes the screen the program starts with.
  void begin(pc::Machine& m);
  // The program ended: the last screen stays in the terminal, the terminal is put back, and
  // standard output held back while the screen was shown follows it.
  void end(pc::Machine& m);

  void idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) override;
  void standardOutput(std::string_view bytes) override;

 private:
  using Clock = std::chrono::steady_clock;
  uint64_t virtualNow(Clock::time_point t) const;
  void showScreen(pc::Machine& m);
  void draw(pc::Machine& m);
  void ringForTones(pc::Machine& m);
  void bell();  // the terminal's bell, at most four times a second
  void takeInput(pc::Machine& m, int timeout_ms, bool& input_ended);
  void apply(pc::Machine& m, const std::vector<PcInput>& inputs);
  void pollConsoleShiftKeys(pc::Machine& m);
  void feedQueuedKeys(pc::Machine& m);
  // Whether the next key (of a paste or typed) may go into the BIOS buffer now.
  bool roomFor(pc::Machine& m, bool pasted);

  Tty& tty_;
  HostOptions options_;
  bool showing_ = false;
  Frame initial_;
  Frame shown_;
  Pen pen_;
  Abilities abilities_;  // what the terminal can do beyond the common ground
  bool too_small_ = false;
  Clock::time_point real_base_{};
  uint64_t virtual_base_ = 0;
  std::string pending_;  // input bytes of a sequence not yet complete
  Clock::time_point last_byte_{};
  // The BIOS key buffer's head as last seen, and how long the program has waited since it last
  // moved (a key was read) while keys were held for a full buffer.
  uint16_t last_head_ = 0;
  Clock::duration waited_full_{};
  bool holding_ = false;   // keys wait for room in the BIOS buffer
  bool in_paste_ = false;  // a bracketed paste is arriving
  bool kitty_events_ = false;
  Charset charset_;  // the locale's, for typed bytes
  bool linux_console_ = false;
  uint8_t console_mods_ = 0;
  KeyFeeder feeder_;
  struct Queued {
    KeyEvent event;
    bool pasted = false;  // pasted text, or one of a burst of keys: held, never dropped
  };
  std::deque<Queued> queued_;     // keys typed or pasted faster than the program takes them
  std::deque<PcInput> inputs_;    // the rest of a key's presses and releases, after a pause
  bool leave_requested_ = false;  // Ctrl-] then q arrived
  bool fed_this_turn_ = false;    // inputs reached the PC since the program last waited
  size_t tones_seen_ = 0;
  Clock::time_point last_bell_{};
  std::string held_output_;
};

}  // namespace term
