// The wells geodatabase the tests and benchmarks of the local geodatabase
// build: the feature cache writes the wells layer and the inspections
// table of the core's feature cache fixtures, and may make it a replica
// whose rows are told from local edits.
#pragma once

#include "map_renderer/feature_cache.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/sync_exchange.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table_definition.h"

#include "common/json_value.h"

#include <boost/uuid/string_generator.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace gdb_test {

using Wexo_ostrel::Map_renderer::Feature_cache;

inline std::string read_text(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// data_dir holds wells_layer.json and inspections_table.json.
inline std::shared_ptr<Feature_cache> make_wells_cache(const std::string& file, const std::string& data_dir)
{
  auto cache = Feature_cache::create(file, false);
  cache->insert_feature_source(
      std::make_shared<Wexo_ostrel::Common::JSON_object>(read_text(data_dir + "/wells_layer.json")), 0, nullptr);
  cache->insert_data_source(
      std::make_shared<Wexo_ostrel::Common::JSON_object>(read_text(data_dir + "/inspections_table.json")), 0);
  return cache;
}

inline const char* const wells_replica_id = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";

// The replica a download leaves, with the wells' changes tracked, so that
// the imported rows are told from local edits. layer_id is the service
// layer the wells stand for (-1 for none).
inline void make_wells_replica(Feature_cache& cache, Feature_cache::Feature_source& wells, std::int64_t layer_id)
{
  namespace gdb = Wexo_ostrel::Geodatabase;
  gdb::Sync_replica_definition replica;
  replica.set_name("Field");
  replica.clear_change_tracking_();
  replica.replica_id = boost::uuids::string_generator()(wells_replica_id);
  replica.sync_model = gdb::Sync_model::per_replica;
  replica.replica_client_acknowledge_upload_gen = 1577836800000;
  replica.replica_client_upload_gen = 1577836800000;
  gdb::Sync_dataset_definition dataset;
  dataset.set_name("Wells");
  dataset.dataset_type = gdb::dataset_type_feature_class;
  dataset.layer_id = layer_id;
  replica.sync_datasets.push_back(dataset);
  {
    // The test writes the cache's catalog itself: one more user of the
    // connection, which has no mutex of SQLite's.
    const auto connection = cache.lock_connection();
    auto& catalog = cache.get_database()->get_catalog_dataset_();
    catalog.create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog.update_replica_definition(replica);
  }
  wells.enable_change_tracking(true, "", gdb::Sync_model::per_layer);
}

// A server delta for the wells replica, as the service writes one, at the
// path: the delta catalog naming the replica and the server generation,
// edit results that name the kind of each object, and, given the wells'
// definition, an empty inserts table for them, for the caller's rows.
struct Wells_server_delta {
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> database;
  std::string inserts_table; // empty without the wells
};

inline Wells_server_delta create_wells_server_delta(const std::string& path, std::int64_t server_generation,
                                                    const Wexo_ostrel::Geodatabase::Table_definition* wells)
{
  namespace core = Wexo_ostrel::Geodatabase;
  Wells_server_delta delta{core::create_database(path), std::string()};
  core::Catalog_delta_dataset catalog;
  catalog.create_delta_dataset_tables(delta.database);
  catalog.create_data_changes_item(boost::uuids::string_generator()(wells_replica_id), server_generation);
  delta.database->execute_sql_("ALTER TABLE GDB_DataChangesEditResults ADD COLUMN ObjectType int32");
  if (wells) {
    const std::int64_t id = catalog.create_changes_dataset_item(*wells, 0, server_generation,
                                                                core::DataChangesDatasets_type::feature_class);
    const core::Table_definition inserts =
        core::create_delta_table(delta.database, *wells, core::get_fields_to_copy(*wells, false, false), id,
                                 core::DataChangesDelta_type::inserts);
    catalog.create_delta_table_item(id, inserts.get_name(), core::DataChangesDelta_type::inserts);
    delta.inserts_table = inserts.get_name();
  }
  return delta;
}

} // namespace gdb_test
