// Stored geometries a local table cannot read: the feature keeps its row
// and attributes, goes without geometry, and the application hears of it
// through the table's error and, once for each reason, the table's log.
// The rows are GDAL's (tests/data/photos.gpkg); the test writes the broken
// geometry blobs into a copy.
#include "qt_api/feature.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Gavlin;

namespace {

// GeoPackage blob headers: "GP", version 0, flags (bit 0 little-endian,
// bits 1-3 the envelope kind), srs id 4326.
const std::string plain_header("GP\x00\x01\xE6\x10\x00\x00", 8);
// Little-endian WKB of POINT (11 59), and its coordinates alone.
const std::string coordinates("\x00\x00\x00\x00\x00\x00\x26\x40"
                              "\x00\x00\x00\x00\x00\x80\x4D\x40",
                              16);
const std::string point_wkb = std::string("\x01\x01\x00\x00\x00", 5) + coordinates;

struct Broken_blob {
  const char* name;
  std::string blob;
};

const Broken_blob broken_blobs[] = {
    {"bad magic", std::string("XP\x00\x01\xE6\x10\x00\x00", 8) + point_wkb},
    {"version 1", std::string("GP\x01\x01\xE6\x10\x00\x00", 8) + point_wkb},
    {"envelope indicator 5", std::string("GP\x00\x0B\xE6\x10\x00\x00", 8) + point_wkb},
    {"short blob", std::string("GP\x00", 3)},
    {"header only", plain_header},
    {"unknown type 99", plain_header + std::string("\x01\x63\x00\x00\x00", 5) + coordinates},
    {"geometry collection", plain_header + std::string("\x01\x07\x00\x00\x00\x01\x00\x00\x00", 9) + point_wkb},
    {"circular string",
     plain_header + std::string("\x01\x08\x00\x00\x00\x03\x00\x00\x00", 9) + coordinates + coordinates + coordinates},
    // A point with the SRID flag of extended WKB.
    {"extended WKB", plain_header + std::string("\x01\x01\x00\x00\x20\xE6\x10\x00\x00", 9) + coordinates},
};

// The file's spatial index triggers read the new blob with SQL functions
// this connection lacks: they go first (the tests read rows by id only).
// An empty blob writes NULL.
bool write_geometry(const QString& file, qint64 id, const std::string& blob)
{
  sqlite3* db = nullptr;
  bool written = false;
  if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK) {
    for (const char* trigger : {"insert", "update1", "update2", "update3", "update4", "delete"}) {
      const std::string drop = std::string("DROP TRIGGER IF EXISTS rtree_photos_geom_") + trigger;
      sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE photos SET geom = ? WHERE fid = ?", -1, &statement, nullptr) == SQLITE_OK) {
      if (blob.empty())
        sqlite3_bind_null(statement, 1);
      else
        sqlite3_bind_blob(statement, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(statement, 2, id);
      written = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return written;
}

// The table's log lines while it lives.
QStringList table_log;
void record_table_log(QtMsgType, const QMessageLogContext& context, const QString& message)
{
  if (context.category && QByteArray(context.category) == "gavlin.gdb.table")
    table_log << message;
}

class Unreadable_geometry : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder_.isValid());
    file_ = QDir(folder_.path()).filePath("photos.gpkg");
    ASSERT_TRUE(QFile::copy(QStringLiteral(GDB_TEST_DATA_DIR "/photos.gpkg"), file_));
    QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
  }
  QTemporaryDir folder_;
  QString file_;
};

TEST_F(Unreadable_geometry, keeps_the_row_and_tells_why)
{
  for (const Broken_blob& broken : broken_blobs) {
    ASSERT_TRUE(write_geometry(file_, 2, broken.blob)) << broken.name;
    Geodatabase geodatabase(file_);
    ASSERT_TRUE(geodatabase.isValid()) << broken.name;
    GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
    ASSERT_NE(photos, nullptr) << broken.name;
    std::unique_ptr<Feature> feature(photos->feature(2));
    ASSERT_NE(feature, nullptr) << broken.name;
    EXPECT_EQ(feature->attributeValue("name").toString(), "south") << broken.name;
    EXPECT_TRUE(feature->geometry().isEmpty()) << broken.name;
    const QString message = photos->error().message();
    EXPECT_TRUE(message.startsWith("The geometry of feature 2 of photos cannot be read: "))
        << broken.name << ": " << message.toStdString();
  }
}

TEST_F(Unreadable_geometry, readable_rows_and_null_shapes_raise_nothing)
{
  // Row 3 has no geometry at all: a NULL shape is no fault.
  ASSERT_TRUE(write_geometry(file_, 3, std::string()));
  Geodatabase geodatabase(file_);
  GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
  ASSERT_NE(photos, nullptr);
  std::unique_ptr<FeatureTableIterator> rows(photos->features({1, 2, 3}));
  ASSERT_NE(rows, nullptr);
  int read = 0;
  while (rows->hasNext()) {
    Feature* feature = rows->next();
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->geometry().isEmpty(), feature->uniqueId() == 3) << feature->uniqueId();
    ++read;
  }
  EXPECT_EQ(read, 3);
  EXPECT_TRUE(photos->error().isEmpty()) << photos->error().message().toStdString();
}

TEST_F(Unreadable_geometry, each_reason_is_logged_once_for_the_table)
{
  ASSERT_TRUE(write_geometry(file_, 1, broken_blobs[0].blob));
  ASSERT_TRUE(write_geometry(file_, 2, broken_blobs[0].blob));
  ASSERT_TRUE(write_geometry(file_, 3, broken_blobs[3].blob));
  table_log.clear();
  const QtMessageHandler previous = qInstallMessageHandler(record_table_log);
  {
    Geodatabase geodatabase(file_);
    GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
    if (photos) {
      // Through the block reader and one by one, twice over.
      for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<FeatureTableIterator> rows(photos->features({1, 2, 3}));
        while (rows && rows->hasNext())
          rows->next();
        std::unique_ptr<Feature> one(photos->feature(2));
      }
    }
  }
  qInstallMessageHandler(previous);
  ASSERT_EQ(table_log.size(), 2) << table_log.join('\n').toStdString();
  EXPECT_TRUE(table_log.at(0).startsWith("The geometry of feature 1 of photos cannot be read: "))
      << table_log.at(0).toStdString();
  EXPECT_TRUE(table_log.at(1).startsWith("The geometry of feature 3 of photos cannot be read: "))
      << table_log.at(1).toStdString();
}

} // namespace
