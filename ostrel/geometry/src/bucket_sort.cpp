// The bucket pass of the index sort.
#include "bucket_sort.h"

#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

void Bucket_sort::sort(Dynamic_array<int, 10>& indices, int begin, int end, Sorter& sorter)
{
  const int n = end - begin;
  if (n < min_entries_) {
    sorter.user_sort(begin, end, indices);
    return;
  }
  double lo = sorter.get_value(indices[begin]);
  double hi = lo;
  for (int i = begin + 1; i < end; ++i) {
    double v = sorter.get_value(indices[i]);
    if (v < lo)
      lo = v;
    else if (v > hi)
      hi = v;
    else if (std::isnan(v))
      lo = v;  // poisons the test below
  }
  if (!(std::isfinite(lo) && std::isfinite(hi)) || lo == hi || !std::isfinite(hi - lo)) {
    sorter.user_sort(begin, end, indices);
    return;
  }
  const int k = n < max_buckets_ ? n : max_buckets_;
  const double scale = static_cast<double>(k - 1) / (hi - lo);
  try {
    m_buckets.resize(k, 0);
    for (int i = 0; i < k; ++i)
      m_buckets[i] = 0;
    m_scratch.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    m_buckets.resize(0);
    m_buckets.trim_excess();
    std::vector<int>().swap(m_scratch);
    sorter.user_sort(begin, end, indices);
    return;
  }
  auto bucket_of = [&](int entry) {
    int b = static_cast<int>((sorter.get_value(entry) - lo) * scale);
    return b < k ? b : k - 1;  // rounding at the top key
  };
  for (int i = begin; i < end; ++i) {
    m_scratch[static_cast<std::size_t>(i - begin)] = indices[i];
    ++m_buckets[bucket_of(indices[i])];
  }
  int offset = 0;
  for (int b = 0; b < k; ++b) {
    int c = m_buckets[b];
    m_buckets[b] = offset;
    offset += c;
  }
  for (int i = 0; i < n; ++i) {
    int entry = m_scratch[static_cast<std::size_t>(i)];
    indices[begin + m_buckets[bucket_of(entry)]++] = entry;
  }
  // m_buckets[b] now holds the end of bucket b.
  int start = begin;
  for (int b = 0; b < k; ++b) {
    int stop = begin + m_buckets[b];
    if (stop - start > 1)
      sorter.user_sort(start, stop, indices);
    start = stop;
  }
  if (k > 100) {
    m_buckets.resize(0);
    m_buckets.trim_excess();
    m_scratch.clear();
  }
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
