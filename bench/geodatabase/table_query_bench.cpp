// Reading a GeoPackage layer written by GDAL's ogr2ogr (100,000 points,
// five attributes) through Table::query beside GDAL's GeoPackage driver
// reading the same file through its C API: every attribute and geometry
// of every row, and the rows of a search rectangle of 1 % of the layer's
// area (ours: an envelope filter through the layer's R-tree; GDAL:
// OGR_L_SetSpatialFilterRect). The file is made once per run in a
// temporary folder; without ogr2ogr the benchmarks report an error.
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

#include "gdal_c_api.h"

namespace {

constexpr int side = 400; // points per row; 250 rows
// 100000 / 400 is 250 with no remainder, so side * rows is 100,000 again; a side that does not
// divide 100000 would make a smaller layer.
constexpr int rows = 100000 / side;
constexpr double spacing = 25.0; // metres
constexpr double origin_x = 500000, origin_y = 6000000;

// Owns the test file: the constructor writes a CSV and has ogr2ogr convert it, the destructor
// deletes the result. A failed step throws nothing and leaves made false, so users must check it
// before opening path.
struct Point_layer {
  Point_layer()
      : folder("/tmp/table_query_bench_" + std::to_string(::getpid())),
        path(folder + "/points.gpkg")
  {
    const std::string csv = folder + "/points.csv";
    if (std::system(("mkdir -p " + folder).c_str()) != 0)
      return;
    {
      // The inner block closes the stream at its end, so the whole CSV is on disk before ogr2ogr
      // reads it.
      std::ofstream out(csv);
      out << "name,kind,depth,year,code,WKT\n";
      // i % side is the column and i / side the row of the grid. Point 401 gets kind 2, depth
      // 100.25, year 2001, code C11 and x 500025.
      for (int i = 0; i < side * rows; ++i)
        out << "point " << i << ',' << i % 7 << ',' << (i % 1000) * 0.25 << ',' << 1950 + i % 70
            << ",C" << i % 13 << ",\"POINT (" << origin_x + (i % side) * spacing << ' '
            << origin_y + (i / side) * spacing << ")\"\n";
    }
    // The WKT column becomes the geometry and is dropped as an attribute, which leaves five
    // fields, numbered 0 to 4. Type detection makes the numeric columns numbers instead of text.
    const std::string command =
        "ogr2ogr -f GPKG " + path + " " + csv +
        " -nln Points -nlt POINT -a_srs EPSG:32632 -oo GEOM_POSSIBLE_NAMES=WKT "
        "-oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES > /dev/null 2>&1";
    made = std::system(command.c_str()) == 0;
    std::remove(csv.c_str());
  }
  ~Point_layer()
  {
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
  }
  // Must stay declared before path, whose initializer reads it; members are initialized in order
  // of declaration.
  std::string folder;
  std::string path;
  bool made = false;
};

const Point_layer& layer()
{
  // Made on the first call and shared by the benchmarks after that; its destructor deletes the
  // file when the program exits.
  static const Point_layer made;
  return made;
}

// The search rectangle: a tenth of the layer's width and height.
constexpr double search_x0 = origin_x + side * spacing * 0.45;
constexpr double search_y0 = origin_y + rows * spacing * 0.45;
// The grid is taken as 400 * 25 = 10,000 wide and 250 * 25 = 6,250 high. So x runs from 504500 to
// 505500 and y from 6002812.5 to 6003437.5.
constexpr double search_x1 = search_x0 + side * spacing * 0.1;
constexpr double search_y1 = search_y0 + rows * spacing * 0.1;

// Every attribute and the point of every row the filter finds.
void read_ours(benchmark::State& state, const Query_filter& filter)
{
  if (!layer().made) {
    state.SkipWithError("ogr2ogr could not write the layer");
    return;
  }
  // The database and table are opened before the loop, so the timing covers the query and the
  // reading, not the opening.
  std::shared_ptr<Database> db = open_database(layer().path);
  std::shared_ptr<Table> points = Details::Table_schema::open(db, "Points");
  long long read = 0;
  for (auto _ : state) {
    Cursor cursor = points->query(filter);
    // The columns are looked up by name once per query. The references then give the values of
    // whichever row next() has moved to.
    Bound_row_value& name = cursor["name"];
    Bound_row_value& kind = cursor["kind"];
    Bound_row_value& depth = cursor["depth"];
    Bound_row_value& year = cursor["year"];
    Bound_row_value& code = cursor["code"];
    Bound_row_value& geometry = cursor["geom"];
    std::string text;
    double sum = 0;
    while (cursor.next()) {
      text = static_cast<std::string>(name);
      sum += static_cast<int>(kind) + static_cast<double>(depth) + static_cast<int>(year);
      text = static_cast<std::string>(code);
      // The cast to Point below is unchecked; it relies on the layer having been made with -nlt
      // POINT.
      const std::shared_ptr<Geometry::Geometry> shape = geometry;
      sum += static_cast<const Geometry::Point&>(*shape).get_x();
      ++read;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(text);
  }
  // read adds up over all iterations and the counter divides it by their number, so it shows rows
  // per query, to be compared with the other side's.
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}

void BM_table_query_all_rows_ours(benchmark::State& state)
{
  read_ours(state, Query_filter());
}
BENCHMARK(BM_table_query_all_rows_ours)->Unit(benchmark::kMillisecond);

void BM_table_query_rectangle_ours(benchmark::State& state)
{
  Query_filter filter;
  filter.set_search_envelope(
      std::make_shared<Geometry::Envelope>(search_x0, search_y0, search_x1, search_y1));
  read_ours(state, filter);
}
BENCHMARK(BM_table_query_rectangle_ours)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
void read_gdal(benchmark::State& state, bool rectangle)
{
  if (!layer().made) {
    state.SkipWithError("ogr2ogr could not write the layer");
    return;
  }
  GDALAllRegister();
  GDALDatasetH dataset =
      GDALOpenEx(layer().path.c_str(), gdal_of_vector, nullptr, nullptr, nullptr);
  OGRLayerH points = GDALDatasetGetLayerByName(dataset, "Points");
  // Set once before the loop; the filter stays on the layer handle through each ResetReading.
  if (rectangle)
    OGR_L_SetSpatialFilterRect(points, search_x0, search_y0, search_x1, search_y1);
  long long read = 0;
  for (auto _ : state) {
    // The iterations share one layer handle, and the one before has read it to its end, so reading
    // must restart at the first row.
    OGR_L_ResetReading(points);
    std::string text;
    double sum = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(points)) {
      // Fields are read by position, in the order of the CSV's columns; the geometry is not among
      // them.
      text = OGR_F_GetFieldAsString(feature, 0);
      sum += OGR_F_GetFieldAsInteger(feature, 1) + OGR_F_GetFieldAsDouble(feature, 2) +
             OGR_F_GetFieldAsInteger(feature, 3);
      text = OGR_F_GetFieldAsString(feature, 4);
      // The geometry belongs to the feature, so it must be read before the feature is destroyed.
      sum += OGR_G_GetX(OGR_F_GetGeometryRef(feature), 0);
      OGR_F_Destroy(feature);
      ++read;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(text);
  }
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
  GDALClose(dataset);
  restore_spatial_sql_extension();
}

void BM_table_query_all_rows_gdal(benchmark::State& state)
{
  read_gdal(state, false);
}
BENCHMARK(BM_table_query_all_rows_gdal)->Unit(benchmark::kMillisecond);

void BM_table_query_rectangle_gdal(benchmark::State& state)
{
  read_gdal(state, true);
}
BENCHMARK(BM_table_query_rectangle_gdal)->Unit(benchmark::kMillisecond);
#endif

} // namespace
