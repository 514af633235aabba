// Intersection: the places where two streets meet, found from the end
// points of their segments. Both streets' segment ends are sorted and
// grouped by position and the two sorted lists are merged, so the cost is
// that of the sorts rather than of comparing every pair of segments. A
// crossing in the middle of a segment is not an intersection here.
// Nothing is kept between calls.
#pragma once

#include "engine/plugins/plugin_method.h"

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_intersection final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Two arrays of street-segment candidates (polylines or polygons). result
  // becomes one candidate per pair of segments meeting at an end, ordered
  // by point, then by the first street's segments, then by the second's;
  // an empty array when none meet. An empty input array leaves result as
  // it was. Each segment gets "Pct_along" 0 or 100 for the end it meets at,
  // and only once the whole answer is built, so a failed call changes no
  // input candidate.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
