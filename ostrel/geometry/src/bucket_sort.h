// Sorts a range of an index array by a double key: entries are spread into
// buckets by key in linear time, then each bucket is finished by the caller's
// exact comparison sort. The spatial indexes sort their end points and hits
// with it; it keeps its bucket storage between sorts.
#pragma once

#include "geometry/dynamic_array.h"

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
  Bucket_sort(const Bucket_sort&) = delete;
  Bucket_sort& operator=(const Bucket_sort&) = delete;

  // Sorts indices[begin, end) ascending by key. A range whose keys are not
  // all finite goes to the exact sort whole: a NaN or infinite key has no
  // bucket.
  void sort(Dynamic_array<int, 10>& indices, int begin, int end, Sorter& sorter);

private:
  static constexpr int max_buckets_ = 65536;
  static constexpr int min_entries_ = 32;

  void release_();

  Dynamic_array<int, 10> m_buckets;
  std::vector<int> m_scratch;
  std::vector<double> m_keys;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
