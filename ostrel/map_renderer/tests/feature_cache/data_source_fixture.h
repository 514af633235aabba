// Fixtures shared by data_source_test.cpp and data_source_concurrency_test.cpp.
#pragma once

#include "feature_cache_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"

#include "geometry/point.h"

#include "common/json_parser.h"

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace feature_cache_test;

using namespace Wexo_ostrel;

namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

// Gives each test a fresh cache file holding one feature source, wells_, and one plain table,
// inspections_, with a recorder listening to wells_ only. Tests import pages or edit rows through
// these, then call close() to read the file itself with SQL. A test may reopen the file by
// assigning cache_ and wells_ again, and TearDown closes whatever is open then.
class Data_source_rows : public Cache_test {
protected:
  void SetUp() override
  {
    Cache_test::SetUp();
    file_ = path("rows.geodatabase");
    cache_ = Feature_cache::create(file_, false);
    cache_->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
    cache_->insert_data_source(json_fixture("inspections_table.json"), 0);
    wells_ = cache_->get_feature_sources().at(0);
    inspections_ = cache_->get_data_sources().at(0);
    recorder_ = std::make_shared<Recorder>();
    // Registering does not keep a listener alive, so recorder_ must hold it for as long as
    // notifications are expected.
    wells_->add_data_changed_callback(recorder_);
  }
  void TearDown() override
  {
    close();
    Cache_test::TearDown();
  }
  void close()
  {
    // Tests often close early to inspect the file, so the second call from TearDown has to find
    // nothing left to do.
    if (!cache_)
      return;
    // Taken before the reset, since the database is reached through cache_ and must still be
    // closed after the sources and the cache have let go of it.
    auto db = cache_->get_database();
    wells_.reset();
    inspections_.reset();
    cache_.reset();
    gdb::close(db);
  }
  // The replica a download from the service leaves, so that imported rows
  // (stamped with its last upload) are told from local edits.
  void store_replica() { store_replica(*cache_); }
  void store_replica(Feature_cache& cache)
  {
    gdb::Sync_replica_definition replica;
    replica.set_name("Field");
    replica.clear_change_tracking_();
    replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    replica.sync_model = gdb::Sync_model::per_replica;
    replica.replica_client_acknowledge_upload_gen = 1577836800000; // 2020-01-01
    replica.replica_client_upload_gen = 1577836800000;
    gdb::Sync_dataset_definition dataset;
    dataset.set_name("Wells");
    dataset.dataset_type = gdb::dataset_type_feature_class;
    replica.sync_datasets.push_back(dataset);
    // Held to the end of the function, so both catalog writes happen under one lock.
    const auto connection = cache.lock_connection();
    auto& catalog = cache.get_database()->get_catalog_dataset_();
    catalog.create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog.update_replica_definition(replica);
  }
  void import_page(Data_source& source, const std::string& text, bool replace = false)
  {
    Common::JSON_parser parser(text);
    source.import_rows(parser, replace);
  }
  std::vector<long long> ids(Data_source& source)
  {
    std::vector<long long> all;
    // Declared before the cursor and so destroyed after it: the lock covers the whole read.
    const auto connection = source.lock_connection();
    gdb::Query_filter filter;
    gdb::Cursor cursor = source.query(filter);
    while (cursor.next())
      all.push_back(cursor.get_id());
    return all;
  }
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> wells_;
  std::shared_ptr<Data_source> inspections_;
  std::shared_ptr<Recorder> recorder_;
};

} // namespace
