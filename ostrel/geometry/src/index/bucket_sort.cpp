// The bucket pass of the index sort.
#include "index/bucket_sort.h"

#include "index/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

Bucket_sort::~Bucket_sort()
{
  release_();
}

void Bucket_sort::sort(Dynamic_array<int, 10>& indices, int begin, int end, Sorter& sorter)
{
  const int n = end - begin;
  if (n < min_entries_) {
    sorter.user_sort(begin, end, indices);
    return;
  }
  std::vector<int>& buckets = m_arrays.buckets;
  std::vector<int>& scratch = m_arrays.scratch;
  std::vector<double>& keys = m_arrays.keys;
  // A large sort starts on the storage an earlier one left on the thread.
  if (keys.capacity() < static_cast<std::size_t>(n))
    Thread_scratch<Arrays>::take(m_arrays);
  // Each key is read once: get_value may be a virtual call on scattered data.
  try {
    keys.resize(static_cast<std::size_t>(n));
    scratch.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    release_();
    sorter.user_sort(begin, end, indices);
    return;
  }
  double lo = sorter.get_value(indices[begin]);
  double hi = lo;
  for (int i = begin; i < end; ++i) {
    double v = sorter.get_value(indices[i]);
    keys[static_cast<std::size_t>(i - begin)] = v;
    scratch[static_cast<std::size_t>(i - begin)] = indices[i];
    if (v < lo)
      lo = v;
    else if (v > hi)
      hi = v;
    else if (std::isnan(v))
      lo = v; // poisons the test below
  }
  if (!(std::isfinite(lo) && std::isfinite(hi)) || lo == hi || !std::isfinite(hi - lo)) {
    sorter.user_sort(begin, end, indices);
    return;
  }
  const int k = n < max_buckets_ ? n : max_buckets_;
  const double scale = static_cast<double>(k - 1) / (hi - lo);
  if (!std::isfinite(scale)) {
    // A spread too narrow for the bucket count (subnormal keys, or normal
    // ones some 1e-304 apart): the bucket of the lowest key would be 0 * inf.
    sorter.user_sort(begin, end, indices);
    return;
  }
  try {
    buckets.resize(static_cast<std::size_t>(k));
  } catch (const std::bad_alloc&) {
    release_();
    sorter.user_sort(begin, end, indices);
    return;
  }
  std::fill(buckets.begin(), buckets.begin() + k, 0);
  // The bucket of each entry, kept in place of its key.
  for (int i = 0; i < n; ++i) {
    int b = static_cast<int>((keys[static_cast<std::size_t>(i)] - lo) * scale);
    b = b < k ? b : k - 1; // rounding at the top key
    keys[static_cast<std::size_t>(i)] = b;
    ++buckets[static_cast<std::size_t>(b)];
  }
  int offset = 0;
  for (int b = 0; b < k; ++b) {
    int c = buckets[static_cast<std::size_t>(b)];
    buckets[static_cast<std::size_t>(b)] = offset;
    offset += c;
  }
  for (int i = 0; i < n; ++i) {
    const int b = static_cast<int>(keys[static_cast<std::size_t>(i)]);
    indices[begin + buckets[static_cast<std::size_t>(b)]++] = scratch[static_cast<std::size_t>(i)];
  }
  // buckets[b] now holds the end of bucket b.
  int start = begin;
  for (int b = 0; b < k; ++b) {
    int stop = begin + buckets[static_cast<std::size_t>(b)];
    if (stop - start > 1)
      sorter.user_sort(start, stop, indices);
    start = stop;
  }
  if (k > 100)
    release_();
}

void Bucket_sort::release_()
{
  const std::size_t bytes = capacity_bytes(m_arrays.buckets) + capacity_bytes(m_arrays.scratch) +
                            capacity_bytes(m_arrays.keys);
  if (bytes > 0 && bytes <= max_kept_bytes_) {
    m_arrays.buckets.clear();
    m_arrays.scratch.clear();
    m_arrays.keys.clear();
    Thread_scratch<Arrays>::give(std::move(m_arrays));
  }
  m_arrays = Arrays();
}

} // namespace Geometry
} // namespace Wexo_ostrel
