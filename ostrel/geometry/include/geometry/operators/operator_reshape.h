// The reshape operator (type 10006): a polyline or polygon reshaped along a
// reshaping line.
#pragma once

#include "geometry/multi_path.h"
#include "geometry/operator.h"
#include "geometry/polyline.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

class Operator_reshape : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_reshape; }

  // Null when either input is empty or the line does not reshape the
  // geometry; Not_implemented_exception for a reshaping line of several paths.
  virtual std::shared_ptr<Multi_path> execute(const Multi_path& geometry, const Polyline& reshaper,
                                              const std::shared_ptr<Spatial_reference>& sr,
                                              Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_reshape> local();
  static std::shared_ptr<Operator_reshape> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
