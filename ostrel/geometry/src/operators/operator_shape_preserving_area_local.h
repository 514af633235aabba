// The local shape-preserving area operator. The map's straight edges are
// densified so finely that each stretch stands for its own curve, the
// polygon is cut into latitude bands (and, where the world wraps around,
// into strips) and each cell is measured in an equal-area system chosen
// for it. Seven fixed equal-area systems are shared between calls.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_shape_preserving_area.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon;
class Projection_transformation;

class Operator_shape_preserving_area_local final : public Operator_shape_preserving_area {
public:
  explicit Operator_shape_preserving_area_local(Operator_factory* factory)
      : Operator_shape_preserving_area(factory)
  {
  }
  double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                 Progress_tracker* progress) const override;

  using Sr = std::shared_ptr<Spatial_reference>;
  using Transformation = std::shared_ptr<Projection_transformation>;
  using Polygon_ptr = std::shared_ptr<Polygon>;

  // The equal-area system for a cell (envelope in the GCS's units): one of
  // the fixed systems when one covers it, else one built for it.
  static Sr get_equal_area_PCS_instance_(const Sr& gcs, const Envelope_2D& envelope,
                                         bool pannable_case);
  // The fixed system for the envelope, or empty when none covers it; slot
  // receives the slot used (-1 for none).
  static Sr get_equal_area_pcs_fixed_(const Sr& gcs, const Envelope_2D& envelope,
                                      bool pannable_case, int* slot = nullptr);
  // Moves the polygon in x into the pannable extent (shrunk a little) when
  // one move can; false when it does not fit.
  static bool normalizeX_pannable_(Polygon& polygon, const Spatial_reference& sr);
  // (step in the input's units, number of steps along the boundary).
  static std::pair<double, double> calc_densification_(const Polygon& polygon, const Sr& sr,
                                                       Progress_tracker* progress);

  static constexpr int fixed_slot_count = 7;

private:
  static double execute_non_pannable_(const Polygon_ptr& polygon, const Sr& sr, const Sr& gcs,
                                      const Transformation& to_gcs, Progress_tracker* progress);
  static double execute_non_pannable_helper_(const Polygon_ptr& polygon, double step, const Sr& gcs,
                                             const Transformation& to_gcs,
                                             Progress_tracker* progress);
  static double execute_non_pannable_helper2_(const Polygon_ptr& gcs_polygon,
                                              const Envelope_2D& band, const Sr& gcs,
                                              Progress_tracker* progress);
  static double execute_pannable_(const Polygon_ptr& polygon, const Sr& sr, const Sr& gcs,
                                  const Transformation& to_gcs, Progress_tracker* progress);
  static double calculate_pannable_sub_area_(const Polygon_ptr& polygon, const Envelope_2D& cell,
                                             const Sr& sr, const Sr& gcs,
                                             const Transformation& to_gcs,
                                             Progress_tracker* progress);
  static double calculate_pannable_sub_area_densify_(const Polygon_ptr& polygon,
                                                     const Envelope_2D& cell, const Sr& sr,
                                                     const Sr& gcs, const Transformation& to_gcs,
                                                     Progress_tracker* progress);
  static double calculate_pannable_sub_area_densify_helper_(const Polygon_ptr& polygon,
                                                            const Sr& sr, const Sr& gcs,
                                                            const Transformation& to_gcs,
                                                            Progress_tracker* progress);
  static double execute_pannable_densify_helper_(const Polygon_ptr& polygon, double step,
                                                 const Sr& gcs, const Transformation& to_gcs,
                                                 Progress_tracker* progress);
  static double execute_iterative_approach_pannable_(const Polygon_ptr& polygon, const Sr& sr,
                                                     const Sr& gcs, const Transformation& to_gcs,
                                                     Progress_tracker* progress);

  static std::mutex st_crisec;
};

} // namespace Geometry
} // namespace Wexo_ostrel
