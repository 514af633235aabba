// The reader operator of the toolkit's JSON.
#pragma once

#include "geometry/operators/operator_import_from_json.h"

namespace Wexo_ostrel {
namespace Geometry {

// Adds no fields to its base, and the methods below are const; each call keeps its reading state
// in the iterator, either the caller's or one made for that call. Every kind of result can be read
// from an iterator or a tree, while text is accepted for map geometries only.
class Operator_import_from_JSON_local final : public Operator_import_from_JSON {
public:
  explicit Operator_import_from_JSON_local(Operator_factory* factory)
      : Operator_import_from_JSON(factory)
  {
  }

  // Text must begin with an object; otherwise the call throws an invalid argument exception.
  std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                        const std::string& text,
                                        Progress_tracker* progress) const override;
  // Moves the caller's iterator, which must already be on the object's start token.
  std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                        Common::JSON_iterator& it,
                                        Progress_tracker* progress) const override;
  // Leaves the tree unchanged and needs it only during the call. Null means that neither a
  // geometry nor a spatial reference was found.
  std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                        const Common::JSON_object& tree,
                                        Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> import_geometry(int flags, Geometry::Geometry_type type,
                                            Common::JSON_iterator& it,
                                            Progress_tracker* progress) const override;
  std::shared_ptr<Geometry> import_geometry(int flags, Geometry::Geometry_type type,
                                            const Common::JSON_object& tree,
                                            Progress_tracker* progress) const override;
  std::shared_ptr<Spatial_reference>
  import_spatial_reference(Common::JSON_iterator& it, Progress_tracker* progress) const override;
  std::shared_ptr<Spatial_reference>
  import_spatial_reference(const Common::JSON_object& tree,
                           Progress_tracker* progress) const override;
  std::shared_ptr<Projection_transformation>
  import_projection_transformation(Common::JSON_iterator& it,
                                   Progress_tracker* progress) const override;
  std::shared_ptr<Projection_transformation>
  import_projection_transformation(const Common::JSON_object& tree,
                                   Progress_tracker* progress) const override;
  // The one iterator overload here that does not insist on an object's start: null and array
  // values go to the reader as well.
  std::shared_ptr<Composite_geographic_transformation>
  import_composite_geographic_transformation(Common::JSON_iterator& it,
                                             Progress_tracker* progress) const override;
  std::shared_ptr<Composite_geographic_transformation>
  import_composite_geographic_transformation(const Common::JSON_object& tree,
                                             Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
