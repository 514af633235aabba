// The local label point operator and its cursor.
#pragma once

#include "geometry/operators/operator_cursor.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/point_2d.h"

#include <array>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon;

class Operator_label_point_local final : public Operator_label_point {
public:
  explicit Operator_label_point_local(Operator_factory* factory) : Operator_label_point(factory) {}
  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& geometries,
                                           Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                    Progress_tracker* progress) const override;
  Point_2D execute_xy(const std::shared_ptr<Geometry>& geometry) const override;

  static std::shared_ptr<Geometry> label_point(const std::shared_ptr<Geometry>& geometry);
  // The x fractions a probe tries, in order, for candidates 1 to 3.
  static std::vector<double> probe_fractions(int candidate);
  static Point_2D calculate_centroid_of_ring(const Polygon& polygon, int path, double tolerance);
  static Point_2D calculate_paracentroid(const Polygon& polygon, double x, double tolerance);
  // Three probes' middles at once, as the method takes its candidates'
  // first probes: the points calculate_paracentroid gives one by one.
  static std::array<Point_2D, 3> calculate_first_paracentroids(const Polygon& polygon,
                                                               const std::array<double, 3>& xs,
                                                               double tolerance);
  // The first ring's centroid and the three first probes' middles, as the
  // method finds them for a polygon of one ring in the walk that reads its
  // edges; walked is false where that walk does not apply and the separate
  // walks gave them. Either way the points of calculate_centroid_of_ring
  // and calculate_first_paracentroids.
  struct First_answers {
    Point_2D centroid;
    std::array<Point_2D, 3> middles;
    bool walked;
  };
  static First_answers calculate_first_answers(const Polygon& polygon,
                                               const std::array<double, 3>& xs, double tolerance);
  // The distance from q to the nearest edge of the polygon (lines only), by
  // which the candidates are scored.
  static double distance_to_boundary(const Polygon& polygon, const Point_2D& q);
  // Where each point lies as the candidates are judged: 0 outside, 1 inside,
  // −1 on the boundary within the tolerance. Four points at a time, as the
  // method measures its first candidates, and any rest one by one.
  static std::vector<int> sides_of(const Polygon& polygon, const std::vector<Point_2D>& points,
                                   double tolerance);

  // The most vector lanes the walks take at a time (8, 4 or 2; the
  // processor's widest by default), for tests that run each narrower path
  // on a processor with the wider ones. Every width gives the same bits.
  static void limit_lanes(int lanes);

private:
  static Point_2D polygon_label_point_(const Polygon& polygon);
};

class OperatorLabelPointCursor final : public Operator_geometry_cursor {
public:
  OperatorLabelPointCursor(std::shared_ptr<Geometry_cursor> input, const Progress_tracker* progress)
      : Operator_geometry_cursor(std::move(input), progress)
  {
  }

protected:
  std::shared_ptr<Geometry> process_geometry(const std::shared_ptr<Geometry>& geometry) override
  {
    return Operator_label_point_local::label_point(geometry);
  }
};

} // namespace Geometry
} // namespace Wexo_ostrel
