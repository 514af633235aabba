// Files the local tables write, read by GDAL in the same process: a
// geodatabase whose rows were added, updated and deleted through the public
// tables with every field type, a replica edited the same way, and a
// GeoPackage that GDAL made and the public tables then edited. GDAL must
// read every layer and every feature without a single warning or error, and
// give back a few of the values written (bytes, a date, unicode text, the
// GeoPackage's geometries, the envelope in each GeoPackage blob's header and
// the box of its spatial index). GDAL reads a geodatabase with its plain
// SQLite driver, to which the shape column is bytes of a format it cannot
// decode: there it reads the rows and their attributes, and the public API
// reads the shapes back. A program of its own, since GDAL changes SQLite's
// process-wide state.
#include "gdb_test_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/query.h"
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
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Gavlin;
namespace core = Wexo_ostrel::Geodatabase;

namespace {

// What GDAL gave for one feature: each field as text ("NULL" for none,
// bytes as hexadecimal), the geometry as ISO WKT ("" for none) and its box
// in the order of a GeoPackage header's envelope (x, y, z and m, each
// minimum then maximum; none for no or an empty geometry).
struct Gdal_feature {
  long long fid = 0;
  std::map<std::string, std::string> fields;
  std::string wkt;
  std::vector<double> box;
};

// Widens [low, high] by the m of every vertex of the geometry.
void add_m_range(OGRGeometryH geometry, double& low, double& high)
{
  const int parts = OGR_G_GetGeometryCount(geometry);
  for (int i = 0; i < parts; ++i)
    add_m_range(OGR_G_GetGeometryRef(geometry, i), low, high);
  for (int i = 0; i < OGR_G_GetPointCount(geometry); ++i) {
    double x = 0, y = 0, z = 0, m = 0;
    OGR_G_GetPointZM(geometry, i, &x, &y, &z, &m);
    low = std::min(low, m);
    high = std::max(high, m);
  }
}

std::vector<double> box_of(OGRGeometryH geometry)
{
  if (OGR_G_IsEmpty(geometry))
    return {};
  OGREnvelope3D envelope;
  OGR_G_GetEnvelope3D(geometry, &envelope);
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  add_m_range(geometry, low, high);
  return {envelope.MinX, envelope.MaxX, envelope.MinY, envelope.MaxY, envelope.MinZ, envelope.MaxZ, low, high};
}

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
// of every feature of every layer, and the geometry where GDAL decodes one
// (a GeoPackage's; a geodatabase's shape column is one more field of bytes).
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
          row.box = box_of(geometry);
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

// A float bound of SQLite's R-tree: the double rounded outward (down for a
// minimum, up for a maximum), the way the R-tree rounds a value it stores.
double rtree_bound(double value, bool maximum)
{
  const double toward = 1.0 - 1.0 / 8388608.0;
  const double away = 1.0 + 1.0 / 8388608.0;
  auto bound = static_cast<float>(value);
  if (!maximum && bound > value)
    bound = static_cast<float>(value * (value < 0 ? away : toward));
  if (maximum && bound < value)
    bound = static_cast<float>(value * (value < 0 ? toward : away));
  return bound;
}

double blob_double(const unsigned char* bytes, bool little_endian)
{
  unsigned char ordered[8];
  for (int i = 0; i < 8; ++i)
    ordered[i] = bytes[little_endian ? i : 7 - i];
  double value = 0;
  std::memcpy(&value, ordered, 8); // the platform is little-endian
  return value;
}

// Reads every geometry blob of the GeoPackage straight with SQLite and checks
// its header against the geometry GDAL decoded from it: the magic, the
// version, the column's srs id and the envelope the flags announce. And that
// the layer's R-tree holds for each row the geometry's box, no row for a
// NULL or an empty geometry, and nothing else.
void check_geopackage_headers(const QString& file, const Gdal_read& read)
{
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> close(db, &sqlite3_close);
  const auto prepare = [db](const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
    return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(statement, &sqlite3_finalize);
  };
  const auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
  auto columns = prepare("select table_name, column_name, srs_id from gpkg_geometry_columns");
  ASSERT_TRUE(columns);
  int layers = 0;
  while (sqlite3_step(columns.get()) == SQLITE_ROW) {
    ++layers;
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
    const int srs_id = sqlite3_column_int(columns.get(), 2);
    SCOPED_TRACE(table);
    auto rows = prepare("select rowid, " + quoted(column) + " from " + quoted(table));
    auto rtree =
        prepare("select minx, maxx, miny, maxy from " + quoted("rtree_" + table + "_" + column) + " where id = ?");
    auto rtree_rows = prepare("select count(*) from " + quoted("rtree_" + table + "_" + column));
    ASSERT_TRUE(rows && rtree && rtree_rows);
    int boxes = 0;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
      const sqlite3_int64 fid = sqlite3_column_int64(rows.get(), 0);
      SCOPED_TRACE("row " + std::to_string(fid));
      const Gdal_feature* feature = feature_of(read, table, fid);
      ASSERT_NE(feature, nullptr);
      const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(rows.get(), 1));
      const int size = sqlite3_column_bytes(rows.get(), 1);
      if (blob) {
        ASSERT_GE(size, 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob), 2), "GP");
        EXPECT_EQ(blob[2], 0) << "version";
        const unsigned char flags = blob[3];
        const bool little_endian = (flags & 0x01) != 0;
        const unsigned indicator = (flags >> 1) & 0x07u;
        const bool empty = (flags & 0x10) != 0;
        EXPECT_EQ(flags & 0x20, 0) << "an extended geometry";
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i)
          raw |= static_cast<std::uint32_t>(blob[4 + (little_endian ? i : 3 - i)]) << (8 * i);
        EXPECT_EQ(static_cast<std::int32_t>(raw), srs_id);
        EXPECT_EQ(empty, feature->box.empty());
        // Which of x, y, z and m the envelope holds: none, xy, xyz, xym, xyzm.
        static const std::vector<int> holds[] = {{}, {0, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 2, 3}};
        ASSERT_LE(indicator, 4u);
        ASSERT_GE(size, 8 + 16 * static_cast<int>(holds[indicator].size()));
        for (std::size_t k = 0; k < holds[indicator].size() && !feature->box.empty(); ++k) {
          const int axis = holds[indicator][k];
          for (int end = 0; end < 2; ++end)
            EXPECT_EQ(blob_double(blob + 8 + 16 * k + 8 * end, little_endian), feature->box.at(2 * axis + end))
                << std::string("envelope of axis ") + "xyzm"[axis] + (end ? " maximum" : " minimum");
        }
      }
      sqlite3_reset(rtree.get());
      sqlite3_bind_int64(rtree.get(), 1, fid);
      if (feature->box.empty()) {
        EXPECT_EQ(sqlite3_step(rtree.get()), SQLITE_DONE) << "an R-tree box of a row without a shape";
        continue;
      }
      ++boxes;
      ASSERT_EQ(sqlite3_step(rtree.get()), SQLITE_ROW) << "no R-tree box";
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(sqlite3_column_double(rtree.get(), k), rtree_bound(feature->box.at(k), k % 2 == 1))
            << "R-tree " << (k < 2 ? "x" : "y") << (k % 2 ? " maximum" : " minimum");
    }
    ASSERT_EQ(sqlite3_step(rtree_rows.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(rtree_rows.get(), 0), boxes) << "R-tree boxes of rows no longer there";
  }
  EXPECT_GT(layers, 0);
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

// The geometry's JSON with every number rounded to 10^-12: the file keeps
// coordinates on its grid, so a vertex comes back some 10^-14 off, while
// any fault of the shape's bytes moves it by a whole grid step or more.
std::string json_on_grid(const Geometry& geometry)
{
  const QString json = GeometryEngine::geometryToJson(geometry);
  static const QRegularExpression number("-?[0-9][0-9.eE+-]*");
  QString rounded;
  int from = 0;
  for (QRegularExpressionMatchIterator it = number.globalMatch(json); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    rounded += json.mid(from, match.capturedStart() - from);
    const double value = std::round(match.captured().toDouble() * 1e12) / 1e12;
    rounded += QString::number(value == 0 ? 0.0 : value, 'g', 17);
    from = match.capturedEnd();
  }
  return (rounded + json.mid(from)).toStdString();
}

// Reopens the file through the public API and compares the shape of every
// row with the one written (none for a row without a shape or with an empty
// one, which is stored as none): GDAL cannot decode the geodatabase's own
// shapes. Every other row of the table must be gone.
void check_shapes(const QString& file, const QString& layer, const std::map<qint64, Geometry>& written)
{
  Geodatabase geodatabase(file);
  ASSERT_TRUE(geodatabase.isValid());
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(layer);
  ASSERT_NE(table, nullptr);
  QList<qint64> ids = table->queryIdsAndWait(Query());
  std::sort(ids.begin(), ids.end());
  QList<qint64> expected;
  for (const auto& row : written)
    expected.append(row.first);
  EXPECT_EQ(ids, expected);
  for (const auto& row : written) {
    SCOPED_TRACE("row " + std::to_string(row.first));
    std::unique_ptr<Feature> feature(table->feature(row.first));
    ASSERT_NE(feature, nullptr);
    const Geometry shape = feature->geometry();
    if (row.second.isEmpty()) {
      EXPECT_TRUE(shape.isEmpty()) << GeometryEngine::geometryToJson(shape).toStdString();
      continue;
    }
    EXPECT_EQ(json_on_grid(shape), json_on_grid(row.second));
  }
}

// Adds, updates and deletes through the public table: a row updated to a
// value in every field, a row of NULLs after it, one deleted, and a row
// without a shape and one with an empty shape (a row needs a value to be
// added, a shape or an attribute); answers the full row's id.
qint64 edit_parcels(GeodatabaseFeatureTable& parcels)
{
  QVariantMap full{
      {"Name", unicode_name}, {"Small", 7},       {"Count", 70000}, {"Big", 5000000000LL},
      {"Ratio", 0.5},         {"Depth", 1234.25}, {"Seen", seen},   {"Owner", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Photo", photo}};
  std::unique_ptr<GeodatabaseFeature> first(
      new GeodatabaseFeature(QVariantMap{{"Name", "first"}}, &parcels, two_parts_with_a_hole()));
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
  const SpatialReference wgs84(4326);
  std::unique_ptr<GeodatabaseFeature> no_shape(
      new GeodatabaseFeature(QVariantMap{{"Name", "no shape"}, {"Count", 4}}, &parcels, Geometry()));
  std::unique_ptr<GeodatabaseFeature> empty_shape(
      new GeodatabaseFeature(QVariantMap{{"Name", "empty shape"}, {"Count", 5}}, &parcels, Polygon(wgs84)));
  const QList<qint64> more = parcels.addFeatures({no_shape.get(), empty_shape.get()});
  EXPECT_EQ(more, (QList<qint64>{4, 5})) << parcels.error().message().toStdString();
  if (more.size() != 2 || more.contains(-1))
    return -1;
  for (auto* feature : {&no_shape, &empty_shape})
    static_cast<void>(feature->release());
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
  EXPECT_EQ(read.layers.at("Parcels").size(), 4u);
  // GDAL's SQLite driver gives the shape column as bytes: it tells a stored
  // shape from none.
  for (const qint64 row : {1, 2, 4, 5}) {
    const Gdal_feature* feature = feature_of(read, "Parcels", row);
    ASSERT_NE(feature, nullptr) << row;
    EXPECT_EQ(feature->fields.at("SHAPE") == "NULL", row > 2) << row;
  }
  const Gdal_feature* no_shape = feature_of(read, "Parcels", 4);
  const Gdal_feature* empty_shape = feature_of(read, "Parcels", 5);
  EXPECT_EQ(no_shape->fields.at("Name"), "no shape");
  EXPECT_EQ(no_shape->fields.at("Count"), "4");
  EXPECT_EQ(empty_shape->fields.at("Name"), "empty shape");
  EXPECT_EQ(empty_shape->fields.at("Count"), "5");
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
  check_shapes(file, "Parcels",
               {{1, two_parts_with_a_hole()}, {2, two_parts_with_a_hole()}, {4, Geometry()}, {5, Geometry()}});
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
  check_geopackage_headers(file, read);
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
  QString layer;
  // Every row's shape as it will be after the edits.
  std::map<qint64, Geometry> shapes;
  {
    Geodatabase geodatabase(file);
    ASSERT_TRUE(geodatabase.isSyncEnabled());
    GeodatabaseFeatureTable* wells = geodatabase.geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(wells, nullptr);
    layer = wells->tableName();
    for (const qint64 id : wells->queryIdsAndWait(Query())) {
      std::unique_ptr<Feature> feature(wells->feature(id));
      ASSERT_NE(feature, nullptr);
      shapes[id] = feature->geometry();
    }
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
    shapes[added] = Point(40, 40, wgs84);
    shapes[1] = Point(41, 41, wgs84);
    shapes.erase(2);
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
  check_shapes(file, layer, shapes);
}

} // namespace
