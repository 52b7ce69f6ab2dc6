#include "tools/oxcatch_run/screen_keeper.h"

#include <algorithm>

namespace oxcatch_run {
namespace {
// Small blocks join the one before them, so a busy command makes few queue items.
constexpr size_t kJoinBytes = 65536;
}  // namespace

ScreenKeeper::ScreenKeeper(int rows, int columns, size_t queue_bytes)
    : emulator_(rows, columns), queue_bytes_(queue_bytes), thread_([this] { run(); }) {}

ScreenKeeper::~ScreenKeeper() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void ScreenKeeper::push(Item item) {
  std::unique_lock lock(mutex_);
  const size_t size = item.bytes.size();
  room_.wait(lock, [&] { return queued_bytes_ == 0 || queued_bytes_ + size <= queue_bytes_; });
  queued_bytes_ += size;
  peak_bytes_ = std::max(peak_bytes_, queued_bytes_);
  if (item.rows == 0 && !queue_.empty() && queue_.back().rows == 0 &&
      queue_.back().bytes.size() + size <= kJoinBytes) {
    queue_.back().bytes += item.bytes;
  } else {
    queue_.push_back(std::move(item));
  }
  lock.unlock();
  work_.notify_one();
}

void ScreenKeeper::feed(std::string_view bytes) {
  if (!bytes.empty()) push(Item{std::string(bytes)});
}

void ScreenKeeper::resize(int rows, int columns) {
  push(Item{"", rows, columns});
}

void ScreenKeeper::withScreen(const std::function<void(const Emulator&)>& use) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return queue_.empty() && !busy_; });
  use(emulator_);
}

size_t ScreenKeeper::peakQueuedBytes() const {
  std::lock_guard lock(mutex_);
  return peak_bytes_;
}

void ScreenKeeper::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, with nothing left
    std::deque<Item> items;
    items.swap(queue_);
    busy_ = true;
    lock.unlock();
    size_t done = 0;
    for (const Item& item : items) {
      if (item.rows > 0) {
        emulator_.resize(item.rows, item.columns);
      } else {
        emulator_.feed(item.bytes);
      }
      done += item.bytes.size();
    }
    items.clear();
    lock.lock();
    queued_bytes_ -= done;
    busy_ = false;
    room_.notify_all();
  }
}

}  // namespace oxcatch_run
