// The time-zone rules beside ICU's TimeZone, the library a caller would
// otherwise ask: the same 10,000,000 random (zone, instant) pairs from 1970
// to 2037 through get_offset_for_tz and through TimeZone::getOffset, with
// one ICU zone object per zone made before the clock starts. The name
// lookups run over the rows of a network's time-zone table.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=Time_zone --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/time_zone_names.h"
#include "geodatabase/time_zone_rules.h"

#include <benchmark/benchmark.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr std::size_t pair_count = 10'000'000;
constexpr std::int32_t zone_count = 407;

struct Pairs {
  std::vector<std::int32_t> codes;
  std::vector<std::int32_t> instants;
};

const Pairs& pairs()
{
  static const Pairs made = [] {
    Pairs p;
    std::mt19937_64 random(20130310);
    std::uniform_int_distribution<std::int32_t> code(1, zone_count);
    // 1970-01-01 to 2037-12-31.
    std::uniform_int_distribution<std::int32_t> instant(0, 2145916799);
    p.codes.reserve(pair_count);
    p.instants.reserve(pair_count);
    for (std::size_t i = 0; i < pair_count; ++i) {
      p.codes.push_back(code(random));
      p.instants.push_back(instant(random));
    }
    return p;
  }();
  return made;
}

// One ICU zone per switch code: ICU's zone ids looked up in our list.
std::vector<std::unique_ptr<icu::TimeZone>> icu_zones()
{
  std::vector<std::unique_ptr<icu::TimeZone>> zones(zone_count + 1);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createEnumeration(status));
  while (const icu::UnicodeString* id = ids->snext(status)) {
    std::string name;
    id->toUTF8String(name);
    const std::int32_t code = tz_name_to_switch_code(name);
    if (code > 0 && !zones[code]) {
      zones[code].reset(icu::TimeZone::createTimeZone(*id));
    }
  }
  for (auto& zone : zones) {
    if (!zone) {
      zone.reset(icu::TimeZone::getGMT()->clone());
    }
  }
  return zones;
}

void Time_zone_rules_get_offset_for_tz(benchmark::State& state)
{
  const Pairs& p = pairs();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < pair_count; ++i) {
      std::int32_t standard = 0;
      std::int32_t saving = 0;
      get_offset_for_tz(p.codes[i], p.instants[i], standard, saving);
      sum += standard + saving;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(Time_zone_rules_get_offset_for_tz)->Unit(benchmark::kMillisecond);

void Time_zone_icu_get_offset(benchmark::State& state)
{
  const Pairs& p = pairs();
  const std::vector<std::unique_ptr<icu::TimeZone>> zones = icu_zones();
  for (auto _ : state) {
    std::int64_t sum = 0;
    UErrorCode status = U_ZERO_ERROR;
    for (std::size_t i = 0; i < pair_count; ++i) {
      std::int32_t raw = 0;
      std::int32_t dst = 0;
      zones[p.codes[i]]->getOffset(p.instants[i] * 1000.0, false, raw, dst, status);
      sum += (raw + dst) / 1000;
    }
    benchmark::DoNotOptimize(sum);
    if (U_FAILURE(status)) {
      state.SkipWithError("ICU getOffset failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(Time_zone_icu_get_offset)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The names a network's time-zone table holds, 1,000 rows of them, some
// unknown, looked up as a network dataset does when it opens.
const std::vector<std::string>& table_rows()
{
  static const std::vector<std::string> rows = [] {
    const char* const names[] = {"Eastern Standard Time",   "Pacific Standard Time",
                                 "W. Europe Standard Time", "Samoa Standard Time",
                                 "Dateline Standard Time",  "AUS Eastern Standard Time",
                                 "Nowhere Standard Time",   "Pacific Standard Time (Mexico)"};
    std::vector<std::string> made;
    std::mt19937 random(149);
    for (int i = 0; i < 1000; ++i) {
      made.emplace_back(names[random() % (sizeof names / sizeof names[0])]);
    }
    return made;
  }();
  return rows;
}

void Time_zone_names_table_rows(benchmark::State& state)
{
  const std::vector<std::string>& rows = table_rows();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::string& row : rows) {
      sum += zone_table_name_to_switch_code(row);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Time_zone_names_table_rows)->Unit(benchmark::kMicrosecond);

void Time_zone_names_tz_names(benchmark::State& state)
{
  const char* const names[] = {"America/New_York", "America/Caracas", "Europe/Berlin",
                               "Asia/Kolkata", "Nowhere/Unknown"};
  std::vector<std::string> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.emplace_back(names[i % 5]);
  }
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::string& row : rows) {
      sum += tz_name_to_switch_code(row);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Time_zone_names_tz_names)->Unit(benchmark::kMicrosecond);

} // namespace
