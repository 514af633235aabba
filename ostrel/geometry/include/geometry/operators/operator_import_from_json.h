// Reads the toolkit's JSON of geometries, spatial references and
// transformations (type 10404), from text, from a token stream standing on
// the value's first token, or from a parsed tree.
#pragma once

#include "geometry/map_geometry.h"
#include "geometry/operator.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_iterator;
class JSON_object;
} // namespace Common
namespace Geometry {

class Progress_tracker;
class Composite_geographic_transformation;
class Projection_transformation;

class Operator_import_from_JSON : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_import_from_JSON; }

  // Type 0 reads any geometry; another type reads only its own members.
  // Null when the object gives neither a geometry nor a spatial reference.
  virtual std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                                const std::string& text,
                                                Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                                Common::JSON_iterator& it,
                                                Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                                const Common::JSON_object& tree,
                                                Progress_tracker* progress) const = 0;
  // The geometry alone; a "spatialReference" member is skipped.
  virtual std::shared_ptr<Geometry> import_geometry(int flags, Geometry::Geometry_type type,
                                                    Common::JSON_iterator& it,
                                                    Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Geometry> import_geometry(int flags, Geometry::Geometry_type type,
                                                    const Common::JSON_object& tree,
                                                    Progress_tracker* progress) const = 0;
  // Null results mean the object names nothing that can be made.
  virtual std::shared_ptr<Spatial_reference>
  import_spatial_reference(Common::JSON_iterator& it, Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Spatial_reference>
  import_spatial_reference(const Common::JSON_object& tree, Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Projection_transformation>
  import_projection_transformation(Common::JSON_iterator& it, Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Projection_transformation>
  import_projection_transformation(const Common::JSON_object& tree,
                                   Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Composite_geographic_transformation>
  import_composite_geographic_transformation(Common::JSON_iterator& it,
                                             Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Composite_geographic_transformation>
  import_composite_geographic_transformation(const Common::JSON_object& tree,
                                             Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_import_from_JSON> local();
  static std::shared_ptr<Operator_import_from_JSON> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
