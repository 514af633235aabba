// The interface shape of the operators that take each geometry of one
// cursor together with the first geometry of a second cursor (difference,
// symmetric difference).
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Spatial_reference;

template <class C, Operator::Operator_type T>
class Operator_pairwise : public Operator_with_accessors<C, T> {
public:
  // One result per input, with its ID; only the first geometry of second
  // is used, and a null second cursor makes a cursor that yields nothing.
  virtual std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& inputs,
                                                   const std::shared_ptr<Geometry_cursor>& second,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* tracker) const = 0;
  virtual std::shared_ptr<Geometry> execute(const std::shared_ptr<Geometry>& a,
                                            const std::shared_ptr<Geometry>& b,
                                            const std::shared_ptr<Spatial_reference>& sr,
                                            Progress_tracker* tracker) const
  {
    return execute(std::make_shared<Simple_geometry_cursor>(a),
                   std::make_shared<Simple_geometry_cursor>(b), sr, tracker)
        ->next();
  }

protected:
  using Operator_with_accessors<C, T>::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
