// The wells replica as a file that other tools read: its rows and change
// tracking as the sqlite3 shell reads them back (fresh, after edits through
// the tables, after those edits are reverted), the row counts GDAL's SQLite
// driver finds, and the feature-set JSON beside GDAL's GeoJSON of the same
// table. The expected texts were made by those tools on files these tests
// keep; tests/data/replica/README.md has the commands.
#include "geodatabase_helpers.h"

#include "gdb_test_fixture.h"

#include "qt_api/feature_set.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"
#include "qt_api/json_conversion.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

using namespace Gavlin;

namespace {

std::string replica_data(const std::string& name) { return gdb_test::data_path("replica/" + name); }

// Runs each statement of the script on the file opened read-only and
// prints its rows as the shell's default mode does: values joined by "|",
// one row a line (the script quotes its values, so NULL never prints empty).
std::string read_back(const std::string& file, const std::string& script)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + file;
  }
  std::string out;
  const char* next = script.c_str();
  while (*next != '\0') {
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &rest) != SQLITE_OK) {
      out += std::string("error ") + sqlite3_errmsg(db) + "\n";
      break;
    }
    next = rest;
    if (statement == nullptr)
      continue;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        if (column > 0)
          out += '|';
        const unsigned char* text = sqlite3_column_text(statement, column);
        out += text == nullptr ? "" : reinterpret_cast<const char*>(text);
      }
      out += '\n';
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return out;
}

// The lines of a read-back about the feature rows.
QStringList feature_lines(const std::string& read_back)
{
  QStringList lines;
  for (const QString& line : QString::fromStdString(read_back).split('\n'))
    if (line.startsWith("wells|") || line.startsWith("current|"))
      lines.append(line);
  return lines;
}

class Wells_replica_file : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    replica_ = true;
    gdb_test::Wells_geodatabase::SetUp();
  }
  // The tables open the file on their own; the builder lets it go first.
  void open_()
  {
    wells_.reset();
    cache_.reset();
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }
  void close_()
  {
    table_ = nullptr;
    geodatabase_.reset();
  }
  // GDB_TEST_KEEP_DIR names a folder that receives a copy of the file, to
  // remake the expected texts with the tools.
  void keep_(const char* name)
  {
    wells_.reset();
    cache_.reset();
    const char* dir = std::getenv("GDB_TEST_KEEP_DIR");
    if (dir == nullptr)
      return;
    const QString target = QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name));
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(file_), target));
  }
  std::string read_back_() { return read_back(file_, gdb_test::read_text(replica_data("read_back.sql"))); }

  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

// The committed dump is read as the file the builder writes today.
TEST_F(Wells_replica_file, reads_back_as_the_shell_read_the_fresh_replica_and_its_dump)
{
  keep_("wells_replica.geodatabase");
  const std::string expected = gdb_test::read_text(replica_data("read_back_fresh.txt"));
  EXPECT_EQ(read_back_(), expected);

  const std::string restored = QDir(folder_.path()).filePath(QStringLiteral("restored.sqlite")).toStdString();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(restored.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int loaded =
      sqlite3_exec(db, gdb_test::read_text(replica_data("wells_replica.dump.sql")).c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(loaded, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  EXPECT_EQ(read_back(restored, gdb_test::read_text(replica_data("read_back.sql"))), expected);
}

// Local edits of every kind, then their revert: the rows, their archived
// versions and the attachment table as the shell read them back.
TEST_F(Wells_replica_file, edits_and_their_revert_read_back_as_the_shell_read_them)
{
  open_();
  QObject owner;
  const QDateTime drilled(QDate(2020, 6, 1), QTime(0, 0), Qt::UTC);
  auto* added = new GeodatabaseFeature({{"Name", "new"}, {"Kind", 3}, {"Depth", 12.25}, {"Drilled", drilled}}, table_,
                                       Point(40, 45, SpatialReference(4326)), &owner);
  ASSERT_LT(table_->addFeature(added), -1);
  Feature change;
  change.setAttributes({{"Name", "renamed"}, {"Status", 2}});
  ASSERT_TRUE(table_->updateFeature(1, &change));
  ASSERT_TRUE(table_->deleteFeature(2));
  GeodatabaseAttachment photo(QByteArray("abc"), "photo.jpg", "image/jpeg");
  QSignalSpy attached(table_, &GeodatabaseFeatureTable::addAttachmentComplete);
  table_->addAttachment(3, &photo);
  ASSERT_TRUE(!attached.isEmpty() || attached.wait(10000));
  ASSERT_TRUE(attached.at(0).at(0).value<AttachmentEditResult>().isSuccess());
  close_();
  keep_("wells_replica_edited.geodatabase");
  EXPECT_EQ(read_back_(), gdb_test::read_text(replica_data("read_back_edited.txt")));

  // The rows are as they were downloaded; the row-id counters keep
  // counting.
  open_();
  table_->clearEdits();
  close_();
  keep_("wells_replica_reverted.geodatabase");
  EXPECT_EQ(feature_lines(read_back_()), feature_lines(gdb_test::read_text(replica_data("read_back_fresh.txt"))));
}

// ogrinfo's "Layer name" and "Feature Count" lines, as a map.
QMap<QString, qint64> gdal_counts()
{
  QMap<QString, qint64> counts;
  QString layer;
  for (const QString& line :
       QString::fromStdString(gdb_test::read_text(replica_data("ogrinfo_counts.txt"))).split('\n')) {
    if (line.startsWith("Layer name: "))
      layer = line.mid(12).trimmed();
    else if (line.startsWith("Feature Count: "))
      counts.insert(layer, line.mid(15).trimmed().toLongLong());
  }
  return counts;
}

TEST_F(Wells_replica_file, tables_count_the_rows_gdal_counts)
{
  const QMap<QString, qint64> counts = gdal_counts();
  ASSERT_EQ(counts.keys(), (QStringList{"Inspections", "Wells"}));
  open_();
  Query every;
  every.setWhere("1 = 1");
  for (const QString& name : counts.keys()) {
    SCOPED_TRACE(name.toStdString());
    GeodatabaseFeatureTable* table = geodatabase_->geodatabaseFeatureTableByLayerName(name);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->queryIdsAndWait(every).size(), counts.value(name));
  }
}

// GDAL reads the shape column as plain bytes, so the geometry is checked
// against the rows the replica was filled from instead.
TEST_F(Wells_replica_file, feature_set_json_matches_gdals_json_of_the_table)
{
  QString json;
  {
    Query every;
    every.setWhere("1 = 1");
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = query_local_cursor(every, *wells_);
    json = cursor_to_feature_set_json(cursor, true, "SHAPE", "wexoGeometryPoint", true, SpatialReference(4326));
  }
  QVariantMap ours;
  ASSERT_TRUE(json_to_variant_map(ours, json));
  const QVariantList features = ours.value("features").toList();
  const QJsonArray theirs =
      QJsonDocument::fromJson(QByteArray::fromStdString(gdb_test::read_text(replica_data("wells_gdal.geojson"))))
          .object()
          .value("features")
          .toArray();
  const QJsonArray source =
      QJsonDocument::fromJson(QByteArray::fromStdString(gdb_test::read_text(gdb_test::data_path("wells_rows.json"))))
          .object()
          .value("features")
          .toArray();
  ASSERT_EQ(features.size(), theirs.size());
  ASSERT_EQ(features.size(), source.size());
  QStringList ids;
  for (int i = 0; i < features.size(); ++i) {
    const QVariantMap feature = features.at(i).toMap();
    const QVariantMap attributes = feature.value("attributes").toMap();
    const QJsonObject properties = theirs.at(i).toObject().value("properties").toObject();
    SCOPED_TRACE(properties.value("OBJECTID").toInt());
    ids.append(QString::number(properties.value("OBJECTID").toInt()));
    // GDAL writes every column, nulls too; the writer leaves out nulls and
    // the GUID columns.
    for (const char* name :
         {"OBJECTID", "Name", "Kind", "Depth", "Status", "Drilled", "Creator", "Created", "Editor", "Edited"}) {
      const QJsonValue value = properties.value(name);
      if (value.isNull()) {
        EXPECT_FALSE(attributes.contains(name)) << name;
      } else if (value.isString()) {
        EXPECT_EQ(attributes.value(name).toString(), value.toString()) << name;
      } else {
        EXPECT_DOUBLE_EQ(attributes.value(name).toDouble(), value.toDouble()) << name;
      }
    }
    EXPECT_FALSE(attributes.contains("GlobalID"));
    EXPECT_FALSE(attributes.contains("Owner"));
    const QJsonObject filled = source.at(i).toObject().value("geometry").toObject();
    EXPECT_NEAR(feature.value("geometry").toMap().value("x").toDouble(), filled.value("x").toDouble(), 1e-9);
    EXPECT_NEAR(feature.value("geometry").toMap().value("y").toDouble(), filled.value("y").toDouble(), 1e-9);
  }
  EXPECT_EQ(ours.value("objectIds").toString(), "[" + ids.join(',') + "]");
}

} // namespace
