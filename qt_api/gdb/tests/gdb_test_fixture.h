// A real local geodatabase for the geodatabase tests: the feature cache
// writes a file in a temporary folder with the wells layer of the core's
// feature cache fixtures and the eight rows of tests/data/wells_rows.json.
#pragma once

#include "map_renderer/feature_cache.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/sync_replica_definition.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <boost/uuid/string_generator.hpp>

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

inline std::string data_path(const std::string& name) { return std::string(GDB_TEST_DATA_DIR "/") + name; }

class Wells_geodatabase : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder_.isValid());
    file_ = QDir(folder_.path()).filePath(QStringLiteral("wells.geodatabase")).toStdString();
    cache_ = Feature_cache::create(file_, false);
    cache_->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(
                                      read_text(GDB_FEATURE_CACHE_DATA_DIR "/wells_layer.json")),
                                  0, nullptr);
    cache_->insert_data_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(
                                   read_text(GDB_FEATURE_CACHE_DATA_DIR "/inspections_table.json")),
                               0);
    wells_ = cache_->get_feature_sources().at(0);
    if (replica_)
      make_replica_();
    Wexo_ostrel::Common::JSON_parser page(read_text(data_path("wells_rows.json")));
    wells_->import_rows(page, false);
  }

  // The replica a download leaves, with the wells' changes tracked, so
  // that the imported rows are told from local edits.
  void make_replica_()
  {
    namespace gdb = Wexo_ostrel::Geodatabase;
    gdb::Sync_replica_definition replica;
    replica.set_name("Field");
    replica.clear_change_tracking_();
    replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    replica.sync_model = gdb::Sync_model::per_replica;
    replica.replica_client_acknowledge_upload_gen = 1577836800000;
    replica.replica_client_upload_gen = 1577836800000;
    gdb::Sync_dataset_definition dataset;
    dataset.set_name("Wells");
    dataset.dataset_type = gdb::dataset_type_feature_class;
    dataset.layer_id = replica_layer_id_;
    replica.sync_datasets.push_back(dataset);
    auto& catalog = cache_->get_database()->get_catalog_dataset_();
    catalog.create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog.update_replica_definition(replica);
    wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  }

  bool replica_ = false;
  // The service layer the replica's dataset stands for; -1 for none.
  std::int64_t replica_layer_id_ = -1;
  QTemporaryDir folder_;
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> wells_;
};

}  // namespace gdb_test
