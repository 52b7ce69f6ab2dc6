// Virtual time as the devices see it, and the waits that hand the turn to the host.
#pragma once
#include <cstdint>

namespace pc {

// What the machine waits for when it has nothing to do.
enum class Wait {
  kKey,      // a blocking key read found the buffer empty
  kKeyPoll,  // a key-waiting test found the buffer empty
  kDelay,    // a timed wait until the deadline
};

class Clock {
 public:
  virtual uint64_t now() const = 0;
  // Waits (through the host) until `ms` milliseconds have passed.
  virtual void delayMs(uint32_t ms) = 0;
  // Hands the turn to the host until something may have changed (a key, a tick, the deadline).
  virtual void wait(Wait why, uint64_t deadline_ns = 0) = 0;

 protected:
  ~Clock() = default;
};

}  // namespace pc
