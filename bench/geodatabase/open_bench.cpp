// Creating and opening geodatabases beside GDAL doing the same with a
// GeoPackage through its C API: creating a file (ours: the whole catalog;
// GDAL: an empty GeoPackage with one point layer), opening a file and
// describing one feature class, and describing a GeoPackage feature table
// (ours through the GeoPackage catalog, GDAL through OGR, both opening the
// same file). GDAL's functions are declared in gdal_c_api.h.
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

#include "gdal_c_api.h"

namespace {

// Times creating, opening and describing files, with names that carry the process id so that two
// runs at once do not share a file. The creation rows delete and remake one file on every pass,
// while the describing rows reopen a file that stays unchanged: the fixture geodatabase, built on
// first use, or the GeoPackage from the test data. The GDAL rows are compiled only where GDAL is
// available, and both finish by calling restore_spatial_sql_extension.
std::string temp_file(const char* name)
{
  return "/tmp/open_bench_" + std::to_string(::getpid()) + "_" + name;
}

// A geodatabase with one feature class, made once and removed at exit.
struct Fixture_geodatabase {
  Fixture_geodatabase() : path(temp_file("fixture.geodatabase"))
  {
    // Clears a file that an earlier process with the same id may have left behind.
    std::remove(path.c_str());
    std::shared_ptr<Database> db = create_database(path);
    Table_definition parcels;
    parcels.set_name("Parcels");
    parcels.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                      Create_option::fail_existing);
    parcels.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                      Create_option::fail_existing);
    parcels.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                      Create_option::fail_existing);
    parcels.add_field(Field_definition("SHAPE", 27656, 4326), Create_option::fail_existing);
    // Names its column by text, so it follows the SHAPE field it refers to.
    parcels.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                      Create_option::fail_existing);
    // Makes the table first, then enters it in the catalog under the same name, which is the name
    // the timed rows describe.
    create_table_basic(db, parcels);
    db->get_catalog_dataset_().create_item({Item_type::table_item_type, "Parcels"}, parcels,
                                           nullptr);
  }
  ~Fixture_geodatabase() { std::remove(path.c_str()); }
  std::string path;
};

const std::string& fixture_geodatabase()
{
  // Built at the first call, which the row makes before its loop. The returned reference stays
  // valid until exit, when the fixture deletes the file.
  static const Fixture_geodatabase fixture;
  return fixture.path;
}

const std::string geopackage =
    std::string(GAVLIN_BENCH_GEODATABASE_TEST_DATA) + "/geopackage_catalog.gpkg";

void BM_create_geodatabase_ours(benchmark::State& state)
{
  const std::string path = temp_file("created.geodatabase");
  for (auto _ : state) {
    // Each pass has to start without the file. The deletion is inside the timed loop, here and in
    // GDAL's row alike, so both carry its cost.
    std::remove(path.c_str());
    // The returned pointer is dropped at the end of this statement, so letting go of the database
    // is timed too.
    benchmark::DoNotOptimize(create_database(path));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_create_geodatabase_ours)->Unit(benchmark::kMillisecond);

void BM_open_and_describe_geodatabase_ours(benchmark::State& state)
{
  const std::string& path = fixture_geodatabase();
  for (auto _ : state) {
    // Released at the end of each pass, so no handle of this loop is carried into the next one.
    std::shared_ptr<Database> db = open_database(path);
    benchmark::DoNotOptimize(Details::Table_schema::describe(db, "Parcels"));
  }
}
BENCHMARK(BM_open_and_describe_geodatabase_ours)->Unit(benchmark::kMicrosecond);

void BM_open_and_describe_geopackage_ours(benchmark::State& state)
{
  for (auto _ : state) {
    std::shared_ptr<Database> db = open_database(geopackage);
    benchmark::DoNotOptimize(Details::Table_schema::describe(db, "Parcels"));
  }
}
BENCHMARK(BM_open_and_describe_geopackage_ours)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
void BM_create_geopackage_gdal(benchmark::State& state)
{
  // Drivers must be registered before one can be looked up by name. Calling this again in the
  // other GDAL row does no harm.
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  const std::string path = temp_file("created.gpkg");
  for (auto _ : state) {
    std::remove(path.c_str());
    // The zeros are raster size, bands and pixel type, which a dataset of vector layers does not
    // have.
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, 0, nullptr);
    benchmark::DoNotOptimize(
        GDALDatasetCreateLayer(dataset, "Points", nullptr, wkb_point, nullptr));
    // Closing writes out what GDAL still holds in memory, so it belongs in the timed work.
    GDALClose(dataset);
  }
  std::remove(path.c_str());
  restore_spatial_sql_extension();
}
BENCHMARK(BM_create_geopackage_gdal)->Unit(benchmark::kMillisecond);

void BM_open_and_describe_geopackage_gdal(benchmark::State& state)
{
  GDALAllRegister();
  for (auto _ : state) {
    GDALDatasetH dataset =
        GDALOpenEx(geopackage.c_str(), gdal_of_vector, nullptr, nullptr, nullptr);
    OGRLayerH layer = GDALDatasetGetLayerByName(dataset, "Parcels");
    // The definition and the spatial reference belong to the open dataset, so everything is read
    // before GDALClose.
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    benchmark::DoNotOptimize(OGR_FD_GetFieldCount(definition));
    benchmark::DoNotOptimize(OGR_FD_GetGeomType(definition));
    benchmark::DoNotOptimize(OGR_L_GetSpatialRef(layer));
    GDALClose(dataset);
  }
  restore_spatial_sql_extension();
}
BENCHMARK(BM_open_and_describe_geopackage_gdal)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
