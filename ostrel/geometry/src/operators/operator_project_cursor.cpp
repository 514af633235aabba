// The projection cursor: the identity, empty and local-to-local cases, the
// dispatch by geometry type, and the roads of points, multipoints, envelopes
// and point arrays. Each road runs the input side (clip or snap, unproject),
// the datum steps and the output side (fold, clip to the geographic horizon,
// project); geographic points inside the transformation's plain road go
// straight to the engine.
#include "operator_project_local.h"

#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/polygon.h"
#include "geometry/transformation_2d.h"
#include "topology/polygon_utils.h"
#include "spatial_reference/projection_transformation_impl.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// A shared pointer that does not own: the in-place folds take shared
// pointers, and the roads below own their working copies already.
std::shared_ptr<Geometry> borrow(Geometry& g)
{
  return std::shared_ptr<Geometry>(std::shared_ptr<Geometry>(), &g);
}

// Inside or within the tolerance of the boundary, as an intersection in the
// input's reference keeps it: the engine's rectangle of a pannable system
// ends a rounding short of the pannable edge, which a point on that edge
// must not fall off.
bool lies_in_area(const Geometry& area, const Point_2D& p, double tolerance)
{
  if (area.get_geometry_type() == Geometry::enum_envelope) {
    Envelope_2D e;
    area.query_envelope(e);
    return e.get_inflated(tolerance, tolerance).contains(p);
  }
  return Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(area), p, tolerance) !=
         Polygon_utils::pi_p_outside;
}

// Every point inside the rectangle by more than twice the tolerance: the
// point-in-area tests of both roads keep such points as they are.
bool clear_inside(const Envelope_2D& area, double tolerance, const Point_2D* points, unsigned n)
{
  const double margin = 2 * tolerance;
  for (unsigned i = 0; i < n; i++) {
    const Point_2D& p = points[i];
    if (!(area.xmin + margin < p.x && p.x < area.xmax - margin && area.ymin + margin < p.y &&
          p.y < area.ymax - margin))
      return false;
  }
  return true;
}

} // namespace

OperatorProjectCursor::OperatorProjectCursor(
    std::shared_ptr<Geometry_cursor> input,
    std::shared_ptr<Projection_transformation> transformation, Progress_tracker* progress)
    : input_(std::move(input)), transformation_(std::move(transformation)), progress_(progress)
{
  const Projection_transformation::Extended_params params = transformation_->get_extended_params();
  clip_to_input_horizon_ = params.clip_to_input_horizon;
  clip_to_output_horizon_ = params.clip_to_output_horizon;
  in_ = std::static_pointer_cast<Spatial_reference_impl>(transformation_->get_input_SR());
  out_ = std::static_pointer_cast<Spatial_reference_impl>(transformation_->get_output_SR());
  tin_ = in_->get_coordinate_system_type();
  tout_ = out_->get_coordinate_system_type();
  c_ = output_fold_center_();
}

OperatorProjectCursor::~OperatorProjectCursor() = default;

double OperatorProjectCursor::output_fold_center_() const
{
  if (tout_ != Spatial_reference::projected)
    return 0.0;
  auto info = out_->get_value()->get_PCS_info(false);
  if (!info)
    return 0.0;
  const double u = out_->get_value()->get_one_degree_GCS_unit();
  double c = std::fmod(info->getCentralMeridian(), 360.0 * u);
  if (c >= 180.0 * u)
    c -= 360.0 * u;
  return c;
}

std::shared_ptr<Geometry> OperatorProjectCursor::next()
{
  std::shared_ptr<Geometry> g = input_->next();
  if (!g)
    return nullptr;
  ID_ = input_->get_geometry_ID();
  return project(g);
}

std::shared_ptr<Geometry> OperatorProjectCursor::project(const std::shared_ptr<Geometry>& g)
{
  if (transformation_->is_identity() || g->is_empty())
    return g;
  if (tin_ == Spatial_reference::local && tout_ == Spatial_reference::local) {
    const double f = in_->get_horz_unit_factor() / out_->get_horz_unit_factor();
    Transformation_2D t;
    t.set_scale(f, f);
    std::shared_ptr<Geometry> r(g->clone());
    r->apply_transformation(t);
    return r;
  }
  refuse_one_sided_local_();
  switch (g->get_geometry_type()) {
  case Geometry::enum_point:
    return ProjectPoint(static_cast<const Point&>(*g));
  case Geometry::enum_envelope:
    return ProjectEnvelope(static_cast<const Envelope&>(*g));
  case Geometry::enum_multi_point:
    return ProjectMultiPoint(static_cast<const Multi_point&>(*g));
  case Geometry::enum_polyline:
  case Geometry::enum_polygon:
    return ProjectPolyPath(static_cast<const Multi_path&>(*g));
  default:
    throw_internal_error_exception("");
  }
}

void OperatorProjectCursor::refuse_one_sided_local_() const
{
  // One side without a coordinate system cannot be projected against the
  // other; asking that side for its pannable extent reports it.
  if (tin_ == Spatial_reference::local)
    in_->get_pannable_extent_();
  if (tout_ == Spatial_reference::local)
    out_->get_pannable_extent_();
}

bool OperatorProjectCursor::clip_points_to_PCS_horizon_(Geometry& g)
{
  // No known horizon: the whole plane is valid.
  const std::shared_ptr<Geometry> horizon = in_->get_value()->get_PCS_horizon();
  if (!horizon)
    return true;
  const double tolerance = in_->get_tolerance(Vertex_description::enum_xy);
  if (g.get_geometry_type() == Geometry::enum_point) {
    auto& p = static_cast<Point&>(g);
    if (!lies_in_area(*horizon, p.get_xy(), tolerance))
      p.set_empty();
    return !p.is_empty();
  }
  auto& mp = static_cast<Multi_point&>(g);
  const int n = mp.get_point_count();
  std::vector<int> kept;
  for (int i = 0; i < n; i++)
    if (lies_in_area(*horizon, mp.get_xy(i), tolerance))
      kept.push_back(i);
  if (static_cast<int>(kept.size()) != n) {
    Multi_point survivors(mp.get_description());
    for (int i : kept)
      survivors.add(mp, i, i + 1);
    mp.swap(survivors);
  }
  return !mp.is_empty();
}

bool OperatorProjectCursor::input_side_points_(Geometry& g, bool loose_test)
{
  if (tin_ == Spatial_reference::projected) {
    if (!clip_to_input_horizon_) {
      if (in_->is_pannable()) {
        const Envelope_2D e = in_->get_pannable_extent_();
        Envelope_2D l;
        if (loose_test)
          g.query_loose_envelope(l);
        else
          g.query_envelope(l);
        if (!e.contains(l)) {
          Projection_utils::snap_to_horizon_envelope(
              g, e, in_->get_tolerance(Vertex_description::enum_xy));
          Projection_utils::fold_into_360_degree_PCS_range(borrow(g), in_, 0.0, true, 0.0);
        }
      }
    } else if (!clip_points_to_PCS_horizon_(g)) {
      return false;
    }
    if (g.get_geometry_type() == Geometry::enum_point)
      Projection_utils::PE_proj_to_geog_center(*in_, 0.0, static_cast<Point&>(g));
    else
      Projection_utils::PE_proj_to_geog_center(*in_, 0.0, static_cast<Multi_vertex_geometry&>(g));
    return true;
  }
  Projection_utils::snap_to_horizon_envelope(g, in_->get_pannable_extent_(),
                                             in_->get_tolerance(Vertex_description::enum_xy));
  return true;
}

std::shared_ptr<Point> OperatorProjectCursor::ProjectPoint(const Point& p)
{
  auto r = std::make_shared<Point>(p);
  if (!input_side_points_(*r, false))
    return r;
  Projection_utils::PE_geog_to_geog(*transformation_, *r, false);
  Projection_utils::fold_into_360_degree_range(r, out_, c_, true, 0.0);
  if (tout_ == Spatial_reference::projected) {
    if (clip_to_output_horizon_)
      Projection_utils::intersect_with_GCS_horizon(r, out_);
    if (!r->is_empty())
      Projection_utils::PE_geog_to_proj(*out_, *r);
  }
  return r;
}

std::shared_ptr<Multi_point> OperatorProjectCursor::ProjectMultiPoint(const Multi_point& mp)
{
  auto r = std::shared_ptr<Multi_point>(static_cast<Multi_point*>(mp.clone().release()));
  if (!input_side_points_(*r, true))
    return r;
  Projection_utils::PE_geog_to_geog(*transformation_, *r, false);
  if (tout_ != Spatial_reference::projected || clip_to_output_horizon_)
    Projection_utils::fold_into_360_degree_range(r, out_, c_, true, 0.0);
  if (tout_ == Spatial_reference::projected) {
    if (clip_to_output_horizon_)
      Projection_utils::intersect_with_GCS_horizon(r, out_);
    Projection_utils::PE_geog_to_proj(*out_, *r);
  }
  return r;
}

std::shared_ptr<Envelope> OperatorProjectCursor::ProjectEnvelope(const Envelope& e)
{
  Envelope_2D b;
  e.query_envelope(b);
  const double d = (b.get_width() + b.get_height()) / 400.0;
  auto result = std::shared_ptr<Envelope>(static_cast<Envelope*>(e.create_instance().release()));
  if (d == 0.0) {
    const std::shared_ptr<Point> q = ProjectPoint(Point(b.get_center()));
    e.copy_to(*result);
    // A centre that no valid area keeps gives an empty envelope, as a
    // larger envelope that vanishes does.
    if (q->is_empty()) {
      result->set_empty();
      return result;
    }
    const Point_2D xy = q->get_xy();
    result->set_coords(xy.x, xy.y, xy.x, xy.y);
    return result;
  }
  // The boundary with edges of at most d, at least 800 of them, follows
  // the projection's bends; its envelope is the result.
  const auto boundary =
      std::static_pointer_cast<Multi_path>(Operator_densify_by_length::local()->execute(
          std::shared_ptr<Geometry>(e.clone()), d, progress_));
  const std::shared_ptr<Multi_path> q = ProjectPolyPath(*boundary);
  q->query_envelope(*result);
  return result;
}

bool OperatorProjectCursor::array_road_matches_multipoint_road(const Point_2D* src,
                                                               unsigned n) const
{
  if (tin_ != Spatial_reference::projected)
    return true;
  if (clip_to_input_horizon_) {
    // The roads differ on a horizon's boundary, which the array road's
    // test leaves out and the multipoint road's keeps.
    const std::shared_ptr<Geometry> horizon = in_->get_value()->get_PCS_horizon();
    if (!horizon)
      return true;
    if (horizon->get_geometry_type() != Geometry::enum_envelope)
      return false;
    Envelope_2D area;
    horizon->query_envelope(area);
    return clear_inside(area, in_->get_tolerance(Vertex_description::enum_xy), src, n);
  }
  if (!in_->is_pannable())
    return true;
  const Envelope_2D e = in_->get_pannable_extent_();
  for (unsigned i = 0; i < n; i++)
    if (!(e.xmin <= src[i].x && src[i].x < e.xmax))
      return false;
  return true;
}

unsigned OperatorProjectCursor::project_array_2D(const Point_2D* src, unsigned n, Point_2D* dst,
                                                 unsigned* indices)
{
  refuse_one_sided_local_();
  if (indices)
    for (unsigned i = 0; i < n; i++)
      indices[i] = i;
  unsigned m = n;
  // Points inside the plain road's box come through the snap, the datum
  // step, the fold and the horizon cut unchanged: only the engine runs.
  if (tin_ == Spatial_reference::geographic && tout_ == Spatial_reference::projected) {
    const Projection_plain_road& road =
        static_cast<const Projection_transformation_impl&>(*transformation_).plain_road();
    if (road.covers(src, n)) {
      if (dst != src)
        std::copy(src, src + n, dst);
      road.project(dst, n);
      return n;
    }
  }
  const double tolerance = in_->get_tolerance(Vertex_description::enum_xy);
  if (tin_ == Spatial_reference::projected) {
    if (!clip_to_input_horizon_) {
      if (in_->is_pannable()) {
        const Envelope_2D e = in_->get_pannable_extent_();
        // The fold is decided against each source point as it was before
        // the snap, so an in-place call decides as a separate one does.
        bool some_unmoved = false;
        for (unsigned i = 0; i < n; i++) {
          const Point_2D s = src[i];
          const Point_2D t = Projection_utils::snap_to_horizon_envelope(s, e, tolerance);
          some_unmoved = some_unmoved || (t.x == s.x && t.y == s.y);
          dst[i] = t;
        }
        if (some_unmoved)
          Projection_utils::fold_into_360_degree_PCS_range(dst, m, e, in_, 0.0);
      } else if (dst != src) {
        std::copy(src, src + n, dst);
      }
    } else {
      if (dst != src)
        std::copy(src, src + n, dst);
      const std::shared_ptr<Geometry> horizon = in_->get_value()->get_PCS_horizon();
      if (horizon) {
        if (horizon->get_geometry_type() == Geometry::enum_envelope) {
          Envelope_2D hb;
          horizon->query_envelope(hb);
          // Points well inside stay as they are without the polygon test.
          if (!clear_inside(hb, tolerance, dst, m)) {
            Polygon rectangle;
            rectangle.add_envelope(hb, false);
            m = Projection_utils::intersect_array_with_polygon(rectangle, in_.get(), dst, m,
                                                               indices);
          }
        } else {
          m = Projection_utils::intersect_array_with_polygon(static_cast<const Polygon&>(*horizon),
                                                             in_.get(), dst, m, indices);
        }
      }
    }
    if (m == 0)
      return 0;
    Projection_utils::PE_proj_to_geog_center(*in_, 0.0, dst, m);
  } else {
    const Envelope_2D e = in_->get_pannable_extent_();
    for (unsigned i = 0; i < n; i++)
      dst[i] = Projection_utils::snap_to_horizon_envelope(src[i], e, tolerance);
  }
  // A step that keeps every position is known once per transformation.
  if (!static_cast<const Projection_transformation_impl&>(*transformation_).datum_keeps_positions())
    Projection_utils::PE_geog_to_geog(*transformation_, dst, m, false);
  if (tout_ == Spatial_reference::projected && !clip_to_output_horizon_) {
    Projection_utils::PE_geog_to_proj(*out_, dst, m);
    return m;
  }
  Projection_utils::fold_into_360_degree_range(dst, m, out_, c_);
  if (tout_ == Spatial_reference::projected) {
    m = Projection_utils::intersect_with_GCS_horizon(dst, m, indices, out_);
    Projection_utils::PE_geog_to_proj(*out_, dst, m);
  }
  return m;
}

} // namespace Geometry
} // namespace Wexo_ostrel
