// Reading a 100,000-polygon shape file set: through the "SHAPEFILE" module
// (SELECT * and a 1 % MATCH window over the spatial index) and through the
// reader directly, beside GDAL's OGR reading the same files (every feature
// with every field and its geometry, and a rectangle spatial filter) and
// shapelib's plain C reader (each shape and every field as text).
// The set is written once per run into a temporary folder.
//
//   taskset -c 9 build/release/bench/data_sources/bench_data_sources
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include "data_sources/shape_file.h"
#include "data_sources/shape_file_module.h"

#include "shape_set_writer.h"

#include "common/base64.h"
#include "geometry/envelope.h"
#include "geometry/operators/operator_wexo_shape.h"

#ifdef GAVLIN_BENCH_HAVE_GDAL
#include "gdal_c_api.h"
#endif
#ifdef GAVLIN_BENCH_HAVE_SHAPELIB
#include <shapefil.h>
#endif

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace SF = Wexo_ostrel::Data_sources::Shape_file;
using namespace shape_test;

// Not a perfect square: the grid side rounds up to 317, which offers 100,489 cells, so row 315
// holds only 145 polygons and row 316 stays empty.
constexpr int feature_count = 100000;
constexpr double world = 1000;

// Polygons of 12 vertices on a jittered grid, with a text, an integer, a
// real and a date field, and a spatial index.
class Bench_set {
public:
  // The set is built on the first call and shared by later ones. Each benchmark reaches this call
  // before its timed loop, so writing the files is never part of a measurement. The folder is
  // removed when the static is destroyed at program exit.
  static Bench_set& get()
  {
    static Bench_set set;
    return set;
  }
  const std::string& shp() const { return shp_; }

private:
  Bench_set()
  {
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable string;
    // afterwards pattern holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "shape_bench_XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    Set set;
    set.shape_type = 5;
    set.extent[0] = set.extent[1] = 0;
    set.extent[2] = set.extent[3] = world;
    // The field order is a contract with the row strings below and with the readers, which address
    // values by position. The module and the row reader put two columns in front, so NAME is 2
    // there but 0 in OGR.
    set.fields = {
        {"NAME", 'C', 16, 0}, {"ID", 'N', 9, 0}, {"AREA", 'N', 19, 6}, {"DAY", 'D', 8, 0}};
    std::vector<std::array<double, 4>> boxes;
    const int side = static_cast<int>(std::ceil(std::sqrt(feature_count)));
    const double cell = world / side;
    for (int i = 0; i < feature_count; ++i) {
      // Centres lie on a regular grid, filled row by row. With a cell of about 3.155, feature 317
      // is column 0 of row 1, centred near (1.58, 4.73).
      const double cx = (i % side + 0.5) * cell, cy = (i / side + 0.5) * cell;
      // The remainder cycles through 0, 4, 3, 2, 1, giving radii of 0.3, 0.7, 0.6, 0.5 and 0.4
      // cells. Radii above half a cell make neighbours overlap. The largest product, 99,999 *
      // 7919, is about 792 million and still fits a 32-bit int; a much larger feature_count would
      // overflow it.
      const double r = cell * (0.3 + 0.1 * ((i * 7919) % 5));
      std::vector<double> xy;
      // Thirteen points for twelve corners. The last step uses k % 12 = 0, so it repeats the first
      // point bit for bit instead of relying on the cosine and sine of a full turn rounding to the
      // same values.
      for (int k = 0; k <= 12; ++k) {
        const double a = -2 * M_PI * (k % 12) / 12; // clockwise, closed
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
      }
      set.shapes.push_back(multipath(5, xy));
      // Corners 0, 3, 6 and 9 lie on the axes through the centre, so centre plus or minus r is the
      // polygon's bounding box, up to rounding. Boxes are pushed in the same order as shapes,
      // which ties an index entry to its feature.
      boxes.push_back({cx - r, cy - r, cx + r, cy + r});
      // A regular 12-gon of circumradius r has area 12/2 * r * r * sin(30°) = 3 * r * r, so AREA
      // matches the geometry. The longest name, "feature 99999", takes 13 of the 16 characters,
      // and the day string fills its 8.
      set.rows.push_back({"feature " + std::to_string(i), std::to_string(i),
                          std::to_string(r * r * 3.0), "2013041" + std::to_string(i % 10)});
    }
    write_set((folder_ / "polygons").string(), set);
    Index_options options;
    options.cell_count = 4095;
    // The index files share the base name of the set and are written from the boxes collected
    // above.
    write_spatial_index((folder_ / "polygons.sbn").string(), (folder_ / "polygons.sbx").string(),
                        set.extent, boxes, options);
    shp_ = (folder_ / "polygons.shp").string();
  }
  ~Bench_set()
  {
    // The error_code overload reports failure without throwing, which matters in a destructor that
    // runs at exit; a failed removal just leaves the folder behind.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  std::string shp_;
};

// The 1 % window: a tenth of the extent on each side, in the middle.
constexpr double window[4] = {450, 450, 550, 550};

// Builds the MATCH operand: the window envelope is exported to a binary shape record, then base64
// encoded. The encoding is needed because the text is bound with length -1, which stops at the
// first zero byte, and a binary record can contain such bytes.
std::string window_text()
{
  const Wexo_ostrel::Geometry::Envelope envelope(window[0], window[1], window[2], window[3]);
  const auto record =
      Wexo_ostrel::Geometry::Operator_export_to_wexo_shape::local()->execute(0, &envelope, nullptr);
  return Wexo_ostrel::Common::base64_encode(reinterpret_cast<const unsigned char*>(record->data()),
                                            static_cast<std::size_t>(record->size()));
}

// An in-memory database whose only table is the virtual one over the shape file. The module must
// be registered before CREATE VIRTUAL TABLE names it. Users must finalize their statements before
// this object goes out of scope, since sqlite3_close refuses to close while one is open.
struct Connection {
  sqlite3* db = nullptr;
  Connection()
  {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        sqlite3_create_module(db, "SHAPEFILE", &SF::module_definition(), nullptr) != SQLITE_OK)
      std::abort();
    const std::string create =
        "CREATE VIRTUAL TABLE polygons USING SHAPEFILE('" + Bench_set::get().shp() + "')";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
  }
  ~Connection() { sqlite3_close(db); }
};

// The statement is prepared once and reset per iteration, so the time covers stepping and column
// access but not SQL compilation.
void BM_module_select_all_ours(benchmark::State& state)
{
  Connection connection;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(connection.db, "SELECT * FROM polygons", -1, &statement, nullptr);
  for (auto _ : state) {
    std::int64_t rows = 0, bytes = 0;
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      sum += sqlite3_column_int(statement, 0);
      bytes += sqlite3_column_bytes(statement, 1);
      bytes += sqlite3_column_bytes(statement, 2);
      sum += sqlite3_column_int(statement, 3) + sqlite3_column_double(statement, 4) +
             sqlite3_column_double(statement, 5);
    }
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(sum + bytes);
    // A step that fails ends the loop just as the end of the table does, so the row count is what
    // tells a full scan from a broken one.
    if (rows != feature_count)
      state.SkipWithError("wrong row count");
  }
  sqlite3_finalize(statement);
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_module_select_all_ours)->Unit(benchmark::kMillisecond);

void BM_module_match_window_ours(benchmark::State& state)
{
  Connection connection;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(connection.db, "SELECT FID, shape, NAME FROM polygons WHERE shape MATCH ?", -1,
                     &statement, nullptr);
  const std::string filter = window_text();
  std::int64_t found = 0;
  for (auto _ : state) {
    // Binding is allowed only on a fresh or reset statement, hence the reset at the end of the
    // iteration. Doing it inside the loop counts the handling of the filter in the time.
    sqlite3_bind_text(statement, 1, filter.c_str(), -1, SQLITE_TRANSIENT);
    found = 0;
    std::int64_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++found;
      bytes += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 2);
    }
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(statement);
  // found restarts at zero in each iteration, so the counter reports the rows of one query, not a
  // total.
  state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_module_match_window_ours)->Unit(benchmark::kMillisecond);

void BM_reader_rows_ours(benchmark::State& state)
{
  SF::Shape_file file;
  if (!file.open(Bench_set::get().shp()))
    std::abort();
  // Declared outside the loop so that the same vector is passed for each row. Index 1 is read as
  // the shape record and index 2 as the NAME text.
  std::vector<Wexo_ostrel::Geodatabase::Row_value> values;
  for (auto _ : state) {
    std::int64_t bytes = 0;
    for (int row = 0; row < feature_count; ++row) {
      file.read_field_values(row, values);
      bytes +=
          static_cast<std::int64_t>(values[1].get_blob_().size() + values[2].get_text_().size());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_reader_rows_ours)->Unit(benchmark::kMillisecond);

// The rows with their geometries imported from the record just read.
void BM_reader_rows_with_geometry_ours(benchmark::State& state)
{
  SF::Shape_file file;
  if (!file.open(Bench_set::get().shp()))
    std::abort();
  const auto import = Wexo_ostrel::Geometry::Operator_import_from_wexo_shape::local();
  std::vector<Wexo_ostrel::Geodatabase::Row_value> values;
  for (auto _ : state) {
    std::int64_t count = 0;
    for (int row = 0; row < feature_count; ++row) {
      file.read_field_values(row, values);
      auto record = values[1].get_blob_();
      Wexo_ostrel::Geometry::Byte_buffer buffer(static_cast<int>(record.size()),
                                                reinterpret_cast<char*>(record.data()));
      // Adds one for each record that yields a non-null geometry, which makes the loop depend on
      // the import result.
      count += import->execute(0, Wexo_ostrel::Geometry::Geometry::enum_unknown, buffer, nullptr)
                   ? 1
                   : 0;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_reader_rows_with_geometry_ours)->Unit(benchmark::kMillisecond);

// The field map by name with the geometry, as the geodatabase copy reads rows.
void BM_reader_field_map_ours(benchmark::State& state)
{
  SF::Shape_file file;
  if (!file.open(Bench_set::get().shp()))
    std::abort();
  for (auto _ : state) {
    std::int64_t count = 0;
    for (int row = 0; row < feature_count; ++row) {
      // Unlike the row reader above, this returns a new container per row, so building and
      // destroying it is part of the time.
      const auto values = file.get_field_values(row);
      count += static_cast<std::int64_t>(values.size());
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_reader_field_map_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
// Drivers have to be registered before the open call can recognise the file. The layer belongs to
// the dataset, so only the dataset is closed.
struct Ogr_set {
  GDALDatasetH dataset = nullptr;
  OGRLayerH layer = nullptr;
  Ogr_set()
  {
    GDALAllRegister();
    dataset = GDALOpenEx(Bench_set::get().shp().c_str(), gdal_of_vector, nullptr, nullptr, nullptr);
    if (!dataset)
      std::abort();
    layer = GDALDatasetGetLayer(dataset, 0);
  }
  ~Ogr_set() { GDALClose(dataset); }
};

void BM_select_all_gdal(benchmark::State& state)
{
  Ogr_set ogr;
  for (auto _ : state) {
    // Rewinds the layer's cursor; without it the second iteration would find no features and fail
    // the row count.
    OGR_L_ResetReading(ogr.layer);
    std::int64_t rows = 0, bytes = 0;
    double sum = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(ogr.layer)) {
      ++rows;
      // The geometry and the field strings are owned by the feature, so they are used before
      // OGR_F_Destroy. Field indexes start at NAME because OGR keeps the id and geometry apart
      // from the fields.
      bytes += OGR_G_WkbSize(OGR_F_GetGeometryRef(feature));
      bytes += static_cast<std::int64_t>(std::strlen(OGR_F_GetFieldAsString(feature, 0)));
      sum += OGR_F_GetFieldAsInteger(feature, 1) + OGR_F_GetFieldAsDouble(feature, 2);
      bytes += static_cast<std::int64_t>(std::strlen(OGR_F_GetFieldAsString(feature, 3)));
      OGR_F_Destroy(feature);
    }
    benchmark::DoNotOptimize(sum + bytes);
    if (rows != feature_count)
      state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_select_all_gdal)->Unit(benchmark::kMillisecond);

void BM_match_window_gdal(benchmark::State& state)
{
  Ogr_set ogr;
  std::int64_t found = 0;
  for (auto _ : state) {
    // Set in each iteration so that installing the filter is timed, as binding is in the module's
    // window query.
    OGR_L_SetSpatialFilterRect(ogr.layer, window[0], window[1], window[2], window[3]);
    OGR_L_ResetReading(ogr.layer);
    found = 0;
    std::int64_t bytes = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(ogr.layer)) {
      ++found;
      bytes += OGR_G_WkbSize(OGR_F_GetGeometryRef(feature));
      bytes += static_cast<std::int64_t>(std::strlen(OGR_F_GetFieldAsString(feature, 0)));
      OGR_F_Destroy(feature);
    }
    benchmark::DoNotOptimize(bytes);
  }
  OGR_L_SetSpatialFilter(ogr.layer, nullptr);
  state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_match_window_gdal)->Unit(benchmark::kMillisecond);
#endif

#ifdef GAVLIN_BENCH_HAVE_SHAPELIB
// The row loop a shapelib user writes: each shape read into its coordinate
// arrays, each attribute as text.
void BM_reader_rows_shapelib(benchmark::State& state)
{
  // Drops the four characters of ".shp", because the shape and attribute files are both opened
  // from the common base name.
  const std::string base = Bench_set::get().shp().substr(0, Bench_set::get().shp().size() - 4);
  SHPHandle shp = SHPOpen(base.c_str(), "rb");
  DBFHandle dbf = DBFOpen(base.c_str(), "rb");
  if (!shp || !dbf)
    std::abort();
  const int fields = DBFGetFieldCount(dbf);
  for (auto _ : state) {
    std::int64_t bytes = 0;
    for (int row = 0; row < feature_count; ++row) {
      SHPObject* shape = SHPReadObject(shp, row);
      if (!shape)
        std::abort();
      bytes += shape->nVertices;
      SHPDestroyObject(shape);
      // The returned text lives in a buffer owned by the DBF handle and is valid only until the
      // next read, so its length is taken at once.
      for (int field = 0; field < fields; ++field)
        bytes += static_cast<std::int64_t>(std::strlen(DBFReadStringAttribute(dbf, row, field)));
    }
    benchmark::DoNotOptimize(bytes);
  }
  DBFClose(dbf);
  SHPClose(shp);
  state.SetItemsProcessed(state.iterations() * feature_count);
}
BENCHMARK(BM_reader_rows_shapelib)->Unit(benchmark::kMillisecond);
#endif

} // namespace
