// Writes geometries, spatial references and transformations as the
// toolkit's JSON (type 10405).
#pragma once

#include "geometry/operator.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;
class Composite_geographic_transformation;
class Projection_transformation;

class Operator_export_to_JSON : public Operator {
public:
  // Flag bits: 1 adds "wkt" beside IDs, 2 leaves Z out, 4 leaves M out;
  // bits 13..15 take that many digits off the 17 significant ones.
  enum Flags : int { export_wkt = 1, export_strip_zs = 2, export_strip_ms = 4 };

  Operator_type get_operator_type() const override { return Type_export_to_JSON; }

  // Replaces out with the text; either pointer may be null.
  virtual void execute(int flags, const Geometry* geometry, const Spatial_reference* sr,
                       std::string& out, Progress_tracker* progress) const = 0;
  virtual std::string execute(int flags, const Geometry* geometry, const Spatial_reference* sr,
                              Progress_tracker* progress) const = 0;
  virtual std::string export_spatial_reference(int flags, const Spatial_reference& sr,
                                               Progress_tracker* progress) const = 0;
  virtual std::string export_projection_transformation(int flags,
                                                       const Projection_transformation& pt,
                                                       Progress_tracker* progress) const = 0;
  // An empty chain has no text of its own: the JSON writer refuses it.
  virtual std::string
  export_composite_geographic_transformation(int flags,
                                             const Composite_geographic_transformation& gt,
                                             Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_export_to_JSON> local();
  static std::shared_ptr<Operator_export_to_JSON> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
