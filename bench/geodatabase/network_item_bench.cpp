// The network dataset item: UTC to local time over 10,000,000 (zone,
// instant) pairs of a network's 20-row time-zone table, beside ICU's
// TimeZone::getOffset with one prepared zone object per row, and opening
// the city network (index files, time-zone and profiles tables) with its
// files warm in the page cache. The geodatabase is made once, as the
// network tests make theirs, with the city's index files beside it.
//
//   taskset -c 9 build/release/bench/geodatabase/bench_geodatabase
//     --benchmark_filter=Network_item --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transportation_network.h"
#include "geodatabase/transportation_network_view.h"
#include "transportation_network_city.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;
using Definition = gdb::Transportation_network_definition;
using Schema = gdb::Details::Transportation_network_schema;

namespace {

// Times zone conversion and network opening against two statics built on first use: city(), which
// owns the temporary geodatabase, and pairs(), which holds the random input. Each row calls them
// before its timing loop, so building them is not measured. Zone numbers run from 1 throughout:
// the table rows, the random pairs and the ICU objects all use position in zones plus one, and
// they must stay in step. The three conversion rows add up local milliseconds and hand the sum to
// DoNotOptimize, so that the work cannot be dropped. The opening row needs only the city and
// closes its network on every pass.
constexpr std::size_t pair_count = 10'000'000;

// (time-zone table name, the tz database zone it stands for).
const std::pair<const char*, const char*> zones[] = {
    {"Eastern Standard Time", "America/New_York"},
    {"Central Standard Time", "America/Chicago"},
    {"Mountain Standard Time", "America/Denver"},
    {"Pacific Standard Time", "America/Los_Angeles"},
    {"US Mountain Standard Time", "America/Phoenix"},
    {"Hawaiian Standard Time", "Pacific/Honolulu"},
    {"Alaskan Standard Time", "America/Anchorage"},
    {"Atlantic Standard Time", "America/Halifax"},
    {"Newfoundland Standard Time", "America/St_Johns"},
    {"E. South America Standard Time", "America/Sao_Paulo"},
    {"Pacific SA Standard Time", "America/Santiago"},
    {"GMT Standard Time", "Europe/London"},
    {"W. Europe Standard Time", "Europe/Berlin"},
    {"Israel Standard Time", "Asia/Jerusalem"},
    {"Iran Standard Time", "Asia/Tehran"},
    {"India Standard Time", "Asia/Kolkata"},
    {"Nepal Standard Time", "Asia/Kathmandu"},
    {"Tokyo Standard Time", "Asia/Tokyo"},
    {"AUS Eastern Standard Time", "Australia/Sydney"},
    {"New Zealand Standard Time", "Pacific/Auckland"},
};
// Counted from the array, so a new entry also reaches the inserted rows, the random draw and the
// ICU objects. The view row turns zone numbers into junction eids, so a longer list also asks for
// higher junctions there.
constexpr int zone_count = sizeof zones / sizeof zones[0];

// A geodatabase holding the city network, its source tables and its
// time-zone and profiles tables, removed at exit.
class City_file {
public:
  // The order matters: the tables come first, then their rows, then the network dataset defined
  // over them, and last the index files under the definition's name.
  City_file()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gdb_network_bench_XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the writable string, and pattern holds
    // the real folder name only after the call.
    if (mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    folder_ = pattern;
    db_ = gdb::create_database((folder_ / "city.geodatabase").string());
    for (const gdb::Table_definition& table : network_test::city_tables()) {
      gdb::create_table_basic(db_, table);
      db_->get_catalog_dataset_().create_item({gdb::Item_type::table_item_type, table.get_name()},
                                              table, nullptr);
    }
    // Row i + 1 holds zones[i]: "Eastern Standard Time" is row 1 and "New Zealand Standard Time"
    // row 20. The pairs and the ICU objects rely on this numbering.
    for (int i = 0; i < zone_count; ++i)
      db_->execute_sql_("insert into TimeZones values (" + std::to_string(i + 1) + ", '" +
                        zones[i].first + "')");
    for (int p = 1; p <= 3; ++p) {
      std::string columns = "OBJECTID";
      std::string values = std::to_string(p);
      // Columns and values grow together, one slice at a time, so the two lists match in length
      // and order. The values cycle through 0.5 to 0.9: profile 1 has 0.6 in slice 0, since (1 +
      // 0) % 5 / 10.0 is 0.1, and 0.5 in slice 4, where the remainder is 0.
      for (int k = 0; k < network_test::slice_count; ++k) {
        columns += ", " + network_test::slice_field(k);
        values += ", " + std::to_string(0.5 + (p + k) % 5 / 10.0);
      }
      db_->execute_sql_("insert into DailyProfiles (" + columns + ") values (" + values + ")");
    }
    const Definition definition = network_test::city_definition();
    db_->get_catalog_dataset_().create_item(
        {gdb::Item_type::network_dataset_item_type, definition.get_name()}, definition, nullptr);
    network_test::copy_city_index(GAVLIN_BENCH_GEODATABASE_TEST_DATA, folder_ / "city.tn",
                                  definition.get_name());
  }
  ~City_file()
  {
    // Lets go of the database before its files are deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::shared_ptr<gdb::Database>& db() const { return db_; }

private:
  std::filesystem::path folder_;
  std::shared_ptr<gdb::Database> db_;
};

City_file& city()
{
  static City_file file;
  return file;
}

// Two parallel arrays: zones[i] belongs with instants[i], and both hold pair_count entries.
struct Pairs {
  std::vector<int> zones;
  std::vector<Date_time> instants;
};

const Pairs& pairs()
{
  static const Pairs made = [] {
    Pairs p;
    // A fixed seed gives every row and every repeated run the same pairs, so their times can be
    // compared.
    std::mt19937_64 random(20240701);
    // Both bounds are included, so the draw gives 1 to 20 and never the 0 that has no table row
    // and no ICU object.
    std::uniform_int_distribution<int> zone(1, zone_count);
    // 1970-01-01 to 2037-12-31, to the millisecond.
    std::uniform_int_distribution<std::int64_t> instant(0, std::int64_t{2145916799999});
    p.zones.reserve(pair_count);
    p.instants.reserve(pair_count);
    for (std::size_t i = 0; i < pair_count; ++i) {
      p.zones.push_back(zone(random));
      p.instants.push_back(Date_time::from_unix_milliseconds(instant(random)));
    }
    return p;
  }();
  return made;
}

void Network_item_convert_utc_time_to_local_time(benchmark::State& state)
{
  // Opened once outside the loop, so the row measures conversions alone.
  const std::shared_ptr<gdb::Transportation_network> network = Schema::open(city().db(), "City_ND");
  const Pairs& p = pairs();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < pair_count; ++i)
      sum +=
          network->convert_utc_time_to_local_time(p.zones[i], p.instants[i]).to_unix_milliseconds();
    benchmark::DoNotOptimize(sum);
  }
  // Counts conversions, so the reported rate is pairs per second and compares directly with the
  // other conversion rows.
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(Network_item_convert_utc_time_to_local_time)->Unit(benchmark::kMillisecond);

// The same through the query view: the check of the element, its zone read
// from the index, then the conversion (the city's junctions lie in four
// zones).
void Network_item_view_convert_utc_time_to_local_time(benchmark::State& state)
{
  const std::shared_ptr<gdb::Transportation_network> network = Schema::open(city().db(), "City_ND");
  const gdb::Transportation_network_view view(network);
  const Pairs& p = pairs();
  using Element_type = gdb::Transportation_network_view::Element_type;
  for (auto _ : state) {
    std::int64_t sum = 0;
    // The zone number only picks a junction here: zone 1 gives eid 20 and zone 20 gives eid 381,
    // so twenty junctions spread over the city are asked in random order. The zone used for the
    // conversion is the junction's own, so the sum differs from the plain row's.
    for (std::size_t i = 0; i < pair_count; ++i)
      sum += view.convert_utc_time_to_local_time(Element_type::junction, 1 + p.zones[i] * 19,
                                                 p.instants[i])
                 .to_unix_milliseconds();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(Network_item_view_convert_utc_time_to_local_time)->Unit(benchmark::kMillisecond);

void Network_item_icu_get_offset(benchmark::State& state)
{
  // One slot more than there are zones, so that a pair's zone number is the index itself. Slot 0
  // stays null and is never read.
  std::vector<std::unique_ptr<icu::TimeZone>> prepared(zone_count + 1);
  for (int i = 0; i < zone_count; ++i)
    prepared[static_cast<std::size_t>(i + 1)].reset(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zones[i].second)));
  const Pairs& p = pairs();
  for (auto _ : state) {
    std::int64_t sum = 0;
    // ICU calls leave an error status standing and do nothing once it is set, so one check after
    // the inner loop catches a failure in any of the calls.
    UErrorCode status = U_ZERO_ERROR;
    for (std::size_t i = 0; i < pair_count; ++i) {
      std::int32_t raw = 0;
      std::int32_t dst = 0;
      // ICU takes its instants as double milliseconds. These stay below 2^53, so the conversion is
      // exact. The false passed to getOffset says that the time is UTC, not local.
      const double ms = static_cast<double>(p.instants[i].to_unix_milliseconds());
      prepared[static_cast<std::size_t>(p.zones[i])]->getOffset(ms, false, raw, dst, status);
      // Local time is UTC plus the zone's standard offset plus the daylight saving in force. For
      // New York in summer that is -18,000,000 + 3,600,000, or four hours behind.
      sum += static_cast<std::int64_t>(ms) + raw + dst;
    }
    benchmark::DoNotOptimize(sum);
    if (U_FAILURE(status))
      state.SkipWithError("ICU getOffset failed");
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(Network_item_icu_get_offset)->Unit(benchmark::kMillisecond);

// A new network each time: the cache hands out no closed network.
void Network_item_open_city(benchmark::State& state)
{
  const std::shared_ptr<gdb::Database>& db = city().db();
  // One untimed open and close brings the files into the page cache, so that the first timed pass
  // does not pay for disk reads.
  Schema::close(Schema::open(db, "City_ND"));
  for (auto _ : state) {
    std::shared_ptr<gdb::Transportation_network> network = Schema::open(db, "City_ND");
    benchmark::DoNotOptimize(network.get());
    // Closing is inside the timed loop, so a pass costs one open and one close.
    Schema::close(network);
  }
}
BENCHMARK(Network_item_open_city)->Unit(benchmark::kMillisecond);

} // namespace
