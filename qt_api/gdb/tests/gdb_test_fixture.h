// A real local geodatabase for the geodatabase tests: the feature cache
// writes a file in a temporary folder with the wells layer of the core's
// feature cache fixtures and the eight rows of tests/data/wells_rows.json.
#pragma once

#include "map_renderer/feature_cache.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    Wexo_ostrel::Common::JSON_parser page(read_text(data_path("wells_rows.json")));
    wells_->import_rows(page, false);
  }

  QTemporaryDir folder_;
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> wells_;
};

}  // namespace gdb_test
