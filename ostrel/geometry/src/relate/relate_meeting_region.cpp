// Relates two polygons on their parts in the region where they can meet,
// when the tolerance of their merged extent would be too coarse for that
// region (see the header). The region keeps a margin of a hundred of the
// coarse tolerances round the overlap of the envelopes, as the
// intersection operator does before its overlay, so the cut edges lie
// well outside the other polygon.
#include "relate/relate_meeting_region.h"

#include "model/internal_utils.h"
#include "overlay/clipper.h"
#include "relate/relational_operations_matrix.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"

#include <algorithm>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Below this ratio of the two tolerances the pair is related as given:
// both are then of one magnitude and the cut would only cost time.
constexpr double narrowing_ratio = 16.0;

enum { ii, ib, ie, bi, bb, be, ei, eb, ee };

} // namespace

bool find_meeting_region(const Geometry& a, const Geometry& b, const Spatial_reference* sr,
                         double tolerance, Envelope_2D& region, double& region_tolerance)
{
  if (a.get_geometry_type() != Geometry::enum_polygon ||
      b.get_geometry_type() != Geometry::enum_polygon || a.is_empty() || b.is_empty())
    return false;
  Envelope_2D env_a, env_b;
  a.query_envelope(env_a);
  b.query_envelope(env_b);
  region = env_a;
  region.inflate(2.0 * tolerance, 2.0 * tolerance);
  if (!region.intersect(env_b))
    return false;
  region.inflate(100.0 * tolerance, 100.0 * tolerance);
  region_tolerance = Internal_utils::calculate_tolerance_from_geometry(sr, region, false);
  return region_tolerance * narrowing_ratio <= tolerance;
}

bool meeting_region_cells(const Geometry& a, const Geometry& b, const Envelope_2D& region,
                          double region_tolerance, Progress_tracker* progress, int cells[9])
{
  // Non-owning: the clipper hands an input back when nothing is cut.
  const auto view = [](const Geometry& g) {
    return std::shared_ptr<Geometry>(std::shared_ptr<Geometry>(), const_cast<Geometry*>(&g));
  };
  const std::shared_ptr<Geometry> ca = Clipper::clip(view(a), region, 0.0, 0.0);
  const std::shared_ptr<Geometry> cb = Clipper::clip(view(b), region, 0.0, 0.0);
  if (ca->is_empty() || cb->is_empty())
    return false;
  // Digits ask for every cell's full dimension.
  Relational_operations_matrix::compute_cells(*ca, *cb, region_tolerance, "222222222", progress,
                                              cells);
  if ((cells[ii] != 2 && cells[ie] != 2) || (cells[ii] != 2 && cells[ei] != 2))
    return false;
  const auto cut = [&region](const Geometry& g) {
    Envelope_2D env;
    g.query_envelope(env);
    return !region.contains(env);
  };
  if (cut(a)) {
    cells[ie] = 2;
    cells[be] = std::max(cells[be], 1);
  }
  if (cut(b)) {
    cells[ei] = 2;
    cells[eb] = std::max(cells[eb], 1);
  }
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
