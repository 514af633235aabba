// A network of three sources (lanes, one table of streets, corners) over
// the generated city network's index, in a new geodatabase removed at
// exit, shared by the benchmarks that read source features along a leg:
// every source is a plain table of the text fields given, the streets are
// filled by the SQL given, and every source's directions name the
// street-name field sets given.
#pragma once

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_view.h"
#include "transportation_network_city.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trevan_bench {

namespace gdb = Wexo_ostrel::Geodatabase;
using Definition = gdb::Transportation_network_definition;

// Builds a throwaway geodatabase on disk and opens a network over it. The constructor does all the
// work, going from an empty temporary folder to tables, filled rows, a network definition, a
// copied index and last the network with its view, and the accessors only hand out what it made.
// The view is made from the network, the network from the database, and the database lies in the
// folder, so the destructor takes them down in the opposite order.
class Streets_network_file {
public:
  using Source_directions = Definition::Directions::Source_directions;
  using Street_name_fields = Definition::Directions::Street_name_fields;

  // The SQL is run exactly as given, so it must itself name the table passed as streets_table, and
  // that name must differ from Lanes and Corners.
  Streets_network_file(const std::string& network_name, const std::string& streets_table,
                       const std::vector<std::string>& text_fields, const std::string& fill_sql,
                       const std::vector<Street_name_fields>& name_sets,
                       const std::string& length_attribute = "")
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trevan_streets_bench_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the string must be writable and holds
    // the real folder name afterwards.
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    path_ = (folder_ / "streets.geodatabase").string();
    db_ = gdb::create_database(path_);
    // The order matters: the sources below take positions 0 and 1 as edges and position 2 as
    // junctions.
    const std::vector<std::string> tables{"Lanes", streets_table, "Corners"};
    for (const std::string& name : tables) {
      gdb::Table_definition table;
      table.set_name(name);
      table.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                      gdb::Create_option::fail_existing);
      for (const std::string& field : text_fields)
        table.add_field(gdb::Field_definition(field, gdb::Value_type::text,
                                              gdb::Field_definition::nullable, 50),
                        gdb::Create_option::fail_existing);
      gdb::create_table_basic(db_, table);
      db_->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, name}, table,
                                              nullptr);
    }
    // Runs once all three tables exist; a table the SQL does not fill stays empty.
    db_->execute_sql_(fill_sql);
    const Definition city = network_test::city_definition();
    Definition definition;
    definition.set_name(network_name);
    definition.add_source({tables[0], Definition::Element_type::edge, true});
    definition.add_source({tables[1], Definition::Element_type::edge, true});
    definition.add_source({tables[2], Definition::Element_type::junction, true});
    // Only cost attributes are carried over from the city definition; attributes of other types
    // are left out.
    for (const auto& attribute : city.get_attributes())
      if (attribute.type == Definition::Attribute_type::cost)
        definition.add_attribute(attribute);
    Definition::Directions directions;
    directions.length_attribute_name = length_attribute;
    for (const std::string& name : tables) {
      Source_directions names;
      names.source_name = name;
      names.street_name_fields = name_sets;
      directions.source_directions.push_back(names);
    }
    definition.set_directions(directions);
    sources_ = directions.source_directions;
    // The index goes in under the definition's own name, before the network is constructed over
    // the same folder.
    network_test::copy_city_index(GAVLIN_BENCH_TREVAN_TEST_DATA, folder_ / "streets.tn",
                                  definition.get_name());
    network_ = std::make_shared<gdb::Transportation_network>(db_, definition);
    view_ = std::make_unique<gdb::Transportation_network_view>(network_);
  }
  ~Streets_network_file()
  {
    // Members would otherwise be destroyed only after this body, when the folder is already gone,
    // so they are released by hand first.
    view_.reset();
    network_.reset();
    db_.reset();
    // With an error code a failed removal does not throw, which would end the program from inside
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // A copy would share the folder, and the first of the two destroyed would delete it under the
  // other.
  Streets_network_file(const Streets_network_file&) = delete;
  Streets_network_file& operator=(const Streets_network_file&) = delete;

  const gdb::Transportation_network_view& view() const { return *view_; }
  const std::string& path() const { return path_; }
  const std::shared_ptr<gdb::Transportation_network>& network() const { return network_; }
  const std::vector<Source_directions>& sources() const { return sources_; }

private:
  std::filesystem::path folder_;
  std::string path_;
  std::shared_ptr<gdb::Database> db_;
  std::shared_ptr<gdb::Transportation_network> network_;
  std::unique_ptr<gdb::Transportation_network_view> view_;
  std::vector<Source_directions> sources_;
};

} // namespace trevan_bench
