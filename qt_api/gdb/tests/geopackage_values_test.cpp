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

// Runs the statements on the file, false with SQLite's message on a failure.
::testing::AssertionResult run_sql(const QString& file, int open_flags, const std::string& sql)
{
  sqlite3* db = nullptr;
  char* message = nullptr;
  int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, open_flags, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string why = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc == SQLITE_OK)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// A value asked for by name is the one the feature's whole attribute map
// holds, of the same type, in whatever case the name is asked for: 32- and
// 64-bit integers, reals, texts beyond ASCII, dates, bytes, empty values
// and NULLs.
TEST(Geopackage_values, a_value_asked_for_by_name_is_the_one_of_all_the_attributes)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath("values.gpkg");
  ASSERT_TRUE(run_sql(QStringLiteral(GDB_TEST_DATA_DIR "/photos.gpkg"), SQLITE_OPEN_READONLY,
                      "VACUUM INTO '" + file.toStdString() + "'"));
  // The two triggers an update of other columns runs call spatial functions
  // a plain connection does not have; the reader needs neither.
  ASSERT_TRUE(run_sql(file, SQLITE_OPEN_READWRITE,
                      "DROP TRIGGER rtree_photos_geom_update3; DROP TRIGGER rtree_photos_geom_update4;"
                      "ALTER TABLE photos ADD COLUMN small MEDIUMINT; ALTER TABLE photos ADD COLUMN big INTEGER;"
                      "ALTER TABLE photos ADD COLUMN depth REAL; ALTER TABLE photos ADD COLUMN label TEXT;"
                      "ALTER TABLE photos ADD COLUMN day DATE;"
                      "UPDATE photos SET small = -7, big = 5000000000, depth = 2.5, label = 'BrÃ¸nn',"
                      " day = '2024-02-29' WHERE fid = 1;"
                      "UPDATE photos SET small = 0, big = 0, depth = 0, label = '' WHERE fid = 2;"));
  Geodatabase geodatabase(file);
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* photos = geodatabase.geodatabaseFeatureTableByLayerName("photos");
  ASSERT_NE(photos, nullptr);
  for (const qint64 id : {1, 2, 3}) {
    // Asking for the whole map makes every value: the values asked for one
    // by one come from a feature of their own.
    std::unique_ptr<Feature> feature(photos->feature(id));
    const std::unique_ptr<Feature> whole(photos->feature(id));
    ASSERT_TRUE(feature && whole) << id;
    const QVariantMap all = whole->attributes();
    EXPECT_EQ(all.size(), 8) << id;
    for (auto entry = all.cbegin(); entry != all.cend(); ++entry)
      for (const QString& name : {entry.key(), entry.key().toUpper()}) {
        const QVariant value = feature->attributeValue(name);
        EXPECT_EQ(value, entry.value()) << id << " " << name.toStdString();
        EXPECT_EQ(value.userType(), entry.value().userType()) << id << " " << name.toStdString();
      }
    if (id == 1) {
      EXPECT_EQ(all.value("small").userType(), QMetaType::Int);
      EXPECT_EQ(all.value("big"), QVariant(5000000000LL));
      EXPECT_EQ(all.value("depth"), QVariant(2.5));
      EXPECT_EQ(all.value("label"), QVariant(QString::fromUtf8("BrÃ¸nn")));
      EXPECT_TRUE(all.value("day").isValid());
    }
  }
}

} // namespace
