// Stored geometries a local table cannot read: the feature keeps its row
// and attributes, goes without geometry, and the application hears of it
// through the table's error and, once for each reason, the table's log.
// Beside them, the spellings a readable point may take.
// The rows are GDAL's (tests/data/photos.gpkg); the test writes the broken
// geometry blobs into a copy.
#include "qt_api/feature.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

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

// A stored point, however its header and WKB are spelled, reads as its
// coordinates, kind and spatial reference say, through the block read and
// one by one; the spellings that are not a plain point read as ever.
TEST_F(Unreadable_geometry, every_spelling_of_a_point_reads_as_it_says)
{
  const std::string nan_number("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8);
  const std::string seven("\x00\x00\x00\x00\x00\x00\x1C\x40", 8);
  const std::string big_endian_coordinates("\x40\x26\x00\x00\x00\x00\x00\x00"
                                           "\x40\x4D\x80\x00\x00\x00\x00\x00",
                                           16);
  const struct {
    const char* name;
    std::string blob;
    bool readable;
    bool empty;
    bool z;
    bool m;
  } points[] = {
      {"little-endian", plain_header + point_wkb, true, false, false, false},
      {"big-endian WKB", plain_header + std::string("\x00\x00\x00\x00\x01", 5) + big_endian_coordinates, true, false,
       false, false},
      {"big-endian header", std::string("GP\x00\x00\x00\x00\x10\xE6", 8) + point_wkb, true, false, false, false},
      {"with its envelope",
       std::string("GP\x00\x03\xE6\x10\x00\x00", 8) + coordinates.substr(0, 8) + coordinates.substr(0, 8) +
           coordinates.substr(8) + coordinates.substr(8) + point_wkb,
       true, false, false, false},
      {"bytes after the point", plain_header + point_wkb + std::string("\x00\x00\x00", 3), true, false, false, false},
      {"empty", plain_header + std::string("\x01\x01\x00\x00\x00", 5) + nan_number + nan_number, true, true, false,
       false},
      {"with z", plain_header + std::string("\x01\xE9\x03\x00\x00", 5) + coordinates + seven, true, false, true, false},
      {"with m", plain_header + std::string("\x01\xD1\x07\x00\x00", 5) + coordinates + seven, true, false, false, true},
      {"x NaN", plain_header + std::string("\x01\x01\x00\x00\x00", 5) + nan_number + coordinates.substr(8), false, true,
       false, false},
      {"byte order 7", plain_header + std::string("\x07\x01\x00\x00\x00", 5) + coordinates, false, true, false, false},
  };
  for (const auto& point : points) {
    SCOPED_TRACE(point.name);
    ASSERT_TRUE(write_geometry(file_, 2, point.blob));
    Geodatabase geodatabase(file_);
    GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
    ASSERT_NE(photos, nullptr);
    std::unique_ptr<FeatureTableIterator> rows(photos->features({1, 2}));
    ASSERT_TRUE(rows && rows->hasNext());
    std::unique_ptr<Feature> first(rows->next());
    ASSERT_TRUE(rows->hasNext());
    std::unique_ptr<Feature> in_block(rows->next());
    std::unique_ptr<Feature> alone(photos->feature(2));
    for (const Feature* feature : {in_block.get(), alone.get()}) {
      ASSERT_NE(feature, nullptr);
      EXPECT_EQ(feature->attributeValue("name").toString(), "south");
      const Geometry geometry = feature->geometry();
      EXPECT_EQ(geometry.isEmpty(), point.empty);
      if (!point.readable)
        continue;
      EXPECT_EQ(geometry.geometryType(), GeometryType::Point);
      EXPECT_EQ(geometry.spatialReference().wkid(), 4326);
      const Point read(geometry);
      EXPECT_EQ(read.hasZ(), point.z);
      EXPECT_EQ(read.hasM(), point.m);
      if (point.empty)
        continue;
      EXPECT_EQ(read.x(), 11.0);
      EXPECT_EQ(read.y(), 59.0);
      if (point.z) {
        EXPECT_EQ(read.z(), 7.0);
      }
      if (point.m) {
        EXPECT_EQ(read.m(), 7.0);
      }
    }
    EXPECT_EQ(photos->error().isEmpty(), point.readable) << photos->error().message().toStdString();
    // The neighbour of the block is read as it was written.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Point(first->geometry()).x(), 10.0);
  }
}

} // namespace
