// Longitude folding: x values, point arrays and geometries are brought into
// one period (360 degrees, or the width of a pannable extent) by whole
// periods. Multipaths are cut into one-period slabs by the clipper; polygon
// slabs that meet are joined by the union operator, and until that exists
// such a polygon stops at its seam instead of coming back half folded.
#include "spatial_reference/projection_utils.h"

#include "overlay/clipper.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/operators/operator_union.h"
#include "geometry/transformation_2d.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Returns true when x was rewritten. For -180 to 180, x = 190 gives ceil(-370 / 360) = -1 and
// becomes -170. The upper bound is kept unless exclusive_max is set; then 180 gives exactly -1 and
// becomes -180.
bool fold_value(double& x, const Envelope_1D& interval, double width, bool exclusive_max)
{
  if (interval.contains(x) && !(exclusive_max && x == interval.vmax))
    return false;
  // NaN has no period to fold into and is reported as unchanged.
  if (std::isnan(x))
    return false;
  // The multiplication can round to just outside the interval; snap_clip brings such a result back
  // in.
  x = interval.snap_clip(x + std::ceil((interval.vmin - x) / width) * width);
  return true;
}

bool is_finite(const Envelope_2D& e)
{
  return std::isfinite(e.xmin) && std::isfinite(e.xmax) && std::isfinite(e.ymin) &&
         std::isfinite(e.ymax);
}

double one_degree_of(const Spatial_reference_impl& sr)
{
  return sr.get_value()->get_one_degree_GCS_unit();
}

// The clipper hands back its input itself when it cuts nothing away; a
// piece that is to be moved must then be copied first.
std::shared_ptr<Multi_path> own(const std::shared_ptr<Geometry>& piece,
                                const std::shared_ptr<Geometry>& source)
{
  // The test is on the pointer, so passing the same object for both arguments always makes a copy.
  // fold_multi_path uses that to protect its input.
  if (piece != source)
    return std::static_pointer_cast<Multi_path>(piece);
  return std::shared_ptr<Multi_path>(static_cast<Multi_path*>(piece->clone().release()));
}

void move_x(Geometry& g, double dx)
{
  Transformation_2D t;
  t.set_shift(dx, 0.0);
  g.apply_transformation(t);
}

// Cuts a multipath into one-period slabs at xmin + k * width and moves each
// slab into the base period. A span of more than three periods is first
// folded onto itself by halving, so that at most three slabs are cut.
std::shared_ptr<Geometry> fold_multi_path(const std::shared_ptr<Multi_path>& input,
                                          const Envelope_2D& env, double xmin, double width,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          double densify_distance)
{
  const bool polygon = input->get_geometry_type() == Geometry::enum_polygon;
  // The clip boxes reach past the geometry in y, so only their vertical edges can cut it.
  const double margin = 0.1 * std::max(env.get_width(), env.get_height());
  const double y0 = env.ymin - margin, y1 = env.ymax + margin;
  const double tol = sr ? sr->get_tolerance(Vertex_description::enum_xy) : 0.0;

  std::shared_ptr<Geometry> L = input;
  // Each halving at least halves the span in periods; the bound only
  // guards against spans no double can express.
  for (int pass = 0; pass < 64; pass++) {
    Envelope_2D le;
    L->query_envelope(le);
    // lo and hi number the periods that hold the geometry, counted from xmin. For xmin -180, width
    // 360 and a span of -180 to 1620, lo is 0 and hi is 5. The cut then falls at period 2, x =
    // 540.
    const double lo = std::floor((le.xmin - xmin) / width);
    const double hi = std::ceil((le.xmax - xmin) / width);
    if (hi - lo <= 3)
      break;
    const double mid = std::floor((hi + lo) / 2);
    const double cut = xmin + mid * width;
    auto left = Clipper::clip(L, Envelope_2D(le.xmin - margin, y0, cut, y1), tol, densify_distance);
    // The right part is about to be moved, so it must not be L itself. The left part stays where
    // it is and needs no copy yet.
    auto right =
        own(Clipper::clip(L, Envelope_2D(cut, y0, le.xmax + margin, y1), tol, densify_distance), L);
    // Brings the right end of the right part onto the cut. In a span of five periods cut at the
    // second, 540 to 1620 moves by -1080 to -540 to 540. Together with the left part that is three
    // periods, and the loop ends.
    move_x(*right, (mid - hi) * width);
    // Polygon halves overlap once folded: only their union is valid.
    if (polygon) {
      L = Operator_union::local()->execute(left, right, sr, nullptr);
      continue;
    }
    // The add below writes into joined, so it may be neither L nor the caller's input.
    auto joined = own(left, L);
    if (joined == input)
      joined = own(joined, joined);
    joined->add(*right, false);
    L = joined;
  }

  Envelope_2D le;
  L->query_envelope(le);
  Envelope_2D box(xmin, y0, xmin + width, y1);
  // Index of the period that holds the left end. With xmin -180 and width 360, a left end of 200
  // gives k = 1: the first box is 180 to 540 and its shift is -360.
  const double k = std::floor((le.xmin - xmin) / width);
  double shift = 0.0;
  if (k != 0.0) {
    box.move(k * width, 0.0);
    shift = -k * width;
  }
  std::shared_ptr<Multi_path> U;
  if (polygon)
    U = std::make_shared<Polygon>(L->get_description());
  else
    U = std::make_shared<Polyline>(L->get_description());
  // Ends as soon as the box starts at or beyond the right end of the geometry. The count is only
  // an upper bound.
  for (int slab = 0; slab < 8 && le.xmax > box.xmin; slab++) {
    auto V = Clipper::clip(L, box, tol, 0.0);
    Envelope_2D ve;
    V->query_envelope(ve);
    // Drops slivers that a cut along the geometry's edge can leave. A polygon piece needs width,
    // but a polyline piece may have height alone, so a vertical line survives.
    const bool keep = !V->is_empty() && (polygon ? ve.get_width() > tol
                                                 : (ve.get_width() > tol || ve.get_height() > tol));
    if (keep) {
      auto piece = own(V, L);
      // Moving the piece must never move the caller's geometry, hence the second copy when it is
      // still the input.
      if (piece == input)
        piece = own(piece, piece);
      move_x(*piece, shift);
      piece->query_envelope(ve);
      Envelope_2D ue;
      U->query_envelope(ue);
      // Compared after the move, when slabs from different periods lie in the same base period and
      // may overlap or share an edge. Appending such polygon parts would give an invalid polygon,
      // so they are united. Parts that stay apart, and all polylines, are just appended.
      if (polygon && !ue.is_empty() && ue.get_inflated(tol, tol).is_intersecting(ve))
        U = std::static_pointer_cast<Multi_path>(
            Operator_union::local()->execute(U, piece, sr, nullptr));
      else
        U->add(*piece, false);
    }
    // Box and shift step in opposite directions, so each slab lands in the base period: the slab
    // from 540 to 900 gets -720 and comes to -180 to 180.
    box.move(width, 0.0);
    shift -= width;
  }
  return U;
}

} // namespace

// Always uses the half-open rule: with -180 to 180, x = 180 gives floor(1) = 1 and becomes -180.
// fold_value does so only with exclusive_max.
double Projection_utils::normalize_x(double x, const Envelope_1D& interval)
{
  const double p = interval.vmax - interval.vmin;
  return interval.snap_clip(x - std::floor((x - interval.vmin) / p) * p);
}

// Finds the copy of x, whole periods away, that lies nearest the middle of x1 and x2. With a
// period of 360, x = -179 between 170 and 190 has middle 180: the candidates are -179 and 181, and
// 181 wins. On a tie the lower one is returned.
double Projection_utils::InverseNormalizeX(double x, double x1, double x2,
                                           const Envelope_1D& interval)
{
  const double p = interval.vmax - interval.vmin;
  const double m = 0.5 * (x1 + x2);
  const double k = std::floor((m - x) / p);
  const double lo = x + k * p;
  const double hi = lo + p;
  return std::fabs(hi - m) < std::fabs(lo - m) ? hi : lo;
}

void Projection_utils::fold_geometry(Point_2D* points, unsigned count, double xmin, double width,
                                     const std::shared_ptr<Spatial_reference>&, bool exclusive_max)
{
  const Envelope_1D interval(xmin, xmin + width);
  for (unsigned i = 0; i < count; i++)
    fold_value(points[i].x, interval, width, exclusive_max);
}

void Projection_utils::fold_into_360_degree_range(Point_2D* points, unsigned count,
                                                  const std::shared_ptr<Spatial_reference_impl>& sr,
                                                  double center)
{
  const double u = one_degree_of(*sr);
  // The maximum is exclusive, so the two edges of the range, which are the same meridian, get one
  // value: with centre 0, 180 becomes -180.
  fold_geometry(points, count, center - 180.0 * u, 360.0 * u, sr, true);
}

void Projection_utils::fold_into_360_degree_PCS_range(
    Point_2D* points, unsigned count, const Envelope_2D& extent,
    const std::shared_ptr<Spatial_reference_impl>& sr, double center)
{
  // For a projected system the period comes from the extent, and center plays no part.
  if (sr->get_coordinate_system_type() == Spatial_reference::projected)
    fold_geometry(points, count, extent.xmin, extent.xmax - extent.xmin, sr, true);
  else
    fold_into_360_degree_range(points, count, sr, center);
}

std::shared_ptr<Geometry>
Projection_utils::fold_geometry(const std::shared_ptr<Geometry>& geometry, double xmin,
                                double width, const std::shared_ptr<Spatial_reference>& sr,
                                bool in_place, double densify_distance, bool exclusive_max)
{
  Envelope_2D env;
  geometry->query_envelope(env);
  // A non-finite envelope has no period to fold into; the geometry goes on
  // as it is rather than looping over an unbounded span.
  if (env.is_empty() || !is_finite(env) || !std::isfinite(xmin) || !(width > 0.0) ||
      !std::isfinite(width))
    return geometry;
  const Envelope_1D interval(xmin, xmin + width);
  const bool within = interval.vmin <= env.xmin && env.xmax <= interval.vmax;
  // Touching the upper bound is not enough to leave here, since points on it may still have to
  // move to the lower one.
  if (within && env.xmax != interval.vmax)
    return geometry;

  const Geometry::Geometry_type type = geometry->get_geometry_type();
  // in_place matters only to points, multipoints and envelopes. A multipath that needs folding is
  // rebuilt as a new geometry either way, and the early returns hand back the input itself.
  auto working = [&]() -> std::shared_ptr<Geometry> {
    return in_place ? geometry : std::shared_ptr<Geometry>(geometry->clone());
  };
  if (type == Geometry::enum_point) {
    auto result = working();
    auto& p = static_cast<Point&>(*result);
    Point_2D xy = p.get_xy();
    if (fold_value(xy.x, interval, width, exclusive_max))
      p.set_xy(xy);
    return result;
  }
  if (type == Geometry::enum_multi_point) {
    auto result = working();
    auto& mp = static_cast<Multi_point&>(*result);
    const int n = mp.get_point_count();
    std::vector<Point_2D> xy(static_cast<size_t>(n));
    mp.query_coordinates(xy.data(), n, 0, -1);
    for (int i = 0; i < n; i++)
      if (fold_value(xy[i].x, interval, width, exclusive_max))
        mp.set_xy(i, xy[i]);
    return result;
  }
  // A multipath that only touches the upper bound keeps it. Moving its edge vertices to the other
  // side would stretch the shape across the whole period.
  if (within)
    return geometry;
  // An envelope is not folded; it comes back with its extent unchanged.
  if (type == Geometry::enum_envelope)
    return working();
  return fold_multi_path(std::static_pointer_cast<Multi_path>(geometry), env, xmin, width, sr,
                         densify_distance);
}

std::shared_ptr<Geometry>
Projection_utils::fold_into_360_degree_range(const std::shared_ptr<Geometry>& geometry,
                                             const std::shared_ptr<Spatial_reference_impl>& sr,
                                             double center, bool in_place, double densify_distance)
{
  if (geometry->is_empty())
    return geometry;
  const double u = one_degree_of(*sr);
  return fold_geometry(geometry, center - 180.0 * u, 360.0 * u, sr, in_place, densify_distance,
                       true);
}

std::shared_ptr<Geometry> Projection_utils::fold_into_360_degree_PCS_range(
    const std::shared_ptr<Geometry>& geometry, const std::shared_ptr<Spatial_reference_impl>& sr,
    double center, bool in_place, double densify_distance)
{
  // Checked before the empty test, so an unsuitable spatial reference throws even for an empty
  // geometry.
  if (!sr->is_pannable())
    throw_invalid_argument_exception("");
  if (geometry->is_empty())
    return geometry;
  if (sr->get_coordinate_system_type() == Spatial_reference::projected) {
    const Envelope_2D e = sr->get_pannable_extent_();
    return fold_geometry(geometry, e.xmin, e.xmax - e.xmin, sr, in_place, densify_distance, true);
  }
  return fold_into_360_degree_range(geometry, sr, center, in_place, densify_distance);
}

std::shared_ptr<Multi_path>
Projection_utils::geo_normalize_pannable(const std::shared_ptr<Multi_path>& geometry,
                                         const std::shared_ptr<Spatial_reference_impl>& sr,
                                         double center, double densify_distance)
{
  // NaN stands for no centre and is taken as 0. A multipath already inside the range comes back as
  // the same object, otherwise a new one does, so the caller must use the returned pointer.
  auto r = fold_into_360_degree_range(geometry, sr, std::isnan(center) ? 0.0 : center, true,
                                      densify_distance);
  // Folding a multipath yields the input, a polygon or a polyline, so the cast holds.
  return std::static_pointer_cast<Multi_path>(r);
}

} // namespace Geometry
} // namespace Wexo_ostrel
