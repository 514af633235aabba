// The buffer of a geometry on the spheroid of its coordinate system: every
// location within a distance in metres, measured along geodesics around
// vertices and along the geometry's own curve type beside its segments.
// The work happens in radians of the geographic coordinate system; the
// result is projected back to the input's coordinate system.
#pragma once

#include "geometry/geodetic_curve.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Polygon;
class Progress_tracker;
class Spatial_reference;

class Geodesic_bufferer {
public:
  // Always a polygon. A null geometry or a distance that is NaN or infinite
  // raises Invalid_argument_exception "Geometry::Geodesic_bufferer::buffer".
  // A maximum deviation that is NaN or below 0.001 metres selects the
  // default for the distance. A negative distance shrinks a polygon and
  // gives an empty polygon for anything else; a distance within half the
  // deviation returns a polygon itself and an empty polygon otherwise.
  static std::shared_ptr<Geometry> buffer(const std::shared_ptr<Geometry>& geometry,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          Geodetic_curve::Type curve_type, double distance,
                                          double max_deviation, Progress_tracker* progress);

  // The deviation used when the caller gives none, for an absolute distance.
  static double default_max_deviation(double abs_distance);

  // The whole-turn offset that keeps a generated longitude x continuous:
  // with no previous longitude (NaN) x + offset is brought within pi of the
  // centre, otherwise within pi of the previous one by at most one turn.
  // A non-finite x leaves the offset as it is.
  static double rectify_buffered_delta(double centre, double x, double previous, double offset);

  class Impl;
};

} // namespace Geometry
} // namespace Wexo_ostrel
