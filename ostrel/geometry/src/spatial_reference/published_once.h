// A fact computed on first request and never changed afterwards. Projection
// code reads such facts of a coordinate system on every call, from any
// thread: once published, a read is one acquiring load and no lock. The
// computation runs outside any lock, so two threads may compute at once;
// the first to publish wins and the other's result is dropped, which is
// harmless because both computed the same fact.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

template <class T>
class Published_once {
public:
  Published_once() = default;
  Published_once(const Published_once&) = delete;
  Published_once& operator=(const Published_once&) = delete;

  // The published value, or null while none is.
  const T* get() const { return ready_.load(std::memory_order_acquire) ? &value_ : nullptr; }

  // Publishes value unless another was published first; gives the one that
  // stays.
  const T& publish(T value)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_.load(std::memory_order_relaxed)) {
      value_ = std::move(value);
      ready_.store(true, std::memory_order_release);
    }
    return value_;
  }

  // Back to unknown, dropping the value now. Only while nobody else can
  // read: an owner's destructor that must free the value before something
  // it depends on.
  void clear()
  {
    ready_.store(false, std::memory_order_relaxed);
    value_ = T{};
  }

  // The published value, computed and published first when there is none.
  template <class Compute>
  const T& get_or_publish(Compute compute)
  {
    if (const T* known = get())
      return *known;
    return publish(compute());
  }

private:
  std::mutex mutex_;
  T value_{};
  std::atomic<bool> ready_{false};
};

} // namespace Geometry
} // namespace Wexo_ostrel
