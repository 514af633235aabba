// A local geodatabase file shared with other programs: opening it only to
// read writes nothing, a reader is not locked out by another connection's
// write lock, and an edit that another writer's lock refuses says so.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include <QFile>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace Gavlin;

namespace {

QByteArray contents(const std::string& path)
{
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another program's connection to the file, as the sqlite3 shell holds
// one: with a cache of its own, where the process shares one cache between
// its connections to a file.
class Other_connection {
public:
  explicit Other_connection(const std::string& file)
  {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
              SQLITE_OK);
  }
  ~Other_connection() { sqlite3_close(db_); }
  Other_connection(const Other_connection&) = delete;
  Other_connection& operator=(const Other_connection&) = delete;

  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
  sqlite3* db_ = nullptr;
};

class Shared_file : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    Wells_geodatabase::SetUp();
    // The core's cache lets go: the file is at rest, as another program
    // finds it.
    wells_.reset();
    cache_.reset();
  }
};

TEST_F(Shared_file, reading_leaves_the_file_as_it_was)
{
  const QByteArray before = contents(file_);
  ASSERT_FALSE(before.isEmpty());
  {
    Geodatabase geodatabase(QString::fromStdString(file_));
    ASSERT_TRUE(geodatabase.isValid());
    GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(wells, nullptr);
    std::unique_ptr<Feature> first(wells->feature(1));
    EXPECT_NE(first, nullptr);
    Query every;
    every.setWhere("1 = 1");
    EXPECT_EQ(wells->queryIdsAndWait(every).size(), 8);
  }
  // Not a byte of it changed: not the change counter, not the journal mode.
  EXPECT_TRUE(contents(file_) == before) << "opening the geodatabase to read it wrote to it";
  EXPECT_FALSE(std::filesystem::exists(file_ + "-wal"));
}

TEST_F(Shared_file, opens_and_reads_while_another_connection_holds_the_write_lock)
{
  Other_connection other(file_);
  // The writer's change stays its own until it commits.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
  ASSERT_EQ(other.exec("CREATE TABLE other_program (id INTEGER)"), SQLITE_OK);
  Geodatabase geodatabase(QString::fromStdString(file_));
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(wells, nullptr);
  EXPECT_EQ(wells->numberOfFeatures(), 8);
  std::unique_ptr<Feature> first(wells->feature(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->attributeValue("Name").toString(), "north");
  EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
}

// Each edit while another program keeps the write lock past the wait:
// refused, with the engine's code for a locked file and the feature named.
TEST_F(Shared_file, edits_refused_by_another_writer_tell_why)
{
  Geodatabase geodatabase(QString::fromStdString(file_));
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
  ASSERT_NE(wells, nullptr);
  Other_connection other(file_);
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);

  auto* added = new GeodatabaseFeature({{"Name", "new"}, {"Kind", 1}}, wells, Point(40, 40, SpatialReference(4326)));
  Feature renamed;
  renamed.setAttributes({{"Name", "renamed"}});
  const struct {
    const char* edit;
    std::function<bool()> run;
    const char* named;
  } edits[] = {
      {"add", [&] { return wells->addFeature(added) != -1; }, "Feature 0 of the call was not added to Wells"},
      {"update", [&] { return wells->updateFeature(2, &renamed); }, "Feature 2 of Wells not updated"},
      {"delete", [&] { return wells->deleteFeatures({3}); }, "The features were not deleted from Wells"},
  };
  for (const auto& edit : edits) {
    EXPECT_FALSE(edit.run()) << edit.edit;
    const ServiceError error = wells->error();
    EXPECT_EQ(error.code(), 1005) << edit.edit << ": " << error.message().toStdString();
    EXPECT_TRUE(error.message().startsWith(edit.named)) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains("locked")) << error.message().toStdString();
    EXPECT_EQ(error.details(), "Wells") << edit.edit;
  }
  EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);

  // The same edits once the other writer is done: they go in, and the
  // error of the last refusal is gone.
  EXPECT_NE(wells->addFeature(added), -1);
  EXPECT_TRUE(wells->error().isEmpty()) << wells->error().message().toStdString();
  EXPECT_TRUE(wells->updateFeature(2, &renamed));
  EXPECT_TRUE(wells->error().isEmpty());
  EXPECT_TRUE(wells->deleteFeatures({3}));
  EXPECT_TRUE(wells->error().isEmpty());
  EXPECT_EQ(wells->numberOfFeatures(), 8);
}

} // namespace
