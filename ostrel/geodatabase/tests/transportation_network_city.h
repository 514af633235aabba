// The city network as a geodatabase stores it, shared by the network
// dataset tests and the benchmark: its catalog definition, the tables it
// names (three sources, a time-zone table and a traffic profiles table of
// 48 slices of 15 minutes from 07:00 between two fields that are not
// slices), and where its index files come from
// (tests/tools/network_index_writer.py city).
#pragma once

#include "geodatabase/table_definition.h"
#include "geodatabase/transportation_network_definition.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace network_test {

namespace gdb = Wexo_ostrel::Geodatabase;
using Definition = gdb::Transportation_network_definition;

constexpr int slice_count = 48;

inline std::string slice_field(int k)
{
  const int minutes = 7 * 60 + 15 * k;
  char name[32];
  std::snprintf(name, sizeof name, "SpeedFactor_%02d%02d", minutes / 60, minutes % 60);
  return name;
}

// The sources, then TimeZones and DailyProfiles.
inline std::vector<gdb::Table_definition> city_tables()
{
  const auto table = [](const std::string& name) {
    gdb::Table_definition definition;
    definition.set_name(name);
    definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    return definition;
  };
  std::vector<gdb::Table_definition> tables;
  for (const char* name : {"Avenues", "Streets", "City_ND_Junctions"})
    tables.push_back(table(name));
  gdb::Table_definition zones = table("TimeZones");
  zones.add_field(gdb::Field_definition("MSTIMEZONE", gdb::Value_type::text,
                                        gdb::Field_definition::nullable, 64),
                  gdb::Create_option::fail_existing);
  tables.push_back(zones);
  gdb::Table_definition profiles = table("DailyProfiles");
  const auto add_double = [&](const std::string& name) {
    profiles.add_field(
        gdb::Field_definition(name, gdb::Value_type::float64, gdb::Field_definition::nullable, 0),
        gdb::Create_option::fail_existing);
  };
  add_double("Weekday");
  for (int k = 0; k < slice_count; ++k)
    add_double(slice_field(k));
  add_double("Remainder");
  tables.push_back(profiles);
  return tables;
}

// The city as its catalog item describes it; the sources in the order the
// stored document lists them (edge sources, then junctions), which is the
// order of the index's sources.
inline Definition city_definition(const std::string& name = "City_ND")
{
  Definition definition;
  definition.set_name(name);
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
  // Found without regard to letter case.
  traffic.first_time_slice_field_name = "speedfactor_0700";
  traffic.last_time_slice_field_name = "SPEEDFACTOR_1845";
  definition.set_traffic_data(traffic);
  return definition;
}

// The city's index files, named for the network given, in the folder.
inline void copy_city_index(const std::string& data_folder, const std::filesystem::path& folder,
                            const std::string& name)
{
  std::filesystem::create_directories(folder);
  for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                             "_edge_chains", "_source_data"})
    std::filesystem::copy_file(data_folder + "/network_index/City_ND" + suffix,
                               folder / (name + suffix),
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace network_test
