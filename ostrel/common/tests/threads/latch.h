// Synchronisation helpers for the threaded tests. Waits carry a generous
// time limit only so that a broken implementation fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Wexo_ostrel {
namespace Common {
namespace Testing {

constexpr std::chrono::seconds failure_timeout{20};

// Opens once count_down has been called the given number of times.
class Latch {
public:
  explicit Latch(int count) : count_(count) {}

  void count_down()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--count_ <= 0)
      condition_.notify_all();
  }

  // True when the latch opened within the failure time limit.
  bool wait()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return condition_.wait_for(lock, failure_timeout, [this] { return count_ <= 0; });
  }

  bool is_open()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ <= 0;
  }

private:
  std::mutex mutex_;
  std::condition_variable condition_;
  int count_;
};

// A gate that threads block on until it is opened.
class Gate {
public:
  void open()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    condition_.notify_all();
  }

  void pass()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait(lock, [this] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool open_ = false;
};

} // namespace Testing
} // namespace Common
} // namespace Wexo_ostrel
