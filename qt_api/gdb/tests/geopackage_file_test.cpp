// A GeoPackage written by another program, opened as a local geodatabase:
// the world's countries that the world map example shows.
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/query.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;

namespace {

const QString countries_file = QStringLiteral(WORLD_COUNTRIES_GPKG);

TEST(Geopackage_file, countries_open_as_one_polygon_table)
{
  Geodatabase geodatabase(countries_file);
  ASSERT_TRUE(geodatabase.isValid());
  const QList<GeodatabaseFeatureTable*> tables = geodatabase.geodatabaseFeatureTables();
  ASSERT_EQ(tables.size(), 1);
  GeodatabaseFeatureTable* countries = geodatabase.geodatabaseFeatureTableByLayerName("countries");
  ASSERT_EQ(countries, tables.at(0));
  EXPECT_TRUE(countries->isInitialized());
  EXPECT_TRUE(countries->hasGeometry());
  EXPECT_EQ(countries->geometryType(), GeometryType::Polygon);
  EXPECT_EQ(countries->numberOfFeatures(), 177);
  // The file's coordinate system: geographic WGS 84.
  const SpatialReference sr = countries->spatialReference();
  EXPECT_EQ(sr.coordinateSystemType(), SpatialReferenceTypeGeographic);
  EXPECT_TRUE(sr.text().contains("WGS_1984")) << sr.text().toStdString();
  // The file names it by its EPSG code too: the table's reference keeps the
  // id, so a map made in WGS 84 by id takes the table's layer as its own.
  EXPECT_EQ(sr.wkid(), 4326);
  EXPECT_EQ(countries->objectIdField(), "fid");
  for (const char* name : {"iso_n3", "name", "continent"})
    EXPECT_EQ(countries->field(name).name(), name);
  EXPECT_FALSE(geodatabase.isSyncEnabled());
  EXPECT_FALSE(geodatabase.hasLocalEdits());
}

QByteArray contents(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Geopackage_file, reading_leaves_the_file_as_it_was)
{
  const QByteArray before = contents(countries_file);
  ASSERT_FALSE(before.isEmpty());
  {
    Geodatabase geodatabase(countries_file);
    GeodatabaseFeatureTable* countries = geodatabase.geodatabaseFeatureTableByLayerName("countries");
    ASSERT_NE(countries, nullptr);
    std::unique_ptr<Feature> first(countries->feature(1));
    EXPECT_NE(first, nullptr);
  }
  EXPECT_TRUE(contents(countries_file) == before) << "opening the GeoPackage wrote to it";
}

TEST(Geopackage_file, a_country_reads_with_its_attributes_and_outline)
{
  Geodatabase geodatabase(countries_file);
  GeodatabaseFeatureTable* countries = geodatabase.geodatabaseFeatureTableByLayerName("countries");
  ASSERT_NE(countries, nullptr);
  Query query;
  query.setWhere("name = 'Australia'");
  const QList<qint64> ids = countries->queryIdsAndWait(query);
  ASSERT_EQ(ids.size(), 1);
  std::unique_ptr<Feature> australia(countries->feature(ids.at(0)));
  ASSERT_NE(australia, nullptr);
  EXPECT_EQ(australia->attributeValue("continent").toString(), "Oceania");
  EXPECT_EQ(australia->attributeValue("iso_n3").toString(), "036");
  const Envelope box = australia->geometry().queryEnvelope();
  EXPECT_NEAR(box.xMin(), 113.3, 0.2);
  EXPECT_NEAR(box.xMax(), 153.6, 0.2);
  EXPECT_NEAR(box.yMin(), -43.6, 0.2);
  EXPECT_NEAR(box.yMax(), -10.7, 0.2);
}

// A read feature's outline lasts past the feature, its table and its file,
// in the handle taken first (kept beside the feature's record) as in one
// taken while that was held: both equal the outline read again.
TEST(Geopackage_file, a_read_outline_outlasts_its_feature_and_geodatabase)
{
  Geometry first;
  Geometry second;
  {
    Geodatabase geodatabase(countries_file);
    GeodatabaseFeatureTable* countries = geodatabase.geodatabaseFeatureTableByLayerName("countries");
    ASSERT_NE(countries, nullptr);
    std::unique_ptr<Feature> country(countries->feature(1));
    ASSERT_NE(country, nullptr);
    first = country->geometry();
    second = country->geometry();
  }
  Geodatabase again(countries_file);
  GeodatabaseFeatureTable* countries = again.geodatabaseFeatureTableByLayerName("countries");
  ASSERT_NE(countries, nullptr);
  std::unique_ptr<Feature> country(countries->feature(1));
  ASSERT_NE(country, nullptr);
  const Geometry outline = country->geometry();
  ASSERT_FALSE(outline.isEmpty());
  EXPECT_EQ(outline.geometryType(), GeometryType::Polygon);
  EXPECT_TRUE(first == outline);
  EXPECT_TRUE(second == outline);
  EXPECT_EQ(first.spatialReference().wkid(), 4326);
}

// Web Mercator given to the writer as a projection string: the file names no
// EPSG code for it (srs_id 100000, organization NONE), so the table's
// reference comes from the definition text alone, which writes Web Mercator
// as Mercator on the WGS 84 ellipsoid with a PROJ4 extension naming the
// sphere (tests/data/README.md).
TEST(Geopackage_file, web_mercator_by_definition_opens_as_the_well_known_system)
{
  Geodatabase geodatabase(QStringLiteral(GDB_TEST_DATA_DIR "/web_mercator.gpkg"));
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* points = geodatabase.geodatabaseFeatureTableByLayerName("points");
  ASSERT_NE(points, nullptr);
  const SpatialReference sr = points->spatialReference();
  EXPECT_EQ(sr.wkid(), 3857) << sr.text().toStdString();
  EXPECT_EQ(sr.coordinateSystemType(), SpatialReferenceTypeProjected);
  std::unique_ptr<Feature> point(points->feature(1));
  ASSERT_NE(point, nullptr);
  const Point stored(point->geometry());
  EXPECT_NEAR(stored.x(), 1113194.91, 1e-6);
  EXPECT_NEAR(stored.y(), 1118889.97, 1e-6);
  EXPECT_EQ(stored.spatialReference().wkid(), 3857);
}

// A layer whose id column's name must be quoted in SQL ("the fid"): a query
// of every row, on the table's thread, reads the rows with their ids in
// one pass and the ids past the rows it keeps on their own, each statement
// naming the column quoted. Its rows outgrow what is kept, so each of
// those is read; every feature must come, once, as its row read alone.
TEST(Geopackage_file, every_row_of_a_layer_whose_id_needs_quotes_comes_once)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = QDir(folder.path()).filePath(QStringLiteral("quoted_id.gpkg"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(GDB_TEST_DATA_DIR "/web_mercator.gpkg"), file));
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
  const int rows = 3200;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // The layer's triggers call the spatial functions this connection
    // lacks; its R-tree is not read by a query of every row.
    std::string script = "BEGIN;";
    sqlite3_stmt* triggers = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'points'",
                                 -1, &triggers, nullptr),
              SQLITE_OK);
    while (sqlite3_step(triggers) == SQLITE_ROW)
      script +=
          std::string(" DROP TRIGGER \"") + reinterpret_cast<const char*>(sqlite3_column_text(triggers, 0)) + "\";";
    sqlite3_finalize(triggers);
    // Names of 12,000 characters: the rows outgrow the 32 MiB a query keeps.
    script += " ALTER TABLE points RENAME COLUMN fid TO \"the fid\";"
              " WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(rows) +
              ") INSERT INTO points (\"the fid\", geom, name) SELECT i, (SELECT geom FROM points), 'p' || i FROM n;"
              " UPDATE points SET name = 'p' || \"the fid\" || '.' || hex(zeroblob(6000)); COMMIT;";
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  }
  Geodatabase geodatabase(file);
  GeodatabaseFeatureTable* points = geodatabase.geodatabaseFeatureTableByLayerName("points");
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->objectIdField(), "the fid");
  Query every;
  every.setWhere("1 = 1");
  every.setOutFields({"*"});
  QSignalSpy complete(points, &FeatureTable::queryFeaturesComplete);
  points->queryFeaturesAndWait(every);
  ASSERT_EQ(complete.count(), 1);
  std::unique_ptr<FeatureResult> result(complete.at(0).at(0).value<FeatureResult*>());
  ASSERT_NE(result, nullptr);
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  qint64 next = 1;
  while (next <= rows && iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_NE(feature, nullptr) << "at " << next;
    ASSERT_EQ(feature->uniqueId(), next);
    std::unique_ptr<Feature> alone(points->feature(next));
    ASSERT_NE(alone, nullptr) << "at " << next;
    ASSERT_EQ(feature->attributes(), alone->attributes()) << "at " << next;
    ++next;
  }
  EXPECT_EQ(next, rows + 1);
  EXPECT_FALSE(iterator->hasNext());
}

} // namespace
