// Files the local tables write, read by GDAL in the same process: a
// geodatabase whose rows were added, updated and deleted through the public
// tables with every field type, a replica edited the same way, and a
// GeoPackage that GDAL made and the public tables then edited. GDAL must
// read every layer and every feature without a single warning or error, and
// give back a few of the values written (bytes, a date, unicode text, the
// geometry). A program of its own, since GDAL changes SQLite's process-wide
// state.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"
#include "spatial_sql/entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Gavlin;
namespace core = Wexo_ostrel::Geodatabase;

namespace {

// What GDAL gave for one feature: each field as text ("NULL" for none,
// bytes as hexadecimal) and the geometry as ISO WKT ("" for none).
struct Gdal_feature {
  long long fid = 0;
  std::map<std::string, std::string> fields;
  std::string wkt;
};

struct Gdal_read {
  bool opened = false;
  std::string driver;
  std::map<std::string, std::vector<Gdal_feature>> layers;
  // Each layer's extent as the file states it (GDAL does not compute one),
  // as min x, min y, max x, max y; none where the file states none.
  std::map<std::string, std::vector<double>> extents;
  // Every warning and error GDAL raised while it opened and read the file.
  std::vector<std::string> messages;
};

void CPL_STDCALL keep_message(CPLErr level, CPLErrorNum number, const char* message)
{
  if (level < CE_Warning)
    return;
  auto* messages = static_cast<std::vector<std::string>*>(CPLGetErrorHandlerUserData());
  messages->push_back((level == CE_Warning ? "Warning " : "ERROR ") + std::to_string(number) + ": " + message);
}

std::string hex(const unsigned char* bytes, int size)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Opens the file read-only as an application would, and reads every field
// and geometry of every feature of every layer.
Gdal_read read_with_gdal(const QString& file)
{
  Gdal_read read;
  CPLPushErrorHandlerEx(&keep_message, &read.messages);
  GDALAllRegister();
  // GDAL's drivers may have cleared SQLite's automatic extensions: ours go
  // back, so that GDAL's connection has the spatial SQL modules of the
  // process, as ours do.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
  GDALDatasetH dataset =
      GDALOpenEx(file.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (dataset) {
    read.opened = true;
    read.driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset));
    for (int l = 0; l < GDALDatasetGetLayerCount(dataset); ++l) {
      OGRLayerH layer = GDALDatasetGetLayer(dataset, l);
      OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
      std::vector<Gdal_feature>& features = read.layers[OGR_L_GetName(layer)];
      OGREnvelope extent;
      if (OGR_L_GetGeomType(layer) != wkbNone && OGR_L_GetExtent(layer, &extent, FALSE) == OGRERR_NONE)
        read.extents[OGR_L_GetName(layer)] = {extent.MinX, extent.MinY, extent.MaxX, extent.MaxY};
      OGR_L_ResetReading(layer);
      while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        Gdal_feature row;
        row.fid = OGR_F_GetFID(feature);
        for (int f = 0; f < OGR_FD_GetFieldCount(definition); ++f) {
          OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, f);
          std::string& value = row.fields[OGR_Fld_GetNameRef(field)];
          if (!OGR_F_IsFieldSetAndNotNull(feature, f)) {
            value = "NULL";
          } else if (OGR_Fld_GetType(field) == OFTBinary) {
            int size = 0;
            const GByte* bytes = OGR_F_GetFieldAsBinary(feature, f, &size);
            value = hex(bytes, size);
          } else {
            value = OGR_F_GetFieldAsString(feature, f);
          }
        }
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) {
          char* wkt = nullptr;
          if (OGR_G_ExportToIsoWkt(geometry, &wkt) == OGRERR_NONE && wkt)
            row.wkt = wkt;
          CPLFree(wkt);
        }
        features.push_back(row);
        OGR_F_Destroy(feature);
      }
    }
    GDALClose(dataset);
  } else {
    read.messages.push_back("GDAL did not open the file");
  }
  CPLPopErrorHandler();
  return read;
}

std::string messages_of(const Gdal_read& read)
{
  std::string text;
  for (const std::string& message : read.messages)
    text += "\n  " + message;
  return text;
}

const Gdal_feature* feature_of(const Gdal_read& read, const std::string& layer, long long fid)
{
  const auto found = read.layers.find(layer);
  if (found == read.layers.end())
    return nullptr;
  for (const Gdal_feature& feature : found->second)
    if (feature.fid == fid)
      return &feature;
  return nullptr;
}

const Gdal_feature* feature_with(const Gdal_read& read, const std::string& layer, const std::string& field,
                                 const std::string& value)
{
  const auto found = read.layers.find(layer);
  if (found == read.layers.end())
    return nullptr;
  for (const Gdal_feature& feature : found->second) {
    const auto column = feature.fields.find(field);
    if (column != feature.fields.end() && column->second == value)
      return &feature;
  }
  return nullptr;
}

// Two parts, the first with a hole, every vertex with z and m; in JSON,
// since the public builders take x and y only.
Geometry two_parts_with_a_hole()
{
  return GeometryEngine::fromJsonToGeometry("{\"hasZ\":true,\"hasM\":true,\"rings\":["
                                            "[[0,0,1,10],[0,10,2,11],[10,10,3,12],[10,0,4,13],[0,0,1,10]],"
                                            "[[2,2,5,14],[8,2,6,15],[8,8,7,16],[2,8,8,17],[2,2,5,14]],"
                                            "[[20,0,9,18],[20,5,9,19],[25,5,9,20],[25,0,9,21],[20,0,9,18]]],"
                                            "\"spatialReference\":{\"wkid\":4326}}");
}

// 2021-03-04 05:06:07 UTC.
const QDateTime seen = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
const QByteArray photo("\x00\xFF\x10\x80\x2A", 5);
const QString unicode_name = QString::fromUtf8("Øster Śródmieście 東京 \xF0\x9F\x8C\x8D");

// Parcels with a field of every kind and z-and-m polygons, written by the
// core as the feature cache writes a layer.
void create_parcels(const std::string& file)
{
  std::shared_ptr<core::Database> db = core::create_database(file);
  core::Table_definition definition;
  definition.set_name("Parcels");
  const auto add = [&definition](const core::Field_definition& field) {
    definition.add_field(field, core::Create_option::fail_existing);
  };
  add(core::Field_definition("OBJECTID", core::Value_type::OID, 0));
  add(core::Field_definition("Name", core::Value_type::text, core::Field_definition::nullable, 80));
  add(core::Field_definition("Small", core::Value_type::int16, core::Field_definition::nullable, 0));
  add(core::Field_definition("Count", core::Value_type::int32, core::Field_definition::nullable, 0));
  add(core::Field_definition("Big", core::Value_type::int64, core::Field_definition::nullable, 0));
  add(core::Field_definition("Ratio", core::Value_type::float32, core::Field_definition::nullable, 0));
  add(core::Field_definition("Depth", core::Value_type::float64, core::Field_definition::nullable, 0));
  add(core::Field_definition("Seen", core::Value_type::date, core::Field_definition::nullable, 0));
  add(core::Field_definition("Owner", core::Value_type::GUID, core::Field_definition::nullable, 0));
  add(core::Field_definition("GlobalID", core::Value_type::globalID, 0));
  add(core::Field_definition("Photo", core::Value_type::blob, core::Field_definition::nullable, 0));
  core::Field_definition shape("SHAPE", Wexo_ostrel::Geometry::Geometry::enum_polygon, 4326);
  shape.set_has_z(true);
  shape.set_has_m(true);
  add(shape);
  definition.add_index(core::Index_definition("", core::Index_definition::Index_type::spatial, "SHAPE"),
                       core::Create_option::fail_existing);
  core::Details::Table_schema::create(db, definition, core::Create_option::fail_existing);
}

// Adds, updates and deletes through the public table: a row updated to a
// value in every field, a row of NULLs after it, and one deleted; answers
// the full row's id.
qint64 edit_parcels(GeodatabaseFeatureTable& parcels)
{
  QVariantMap full{
      {"Name", unicode_name}, {"Small", 7},       {"Count", 70000}, {"Big", 5000000000LL},
      {"Ratio", 0.5},         {"Depth", 1234.25}, {"Seen", seen},   {"Owner", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Photo", photo}};
  std::unique_ptr<GeodatabaseFeature> first(
      new GeodatabaseFeature(QVariantMap{{"Name", "first"}}, &parcels, two_parts_with_a_hole()));
  // A z-and-m feature class takes no row without a shape (GeoPackages take
  // NULL and empty shapes, below).
  std::unique_ptr<GeodatabaseFeature> nulls(
      new GeodatabaseFeature(QVariantMap{{"Name", QVariant()}, {"Seen", QVariant()}, {"Photo", QVariant()}}, &parcels,
                             two_parts_with_a_hole()));
  std::unique_ptr<GeodatabaseFeature> gone(
      new GeodatabaseFeature(QVariantMap{{"Name", "gone"}}, &parcels, two_parts_with_a_hole()));
  const QList<qint64> ids = parcels.addFeatures({first.get(), nulls.get(), gone.get()});
  EXPECT_EQ(ids, (QList<qint64>{1, 2, 3})) << parcels.error().message().toStdString();
  if (ids.size() != 3 || ids.contains(-1))
    return -1;
  for (auto* feature : {&first, &nulls, &gone})
    static_cast<void>(feature->release()); // the table's now
  std::unique_ptr<GeodatabaseFeature> update(new GeodatabaseFeature(full, &parcels, two_parts_with_a_hole()));
  EXPECT_TRUE(parcels.updateFeature(ids.at(0), update.get())) << parcels.error().message().toStdString();
  EXPECT_TRUE(parcels.deleteFeature(ids.at(2))) << parcels.error().message().toStdString();
  return ids.at(0);
}

class Gdal_reads_written_files : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  QString path(const char* name) const { return QDir(folder_.path()).filePath(QString::fromUtf8(name)); }
  QTemporaryDir folder_;
};

TEST_F(Gdal_reads_written_files, a_geodatabase_edited_through_the_public_tables)
{
  const QString file = path("parcels.geodatabase");
  ASSERT_NO_THROW(create_parcels(file.toStdString()));
  qint64 id = -1;
  {
    Geodatabase geodatabase(file);
    ASSERT_TRUE(geodatabase.isValid());
    GeodatabaseFeatureTable* parcels = geodatabase.geodatabaseFeatureTableByLayerName("Parcels");
    ASSERT_NE(parcels, nullptr);
    id = edit_parcels(*parcels);
    ASSERT_GT(id, 0);
  }
  const Gdal_read read = read_with_gdal(file);
  ASSERT_TRUE(read.opened);
  EXPECT_TRUE(read.messages.empty()) << "GDAL's messages on " << read.driver << ":" << messages_of(read);
  ASSERT_EQ(read.layers.count("Parcels"), 1u);
  EXPECT_EQ(read.layers.at("Parcels").size(), 2u);
  const Gdal_feature* full = feature_of(read, "Parcels", id);
  ASSERT_NE(full, nullptr);
  // The date as GDAL reads the column: the day number the file stores.
  EXPECT_NEAR(std::stod(full->fields.at("Seen")), 2459277.5 + (5 * 3600 + 6 * 60 + 7) / 86400.0, 1e-8);
  const Gdal_feature* nulls = feature_of(read, "Parcels", id + 1);
  ASSERT_NE(nulls, nullptr);
  for (const char* field : {"Name", "Seen", "Photo", "Small", "Big"})
    EXPECT_EQ(nulls->fields.at(field), "NULL") << field;
  EXPECT_EQ(full->fields.at("Name"), unicode_name.toStdString());
  EXPECT_EQ(full->fields.at("Photo"), "00FF10802A");
  EXPECT_EQ(full->fields.at("Big"), "5000000000");
}

// A GeoPackage as GDAL makes one, with a z-and-m multi-polygon layer, a
// plain polygon layer and a point layer, each with text, bytes, a date and
// numbers.
void create_geopackage(const QString& file)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  ASSERT_NE(driver, nullptr);
  GDALDatasetH dataset = GDALCreate(driver, file.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(dataset, nullptr);
  OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(wgs84, 4326);
  OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
  const struct {
    const char* name;
    OGRwkbGeometryType type;
  } layers[] = {{"parcels", wkbMultiPolygonZM}, {"sites", wkbPolygon}, {"wells", wkbPoint}};
  for (const auto& l : layers) {
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, l.name, wgs84, l.type, nullptr);
    ASSERT_NE(layer, nullptr);
    const struct {
      const char* name;
      OGRFieldType type;
    } fields[] = {
        {"name", OFTString}, {"photo", OFTBinary}, {"seen", OFTDateTime}, {"count", OFTInteger64}, {"ratio", OFTReal}};
    for (const auto& f : fields) {
      OGRFieldDefnH field = OGR_Fld_Create(f.name, f.type);
      ASSERT_EQ(OGR_L_CreateField(layer, field, TRUE), OGRERR_NONE);
      OGR_Fld_Destroy(field);
    }
  }
  OSRDestroySpatialReference(wgs84);
  GDALClose(dataset);
}

// A one-part multi-polygon's WKT as the polygon's. The writer stores every
// polygon as a multi-polygon, whatever the column's type; GDAL reads either.
std::string single_or_multi(const std::string& wkt)
{
  const std::string multi = "MULTIPOLYGON (((";
  if (wkt.compare(0, multi.size(), multi) != 0 || wkt.find(")),((") != std::string::npos)
    return wkt;
  return "POLYGON ((" + wkt.substr(multi.size(), wkt.size() - multi.size() - 1);
}

struct Geopackage_edit {
  const char* layer;
  Geometry shape;
  // The shape as GDAL gives it back.
  const char* wkt;
};

TEST_F(Gdal_reads_written_files, a_geopackage_edited_through_the_public_tables)
{
  const QString file = path("edits.gpkg");
  ASSERT_NO_FATAL_FAILURE(create_geopackage(file));
  const SpatialReference wgs84(4326);
  const std::vector<Geopackage_edit> edits{
      // Rings in the OGC order: exterior rings counterclockwise.
      {"parcels", two_parts_with_a_hole(),
       "MULTIPOLYGON ZM (((0 0 1 10,10 0 4 13,10 10 3 12,0 10 2 11,0 0 1 10),"
       "(2 2 5 14,2 8 8 17,8 8 7 16,8 2 6 15,2 2 5 14)),"
       "((20 0 9 18,25 0 9 21,25 5 9 20,20 5 9 19,20 0 9 18)))"},
      {"sites", Polygon(QList<QList<QPointF>>{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, wgs84),
       "POLYGON ((0 0,1 0,1 1,0 1,0 0))"},
      // An empty shape is stored as none.
      {"sites", Polygon(wgs84), ""},
      {"sites", Geometry(), ""},
      {"wells", Point(3.5, -7.25, wgs84), "POINT (3.5 -7.25)"},
  };
  std::map<std::string, std::vector<qint64>> ids;
  {
    Geodatabase geodatabase(file);
    ASSERT_TRUE(geodatabase.isValid());
    for (const Geopackage_edit& edit : edits) {
      SCOPED_TRACE(edit.wkt);
      GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(edit.layer);
      ASSERT_NE(table, nullptr);
      auto* feature = new GeodatabaseFeature(
          QVariantMap{
              {"name", unicode_name}, {"photo", photo}, {"seen", seen}, {"count", 5000000000LL}, {"ratio", 0.25}},
          table, edit.shape);
      const qint64 id = table->addFeature(feature);
      ASSERT_GT(id, 0) << table->error().message().toStdString();
      ids[edit.layer].push_back(id);
    }
    GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerName("wells");
    // A row of NULLs, one updated, one deleted.
    auto* nulls = new GeodatabaseFeature(QVariantMap{{"name", QVariant()}}, wells, Point(1, 1, wgs84));
    const qint64 null_id = wells->addFeature(nulls);
    ASSERT_GT(null_id, 0) << wells->error().message().toStdString();
    auto* gone = new GeodatabaseFeature(QVariantMap{{"name", "gone"}}, wells, Point(2, 2, wgs84));
    const qint64 gone_id = wells->addFeature(gone);
    ASSERT_GT(gone_id, 0) << wells->error().message().toStdString();
    std::unique_ptr<GeodatabaseFeature> moved(
        new GeodatabaseFeature(QVariantMap{{"name", "moved"}}, wells, Point(-170, 80, wgs84)));
    EXPECT_TRUE(wells->updateFeature(ids["wells"].at(0), moved.get())) << wells->error().message().toStdString();
    EXPECT_TRUE(wells->deleteFeature(gone_id)) << wells->error().message().toStdString();
    ids["wells"].push_back(null_id);
  }
  Gdal_read read = read_with_gdal(file);
  ASSERT_TRUE(read.opened);
  EXPECT_EQ(read.driver, "GPKG");
  EXPECT_TRUE(read.messages.empty()) << "GDAL's messages:" << messages_of(read);
  std::map<std::string, std::size_t> next;
  for (const Geopackage_edit& edit : edits) {
    SCOPED_TRACE(edit.wkt);
    const qint64 id = ids[edit.layer].at(next[edit.layer]++);
    const Gdal_feature* feature = feature_of(read, edit.layer, id);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->fields.at("photo"), "00FF10802A");
    EXPECT_EQ(feature->fields.at("count"), "5000000000");
    if (std::string(edit.layer) == "wells") {
      EXPECT_EQ(feature->fields.at("name"), "moved");
      EXPECT_EQ(feature->wkt, "POINT (-170 80)");
      continue;
    }
    EXPECT_EQ(feature->fields.at("name"), unicode_name.toStdString());
    EXPECT_EQ(feature->fields.at("seen"), "2021/03/04 05:06:07+00");
    EXPECT_EQ(single_or_multi(feature->wkt), edit.wkt);
  }
  const Gdal_feature* nulls = feature_of(read, "wells", ids["wells"].at(1));
  ASSERT_NE(nulls, nullptr);
  for (const char* field : {"name", "photo", "seen", "count", "ratio"})
    EXPECT_EQ(nulls->fields.at(field), "NULL") << field;
  EXPECT_EQ(read.layers.at("wells").size(), 2u);
  // The stated extents hold every shape written, the moved point too.
  EXPECT_EQ(read.extents["parcels"], (std::vector<double>{0, 0, 25, 10}));
  EXPECT_EQ(read.extents["sites"], (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(read.extents["wells"], (std::vector<double>{-170, -7.25, 3.5, 80}));
}

// The replica a download leaves (the wells of the feature cache fixtures,
// their changes tracked), edited through the public table.
class Gdal_reads_a_replica : public gdb_test::Wells_geodatabase {
protected:
  Gdal_reads_a_replica()
  {
    replica_ = true;
    replica_layer_id_ = 0;
  }
};

TEST_F(Gdal_reads_a_replica, edited_through_the_public_tables)
{
  wells_.reset();
  cache_.reset();
  const QString file = QString::fromStdString(file_);
  qint64 added = -1;
  {
    Geodatabase geodatabase(file);
    ASSERT_TRUE(geodatabase.isSyncEnabled());
    GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(wells, nullptr);
    const SpatialReference wgs84(4326);
    added = wells->addFeature(new GeodatabaseFeature(
        QVariantMap{{"Name", unicode_name}, {"Kind", 1}, {"Drilled", seen}}, wells, Point(40, 40, wgs84)));
    // A replica numbers its own new rows below zero.
    ASSERT_NE(added, -1) << wells->error().message().toStdString();
    std::unique_ptr<GeodatabaseFeature> moved(
        new GeodatabaseFeature(QVariantMap{{"Name", "moved"}}, wells, Point(41, 41, wgs84)));
    EXPECT_TRUE(wells->updateFeature(1, moved.get())) << wells->error().message().toStdString();
    EXPECT_TRUE(wells->deleteFeature(2)) << wells->error().message().toStdString();
    EXPECT_TRUE(geodatabase.hasLocalEdits());
  }
  const Gdal_read read = read_with_gdal(file);
  ASSERT_TRUE(read.opened);
  EXPECT_TRUE(read.messages.empty()) << "GDAL's messages on " << read.driver << ":" << messages_of(read);
  // The table keeps every version of its rows; its edit view, the rows as
  // they are now.
  ASSERT_EQ(read.layers.count("Wells_evw"), 1u);
  EXPECT_EQ(read.layers.at("Wells_evw").size(), 8u);
  const Gdal_feature* feature = feature_with(read, "Wells_evw", "OBJECTID", std::to_string(added));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->fields.at("Name"), unicode_name.toStdString());
  EXPECT_NEAR(std::stod(feature->fields.at("Drilled")), 2459277.5 + (5 * 3600 + 6 * 60 + 7) / 86400.0, 1e-8);
  const Gdal_feature* moved = feature_with(read, "Wells_evw", "OBJECTID", "1");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->fields.at("Name"), "moved");
  EXPECT_EQ(feature_with(read, "Wells_evw", "OBJECTID", "2"), nullptr);
}

} // namespace
