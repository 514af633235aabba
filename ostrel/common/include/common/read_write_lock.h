// A spinning read-write lock: many readers or one writer. Read locks are
// re-entrant per thread; once a writer has announced itself only threads
// that already read may take further read locks. Waiters yield the processor
// and retry rather than sleep.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Common {

// The platform identity of a thread.
class Thread_id {
public:
  Thread_id() : id_(pthread_self()) {}
  static Thread_id current() { return Thread_id(); }

  bool operator==(const Thread_id& other) const { return pthread_equal(id_, other.id_) != 0; }
  bool operator!=(const Thread_id& other) const { return !(*this == other); }
  std::size_t hash() const;

private:
  pthread_t id_;
};

class Read_write_lock {
public:
  Read_write_lock() = default;
  Read_write_lock(const Read_write_lock&) = delete;
  Read_write_lock& operator=(const Read_write_lock&) = delete;

  void lock_read();
  // Not re-entrant, and a reader cannot upgrade: either waits forever.
  void lock_write();
  // Releases one read lock of the calling thread, or the write lock. Raises
  // Internal_error_exception when the thread holds no read lock while others
  // do, or when nothing is locked.
  void unlock();

  // True while a writer has announced itself or holds the lock.
  bool is_write_pending() const;

private:
  mutable std::mutex mutex_;
  // One entry per read lock held, in no order. Few threads read at once,
  // so a short list searched in place beats a hashed set, and it keeps its
  // storage: taking and releasing a read lock allocates nothing.
  std::vector<Thread_id> readers_;
  bool writer_ = false;
};

// Holds a Read_write_lock, shared or exclusive, for the guard's scope.
class Scoped_read_write_lock {
public:
  Scoped_read_write_lock(Read_write_lock& lock, bool exclusive) : lock_(lock)
  {
    if (exclusive)
      lock_.lock_write();
    else
      lock_.lock_read();
  }
  ~Scoped_read_write_lock() { lock_.unlock(); }
  Scoped_read_write_lock(const Scoped_read_write_lock&) = delete;
  Scoped_read_write_lock& operator=(const Scoped_read_write_lock&) = delete;

private:
  Read_write_lock& lock_;
};

} // namespace Common
} // namespace Wexo_ostrel
