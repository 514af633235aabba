// Shared by the network dataset tests: a real geodatabase file made by the
// creation path, with the city's source tables, its time-zone table and a
// traffic profiles table, the city network stored in its catalog, and the
// city's index files (tests/tools/network_index_writer.py city) copied
// beside it into "<name>.tn", where a network's index files live.
#pragma once

#include "catalog_fixture.h"
#include "network_index_fixture.h"
#include "transportation_network_city.h"

#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_definition.h"

#include "common/json_value.h"
#include "test_data_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace network_test {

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
const std::vector<std::pair<long long, std::string>> city_zones = {{1, "Eastern Standard Time"},
                                                                   {2, "Central Standard Time"},
                                                                   {3, "Pacific Standard Time"},
                                                                   {4, "Atlantis Standard Time"}};

class City_test : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    Catalog_test::SetUp();
    for (const gdb::Table_definition& table : city_tables())
      register_table(table);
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
    std::string quoted;
    for (char c : name)
      quoted += c == '\'' ? std::string("''") : std::string(1, c);
    db_->execute_sql_("insert into TimeZones (OBJECTID, MSTIMEZONE) values (" +
                      std::to_string(object_id) + ", '" + quoted + "')");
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
    copy_city_index(GAVLIN_TEST_DATA_DIR, index_folder_, name);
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
