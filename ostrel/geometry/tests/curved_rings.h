// Polygons whose rings hold curves, for the edit shape and clipper tests: a
// circle of four arcs (every ring segment, the closing one included, a
// curve) and an arch closed by a line. Rings run clockwise, so their area
// is positive.
#pragma once

#include "model/vertex_curves.h"

#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/polygon.h"
#include "geometry/segment_buffer.h"

#include <cmath>
#include <memory>
#include <vector>

// A ring through the segments' starts, each segment the one that leaves its
// start (a null entry: a straight line to the next start).
inline void add_curved_ring(Wexo_ostrel::Geometry::Multi_path& target,
                            const std::vector<Wexo_ostrel::Geometry::Point_2D>& starts,
                            const std::vector<const Wexo_ostrel::Geometry::Segment*>& segments)
{
  using namespace Wexo_ostrel::Geometry;
  const int base = target.get_point_count();
  std::vector<Vertex_curve> curves;
  // The curves already in the target are read back first: installing
  // replaces every curve of the target.
  Segment_buffer buffer;
  std::vector<std::shared_ptr<Segment>> kept;
  for (int i = 0; i < base; ++i) {
    if (!target.is_non_linear_segment(i))
      continue;
    kept.emplace_back(
        static_cast<Segment*>(target.get_segment(i, buffer, false)->clone().release()));
    curves.push_back({i, kept.back().get()});
  }
  target.add_path(starts.data(), static_cast<int>(starts.size()), true);
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i] != nullptr)
      curves.push_back({base + static_cast<int>(i), segments[i]});
  install_vertex_curves(target, curves);
}

// The circle of radius r around c as four quarter arcs, clockwise from the
// top.
inline void add_circle(Wexo_ostrel::Geometry::Multi_path& target, Wexo_ostrel::Geometry::Point_2D c,
                       double r, bool clockwise = true)
{
  using Wexo_ostrel::Geometry::Elliptic_arc;
  using Wexo_ostrel::Geometry::Point_2D;
  const double h = r / std::sqrt(2.0);
  std::vector<Point_2D> at = {{c.x, c.y + r}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x - r, c.y}};
  std::vector<Point_2D> mid = {
      {c.x + h, c.y + h}, {c.x + h, c.y - h}, {c.x - h, c.y - h}, {c.x - h, c.y + h}};
  if (!clockwise) {
    std::swap(at[1], at[3]);
    std::swap(mid[0], mid[3]);
    std::swap(mid[1], mid[2]);
  }
  std::vector<Elliptic_arc> arcs;
  for (int i = 0; i < 4; ++i)
    arcs.emplace_back(at[i], at[(i + 1) % 4], mid[i]);
  add_curved_ring(target, at, {&arcs[0], &arcs[1], &arcs[2], &arcs[3]});
}

inline std::shared_ptr<Wexo_ostrel::Geometry::Polygon> circle_polygon(double r)
{
  auto p = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  add_circle(*p, {0, 0}, r);
  return p;
}

// The arch from (0, 0) to (4, 0) through controls (0, 4) and (4, 4), whose
// height is 12 t (1 - t), closed by the line back along y = 0; area 9.6.
inline Wexo_ostrel::Geometry::Cubic_bezier arch_curve()
{
  using Wexo_ostrel::Geometry::Point_2D;
  return Wexo_ostrel::Geometry::Cubic_bezier(Point_2D(0, 0), Point_2D(0, 4), Point_2D(4, 4),
                                             Point_2D(4, 0));
}

inline std::shared_ptr<Wexo_ostrel::Geometry::Polygon> arch_polygon()
{
  auto p = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
  p->add_segment(arch_curve(), true);
  return p;
}
