// Working storage that a short-lived algorithm object hands on to the next
// one of its kind on the same thread. The cracker, its envelope sweep and
// the bucket sort make arrays of a few hundred kilobytes per call, and each
// fresh array was faulted in page by page (about 6 % of a two-polygon
// overlay); a kept array is already mapped.
//
// Each kind keeps a few slots per thread. What goes in is bounded by the
// caller, who knows its element sizes: an array above its cap is freed as
// before. Threading: every thread has slots of its own, nothing is shared.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

template <class T, int Slots = 1>
class Thread_scratch {
public:
  // Moves kept storage into into (which is overwritten); false when the
  // thread keeps none.
  static bool take(T& into)
  {
    Store& s = store_();
    if (s.count == 0)
      return false;
    into = std::move(s.items[--s.count]);
    return true;
  }
  // Keeps from's storage when a slot is free; from is left moved from.
  static void give(T&& from)
  {
    Store& s = store_();
    if (s.count < Slots)
      s.items[s.count++] = std::move(from);
  }

private:
  struct Store {
    T items[Slots];
    int count = 0;
  };
  static Store& store_()
  {
    static thread_local Store s;
    return s;
  }
};

// The bytes a vector holds on to.
template <class V>
std::size_t capacity_bytes(const std::vector<V>& v)
{
  return v.capacity() * sizeof(V);
}

} // namespace Geometry
} // namespace Wexo_ostrel
