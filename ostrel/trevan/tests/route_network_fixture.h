// Shared by the route task tests: the generated town and city network
// datasets (index files in tests/data/network_index, made by the network
// writer) stored in a new geodatabase, and stops placed on them as the
// locator leaves located stops.
//
// Places used: street 20 is a two-way street with no restriction; street
// 1 is one-way along its digitized direction; avenue 2 is soft-restricted
// by AvoidAvenues (2.0); junction 50 is closed, junction 1 soft-restricted
// by AvoidAvenues, junction 2 free. In the city, junction 1 lies in the
// Eastern zone and junction 9 and street 8 in the Central zone.
#pragma once

#include "transportation_network_town.h"

#include "trevan/route_settings.h"
#include "trevan/route_task.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
// Failures show times as text.
inline void PrintTo(const Date_time& time, std::ostream* out)
{
  *out << time.to_string();
}
} // namespace Common
} // namespace Wexo_ostrel

namespace route_test {

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = gdb::Transportation_network_definition;
using network_test::Network;
using network_test::Schema;
using Wexo_ostrel::Common::Date_time;

constexpr std::int32_t avenues = 0;
constexpr std::int32_t streets = 1;
constexpr std::int32_t junctions = 2;

inline trevan::Stop located_stop(std::int32_t source, std::int64_t object_id, double position,
                                 bool right_side = true)
{
  trevan::Stop stop("stop", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
  stop.m_network_location = {source, object_id, position, right_side};
  stop.m_location_status = trevan::Location_status::located;
  return stop;
}

// "1970-01-01T08:00:00" and the like, as a time.
inline Date_time at(const std::string& text)
{
  return Date_time::from_string(text);
}

class Route_network_test : public network_test::City_test {
protected:
  // The town, under the definition given; not stored in the catalog, so
  // that any definition can be tried.
  std::shared_ptr<Network> open_town(const Definition& definition = network_test::town_definition())
  {
    copy_town_index(definition.get_name());
    return std::make_shared<Network>(db_, definition);
  }
  std::shared_ptr<Network> open_city_network(const Definition& definition)
  {
    copy_index(definition.get_name());
    return std::make_shared<Network>(db_, definition);
  }
  void copy_town_index(const std::string& name) { copy_committed_index("Town_ND", name); }
  // The 60 × 60 grid with turns the search oracles answered for.
  std::shared_ptr<Network> open_grid60()
  {
    copy_committed_index("Grid60_ND", "Grid60_ND");
    return std::make_shared<Network>(db_, network_test::turns_definition("Grid60_ND"));
  }
  // A committed network's index files under another network's name.
  void copy_committed_index(const std::string& from, const std::string& name)
  {
    for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                               "_edge_chains", "_source_data"})
      std::filesystem::copy_file(network_test::index_data(from + suffix),
                                 index_folder_ / (name + suffix),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // Settings that pass every check on the town: Minutes, two located
  // stops on a free street, defined spatial references.
  static trevan::Route_settings town_settings()
  {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_stops = {located_stop(streets, 20, 0.25), located_stop(streets, 20, 0.75)};
    settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    settings.m_output_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
    return settings;
  }
};

} // namespace route_test

namespace route_test {

// The town's definition with its attributes changed (flags, units,
// parameters; the weights the index stores stay those of the first
// eight), and its directions settings replaced.
inline Definition
town_variant(const std::function<void(std::vector<Definition::Attribute>&)>& change,
             const Definition::Directions& directions = {}, int spatial_reference_code = 0)
{
  const Definition town = network_test::town_definition();
  Definition definition;
  definition.set_name(town.get_name());
  for (const auto& source : town.get_sources())
    definition.add_source(source);
  std::vector<Definition::Attribute> attributes = town.get_attributes();
  change(attributes);
  for (const auto& attribute : attributes)
    definition.add_attribute(attribute);
  for (const auto& assignment : town.get_assignments())
    definition.add_assignment(assignment);
  definition.set_traffic_data(town.get_traffic_data());
  definition.set_directions(directions);
  definition.set_spatial_reference_code(spatial_reference_code);
  return definition;
}

inline Definition::Attribute& attribute_named(std::vector<Definition::Attribute>& attributes,
                                              const std::string& name)
{
  for (auto& attribute : attributes)
    if (attribute.name == name)
      return attribute;
  throw std::logic_error("no attribute " + name);
}

} // namespace route_test
