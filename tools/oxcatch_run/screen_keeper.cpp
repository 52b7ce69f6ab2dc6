#include "tools/oxcatch_run/screen_keeper.h"

#include <algorithm>
#include <cstring>

namespace oxcatch_run {
namespace {
// The thread wakes once this share of the ring waits for it: few wake-ups under a flood, and
// the ring still far from full when the thread starts.
constexpr size_t kWakeShare = 16;
}  // namespace

ScreenKeeper::ScreenKeeper(int rows, int columns, size_t queue_bytes)
    : emulator_(rows, columns),
      capacity_(std::max<size_t>(queue_bytes, 1)),
      wake_bytes_(std::max<size_t>(capacity_ / kWakeShare, 1)),
      ring_(new char[capacity_]),
      thread_([this] { run(); }) {}

ScreenKeeper::~ScreenKeeper() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void ScreenKeeper::wake() {
  // The first to see the thread asleep wakes it; the others go on.
  if (!sleeping_.exchange(false)) return;
  std::lock_guard lock(mutex_);  // the thread is in its wait, or sees the new bytes first
  work_.notify_one();
}

void ScreenKeeper::feed(std::string_view bytes) {
  uint64_t written = written_.load(std::memory_order_relaxed);  // this thread's alone
  while (!bytes.empty()) {
    const uint64_t fed = fed_.load(std::memory_order_acquire);
    const size_t queued = static_cast<size_t>(written - fed);
    if (queued == capacity_) {
      std::unique_lock lock(mutex_);
      work_.notify_one();
      done_.wait(lock, [&] { return written - fed_.load() < capacity_; });
      continue;
    }
    const size_t at = static_cast<size_t>(written % capacity_);
    const size_t n = std::min({bytes.size(), capacity_ - queued, capacity_ - at});
    std::memcpy(ring_.get() + at, bytes.data(), n);
    bytes.remove_prefix(n);
    written += n;
    written_.store(written);  // before the look at sleeping_ in wake(): see run()
    peak_bytes_ = std::max(peak_bytes_, queued + n);
    if (queued + n >= wake_bytes_) wake();
  }
}

void ScreenKeeper::resize(int rows, int columns) {
  {
    std::lock_guard lock(mutex_);
    resizes_.push_back(Resize{written_.load(), rows, columns});
  }
  work_.notify_one();
}

void ScreenKeeper::drain(std::unique_lock<std::mutex>& lock) {
  const uint64_t written = written_.load();
  const auto drained = [&] { return fed_.load() == written && resizes_.empty() && !busy_; };
  if (drained()) return;
  ++waiters_;
  work_.notify_one();
  done_.wait(lock, drained);
  --waiters_;
}

void ScreenKeeper::withScreen(const std::function<void(const Emulator&)>& use) {
  {
    std::unique_lock lock(mutex_);
    drain(lock);
  }
  std::lock_guard screen(screen_mutex_);
  use(emulator_);
}

void ScreenKeeper::run() {
  std::unique_lock lock(mutex_);
  uint64_t fed = 0;
  std::deque<Resize> resizes;
  const auto due = [&] {
    const uint64_t queued = written_.load() - fed;
    return stop_ || !resizes_.empty() || queued >= wake_bytes_ || (waiters_ > 0 && queued > 0);
  };
  for (;;) {
    // sleeping_ goes up before the last look at written_, and feed() stores written_ before
    // it looks at sleeping_: one of the two sees the other.
    while (!due()) {
      sleeping_.store(true);
      if (due()) break;
      work_.wait(lock);
    }
    sleeping_.store(false);
    if (stop_) return;
    // Each resize comes after the bytes written before it, all of them in the ring by now.
    const uint64_t written = written_.load(std::memory_order_acquire);
    resizes.swap(resizes_);
    busy_ = true;
    lock.unlock();
    {
      std::lock_guard screen(screen_mutex_);
      while (fed < written || !resizes.empty()) {
        if (!resizes.empty() && resizes.front().at <= fed) {
          emulator_.resize(resizes.front().rows, resizes.front().columns);
          resizes.pop_front();
          continue;
        }
        const uint64_t until = resizes.empty() ? written : resizes.front().at;
        const size_t at = static_cast<size_t>(fed % capacity_);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(until - fed, capacity_ - at));
        emulator_.feed(std::string_view(ring_.get() + at, n));
        fed += n;
      }
    }
    lock.lock();
    fed_.store(fed, std::memory_order_release);
    busy_ = false;
    done_.notify_all();
  }
}

}  // namespace oxcatch_run
