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
  // Each key is read once: get_value may be a virtual call on scattered data.
  try {
    m_keys.resize(static_cast<std::size_t>(n));
    m_scratch.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    release_();
    sorter.user_sort(begin, end, indices);
    return;
  }
  double lo = sorter.get_value(indices[begin]);
  double hi = lo;
  for (int i = begin; i < end; ++i) {
    double v = sorter.get_value(indices[i]);
    m_keys[static_cast<std::size_t>(i - begin)] = v;
    m_scratch[static_cast<std::size_t>(i - begin)] = indices[i];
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
  } catch (const std::bad_alloc&) {
    release_();
    sorter.user_sort(begin, end, indices);
    return;
  }
  for (int b = 0; b < k; ++b)
    m_buckets[b] = 0;
  // The bucket of each entry, kept in place of its key.
  for (int i = 0; i < n; ++i) {
    int b = static_cast<int>((m_keys[static_cast<std::size_t>(i)] - lo) * scale);
    b = b < k ? b : k - 1;  // rounding at the top key
    m_keys[static_cast<std::size_t>(i)] = b;
    ++m_buckets[b];
  }
  int offset = 0;
  for (int b = 0; b < k; ++b) {
    int c = m_buckets[b];
    m_buckets[b] = offset;
    offset += c;
  }
  for (int i = 0; i < n; ++i) {
    const int b = static_cast<int>(m_keys[static_cast<std::size_t>(i)]);
    indices[begin + m_buckets[b]++] = m_scratch[static_cast<std::size_t>(i)];
  }
  // m_buckets[b] now holds the end of bucket b.
  int start = begin;
  for (int b = 0; b < k; ++b) {
    int stop = begin + m_buckets[b];
    if (stop - start > 1)
      sorter.user_sort(start, stop, indices);
    start = stop;
  }
  if (k > 100)
    release_();
}

void Bucket_sort::release_()
{
  m_buckets.resize(0);
  m_buckets.trim_excess();
  std::vector<int>().swap(m_scratch);
  std::vector<double>().swap(m_keys);
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
