// A real local geodatabase for the geodatabase tests: the feature cache
// writes a file in a temporary folder with the wells layer of the core's
// feature cache fixtures and the eight rows of tests/data/wells_rows.json.
#pragma once

#include "wells_file.h"

#include "common/json_parser.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "test_data_dir.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gdb_test {

inline std::string data_path(const std::string& name) { return std::string(GDB_TEST_DATA_DIR "/") + name; }

class Wells_geodatabase : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder_.isValid());
    file_ = QDir(folder_.path()).filePath(QStringLiteral("wells.geodatabase")).toStdString();
    cache_ = make_wells_cache(file_, GDB_FEATURE_CACHE_DATA_DIR);
    wells_ = cache_->get_feature_sources().at(0);
    if (replica_)
      make_replica_();
    Wexo_ostrel::Common::JSON_parser page(read_text(data_path("wells_rows.json")));
    wells_->import_rows(page, false);
  }

  void make_replica_() { make_wells_replica(*cache_, *wells_, replica_layer_id_); }

  bool replica_ = false;
  // The service layer the replica's dataset stands for; -1 for none.
  std::int64_t replica_layer_id_ = -1;
  QTemporaryDir folder_;
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> wells_;
};

// The same file opened as an application opens it, the core's cache let
// go first: the public geodatabase and its wells table.
class Wells_public_geodatabase : public Wells_geodatabase {
protected:
  void SetUp() override
  {
    Wells_geodatabase::SetUp();
    if (HasFatalFailure())
      return;
    wells_.reset();
    cache_.reset();
    geodatabase_ = std::make_unique<Gavlin::Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }
  std::unique_ptr<Gavlin::Geodatabase> geodatabase_;
  Gavlin::GeodatabaseFeatureTable* table_ = nullptr;
};

} // namespace gdb_test
