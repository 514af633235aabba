// Sorts a range of an index array by a double key: entries are spread into
// buckets by key in linear time, then each bucket is finished by the caller's
// exact comparison sort. The spatial indexes sort their end points and hits
// with it. Small bucket storage stays with the sorter between sorts; large
// storage goes back to a per-thread slot (at most 4 MB) after each sort
// and with the sorter, for the next large sort on the thread.
#pragma once

#include "geometry/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Bucket_sort {
public:
  // The key of an entry and the exact sort of a range of entries.
  class Sorter {
  public:
    virtual double get_value(int index) const = 0;
    virtual void user_sort(int begin, int end, Dynamic_array<int, 10>& indices) = 0;

  protected:
    ~Sorter() = default;
  };

  Bucket_sort() = default;
  ~Bucket_sort();
  Bucket_sort(const Bucket_sort&) = delete;
  Bucket_sort& operator=(const Bucket_sort&) = delete;

  // Sorts indices[begin, end) ascending by key. A range whose keys are not
  // all finite goes to the exact sort whole: a NaN or infinite key has no
  // bucket.
  void sort(Dynamic_array<int, 10>& indices, int begin, int end, Sorter& sorter);

private:
  static constexpr int max_buckets_ = 65536;
  static constexpr int min_entries_ = 32;
  // The most bytes of storage a thread keeps for the next sort.
  static constexpr std::size_t max_kept_bytes_ = 4u << 20;

  struct Arrays {
    std::vector<int> buckets;
    std::vector<int> scratch;
    std::vector<double> keys;
  };

  void release_();

  Arrays m_arrays;
};

// The same bucket pass for items that carry their key: items is sorted
// ascending by less, whose order must agree with key (less(a, b) implies
// key(a) <= key(b)). Buckets are finished by insertion sort, with no call
// per entry and no lookup of a key elsewhere; few items, keys not all
// finite, or a bucket of bunched keys take std::sort. Ties keep no order.
// spread and starts are working storage, left holding anything.
template <class T, class Key, class Less>
void bucket_sort_by_key(std::vector<T>& items, std::vector<T>& spread, std::vector<int>& starts,
                        Key key, Less less)
{
  constexpr std::size_t min_items = 64;
  constexpr std::size_t max_buckets = 1 << 16;
  constexpr std::size_t insertion_limit = 16;
  const std::size_t n = items.size();
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  bool finite = true;
  for (const T& item : items) {
    const double k = key(item);
    finite &= std::isfinite(k);
    lo = std::min(lo, k);
    hi = std::max(hi, k);
  }
  const std::size_t buckets = std::min(n, max_buckets);
  const double scale = finite && hi > lo ? static_cast<double>(buckets - 1) / (hi - lo) : 0.0;
  if (n < min_items || !std::isfinite(scale) || !(scale > 0)) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  // Monotone in the key, so that buckets follow the order.
  auto bucket_of = [&](const T& item) {
    const std::size_t b = static_cast<std::size_t>((key(item) - lo) * scale);
    return b < buckets ? b : buckets - 1; // rounding at the top key
  };
  starts.assign(buckets + 1, 0);
  for (const T& item : items)
    ++starts[bucket_of(item) + 1];
  for (std::size_t b = 0; b < buckets; ++b)
    starts[b + 1] += starts[b];
  spread.resize(n);
  for (const T& item : items)
    spread[static_cast<std::size_t>(starts[bucket_of(item)]++)] = item;
  // starts[b] is now the end of bucket b.
  std::size_t first = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t last = static_cast<std::size_t>(starts[b]);
    if (last - first > insertion_limit) {
      std::sort(spread.begin() + static_cast<std::ptrdiff_t>(first),
                spread.begin() + static_cast<std::ptrdiff_t>(last), less);
    } else {
      for (std::size_t i = first + 1; i < last; ++i) {
        const T x = spread[i];
        std::size_t j = i;
        for (; j > first && less(x, spread[j - 1]); --j)
          spread[j] = spread[j - 1];
        spread[j] = x;
      }
    }
    first = last;
  }
  items.swap(spread);
}

} // namespace Geometry
} // namespace Wexo_ostrel
