// The engine of the geodetic distance operator: the nearest pair of two
// multipoints on the spheroid, by comparing all pairs, with whole rows of
// pairs skipped when a lower bound of their distances already exceeds the
// best distance found.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geodetic_curve.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Multi_point;
class Progress_tracker;
class Spatial_reference;

class GeodeticDistanceCalculator {
public:
  // sr must be geographic or projected.
  GeodeticDistanceCalculator(const std::shared_ptr<Spatial_reference>& sr,
                             Geodetic_curve::Type curve_type, Progress_tracker* progress);

  // The distance between two multipoints in sr's coordinates; NaN when
  // either has no point on the spheroid.
  double calculate(const std::shared_ptr<Geometry>& first,
                   const std::shared_ptr<Geometry>& second) const;

  // The geometry folded into one turn of sr and brought into the
  // geographic system's coordinates.
  std::shared_ptr<Geometry> _NormalizeAndProject(const std::shared_ptr<Geometry>& geometry) const;
  double _ExecuteBruteForce(const std::shared_ptr<Geometry>& first,
                            const std::shared_ptr<Geometry>& second) const;
  double _BruteForceMultiPointMultiPointGCS(const Multi_point& outer,
                                            const Multi_point& inner) const;
  // A lower bound of the distance from p to any point whose latitude lies
  // within the envelope's y range (both in geographic units): the meridian
  // arc to the nearer edge of that band, 0 inside it. No curve between two
  // positions is shorter than the arc between their parallels.
  double _EnvelopePointGeodeticDistance(const Envelope_2D& envelope, const Point_2D& p) const;

private:
  double a_;
  double e2_;
  double radians_per_unit_;
  std::shared_ptr<Spatial_reference> sr_;
  std::shared_ptr<Spatial_reference> gcs_;
  Geodetic_curve::Type curve_type_;
  Progress_tracker* progress_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
