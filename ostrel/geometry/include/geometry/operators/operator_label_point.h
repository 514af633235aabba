// The label point operator (type 10203): one point per geometry where a
// label or marker can go, well inside a polygon.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"
#include "geometry/point_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_label_point : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_label_point; }
  static std::shared_ptr<Operator_label_point> local();
  static std::shared_ptr<Operator_label_point> from_engine(Operator_factory& factory);

  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& geometries, Progress_tracker* progress) const = 0;
  // A null geometry raises "null pointer is not allowed", a lone segment
  // "geometry is not supported"; a Point comes back itself.
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& geometry,
                                            Progress_tracker* progress) const = 0;
  // The point execute gives, as coordinates: NaN where it gives an empty
  // point. The renderer centres a marker on every polygon it draws and
  // needs no Point made for each.
  virtual Point_2D execute_xy(const std::shared_ptr<Geometry>& geometry) const;

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
