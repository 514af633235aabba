// Fuzz target: geometry blobs as they come in files a peer wrote, bound as
// a parameter to the layer's SQL functions on two connections, one that
// holds compressed feature blobs (with a spatial reference for their srid)
// and a GeoPackage, each with a spatial index whose box the blob replaces. A compressed blob is
// also read into the in-memory feature and written back, as the layer's editing path does.
#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"
#include "spatial_sql/entry.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Gavlin_spatial_sql;

namespace {

const char* const blob_functions[] = {
    "SELECT ST_IsEmpty(?1)", "SELECT ST_SRID(?1)", "SELECT ST_GeometryType(?1)",
    "SELECT ST_IsValid(?1)", "SELECT ST_MinX(?1)", "SELECT ST_MaxX(?1)",
    "SELECT ST_MinY(?1)",    "SELECT ST_MaxY(?1)",
};
const char* const geopackage_functions[] = {
    "SELECT CheckGpkgGeometry(?1)",
    "SELECT DumpGpkgGeometry(?1)",
    "SELECT GPKG_IsAssignable('GEOMETRY', ST_GeometryType(?1))",
};

struct Connection {
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;

  Connection(const char* setup, const char* index_update, bool geopackage)
  {
    if (install_velm_sql_extension() != SQLITE_OK ||
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
    for (const char* sql : blob_functions)
      prepare(sql);
    prepare(index_update);
    if (geopackage)
      for (const char* sql : geopackage_functions)
        prepare(sql);
  }

  void prepare(const char* sql)
  {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
      std::abort();
    statements.push_back(stmt);
  }

  void run(const std::uint8_t* data, int size)
  {
    for (sqlite3_stmt* stmt : statements) {
      sqlite3_bind_blob(stmt, 1, data, size, SQLITE_STATIC);
      while (sqlite3_step(stmt) == SQLITE_ROW)
        sqlite3_column_text(stmt, 0);
      sqlite3_reset(stmt);
    }
  }
};

void* grow(void* buffer, std::size_t size)
{
  return std::realloc(buffer, size);
}

void feature_round_trip(const std::uint8_t* data, int size)
{
  SgCoordRef reference{};
  reference.xy_units = 1000;
  compressed_feature feature;
  feature.coordref = &reference;
  int shape_type = 0;
  if (db_blob_to_compressed_feature(data, size, &feature, &shape_type) != 0)
    return;
  void* out = nullptr;
  int capacity = 0, length = 0;
  db_compressed_feature_to_blob(&feature, shape_type, grow, &out, &capacity, &length);
  std::free(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Connection compressed(
      "CREATE TABLE st_spatial_reference_systems (srid INTEGER PRIMARY KEY, falsex REAL, "
      "falsey REAL, xyunits REAL, falsez REAL, zunits REAL, falsem REAL, munits REAL, "
      "object_flags INTEGER, srtext TEXT);"
      "INSERT INTO st_spatial_reference_systems VALUES (1, -100, -200, 10, 0, 1, 0, 1, 0, '');"
      "CREATE VIRTUAL TABLE st_spindex__t_shape USING rtree(pkid, minx, maxx, miny, maxy);",
      "SELECT UpdateIndexEntry('st_spindex__t_shape', ?1, 1, 1, 2)", false);
  static Connection geopackage(
      "SELECT CreateGpkgTables();"
      "CREATE VIRTUAL TABLE rtree_t_geom USING rtree(id, minx, maxx, miny, maxy);",
      "SELECT UpdateIndexEntry('rtree_t_geom', ?1, 1, 1, 2)", true);
  if (size > 1 << 20)
    return 0;
  const int length = static_cast<int>(size);
  compressed.run(data, length);
  geopackage.run(data, length);
  feature_round_trip(data, length);
  return 0;
}
