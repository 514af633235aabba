// The command's cost over bare SQLite: 100,000 rows of five typed columns
// inserted in one transaction through a prepared insert command, and read
// back, each beside the bare sqlite3_bind / sqlite3_step loop a caller
// would write instead; 100,000 polygons written as GeoPackage blobs
// (simplified first) beside GDAL's GeoPackage driver writing the same
// polygon in one transaction and beside blobs of that size bound as bytes
// (GDAL makes its new file with PRAGMA synchronous = OFF, so it never waits
// for the disk; a row of ours writes with syncing off too, for the like
// comparison, while the others keep SQLite's default);
// and an envelope query (operator 10) over
// 100,000 polygons through an R-tree, beside the bare R-tree query reading
// the same blobs, and on a GeoPackage GDAL wrote, through the file's own
// R-tree beside OGR's rectangular spatial filter on that file.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=command --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/sqlite_database.h"

#include "bench_file.h"
#include "gdal_c_api.h"

#include "geometry/operators/operator_wkt.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Rows written or read in one timed pass of the insert, read and polygon benchmarks, and the
// number of triangles in the grid. The item rates multiply the iterations by it, so both sides of
// a pair must run their loops exactly this many times for the rates to compare. A smaller value
// cuts lines off the top of the grid, and below about 71,000 it also cuts into the area the
// envelope queries search.
constexpr int row_count = 100000;

// The column oid is an alias of SQLite's rowid, so an insert that leaves it out gets a fresh id,
// and a column an insert does not name stays null: the typed rows have no g, the polygon rows have
// only g. Each benchmark makes its instance before the timed loop, which keeps the creation of the
// tables out of the times.
struct Command_bench_file : geodatabase_bench::Bench_file {
  Command_bench_file()
      : Bench_file("create table GDB_Items(ObjectID integer primary key);"
                   "create table t(oid integer primary key, a int32, b int64, c float64,"
                   " d text, e realdate, g geometryblob)")
  {
  }
};

// Aborts on failure, so that a benchmark cannot go on to time a table that was not created or not
// emptied. Rows a statement might return are dropped, as no callback is given.
void exec(sqlite3* db, const char* sql)
{
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
}

// 28 characters, more than the 15 or 22 that std::string keeps inline in the common standard
// libraries, so each copy into a string costs an allocation on top of the bytes.
const std::string text_value = "a street name of some length";
// Parsed once at start-up, so neither insert loop times the parsing; what remains per row is the
// binding and, in the bare loop, the conversion to a Julian date.
const Common::Date_time date_value = Common::Date_time::from_string("2021-03-04T05:06:07.125");

// One timed pass of the insert through the command: prepared once, then bound, executed and reset
// for each row. The order of the names given to set_fields_to_write gives the parameter numbers,
// counted from 1, so "a" is bound as 1 and "e" as 5; a field added in the middle shifts the
// numbers after it.
void insert_ours(Database& db)
{
  auto transaction = db.create_transaction();
  // Started before the first row, as SQLite would otherwise commit each insert by itself and the
  // commits would swamp the cost being measured.
  transaction->start();
  auto insert = db.create_database_command_();
  insert->set_table_to_write("t");
  insert->set_fields_to_write({"a", "b", "c", "d", "e"});
  insert->prepare(Database_command::Type::insert, nullptr);
  for (int i = 0; i < row_count; ++i) {
    insert->bind(1, i);
    // Widened before the shift, because the result leaves the int range from i = 2048 on (2048 *
    // 1048576 = 2^31); the last row holds 99,999 * 1048576 = 104,856,551,424, which makes b a true
    // 64-bit value.
    insert->bind(2, static_cast<long long>(i) << 20);
    insert->bind(3, i * 0.5);
    insert->bind(4, text_value);
    insert->bind(5, date_value, true);
    insert->execute();
    insert->reset();
  }
  // This resets the smart pointer, not the command as insert->reset() does in the loop: the
  // command is let go before the commit, in the order insert_bare keeps with its finalize.
  insert.reset();
  transaction->commit();
}

// The yardstick for insert_ours: the same five columns, values and single transaction with
// SQLite's C interface alone. It also fills the table for both read benchmarks, so a change to the
// values here changes what those read.
void insert_bare(sqlite3* db)
{
  exec(db, "begin");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "insert into t (a, b, c, d, e) values (?, ?, ?, ?, ?)", -1, &statement,
                     nullptr);
  for (int i = 0; i < row_count; ++i) {
    sqlite3_bind_int(statement, 1, i);
    sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(i) << 20);
    sqlite3_bind_double(statement, 3, i * 0.5);
    // SQLITE_TRANSIENT has SQLite copy the text during the call, so the loop pays for one copy of
    // 28 bytes per row; passing the length spares SQLite the search for the terminating null.
    sqlite3_bind_text(statement, 4, text_value.data(), static_cast<int>(text_value.size()),
                      SQLITE_TRANSIENT);
    // The date is stored as a Julian date in a double, and converted anew for each row so that the
    // conversion counts in the time. BM_command_read_bare_sqlite turns it back with
    // from_julian_date.
    sqlite3_bind_double(statement, 5, date_value.to_julian_date());
    if (sqlite3_step(statement) != SQLITE_DONE)
      std::abort();
    // SQLite refuses to bind to a statement that has been stepped and not reset. The old bindings
    // survive the reset, but the next round overwrites all five.
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  exec(db, "commit");
}

void BM_command_insert_ours(benchmark::State& state)
{
  Command_bench_file file;
  for (auto _ : state) {
    insert_ours(file.db());
    // The timer stands still while the table is emptied, so each pass inserts into an empty table;
    // without the delete, the third pass would add to 200,000 rows already there.
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_insert_ours)->Unit(benchmark::kMillisecond);

// Runs the same passes as BM_command_insert_ours on a file of the same schema, with the same
// untimed delete between them, so the difference between the two is the command's cost.
void BM_command_insert_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  for (auto _ : state) {
    insert_bare(file.handle());
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_insert_bare_sqlite)->Unit(benchmark::kMillisecond);

// The rows come from insert_bare, as in the bare read, so both read the same stored values. The
// command is created and prepared inside the timed loop, just as the bare side prepares its
// statement there.
void BM_command_read_ours(benchmark::State& state)
{
  Command_bench_file file;
  insert_bare(file.handle());
  for (auto _ : state) {
    auto read = file.db().create_database_command_();
    read->set_sql("select a, b, c, d, e from t");
    read->prepare(Database_command::Type::query, nullptr);
    double sum = 0;
    while (read->next()) {
      // Columns are counted from 0 here, while bind counts parameters from 1. Adding a value from
      // each column to the sum makes the loop use all five; the row i = 2 adds 2 + 2,097,152 + 1.0
      // + 28 and the date's milliseconds.
      sum += read->get_as_int32(0) + static_cast<double>(read->get_as_int64(1)) +
             read->get_as_float64(2) + static_cast<double>(read->get_as_text(3).size()) +
             static_cast<double>(read->get_as_time(4).to_unix_milliseconds());
    }
    // Keeps the compiler from dropping the sum, and with it the reads that feed it.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_read_ours)->Unit(benchmark::kMillisecond);

void BM_command_read_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  insert_bare(file.handle());
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(file.handle(), "select a, b, c, d, e from t", -1, &statement, nullptr);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // The text is fetched before its length, since sqlite3_column_bytes then gives the length of
      // the form just returned. The pointer holds only until the next step or finalize, so the
      // text is copied into a string of its own.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
      const std::string d(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 3)));
      sum += sqlite3_column_int(statement, 0) +
             static_cast<double>(sqlite3_column_int64(statement, 1)) +
             sqlite3_column_double(statement, 2) + static_cast<double>(d.size()) +
             static_cast<double>(
                 Common::Date_time::from_julian_date(sqlite3_column_double(statement, 4))
                     .to_unix_milliseconds());
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_read_bare_sqlite)->Unit(benchmark::kMillisecond);

// Timed runs of 100,000 rows written into column g in one transaction,
// each bound by bind(command); the rows are deleted between runs.
template <class Bind>
void write_g_rows(benchmark::State& state, Command_bench_file& file, Bind bind)
{
  // Made once outside the timed loop and given to each pass's command; 4326 is the EPSG code of
  // WGS 84, the same system the GDAL layer is made with.
  const auto spatial_ref = Spatial_ref::initialize(Geometry::Spatial_reference::create(4326));
  for (auto _ : state) {
    auto transaction = file.db().create_transaction();
    transaction->start();
    auto insert = file.db().create_database_command_();
    insert->set_table_to_write("t");
    insert->set_fields_to_write({"g"});
    // The storage form and the spatial reference are set before prepare, and again in each pass,
    // because each pass makes a new command.
    insert->set_geometry_storage(Geometry_storage::geopackage);
    insert->set_spatial_ref(spatial_ref);
    insert->prepare(Database_command::Type::insert, nullptr);
    for (int i = 0; i < row_count; ++i) {
      // The insert has the single parameter 1, and bind has to set it on each call; whatever else
      // bind does is timed with the write.
      bind(*insert);
      insert->execute();
      insert->reset();
    }
    // As in insert_ours, the command is released before the commit.
    insert.reset();
    transaction->commit();
    state.PauseTiming();
    exec(file.handle(), "delete from t");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}

// The polygon is parsed once, before the timing, and the same geometry is bound for each row, so
// the time covers making the blob and storing it but not reading the text. With synced false the
// commits do not wait for the disk.
void write_polygons_ours(benchmark::State& state, bool synced)
{
  Command_bench_file file;
  // Has to run before write_g_rows starts its transaction, because SQLite does not let the setting
  // change inside one and exec would abort. It is a setting of the connection and not stored in
  // the file, so the other benchmarks keep the default.
  if (!synced)
    exec(file.handle(), "PRAGMA synchronous = OFF");
  const auto polygon = Geometry::Operator_import_from_WKT::local()->execute(
      0, Geometry::Geometry::enum_unknown,
      "POLYGON ((0 0, 0 10, 5 12, 10 10, 10 0, 6 -2, 0 0), (2 2, 3 2, 3 3, 2 2))", nullptr);
  // The polygon is captured by reference, which holds because write_g_rows is done with the
  // callback when it returns. The envelope bind_geometry returns is not needed here, as this table
  // has no R-tree.
  write_g_rows(state, file,
               [&polygon](Database_command& insert) { insert.bind_geometry(1, polygon, false); });
}

// To be read beside the blobs bound as bytes, which are written with the same default syncing.
void BM_command_geopackage_polygons_ours(benchmark::State& state)
{
  write_polygons_ours(state, true);
}
BENCHMARK(BM_command_geopackage_polygons_ours)->Unit(benchmark::kMillisecond);

// To be read beside GDAL's writes, which do not wait for the disk either.
void BM_command_geopackage_polygons_ours_unsynced(benchmark::State& state)
{
  write_polygons_ours(state, false);
}
BENCHMARK(BM_command_geopackage_polygons_ours_unsynced)->Unit(benchmark::kMillisecond);

// The floor under the polygon writes: a blob of the same size bound as
// bytes, so that the cost of making the geometries' blobs can be told from
// SQLite's.
void BM_command_geopackage_polygons_as_bytes(benchmark::State& state)
{
  Command_bench_file file;
  // The 40 bytes are the GeoPackage header, 8 fixed bytes and an envelope of four doubles; of the
  // other 202, the polygon's 11 points take 11 * 16 = 176. The size is tied to the polygon in
  // write_polygons_ours, so a change to its points has to be carried over here.
  const std::vector<unsigned char> blob(242, 7); // the polygon's blob: 40 + 202 bytes
  write_g_rows(state, file, [&blob](Database_command& insert) { insert.bind(1, blob); });
}
BENCHMARK(BM_command_geopackage_polygons_as_bytes)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
// A folder of GeoPackages GDAL writes, removed at exit.
const std::filesystem::path& gdal_folder()
{
  // A function's static object: the folder is created on the first call, shared by all later ones,
  // and removed when the program ends normally.
  static struct Folder {
    // The process id in the name keeps two runs at the same time out of each other's files.
    Folder()
        : path(std::filesystem::temp_directory_path() /
               ("gdb_bench_gdal_" + std::to_string(::getpid())))
    {
      std::filesystem::create_directories(path);
    }
    ~Folder()
    {
      // With an error code remove_all reports a failed removal there instead of throwing, which in
      // a destructor would end the program.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  } folder;
  return folder.path;
}

// GDAL's connections get only GDAL's own SQL functions while it works.
struct Gdal_session {
  // Takes the spatial functions off SQLite's list of automatic extensions, which applies to
  // connections opened afterwards. A session therefore has to exist before GDAL creates or opens a
  // file; connections already open keep their functions. The pointer must be the one that was
  // registered, since SQLite finds the entry by it.
  Gdal_session()
  {
    sqlite3_cancel_auto_extension(
        reinterpret_cast<void (*)()>(Gavlin_spatial_sql::Velm_SQL_funcs_init));
    // Without registered drivers the lookup of "GPKG" and the opening of a file would find
    // nothing.
    GDALAllRegister();
  }
  // Puts the extension back for connections opened later. Sessions do not count each other: when
  // an inner one ends, the extension is back even if an outer one still lives.
  ~Gdal_session() { restore_spatial_sql_extension(); }
};

// The caller owns the geometry; both callers pass it straight to OGR_F_SetGeometryDirectly, which
// takes it over, so it is not destroyed separately.
OGRGeometryH gdal_geometry(const std::string& wkt)
{
  // The parser takes a pointer to a mutable pointer and moves it along the text, hence the copy
  // and the cursor.
  std::string text = wkt;
  char* cursor = &text[0];
  OGRGeometryH geometry = nullptr;
  if (OGR_G_CreateFromWkt(&cursor, nullptr, &geometry) != 0)
    std::abort();
  return geometry;
}

// A new GeoPackage with one polygon layer "t" in WGS 84.
GDALDatasetH new_gdal_polygons(const std::string& name, bool spatial_index, OGRLayerH& layer)
{
  const std::string path = (gdal_folder() / name).string();
  // The benchmark library calls a benchmark function several times, to settle the iterations and
  // for repetitions, so a file of this name may be left from the call before. Removing a file that
  // is not there is no error.
  std::filesystem::remove(path);
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GPKG"), path.c_str(), 0, 0, 0, 0, nullptr);
  if (dataset == nullptr)
    std::abort();
  OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(reference, 4326);
  // Said outright in both cases, because the driver makes a spatial index by default. The list
  // ends with a null pointer, as GDAL expects.
  const char* options[] = {spatial_index ? "SPATIAL_INDEX=YES" : "SPATIAL_INDEX=NO", nullptr};
  layer = GDALDatasetCreateLayer(dataset, "t", reference, wkb_polygon, const_cast<char**>(options));
  OSRDestroySpatialReference(reference);
  if (layer == nullptr)
    std::abort();
  // The caller closes the dataset. The layer belongs to it, so it is usable only until then and is
  // not freed by itself.
  return dataset;
}

// Our side writes into a table without spatial index, so GDAL's has none
// either; one feature is written again and again under new ids.
void BM_command_geopackage_polygons_gdal(benchmark::State& state)
{
  Gdal_session session;
  OGRLayerH layer = nullptr;
  GDALDatasetH dataset = new_gdal_polygons("polygons.gpkg", false, layer);
  OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  OGR_F_SetGeometryDirectly(
      feature,
      gdal_geometry("POLYGON ((0 0, 0 10, 5 12, 10 10, 10 0, 6 -2, 0 0), (2 2, 3 2, 3 3, 2 2))"));
  for (auto _ : state) {
    GDALDatasetStartTransaction(dataset, 0);
    for (int i = 0; i < row_count; ++i) {
      // Writing a feature stores the id it got in the feature itself; -1 clears that, so the layer
      // gives a new id to each of the 100,000 writes instead of meeting the first one again.
      OGR_F_SetFID(feature, -1);
      if (OGR_L_CreateFeature(layer, feature) != 0)
        std::abort();
    }
    GDALDatasetCommitTransaction(dataset);
    state.PauseTiming();
    // Empties the layer with the timer stopped, as the other write benchmarks do; a result set
    // from the statement would belong to the caller, so it is handed back.
    GDALDatasetReleaseResultSet(dataset,
                                GDALDatasetExecuteSQL(dataset, "delete from t", nullptr, nullptr));
    state.ResumeTiming();
  }
  // Destroyed before the dataset is closed, as the feature refers to the layer's definition.
  OGR_F_Destroy(feature);
  GDALClose(dataset);
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(BM_command_geopackage_polygons_gdal)->Unit(benchmark::kMillisecond);
#endif

// The i-th of 100,000 small triangles on a 1000 x 100 grid.
std::string grid_polygon(int i)
{
  const double x = (i % 1000) * 0.1 - 50;
  const double y = (i / 1000) * 0.1 - 5;
  // The sides of 0.05 are half the spacing of 0.1, so neighbouring triangles do not touch. The
  // ring repeats its first point to close, and the six decimals of to_string are enough for these
  // steps.
  return "POLYGON ((" + std::to_string(x) + " " + std::to_string(y) + ", " + std::to_string(x) +
         " " + std::to_string(y + 0.05) + ", " + std::to_string(x + 0.05) + " " +
         std::to_string(y + 0.05) + ", " + std::to_string(x) + " " + std::to_string(y) + "))";
}

// 100,000 small triangles on a 1000 x 100 grid with their R-tree.
void fill_polygons(Database& db, sqlite3* handle)
{
  // Fails, and so aborts, if the R-tree is there already: a file can be filled only once. No
  // trigger fills the index, so the loop below writes one index row for each polygon.
  exec(handle, "create virtual table rtree_t_g using rtree(id, minx, maxx, miny, maxy)");
  auto transaction = db.create_transaction();
  transaction->start();
  auto insert = db.create_database_command_();
  insert->set_sql("insert into t (oid, g) values (?, ?)");
  insert->set_geometry_storage(Geometry_storage::geopackage);
  insert->set_spatial_ref(Spatial_ref::initialize(Geometry::Spatial_reference::create(4326)));
  insert->prepare(Database_command::Type::insert, nullptr);
  sqlite3_stmt* index = nullptr;
  sqlite3_prepare_v2(handle, "insert into rtree_t_g values (?, ?, ?, ?, ?)", -1, &index, nullptr);
  for (int i = 0; i < row_count; ++i) {
    const std::string wkt = grid_polygon(i);
    // Ids start at 1, and the same i + 1 goes into the index, because the queries join the two
    // tables by it.
    insert->bind(1, static_cast<long long>(i + 1));
    // The envelope of the bound geometry comes back from bind_geometry, so the index boxes need no
    // second pass over the points.
    const Geometry::Envelope e =
        insert->bind_geometry(2,
                              Geometry::Operator_import_from_WKT::local()->execute(
                                  0, Geometry::Geometry::enum_unknown, wkt, nullptr),
                              false);
    insert->execute();
    insert->reset();
    sqlite3_bind_int64(index, 1, i + 1);
    // The R-tree wants both x bounds and then both y bounds, unlike the Envelope constructor,
    // which takes the two minimums first. It keeps them as 32-bit floats, rounded outwards, so a
    // stored box does not shrink.
    sqlite3_bind_double(index, 2, e.get_xmin());
    sqlite3_bind_double(index, 3, e.get_xmax());
    sqlite3_bind_double(index, 4, e.get_ymin());
    sqlite3_bind_double(index, 5, e.get_ymax());
    sqlite3_step(index);
    sqlite3_reset(index);
  }
  sqlite3_finalize(index);
  insert.reset();
  transaction->commit();
}

constexpr char envelope_query[] =
    "select t.oid, t.g from t join rtree_t_g r on r.id = t.oid where r.maxx >= :xmin and "
    "r.minx <= :xmax and r.maxy >= :ymin and r.miny <= :ymax";

// One envelope query (operator 10) of the search rectangle through the
// command, reading each row's id and its geometry, as a blob or as a
// geometry; the number of rows.
std::size_t query_envelope(Database& db, const char* sql, const std::string& oid_field,
                           const std::string& index, bool make_geometries)
{
  // Built on the first call and shared by later ones, so making the search is not paid for in each
  // pass. The arguments are xmin, ymin, xmax, ymax.
  static const auto search = std::make_shared<Geometry::Envelope>(-20, -2, 20, 2);
  static const auto spatial_ref =
      Spatial_ref::initialize(Geometry::Spatial_reference::create(4326));
  auto query = db.create_database_command_();
  query->set_sql(sql);
  query->set_oid_field(oid_field);
  query->set_geometry_storage(Geometry_storage::geopackage);
  query->set_spatial_ref(spatial_ref);
  // The SQL's :xmin to :ymax are not bound here: the command gets the index name, the relation and
  // the search geometry instead, all before prepare.
  query->set_spatial_index(index);
  query->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
  query->set_search_geometry(search, nullptr);
  query->prepare(Database_command::Type::query, nullptr);
  std::size_t rows = 0;
  while (query->next()) {
    benchmark::DoNotOptimize(query->get_row_id());
    // The blob form matches what the bare SQLite loop reads, the geometry form what OGR hands out,
    // so each comparison does like work on both sides.
    if (make_geometries)
      benchmark::DoNotOptimize(query->get_as_geometry(1));
    else
      benchmark::DoNotOptimize(query->get_as_bytes(1));
    ++rows;
  }
  return rows;
}

// Filling happens once, before the timed loop. The rows are reported as a counter, which lets a
// reader see that both sides of the comparison found the same number.
void BM_command_envelope_query_ours(benchmark::State& state)
{
  Command_bench_file file;
  fill_polygons(file.db(), file.handle());
  std::size_t rows = 0;
  for (auto _ : state)
    rows = query_envelope(file.db(), envelope_query, "oid", "rtree_t_g", false);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_ours)->Unit(benchmark::kMillisecond);

void BM_command_envelope_query_bare_sqlite(benchmark::State& state)
{
  Command_bench_file file;
  fill_polygons(file.db(), file.handle());
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(file.handle(), envelope_query, -1, &statement, nullptr);
    // Bound by number in the order the names first appear in envelope_query: both x bounds, then
    // both y bounds.
    sqlite3_bind_double(statement, 1, -20);
    sqlite3_bind_double(statement, 2, 20);
    sqlite3_bind_double(statement, 3, -2);
    sqlite3_bind_double(statement, 4, 2);
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
      // SQLite owns the blob and may reuse its memory at the next step, so the bytes are copied;
      // the pointer is asked for before the size, as with text.
      const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 1));
      benchmark::DoNotOptimize(
          std::vector<unsigned char>(blob, blob + sqlite3_column_bytes(statement, 1)));
      ++rows;
    }
    sqlite3_finalize(statement);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_bare_sqlite)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GDAL
// The grid's triangles written by GDAL into a GeoPackage with its R-tree,
// once per run.
const std::string& gdal_grid_file()
{
  // Built by whichever of the two benchmarks runs first, before its timed loop; later calls return
  // the path of the finished file.
  static const std::string path = [] {
    // Ends with this lambda, so the spatial functions are registered again by the time
    // Sqlite::open_database opens the file.
    Gdal_session session;
    OGRLayerH layer = nullptr;
    GDALDatasetH dataset = new_gdal_polygons("grid.gpkg", true, layer);
    GDALDatasetStartTransaction(dataset, 0);
    for (int i = 0; i < row_count; ++i) {
      OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      OGR_F_SetGeometryDirectly(feature, gdal_geometry(grid_polygon(i)));
      if (OGR_L_CreateFeature(layer, feature) != 0)
        std::abort();
      OGR_F_Destroy(feature);
    }
    GDALDatasetCommitTransaction(dataset);
    // The file has to be complete before another connection opens it, so it is closed before its
    // path is returned.
    GDALClose(dataset);
    return (gdal_folder() / "grid.gpkg").string();
  }();
  return path;
}

// Both sides make a geometry of every row they return.
void BM_command_envelope_query_geopackage_ours(benchmark::State& state)
{
  // The path is fetched first, so the session that wrote the file has ended before this connection
  // opens. GDAL names the id column fid and the geometry column geom by default, and the index
  // rtree_t_geom after table and column; the query below depends on those names.
  auto db = Sqlite::open_database(gdal_grid_file());
  std::size_t rows = 0;
  for (auto _ : state)
    rows = query_envelope(
        *db,
        "select t.fid, t.geom from t join rtree_t_geom r on r.id = t.fid where r.maxx >= :xmin "
        "and r.minx <= :xmax and r.maxy >= :ymin and r.miny <= :ymax",
        "fid", "rtree_t_geom", true);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_geopackage_ours)->Unit(benchmark::kMillisecond);

void BM_command_envelope_query_geopackage_gdal(benchmark::State& state)
{
  // Has to come before the session: on the first call gdal_grid_file runs a session of its own,
  // whose end puts the extension back, and GDAL's connection opened below would then get it.
  const std::string& path = gdal_grid_file();
  Gdal_session session;
  GDALDatasetH dataset = GDALOpenEx(path.c_str(), gdal_of_vector, nullptr, nullptr, nullptr);
  OGRLayerH layer = GDALDatasetGetLayerByName(dataset, "t");
  // Takes xmin, ymin, xmax, ymax, the same rectangle as in query_envelope. The filter stays on the
  // layer, so each pass needs only to restart the reading.
  OGR_L_SetSpatialFilterRect(layer, -20, -2, 20, 2);
  std::size_t rows = 0;
  for (auto _ : state) {
    OGR_L_ResetReading(layer);
    rows = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      benchmark::DoNotOptimize(OGR_F_GetFID(feature));
      // The geometry belongs to the feature, so it is used before the feature is destroyed; the
      // feature itself belongs to the caller.
      benchmark::DoNotOptimize(OGR_F_GetGeometryRef(feature));
      OGR_F_Destroy(feature);
      ++rows;
    }
  }
  GDALClose(dataset);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_command_envelope_query_geopackage_gdal)->Unit(benchmark::kMillisecond);
#endif

} // namespace
