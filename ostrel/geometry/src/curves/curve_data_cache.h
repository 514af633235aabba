// The process-wide cache from a curve segment to its expensive constants.
// Path storage hands out the same curve again and again as a fresh segment
// object; this cache lets each visit find the constants an equal curve
// computed before. Its size follows the number of curves alive.
#pragma once

#include "geometry/lru_cache.h"
#include "geometry/segment.h"

#include <memory>
#include <mutex>

namespace Wexo_ostrel {
namespace Geometry {

class Curve_data_cache_2d {
public:
  struct Impl;

  static Curve_data_cache_2d& get_instance();

  // true and the constants of an equal curve, else false and null.
  bool find_value(const Segment& segment, std::shared_ptr<void>& value);
  // Stores value under a plain 2D copy of the segment; when an equal curve
  // is already cached, value becomes its constants and the answer is 1.
  int add_value(const Segment& segment, std::shared_ptr<void>& value);
  // Evicts least recently used entries once the cache holds more than
  // 10 + 1.1·n entries, n the live curves outside it, down to n.
  void trim_excess();

  std::size_t entry_count() const;

private:
  Curve_data_cache_2d();

  std::shared_ptr<Impl> m_impl;
};

} // namespace Geometry
} // namespace Wexo_ostrel
