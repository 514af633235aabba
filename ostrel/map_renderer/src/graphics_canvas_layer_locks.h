// Scoped holds of the canvas graphics layer's read-write lock, so that
// every path out of an operation, exceptions included, releases it.
#pragma once

#include "common/read_write_lock.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Read_hold {
public:
  explicit Read_hold(Common::Read_write_lock& lock) : lock_(lock) { lock_.lock_read(); }
  ~Read_hold() { lock_.unlock(); }
  Read_hold(const Read_hold&) = delete;
  Read_hold& operator=(const Read_hold&) = delete;

private:
  Common::Read_write_lock& lock_;
};

class Write_hold {
public:
  explicit Write_hold(Common::Read_write_lock& lock) : lock_(lock) { lock_.lock_write(); }
  ~Write_hold()
  {
    if (held_)
      lock_.unlock();
  }
  // For an operation that must go on without the lock.
  void release()
  {
    if (held_)
      lock_.unlock();
    held_ = false;
  }
  Write_hold(const Write_hold&) = delete;
  Write_hold& operator=(const Write_hold&) = delete;

private:
  Common::Read_write_lock& lock_;
  bool held_ = true;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
