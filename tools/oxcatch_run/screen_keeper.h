// The emulator off the relay's path: the relay copies each block of the command's output into a
// ring of fixed size and goes on; a thread of its own feeds the ring's bytes to the emulator.
// Memory stays bounded under a flood: the ring holds at most `queue_bytes` of output (when it
// is full the relay waits for room, never the other way), allocated once. The relay wakes the
// thread only once a good share of the ring is waiting (or a capture, a resize or the end needs
// the screen), so a busy command costs few wake-ups and a quiet one none. A capture first waits
// until everything queued is on the screen.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "tools/oxcatch_run/emulator.h"

namespace oxcatch_run {

inline constexpr size_t kQueueBytes = size_t{1} << 20;

class ScreenKeeper {
 public:
  ScreenKeeper(int rows, int columns, size_t queue_bytes = kQueueBytes);
  ~ScreenKeeper();
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);
  // Runs `use` on the emulator once everything fed so far is on its screen.
  void withScreen(const std::function<void(const Emulator&)>& use);
  // The most output the ring ever held.
  size_t peakQueuedBytes() const { return peak_bytes_; }

 private:
  struct Resize {
    uint64_t at = 0;  // after this many bytes of output
    int rows = 0;
    int columns = 0;
  };
  // Wakes the thread if it sleeps.
  void wake();
  // Waits until the thread has fed everything written so far.
  void drain(std::unique_lock<std::mutex>& lock);
  void run();

  Emulator emulator_;
  const size_t capacity_;
  const size_t wake_bytes_;
  const std::unique_ptr<char[]> ring_;
  std::atomic<uint64_t> written_{0};  // bytes ever put in the ring
  std::atomic<uint64_t> fed_{0};      // bytes ever fed to the emulator
  std::atomic<bool> sleeping_{false};
  size_t peak_bytes_ = 0;  // the relay's alone

  std::mutex screen_mutex_;  // the emulator
  std::mutex mutex_;         // the resizes, the waiters, stop_, fed_'s changes and the sleeps
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Resize> resizes_;
  int waiters_ = 0;    // waiting for the screen, whatever the ring holds
  bool busy_ = false;  // the thread feeds what it took
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace oxcatch_run
