// A queue one thread fills and another empties, for tests that hand what a
// builder made to a thread that lets it go: the taker waits, bounded by
// `wait_limit`, so that a stuck builder fails the test instead of hanging
// it.
#pragma once

#include "wait_until.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace gavlin_test {

// Closed when the builder is done.
template <class T>
class Hand_over {
public:
  void put(T item)
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(std::move(item));
    }
    ready_.notify_one();
  }
  void close()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }
  // False once closed and empty, or when the builder is stuck.
  bool take(T& item)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, wait_limit, [&] { return closed_ || !items_.empty(); })) {
      ADD_FAILURE() << "the builder handed nothing over in time";
      return false;
    }
    if (items_.empty())
      return false;
    item = std::move(items_.front());
    items_.pop_front();
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> items_;
  bool closed_ = false;
};

} // namespace gavlin_test
