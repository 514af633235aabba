// Depth of points inside a pick region: an odd winding number (inside by
// the even-odd and the non-zero rule alike) and the distance to the
// nearest ring edge. A polyline reaches inside when one of a few points
// tried on it does: its vertices and, on each segment, the point nearest
// the region's centre, where a segment through a round pick runs deepest;
// a point's reach is tried towards the centre.
#include "graphics_canvas_pick_region.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

double distance2_to_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

Point_2D nearest_on_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  return Point_2D(a.x + t * dx, a.y + t * dy);
}

} // namespace

Graphics_canvas_pick_region::Graphics_canvas_pick_region(const Geometry::Multi_path& screen_shape,
                                                         const Display_properties& display)
{
  const double height = display.height();
  for (int part = 0; part < screen_shape.get_path_count(); ++part) {
    const int size = screen_shape.get_path_size(part);
    if (size <= 2)
      continue;
    const int start = screen_shape.get_path_start(part);
    std::vector<Point_2D> ring;
    ring.reserve(std::size_t(size));
    for (int i = 0; i < size; ++i) {
      // Rounded to float first, as the drawn pick path is.
      const Point_2D s = screen_shape.get_xy(start + i);
      const Point_2D m =
          display.display_to_map(Point_2D(double(float(s.x)), height - double(float(s.y))));
      if (!std::isfinite(m.x) || !std::isfinite(m.y)) {
        edges_.clear();
        return; // nothing is decided for a region that cannot be placed
      }
      ring.push_back(m);
      envelope_.merge(m);
    }
    for (std::size_t i = 0; i < ring.size(); ++i)
      edges_.push_back({ring[i], ring[(i + 1) % ring.size()]});
  }
  if (!edges_.empty())
    centre_ = envelope_.get_center();
}

bool Graphics_canvas_pick_region::deep_inside_(const Point_2D& p, double depth) const
{
  if (p.x - depth < envelope_.xmin || p.x + depth > envelope_.xmax ||
      p.y - depth < envelope_.ymin || p.y + depth > envelope_.ymax)
    return false;
  int winding = 0;
  const double depth2 = depth * depth;
  for (const Edge& e : edges_) {
    if (distance2_to_segment(p, e.a, e.b) < depth2)
      return false;
    const double side = (e.b.x - e.a.x) * (p.y - e.a.y) - (p.x - e.a.x) * (e.b.y - e.a.y);
    if (e.a.y <= p.y) {
      if (e.b.y > p.y && side > 0)
        ++winding;
    } else if (e.b.y <= p.y && side < 0) {
      --winding;
    }
  }
  return winding % 2 != 0;
}

bool Graphics_canvas_pick_region::reaches_inside(const Geometry::Multi_path& polyline,
                                                 double depth) const
{
  if (edges_.empty() || !(depth > 0))
    return false;
  for (int part = 0; part < polyline.get_path_count(); ++part) {
    const int start = polyline.get_path_start(part), end = polyline.get_path_end(part);
    for (int i = start; i < end; ++i) {
      const Point_2D a = polyline.get_xy(i);
      if (deep_inside_(a, depth))
        return true;
      if (i + 1 < end &&
          deep_inside_(nearest_on_segment(centre_, a, polyline.get_xy(i + 1)), depth))
        return true;
    }
  }
  return false;
}

bool Graphics_canvas_pick_region::reaches_inside(const Point_2D& point, double reach,
                                                 double depth) const
{
  if (edges_.empty() || !(depth > 0) || !(reach >= 0))
    return false;
  if (deep_inside_(point, depth))
    return true;
  // Towards the centre, as far as the reach goes.
  const double dx = centre_.x - point.x, dy = centre_.y - point.y, d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0))
    return false;
  const double t = std::min(1.0, reach / d);
  return deep_inside_(Point_2D(point.x + t * dx, point.y + t * dy), depth);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
