// The polygon's points are stored until end_polygon, then ear clipped or
// handed to GLU's tessellator. GLU is driven through its data callbacks,
// with the tessellator itself as the polygon data so that one GLU object
// serves one owner. GLU
// reads coordinates as doubles while this class stores them as floats
// relative to the polygon's centre: the stored slot is GLU's vertex data and
// the doubles it reads are made from that same float, so a vertex comes back
// exactly as it was stored.
//
// Ear clipping reads the points as doubles written beside the float slots
// as they are stored; each ring is measured (shoelace sum, box, finite)
// in one pass, the ear clipper adds up the triangles' area as it cuts
// them, so the cover is checked without reading the triangles again.
#include "graphics_pipeline/low_level_renderer/tessellator.h"

#include "common/exception.h"
#include "geometry/multi_path.h"
#include "platform/system_log.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;
// GLU reports its tessellation errors with codes 100151 to 100158.
constexpr unsigned last_tessellation_error = 100158;

using Glu_callback = _GLUfuncptr;
} // namespace

void Tessellator::Glu_tess_deleter::operator()(GLUtesselator* tess) const
{
  gluDeleteTess(tess);
}

Tessellator::Tessellator(Winding_rule rule) : winding_rule_(rule)
{
  make_glu_();
  reset_state_();
}

void Tessellator::make_glu_()
{
  tess_.reset(gluNewTess());
  if (!tess_)
    throw Common::Internal_error_exception("Failed to create tessellator", component);
  GLUtesselator* tess = tess_.get();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Glu_callback>(&begin_callback_));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Glu_callback>(&vertex_callback_));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Glu_callback>(&end_callback_));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Glu_callback>(&combine_callback_));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Glu_callback>(&error_callback_));
  gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, 0);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding_rule_);
}

Tessellator::~Tessellator() = default;

void Tessellator::set_winding_rule(Winding_rule rule)
{
  winding_rule_ = rule;
  gluTessProperty(tess_.get(), GLU_TESS_WINDING_RULE, rule);
}

void Tessellator::reset_state_()
{
  error_ = error_none;
  in_polygon_ = false;
  in_contour_ = false;
  center_ = Geometry::Point_3D{0.0, 0.0, 0.0};
  primitive_ = 0;
  triangle_count_ = 0;
  blocks_used_ = 0;
  next_slot_ = nullptr;
  block_end_ = nullptr;
  polygon_slots_.clear();
  contour_starts_.clear();
  xy_.clear();
}

void Tessellator::reset_()
{
  reset_state_();
}

void Tessellator::set_error_(int error)
{
  if (error_ == error_none)
    error_ = error;
}

bool Tessellator::vertex_envelope_(Geometry::Envelope_3D& out) const
{
  // One pass: a NaN fails every comparison, so it is caught where it
  // makes the running box unordered.
  out.set_empty();
  if (plain_points_.empty())
    return true;
  double xmin = plain_points_[0].x, xmax = xmin, ymin = plain_points_[0].y, ymax = ymin;
  bool ordered = xmin == xmin && ymin == ymin;
  for (const Geometry::Point_2D& p : plain_points_) {
    ordered &= p.x == p.x && p.y == p.y;
    xmin = p.x < xmin ? p.x : xmin;
    xmax = p.x > xmax ? p.x : xmax;
    ymin = p.y < ymin ? p.y : ymin;
    ymax = p.y > ymax ? p.y : ymax;
  }
  if (!ordered)
    return false;
  out.xmin = xmin;
  out.xmax = xmax;
  out.ymin = ymin;
  out.ymax = ymax;
  out.set_empty_z();
  return true;
}

int Tessellator::tesselate(const Geometry::Multi_path& multi_path)
{
  // The coordinates are read once, into storage kept for the next polygon:
  // without heights as x, y pairs, which the geometry copies run by run,
  // each point taking the default height. For straight 2D paths the box
  // of the vertices is the geometry's envelope, so the centre is found
  // from them without making the geometry compute and cache an envelope
  // of all its attributes (a large share of the cost for a geometry never
  // asked for it before).
  const int count = multi_path.get_point_count();
  const auto size = static_cast<std::size_t>(std::max(count, 0));
  const bool with_z = multi_path.has_attribute(Geometry::Vertex_description::enum_z);
  if (with_z)
    points_.resize(size);
  else
    plain_points_.resize(size);
  if (count > 0) {
    if (with_z)
      multi_path.query_coordinates(points_.data(), count, 0, count);
    else
      multi_path.query_coordinates(plain_points_.data(), count, 0, count);
  }
  Geometry::Envelope_3D envelope;
  if (with_z || multi_path.has_non_linear_segments() || !vertex_envelope_(envelope))
    multi_path.query_envelope(envelope);
  begin_polygon(envelope);
  const double z =
      Geometry::Vertex_description::get_default_value(Geometry::Vertex_description::enum_z);
  const int paths = multi_path.get_path_count();
  for (int path = 0; path < paths; ++path) {
    if (multi_path.get_path_size(path) <= 2)
      continue;
    begin_contour();
    const int end = multi_path.get_path_end(path);
    // Inside the polygon it opened, so points are stored without the
    // checks add_point makes for outside callers.
    const auto start = static_cast<std::size_t>(multi_path.get_path_start(path));
    const std::size_t run = static_cast<std::size_t>(end) - start;
    if (with_z)
      feed_run_(run, [this, start](std::size_t k) { return points_[start + k]; });
    else
      feed_run_(run, [this, start, z](std::size_t k) {
        const Geometry::Point_2D& p = plain_points_[start + k];
        return Geometry::Point_3D{p.x, p.y, z};
      });
    if (end_contour() != error_none)
      break;
  }
  return end_polygon();
}

int Tessellator::begin_polygon(const Geometry::Envelope_3D& envelope)
{
  // GLU sees a polygon only inside end_polygon, so one left open (an
  // exception while its points were added) is simply dropped.
  callback_exception_ = nullptr;
  reset_state_();
  reset_();
  if (!envelope.is_empty()) {
    center_.x = 0.5 * (envelope.xmin + envelope.xmax);
    center_.y = 0.5 * (envelope.ymin + envelope.ymax);
    center_.z = envelope.is_empty_z() ? 0.0 : 0.5 * (envelope.zmin + envelope.zmax);
  }
  in_polygon_ = true;
  keep_xy_ = ear_clipping_limit_ != 0;
  return error_;
}

bool Tessellator::check_in_polygon_()
{
  // GLU would open a polygon of its own with no data pointer, and report
  // this and later errors to nobody.
  if (in_polygon_)
    return true;
  error_callback_(GLU_TESS_MISSING_BEGIN_POLYGON, this);
  return false;
}

int Tessellator::begin_contour()
{
  if (!check_in_polygon_())
    return error_;
  in_contour_ = true;
  contour_starts_.push_back(static_cast<std::uint32_t>(polygon_slots_.size()));
  return error_;
}

int Tessellator::end_contour()
{
  if (!check_in_polygon_())
    return error_;
  in_contour_ = false;
  return error_;
}

int Tessellator::end_polygon()
{
  if (!check_in_polygon_())
    return error_;
  in_polygon_ = false;
  in_contour_ = false;
  last_swept_ = false;
  last_ear_clipped_ = clip_ears_();
  if (!last_ear_clipped_) {
    // GLU's sweep reads freed memory on a vertex that is not finite (a NaN
    // or infinite coordinate, or one beyond a float's range once moved to
    // the centre): such a polygon gives no triangle and reports the error
    // GLU has for coordinates it cannot take.
    if (slots_are_finite_())
      run_glu_();
    else
      error_callback_(GLU_TESS_COORD_TOO_LARGE, this);
  }
  if (callback_exception_) {
    std::exception_ptr failure = callback_exception_;
    callback_exception_ = nullptr;
    std::rethrow_exception(failure);
  }
  return error_;
}

int Tessellator::add_point(const Geometry::Point_3D& point)
{
  if (!check_in_polygon_())
    return error_;
  feed_point_(point);
  return error_;
}

int Tessellator::add_contour(const Geometry::Point_2D* points, std::size_t count, double z)
{
  begin_contour();
  const auto point_at = [points, z](std::size_t k) {
    return Geometry::Point_3D{points[k].x, points[k].y, z};
  };
  if (in_polygon_) {
    feed_run_(count, point_at);
  } else {
    // Each point reports the missing polygon, as the steps one by one do.
    for (std::size_t k = 0; k < count; ++k)
      add_point(point_at(k));
  }
  return end_contour();
}

template <typename Point_at>
void Tessellator::feed_run_(std::size_t count, Point_at point_at)
{
  // The lists grow at most once per run, and by doubling, so that each
  // point costs its stores only and polygons of many rings copy little.
  auto make_room = [](auto& list, std::size_t more) {
    const std::size_t need = list.size() + more;
    if (need > list.capacity())
      list.reserve(std::max(need, 2 * list.capacity()));
  };
  make_room(polygon_slots_, count);
  if (keep_xy_)
    make_room(xy_, 2 * count);
  for (std::size_t k = 0; k < count; ++k)
    store_point_(point_at(k));
}

void Tessellator::feed_point_(const Geometry::Point_3D& point)
{
  if (!in_contour_) {
    in_contour_ = true;
    contour_starts_.push_back(static_cast<std::uint32_t>(polygon_slots_.size()));
  }
  store_point_(point);
}

inline void Tessellator::store_point_(const Geometry::Point_3D& point)
{
  float* slot = take_slot_();
  const auto x = static_cast<float>(point.x - center_.x);
  const auto y = static_cast<float>(point.y - center_.y);
  slot[0] = x;
  slot[1] = y;
  slot[2] = static_cast<float>(point.z - center_.z);
  polygon_slots_.push_back(slot);
  // Ear clipping reads the same points widened, laid out in pairs; a
  // polygon GLU takes whatever happens needs none.
  if (keep_xy_) {
    xy_.push_back(x);
    xy_.push_back(y);
  }
}

bool Tessellator::slots_are_finite_() const
{
  for (const float* slot : polygon_slots_)
    if (!std::isfinite(slot[0]) || !std::isfinite(slot[1]) || !std::isfinite(slot[2]))
      return false;
  return true;
}

void Tessellator::run_glu_()
{
  GLUtesselator* tess = tess_.get();
  gluTessBeginPolygon(tess, this);
  const std::size_t contours = contour_starts_.size();
  for (std::size_t c = 0; c < contours; ++c) {
    const std::size_t end = c + 1 < contours ? contour_starts_[c + 1] : polygon_slots_.size();
    gluTessBeginContour(tess);
    for (std::size_t i = contour_starts_[c]; i < end; ++i) {
      float* slot = polygon_slots_[i];
      double coords[3] = {slot[0], slot[1], slot[2]};
      gluTessVertex(tess, coords, slot);
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
}

namespace {

// The ring's shoelace sum (twice its area, into ring.twice_area) and its
// box, in one pass; false when a coordinate is not finite. The points are
// floats widened, whose products cannot overflow, so the sum is finite
// exactly when every coordinate is: an infinity or NaN leaves it infinite
// or NaN.
bool measure_ring(const double* xy, Ear_clipper::Ring& ring, double box[4])
{
  const std::uint32_t end = ring.first + ring.count;
  double sum = 0.0;
  double x0 = xy[2 * ring.first], y0 = xy[2 * ring.first + 1], x1 = x0, y1 = y0;
  double px = xy[2 * (end - 1)], py = xy[2 * (end - 1) + 1];
  for (std::uint32_t i = ring.first; i < end; ++i) {
    const double x = xy[2 * i], y = xy[2 * i + 1];
    sum += px * y - x * py;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    px = x;
    py = y;
  }
  ring.twice_area = sum;
  box[0] = x0;
  box[1] = y0;
  box[2] = x1;
  box[3] = y1;
  return std::isfinite(sum);
}

void extend_box(double box[4], const double more[4])
{
  box[0] = std::min(box[0], more[0]);
  box[1] = std::min(box[1], more[1]);
  box[2] = std::max(box[2], more[2]);
  box[3] = std::max(box[3], more[3]);
}

// Whether every point of a ring of zero area lies on one line: such a ring
// covers nothing, while one whose lobes cancel (a figure of eight) does.
bool ring_on_a_line(const double* xy, const Ear_clipper::Ring& ring)
{
  const std::uint32_t end = ring.first + ring.count;
  const double x0 = xy[2 * ring.first], y0 = xy[2 * ring.first + 1];
  double dx = 0.0, dy = 0.0;
  for (std::uint32_t i = ring.first + 1; i < end; ++i) {
    const double ex = xy[2 * i] - x0, ey = xy[2 * i + 1] - y0;
    if (dx == 0.0 && dy == 0.0) {
      dx = ex;
      dy = ey;
    } else if (dx * ey - dy * ex != 0.0) {
      return false;
    }
  }
  return true;
}

// Outer rings are searched near a point or a box when holes are placed and
// rings compared. A long ring keeps the boxes of its runs of run_edges
// edges (run k: the edges from point first + k * run_edges on, the closing
// edge apart), so that a search skips the runs that cannot reach what it
// looks for; the edges it does read come in the ring's order all the same.
constexpr std::uint32_t run_edges = 16;
constexpr std::uint32_t runs_from = 64; // shorter rings are read whole

using Run_box = std::array<double, 4>; // x and y least, then greatest

void make_runs(const double* xy, const Ear_clipper::Ring& ring, std::vector<Run_box>& runs)
{
  runs.clear();
  const std::uint32_t last = ring.first + ring.count - 1;
  for (std::uint32_t s = ring.first; s < last; s += run_edges) {
    const std::uint32_t e = std::min(s + run_edges, last);
    Run_box b{xy[2 * s], xy[2 * s + 1], xy[2 * s], xy[2 * s + 1]};
    for (std::uint32_t p = s + 1; p <= e; ++p) {
      b[0] = std::min(b[0], xy[2 * p]);
      b[1] = std::min(b[1], xy[2 * p + 1]);
      b[2] = std::max(b[2], xy[2 * p]);
      b[3] = std::max(b[3], xy[2 * p + 1]);
    }
    runs.push_back(b);
  }
}

struct Outer_ring {
  const double* xy;
  Ear_clipper::Ring ring;
  const Run_box* runs; // null for a short ring
};

// Calls edge(j, i) for the edges j -> i of the ring, from its closing edge
// on, but for the runs whose box fails `keep`, until edge returns true.
template <typename Keep, typename Edge>
void for_edges(const Outer_ring& r, Keep keep, Edge edge)
{
  const std::uint32_t first = r.ring.first, last = first + r.ring.count - 1;
  if (edge(last, first))
    return;
  for (std::uint32_t k = 0, s = first; s < last; ++k, s += run_edges) {
    if (r.runs && !keep(r.runs[k]))
      continue;
    const std::uint32_t e = std::min(s + run_edges, last);
    for (std::uint32_t j = s; j < e; ++j)
      if (edge(j, j + 1))
        return;
  }
}

// +1 when (x, y) is inside the ring, -1 outside, 0 on its boundary. Only
// edges reaching the point's height can cross its ray or hold it.
int side_of_ring(const Outer_ring& r, double x, double y)
{
  const double* xy = r.xy;
  bool inside = false, on = false;
  for_edges(
      r, [y](const Run_box& b) { return b[1] <= y && b[3] >= y; },
      [&](std::uint32_t j, std::uint32_t i) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        const double cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
        if (cross == 0.0 && x >= std::min(xi, xj) && x <= std::max(xi, xj) &&
            y >= std::min(yi, yj) && y <= std::max(yi, yj))
          return on = true;
        if ((yi > y) != (yj > y) && (cross > 0.0) == (yj > yi))
          inside = !inside;
        return false;
      });
  return on ? 0 : inside ? 1 : -1;
}

bool box_holds(const double outer[4], const double inner[4])
{
  return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] &&
         outer[3] >= inner[3];
}

bool boxes_meet(const double a[4], const double b[4])
{
  return a[2] >= b[0] && a[0] <= b[2] && a[3] >= b[1] && a[1] <= b[3];
}

// Edges of a ring that reach into a box, as numbers of their first point.
void edges_in_box(const Outer_ring& r, const double box[4], std::vector<std::uint32_t>& out)
{
  out.clear();
  const double* xy = r.xy;
  for_edges(
      r, [box](const Run_box& b) { return boxes_meet(b.data(), box); },
      [&](std::uint32_t j, std::uint32_t i) {
        const double edge[4] = {
            std::min(xy[2 * i], xy[2 * j]), std::min(xy[2 * i + 1], xy[2 * j + 1]),
            std::max(xy[2 * i], xy[2 * j]), std::max(xy[2 * i + 1], xy[2 * j + 1])};
        if (boxes_meet(edge, box))
          out.push_back(j);
        return false;
      });
}

int sign_of(double v)
{
  return (v > 0.0) - (v < 0.0);
}

// A corner of a ring's boundary at the point v, between the points p
// before and n after it; a point inside an edge has the edge's ends.
struct Corner {
  double px, py, vx, vy, nx, ny;
};

// The ring's corner at its point v, with the nearest points before and
// after that are not v again (repeated points make no direction).
Corner corner_at(const double* xy, const Ear_clipper::Ring& r, std::uint32_t v)
{
  const std::uint32_t first = r.first, last = first + r.count - 1;
  const double x = xy[2 * v], y = xy[2 * v + 1];
  auto distinct = [&](bool forward) {
    std::uint32_t k = v;
    for (std::uint32_t steps = 1; steps < r.count; ++steps) {
      k = forward ? (k == last ? first : k + 1) : (k == first ? last : k - 1);
      if (xy[2 * k] != x || xy[2 * k + 1] != y)
        break;
    }
    return k;
  };
  const std::uint32_t p = distinct(false), n = distinct(true);
  return Corner{xy[2 * p], xy[2 * p + 1], x, y, xy[2 * n], xy[2 * n + 1]};
}

// Whether the way from the corner's point towards (qx, qy) runs strictly
// into the ring's inside there. `turn` is the ring's turn (+1 counter-
// clockwise): the inside is on that side of both edges at a convex
// corner, on that side of either at a reflex one. A straight corner is
// its edge's half plane; a spike has no inside.
bool runs_inside(const Corner& c, int turn, double qx, double qy)
{
  const double corner = turn * ((c.vx - c.px) * (c.ny - c.py) - (c.vy - c.py) * (c.nx - c.px));
  const double in = turn * ((c.vx - c.px) * (qy - c.py) - (c.vy - c.py) * (qx - c.px));
  const double out = turn * ((c.nx - c.vx) * (qy - c.vy) - (c.ny - c.vy) * (qx - c.vx));
  return corner < 0.0 ? in > 0.0 || out > 0.0 : in > 0.0 && out > 0.0;
}

// Whether two rings whose boundaries meet at one point overlap beside it:
// an edge of either runs from there into the other's inside (crossing it,
// or lying within it). Rings that only touch there keep their edges
// outside each other, or along them.
bool corners_overlap(const Corner& a, const Corner& b, int turn)
{
  return runs_inside(b, turn, a.px, a.py) || runs_inside(b, turn, a.nx, a.ny) ||
         runs_inside(a, turn, b.px, b.py) || runs_inside(a, turn, b.nx, b.ny);
}

// Whether two outer rings whose boxes meet lie apart: neither inside the
// other and no edges crossing (touching is fine: both are filled either
// way). Where the rings' boundaries meet in a point of both (a shared
// corner, or a corner on the other's edge), their corners there tell
// whether they cross. `budget` bounds the work; false when it runs out.
bool outer_rings_apart(const Outer_ring& ring_a, const double box_a[4], const Outer_ring& ring_b,
                       const double box_b[4], std::int64_t& budget,
                       std::vector<std::uint32_t>& edges_a, std::vector<std::uint32_t>& edges_b)
{
  const double* xy = ring_a.xy;
  const Ear_clipper::Ring& a = ring_a.ring;
  const Ear_clipper::Ring& b = ring_b.ring;
  const double overlap[4] = {std::max(box_a[0], box_b[0]), std::max(box_a[1], box_b[1]),
                             std::min(box_a[2], box_b[2]), std::min(box_a[3], box_b[3])};
  edges_in_box(ring_a, overlap, edges_a);
  edges_in_box(ring_b, overlap, edges_b);
  budget -= static_cast<std::int64_t>(a.count + b.count) +
            static_cast<std::int64_t>(edges_a.size() * edges_b.size());
  if (budget < 0)
    return false;
  auto next_of = [](const Ear_clipper::Ring& r, std::uint32_t i) {
    return i + 1 == r.first + r.count ? r.first : i + 1;
  };
  // A ring inside the other has all its points in the overlap, and one
  // point tells, unless it is on the other's boundary (rings touching at
  // their corners), where the middle of an edge tells.
  auto nested = [&](const Ear_clipper::Ring& inner, const std::vector<std::uint32_t>& edges,
                    const Outer_ring& outer) {
    for (int middles = 0; middles < 2; ++middles)
      for (std::uint32_t e : edges) {
        const std::uint32_t f = middles ? next_of(inner, e) : e;
        const double x = 0.5 * (xy[2 * e] + xy[2 * f]), y = 0.5 * (xy[2 * e + 1] + xy[2 * f + 1]);
        if (x < overlap[0] || x > overlap[2] || y < overlap[1] || y > overlap[3])
          return false; // outside the other's box
        const int side = side_of_ring(outer, x, y);
        if (side != 0)
          return side > 0;
      }
    // On the other's boundary all along: not known to lie apart.
    return !edges.empty();
  };
  if (nested(a, edges_a, ring_b) || nested(b, edges_b, ring_a))
    return false;
  auto cross = [xy](std::uint32_t o, std::uint32_t p, std::uint32_t q) {
    return (xy[2 * p] - xy[2 * o]) * (xy[2 * q + 1] - xy[2 * o + 1]) -
           (xy[2 * p + 1] - xy[2 * o + 1]) * (xy[2 * q] - xy[2 * o]);
  };
  const int turn = sign_of(a.twice_area); // the same for every outer ring
  auto on_edge = [xy](std::uint32_t p, std::uint32_t e, std::uint32_t e2) {
    return xy[2 * p] >= std::min(xy[2 * e], xy[2 * e2]) &&
           xy[2 * p] <= std::max(xy[2 * e], xy[2 * e2]) &&
           xy[2 * p + 1] >= std::min(xy[2 * e + 1], xy[2 * e2 + 1]) &&
           xy[2 * p + 1] <= std::max(xy[2 * e + 1], xy[2 * e2 + 1]);
  };
  auto same_point = [xy](std::uint32_t p, std::uint32_t q) {
    return xy[2 * p] == xy[2 * q] && xy[2 * p + 1] == xy[2 * q + 1];
  };
  // The straight corner at the point p inside the edge e -> e2.
  auto inside_edge = [xy](std::uint32_t p, std::uint32_t e, std::uint32_t e2) {
    return Corner{xy[2 * e], xy[2 * e + 1], xy[2 * p], xy[2 * p + 1], xy[2 * e2], xy[2 * e2 + 1]};
  };
  for (std::uint32_t i : edges_a) {
    const std::uint32_t i2 = next_of(a, i);
    for (std::uint32_t j : edges_b) {
      const std::uint32_t j2 = next_of(b, j);
      const int s1 = sign_of(cross(i, i2, j)), s2 = sign_of(cross(i, i2, j2));
      // B's point j on A's edge: at one of its ends or inside it.
      if (s1 == 0 && on_edge(j, i, i2)) {
        const Corner at_a = same_point(j, i)    ? corner_at(xy, a, i)
                            : same_point(j, i2) ? corner_at(xy, a, i2)
                                                : inside_edge(j, i, i2);
        if (corners_overlap(at_a, corner_at(xy, b, j), turn))
          return false;
      }
      if (s1 * s2 >= 0)
        continue;
      const int s3 = sign_of(cross(j, j2, i)), s4 = sign_of(cross(j, j2, i2));
      if (s3 * s4 < 0)
        return false; // a crossing inside both edges
      // A's point inside B's edge (j and j2 lie on either side of A's
      // edge, so the lines meet between them); a point of both rings was
      // met above, as B's point on A's edge.
      for (const std::uint32_t p : {i, i2})
        if ((p == i ? s3 : s4) == 0 &&
            corners_overlap(corner_at(xy, a, p), inside_edge(p, j, j2), turn))
          return false;
    }
  }
  return true;
}

// A group's outer ring, its run boxes made when first asked for.
Outer_ring outer_ring(const double* xy, const Ear_clipper::Ring& ring, std::vector<Run_box>& runs,
                      bool& runs_made)
{
  if (ring.count < runs_from)
    return Outer_ring{xy, ring, nullptr};
  if (!runs_made) {
    make_runs(xy, ring, runs);
    runs_made = true;
  }
  return Outer_ring{xy, ring, runs.data()};
}

} // namespace

bool Tessellator::group_rings_()
{
  const double* xy = xy_.data();
  group_count_ = 0;
  ring_area_ = ring_area_abs_ = 0.0;
  loose_holes_.clear();
  loose_boxes_.clear();
  // The box of every point, and of the origin (the polygon's centre).
  points_box_[0] = points_box_[1] = points_box_[2] = points_box_[3] = 0.0;
  int outer_sign = 0;
  const std::size_t contours = contour_starts_.size();
  for (std::size_t c = 0; c < contours; ++c) {
    const std::size_t end = c + 1 < contours ? contour_starts_[c + 1] : polygon_slots_.size();
    Ear_clipper::Ring ring{contour_starts_[c],
                           static_cast<std::uint32_t>(end - contour_starts_[c])};
    if (ring.count == 0)
      continue;
    std::array<double, 4> box;
    if (!measure_ring(xy, ring, box.data()))
      return false;
    extend_box(points_box_, box.data());
    if (ring.count < 3)
      continue;
    const double area = ring.twice_area;
    if (area == 0.0) {
      if (!ring_on_a_line(xy, ring))
        return false;
      continue;
    }
    const int sign = area > 0.0 ? 1 : -1;
    if (outer_sign == 0)
      outer_sign = sign;
    ring_area_abs_ += std::fabs(area);
    ring_area_ += std::fabs(area) * (sign == outer_sign ? 1 : -1);
    if (sign != outer_sign) {
      loose_holes_.push_back(ring);
      loose_boxes_.push_back(box);
      continue;
    }
    if (group_count_ == groups_.size())
      groups_.emplace_back();
    Ring_group& group = groups_[group_count_++];
    group.outer = ring;
    group.holes.clear();
    group.runs_made = false;
    std::copy(box.begin(), box.end(), group.box);
    std::copy(box.begin(), box.end(), group.cover);
  }
  outer_counter_clockwise_ = outer_sign >= 0;
  if (group_count_ == 0)
    return loose_holes_.empty();

  if (group_count_ == 1) {
    groups_[0].holes.swap(loose_holes_);
    for (const std::array<double, 4>& box : loose_boxes_)
      extend_box(groups_[0].cover, box.data());
    return true;
  }
  // Each hole goes to the outer ring that holds it.
  for (std::size_t h = 0; h < loose_holes_.size(); ++h) {
    const Ear_clipper::Ring& hole = loose_holes_[h];
    const double* box = loose_boxes_[h].data();
    Ring_group* home = nullptr;
    for (std::size_t g = 0; g < group_count_ && !home; ++g) {
      Ring_group& group = groups_[g];
      if (!box_holds(group.box, box))
        continue;
      const Outer_ring outer = outer_ring(xy, group.outer, group.runs, group.runs_made);
      const std::uint32_t end = hole.first + hole.count;
      for (std::uint32_t i = hole.first; i < end; ++i) {
        const int side = side_of_ring(outer, xy[2 * i], xy[2 * i + 1]);
        if (side != 0) {
          if (side > 0)
            home = &group;
          break;
        }
      }
    }
    if (!home)
      return false;
    home->holes.push_back(hole);
    extend_box(home->cover, box);
  }
  // The outer rings must lie apart; only those whose boxes meet are
  // compared, in order of their left edges.
  order_.resize(group_count_);
  for (std::size_t g = 0; g < group_count_; ++g)
    order_[g] = static_cast<std::uint32_t>(g);
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return groups_[a].box[0] < groups_[b].box[0];
  });
  std::int64_t budget = 8 * static_cast<std::int64_t>(polygon_slots_.size()) + 4096;
  for (std::size_t i = 0; i < group_count_; ++i) {
    Ring_group& a = groups_[order_[i]];
    for (std::size_t j = i + 1; j < group_count_; ++j) {
      Ring_group& b = groups_[order_[j]];
      if (b.box[0] > a.box[2])
        break;
      if (b.box[1] > a.box[3] || b.box[3] < a.box[1])
        continue;
      if (!outer_rings_apart(outer_ring(xy, a.outer, a.runs, a.runs_made), a.box,
                             outer_ring(xy, b.outer, b.runs, b.runs_made), b.box, budget, edges_a_,
                             edges_b_))
        return false;
    }
  }
  return true;
}

bool Tessellator::clip_ears_()
{
  const std::size_t n = polygon_slots_.size();
  if (!keep_xy_ || ear_clipping_limit_ == 0 || n > ear_clipping_limit_ || n < 3 ||
      (winding_rule_ != winding_odd && winding_rule_ != winding_nonzero))
    return false;
  if (!group_rings_())
    return false;
  // The triangles must cover exactly the rings' area; short of that (a
  // ring crossing itself or a hole sticking out) GLU cuts the polygon.
  // Rings the sweep took are cut again by ear clipping first, which mends
  // rings that touch themselves where the sweep does not.
  const double* box = points_box_;
  const double rounding = 1e-9 * ring_area_abs_ +
                          4e-16 * static_cast<double>(n) * (box[2] - box[0]) * (box[3] - box[1]);
  auto cut = [&](bool sweep) {
    triangles_.clear();
    last_swept_ = false;
    double covered = 0.0;
    for (std::size_t g = 0; g < group_count_; ++g) {
      const Ring_group& group = groups_[g];
      std::size_t points = group.outer.count;
      for (const Ear_clipper::Ring& hole : group.holes)
        points += hole.count;
      if (sweep && points >= sweep_from_ &&
          sweep_.triangulate(xy_.data(), group.outer, group.holes, triangles_, covered)) {
        last_swept_ = true;
        continue;
      }
      if (!ear_clipper_.triangulate(xy_.data(), group.outer, group.holes, triangles_, covered,
                                    group.cover))
        return false;
    }
    return std::fabs(covered - ring_area_) <= rounding;
  };
  if (!cut(true) && (!last_swept_ || !cut(false)))
    return false;

  primitive_ = GL_TRIANGLES;
  // Small blocks (6 KB) stay in the first-level cache beside the ear
  // clipper's nodes; 64 triangles measured faster than 256.
  constexpr std::size_t block_triangles = 64;
  corner_block_.resize(3 * std::min(block_triangles, triangles_.size() / 3));
  // In the turn of the outer rings, as GLU gives them.
  const unsigned second = outer_counter_clockwise_ ? 1 : 2;
  const unsigned third = 3 - second;
  for (std::size_t k = 0; k < triangles_.size();) {
    const std::size_t count = std::min(block_triangles, (triangles_.size() - k) / 3);
    Polygon_corner* out = corner_block_.data();
    for (std::size_t t = 0; t < count; ++t, k += 3, out += 3) {
      const std::uint32_t corners[3] = {triangles_[k], triangles_[k + second],
                                        triangles_[k + third]};
      for (unsigned slot = 0; slot < 3; ++slot) {
        const float* p = polygon_slots_[corners[slot]];
        out[slot].vertex = corners[slot];
        out[slot].point = {p[0] + center_.x, p[1] + center_.y, p[2] + center_.z};
      }
    }
    polygon_triangles_ready_(corner_block_.data(), count);
  }
  primitive_ = 0;
  return true;
}

void Tessellator::construct_polygon_vertex_(unsigned slot, std::uint32_t /*vertex*/,
                                            const Geometry::Point_3D& point)
{
  construct_triangle_vertex_(slot, point);
}

void Tessellator::polygon_triangles_ready_(const Polygon_corner* corners,
                                           std::size_t triangle_count)
{
  for (std::size_t t = 0; t < triangle_count; ++t, corners += 3) {
    for (unsigned slot = 0; slot < 3; ++slot)
      construct_polygon_vertex_(slot, corners[slot].vertex, corners[slot].point);
    triangle_ready_();
  }
}

void Tessellator::next_block_()
{
  // Blocks of earlier polygons are reused before new ones are made.
  static_assert(floats_per_block_ % 3 == 0, "a point never straddles two blocks");
  if (blocks_used_ == blocks_.size()) {
    std::unique_ptr<float[]> storage(new (std::nothrow) float[floats_per_block_]);
    if (!storage)
      throw std::bad_alloc();
    blocks_.push_back(std::move(storage));
  }
  next_slot_ = blocks_[blocks_used_].get();
  block_end_ = next_slot_ + floats_per_block_;
  ++blocks_used_;
}

void Tessellator::begin_callback_(unsigned type, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  t->primitive_ = static_cast<int>(type);
  t->triangle_count_ = 0;
}

void Tessellator::vertex_callback_(void* vertex, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  if (t->callback_exception_)
    return;
  try {
    t->deliver_vertex_(static_cast<const float*>(vertex));
  } catch (...) {
    t->callback_exception_ = std::current_exception();
    t->set_error_(error_tessellation);
  }
}

void Tessellator::glu_triangle_ready_(const float* a, const float* b, const float* c)
{
  const float* corners[3] = {a, b, c};
  for (unsigned k = 0; k < 3; ++k) {
    const float* p = corners[k];
    construct_triangle_vertex_(
        k, Geometry::Point_3D{p[0] + center_.x, p[1] + center_.y, p[2] + center_.z});
  }
  triangle_ready_();
}

void Tessellator::deliver_vertex_(const float* slot)
{
  // A triangle's corners are kept as their slots for an owner that takes
  // GLU's triangles whole, else handed over one by one; strips and fans
  // shift them alike.
  const auto corner = static_cast<unsigned>(triangle_count_);
  if (whole_glu_triangles_)
    glu_corners_[corner] = slot;
  else
    construct_triangle_vertex_(
        corner, Geometry::Point_3D{slot[0] + center_.x, slot[1] + center_.y, slot[2] + center_.z});
  if (triangle_count_ < 2) {
    ++triangle_count_;
    return;
  }
  if (whole_glu_triangles_)
    glu_triangle_ready_(glu_corners_[0], glu_corners_[1], glu_corners_[2]);
  else
    triangle_ready_();
  const auto shift = [this](unsigned to, unsigned from) {
    if (whole_glu_triangles_)
      glu_corners_[to] = glu_corners_[from];
    else
      move_triangle_vertex_(to, from);
  };
  switch (primitive_) {
  case GL_TRIANGLES:
    triangle_count_ = 0;
    break;
  case GL_TRIANGLE_STRIP:
    shift(0, 1);
    shift(1, 2);
    break;
  case GL_TRIANGLE_FAN:
    shift(1, 2);
    break;
  default:
    set_error_(error_primitive);
    triangle_count_ = 0;
    break;
  }
}

void Tessellator::end_callback_(void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  t->primitive_ = 0;
  t->triangle_count_ = 0;
}

void Tessellator::combine_callback_(const double coords[3], void* /*neighbours*/[4],
                                    const float /*weights*/[4], void** out, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  *out = nullptr;
  try {
    float* slot = t->take_slot_();
    slot[0] = static_cast<float>(coords[0]);
    slot[1] = static_cast<float>(coords[1]);
    slot[2] = static_cast<float>(coords[2]);
    *out = slot;
  } catch (...) {
    // Without vertex data GLU reports the polygon as failed itself.
    if (!t->callback_exception_)
      t->callback_exception_ = std::current_exception();
    t->set_error_(GLU_OUT_OF_MEMORY);
  }
}

void Tessellator::error_callback_(unsigned code, void* self)
{
  auto* t = static_cast<Tessellator*>(self);
  const GLubyte* text = gluErrorString(code);
  Platform::log_print(Platform::log_error, "Ostrel", "Tessellator error: %s",
                      text ? reinterpret_cast<const char*>(text) : "unknown");
  if (t)
    t->set_error_(code <= last_tessellation_error ? error_tessellation : static_cast<int>(code));
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
