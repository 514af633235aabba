// How coordinates travel between two spatial references: back to the
// input's geographic system, through an optional chain of datum
// transformations, and forward into the output. create chooses the datum
// steps and caches the result; create_ex takes them from the caller.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/geographic_transformation.h"
#include "geometry/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Projection_transformation {
public:
  struct Extended_params {
    bool clip_to_input_horizon = true;
    bool clip_to_output_horizon = true;
  };

  virtual ~Projection_transformation() = default;
  virtual std::shared_ptr<Spatial_reference> get_input_SR() const = 0;
  virtual std::shared_ptr<Spatial_reference> get_output_SR() const = 0;
  // The frozen chain of datum steps, or null.
  virtual std::shared_ptr<Composite_geographic_transformation>
  get_geographic_transformations() const
  {
    return geog_trans_;
  }
  // Whether coordinates pass a datum step on their way: without one a
  // geographic input reaches the output's projection unchanged.
  bool has_datum_steps() const
  {
    const auto steps = get_geographic_transformations();
    return steps && steps->count() > 0;
  }
  virtual std::shared_ptr<Projection_transformation> get_inverse() const = 0;
  virtual bool is_identity() const = 0;
  virtual Extended_params get_extended_params() const = 0;
  bool equals(const Projection_transformation& other) const;

  // area: the area of interest in the input's coordinates; empty for none.
  static std::shared_ptr<Projection_transformation>
  create(const std::shared_ptr<Spatial_reference>& input,
         const std::shared_ptr<Spatial_reference>& output, Envelope_2D area = Envelope_2D());
  static std::shared_ptr<Projection_transformation>
  create_ex(const std::shared_ptr<Spatial_reference>& input,
            const std::shared_ptr<Spatial_reference>& output,
            const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
            const Extended_params* params);

protected:
  std::shared_ptr<Composite_geographic_transformation> geog_trans_;
};

} // namespace Geometry
} // namespace Wexo_ostrel
