// GeoJSON geometry objects with their "crs": the writer (type 10411) and
// the reader (type 10410), with the OGC export and import flags.
#pragma once

#include "geometry/map_geometry.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_wkt.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_iterator;
class JSON_writer;
} // namespace Common
namespace Geometry {

class Progress_tracker;

class Operator_export_to_GeoJSON : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_export_to_GeoJSON; }
  // A spatial reference whose latest ID lies outside 1024..32767 has no
  // "EPSG:" name: Not_implemented_exception. m without z: Invalid_call.
  virtual void execute(int flags, const Geometry& geometry, const Spatial_reference* sr,
                       std::string& out, Progress_tracker* progress) const = 0;
  virtual std::string execute(int flags, const Geometry& geometry, const Spatial_reference* sr,
                              Progress_tracker* progress) const = 0;
  // One object value at the writer's current position.
  virtual void execute(int flags, const Geometry& geometry, const Spatial_reference* sr,
                       Common::JSON_writer& w, Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_export_to_GeoJSON> local();
  static std::shared_ptr<Operator_export_to_GeoJSON> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

class Operator_import_from_GeoJSON : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_import_from_GeoJSON; }
  // Without "crs" or "crsURN" the spatial reference is 4326.
  virtual std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                                const std::string& text,
                                                Progress_tracker* progress) const = 0;
  virtual std::shared_ptr<Map_geometry> execute(int flags, Geometry::Geometry_type type,
                                                Common::JSON_iterator& it,
                                                Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_import_from_GeoJSON> local();
  static std::shared_ptr<Operator_import_from_GeoJSON> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
