// A coordinate-system value is shared by every spatial reference of its
// system and asked for its facts by projections on any thread. Here many
// threads ask a fresh value at once, so that the first computations race
// one another and the readers that come after read the published facts
// without a lock: all must see the same facts, and the ThreadSanitizer tree
// must see no race.

#include "spatial_reference/pe_coord_sys_value.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/envelope_2d.h"

#include "pe/pe_wrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

struct Facts {
  int old_ID = 0;
  bool pannable = false;
  double one_meter = 0, one_degree = 0, per_millimeter = 0, prime_meridian = 0;
  Point_2D north, south;
  Envelope_2D domain;
  const Geometry* GCS_horizon = nullptr;
  const Geometry* PCS_horizon = nullptr;
  bool inclusive = false;
  const void* info = nullptr;
  const void* unit = nullptr;
};

// Each getter twice: the first may compute, the second reads what stayed.
Facts read_facts(const PE_coord_sys_value& value)
{
  Facts f;
  for (int pass = 0; pass < 2; ++pass) {
    f.old_ID = value.get_old_ID();
    f.pannable = value.is_pannable();
    f.one_meter = value.get_one_meter_PCS_unit();
    f.one_degree = value.get_one_degree_GCS_unit();
    f.per_millimeter = value.get_units_per_millimiter();
    f.prime_meridian = value.get_prime_meridian();
    f.north = value.get_pole(false);
    f.south = value.get_pole(true);
    f.domain = value.get_domain_xy();
    f.GCS_horizon = value.get_GCS_horizon().get();
    f.PCS_horizon = value.get_PCS_horizon().get();
    f.inclusive = value.get_GCS_horison_is_inclusive();
    f.info = value.get_PCS_info(false).get();
    f.unit = value.get_unit().get();
  }
  return f;
}

bool same_double(double a, double b)
{
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool same_point(const Point_2D& a, const Point_2D& b)
{
  return same_double(a.x, b.x) && same_double(a.y, b.y);
}

std::unique_ptr<PE_coord_sys_value> fresh_value(int wkid)
{
  const auto sr = Spatial_reference::create(wkid);
  auto* cs = static_cast<Spatial_reference_impl&>(*sr).get_value()->get_coord_sys()->clone();
  return std::make_unique<PE_coord_sys_value>(cs);
}

} // namespace

TEST(PE_coord_sys_value_concurrency, ThreadsRacingForFreshFactsAllSeeTheSameOnes)
{
  struct Case {
    int wkid;
    bool pannable;
    bool has_south_pole;
  };
  const Case cases[] = {{4326, true, false}, {3857, true, false}, {3031, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    const auto value = fresh_value(c.wkid);
    constexpr int thread_count = 8;
    std::vector<Facts> seen(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; i++)
      threads.emplace_back([&, i] { seen[i] = read_facts(*value); });
    for (auto& t : threads)
      t.join();
    const Facts& first = seen[0];
    EXPECT_EQ(first.pannable, c.pannable);
    EXPECT_EQ(!std::isnan(first.south.y), c.has_south_pole);
    EXPECT_EQ(first.one_degree, 1.0);
    for (int i = 1; i < thread_count; i++) {
      const Facts& f = seen[i];
      EXPECT_EQ(f.old_ID, first.old_ID);
      EXPECT_EQ(f.pannable, first.pannable);
      EXPECT_EQ(f.one_meter, first.one_meter);
      EXPECT_EQ(f.one_degree, first.one_degree);
      EXPECT_EQ(f.per_millimeter, first.per_millimeter);
      EXPECT_EQ(f.prime_meridian, first.prime_meridian);
      EXPECT_TRUE(same_point(f.north, first.north));
      EXPECT_TRUE(same_point(f.south, first.south));
      EXPECT_TRUE(f.domain.equals(first.domain));
      // One object published for all: a later computation never replaces it.
      EXPECT_EQ(f.GCS_horizon, first.GCS_horizon);
      EXPECT_EQ(f.PCS_horizon, first.PCS_horizon);
      EXPECT_EQ(f.inclusive, first.inclusive);
      EXPECT_EQ(f.unit, first.unit);
    }
    // The projected systems' records: after a request with domain, every
    // request gets that one record.
    if (c.wkid != 4326) {
      const auto with_domain = value->get_PCS_info(true);
      ASSERT_TRUE(with_domain);
      EXPECT_EQ(value->get_PCS_info(false), with_domain);
    }
  }
}
