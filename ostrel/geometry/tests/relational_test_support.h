// What the relation tests share: geometries from WKT (and "ENVELOPE (xmin
// ymin xmax ymax)" for envelopes), polylines from point lists, and the
// eight named predicates answered as one string of 0s and 1s.
#pragma once

#include "geometry/envelope.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polyline.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace relational_test {

using namespace Wexo_ostrel::Geometry;

inline std::shared_ptr<Geometry> parse(const std::string& text)
{
  double x0, y0, x1, y1;
  if (std::sscanf(text.c_str(), "ENVELOPE (%lf %lf %lf %lf)", &x0, &y0, &x1, &y1) == 4)
    return std::make_shared<Envelope>(x0, y0, x1, y1);
  return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, text, nullptr);
}

inline Polyline path(std::initializer_list<Point_2D> points, bool closed = false)
{
  Polyline l;
  bool first = true;
  for (const Point_2D& p : points) {
    if (first)
      l.start_path(p.x, p.y);
    else
      l.line_to(p.x, p.y);
    first = false;
  }
  if (closed)
    l.close_path_with_line();
  return l;
}

// In the order of the fixtures' columns: equals disjoint intersects touches
// crosses within contains overlaps.
inline std::vector<std::shared_ptr<Operator_simple_relation>> predicates()
{
  return {Operator_equals::local(),   Operator_disjoint::local(), Operator_intersects::local(),
          Operator_touches::local(),  Operator_crosses::local(),  Operator_within::local(),
          Operator_contains::local(), Operator_overlaps::local()};
}

inline std::string answers(const Geometry& a, const Geometry& b)
{
  std::string out;
  for (const auto& op : predicates())
    out += op->execute(a, b, nullptr, nullptr) ? '1' : '0';
  return out;
}

} // namespace relational_test
