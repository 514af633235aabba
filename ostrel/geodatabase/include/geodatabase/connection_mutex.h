// The lock of one storage connection. A connection opened without SQLite's
// own mutex relies on it alone: whoever uses the connection, on any thread,
// holds it for the whole use, statements and the values read from them
// included. Recursive, as SQLite's was: an operation that holds it calls
// others that take it again.
//
// Debug builds remember the holding thread, so that a use without the lock
// fails at once where it happens rather than racing now and then.
#pragma once

#include <mutex>

#ifndef NDEBUG
#include <atomic>
#include <thread>
#endif

namespace Wexo_ostrel {
namespace Geodatabase {

class Connection_mutex {
public:
  void lock()
  {
    mutex_.lock();
    locked_();
  }
  bool try_lock()
  {
    if (!mutex_.try_lock())
      return false;
    locked_();
    return true;
  }
  void unlock()
  {
#ifndef NDEBUG
    if (--depth_ == 0)
      owner_.store(std::thread::id(), std::memory_order_relaxed);
#endif
    mutex_.unlock();
  }

  // Release builds keep no owner and answer true.
  bool held_by_this_thread() const
  {
#ifndef NDEBUG
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
#else
    return true;
#endif
  }

private:
  void locked_()
  {
#ifndef NDEBUG
    if (depth_++ == 0)
      owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
  }

  std::recursive_mutex mutex_;
#ifndef NDEBUG
  // Only the holder writes them; any thread may compare the owner with
  // itself, which only the holder can find equal.
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
#endif
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
