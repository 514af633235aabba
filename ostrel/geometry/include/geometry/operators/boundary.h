// The topological boundary of a geometry: a polygon's rings as a polyline,
// a polyline's end points by the mod-2 rule as a multipoint, an envelope's
// outline, a segment's two ends; point-like geometries have none.
#pragma once

#include "geometry/geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;
class Multi_point;
class Progress_tracker;

class Boundary {
public:
  // A new geometry owned by the caller, or none for point-like input;
  // Not_implemented_exception for a type without a boundary rule.
  static std::unique_ptr<Geometry> calculate(const Geometry& geometry, Progress_tracker* progress);
  static bool has_non_empty_boundary(const Geometry& geometry, Progress_tracker* progress);
};

class Boundary_impl {
public:
  // The end points that occur an odd number of times, each with the
  // attributes of its smallest vertex index, in ascending vertex index. In
  // flag mode only has_boundary is set and nothing is returned.
  static std::unique_ptr<Multi_point> calculate_polyline_boundary_(const Multi_path_impl& polyline,
                                                                   Progress_tracker* progress,
                                                                   bool flag_mode,
                                                                   bool& has_boundary);
};

} // namespace Geometry
} // namespace Wexo_ostrel
