// The convex hull operator (type 10102): the smallest convex geometry that
// holds a geometry or, merging, all geometries of a cursor.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_convex_hull : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_convex_hull; }
  static std::shared_ptr<Operator_convex_hull> local();
  static std::shared_ptr<Operator_convex_hull> from_engine(Operator_factory& factory);

  // merge: one hull of everything, as a polygon (empty for an empty
  // cursor); otherwise one hull per geometry. A null cursor raises
  // Invalid_argument_exception.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, bool merge,
          Progress_tracker* progress) const = 0;
  // A convex geometry comes back itself; a segment or two points as a
  // polyline, anything else as a clockwise polygon.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            Progress_tracker* progress) const = 0;
  // Counter-clockwise rings and rings with collinear or undecidable turns
  // are not convex.
  virtual bool is_convex(const Geometry& geometry, Progress_tracker* progress) const = 0;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
