// Read_write_lock: a spinning lock with per-thread read depths, so that a
// thread that already reads can read again while a writer waits, without
// the deadlock a plain shared mutex would give.
#include "common/read_write_lock.h"

#include "common/exception.h"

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

std::vector<Read_write_lock::Reader>::iterator
Read_write_lock::find_reader_(const Thread_id& thread)
{
  for (auto it = readers_.begin(); it != readers_.end(); ++it)
    if (it->thread == thread)
      return it;
  return readers_.end();
}

void Read_write_lock::lock_read()
{
  const Thread_id self;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A thread that already reads may re-enter even while a writer waits:
      // the writer is waiting for it, so it must not wait for the writer.
      const auto reader = find_reader_(self);
      if (reader != readers_.end()) {
        ++reader->depth;
        return;
      }
      if (!writer_) {
        readers_.push_back({self, 1});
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
    const auto reader = find_reader_(Thread_id());
    if (reader == readers_.end())
      throw Internal_error_exception("Unlock called by thread that does not own lock!",
                                     component_common);
    if (--reader->depth == 0) {
      *reader = readers_.back();
      readers_.pop_back();
    }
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

}  // namespace Common
}  // namespace Wexo_ostrel
