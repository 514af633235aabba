// The engine of the extend operator: each free end of a polyline's paths is
// lengthened along the straight line of its end segment to the nearest
// place where that line meets a segment of the extender. Ends that coincide
// exactly with another path end of the same polyline are connected and stay.
#pragma once

#include "geometry/dynamic_array.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polyline;
class Progress_tracker;
class Spatial_reference;

class Extender {
public:
  // options: the bits of Operator_extend::Extend_options. The result holds
  // every input path in order, or is null when nothing was extended.
  static std::shared_ptr<Polyline> extend(const Polyline& polyline, const Polyline& extender,
                                          const std::shared_ptr<Spatial_reference>& sr, int options,
                                          Progress_tracker* progress);

  // One path end: its path and the index of its end vertex in the polyline.
  struct End_point_indices {
    int path;
    int vertex;
  };

  // Orders ends by path, then vertex.
  struct End_point_indices_comparer {
    bool operator()(const End_point_indices& a, const End_point_indices& b) const
    {
      return a.path != b.path ? a.path < b.path : a.vertex < b.vertex;
    }
  };

  // The ends of every path that shares its x, y exactly with another end,
  // sorted by End_point_indices_comparer. Paths of fewer than two vertices
  // have no ends.
  static void set_shared_path_end_point_indices_(const Polyline& polyline,
                                                 Dynamic_array<End_point_indices, 10>& shared);

private:
  static std::shared_ptr<Polyline> extend_brute_force_(const Polyline& polyline,
                                                       const Polyline& extender, double tolerance,
                                                       int options);
};

} // namespace Geometry
} // namespace Wexo_ostrel
