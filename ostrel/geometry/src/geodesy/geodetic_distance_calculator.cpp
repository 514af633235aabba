// The nearest pair of two multipoints on the spheroid. The outer loop runs
// over the larger set, so that one bound per outer point can skip a whole
// row of pairs; the bound must never exceed a true distance, or a nearer
// pair is lost (a coordinate-space envelope distance is no such bound across
// the antimeridian).
#include "geodesy/geodetic_distance_calculator.h"

#include "spatial_reference/gcs_spheroid.h"

#include "geometry/multi_point.h"
#include "geometry/operators/operator_project.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_geodesy_wrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Reads the spheroid's size, shape and angular unit once, so that later calls only read shared
// state. A calculation folds and projects both inputs into geographic coordinates, puts the larger
// set in the outer loop, and compares pairs in radians, skipping an outer point whose latitude
// alone rules it out. The reference is dereferenced at once and must not be null.
GeodeticDistanceCalculator::GeodeticDistanceCalculator(const std::shared_ptr<Spatial_reference>& sr,
                                                       Geodetic_curve::Type curve_type,
                                                       Progress_tracker* progress)
    : sr_(sr), gcs_(sr->get_GCS()), curve_type_(curve_type), progress_(progress)
{
  const Gcs_spheroid spheroid = read_gcs_spheroid(*gcs_);
  a_ = spheroid.a;
  e2_ = spheroid.e2;
  radians_per_unit_ = spheroid.radians_per_unit;
}

double GeodeticDistanceCalculator::calculate(const std::shared_ptr<Geometry>& first,
                                             const std::shared_ptr<Geometry>& second) const
{
  return _ExecuteBruteForce(_NormalizeAndProject(first), _NormalizeAndProject(second));
}

std::shared_ptr<Geometry>
GeodeticDistanceCalculator::_NormalizeAndProject(const std::shared_ptr<Geometry>& geometry) const
{
  const auto project = Operator_project::local();
  // Only a map that wraps around has a turn to fold into; the others keep
  // their coordinates.
  std::shared_ptr<Geometry> folded =
      sr_->is_pannable() ? project->fold_into_360_range(geometry, sr_) : geometry;
  // Folding comes first because it works in sr's own coordinates. Unless sr is projected, the
  // folded points are used as they are.
  if (sr_->get_coordinate_system_type() != Spatial_reference::projected)
    return folded;
  const auto to_gcs = Projection_transformation::create_ex(sr_, gcs_, nullptr, nullptr);
  return project->execute(folded, to_gcs, progress_);
}

double GeodeticDistanceCalculator::_ExecuteBruteForce(const std::shared_ptr<Geometry>& first,
                                                      const std::shared_ptr<Geometry>& second) const
{
  // NaN stands for no answer: a null input or another geometry type ends here, and an empty
  // multipoint in the pair loop.
  if (!first || !second || first->get_geometry_type() != Geometry::enum_multi_point ||
      second->get_geometry_type() != Geometry::enum_multi_point)
    return std::numeric_limits<double>::quiet_NaN();
  const auto& a = static_cast<const Multi_point&>(*first);
  const auto& b = static_cast<const Multi_point&>(*second);
  // Swapping is harmless because the distance is symmetric; equal counts keep the given order.
  if (b.get_point_count() > a.get_point_count())
    return _BruteForceMultiPointMultiPointGCS(b, a);
  return _BruteForceMultiPointMultiPointGCS(a, b);
}

double
GeodeticDistanceCalculator::_BruteForceMultiPointMultiPointGCS(const Multi_point& outer,
                                                               const Multi_point& inner) const
{
  const int outer_count = outer.get_point_count();
  const int inner_count = inner.get_point_count();
  if (outer_count == 0 || inner_count == 0)
    return std::numeric_limits<double>::quiet_NaN();
  double best = std::numeric_limits<double>::max();
  Envelope_2D envelope;
  inner.query_envelope(envelope);

  // The inner points are converted once rather than once per outer point: with 1000 outer and 3
  // inner points, that is 3 conversions instead of 3000.
  std::vector<Point_2D> inner_radians(static_cast<size_t>(inner_count));
  for (int k = 0; k < inner_count; ++k)
    inner_radians[static_cast<size_t>(k)] = inner.get_xy(k) * radians_per_unit_;

  for (int i = 0; i < outer_count; ++i) {
    const Point_2D p = outer.get_xy(i);
    // Envelope and p are both still in geographic units here, as the bound expects. With a single
    // inner point a skip would save just one distance, so the bound is not computed. The first row
    // is not skipped, since best starts at the largest double.
    if (inner_count >= 2 && best < _EnvelopePointGeodeticDistance(envelope, p))
      continue;
    const Point_2D pr = p * radians_per_unit_;
    for (const Point_2D& q : inner_radians) {
      double d = 0.0;
      WEXO_Torvik_PE::PeLineType::geodetic_distance(a_, e2_, pr.x, pr.y, q.x, q.y, &d, nullptr,
                                                    nullptr, static_cast<int>(curve_type_));
      if (d < best) {
        // No later pair can beat zero, so the search ends at the first coincident pair.
        if (d == 0.0)
          return 0.0;
        best = d;
      }
    }
  }
  return best;
}

double GeodeticDistanceCalculator::_EnvelopePointGeodeticDistance(const Envelope_2D& envelope,
                                                                  const Point_2D& p) const
{
  // For a band from 10 to 20 degrees, a point at 5 is measured to 10 and one at 25 to 20, while
  // one at 15 gives 0 and its row is searched in full. Longitude plays no part.
  double edge;
  if (p.y < envelope.ymin)
    edge = envelope.ymin;
  else if (p.y > envelope.ymax)
    edge = envelope.ymax;
  else
    return 0.0;
  using WEXO_Torvik_PE::PeMath;
  return std::fabs(PeMath::q(a_, e2_, edge * radians_per_unit_) -
                   PeMath::q(a_, e2_, p.y * radians_per_unit_));
}

} // namespace Geometry
} // namespace Wexo_ostrel
