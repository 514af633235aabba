// The storage layer's own cost over SQLite's: transactions, savepoints,
// statement preparation and deleting rows given by a selection, each beside
// the bare SQLite calls a caller would otherwise make, on a file database
// in a temporary folder.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/sqlite_selection.h"

#include "bench_file.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

// A database file of its own per benchmark, removed at the end.
struct Storage_bench_file : geodatabase_bench::Bench_file {
  // An integer primary key is SQLite's rowid itself, so the selects and deletes on column a go
  // straight to the row without a separate index.
  Storage_bench_file() : Bench_file("create table t(a integer primary key, b text)") {}
};

// Stops the whole run on an error, so a failed statement cannot pass for a fast one.
void exec(sqlite3* db, const char* sql)
{
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
}

void BM_outer_transaction_ours(benchmark::State& state)
{
  Storage_bench_file file;
  for (auto _ : state) {
    auto transaction = file.db().create_transaction();
    transaction->start();
    transaction->commit();
  }
}
BENCHMARK(BM_outer_transaction_ours);

void BM_outer_transaction_bare_exec(benchmark::State& state)
{
  Storage_bench_file file;
  for (auto _ : state) {
    // A deferred transaction takes no lock until something is read or written. As nothing is, the
    // pair measures the two statements and no disk write.
    exec(file.handle(), "begin deferred transaction");
    exec(file.handle(), "commit transaction");
  }
}
BENCHMARK(BM_outer_transaction_bare_exec);

// One nested transaction started again and again, as a loop of edits does.
void BM_nested_savepoint_ours(benchmark::State& state)
{
  Storage_bench_file file;
  // Held open across the loop, so that the inner transaction is nested and does not begin and
  // commit one of its own.
  auto outer = file.db().create_transaction();
  outer->start();
  auto nested = file.db().create_transaction();
  for (auto _ : state) {
    nested->start();
    nested->commit();
  }
  outer->commit();
}
BENCHMARK(BM_nested_savepoint_ours);

// A new nested transaction object each time.
void BM_nested_savepoint_ours_new_object(benchmark::State& state)
{
  Storage_bench_file file;
  auto outer = file.db().create_transaction();
  outer->start();
  for (auto _ : state) {
    auto nested = file.db().create_transaction();
    nested->start();
    nested->commit();
  }
  outer->commit();
}
BENCHMARK(BM_nested_savepoint_ours_new_object);

void BM_nested_savepoint_bare_exec(benchmark::State& state)
{
  Storage_bench_file file;
  // Without this outer transaction the savepoint would open one itself, and its release would be a
  // full commit.
  exec(file.handle(), "begin deferred transaction");
  for (auto _ : state) {
    // The release must repeat the savepoint's name exactly. The name is long, a letter and 32
    // hexadecimal digits, so its parsing counts in both statements.
    exec(file.handle(), "savepoint t0123456789ABCDEF0123456789ABCDEF");
    exec(file.handle(), "release t0123456789ABCDEF0123456789ABCDEF");
  }
  exec(file.handle(), "commit transaction");
}
BENCHMARK(BM_nested_savepoint_bare_exec);

const std::string one_line_select = "select a, b from t where a = ?";

void BM_prepare_ours(benchmark::State& state)
{
  Storage_bench_file file;
  // The caller owns the statement that prepare returns, so it is finalized here, within the time,
  // just as in the bare version.
  for (auto _ : state)
    sqlite3_finalize(file.connection().prepare(one_line_select));
}
BENCHMARK(BM_prepare_ours);

void BM_prepare_bare(benchmark::State& state)
{
  Storage_bench_file file;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    // The length counts the terminating zero, which spares SQLite a copy of the text.
    sqlite3_prepare_v2(file.handle(), one_line_select.c_str(),
                       static_cast<int>(one_line_select.size() + 1), &statement, nullptr);
    sqlite3_finalize(statement);
  }
}
BENCHMARK(BM_prepare_bare);

constexpr int table_rows = 100000;
constexpr int deleted_rows = 10000;

// Inserts ids 1 to 100,000 in one transaction, since a commit for each row would make the setup
// very slow.
void fill(Storage_bench_file& file)
{
  exec(file.handle(), "begin");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(file.handle(), "insert into t values (?, 'row')", -1, &insert, nullptr);
  for (int id = 1; id <= table_rows; ++id) {
    sqlite3_bind_int(insert, 1, id);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec(file.handle(), "commit");
}

// The step is 100000 / 10000 = 10, so the ids run 7, 17, 27 up to 99,997, exactly deleted_rows of
// them. The start must lie between 1 and 10, or the count would fall short and the checks after
// the deletes would abort.
std::vector<std::int64_t> every_tenth()
{
  std::vector<std::int64_t> ids;
  for (int id = 7; id <= table_rows; id += table_rows / deleted_rows)
    ids.push_back(id);
  return ids;
}

// Each run deletes inside a transaction that is rolled back untimed, so
// every run starts from the full table.
void BM_delete_in_selection_ours(benchmark::State& state)
{
  Storage_bench_file file;
  fill(file);
  const std::vector<std::int64_t> ids = every_tenth();
  auto selection = file.connection().checkout_selection();
  // The selection's name stands in the SQL as the table to look in, so the selection has to stay
  // checked out for as long as this text is used.
  const std::string sql = "delete from t where a in " + selection->name();
  for (auto _ : state) {
    state.PauseTiming();
    exec(file.handle(), "begin");
    state.ResumeTiming();
    // Filling the selection is timed together with the delete, as the loop of id inserts is in the
    // bare version.
    selection->bind_rows(ids);
    exec(file.handle(), sql.c_str());
    state.PauseTiming();
    // Confirms that the delete met all 10,000 ids, so that a selection bound wrongly cannot look
    // like a quick run.
    if (sqlite3_changes(file.handle()) != deleted_rows)
      std::abort();
    exec(file.handle(), "rollback");
    state.ResumeTiming();
  }
  // Handed back while the file, and so its connection, is still alive.
  file.connection().return_selection(selection);
}
BENCHMARK(BM_delete_in_selection_ours)->Unit(benchmark::kMillisecond);

void BM_delete_in_temp_table_bare(benchmark::State& state)
{
  Storage_bench_file file;
  fill(file);
  const std::vector<std::int64_t> ids = every_tenth();
  // Created before the loop's transactions, so a rollback keeps the table but takes out the ids
  // inserted since begin. Otherwise the second pass would insert the same primary keys again and
  // fail.
  exec(file.handle(), "create temp table ids(value integer primary key)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(file.handle(), "insert into temp.ids values (?)", -1, &insert, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    exec(file.handle(), "begin");
    state.ResumeTiming();
    for (const std::int64_t id : ids) {
      sqlite3_bind_int64(insert, 1, id);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    exec(file.handle(), "delete from t where a in temp.ids");
    state.PauseTiming();
    // sqlite3_changes counts the latest statement that changed rows, which is the delete and not
    // the id inserts before it.
    if (sqlite3_changes(file.handle()) != deleted_rows)
      std::abort();
    exec(file.handle(), "rollback");
    state.ResumeTiming();
  }
  // Must come before the file closes its connection at the end of the function, because an open
  // statement would keep SQLite from closing it.
  sqlite3_finalize(insert);
}
BENCHMARK(BM_delete_in_temp_table_bare)->Unit(benchmark::kMillisecond);

} // namespace
