// Valid areas of projections: point arrays and geometries are cut to the
// geographic horizon of a projection before it is attempted, points to a
// projected horizon polygon, and geometries to the latitude band of a
// pannable extent. Coordinates a tolerance outside the pannable extent are
// snapped onto its edge, and rings are tested for the poles they enclose.
// A system without a known horizon has no valid-area limit in longitude.
#include "spatial_reference/projection_utils.h"

#include "overlay/clipper.h"
#include "geometry/envelope.h"
#include "geometry/transformation_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "topology/point_in_polygon_helper.h"
#include "topology/polygon_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Cuts coordinates to the area a projection can take, in the units of the geographic system, where
// u is the length of one degree. Arrays and geometries follow the same order: latitudes beyond 90
// degrees go first, longitudes are folded into one turn unless the horizon spans about two, and
// the result meets the horizon, which is either the area to keep or the area to remove. Points and
// multipoints pass from the geometry entry to the array entry, which packs survivors in place and
// tells their origin through an index array; other geometries are cut turn by turn.
constexpr double pi = 3.14159265358979323846;

// Changes the geometry itself, so a shared horizon has to be cloned before it comes here.
void move_x(Geometry& g, double dx)
{
  Transformation_2D t;
  t.set_shift(dx, 0.0);
  g.apply_transformation(t);
}

// Keeps the points for which keep(point) holds, packed at the front with
// their indices.
template <class Keep>
unsigned compact(Point_2D* points, unsigned count, unsigned* indices, Keep keep)
{
  unsigned k = 0;
  for (unsigned j = 0; j < count; j++) {
    if (!keep(points[j]))
      continue;
    // k falls behind j once a point has been dropped. If points 0 and 2 of three are kept, point 2
    // and its index move to slot 1 and the result is 2; slots from the returned count on hold
    // stale values.
    if (k != j) {
      points[k] = points[j];
      if (indices)
        indices[k] = indices[j];
    }
    k++;
  }
  return k;
}

Envelope_2D envelope_of(const Point_2D* points, unsigned count)
{
  Envelope_2D e;
  for (unsigned i = 0; i < count; i++)
    e.merge(points[i]);
  return e;
}

// An envelope is tested exactly, without the tolerance. Any other horizon is cast to a polygon,
// and a point on its boundary counts as in. hb has to be the horizon's own envelope.
bool lies_in(const Geometry& horizon, const Envelope_2D& hb, const Point_2D& p, double tolerance)
{
  if (horizon.get_geometry_type() == Geometry::enum_envelope)
    return hb.contains(p);
  return Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(horizon), p,
                                               tolerance) != Polygon_utils::pi_p_outside;
}

} // namespace

namespace {

// Clipping points to an area keeps exactly the points inside it, so points
// and multipoints take the array road and keep their other attributes. The
// geometry is changed in place: callers hand in their own copies.
std::shared_ptr<Geometry> points_in_GCS_horizon(const std::shared_ptr<Geometry>& geometry,
                                                const std::shared_ptr<Spatial_reference_impl>& pcs)
{
  if (geometry->get_geometry_type() == Geometry::enum_point) {
    auto& p = static_cast<Point&>(*geometry);
    Point_2D xy = p.get_xy();
    // The call may also shift x by whole turns, so a point that survives is compared with its old
    // coordinates and written back if it moved.
    if (Projection_utils::intersect_with_GCS_horizon(&xy, 1, nullptr, pcs) == 0)
      p.set_empty();
    else if (xy.x != p.get_x() || xy.y != p.get_y())
      p.set_xy(xy);
    return geometry;
  }
  auto& mp = static_cast<Multi_point&>(*geometry);
  const unsigned n = static_cast<unsigned>(mp.get_point_count());
  std::vector<Point_2D> xy(n);
  std::vector<unsigned> indices(n);
  mp.query_coordinates(xy.data(), static_cast<int>(n), 0, -1);
  // Each slot starts with its own number, so that after packing indices[k] still names the source
  // point of survivor k.
  for (unsigned i = 0; i < n; i++)
    indices[i] = i;
  const unsigned m =
      Projection_utils::intersect_with_GCS_horizon(xy.data(), n, indices.data(), pcs);
  // With nothing dropped, slot i still belongs to point i, and only coordinates that folding
  // changed need writing.
  if (m == n) {
    for (unsigned i = 0; i < n; i++) {
      const Point_2D old = mp.get_xy(static_cast<int>(i));
      if (old.x != xy[i].x || old.y != xy[i].y)
        mp.set_xy(static_cast<int>(i), xy[i]);
    }
    return geometry;
  }
  Multi_point survivors(mp.get_description());
  for (unsigned k = 0; k < m; k++) {
    // The one-point range brings the attributes over from the source point; its x may be from
    // before the fold, so the packed coordinate is written over it.
    survivors.add(mp, static_cast<int>(indices[k]), static_cast<int>(indices[k]) + 1);
    survivors.set_xy(static_cast<int>(k), xy[k]);
  }
  mp.swap(survivors);
  return geometry;
}

// An exclusive horizon is the area a projection cannot show: the geometry
// minus the horizon in every turn the geometry reaches.
std::shared_ptr<Geometry> outside_exclusive_horizon_(std::shared_ptr<Geometry> g,
                                                     const std::shared_ptr<Geometry>& horizon,
                                                     const Envelope_2D& env, double u,
                                                     const std::shared_ptr<Spatial_reference>& gcs)
{
  Envelope_2D hb;
  horizon->query_envelope(hb);
  std::shared_ptr<Geometry> hc = horizon;
  // The start is one turn west when that copy of the horizon still reaches the geometry. In
  // degrees, with a horizon of 100 to 200 and a geometry of -180 to 180, -180 is less than 200 -
  // 360 = -160, so the first cut is at -260 to -160 and the second at 100 to 200.
  if (env.xmin < hb.xmax - 360.0 * u) {
    hc = std::shared_ptr<Geometry>(horizon->clone());
    move_x(*hc, -360.0 * u);
    hb.move(-360.0 * u, 0.0);
  }
  const auto difference = Operator_difference::local();
  for (;;) {
    g = difference->execute(g, hc, gcs, nullptr);
    if (hb.xmax >= env.xmax)
      break;
    hb.move(360.0 * u, 0.0);
    if (hb.xmin >= env.xmax)
      break;
    // The horizon belongs to the coordinate-system value too, so the first shift needs a copy;
    // later turns move that same copy.
    if (hc == horizon)
      hc = std::shared_ptr<Geometry>(horizon->clone());
    move_x(*hc, 360.0 * u);
  }
  return g;
}
} // namespace

// Both comparisons are strict, so a value a full tolerance or more outside stays as it is. With an
// edge at 180 and a tolerance of 0.001, 180.0005 becomes 180 and 180.002 is unchanged. NaN fails
// both tests and is returned.
double snap_x_(double x, const Envelope_2D& extent, double tolerance)
{
  if (extent.xmax < x && x < extent.xmax + tolerance)
    return extent.xmax;
  if (extent.xmin - tolerance < x && x < extent.xmin)
    return extent.xmin;
  return x;
}

Point_2D Projection_utils::snap_to_horizon_envelope(const Point_2D& point,
                                                    const Envelope_2D& extent, double tolerance)
{
  return Point_2D(snap_x_(point.x, extent, tolerance), point.y);
}

void Projection_utils::snap_to_horizon_envelope(Geometry& geometry, const Envelope_2D& extent,
                                                double tolerance)
{
  const Geometry::Geometry_type type = geometry.get_geometry_type();
  // Polygons are left alone, and this test has to come before the multi-vertex one, which would
  // otherwise take them in.
  if (type == Geometry::enum_polygon)
    return;
  if (Geometry::is_multi_vertex(type)) {
    auto& mv = static_cast<Multi_vertex_geometry&>(geometry);
    const int n = mv.get_point_count();
    for (int i = 0; i < n; i++) {
      const Point_2D p = mv.get_xy(i);
      const double x = snap_x_(p.x, extent, tolerance);
      if (x != p.x)
        mv.set_xy(i, x, p.y);
    }
    return;
  }
  if (type == Geometry::enum_envelope) {
    auto& e = static_cast<Envelope&>(geometry);
    if (e.is_empty())
      return;
    Envelope_2D b;
    e.query_envelope(b);
    // Both sides are snapped independently, while the latitudes are passed through.
    e.set_coords(snap_x_(b.xmin, extent, tolerance), b.ymin, snap_x_(b.xmax, extent, tolerance),
                 b.ymax);
    return;
  }
  if (type == Geometry::enum_point) {
    auto& p = static_cast<Point&>(geometry);
    if (p.is_empty())
      return;
    const Point_2D xy = p.get_xy();
    const double x = snap_x_(xy.x, extent, tolerance);
    if (x != xy.x)
      p.set_xy(Point_2D(x, xy.y));
    return;
  }
  throw_internal_error_exception("");
}

// Works in place and returns how many points remain at the front. The order of survivors is kept,
// but their x may have moved by whole turns. indices may be null; otherwise its entries are packed
// along with the points.
unsigned Projection_utils::intersect_with_horizon_(Point_2D* points, unsigned count,
                                                   unsigned* indices, const Geometry* horizon,
                                                   bool inclusive, double u, double tolerance)
{
  // A NaN latitude fails both comparisons, so such a point is dropped here as well.
  count = compact(points, count, indices,
                  [u](const Point_2D& p) { return -90.0 * u <= p.y && p.y <= 90.0 * u; });
  if (count == 0)
    return 0;
  const std::shared_ptr<Spatial_reference> none;
  if (!horizon) {
    // No known horizon: no limit in longitude, one turn around 0 as for
    // any horizon that is not the whole world twice over.
    fold_geometry(points, count, -180.0 * u, 360.0 * u, none, true);
    return count;
  }
  Envelope_2D hb;
  horizon->query_envelope(hb);
  const bool is_envelope = horizon->get_geometry_type() == Geometry::enum_envelope;
  // Two full turns less 2e-7 radians, so rounding in the horizon's width does not matter. In
  // degrees the limit is about 719.99999.
  const double whole_world = 720.0 * u - (180.0 * u / pi) * 2e-7;
  if (is_envelope && hb.get_width() > whole_world) {
    if (hb.contains(envelope_of(points, count)))
      return count;
    // Only latitude is tested here: with a horizon this wide, longitudes are neither limited nor
    // folded.
    return compact(points, count, indices,
                   [&](const Point_2D& p) { return hb.ymin <= p.y && p.y <= hb.ymax; });
  }
  fold_geometry(points, count, -180.0 * u, 360.0 * u, none, true);
  if (is_envelope && hb.contains(envelope_of(points, count)))
    return count;
  if (inclusive) {
    // Folding around the horizon's centre brings each point into the turn where the horizon lies.
    // For a horizon of 100 to 260 the centre is 180 and the turn 0 to 360, so -170 becomes 190 and
    // is found inside. Survivors keep that shifted x.
    fold_geometry(points, count, hb.get_center().x - 180.0 * u, 360.0 * u, none, true);
    return compact(points, count, indices,
                   [&](const Point_2D& p) { return lies_in(*horizon, hb, p, tolerance); });
  }
  fold_geometry(points, count, -180.0 * u, 360.0 * u, none, true);
  return compact(points, count, indices, [&](const Point_2D& p) {
    // The horizon may reach past the folded turn, so neighbouring turns are tried too. With a
    // horizon of 170 to 190, the point -175 is outside as it stands but inside at 185, and is
    // dropped.
    for (double dx : {-360.0 * u, 0.0, 360.0 * u})
      if (lies_in(*horizon, hb, Point_2D(p.x + dx, p.y), tolerance))
        return false;
    return true;
  });
}

unsigned
Projection_utils::intersect_with_GCS_horizon(Point_2D* points, unsigned count, unsigned* indices,
                                             const std::shared_ptr<Spatial_reference_impl>& pcs)
{
  const auto& value = *pcs->get_value();
  // This shared pointer keeps the horizon alive while its raw pointer is used below.
  const std::shared_ptr<Geometry> horizon = value.get_GCS_horizon();
  const double tolerance = pcs->get_GCS()->get_tolerance(Vertex_description::enum_xy);
  return intersect_with_horizon_(points, count, indices, horizon.get(),
                                 value.get_GCS_horison_is_inclusive(),
                                 value.get_one_degree_GCS_unit(), tolerance);
}

std::shared_ptr<Geometry>
Projection_utils::intersect_with_GCS_horizon(const std::shared_ptr<Geometry>& geometry,
                                             const std::shared_ptr<Spatial_reference_impl>& pcs)
{
  if (geometry->is_empty())
    return geometry;
  const Geometry::Geometry_type type = geometry->get_geometry_type();
  // These types are changed in place and the same pointer comes back, unlike the clone that is
  // moved further down.
  if (type == Geometry::enum_point || type == Geometry::enum_multi_point)
    return points_in_GCS_horizon(geometry, pcs);
  const auto& value = *pcs->get_value();
  const double u = value.get_one_degree_GCS_unit();
  std::shared_ptr<Spatial_reference> gcs = pcs->get_GCS();
  std::shared_ptr<Geometry> g = geometry;
  Envelope_2D env;
  g->query_envelope(env);
  // A non-finite extent has no turn to fold into or cut against.
  if (!std::isfinite(env.xmin) || !std::isfinite(env.xmax) || !std::isfinite(env.ymin) ||
      !std::isfinite(env.ymax))
    return g;
  // Clipping to a rectangle is what the clip and intersection operators do
  // with an envelope; the clipper does it directly.
  if (env.ymin < -90.0 * u || env.ymax > 90.0 * u) {
    // The box is a degree wider than the geometry on both sides, so only top and bottom can cut.
    // An extent of -10 to 10 by -95 to 95 gets a box of -11 to 11 by -90 to 90.
    g = Clipper::clip(g, Envelope_2D(env.xmin - u, -90.0 * u, env.xmax + u, 90.0 * u),
                      Internal_utils::calculate_tolerance_from_geometry(gcs.get(), env, false),
                      0.0);
    if (g->is_empty())
      return g;
    // Later comparisons use the extent, so it is read again after the cut.
    g->query_envelope(env);
  }
  const std::shared_ptr<Geometry> horizon = value.get_GCS_horizon();
  if (!horizon)
    return fold_geometry(g, -180.0 * u, 360.0 * u, pcs, true, 0.0, true);
  Envelope_2D hb;
  horizon->query_envelope(hb);
  const bool is_envelope = horizon->get_geometry_type() == Geometry::enum_envelope;
  const double whole_world = 720.0 * u - (180.0 * u / pi) * 2e-7;
  if (is_envelope && hb.get_width() > whole_world) {
    if (hb.contains(env))
      return g;
    // Again only latitude cuts, because the x range comes from the geometry and not from the
    // horizon.
    auto r = Clipper::clip(g, Envelope_2D(env.xmin - u, hb.ymin, env.xmax + u, hb.ymax),
                           Internal_utils::calculate_tolerance_from_geometry(gcs.get(), env, false),
                           0.0);
    return r;
  }
  auto folded = fold_geometry(g, -180.0 * u, 360.0 * u, pcs, true, 0.0, true);
  if (folded->is_empty())
    return folded;
  // Folding changes x, and the choice of turns below depends on the folded extent.
  folded->query_envelope(env);
  if (is_envelope && hb.contains(env))
    return folded;
  if (!value.get_GCS_horison_is_inclusive())
    return outside_exclusive_horizon_(folded, horizon, env, u, gcs);
  const double tol = Internal_utils::calculate_tolerance_from_geometry(gcs.get(), *horizon, false);
  const bool multi_path = Geometry::is_multi_path(folded->get_geometry_type());
  // The shifts below work in place, so they are made on a clone and folded stays as it is.
  std::shared_ptr<Geometry> moving(folded->clone());
  // Here the geometry moves and the horizon stays. In degrees, with a horizon of 100 to 260 and a
  // geometry of -180 to 180, the first pass sits at 180 to 540 and yields 180 to 260, the second
  // at -180 to 180 and yields 100 to 180. Both pieces end up in the horizon's own turn.
  if (env.xmin < hb.xmax - 360.0 * u) {
    move_x(*moving, 360.0 * u);
    env.move(360.0 * u, 0.0);
  }
  std::shared_ptr<Geometry> acc;
  for (int turn = 0; turn < 4; turn++) {
    auto piece = is_envelope
                     ? Clipper::clip(moving, hb, tol, multi_path ? u / 2 : 0.0)
                     : Operator_intersection::local()->execute(moving, horizon, gcs, nullptr);
    if (!piece->is_empty()) {
      if (!acc) {
        // Cloning keeps the collected result apart from the geometry that is shifted on every
        // turn.
        acc = std::shared_ptr<Geometry>(piece->clone());
        if (acc->get_geometry_type() == Geometry::enum_point)
          break;
      } else if (acc->get_geometry_type() == Geometry::enum_multi_point) {
        static_cast<Multi_point&>(*acc).add(static_cast<const Multi_point&>(*piece), 0, -1);
      } else if (multi_path) {
        static_cast<Multi_path&>(*acc).add(static_cast<const Multi_path&>(*piece), false);
      } else {
        // Only multipoints and multipaths can take a second piece; any other type that meets the
        // horizon in two turns ends here.
        throw_internal_error_exception("intersect_with_GCS_horizon: unexpected geometry type");
      }
    }
    env.move(-360.0 * u, 0.0);
    // Once the geometry lies wholly west of the horizon, further westward turns cannot meet it.
    if (hb.xmin >= env.xmax)
      break;
    move_x(*moving, -360.0 * u);
  }
  // No turn met the horizon: the answer is a new instance of the folded geometry's type, not null.
  if (!acc)
    return std::shared_ptr<Geometry>(folded->create_instance());
  return acc;
}

// Stricter than the horizon test above: a point on the boundary is dropped. No folding is done, so
// points and polygon must already share one coordinate range. Without a spatial reference the
// tolerance is 0.
unsigned Projection_utils::intersect_array_with_polygon(const Polygon& horizon,
                                                        const Spatial_reference* sr,
                                                        Point_2D* points, unsigned count,
                                                        unsigned* indices)
{
  const double tolerance = sr ? sr->get_tolerance(Vertex_description::enum_xy) : 0.0;
  unsigned k = 0;
  for (unsigned j = 0; j < count; j++) {
    if (Polygon_utils::is_point_in_polygon_2D(horizon, points[j], tolerance) !=
        Polygon_utils::pi_p_inside)
      continue;
    // k never passes j, so no unread point is overwritten. indices is output only and receives
    // positions in the input array; what it held before is lost.
    points[k] = points[j];
    if (indices)
      indices[k] = j;
    k++;
  }
  return k;
}

// Bit value 1 stands for the north pole and 2 for the south, so a ring holding one and touching
// the other gives 3. A negative ring asks about any outer ring of the polygon.
int Projection_utils::ring_pole_bits_(const Polygon& polygon, int ring, const Point_2D* north,
                                      const Point_2D* south)
{
  int bits = 0;
  const Point_2D* poles[2] = {north, south};
  for (int bit = 0; bit < 2; bit++) {
    const Point_2D* pole = poles[bit];
    // A null or NaN pole means there is none to test, and its bit stays 0.
    if (!pole || std::isnan(pole->x) || std::isnan(pole->y))
      continue;
    const int inside =
        ring < 0 ? PointInPolygonHelper::is_point_in_any_outer_ring(polygon, *pole, 0.0)
                 : PointInPolygonHelper::IsPointInRing(
                       *static_cast<const Multi_path_impl*>(polygon.get_impl_()), ring, *pole, 0.0);
    // Inside (1) and on the boundary (-1) both mean the ring reaches the
    // pole; either sets this pole's bit and no other.
    if (inside != 0)
      bits |= 1 << bit;
  }
  return bits;
}

int Projection_utils::get_ring_pole_bits(const Polygon& polygon, int ring,
                                         const Spatial_reference_impl& sr)
{
  // An open path encloses nothing; a negative ring names no single path and skips this check.
  if (ring >= 0 && !polygon.is_closed_path(ring))
    return 0;
  const auto& value = *sr.get_value();
  if (sr.get_coordinate_system_type() == Spatial_reference::geographic) {
    const double u = value.get_one_degree_GCS_unit();
    // The limit lies 2e-7 radians short of the pole, about 89.9999885 in degrees, so a latitude
    // that rounding left just below 90 still counts as reaching it.
    const double limit = 90.0 * u - (180.0 * u / pi) * 2e-7;
    Envelope_2D env;
    polygon.query_envelope(env);
    return (env.ymax >= limit ? 1 : 0) | (env.ymin <= -limit ? 2 : 0);
  }
  auto info = value.get_PCS_info(false);
  if (!info)
    return 0;
  // NaN marks a pole as absent, and ring_pole_bits_ skips it unless a location is filled in below.
  Point_2D north(NAN, NAN), south(NAN, NAN);
  if (info->getNorthPoleLocation() != 0)
    north = value.get_pole(false);
  if (info->getSouthPoleLocation() != 0)
    south = value.get_pole(true);
  return ring_pole_bits_(polygon, ring, &north, &south);
}

// Returns the same pointer when there is nothing to cut. sr is cast without a check, so it must be
// a Spatial_reference_impl.
std::shared_ptr<Geometry>
Projection_utils::clip_geometry_from_top_and_bottom(const std::shared_ptr<Geometry>& geometry,
                                                    const std::shared_ptr<Spatial_reference>& sr)
{
  Envelope_2D env;
  geometry->query_envelope(env);
  if (env.is_empty() || !std::isfinite(env.xmin) || !std::isfinite(env.xmax) ||
      !std::isfinite(env.ymin) || !std::isfinite(env.ymax))
    return geometry;
  const Envelope_2D p = static_cast<const Spatial_reference_impl&>(*sr).get_pannable_extent_();
  Envelope_2D box(env.xmin, p.ymin, env.xmax, p.ymax);
  // Only x grows, by a hundredth of the band's height, so the sides of the box stay clear of the
  // geometry. A band of -90 to 90 adds 1.8.
  box.inflate(0.01 * (p.ymax - p.ymin), 0.0);
  if (box.contains(env))
    return geometry;
  return Clipper::clip(
      geometry, box, Internal_utils::calculate_tolerance_from_geometry(sr.get(), env, false), 0.0);
}

} // namespace Geometry
} // namespace Wexo_ostrel
