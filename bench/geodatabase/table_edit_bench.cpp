// Writing rows beside GDAL's GeoPackage driver writing the same features
// through its C API: 100,000 points with five attributes inserted in one
// transaction (ours into an untracked and into a change-tracked feature
// class; GDAL with OGR_L_CreateFeature), the same 100,000 rows updated in
// one transaction (ours Table::update, GDAL OGR_L_SetFeature; ours also on
// a change-tracked class beside an untracked one), and one
// field added in place to a 1,000,000-row table beside a bare ALTER TABLE
// ... ADD COLUMN on a geodatabase of the same schema and beside that ALTER
// with the table's item document rewritten (the floor of an add). Inserts are timed until
// the file is closed on both sides. Files live in a temporary folder made
// per run.
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/point.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

#include "gdal_c_api.h"

namespace {

constexpr int points = 100000;
constexpr int side = 400;
constexpr double spacing = 25.0;
constexpr double origin_x = 500000, origin_y = 6000000;

struct Folder {
  Folder() : path("/tmp/table_edit_bench_" + std::to_string(::getpid()))
  {
    if (std::system(("mkdir -p " + path).c_str()) != 0)
      path.clear();
  }
  ~Folder()
  {
    if (!path.empty() && std::system(("rm -rf " + path).c_str()) != 0)
      std::fprintf(stderr, "could not remove %s\n", path.c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

const Folder& folder()
{
  static const Folder made;
  return made;
}

Table_definition points_definition(bool tracked, bool with_shape = true)
{
  Table_definition definition;
  definition.set_name("Points");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  if (with_shape)
    definition.add_field(Field_definition("SHAPE", Geometry::Geometry::enum_point, 32632),
                         Create_option::fail_existing);
  definition.add_field(Field_definition("name", Value_type::text, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("kind", Value_type::int32, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(
      Field_definition("depth", Value_type::float64, Field_definition::nullable, 0),
      Create_option::fail_existing);
  definition.add_field(Field_definition("year", Value_type::int32, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("code", Value_type::text, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.set_change_tracked(tracked);
  return definition;
}

Row_values point_row(int i)
{
  return {{"name", "point " + std::to_string(i)},
          {"kind", i % 7},
          {"depth", (i % 1000) * 0.25},
          {"year", 1950 + i % 70},
          {"code", "C" + std::to_string(i % 13)},
          {"SHAPE", std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(
                        origin_x + (i % side) * spacing, origin_y + (i / side) * spacing))}};
}

// A new geodatabase with the empty point class.
std::shared_ptr<Table> new_points(std::shared_ptr<Database>& db, const std::string& file,
                                  bool tracked, bool with_shape = true)
{
  std::remove(file.c_str());
  db = create_database(file);
  Table_definition definition = points_definition(tracked, with_shape);
  return Details::Table_schema::create(db, definition, Create_option::fail_existing);
}

void insert_rows(Database& db, Table& table, bool with_shape = true)
{
  std::unique_ptr<Transaction> transaction = db.create_transaction();
  transaction->start();
  for (int i = 0; i < points; ++i) {
    Row_values row = point_row(i);
    if (!with_shape)
      row.erase("SHAPE");
    table.insert(row);
  }
  transaction->commit();
}

void insert_ours(benchmark::State& state, bool tracked)
{
  const std::string file = folder().file(tracked ? "tracked.geodatabase" : "plain.geodatabase");
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<Database> db;
    std::shared_ptr<Table> table = new_points(db, file, tracked);
    state.ResumeTiming();
    insert_rows(*db, *table);
    // Closed inside the timing, as GDAL's side is: the file is complete
    // only once both have closed it.
    table.reset();
    db.reset();
  }
  state.counters["rows"] = points;
}

void BM_table_insert_ours(benchmark::State& state)
{
  insert_ours(state, false);
}
BENCHMARK(BM_table_insert_ours)->Unit(benchmark::kMillisecond);

void BM_table_insert_tracked_ours(benchmark::State& state)
{
  insert_ours(state, true);
}
BENCHMARK(BM_table_insert_tracked_ours)->Unit(benchmark::kMillisecond);

void BM_table_update_ours(benchmark::State& state)
{
  std::shared_ptr<Database> db;
  std::shared_ptr<Table> table = new_points(db, folder().file("update.geodatabase"), false);
  insert_rows(*db, *table);
  int round = 0;
  for (auto _ : state) {
    ++round;
    std::unique_ptr<Transaction> transaction = db->create_transaction();
    transaction->start();
    for (int i = 0; i < points; ++i)
      table->update(i + 1, {{"depth", round + i * 0.5}, {"name", "moved " + std::to_string(i)}});
    transaction->commit();
  }
  state.counters["rows"] = points;
}
BENCHMARK(BM_table_update_ours)->Unit(benchmark::kMillisecond);

// The current rows' object ids, names and depths folded into one number.
double current_rows(Database& db, const std::string& table)
{
  Cursor rows = db.query("select OBJECTID, name, depth from " + table + " order by OBJECTID");
  double folded = 0;
  long long n = 0;
  while (rows.next()) {
    const std::string name = rows["name"];
    folded += static_cast<double>(static_cast<long long>(rows["OBJECTID"]) % 977) *
                  static_cast<double>(rows["depth"]) +
              static_cast<double>(name.size() * static_cast<std::size_t>(++n % 13));
  }
  return folded;
}

// The same 100,000 Table::update calls on a change-tracked class (each a
// new version through the edit view's rules) beside a class without
// tracking (each straight into its row), in one loop, one transaction a
// side and round; the classes have no shape (argument 0) or points in a
// spatial index (1), whose new entry each new version needs. Both classes' current rows must read
// the same after every round. Ours is the tracked side.
void BM_paired_table_update_tracked(benchmark::State& state)
{
  const bool with_shape = state.range(0) == 1;
  std::shared_ptr<Database> tracked_db, plain_db;
  std::shared_ptr<Table> tracked =
      new_points(tracked_db, folder().file("update_tracked.geodatabase"), true, with_shape);
  std::shared_ptr<Table> plain =
      new_points(plain_db, folder().file("update_plain.geodatabase"), false, with_shape);
  insert_rows(*tracked_db, *tracked, with_shape);
  insert_rows(*plain_db, *plain, with_shape);
  const auto update_all = [](Database& db, Table& table, int round) {
    std::unique_ptr<Transaction> transaction = db.create_transaction();
    transaction->start();
    for (int i = 0; i < points; ++i)
      table.update(i + 1, {{"depth", round + i * 0.5}, {"name", "moved " + std::to_string(i)}});
    transaction->commit();
  };
  bench_pair::Paired_timing pair;
  int round = 0;
  for (auto _ : state) {
    ++round;
    pair.run([&] { update_all(*tracked_db, *tracked, round); },
             [&] { update_all(*plain_db, *plain, round); });
    if (current_rows(*tracked_db, "Points_evw") != current_rows(*plain_db, "Points"))
      state.SkipWithError("the tracked and plain classes read differently");
  }
  pair.report(state, points);
}
BENCHMARK(BM_paired_table_update_tracked)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// --- One field added to a 1,000,000-row table.

// The thread's user and system CPU time since the start, per iteration
// (paused parts included): about half of an add is the kernel's work of
// writing and syncing the journal and the file, which the split shows.
class Cpu_split {
public:
  Cpu_split() : start_(now()) {}
  void report(benchmark::State& state) const
  {
    const rusage end = now();
    const double n = static_cast<double>(state.iterations());
    state.counters["user_us"] = micros(end.ru_utime, start_.ru_utime) / n;
    state.counters["sys_us"] = micros(end.ru_stime, start_.ru_stime) / n;
  }

private:
  static rusage now()
  {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage;
  }
  static double micros(const timeval& end, const timeval& start)
  {
    return 1e6 * static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_usec - start.tv_usec);
  }
  rusage start_;
};

constexpr int wide_rows = 1000000;

void fill_wide(Database& db)
{
  db.execute_sql_("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                  std::to_string(wide_rows) +
                  ") insert into Wide (OBJECTID, NAME, depth) select i, 'row ' || i, i * 0.5 "
                  "from n");
}

// A new geodatabase holding the table Wide with its 1,000,000 rows.
std::shared_ptr<Table> new_wide(const std::string& file, std::shared_ptr<Database>& db)
{
  std::remove(file.c_str());
  db = create_database(file);
  Table_definition definition;
  definition.set_name("Wide");
  definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                       Create_option::fail_existing);
  definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  definition.add_field(
      Field_definition("depth", Value_type::float64, Field_definition::nullable, 0),
      Create_option::fail_existing);
  std::shared_ptr<Table> table =
      Details::Table_schema::create(db, definition, Create_option::fail_existing);
  fill_wide(*db);
  return table;
}

void BM_table_add_field_ours(benchmark::State& state)
{
  const std::string file = folder().file("wide.geodatabase");
  std::shared_ptr<Database> db;
  std::shared_ptr<Table> table = new_wide(file, db);
  int added = 0;
  for (auto _ : state) {
    Table_definition changed = table->describe();
    changed.add_field(Field_definition("f" + std::to_string(added++), Value_type::float64,
                                       Field_definition::nullable, 0),
                      Create_option::fail_existing);
    Details::Table_schema::update(db, changed);
  }
}
BENCHMARK(BM_table_add_field_ours)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_table_add_field_bare_alter(benchmark::State& state)
{
  const std::string file = folder().file("wide_bare.geodatabase");
  std::remove(file.c_str());
  std::shared_ptr<Database> db = create_database(file);
  db->execute_sql_("create table Wide (OBJECTID integer primary key not null, NAME text, "
                   "depth float64)");
  fill_wide(*db);
  int added = 0;
  for (auto _ : state)
    db->execute_sql_("ALTER TABLE Wide ADD COLUMN f" + std::to_string(added++) + " float64");
}
BENCHMARK(BM_table_add_field_bare_alter)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The floor under an in-place add on a geodatabase: the bare ALTER and the
// one catalog write the file format cannot do without, the table's item
// document rewritten with the new field's element, in one transaction by
// bare SQLite (the column registry row and the modification stamp, which
// ours also writes, are left out). The document is made before timing from
// the stored one, the last field's element copied under the new name.
void BM_table_add_field_floor_alter_and_document(benchmark::State& state)
{
  const std::string file = folder().file("wide_floor.geodatabase");
  std::shared_ptr<Database> db;
  std::shared_ptr<Table> table = new_wide(file, db);
  sqlite3* handle = nullptr;
  if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK)
    std::abort();
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(handle,
                     "select ObjectID, Definition from GDB_Items where Name like '%Wide' "
                     "and Definition like '%GPFieldInfoExs%'",
                     -1, &read, nullptr);
  if (sqlite3_step(read) != SQLITE_ROW)
    std::abort();
  const sqlite3_int64 item = sqlite3_column_int64(read, 0);
  std::string document(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)));
  sqlite3_finalize(read);
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(handle, "update GDB_Items set Definition = ? where ObjectID = ?", -1, &write,
                     nullptr);
  const std::string open_tag = "<GPFieldInfoEx ", close_tag = "</GPFieldInfoEx>";
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = "f" + std::to_string(added++);
    const std::size_t last = document.rfind(open_tag);
    const std::size_t end = document.find(close_tag, last) + close_tag.size();
    std::string element = document.substr(last, end - last);
    const std::size_t name_at = element.find("<Name>") + 6;
    element.replace(name_at, element.find("</Name>") - name_at, name);
    document.insert(end, element);
    state.ResumeTiming();
    if (sqlite3_exec(handle, ("begin; ALTER TABLE Wide ADD COLUMN " + name + " float64").c_str(),
                     nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_bind_text(write, 1, document.data(), static_cast<int>(document.size()), SQLITE_STATIC);
    sqlite3_bind_int64(write, 2, item);
    if (sqlite3_step(write) != SQLITE_DONE)
      std::abort();
    sqlite3_reset(write);
    if (sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
  }
  state.counters["document_bytes"] = static_cast<double>(document.size());
  sqlite3_finalize(write);
  sqlite3_close(handle);
}
BENCHMARK(BM_table_add_field_floor_alter_and_document)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// The columns of the table Wide as SQLite lists them.
int wide_columns(Database& db)
{
  Cursor columns = db.query("select count(*) as n from pragma_table_info('Wide')");
  return columns.next() ? static_cast<int>(columns["n"]) : -1;
}

// The entries of the file's schema, which SQLite reads again after every
// ALTER TABLE.
double schema_entries(Database& db)
{
  Cursor entries = db.query("select count(*) as n from sqlite_master");
  return entries.next() ? static_cast<double>(static_cast<long long>(entries["n"])) : -1.0;
}

// One field added in place to the 1,000,000-row table beside the same
// column added by a bare ALTER TABLE ... ADD COLUMN on a file of its own,
// in one loop; both tables must have the same columns after every round.
// Both files are geodatabases (create_database writes every catalog table,
// index and trigger), so SQLite parses a schema of the same size again
// after each side's ALTER; the counters give both schemas' entries, the
// peer's lacking only the Wide table's own catalog rows. The peer leaves
// out the table's item document, its column registry row and the catalog's
// modification count, which BM_table_add_field_floor_alter_and_document
// shows.
void BM_paired_table_add_field(benchmark::State& state)
{
  std::shared_ptr<Database> db;
  std::shared_ptr<Table> table = new_wide(folder().file("wide_pair.geodatabase"), db);
  const std::string bare_file = folder().file("wide_pair_bare.geodatabase");
  std::remove(bare_file.c_str());
  std::shared_ptr<Database> bare = create_database(bare_file);
  bare->execute_sql_("create table Wide (OBJECTID integer primary key not null, NAME text, "
                     "depth float64)");
  fill_wide(*bare);
  bench_pair::Paired_timing pair;
  int added = 0;
  for (auto _ : state) {
    const std::string name = "f" + std::to_string(added++);
    Table_definition changed = table->describe();
    changed.add_field(Field_definition(name, Value_type::float64, Field_definition::nullable, 0),
                      Create_option::fail_existing);
    const std::string alter = "ALTER TABLE Wide ADD COLUMN " + name + " float64";
    pair.run([&] { Details::Table_schema::update(db, changed); },
             [&] { bare->execute_sql_(alter); });
    if (wide_columns(*db) != wide_columns(*bare))
      state.SkipWithError("the tables' columns differ after the add");
  }
  pair.report(state, 1.0);
  state.counters["ours_schema_entries"] = schema_entries(*db);
  state.counters["peer_schema_entries"] = schema_entries(*bare);
}
BENCHMARK(BM_paired_table_add_field)->Unit(benchmark::kMicrosecond)->Iterations(200);

#ifdef GAVLIN_BENCH_HAVE_GDAL
// A new GeoPackage with the point layer and its five fields.
GDALDatasetH new_gdal_points(const std::string& file, OGRLayerH& layer)
{
  std::remove(file.c_str());
  GDALAllRegister();
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GPKG"), file.c_str(), 0, 0, 0, 0, nullptr);
  OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(reference, 32632);
  layer = GDALDatasetCreateLayer(dataset, "Points", reference, wkb_point, nullptr);
  OSRDestroySpatialReference(reference);
  const std::pair<const char*, int> fields[] = {{"name", oft_string},
                                                {"kind", oft_integer},
                                                {"depth", oft_real},
                                                {"year", oft_integer},
                                                {"code", oft_string}};
  for (const auto& field : fields) {
    OGRFieldDefnH definition = OGR_Fld_Create(field.first, field.second);
    OGR_L_CreateField(layer, definition, 1);
    OGR_Fld_Destroy(definition);
  }
  return dataset;
}

void insert_gdal_rows(GDALDatasetH dataset, OGRLayerH layer)
{
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  GDALDatasetStartTransaction(dataset, 0);
  for (int i = 0; i < points; ++i) {
    OGRFeatureH feature = OGR_F_Create(definition);
    OGR_F_SetFieldString(feature, 0, ("point " + std::to_string(i)).c_str());
    OGR_F_SetFieldInteger(feature, 1, i % 7);
    OGR_F_SetFieldDouble(feature, 2, (i % 1000) * 0.25);
    OGR_F_SetFieldInteger(feature, 3, 1950 + i % 70);
    OGR_F_SetFieldString(feature, 4, ("C" + std::to_string(i % 13)).c_str());
    OGRGeometryH point = OGR_G_CreateGeometry(wkb_point);
    OGR_G_SetPoint_2D(point, 0, origin_x + (i % side) * spacing, origin_y + (i / side) * spacing);
    OGR_F_SetGeometryDirectly(feature, point);
    OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
  }
  GDALDatasetCommitTransaction(dataset);
}

void BM_table_insert_gdal(benchmark::State& state)
{
  const std::string file = folder().file("gdal.gpkg");
  double close_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OGRLayerH layer = nullptr;
    GDALDatasetH dataset = new_gdal_points(file, layer);
    state.ResumeTiming();
    insert_gdal_rows(dataset, layer);
    // The driver builds the layer's spatial index when the dataset closes
    // (about three times the inserts' own time here), where ours keeps it
    // row by row, so the close is timed: the file is complete only then.
    const auto closing = std::chrono::steady_clock::now();
    GDALClose(dataset);
    close_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing)
            .count();
  }
  state.counters["close_ms"] = close_ms / static_cast<double>(state.iterations());
  state.counters["rows"] = points;
  restore_spatial_sql_extension();
}
BENCHMARK(BM_table_insert_gdal)->Unit(benchmark::kMillisecond);

void BM_table_update_gdal(benchmark::State& state)
{
  OGRLayerH layer = nullptr;
  GDALDatasetH dataset = new_gdal_points(folder().file("gdal_update.gpkg"), layer);
  insert_gdal_rows(dataset, layer);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  int round = 0;
  for (auto _ : state) {
    ++round;
    GDALDatasetStartTransaction(dataset, 0);
    for (int i = 0; i < points; ++i) {
      // The whole feature is written: fields and point as inserted, the
      // two changed values new.
      OGRFeatureH feature = OGR_F_Create(definition);
      OGR_F_SetFID(feature, i + 1);
      OGR_F_SetFieldString(feature, 0, ("moved " + std::to_string(i)).c_str());
      OGR_F_SetFieldInteger(feature, 1, i % 7);
      OGR_F_SetFieldDouble(feature, 2, round + i * 0.5);
      OGR_F_SetFieldInteger(feature, 3, 1950 + i % 70);
      OGR_F_SetFieldString(feature, 4, ("C" + std::to_string(i % 13)).c_str());
      OGRGeometryH point = OGR_G_CreateGeometry(wkb_point);
      OGR_G_SetPoint_2D(point, 0, origin_x + (i % side) * spacing, origin_y + (i / side) * spacing);
      OGR_F_SetGeometryDirectly(feature, point);
      OGR_L_SetFeature(layer, feature);
      OGR_F_Destroy(feature);
    }
    GDALDatasetCommitTransaction(dataset);
  }
  state.counters["rows"] = points;
  GDALClose(dataset);
  restore_spatial_sql_extension();
}
BENCHMARK(BM_table_update_gdal)->Unit(benchmark::kMillisecond);
#endif

} // namespace
