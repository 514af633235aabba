// The implementations of the GeoJSON writer and reader.
#pragma once

#include "geometry/operators/operator_geojson.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares the final classes that write and read GeoJSON, each handing its factory to its base
// class. The writer's three execute overloads differ in where the result goes: a string given by
// the caller, a returned string or a JSON writer.
class Operator_export_to_GeoJSON_local final : public Operator_export_to_GeoJSON {
public:
  explicit Operator_export_to_GeoJSON_local(Operator_factory* factory)
      : Operator_export_to_GeoJSON(factory)
  {
  }
  void execute(int flags, const Geometry& geometry, const Spatial_reference* sr, std::string& out,
               Progress_tracker* progress) const override;
  std::string execute(int flags, const Geometry& geometry, const Spatial_reference* sr,
                      Progress_tracker* progress) const override;
  void execute(int flags, const Geometry& geometry, const Spatial_reference* sr,
               Common::JSON_writer& w, Progress_tracker* progress) const override;
};

// Both overloads share one reading path, because the text form opens a parser and calls the
// iterator form.
class Operator_import_from_GeoJSON_local final : public Operator_import_from_GeoJSON {
public:
  explicit Operator_import_from_GeoJSON_local(Operator_factory* factory)
      : Operator_import_from_GeoJSON(factory)
  {
  }
  std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                        const std::string& text,
                                        Progress_tracker* progress) const override;
  // The iterator must already stand on the object's opening token; on success it is left on the
  // matching end.
  std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                        Common::JSON_iterator& it,
                                        Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
