// The change queries of a tracked table beside the same SQL written by hand
// against SQLite's C API, on 100,000 rows loaded at 10:00 of which 10 %
// changed at 14:00 (4,000 updated, 3,000 deleted, 3,000 inserted), asked
// against 12:00: the three counts and has_changes; the changed rows read
// with the fields each changed, beside a bare loop over the same join
// comparing the same column pairs; and reverting the whole table, beside a
// hand-written delete and update in one transaction. Each revert runs on a
// fresh copy of the file, made while the clock is paused.
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Measures counting, reading and reverting changes on a table that keeps each object as dated
// versions. A version runs from gdb_from_date to gdb_to_date, and the current one ends at the
// infinite date. The counting and reading benchmarks open the template itself, since they change
// nothing; the revert benchmarks use up a copy per iteration. The hand-written side goes through
// Raw_statement, whose statements must be gone before their connection is closed. Paired
// benchmarks report the same counter, so a difference in results shows beside the times.
constexpr int rows = 100000;
// Kept as an SQL expression so that rows and queries get the identical floating-point number,
// which the tests for equality below rely on. It must stay above the query texts, as they are
// built from it during static initialization, in order of definition.
const std::string infinite = "julianday('9999-12-31 23:59:59')";
// Noon UTC on 2024-03-01, between the load at 10:00 and the edits at 14:00.
const Common::Date_time moment = Common::Date_time::from_time_t(1709251200 + 12 * 3600);

struct Change_folder {
  Change_folder() : path("/tmp/change_bench_" + std::to_string(::getpid()))
  {
    std::filesystem::create_directories(path);
    template_file = path + "/template.geodatabase";
    std::shared_ptr<Database> db = create_database(template_file);
    Table_definition definition;
    definition.set_name("Parcels");
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("name", Value_type::text, Field_definition::nullable, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("kind", Value_type::int32, Field_definition::nullable, 0),
                         Create_option::fail_existing);
    definition.add_field(
        Field_definition("depth", Value_type::float64, Field_definition::nullable, 0),
        Create_option::fail_existing);
    definition.set_change_tracked(true);
    Details::Table_schema::create(db, definition, Create_option::fail_existing);
    const std::string t10 = "julianday('2024-03-01 10:00:00')";
    const std::string t14 = "julianday('2024-03-01 14:00:00')";
    const std::string columns = " (OBJECTID, name, kind, depth, gdb_from_date, gdb_to_date) ";
    // Leaves 107,000 versions. Object 26 has one from 10:00 to 14:00 with depth 6.5 and a current
    // one with 7.5; object 27 has only a version closed at 14:00; object 100001 has only a current
    // one from 14:00. The closing update runs before the insert, so the insert finds exactly one
    // version per object to copy.
    db->execute_sql_(
        "begin;"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
        std::to_string(rows) + ") insert into Parcels" + columns +
        "select i, 'parcel ' || i, i % 7, i * 0.25, " + t10 + ", " + infinite +
        " from n;"
        // 4,000 updated: the old version closed, a new one with one field changed.
        "update Parcels set gdb_to_date = " +
        t14 +
        " where OBJECTID % 25 = 1;"
        "insert into Parcels" +
        columns + "select OBJECTID, name, kind, depth + 1, " + t14 + ", " + infinite +
        " from Parcels where OBJECTID % 25 = 1;"
        // 3,000 deleted among the others.
        "update Parcels set gdb_to_date = " +
        t14 + " where OBJECTID % 25 = 2 and OBJECTID <= " + "75000 and gdb_to_date = " + infinite +
        ";"
        // 3,000 inserted.
        "with recursive n(i) as (select " +
        std::to_string(rows + 1) + " union all select i + 1 from n where i < " +
        std::to_string(rows + 3000) + ") insert into Parcels" + columns +
        "select i, 'new ' || i, 1, 0.5, " + t14 + ", " + infinite +
        " from n;"
        "commit;");
  }
  ~Change_folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // A fresh copy of the template to change.
  std::string copy() const
  {
    const std::string file = path + "/work.geodatabase";
    std::filesystem::copy_file(template_file, file,
                               std::filesystem::copy_options::overwrite_existing);
    return file;
  }
  std::string path;
  std::string template_file;
};

const Change_folder& folder()
{
  static const Change_folder made;
  return made;
}

// The hand-written side: one prepared statement stepped through, every
// parameter bound to the moment's day number.
struct Raw_statement {
  Raw_statement(sqlite3* db, const std::string& sql)
  {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    // Parameters count from 1. A repeated :moment is a single parameter, while each plain ? is one
    // of its own, so the count query for inserted rows binds once and the changed-fields join
    // three times.
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i)
      sqlite3_bind_double(statement, i, moment.to_julian_date());
  }
  ~Raw_statement() { sqlite3_finalize(statement); }
  // A copy would finalize the same statement a second time.
  Raw_statement(const Raw_statement&) = delete;
  Raw_statement& operator=(const Raw_statement&) = delete;
  sqlite3_stmt* statement = nullptr;
};

sqlite3* open_raw(const std::string& file)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    std::abort();
  return db;
}

long long raw_count(sqlite3* db, const std::string& sql)
{
  Raw_statement count(db, sql);
  // A count yields a row even when nothing matches, so no row here means the query failed.
  if (sqlite3_step(count.statement) != SQLITE_ROW)
    std::abort();
  return sqlite3_column_int64(count.statement, 0);
}

bool raw_any(sqlite3* db, const std::string& sql)
{
  Raw_statement any(db, sql);
  // One step is enough: SQLite stops at the first match and the destructor drops the rest of the
  // query.
  return sqlite3_step(any.statement) == SQLITE_ROW;
}

// An object counts as inserted if its current version began after the moment and no closed version
// began before it. Object 100001 passes; object 26 is left out by its closed version from 10:00.
const std::string inserted_from =
    "from (select \"OBJECTID\" from \"Parcels\" where gdb_from_date > :moment AND gdb_to_date = " +
    infinite +
    " AND \"OBJECTID\" NOT IN (select \"OBJECTID\" from \"Parcels\" where gdb_from_date <=  "
    ":moment  AND gdb_to_date < " +
    infinite +
    ")) B JOIN \"Parcels\" A on A.\"OBJECTID\" = B.\"OBJECTID\" AND A.gdb_to_date = " + infinite;
// B is the version in force at the moment, A a current one begun later. Object 26 pairs its 10:00
// version with its 14:00 one, while an untouched object has no later version to pair.
const std::string updated_from =
    "from (select \"OBJECTID\" from \"Parcels\" where gdb_from_date <= :moment  AND :moment < "
    "gdb_to_date) B JOIN \"Parcels\" A ON A.\"OBJECTID\" = B.\"OBJECTID\" AND A.gdb_from_date > "
    ":moment  AND A.gdb_to_date = " +
    infinite;
// The grouping keeps objects whose last version ended after the moment and whose first began by
// then, so one both created and deleted since is not reported. Object 27 passes; object 26 fails
// because its latest end is infinite. The join then picks the version that ended last.
const std::string deleted_from =
    "from \"Parcels\" A JOIN (SELECT \"OBJECTID\", MAX(gdb_to_date) AS gdb_max_to_date, "
    "MIN(gdb_from_date) FROM \"Parcels\" GROUP BY \"OBJECTID\" HAVING MAX(gdb_to_date) < " +
    infinite +
    " AND MAX(gdb_to_date) > :moment AND MIN(gdb_from_date) <= :moment)  B ON A.\"OBJECTID\" = "
    "B.\"OBJECTID\" AND A.gdb_to_date = B.gdb_max_to_date AND A.gdb_to_date < " +
    infinite;

void BM_change_counts_ours(benchmark::State& state)
{
  std::shared_ptr<Database> db = open_database(folder().template_file);
  std::shared_ptr<Table> table = db->open<Table>("Parcels");
  long long total = 0;
  for (auto _ : state) {
    total = table->get_inserted_rows_count(Difference_from::given_moment, moment) +
            table->get_changed_rows_count(Difference_from::given_moment, moment) +
            table->get_deleted_rows_count(Difference_from::given_moment, moment);
    benchmark::DoNotOptimize(table->has_changes(Difference_from::given_moment, moment));
  }
  state.counters["changed"] = static_cast<double>(total);
}
BENCHMARK(BM_change_counts_ours)->Unit(benchmark::kMillisecond);

void BM_change_counts_sqlite(benchmark::State& state)
{
  sqlite3* db = open_raw(folder().template_file);
  long long total = 0;
  for (auto _ : state) {
    total = raw_count(db, "select count(*) " + inserted_from) +
            raw_count(db, "select count(*) " + updated_from) +
            raw_count(db, "select count(*) " + deleted_from);
    // On this data the first query finds a row, so the other two are not run.
    benchmark::DoNotOptimize(raw_any(db, "select 1 " + inserted_from) ||
                             raw_any(db, "select 1 " + updated_from) ||
                             raw_any(db, "select 1 " + deleted_from));
  }
  sqlite3_close(db);
  state.counters["changed"] = static_cast<double>(total);
}
BENCHMARK(BM_change_counts_sqlite)->Unit(benchmark::kMillisecond);

void BM_changed_fields_ours(benchmark::State& state)
{
  std::shared_ptr<Database> db = open_database(folder().template_file);
  std::shared_ptr<Table> table = db->open<Table>("Parcels");
  std::size_t changed = 0;
  for (auto _ : state) {
    changed = 0;
    Difference_cursor cursor = table->get_changed_rows(Difference_from::given_moment, moment);
    while (cursor.next())
      changed += cursor.get_changed_fields().size();
  }
  state.counters["fields"] = static_cast<double>(changed);
}
BENCHMARK(BM_changed_fields_ours)->Unit(benchmark::kMillisecond);

// The same join as the cursor's, each column pair compared by SQLite's own
// value type and bytes.
void BM_changed_fields_sqlite(benchmark::State& state)
{
  sqlite3* db = open_raw(folder().template_file);
  // Columns 0 to 3 hold the current values and 4 to 7 the earlier ones in the same order, so
  // column i is compared with i + 4.
  const std::string sql =
      "select A.\"OBJECTID\" AS \"OBJECTID\",A.\"name\" AS \"name\",A.\"kind\" AS \"kind\","
      "A.\"depth\" AS \"depth\" , \"old$OBJECTID\",\"old$name\",\"old$kind\",\"old$depth\"  from "
      "(select \"OBJECTID\" AS \"old$OBJECTID\",\"name\" AS \"old$name\",\"kind\" AS "
      "\"old$kind\",\"depth\" AS \"old$depth\" , gdb_to_date AS old$gdb_to_date, gdb_from_date AS "
      "old$gdb_from_date from \"Parcels\" where old$gdb_from_date <=  ?  AND ? < old$gdb_to_date) "
      "B JOIN \"Parcels\" A on A.\"OBJECTID\" = \"old$OBJECTID\" AND A.gdb_from_date > ?  AND "
      "A.gdb_to_date = " +
      infinite;
  std::size_t changed = 0;
  for (auto _ : state) {
    changed = 0;
    Raw_statement join(db, sql);
    while (sqlite3_step(join.statement) == SQLITE_ROW) {
      std::vector<std::string> fields;
      for (int i = 0; i < 4; ++i) {
        sqlite3_value* now = sqlite3_column_value(join.statement, i);
        sqlite3_value* then = sqlite3_column_value(join.statement, i + 4);
        // Read before the byte length, because asking a number for its length can convert it to
        // text and leave its type unreliable.
        const int type = sqlite3_value_type(now);
        const int bytes = sqlite3_value_bytes(now);
        // Values of different types differ without a look at their contents. For text and blobs
        // the lengths are compared first, so the byte comparison stays within both values.
        const bool same =
            type == sqlite3_value_type(then) &&
            (type == SQLITE_FLOAT ? sqlite3_value_double(now) == sqlite3_value_double(then)
             : type == SQLITE_INTEGER
                 ? sqlite3_value_int64(now) == sqlite3_value_int64(then)
                 : bytes == sqlite3_value_bytes(then) &&
                       std::memcmp(sqlite3_value_blob(now), sqlite3_value_blob(then), bytes) == 0);
        if (!same)
          fields.emplace_back(sqlite3_column_name(join.statement, i));
      }
      changed += fields.size();
    }
  }
  sqlite3_close(db);
  // Comes to 4,000: each updated object differs in depth alone.
  state.counters["fields"] = static_cast<double>(changed);
}
BENCHMARK(BM_changed_fields_sqlite)->Unit(benchmark::kMillisecond);

void BM_revert_table_ours(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    const std::string file = folder().copy();
    std::shared_ptr<Database> db = open_database(file);
    std::shared_ptr<Table> table = db->open<Table>("Parcels");
    state.ResumeTiming();
    table->revert_changes(Difference_from::given_moment, moment);
    state.PauseTiming();
    // Both are released before the next iteration copies the template over this file.
    table.reset();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_revert_table_ours)->Unit(benchmark::kMillisecond);

void BM_revert_table_sqlite(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = open_raw(folder().copy());
    state.ResumeTiming();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    {
      // Removes the 4,000 new versions and the 3,000 inserted rows. Doing this first means that
      // reopening object 26's old version never leaves it with two current ones.
      Raw_statement remove(db, "DELETE FROM \"Parcels\" WHERE gdb_from_date >  ? ");
      sqlite3_step(remove.statement);
      // Reopens the 7,000 versions closed after the moment, which brings back the 100,000 rows of
      // the load. Both statements are finalized at the end of this block, as sqlite3_close refuses
      // a connection that still has one.
      Raw_statement reopen(db, "UPDATE \"Parcels\" SET gdb_to_date = " + infinite +
                                   " where gdb_to_date > ? AND gdb_to_date < " + infinite);
      sqlite3_step(reopen.statement);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_revert_table_sqlite)->Unit(benchmark::kMillisecond);

} // namespace
