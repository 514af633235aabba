// The cut operator (type 10005): a polyline or polygon cut by a polyline
// into what lies left of it, what lies right of it, the pieces whose side
// cannot be told, and what the cutter leaves uncut.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polyline;
class Progress_tracker;
class Spatial_reference;

class Operator_cut : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_cut; }

  // The results, all computed before the cursor is returned: the left part,
  // the right part (both present whenever anything is cut, one possibly
  // empty), each piece without a side, then the uncut rest. Nothing when
  // the cutter does not cut or the cuttee is neither a polyline nor a
  // polygon. With consider_touch, places where the cutter touches the
  // cuttee of a polyline cut it as well. The cursor's geometry id is 0.
  virtual std::shared_ptr<Geometry_cursor> execute(bool consider_touch, const Geometry& cuttee,
                                                   const Polyline& cutter,
                                                   const std::shared_ptr<Spatial_reference>& sr,
                                                   Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_cut> local();
  static std::shared_ptr<Operator_cut> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
