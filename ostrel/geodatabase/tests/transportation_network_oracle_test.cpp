// A network's time conversions against Python zoneinfo: 20 zones of a
// time-zone table, 10,000 instants each (data/network_local_times.csv.gz,
// made by tests/tools/network_time_oracle.py). The zones are rows of the
// network's own time-zone table, so the table reading, the name lookup and
// both conversions are checked together.
#include "transportation_network_fixture.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;

namespace {

struct Oracle_zone {
  long long object_id = 0;
  std::string table_name;
  std::string tz_name;
  // Per instant: local minus instant, and UTC (of the instant read as
  // local) minus instant, in seconds.
  std::vector<std::pair<std::int64_t, std::int64_t>> shifts;
};

std::vector<Oracle_zone> read_oracle()
{
  std::vector<Oracle_zone> zones;
  gzFile file = gzopen(GAVLIN_TEST_DATA_DIR "/network_local_times.csv.gz", "rb");
  if (file == nullptr)
    return zones;
  char line[256];
  while (gzgets(file, line, sizeof line) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    if (text.rfind("# ", 0) == 0) {
      Oracle_zone zone;
      const std::size_t first = text.find(',');
      const std::size_t second = text.find(',', first + 1);
      zone.object_id = std::stoll(text.substr(2, first - 2));
      zone.table_name = text.substr(first + 1, second - first - 1);
      zone.tz_name = text.substr(second + 1);
      zones.push_back(zone);
    } else if (!zones.empty()) {
      long long local = 0, utc = 0;
      if (std::sscanf(text.c_str(), "%lld,%lld", &local, &utc) == 2)
        zones.back().shifts.emplace_back(local, utc);
    }
  }
  gzclose(file);
  return zones;
}

// The oracle's instants: seeded with the zone's object id.
class Instants {
public:
  explicit Instants(long long seed) : x_(static_cast<std::uint64_t>(seed)) {}
  std::int64_t next()
  {
    x_ = x_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int64_t>(x_ >> 33);
  }

private:
  std::uint64_t x_;
};

class Network_dataset_oracle : public City_test {};

TEST_F(Network_dataset_oracle, conversions_agree_with_zoneinfo_in_twenty_zones)
{
  const std::vector<Oracle_zone> zones = read_oracle();
  ASSERT_EQ(20u, zones.size());
  db_->execute_sql_("delete from TimeZones");
  for (const Oracle_zone& zone : zones)
    add_zone(zone.object_id, zone.table_name);
  const std::shared_ptr<Network> network = open_city();
  ASSERT_EQ(21, network->get_time_zone_count());

  for (const Oracle_zone& zone : zones) {
    ASSERT_EQ(10000u, zone.shifts.size()) << zone.tz_name;
    Instants instants(zone.object_id);
    int wrong = 0;
    for (const auto& shift : zone.shifts) {
      const std::int64_t t = instants.next();
      const Date_time at = Date_time::from_unix_milliseconds(t * 1000);
      const Date_time local =
          network->convert_utc_time_to_local_time(static_cast<int>(zone.object_id), at);
      const Date_time utc =
          network->convert_local_time_to_utc_time(static_cast<int>(zone.object_id), at);
      if (local.to_unix_milliseconds() != (t + shift.first) * 1000 ||
          utc.to_unix_milliseconds() != (t + shift.second) * 1000) {
        if (++wrong <= 3)
          ADD_FAILURE() << zone.tz_name << " at " << t << ": local " << local.to_unix_milliseconds()
                        << " (zoneinfo " << (t + shift.first) * 1000 << "), UTC "
                        << utc.to_unix_milliseconds() << " (zoneinfo " << (t + shift.second) * 1000
                        << ")";
      }
    }
    EXPECT_EQ(0, wrong) << zone.tz_name;
  }
}

} // namespace
