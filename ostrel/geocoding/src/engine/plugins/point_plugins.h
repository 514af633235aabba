// The generic plugins that make or move points: CreatePoint makes a
// candidate at a signed longitude and latitude, DirectedOffset moves
// candidates by a distance and bearing, and CalculatePolygonCentroid takes
// the centre of a geometry's extent.
//
// calculate never changes a plugin's members.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

class Candidate;

class Plugin_create_point final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Longitude sign ("W", "-", "E", "+" or blank), longitude, latitude sign
  // ("S", "-", "N", "+" or blank), latitude; a fifth value is not read.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

class Plugin_directed_offset final : public Plugin_method {
public:
  // "Locator.SpatialReference" decides between degrees on the standard
  // sphere and the projection's units.
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Distance, unit name, bearing (degrees clockwise from north), and a
  // candidate or an array of candidates. Sources need a point geometry.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

private:
  std::shared_ptr<Candidate> offset_candidate_(const std::shared_ptr<Candidate>& source,
                                               double distance, Unit_type unit,
                                               double bearing) const;

  bool geographic_ = true;
  double units_per_meter_ = 1.0;
};

class Plugin_calculate_polygon_centroid final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // A geometry; the point itself, or the centre of the extent, or empty.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
