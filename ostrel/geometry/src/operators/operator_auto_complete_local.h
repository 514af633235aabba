// The implementation of the auto-complete operator and its cursor.
#pragma once

#include "geometry/operators/operator_auto_complete.h"
#include "geometry/progress_tracker.h"

#include <exception>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_auto_complete_local final : public Operator_auto_complete {
public:
  explicit Operator_auto_complete_local(Operator_factory* factory) : Operator_auto_complete(factory)
  {
  }

  std::shared_ptr<Geometry_cursor> execute(const std::shared_ptr<Geometry_cursor>& polygons,
                                           const std::shared_ptr<Geometry_cursor>& polylines,
                                           const std::shared_ptr<Spatial_reference>& sr,
                                           Progress_tracker* progress) const override;
};

class Operator_auto_complete_cursor final : public Geometry_cursor {
public:
  // polygons is the union of the existing polygons.
  Operator_auto_complete_cursor(std::shared_ptr<Geometry_cursor> polygons,
                                std::shared_ptr<Geometry_cursor> polylines,
                                std::shared_ptr<Spatial_reference> sr, Progress_tracker* progress);

  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_result ? m_result->get_geometry_ID() : -1; }

private:
  void perform_operation();

  std::shared_ptr<Geometry_cursor> m_polygons;
  std::shared_ptr<Geometry_cursor> m_polylines;
  std::shared_ptr<Geometry_cursor> m_result;
  std::shared_ptr<Spatial_reference> m_sr;
  Progress_tracker m_progress;
  bool m_first_call = true;
  // The first call's failure, rethrown by every later call: the inputs it
  // read are consumed and cannot be read again.
  std::exception_ptr m_failure;
};

} // namespace Geometry
} // namespace Wexo_ostrel
