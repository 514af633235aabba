// The locator interface as callers use it: the settings a path-only open
// gets, the checked budget setter, a locator reached only through the base
// class, and calls serialised by the base's recursive mutex.

#include <gtest/gtest.h>

#include "geocoder_fixture.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

TEST(Geocoder_settings, defaults_are_those_of_a_path_only_open)
{
  const Geocoder_settings settings;
  EXPECT_EQ(209715200u, settings.memory_limit);
  EXPECT_FALSE(settings.preload_dictionaries);
  EXPECT_FALSE(settings.cache_relations);
  EXPECT_FALSE(settings.exclude_redundant_relations);
}

TEST(Geocoder_settings, the_budget_setter_clamps_instead_of_wrapping)
{
  const struct {
    std::uint64_t bytes;
    std::uint32_t expected;
  } cases[] = {
      {0, 0},
      {64ull << 20, 64u << 20},
      {0xFFFFFFFFull, 0xFFFFFFFFu},
      {0x100000000ull, 0xFFFFFFFFu},                // 4 GiB would wrap to 0
      {(4ull << 30) + (100ull << 20), 0xFFFFFFFFu}, // would wrap to 100 MiB
      {UINT64_MAX, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    Geocoder_settings settings;
    settings.set_memory_limit(c.bytes);
    EXPECT_EQ(c.expected, settings.memory_limit) << c.bytes;
  }
}

TEST(Geocoder, is_used_and_destroyed_through_the_base)
{
  std::atomic<int> destroyed{0};
  {
    std::shared_ptr<Geocoder> locator = std::make_shared<Fixed_locator>(&destroyed);
    ASSERT_EQ(1u, locator->get_address_fields().size());
    EXPECT_TRUE(locator->get_address_fields()[0].required);
    ASSERT_NE(nullptr, locator->get_single_line_field());
    EXPECT_EQ("SingleLine", locator->get_single_line_field()->name);

    std::vector<Address_candidate> candidates(3);
    const std::vector<std::string> all{"*"};
    locator->geocode_address({{"Address", "1 Main St"}}, true, false, &all, nullptr, nullptr,
                             candidates);
    ASSERT_EQ(1u, candidates.size());
    EXPECT_EQ("1 Main St", candidates[0].address);
    locator->reverse_geocode(Geometry::Point(5, 6), 100.0, false, &all, nullptr, candidates);
    ASSERT_EQ(1u, candidates.size());
    EXPECT_EQ(5.0, static_cast<Geometry::Point&>(*candidates[0].location).get_x());
  }
  EXPECT_EQ(1, destroyed.load());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
