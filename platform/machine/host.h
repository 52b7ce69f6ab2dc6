#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/clock.h"

namespace pc {

class Machine;

// The host side of the machine: where time, keys and the picture come from and go to.
class Host {
 public:
  virtual ~Host() = default;
  // Called when the machine waits. Returns when something may have changed (a key, a tick,
  // the deadline); the caller checks its condition again. May advance the machine's time and
  // feed keys. The headless default advances time to a delay's deadline and stops the
  // program (MachineHalted) when it waits for a key that can never come.
  virtual void idle(Machine& m, Wait why, uint64_t deadline_ns);
  // Bytes the programs write to DOS standard output when MachineConfig::host_stdout is set.
  virtual void standardOutput(std::string_view bytes);
  // DOS closed, renamed or deleted a file, or made or removed a folder: a host that keeps the
  // drives' folders somewhere else stores them now, when every file is whole.
  virtual void filesChanged() {}
};

}  // namespace pc
