// The readers of the toolkit's JSON, written once against the pull
// interface so that text and parsed trees take the same path. Each reader
// starts on the first token of its value and leaves the iterator on its
// last.
#pragma once

#include "common/json_iterator.h"
#include "geometry/geometry.h"
#include "geometry/map_geometry.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Composite_geographic_transformation;
class Geographic_transformation;
class Projection_transformation;

class Operator_import_from_JSON_helper {
public:
  using JSON_iterator = Common::JSON_iterator;

  // null and "NaN" give NaN; anything else goes to current_double_value.
  static double read_double(JSON_iterator& it);

  static std::shared_ptr<Geometry>
  import_geometry_from_JSON(int flags, Geometry::Geometry_type type, JSON_iterator& it);
  static void import_map_geometry_from_JSON(Geometry::Geometry_type type, int flags,
                                            JSON_iterator& it, std::shared_ptr<Geometry>& geometry,
                                            std::shared_ptr<Spatial_reference>& sr,
                                            bool read_geometry, bool read_sr);

  static std::shared_ptr<Spatial_reference> import_from_JSON_spatial_reference(JSON_iterator& it);
  static std::shared_ptr<Geographic_transformation>
  import_from_JSON_geographic_transformation(JSON_iterator& it);
  // Null for a null value; an array gives a chain of the steps that could
  // be made.
  static std::shared_ptr<Composite_geographic_transformation>
  import_from_JSON_composite_geographic_transformation(JSON_iterator& it);
  static std::shared_ptr<Projection_transformation>
  import_from_JSON_projection_transformation(JSON_iterator& it);
};

} // namespace Geometry
} // namespace Wexo_ostrel
