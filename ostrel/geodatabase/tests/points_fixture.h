// Shared by the filter and cursor tests: the points geodatabase that
// tests/data/filter_points.sql makes (10,000 grid points with an R*Tree
// index and NULL shapes, their edit view, a table with a column of every
// kind), written once per test suite into a real file, and commands set up
// as a table query sets them up for it.
#pragma once

#include "gdb_fixture.h"

#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/sqlite_database.h"

#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace storage_test {

class Points_test : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "gdb_points_XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    folder_ = new std::filesystem::path(pattern);
    db_ = new std::shared_ptr<Wexo_ostrel::Geodatabase::Database>(
        Wexo_ostrel::Geodatabase::Sqlite::create_database(
            (*folder_ / "points.geodatabase").string(), false, 4096));
    (*db_)->execute_sql_(read_data_file("filter_points.sql"));
  }
  static void TearDownTestSuite()
  {
    delete db_;
    db_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(*folder_, ignored);
    delete folder_;
    folder_ = nullptr;
  }

  // A query on the points, its geometries stored as GeoPackage blobs.
  static std::unique_ptr<Wexo_ostrel::Geodatabase::Database_command> points_command()
  {
    using namespace Wexo_ostrel;
    auto command = (*db_)->create_database_command_();
    command->set_geometry_storage(Geodatabase::Geometry_storage::geopackage);
    command->set_spatial_ref(
        Geodatabase::Spatial_ref::initialize(Geometry::Spatial_reference::create(3857)));
    command->set_oid_field("OBJECTID");
    return command;
  }

  static std::shared_ptr<Wexo_ostrel::Geodatabase::Database>& db() { return *db_; }

private:
  static inline std::filesystem::path* folder_ = nullptr;
  static inline std::shared_ptr<Wexo_ostrel::Geodatabase::Database>* db_ = nullptr;
};

} // namespace storage_test
