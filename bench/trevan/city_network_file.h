// The generated city network in a new geodatabase, shared by the route
// solving benchmarks.
#pragma once

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transportation_network.h"
#include "transportation_network_city.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace trevan_bench {

namespace gdb = Wexo_ostrel::Geodatabase;
using Definition = gdb::Transportation_network_definition;

// The city with a number of double parameters (P0, P1, ...) on its cost
// attributes and the directions settings given, in a new geodatabase
// removed at exit.
class City_file {
public:
  explicit City_file(int parameter_count, const Definition::Directions& directions = {})
  {
    // mkdtemp writes the folder's real name over the six X's in place, so the pattern has to be a
    // string that can be changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "trevan_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    path_ = (folder_ / "city.geodatabase").string();
    db_ = gdb::create_database(path_);
    // Each table is made first and then entered in the catalog under its own name.
    for (const gdb::Table_definition& table : network_test::city_tables()) {
      gdb::create_table_basic(db_, table);
      db_->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, table.get_name()},
                                              table, nullptr);
    }
    // Raised before use, so the zones get ids 1 to 4 in the order of the list: Eastern 1, Central
    // 2, Pacific 3, Mountain 4.
    int zone = 0;
    for (const char* name : {"Eastern Standard Time", "Central Standard Time",
                             "Pacific Standard Time", "Mountain Standard Time"})
      db_->execute_sql_("insert into TimeZones values (" + std::to_string(++zone) + ", '" + name +
                        "')");
    const Definition city = network_test::city_definition();
    // Filled afresh from the city's definition, part by part, so that the cost attributes can take
    // parameters on the way.
    Definition definition;
    definition.set_name(city.get_name());
    for (const auto& source : city.get_sources())
      definition.add_source(source);
    // Taken by value: the parameters go to this copy before it is added. With a count of 2 a cost
    // attribute gains P0 and P1, each holding 1.0; with 0 the attributes stay as the city has
    // them.
    for (Definition::Attribute attribute : city.get_attributes()) {
      if (attribute.type == Definition::Attribute_type::cost)
        for (int p = 0; p < parameter_count; ++p)
          attribute.parameters.push_back(
              {"P" + std::to_string(p), 0, Definition::Attribute_value::of_double(1.0)});
      definition.add_attribute(attribute);
    }
    definition.set_time_zone_attribute_name(city.get_time_zone_attribute_name());
    definition.set_time_zone_table_name(city.get_time_zone_table_name());
    definition.set_directions(directions);
    // The index goes beside the database, under the definition's name, before the network is
    // opened over both.
    network_test::copy_city_index(GAVLIN_BENCH_TREVAN_TEST_DATA, folder_ / "city.tn",
                                  definition.get_name());
    network_ = std::make_shared<gdb::Transportation_network>(db_, definition);
  }
  // The network goes before the database and both before the folder, so that this object's hold on
  // the files ends before they are removed. The error code keeps remove_all from throwing out of
  // the destructor.
  ~City_file()
  {
    network_.reset();
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // The reference lives as long as this object. A caller's own copy of the pointer must not be
  // used after it, as the files are gone by then.
  const std::shared_ptr<gdb::Transportation_network>& network() const { return network_; }
  const std::shared_ptr<gdb::Database>& database() const { return db_; }
  const std::string& path() const { return path_; }

private:
  std::filesystem::path folder_;
  std::string path_;
  std::shared_ptr<gdb::Database> db_;
  std::shared_ptr<gdb::Transportation_network> network_;
};

} // namespace trevan_bench
