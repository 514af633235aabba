// Values of a GeoPackage another program wrote, read and written back
// through the public tables: binary columns keep their bytes.
#include "qt_api/feature.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Gavlin;

namespace {

// The stored photo of a row as SQLite's hex() spells it, "NULL" for none.
std::string stored_photo(const QString& file, qint64 id)
{
  sqlite3* db = nullptr;
  std::string out = "(unreadable)";
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT typeof(photo), hex(photo) FROM photos WHERE fid = ?", -1, &statement, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_int64(statement, 1, id);
      if (sqlite3_step(statement) == SQLITE_ROW)
        out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "null"
                  ? "NULL"
                  : reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return out;
}

TEST(Geopackage_values, binary_columns_read_as_bytes_and_are_written_back_unchanged)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath("photos.gpkg");
  ASSERT_TRUE(QFile::copy(QStringLiteral(GDB_TEST_DATA_DIR "/photos.gpkg"), file));
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  const QByteArray photo("\x00\xFF\x10\x80\x2A", 5);
  {
    Geodatabase geodatabase(file);
    ASSERT_TRUE(geodatabase.isValid());
    GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
    ASSERT_NE(photos, nullptr);
    // As GDAL lists them: five bytes, no bytes, NULL.
    const struct {
      qint64 id;
      QVariant expected;
    } rows[] = {{1, photo}, {2, QByteArray("", 0)}, {3, QVariant()}};
    for (const auto& row : rows) {
      std::unique_ptr<Feature> feature(photos->feature(row.id));
      ASSERT_NE(feature, nullptr) << row.id;
      const QVariant value = feature->attributeValue("photo");
      EXPECT_EQ(value.isValid() && !value.isNull(), row.expected.isValid()) << row.id;
      if (row.expected.isValid()) {
        EXPECT_EQ(value.userType(), QMetaType::QByteArray) << row.id;
        EXPECT_EQ(value.toByteArray(), row.expected.toByteArray()) << row.id;
      }
    }

    // A row read and written again keeps its bytes; new bytes reach the
    // file as given.
    std::unique_ptr<Feature> first(photos->feature(1));
    first->setAttributeValue("name", QString("north again"));
    EXPECT_TRUE(photos->updateFeature(1, first.get()));
    Feature third;
    third.setAttributes({{"photo", QByteArray("\x01\x00\x02", 3)}});
    EXPECT_TRUE(photos->updateFeature(3, &third));
    // Text is no value for a binary column.
    Feature text;
    text.setAttributes({{"photo", QString("abc")}});
    EXPECT_FALSE(photos->updateFeature(2, &text));
  }
  EXPECT_EQ(stored_photo(file, 1), "00FF10802A");
  EXPECT_EQ(stored_photo(file, 2), "");
  EXPECT_EQ(stored_photo(file, 3), "010002");
}

} // namespace
