// The planar distance operator (type 10100): the 2D distance between two
// geometries and, on request, the closest point on each.
#pragma once

#include "geometry/operator.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_distance : public Operator {
public:
  // A closest point: for a segment its start vertex and parameter, for a
  // point of a multipoint its index and 0, and index -1 with a NaN
  // parameter when containment answered.
  struct Output {
    Point_2D point;
    int index = -1;
    double t = 0.0;
  };
  static Output output(const Point_2D& point, int index, double t) { return {point, index, t}; }

  Operator_type get_operator_type() const override { return Type_distance; }
  static std::shared_ptr<Operator_distance> local();
  static std::shared_ptr<Operator_distance> from_engine(Operator_factory& factory);

  // NaN for an empty geometry.
  virtual double execute(const Geometry& a, const Geometry& b, Progress_tracker* progress) const;
  // Only pairs strictly closer than max_distance count (NaN: no limit);
  // otherwise NaN, with the outputs untouched.
  virtual double execute(const Geometry& a, const Geometry& b, Progress_tracker* progress,
                         Output* out_a, Output* out_b, double max_distance) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
