// The emulator off the relay's path: the relay hands each block of the command's output to a
// thread that feeds the emulator, through a queue of bounded size. Under a flood the queue
// holds at most `queue_bytes` of output (the relay waits for room, never the other way), so
// memory stays bounded however much the command writes; a capture first waits until
// everything queued is on the screen.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tools/oxcatch_run/emulator.h"

namespace oxcatch_run {

inline constexpr size_t kQueueBytes = size_t{4} << 20;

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
  // The most output the queue ever held.
  size_t peakQueuedBytes() const;

 private:
  struct Item {
    std::string bytes;
    int rows = 0;  // a resize when not 0
    int columns = 0;
  };
  void push(Item item);
  void run();

  Emulator emulator_;
  const size_t queue_bytes_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Item> queue_;
  size_t queued_bytes_ = 0;
  size_t peak_bytes_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace oxcatch_run
