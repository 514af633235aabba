// Label points. For a polygon the centroid of its first ring competes with
// three vertical probes across the ring's x range, each placed in the
// middle of the lowest inside stretch of its line; the one deepest inside,
// weighted towards the centroid, wins.
#include "operator_label_point_local.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/internal_utils.h"
#include "topology/polygon_utils.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double largest = std::numeric_limits<double>::max();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

double boundary_distance(const Polygon& polygon, const Point_2D& q)
{
  return Operator_proximity_2D::local()->get_nearest_coordinate(polygon, q, false, false).get_distance();
}

Point_2D polyline_label_point(const Polyline& polyline)
{
  const int n = polyline.get_point_count(), paths = polyline.get_path_count();
  if (n > 2 * paths) {
    int best_path = -1;
    double best = -1.0;
    for (int p = 0; p < paths; ++p) {
      if (polyline.get_path_size(p) <= 2)
        continue;
      const double l = polyline.calculate_path_length_2D(p);
      if (best_path < 0 || l > best) {
        best = l;
        best_path = p;
      }
    }
    return polyline.get_xy((polyline.get_path_start(best_path) + polyline.get_path_end(best_path)) / 2);
  }
  Point_2D best_mid(nan_value, nan_value);
  double best = -1.0;
  for (int p = 0; p < paths; ++p) {
    if (polyline.get_path_size(p) < 2)
      continue;
    const Point_2D a = polyline.get_xy(polyline.get_path_start(p));
    const Point_2D b = polyline.get_xy(polyline.get_path_start(p) + 1);
    const double l = Point_2D::distance(a, b);
    if (l > best) {
      best = l;
      best_mid = (a + b) * 0.5;
    }
  }
  return best_mid;
}

}  // namespace

std::shared_ptr<Operator_label_point> Operator_label_point::local()
{
  return operator_from_factory<Operator_label_point>(*Operator_factory_local::get_instance(), Type_label_point);
}

std::shared_ptr<Operator_label_point> Operator_label_point::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_label_point>(factory, Type_label_point);
}

std::shared_ptr<Geometry_cursor> Operator_label_point_local::execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                                                     Progress_tracker* progress) const
{
  return std::make_shared<OperatorLabelPointCursor>(geometries, progress);
}

std::shared_ptr<Geometry> Operator_label_point_local::execute(const std::shared_ptr<Geometry>& geometry,
                                                              Progress_tracker*) const
{
  return label_point(geometry);
}

std::shared_ptr<Geometry> Operator_label_point_local::label_point(const std::shared_ptr<Geometry>& geometry)
{
  if (!geometry)
    throw_invalid_argument_exception("null pointer is not allowed");
  const int type = geometry->get_geometry_type();
  if (type == Geometry::enum_point)
    return geometry;
  if (geometry->is_empty())
    return std::make_shared<Point>(geometry->get_description());
  switch (type) {
  case Geometry::enum_envelope: {
    Envelope_2D e;
    geometry->query_envelope(e);
    return std::make_shared<Point>(e.get_center());
  }
  case Geometry::enum_multi_point: {
    Envelope_2D e;
    geometry->query_envelope(e);
    return std::make_shared<Point>(
        Operator_proximity_2D::local()->get_nearest_coordinate(*geometry, e.get_center(), false, false).get_coordinate());
  }
  case Geometry::enum_polyline:
    return std::make_shared<Point>(polyline_label_point(static_cast<const Polyline&>(*geometry)));
  case Geometry::enum_polygon:
    return std::make_shared<Point>(polygon_label_point_(static_cast<const Polygon&>(*geometry)));
  default:
    throw_invalid_argument_exception("geometry is not supported");
  }
}

std::vector<double> Operator_label_point_local::probe_fractions(int candidate)
{
  std::vector<double> f;
  if (candidate == 1 || candidate == 3) {
    double x = candidate == 1 ? 0.25 : 0.75;
    const double step = candidate == 1 ? -0.01 : 0.01;
    for (int k = 0; k < 15; ++k, x += step)
      f.push_back(x);
    return f;
  }
  // Outwards from the middle, alternating sides. The offset is accumulated
  // in doubles so that the 21st fraction falls just below 0.3 and ends the
  // search at 20 tries.
  double offset = 0.0;
  f.push_back(0.5);
  for (int k = 1;; ++k) {
    offset += 0.01;
    const double x = k % 2 == 1 ? 0.5 + offset : 0.5 - offset;
    if (x < 0.3 || x > 0.7)
      break;
    f.push_back(x);
  }
  return f;
}

Point_2D Operator_label_point_local::calculate_centroid_of_ring(const Polygon& polygon, int path, double tolerance)
{
  const int start = polygon.get_path_start(path), end = polygon.get_path_end(path);
  const Point_2D p0 = polygon.get_xy(start);
  double sw = 0.0, sx = 0.0, sy = 0.0;
  for (int i = start + 1; i < end; ++i) {
    const Point_2D a = polygon.get_xy(i) - p0;
    const Point_2D b = i + 1 < end ? polygon.get_xy(i + 1) - p0 : Point_2D(0, 0);
    const double w = b.x * a.y - a.x * b.y;
    sw += w;
    sx += (a.x + b.x) * w;
    sy += (a.y + b.y) * w;
  }
  if (std::fabs(sw) <= 2.0 * tolerance * tolerance)
    return Point_2D(nan_value, nan_value);
  return p0 + Point_2D(sx, sy) * (1.0 / (3.0 * sw));
}

Point_2D Operator_label_point_local::calculate_paracentroid(const Polygon& polygon, double x, double tolerance)
{
  Envelope_2D e;
  polygon.query_envelope(e);
  const Line probe(Point_2D(x, e.ymin - 1.0), Point_2D(x, e.ymax + 1.0));
  double y1 = largest, y2 = largest;
  std::vector<Point_2D> points(9);
  Envelope_2D se;
  Multi_path::Segment_iterator it = polygon.query_segment_iterator();
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      s->query_envelope(se);
      Point_2D a = probe.get_start_xy(), b = probe.get_end_xy();
      if (se.clip_line(a, b) == 0)
        continue;
      if (probe.intersect_(*s, &points, nullptr, nullptr, tolerance) != 1)
        continue;
      const double y = points[0].y;
      // Keep the two lowest crossings.
      if (y < y1 || y < y2) {
        if (y1 > y2)
          y1 = y;
        else
          y2 = y;
      }
    }
  }
  return Point_2D(x, (y1 + y2) * 0.5);
}

Point_2D Operator_label_point_local::polygon_label_point_(const Polygon& input)
{
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(nullptr, input, true);
  // The probes cut lines only: curves are flattened within the tolerance.
  std::shared_ptr<Geometry> flat;
  const Polygon* polygon = &input;
  if (input.has_non_linear_segments()) {
    flat = Operator_densify::local()->execute(std::shared_ptr<Geometry>(input.clone()), 0.0, tolerance, 0.0, nullptr);
    polygon = static_cast<const Polygon*>(flat.get());
  }
  Envelope_2D e;
  e.set_empty();
  for (int i = polygon->get_path_start(0); i < polygon->get_path_end(0); ++i)
    e.merge(polygon->get_xy(i));
  const Point_2D g = calculate_centroid_of_ring(*polygon, 0, tolerance);
  if (std::isnan(g.x))
    return e.get_center();
  if (polygon->get_point_count() < 4)
    return g;

  struct Candidate {
    Point_2D point;
    double depth;
    double sqr_to_centroid;
    int id;
  };
  std::vector<Candidate> candidates;
  const auto proximity = Operator_proximity_2D::local();
  const bool centroid_inside = proximity->get_nearest_coordinate(*polygon, g, true, false).get_distance() == 0.0;
  if (centroid_inside)
    candidates.push_back({g, boundary_distance(*polygon, g), 0.0, 0});
  for (int c = 1; c <= 3; ++c) {
    Point_2D best(nan_value, nan_value);
    double best_depth = -1.0;
    for (const double f : probe_fractions(c)) {
      const Point_2D q = calculate_paracentroid(*polygon, e.xmin + f * (e.xmax - e.xmin), tolerance);
      const double d = boundary_distance(*polygon, q);
      if (d > tolerance && Polygon_utils::is_point_in_polygon_2D(*polygon, q, tolerance) == 1) {
        best = q;
        best_depth = d;
        break;
      }
      if (d > best_depth) {
        best_depth = d;
        best = q;
      }
    }
    candidates.push_back({best, best_depth, Point_2D::sqr_distance(best, g), c});
  }
  // Nearer the centroid first; equal values keep their order.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (std::size_t j = 0; j + 1 < candidates.size() - i; ++j)
      if (candidates[j].sqr_to_centroid > candidates[j + 1].sqr_to_centroid)
        std::swap(candidates[j], candidates[j + 1]);
  static const double weights[4] = {2.0, 1.66666666, 1.33333333, 1.0};
  const int first_position = centroid_inside ? 0 : 1;
  double best_score = 0.0;
  int winner = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const double score = candidates[i].depth * weights[first_position + i];
    if (score > best_score) {
      best_score = score;
      winner = static_cast<int>(i);
    }
  }
  if (winner >= 0)
    return candidates[winner].point;
  const int fallback = centroid_inside ? 0 : 1;
  for (const Candidate& c : candidates)
    if (c.id == fallback)
      return c.point;
  return g;
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
