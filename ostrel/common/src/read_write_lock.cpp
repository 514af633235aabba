// Read_write_lock: a spinning lock with per-thread read counts, so that a
// thread that already reads can read again while a writer waits, without
// the deadlock a plain shared mutex would give.
#include "common/read_write_lock.h"

#include "common/exception.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <thread>

namespace Wexo_ostrel {
namespace Common {

std::size_t Thread_id::hash() const
{
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(&id_), sizeof id_));
}

void Read_write_lock::lock_read()
{
  const Thread_id self;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A thread that already reads may re-enter even while a writer waits:
      // the writer is waiting for it, so it must not wait for the writer.
      if (!writer_ || std::find(readers_.begin(), readers_.end(), self) != readers_.end()) {
        readers_.push_back(self);
        return;
      }
    }
    std::this_thread::yield();
  }
}

void Read_write_lock::lock_write()
{
  std::unique_lock<std::mutex> lock(mutex_);
  while (writer_) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  writer_ = true;
  while (!readers_.empty()) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
}

void Read_write_lock::unlock()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!readers_.empty()) {
    const auto entry = std::find(readers_.begin(), readers_.end(), Thread_id());
    if (entry == readers_.end())
      throw Internal_error_exception("Unlock called by thread that does not own lock!",
                                     component_common);
    *entry = readers_.back();
    readers_.pop_back();
  } else if (writer_) {
    writer_ = false;
  } else {
    throw Internal_error_exception("Unlock called with no current locks!", component_common);
  }
}

bool Read_write_lock::is_write_pending() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return writer_;
}

} // namespace Common
} // namespace Wexo_ostrel
