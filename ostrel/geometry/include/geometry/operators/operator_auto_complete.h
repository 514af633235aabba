// The auto-complete operator (type 10008): the new polygons that polylines
// drawn against existing polygons close off outside them.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_auto_complete : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_auto_complete; }

  // Each face that the polylines enclose outside all polygons, as one
  // polygon with its holes. Nothing is read before the first next(), which
  // does all the work; a failure there is reported again by every later
  // call instead of being retried on half-read inputs.
  virtual std::shared_ptr<Geometry_cursor>
  execute(const std::shared_ptr<Geometry_cursor>& polygons,
          const std::shared_ptr<Geometry_cursor>& polylines,
          const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_auto_complete> local();
  static std::shared_ptr<Operator_auto_complete> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
