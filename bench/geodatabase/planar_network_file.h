// A planar network (planar_network.h) as a network dataset a view can be
// built on: a new geodatabase with the network's index files beside it and
// a one-attribute definition (Minutes), with an edge and a junction
// source when the index has them; all removed at exit. Shared by the network view and the
// route search benchmarks.
#pragma once

#include "planar_network.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/transportation_network.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace network_bench {

class Planar_network_file {
public:
  explicit Planar_network_file(const Planar_network& n = network_bench::network(),
                               bool sources = false)
      : index_(true, n, sources)
  {
    namespace gdb = Wexo_ostrel::Geodatabase;
    using Definition = gdb::Transportation_network_definition;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gdb_network_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    db_ = gdb::create_database((folder_ / "plan.geodatabase").string());
    const std::filesystem::path index_folder = folder_ / "plan.tn";
    std::filesystem::create_directories(index_folder);
    const std::string base = index_.dir.base();
    const std::string name = std::filesystem::path(base).filename().string();
    for (const std::string suffix : {"_schema", "_adjacencies", "_weight_values",
                                     "_historical_traffic", "_edge_chains", "_source_data"})
      std::filesystem::copy_file(base + suffix, index_folder / (name + suffix));
    Definition definition;
    definition.set_name(name);
    if (sources) {
      definition.add_source({"Streets", Definition::Element_type::edge, true});
      definition.add_source({"Junctions", Definition::Element_type::junction, true});
      // The source tables, empty: paths name their features by id only.
      for (const char* table_name : {"Streets", "Junctions"}) {
        gdb::Table_definition table;
        table.set_name(table_name);
        table.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                        gdb::Create_option::fail_existing);
        gdb::create_table_basic(db_, table);
        db_->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, table_name},
                                                table, nullptr);
      }
    }
    Definition::Attribute minutes;
    minutes.name = "Minutes";
    minutes.type = Definition::Attribute_type::cost;
    minutes.value_type = Definition::Attribute_value_type::float64;
    minutes.units = Definition::Attribute_units::minutes;
    definition.add_attribute(minutes);
    network_ = std::make_shared<gdb::Transportation_network>(db_, definition);
  }
  ~Planar_network_file()
  {
    network_.reset();
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Planar_network_file(const Planar_network_file&) = delete;
  Planar_network_file& operator=(const Planar_network_file&) = delete;

  const std::shared_ptr<Wexo_ostrel::Geodatabase::Transportation_network>& network() const
  {
    return network_;
  }

private:
  Index_on_disk index_;
  std::filesystem::path folder_;
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> db_;
  std::shared_ptr<Wexo_ostrel::Geodatabase::Transportation_network> network_;
};

} // namespace network_bench
