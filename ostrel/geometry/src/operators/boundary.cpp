// Boundaries of every geometry kind: the end points of polylines (mod-2 rule),
// the rings of polygons, the ends of segments; shared by get_boundary and the
// boundary operator.
#include "geometry/operators/boundary.h"

#include "geometry/envelope.h"
#include "geometry/geometry_cursor.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "model/multi_path_impl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Orders end points by y, then x; NaN sorts after every number so that the
// order stays strict and weak.
bool less_coordinate(double a, double b)
{
  if (std::isnan(a))
    return false;
  if (std::isnan(b))
    return true;
  return a < b;
}

} // namespace

std::unique_ptr<Multi_point> Boundary_impl::calculate_polyline_boundary_(const Multi_path_impl& p,
                                                                         Progress_tracker*,
                                                                         bool flag_mode,
                                                                         bool& has_boundary)
{
  has_boundary = false;
  std::unique_ptr<Multi_point> result;
  if (!flag_mode)
    result.reset(new Multi_point(p.get_description()));
  if (p.is_empty())
    return result;
  std::vector<int> ends;
  ends.reserve(2 * static_cast<std::size_t>(p.get_path_count()));
  for (int i = 0, c = p.get_path_count(); i < c; ++i) {
    if (p.get_path_size(i) > 0 && !p.is_closed_path_in_xy_plane(i)) {
      ends.push_back(p.get_path_start(i));
      ends.push_back(p.get_path_end(i) - 1);
    }
  }
  if (ends.empty())
    return result;
  std::sort(ends.begin(), ends.end(), [&p](int a, int b) {
    Point_2D pa = p.get_xy(a), pb = p.get_xy(b);
    if (less_coordinate(pa.y, pb.y))
      return true;
    if (less_coordinate(pb.y, pa.y))
      return false;
    return less_coordinate(pa.x, pb.x);
  });
  // Walk groups of coinciding points (exactly equal x and y); a group counts
  // once when its size is odd. Dropped entries become INT_MAX.
  std::size_t rep = 0;
  bool odd = true;
  Point_2D group_point = p.get_xy(ends[0]);
  auto close_group = [&](bool& stop) {
    if (flag_mode) {
      if (odd) {
        has_boundary = true;
        stop = true;
      }
    } else if (!odd) {
      ends[rep] = INT_MAX;
    }
  };
  for (std::size_t k = 1; k < ends.size(); ++k) {
    Point_2D q = p.get_xy(ends[k]);
    if (q.x == group_point.x && q.y == group_point.y) {
      if (ends[k] < ends[rep])
        std::swap(ends[k], ends[rep]);
      ends[k] = INT_MAX;
      odd = !odd;
      continue;
    }
    bool stop = false;
    close_group(stop);
    if (stop)
      return result;
    rep = k;
    odd = true;
    group_point = q;
  }
  bool stop = false;
  close_group(stop);
  if (flag_mode)
    return result;
  std::sort(ends.begin(), ends.end());
  Point pt;
  for (int v : ends) {
    if (v == INT_MAX)
      break;
    p.get_point_by_val(v, pt);
    result->add(pt);
  }
  return result;
}

std::unique_ptr<Geometry> Boundary::calculate(const Geometry& g, Progress_tracker* progress)
{
  const int type = g.get_geometry_type();
  if (type == Geometry::enum_polygon) {
    std::unique_ptr<Polyline> line(new Polyline(g.get_description()));
    if (!g.is_empty())
      static_cast<const Multi_path_impl*>(g.get_impl_())->copy_to_unsafe(*line->get_impl_());
    return line;
  }
  if (type == Geometry::enum_polyline) {
    bool has;
    return Boundary_impl::calculate_polyline_boundary_(
        *static_cast<const Multi_path_impl*>(g.get_impl_()), progress, false, has);
  }
  if (type == Geometry::enum_envelope) {
    std::unique_ptr<Polyline> line(new Polyline(g.get_description()));
    if (!g.is_empty())
      line->add_envelope(static_cast<const Envelope&>(g), false);
    return line;
  }
  if (Geometry::is_segment(type)) {
    const Segment& s = static_cast<const Segment&>(g);
    std::unique_ptr<Multi_point> mp(new Multi_point(g.get_description()));
    if (!g.is_empty() &&
        (s.get_start_xy().x != s.get_end_xy().x || s.get_start_xy().y != s.get_end_xy().y)) {
      mp->reserve(2);
      Point pt;
      s.query_start(pt);
      mp->add(pt);
      s.get_(1, pt);
      mp->add(pt);
    }
    return mp;
  }
  if (Geometry::is_point_like(type))
    return nullptr;
  throw_not_implemented_exception(message_text("no boundary for geometry type ", type).c_str());
}

bool Boundary::has_non_empty_boundary(const Geometry& g, Progress_tracker* progress)
{
  if (g.is_empty())
    return false;
  const int type = g.get_geometry_type();
  if (type == Geometry::enum_polygon)
    return g.calculate_area_2D() != 0.0;
  if (type == Geometry::enum_polyline) {
    bool has = false;
    Boundary_impl::calculate_polyline_boundary_(*static_cast<const Multi_path_impl*>(g.get_impl_()),
                                                progress, true, has);
    return has;
  }
  if (type == Geometry::enum_envelope)
    return true;
  if (Geometry::is_segment(type)) {
    const Segment& s = static_cast<const Segment&>(g);
    return s.get_start_xy().x != s.get_end_xy().x || s.get_start_xy().y != s.get_end_xy().y;
  }
  if (Geometry::is_point_like(type))
    return false;
  throw_not_implemented_exception(message_text("no boundary for geometry type ", type).c_str());
}

// Cursors.

Geometry_cursor::~Geometry_cursor() = default;

Simple_geometry_cursor::Simple_geometry_cursor(std::shared_ptr<Geometry> geometry)
    : m_geometry(std::move(geometry)), m_count(1)
{
}

Simple_geometry_cursor::Simple_geometry_cursor(
    std::shared_ptr<std::vector<std::shared_ptr<Geometry>>> geometries)
    : m_geometries(std::move(geometries))
{
  if (!m_geometries)
    throw_invalid_argument_exception("null geometry list for a cursor");
  m_count = static_cast<int>(m_geometries->size());
}

Simple_geometry_cursor::Simple_geometry_cursor(std::vector<std::shared_ptr<Geometry>>&& geometries)
    : m_owned(std::move(geometries))
{
  m_count = static_cast<int>(m_owned.size());
}

Simple_geometry_cursor::~Simple_geometry_cursor() = default;

std::shared_ptr<Geometry> Simple_geometry_cursor::next()
{
  if (m_index < m_count - 1) {
    ++m_index;
    const auto i = static_cast<std::size_t>(m_index);
    if (m_geometries) {
      prefetch_ahead_(m_geometries->data(), m_geometries->size());
      return (*m_geometries)[i];
    }
    if (!m_owned.empty()) {
      // A list of the cursor's own hands its pointer over: no count goes
      // up for the caller, and none comes down when the list goes.
      prefetch_ahead_(m_owned.data(), m_owned.size());
      return std::move(m_owned[i]);
    }
    return m_geometry;
  }
  return nullptr;
}

void Simple_geometry_cursor::prefetch_ahead_(const std::shared_ptr<Geometry>* list,
                                             std::size_t n) const
{
  // A list's geometries and their storage lie wherever they were made, and
  // a reader meets the chain from a geometry to its vertices (object,
  // storage object, streams, vertices) a few hundred instructions before it
  // needs the vertices: a miss at each link, one after another. So each
  // call asks for one link of each of the next four geometries: the object
  // of the fourth, the storage object of the third, the streams of the
  // second and the vertices of the next. Each link reads the pointers that
  // the call before asked for. (A null pointer is never dereferenced by a
  // prefetch, so the fourth goes unchecked.) The geometries ahead of the
  // one returned are still in the list, even in one the cursor moves from.
  const std::size_t i = static_cast<std::size_t>(m_index);
  if (i + 4 < n)
    __builtin_prefetch(list[i + 4].get());
  if (i + 3 < n && list[i + 3])
    list[i + 3]->prefetch_storage(0);
  if (i + 2 < n && list[i + 2])
    list[i + 2]->prefetch_storage(1);
  if (i + 1 < n && list[i + 1])
    list[i + 1]->prefetch_storage(2);
}

} // namespace Geometry
} // namespace Wexo_ostrel
