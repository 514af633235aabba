// The local shape-preserving length operator.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_shape_preserving_length.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path;
class Spatial_reference;

class Operator_shape_preserving_length_local final : public Operator_shape_preserving_length {
public:
  explicit Operator_shape_preserving_length_local(Operator_factory* factory)
      : Operator_shape_preserving_length(factory)
  {
  }
  double execute(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr,
                 Progress_tracker* progress) const override;

  // The multipath restricted to the part of the map that has an image on
  // the spheroid, then measured.
  static double _ExecuteShapePreservingLength(const std::shared_ptr<Multi_path>& multi_path,
                                              const std::shared_ptr<Spatial_reference>& sr,
                                              const std::shared_ptr<Spatial_reference>& gcs,
                                              Progress_tracker* progress);
  // The extent with its y range replaced by the one between the poles'
  // map y values; a NaN pole (one the projection cannot place) leaves the
  // extent's own bound on its side.
  static Envelope_2D _PoleBand(Envelope_2D extent, double north, double south);
  // The bisection over every segment; each interval is split extra_levels
  // more times once its arcs agree.
  static double _ExecuteIterativeApproach(const Multi_path& multi_path,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          const std::shared_ptr<Spatial_reference>& gcs,
                                          int extra_levels, Progress_tracker* progress);
};

} // namespace Geometry
} // namespace Wexo_ostrel
