// The projection operator: its accessors, the two execute forms, the point
// array transforms, and folding and normalisation within one pannable
// spatial reference.
#include "operator_project_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/transformation_2d.h"
#include "model/internal_utils.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Projects geometries and bare point arrays from one spatial reference to another, and wraps or
// shifts geometries within the horizontal period of a single pannable one. Projection ends in
// OperatorProjectCursor, except where an identity or a pair of local systems allows a shortcut.
// Folding turns envelopes and segments into multipaths, clips them at top and bottom and then
// wraps them; the geodetic form first inserts points where paths cross the seams.
// normalize_geometry stands apart: it only adds whole periods to x.
std::shared_ptr<Operator_project> Operator_project::local()
{
  return operator_from_factory<Operator_project>(*Operator_factory_local::get_instance(),
                                                 Type_project);
}

std::shared_ptr<Operator_project> Operator_project::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_project>(factory, Type_project);
}

namespace {

bool both_local(const Projection_transformation& t)
{
  return t.get_input_SR()->get_coordinate_system_type() == Spatial_reference::local &&
         t.get_output_SR()->get_coordinate_system_type() == Spatial_reference::local;
}

// Input unit over output unit: factors of 1000 and 1 give 1000, so a coordinate of 2 becomes 2000.
// Both systems must be local for this alone to be the whole transformation.
double local_factor(const Projection_transformation& t)
{
  auto in = t.get_input_SR();
  auto out = t.get_output_SR();
  return static_cast<const Spatial_reference_impl&>(*in).get_horz_unit_factor() /
         static_cast<const Spatial_reference_impl&>(*out).get_horz_unit_factor();
}

// The folds need a period to wrap by, so a reference that is not pannable is refused like a null
// argument.
void check_pannable(const std::shared_ptr<Geometry>& g,
                    const std::shared_ptr<Spatial_reference>& sr)
{
  if (!g || !sr || !sr->is_pannable())
    throw_invalid_argument_exception("");
}

// An envelope as a one-ring polygon, a lone segment as a one-path
// polyline; other geometries as they are.
std::shared_ptr<Geometry> as_multi_path(const std::shared_ptr<Geometry>& g)
{
  const int type = g->get_geometry_type();
  if (type == Geometry::enum_envelope) {
    auto p = std::make_shared<Polygon>(g->get_description());
    p->add_envelope(static_cast<const Envelope&>(*g), false);
    return p;
  }
  if (Geometry::is_segment(type)) {
    auto p = std::make_shared<Polyline>(g->get_description());
    p->add_segment(static_cast<const Segment&>(*g), true);
    return p;
  }
  return g;
}

} // namespace

std::shared_ptr<Geometry_cursor>
Operator_project_local::execute(const std::shared_ptr<Geometry_cursor>& geoms,
                                const std::shared_ptr<Projection_transformation>& transformation,
                                Progress_tracker* progress) const
{
  if (!geoms || !transformation)
    throw_invalid_argument_exception("");
  // The input cursor itself is returned, so an identity adds no work per geometry.
  if (transformation->is_identity())
    return geoms;
  return std::make_shared<OperatorProjectCursor>(geoms, transformation, progress);
}

std::shared_ptr<Geometry>
Operator_project_local::execute(const std::shared_ptr<Geometry>& geom,
                                const std::shared_ptr<Projection_transformation>& transformation,
                                Progress_tracker* progress) const
{
  // A missing transformation throws even when the geometry is null too; a null geometry alone just
  // gives null.
  if (!transformation)
    throw_invalid_argument_exception("");
  if (transformation->is_identity())
    return geom;
  if (!geom)
    return nullptr;
  // The cursor lives in this frame only; it needs no input cursor for one
  // geometry.
  OperatorProjectCursor cursor(nullptr, transformation, progress);
  return cursor.project(geom);
}

int Operator_project_local::transform(
    const std::shared_ptr<Projection_transformation>& transformation, const Point_2D* src,
    unsigned n, Point_2D* dst) const
{
  if (transformation->is_identity()) {
    std::copy(src, src + n, dst);
    return static_cast<int>(n);
  }
  if (both_local(*transformation)) {
    Transformation_2D t;
    const double f = local_factor(*transformation);
    t.set_scale(f, f);
    for (unsigned i = 0; i < n; i++)
      dst[i] = t.transform(src[i]);
    return static_cast<int>(n);
  }
  if (n == 0)
    return 0;
  // Points take the cursor's array road where it treats them as the
  // multipoint road does, which builds and copies a multipoint first:
  // callers that project a few dozen points at a time paid more for the
  // geometry than for the projection.
  OperatorProjectCursor cursor(nullptr, transformation, nullptr);
  if (cursor.array_road_matches_multipoint_road(src, n)) {
    std::vector<Point_2D> projected(src, src + n); // dst untouched when none survives
    const unsigned kept = cursor.project_array_2D(projected.data(), n, projected.data(), nullptr);
    // Survivors are packed at the front of dst. If some points were dropped, positions in dst no
    // longer match those in src, and the returned count tells how many are valid.
    std::copy(projected.begin(), projected.begin() + kept, dst);
    return static_cast<int>(kept);
  }
  auto mp = std::make_shared<Multi_point>();
  mp->add_points(src, static_cast<int>(n), 0, -1);
  const std::shared_ptr<Geometry> r =
      execute(std::static_pointer_cast<Geometry>(mp), transformation, nullptr);
  if (!r || r->is_empty())
    return 0;
  const auto& out = static_cast<const Multi_point&>(*r);
  // The capacity passed is n, the most points that can come back; the count returned below may be
  // smaller.
  out.query_coordinates(dst, static_cast<int>(n), 0, -1);
  return out.get_point_count();
}

int Operator_project_local::transform(
    const std::shared_ptr<Projection_transformation>& transformation, const Point_3D* src,
    unsigned n, Point_3D* dst) const
{
  if (transformation->is_identity()) {
    std::copy(src, src + n, dst);
    return static_cast<int>(n);
  }
  if (both_local(*transformation)) {
    const double f = local_factor(*transformation);
    // z is scaled by the same factor as x and y.
    for (unsigned i = 0; i < n; i++)
      dst[i] = Point_3D(src[i].x * f, src[i].y * f, src[i].z * f);
    return static_cast<int>(n);
  }
  auto mp = std::make_shared<Multi_point>();
  // The multipoint must carry z for the heights to travel through the projection. There is no
  // array road for 3D points, so they all go by way of a multipoint.
  mp->add_attribute(Vertex_description::enum_z);
  mp->add_points(src, static_cast<int>(n), 0, -1);
  const std::shared_ptr<Geometry> r =
      execute(std::static_pointer_cast<Geometry>(mp), transformation, nullptr);
  if (!r)
    return 0;
  const auto& out = static_cast<const Multi_point&>(*r);
  if (out.is_empty())
    return 0;
  out.query_coordinates(dst, static_cast<int>(n), 0, -1);
  return out.get_point_count();
}

std::shared_ptr<Geometry>
Operator_project_local::fold_into_360_range(const std::shared_ptr<Geometry>& geom,
                                            const std::shared_ptr<Spatial_reference>& sr) const
{
  check_pannable(geom, sr);
  if (geom->is_empty())
    return geom;
  const std::shared_ptr<Geometry> shaped = as_multi_path(geom);
  std::shared_ptr<Geometry> k = Projection_utils::clip_geometry_from_top_and_bottom(shaped, sr);
  if (k->is_empty())
    return k;
  // True when conversion or clipping made a new object, which the fold may then change in place;
  // otherwise it would be changing the caller's geometry.
  const bool fresh = k != geom;
  auto impl = std::static_pointer_cast<Spatial_reference_impl>(sr);
  if (sr->get_coordinate_system_type() == Spatial_reference::geographic)
    return Projection_utils::fold_into_360_degree_range(k, impl, 0.0, fresh, 0.0);
  return Projection_utils::fold_into_360_degree_PCS_range(k, impl, 0.0, fresh, 0.0);
}

std::shared_ptr<Geometry>
Operator_project_local::fold_into_360_range_geodetic(const std::shared_ptr<Geometry>& geom,
                                                     const std::shared_ptr<Spatial_reference>& sr,
                                                     Geodetic_curve::Type curve_type) const
{
  check_pannable(geom, sr);
  if (geom->is_empty())
    return geom;
  const int type = geom->get_geometry_type();
  // Recurses once at most, since the converted geometry is a multipath.
  if (type == Geometry::enum_envelope || Geometry::is_segment(type))
    return fold_into_360_range_geodetic(as_multi_path(geom), sr, curve_type);
  // Points have no edges to cross a seam, so the plain fold is enough.
  if (!Geometry::is_multi_path(type))
    return fold_into_360_range(geom, sr);
  auto impl = std::static_pointer_cast<Spatial_reference_impl>(sr);
  std::shared_ptr<Geometry> k = Projection_utils::clip_geometry_from_top_and_bottom(geom, sr);
  Envelope_2D b;
  k->query_envelope(b);
  const Envelope_2D p = impl->get_pannable_extent_();
  const double w = p.get_width();
  // A geometry that winds round the world more often than any real one
  // (coordinates of 1e300 degrees) gets no point per meridian: there would
  // be more of them than memory holds, and at such sizes adding one turn
  // no longer changes the number.
  constexpr double most_turns = 1000.0;
  if (!b.is_empty() && std::isfinite(b.xmin) && std::isfinite(b.xmax) &&
      (b.xmax - b.xmin) / w <= most_turns) {
    const double t = Internal_utils::calculate_tolerance_from_geometry(sr.get(), b, false);
    // Visits the seams one period apart, starting at or left of the geometry. With an extent of
    // −180 to 180 and x from 170 to 550, it starts at −180 and goes on to 180 and 540; the test
    // below drops −180 and gives the other two a point. Seams within the tolerance of either end
    // are skipped, as the geometry hardly reaches over them.
    for (double x = p.xmin + std::floor((b.xmin - p.xmin) / w) * w; x < b.xmax; x += w)
      if (b.xmin + t < x && x < b.xmax - t)
        k = Projection_utils::insert_geodetic_points(std::static_pointer_cast<Multi_path>(k), impl,
                                                     curve_type, true, x);
  }
  return fold_into_360_range(k, sr);
}

std::shared_ptr<Geometry>
Operator_project_local::normalize_geometry(const std::shared_ptr<Geometry>& geom,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           double x) const
{
  // Unlike the folds, unsuitable input is returned as it is instead of throwing.
  if (!geom || !sr || !sr->is_pannable() || geom->is_empty())
    return geom;
  const double W = sr->get_pannable_extent().get_width();
  const double h = W / 2;
  const Envelope_1D R = geom->query_interval(Vertex_description::enum_xy, 0);
  const int type = geom->get_geometry_type();
  // Narrower than half a period, no two vertices are far enough apart to need unwrapping, so the
  // geometry moves as a whole. Geometries without multiple vertices take this way at any width. A
  // NaN x means that no target was given.
  if (h > R.get_width() || !Geometry::is_multi_vertex(type)) {
    if (std::isnan(x))
      return geom;
    const double m = R.get_center();
    if (std::fabs(m - x) <= h)
      return geom;
    // The whole number of periods that brings the centre nearest to x. With W = 360, x = 0 and a
    // centre of 350, floor(−350 / 360 + 0.5) is −1, so the shift is −360 and the centre lands on
    // −10.
    const double s = W * std::floor((x - m) / W + 0.5);
    Transformation_2D t;
    t.set_shift(s, 0.0);
    std::shared_ptr<Geometry> r(geom->clone());
    r->apply_transformation(t);
    return r;
  }

  std::shared_ptr<Geometry> k(geom->clone());
  auto& src = static_cast<const Multi_vertex_geometry&>(*geom);
  auto& dst = static_cast<Multi_vertex_geometry&>(*k);
  const int n = src.get_point_count();
  std::vector<Point_2D> xy(static_cast<size_t>(n));
  src.query_coordinates(xy.data(), n, 0, -1);

  // Runs: each path of a multipath, or all points of a multipoint.
  std::vector<int> run_starts;
  if (Geometry::is_multi_path(type)) {
    const auto& mp = static_cast<const Multi_path&>(*geom);
    for (int i = 0; i < mp.get_path_count(); i++)
      run_starts.push_back(mp.get_path_start(i));
  } else {
    run_starts.push_back(0);
  }
  // Closing sentinel, so that each run ends where the next one starts.
  run_starts.push_back(n);

  // o is the shift in force, p the x that the next vertex is compared with.
  double o = 0.0, p = 0.0, target = x;
  Envelope_1D A;
  bool collecting = false;
  for (size_t r = 0; r + 1 < run_starts.size(); r++) {
    const int begin = run_starts[r], end = run_starts[r + 1];
    if (begin >= end)
      continue;
    if (Geometry::is_multi_path(type)) {
      // Without a target, the first path is unwrapped from its own first vertex while its shifted
      // x range is collected; the centre of that range then becomes the target for the later
      // paths.
      if (r == 0 && std::isnan(target)) {
        collecting = true;
      } else if (r > 0 && std::isnan(target)) {
        target = A.get_center();
        collecting = false;
      }
    }
    if (std::isnan(target)) {
      p = xy[static_cast<size_t>(begin)].x;
    } else {
      // Each run starts afresh from the target, so its first vertex lands within half a period of
      // it whatever shift the previous run ended with.
      p = target;
      o = 0.0;
    }
    for (int v = begin; v < end; v++) {
      const double vx = xy[static_cast<size_t>(v)].x;
      if (std::fabs(vx - p) > h) {
        // A step of more than half a period is read as a wrap and undone. From 170 to −170 with W
        // = 360, floor(−340 / 360 + 0.5) is −1, so o grows by 360 and the vertex becomes 190.
        o -= W * std::floor((vx - p) / W + 0.5);
        // The shift is a sum of whole periods, so a value this small is rounding residue. Clearing
        // it lets vertices that are back in their own period keep their exact x.
        if (std::fabs(o) < 0.1 * W)
          o = 0.0;
      }
      const double nx = vx + o;
      if (collecting)
        A.merge(nx);
      if (nx != vx)
        dst.set_xy(v, nx, xy[static_cast<size_t>(v)].y);
      // The source x, not the shifted one, because o already holds the turns made so far. After
      // −170 became 190, comparing a following −175 with 190 would add a second turn.
      p = vx;
    }
  }
  dst.notify_modified();
  return k;
}

} // namespace Geometry
} // namespace Wexo_ostrel
