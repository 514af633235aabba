// Locating 1,000 random points on the generated grid network (20 x 20,
// and 200 x 200 written at start by the geodatabase tests' network writer)
// with its features stored in a geodatabase, beside the same nearest-feature
// search through GEOS's C API (GEOSSTRtree_nearest over the same
// polylines and points, read from the same file with a plain sqlite3 loop
// each time, as ours reads them through the geodatabase each time); and
// what 100 polygons cover, beside GEOSIntersection of each polygon with
// the features whose envelopes meet it.
//
//   taskset -c 10 build/release/bench/trevan/bench_trevan
//     --benchmark_filter=Locator --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "network_locator.h"

#include "trevan/route_settings.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"
#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_view.h"
#include "transportation_network_city.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(GAVLIN_BENCH_HAVE_GEOS)
#include <geos_c.h>
#endif

namespace gdb = Wexo_ostrel::Geodatabase;
namespace trevan = Wexo_ostrel::Trevan;
using Definition = gdb::Transportation_network_definition;
using Wexo_ostrel::Geometry::Point;
using Wexo_ostrel::Geometry::Polyline;

namespace {

constexpr int point_count = 1000;
constexpr int polygon_count = 100;
// One code serves the SHAPE columns, the network definition and the reference handed to the
// locators, so points, features and network share the same coordinates. Change it in one place
// only.
constexpr int code = 3857;

using Coordinates = std::vector<std::pair<double, double>>;

// Junctions stand 100 apart, columns along x and rows along y: corner(2, 3) is (1300, 5200).
std::pair<double, double> corner(int row, int column)
{
  return {1000.0 + 100.0 * column, 5000.0 + 100.0 * row};
}

// The far corner of a grid of that many junctions a side.
double grid_end(int grid, double margin)
{
  // This is an x value; callers add 4000 to get the matching y, because rows start at 5000 and
  // columns at 1000. For 20 junctions a side and a margin of 50 it gives 2950, and 6950 for y.
  return 1000.0 + 100.0 * (grid - 1) + margin;
}

// The features of the grid in source order: avenues over two blocks,
// streets over one, junction points.
std::vector<std::vector<Coordinates>> grid_features(int grid)
{
  // A grid of 20 gives 200 avenues, 380 streets and 400 junctions; a grid of 200 gives 20,000,
  // 39,800 and 40,000. Features sharing a corner repeat its coordinates exactly.
  std::vector<Coordinates> avenues, streets, junctions;
  // Each k starts an avenue at row 2k. With an even grid the last one has a single block: for 20,
  // k = 9 starts at row 18 and the min stops it at row 19, so it has two vertices instead of
  // three.
  for (int k = 0; 2 * k < grid - 1; ++k)
    for (int c = 0; c < grid; ++c) {
      Coordinates feature;
      for (int r = 2 * k; r <= std::min(2 * k + 2, grid - 1); ++r)
        feature.push_back(corner(r, c));
      avenues.push_back(feature);
    }
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c + 1 < grid; ++c)
      streets.push_back({corner(r, c), corner(r, c + 1)});
  for (int j = 0; j < grid * grid; ++j)
    junctions.push_back({corner(j / grid, j % grid)});
  // The order must match Grid_file::names, since the constructor pairs the two by index.
  return {avenues, streets, junctions};
}

// The seed is fixed, so both sides of the comparison get the same points for a given grid. The
// range reaches 50 past the outer junctions on each side, so some points may lie outside the grid.
std::vector<std::pair<double, double>> random_points(int grid)
{
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(950.0, grid_end(grid, 50.0)),
      y(4950.0, grid_end(grid, 50.0) + 4000.0);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < point_count; ++i)
    points.emplace_back(x(random), y(random));
  return points;
}

// Owns a temporary folder with one grid's geodatabase and network index, and the open network over
// them. The constructor writes everything, so the benchmarks that share the object only read the
// stored features; the folder goes away with the object.
class Grid_file {
public:
  static constexpr const char* names[3] = {"Avenue_lines", "Street_lines", "Junction_points"};

  explicit Grid_file(int grid)
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trevan_locator_bench_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name only
    // after this call.
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    path_ = (folder_ / "grid.geodatabase").string();
    db_ = gdb::create_database(path_);
    const auto features = grid_features(grid);
    // Index 2 is the junction table, the one source stored as points; the other two are polylines.
    for (int s = 0; s < 3; ++s)
      store(names[s], s == 2 ? Point::enum_point : Point::enum_polyline, features[s]);
    // The test city's definition is used just for its attributes. The sources are declared anew
    // under this file's table names, and only cost attributes are carried over.
    const Definition city = network_test::city_definition();
    Definition definition;
    definition.set_name("Grid_ND");
    definition.add_source({names[0], Definition::Element_type::edge, true});
    definition.add_source({names[1], Definition::Element_type::edge, true});
    definition.add_source({names[2], Definition::Element_type::junction, true});
    for (const auto& attribute : city.get_attributes())
      if (attribute.type == Definition::Attribute_type::cost)
        definition.add_attribute(attribute);
    definition.set_spatial_reference_code(code);
    if (grid == 20) {
      network_test::copy_city_index(GAVLIN_BENCH_TREVAN_TEST_DATA, folder_ / "grid.tn",
                                    definition.get_name());
    } else {
      // Larger grids are written here rather than kept with the tests.
      const std::string command = "python3 '" GAVLIN_BENCH_NETWORK_WRITER "' city '" +
                                  (folder_ / "network_index").string() + "' " +
                                  std::to_string(grid) + " > /dev/null";
      // The script writes into this grid's own folder, and a non-zero exit status stops the
      // program, so no timing runs against a network without its index.
      if (std::system(command.c_str()) != 0)
        std::abort();
      // The source here is the temporary folder the script has just filled, where the branch above
      // takes the test data folder.
      network_test::copy_city_index(folder_.string(), folder_ / "grid.tn", definition.get_name());
    }
    network_ = std::make_shared<gdb::Transportation_network>(db_, definition);
    view_ = std::make_unique<gdb::Transportation_network_view>(network_);
    // The locators look this name up in the network, so the city's first attribute has to be one
    // of the costs copied above.
    impedance_ = city.get_attributes().front().name;
  }
  ~Grid_file()
  {
    // The view goes before the network and the network before the database, the reverse of how
    // they were built, so that this object's holds on the files are released before the folder is
    // deleted. The error code overload keeps a failed removal from throwing out of the destructor.
    view_.reset();
    network_.reset();
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const gdb::Transportation_network_view& view() const { return *view_; }
  const std::string& path() const { return path_; }
  const std::string& impedance() const { return impedance_; }

private:
  // Writes one source twice, as a geodatabase table with a spatial index and as a plain "_peer"
  // table of WKT, so both sides of the benchmark read the same features from the same file.
  void store(const std::string& name, int shape_type, const std::vector<Coordinates>& features)
  {
    gdb::Table_definition definition;
    definition.set_name(name);
    definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("SHAPE", shape_type, code),
                         gdb::Create_option::fail_existing);
    definition.add_index(
        gdb::Index_definition("", gdb::Index_definition::Index_type::spatial, "SHAPE"),
        gdb::Create_option::fail_existing);
    const auto table =
        gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
    // The field is read back from the created table, and its spatial reference and geometry
    // storage are given to the insert before it is prepared, so the shapes are bound in the form
    // the column was created with.
    const gdb::Field_definition shape = table->describe().get_field("SHAPE");
    auto insert = db_->create_database_command_();
    insert->set_sql("insert into " + gdb::quote_name(name) + " (OBJECTID, SHAPE) values (?, ?)");
    insert->set_spatial_ref(shape.get_spatial_ref());
    insert->set_geometry_storage(shape.get_geometry_storage());
    insert->prepare(gdb::Database_command::Type::plain, nullptr);
    // The peer's copy: the same shapes as WKT in a plain table.
    db_->execute_sql_("create table " + gdb::quote_name(name + "_peer") +
                      " (oid integer, wkt text)");
    auto peer = db_->create_database_command_();
    peer->set_sql("insert into " + gdb::quote_name(name + "_peer") + " (oid, wkt) values (?, ?)");
    peer->prepare(gdb::Database_command::Type::plain, nullptr);
    // One transaction spans both inserts for the whole table. Without it SQLite would commit each
    // row by itself, which for the tens of thousands of rows of the large grid would make the
    // setup very slow.
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    for (std::size_t i = 0; i < features.size(); ++i) {
      const Coordinates& f = features[i];
      std::shared_ptr<Wexo_ostrel::Geometry::Geometry> geometry;
      std::string wkt;
      // A single coordinate pair marks a junction; avenues and streets have at least two.
      if (f.size() == 1) {
        geometry = std::make_shared<Point>(f[0].first, f[0].second);
        // std::to_string writes six decimals, which is exact here because the coordinates are
        // whole numbers: corner(2, 3) becomes "POINT (1300.000000 5200.000000)".
        wkt = "POINT (" + std::to_string(f[0].first) + " " + std::to_string(f[0].second) + ")";
      } else {
        auto line = std::make_shared<Polyline>();
        line->start_path(f[0].first, f[0].second);
        wkt = "LINESTRING (" + std::to_string(f[0].first) + " " + std::to_string(f[0].second);
        for (std::size_t k = 1; k < f.size(); ++k) {
          line->line_to(f[k].first, f[k].second);
          wkt += ", " + std::to_string(f[k].first) + " " + std::to_string(f[k].second);
        }
        wkt += ")";
        geometry = line;
      }
      // Ids start at 1 and follow the order of grid_features, and the peer row gets the same id as
      // the geodatabase row.
      insert->bind(1, static_cast<long long>(i + 1));
      insert->bind_geometry(2, geometry, true);
      insert->execute();
      insert->reset();
      peer->bind(1, static_cast<long long>(i + 1));
      peer->bind(2, wkt);
      peer->execute();
      peer->reset();
    }
    transaction->commit();
  }

  std::filesystem::path folder_;
  std::string path_;
  std::shared_ptr<gdb::Database> db_;
  std::shared_ptr<gdb::Transportation_network> network_;
  std::unique_ptr<gdb::Transportation_network_view> view_;
  std::string impedance_;
};

// Builds the file for a grid on first use and keeps it until the program ends. The benchmark
// library calls a benchmark function several times, so without the map each call would write the
// database again. The returned reference stays valid when other grids are added, since the map
// holds pointers.
Grid_file& grid_file(int grid)
{
  static std::map<int, std::unique_ptr<Grid_file>> files;
  auto& file = files[grid];
  if (!file)
    file = std::make_unique<Grid_file>(grid);
  return *file;
}

// Each turn makes a new locator, so its construction is part of the time, while the stops are made
// once and located again in place.
void Locator_1000_points_ours(benchmark::State& state)
{
  const int grid = static_cast<int>(state.range(0));
  Grid_file& file = grid_file(grid);
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(code);
  std::vector<trevan::Stop> stops;
  for (const auto& p : random_points(grid))
    stops.emplace_back("stop", std::make_shared<Point>(p.first, p.second));
  for (auto _ : state) {
    trevan::Network_locator locator(file.view(), file.impedance(), {}, reference, reference);
    locator.locate_route_stops(stops, true);
    benchmark::DoNotOptimize(stops.back().m_network_location.object_id);
  }
  // Counted once after the loop from the last turn's results, so it costs no measured time. A
  // value below 1000 means some points found no place on the network.
  state.counters["located"] =
      static_cast<double>(std::count_if(stops.begin(), stops.end(), [](const trevan::Stop& stop) {
        return stop.m_location_status != trevan::Location_status::not_located;
      }));
  state.SetItemsProcessed(state.iterations() * point_count);
}
BENCHMARK(Locator_1000_points_ours)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GEOS)
// The connection, the context and the query points are made outside the loop; parsing, building
// the tree, searching and freeing are all timed.
void Locator_1000_points_geos(benchmark::State& state)
{
  const int grid = static_cast<int>(state.range(0));
  Grid_file& file = grid_file(grid);
  GEOSContextHandle_t context = GEOS_init_r();
  const auto points = random_points(grid);
  sqlite3* handle = nullptr;
  sqlite3_open_v2(file.path().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    // The rows read afresh, then one tree over all three tables.
    GEOSWKTReader* reader = GEOSWKTReader_create_r(context);
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    std::vector<GEOSGeometry*> shapes;
    for (const char* name : Grid_file::names) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = std::string("select oid, wkt from \"") + name + "_peer\"";
      sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // The text belongs to the statement and lasts only until the next step, so it is parsed at
        // once.
        GEOSGeometry* shape = GEOSWKTReader_read_r(
            context, reader, reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        shapes.push_back(shape);
        // The shape is both the geometry and the item, because the nearest search measures
        // distances to the items themselves. The tree does not own them, hence the separate list
        // for freeing.
        GEOSSTRtree_insert_r(context, tree, shape, shape);
      }
      sqlite3_finalize(statement);
    }
    double total = 0.0;
    for (const auto& p : points) {
      GEOSGeometry* query = GEOSGeom_createPointFromXY_r(context, p.first, p.second);
      // The result is one of the shapes in the list, so unlike the query point it must not be
      // destroyed here.
      const GEOSGeometry* nearest = GEOSSTRtree_nearest_r(context, tree, query);
      double distance = 0.0;
      GEOSDistance_r(context, query, nearest, &distance);
      // The position along the nearest feature, as the locator reports it.
      if (GEOSGeomTypeId_r(context, nearest) == GEOS_LINESTRING)
        total += GEOSProjectNormalized_r(context, nearest, query);
      // For a query at (1030, 5010) the nearest feature is the street from (1000, 5000) to (1100,
      // 5000): 0.3 along it plus a distance of 10 adds 10.3. A junction adds its distance alone,
      // having no length to project on.
      total += distance;
      GEOSGeom_destroy_r(context, query);
    }
    benchmark::DoNotOptimize(total);
    GEOSSTRtree_destroy_r(context, tree);
    for (GEOSGeometry* shape : shapes)
      GEOSGeom_destroy_r(context, shape);
    GEOSWKTReader_destroy_r(context, reader);
  }
  sqlite3_close(handle);
  GEOS_finish_r(context);
  state.SetItemsProcessed(state.iterations() * point_count);
}
BENCHMARK(Locator_1000_points_geos)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
#endif

// Squares of side 150 with a fixed seed, the same for both sides. The lower left corner stops 100
// short of the last junction, so a square ends at most 50 past the grid. As 150 exceeds the
// spacing, each square meets one or two grid lines in each direction, and so at least one
// junction.
std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Polygon>> random_squares(int grid)
{
  std::mt19937 random(9);
  std::uniform_real_distribution<double> x(950.0, grid_end(grid, -100.0)),
      y(4950.0, grid_end(grid, -100.0) + 4000.0);
  std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Polygon>> squares;
  for (int i = 0; i < polygon_count; ++i) {
    const double x0 = x(random), y0 = y(random);
    auto square = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
    square->start_path(x0, y0);
    square->line_to(x0, y0 + 150);
    square->line_to(x0 + 150, y0 + 150);
    square->line_to(x0 + 150, y0);
    square->close_path_with_line();
    squares.push_back(square);
  }
  return squares;
}

// As with the stops, the barriers are reused between turns and the locator is made anew in each.
void Locator_100_polygons_ours(benchmark::State& state)
{
  const int grid = static_cast<int>(state.range(0));
  Grid_file& file = grid_file(grid);
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(code);
  std::vector<trevan::Polygon_barrier> barriers;
  for (const auto& square : random_squares(grid))
    barriers.emplace_back(square);
  for (auto _ : state) {
    trevan::Network_locator locator(file.view(), file.impedance(), {}, reference, reference);
    locator.locate_polygon_barriers(barriers, true);
    benchmark::DoNotOptimize(barriers.back().m_covered_edge_ranges.size());
  }
  state.SetItemsProcessed(state.iterations() * polygon_count);
}
BENCHMARK(Locator_100_polygons_ours)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_GEOS)
void Locator_100_polygons_geos(benchmark::State& state)
{
  const int grid = static_cast<int>(state.range(0));
  Grid_file& file = grid_file(grid);
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(context);
  std::vector<GEOSGeometry*> squares;
  for (const auto& square : random_squares(grid)) {
    Wexo_ostrel::Geometry::Envelope_2D e;
    square->query_envelope(e);
    // The squares are parallel to the axes, so the rectangle of the envelope is the same shape as
    // the polygon.
    squares.push_back(GEOSGeom_createRectangle_r(context, e.xmin, e.ymin, e.xmax, e.ymax));
  }
  sqlite3* handle = nullptr;
  sqlite3_open_v2(file.path().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    std::vector<GEOSGeometry*> shapes;
    for (const char* name : Grid_file::names) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = std::string("select oid, wkt from \"") + name + "_peer\"";
      sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        GEOSGeometry* shape = GEOSWKTReader_read_r(
            context, reader, reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        shapes.push_back(shape);
        GEOSSTRtree_insert_r(context, tree, shape, shape);
      }
      sqlite3_finalize(statement);
    }
    // GEOS takes a plain function pointer as callback, so the lambda cannot capture; what it needs
    // travels through the void pointer in this struct. The square is set before each query, and
    // the total runs over all squares of a turn.
    struct Visit {
      GEOSContextHandle_t context;
      const GEOSGeometry* square;
      double total;
    } visit{context, nullptr, 0.0};
    for (GEOSGeometry* square : squares) {
      visit.square = square;
      // The tree picks features by envelope alone; the callback then computes the exact
      // intersection.
      GEOSSTRtree_query_r(
          context, tree, square,
          [](void* item, void* data) {
            auto& v = *static_cast<Visit*>(data);
            const auto* feature = static_cast<const GEOSGeometry*>(item);
            GEOSGeometry* covered = GEOSIntersection_r(v.context, v.square, feature);
            // A null result, which is how GEOS reports an error, and an empty one add nothing.
            // Otherwise the pieces are counted: the square from (1010, 5010) to (1160, 5160) meets
            // one avenue, two streets and one junction, which adds 4.
            if (covered && !GEOSisEmpty_r(v.context, covered))
              v.total += GEOSGetNumGeometries_r(v.context, covered);
            GEOSGeom_destroy_r(v.context, covered);
          },
          &visit);
    }
    benchmark::DoNotOptimize(visit.total);
    GEOSSTRtree_destroy_r(context, tree);
    for (GEOSGeometry* shape : shapes)
      GEOSGeom_destroy_r(context, shape);
  }
  // The squares and the reader were made with this context, so they are destroyed before it is
  // finished.
  sqlite3_close(handle);
  for (GEOSGeometry* square : squares)
    GEOSGeom_destroy_r(context, square);
  GEOSWKTReader_destroy_r(context, reader);
  GEOS_finish_r(context);
  state.SetItemsProcessed(state.iterations() * polygon_count);
}
BENCHMARK(Locator_100_polygons_geos)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
#endif

} // namespace
