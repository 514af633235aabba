// Shared by the network dataset tests: a real geodatabase file made by the
// creation path, with the city's source tables, its time-zone table and a
// traffic profiles table, the city network stored in its catalog, and the
// city's index files (tests/tools/network_index_writer.py city) copied
// beside it into "<name>.tn", where a network's index files live.
#pragma once

#include "catalog_fixture.h"
#include "network_index_fixture.h"

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_definition.h"

#include "common/json_value.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace network_test {

namespace gdb = Wexo_ostrel::Geodatabase;
using Definition = gdb::Transportation_network_definition;
using Network = gdb::Transportation_network;
using Schema = gdb::Details::Transportation_network_schema;
using network_index_test::expect_failure;

inline std::string index_data(const std::string& file)
{
  return std::string(GAVLIN_TEST_DATA_DIR) + "/network_index/" + file;
}

// The writer's description of the city.
inline std::shared_ptr<Wexo_ostrel::Common::JSON_object> city_description()
{
  std::ifstream in(index_data("City_ND.json"));
  std::stringstream text;
  text << in.rdbuf();
  return std::make_shared<Wexo_ostrel::Common::JSON_object>(text.str());
}

// The zones of the city's time-zone table by object id; 4 is a name no
// table lists.
const std::vector<std::pair<long long, std::string>> city_zones = {
    {1, "Eastern Standard Time"},
    {2, "Central Standard Time"},
    {3, "Pacific Standard Time"},
    {4, "Atlantis Standard Time"}};

// The profiles table: 48 slices of 15 minutes from 07:00, between two
// fields that are not slices.
constexpr int slice_count = 48;
inline std::string slice_field(int k)
{
  const int minutes = 7 * 60 + 15 * k;
  char name[32];
  std::snprintf(name, sizeof name, "SpeedFactor_%02d%02d", minutes / 60, minutes % 60);
  return name;
}

class City_test : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    Catalog_test::SetUp();
    for (const char* name : {"Avenues", "Streets", "City_ND_Junctions"})
      register_table(catalog_test::table(name, true));
    gdb::Table_definition zones;
    zones.set_name("TimeZones");
    zones.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                    gdb::Create_option::fail_existing);
    zones.add_field(gdb::Field_definition("MSTIMEZONE", gdb::Value_type::text,
                                          gdb::Field_definition::nullable, 64),
                    gdb::Create_option::fail_existing);
    register_table(zones);
    gdb::Table_definition profiles;
    profiles.set_name("DailyProfiles");
    profiles.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                       gdb::Create_option::fail_existing);
    const auto add_double = [&](const std::string& name) {
      profiles.add_field(
          gdb::Field_definition(name, gdb::Value_type::float64, gdb::Field_definition::nullable, 0),
          gdb::Create_option::fail_existing);
    };
    add_double("Weekday");
    for (int k = 0; k < slice_count; ++k)
      add_double(slice_field(k));
    add_double("Remainder");
    register_table(profiles);
    for (const auto& zone : city_zones)
      add_zone(zone.first, zone.second);
    // Profile p slows slice k by 1 + (p + k) / 8 (speeds stored as
    // fractions of the free-flow speed).
    for (int p = 1; p <= 3; ++p) {
      std::vector<double> speeds;
      for (int k = 0; k < slice_count; ++k)
        speeds.push_back(1.0 / (1.0 + (p + k) / 8.0));
      add_profile(p, speeds);
    }
    index_folder_ = folder_ / "catalog.tn";
    copy_index("City_ND");
  }

  void add_zone(long long object_id, const std::string& name)
  {
    db_->execute_sql_("insert into TimeZones (OBJECTID, MSTIMEZONE) values (" +
                      std::to_string(object_id) + ", '" + name + "')");
  }
  void add_profile(long long object_id, const std::vector<double>& speeds)
  {
    std::string columns = "OBJECTID, Weekday, Remainder";
    std::string values = std::to_string(object_id) + ", 99, 99";
    for (std::size_t k = 0; k < speeds.size(); ++k) {
      columns += ", " + slice_field(static_cast<int>(k));
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", speeds[k]);
      values += std::string(", ") + number;
    }
    db_->execute_sql_("insert into DailyProfiles (" + columns + ") values (" + values + ")");
  }

  // The city's index files under the network name given.
  void copy_index(const std::string& name)
  {
    std::filesystem::create_directories(index_folder_);
    for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                               "_edge_chains", "_source_data"})
      std::filesystem::copy_file(index_data(std::string("City_ND") + suffix),
                                 index_folder_ / (name + suffix),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // The city as its catalog item describes it.
  static Definition city_definition(const std::string& name = "City_ND")
  {
    Definition definition;
    definition.set_name(name);
    // In the order the stored document lists them: edge sources, then
    // junctions.
    definition.add_source({"Avenues", Definition::Element_type::edge, true});
    definition.add_source({"Streets", Definition::Element_type::edge, true});
    definition.add_source({"City_ND_Junctions", Definition::Element_type::junction, true});
    Definition::Attribute minutes;
    minutes.name = "Minutes";
    minutes.type = Definition::Attribute_type::cost;
    minutes.value_type = Definition::Attribute_value_type::float64;
    minutes.units = Definition::Attribute_units::minutes;
    definition.add_attribute(minutes);
    Definition::Attribute zone;
    zone.name = "TimeZoneID";
    zone.type = Definition::Attribute_type::descriptor;
    zone.value_type = Definition::Attribute_value_type::integer;
    definition.add_attribute(zone);
    definition.set_time_zone_attribute_name("TimeZoneID");
    definition.set_time_zone_table_name("TimeZones");
    Definition::Traffic_data traffic;
    traffic.profiles_table_name = "DailyProfiles";
    traffic.time_slice_duration_minutes = 15;
    traffic.first_time_slice_start_minutes = 7 * 60;
    traffic.first_time_slice_field_name = "speedfactor_0700";
    traffic.last_time_slice_field_name = "SPEEDFACTOR_1845";
    definition.set_traffic_data(traffic);
    return definition;
  }

  void store(const Definition& definition)
  {
    catalog().create_item({gdb::Item_type::network_dataset_item_type, definition.get_name()},
                          definition, nullptr);
  }
  std::shared_ptr<Network> open_city(const Definition& definition = city_definition())
  {
    store(definition);
    return Schema::open(db_, definition.get_name());
  }

  std::filesystem::path index_folder_;
};

} // namespace network_test
