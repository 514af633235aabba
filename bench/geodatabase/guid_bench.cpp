// GUIDs: every savepoint, global id and replica row draws one. A
// database's generator (a Mersenne twister seeded once from the system's
// random source) beside Boost's random_generator, which asks the system
// for every GUID: what a caller would use instead.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=guid --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"

#include <benchmark/benchmark.h>

#include <boost/uuid/random_generator.hpp>

using namespace Wexo_ostrel::Geodatabase;

namespace {

void BM_guid_create_ours(benchmark::State& state)
{
  const auto db = Sqlite::create_temp_database(true, 4096);
  for (auto _ : state)
    benchmark::DoNotOptimize(db->create_guid());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_guid_create_ours);

void BM_guid_boost_random_generator(benchmark::State& state)
{
  boost::uuids::random_generator generator;
  for (auto _ : state)
    benchmark::DoNotOptimize(generator());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_guid_boost_random_generator);

} // namespace
