// The locator interface as callers use it: the settings a path-only open
// gets, the checked budget setter, a locator reached only through the base
// class, and calls serialised by the base's recursive mutex.
#include "geocoding/geocoder.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// A locator that answers from fixed data, locking the base's mutex as the
// index-based locator does, and counting callers inside at once.
class Fixed_locator final : public Geocoder {
public:
  explicit Fixed_locator(std::atomic<int>* destroyed) : destroyed_(destroyed)
  {
    address_fields_.push_back(Field{true, "Address", "Address", Field_type::string, 100});
    single_line_ = Field{false, "SingleLine", "Single Line Input", Field_type::string, 200};
  }
  ~Fixed_locator() override { ++*destroyed_; }

  const std::vector<Field>& get_address_fields() const override { return address_fields_; }
  const std::vector<Field>& get_candidate_fields() const override { return no_fields_; }
  const std::vector<Field>& get_intersection_candidate_fields() const override
  {
    return no_fields_;
  }
  const Field* get_single_line_field() const override { return &single_line_; }
  const std::string& get_geocoder_description() const override { return description_; }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return nullptr;
  }

  void geocode_address(const Address& address, bool, bool, const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Envelope>&,
                       const std::shared_ptr<Geometry::Spatial_reference>&,
                       std::vector<Address_candidate>& candidates) override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    const int inside = ++inside_;
    if (inside > most_inside_)
      most_inside_ = inside;
    candidates.clear();
    // Re-entering the same locator from inside a call must not deadlock.
    (void)get_spatial_reference();
    Address_candidate c;
    const auto found = address.find("Address");
    c.address = found == address.end() ? "" : found->second;
    c.score = 1.0;
    c.location = std::make_shared<Geometry::Point>(1, 2);
    candidates.push_back(std::move(c));
    std::this_thread::yield();
    --inside_;
  }

  void reverse_geocode(const Geometry::Point& location, double, bool,
                       const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Spatial_reference>&,
                       std::vector<Address_candidate>& candidates) override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    candidates.clear();
    Address_candidate c;
    c.location = std::make_shared<Geometry::Point>(location.get_x(), location.get_y());
    candidates.push_back(std::move(c));
  }

  int most_inside() const { return most_inside_; }

private:
  std::atomic<int>* destroyed_;
  std::vector<Field> address_fields_;
  std::vector<Field> no_fields_;
  Field single_line_;
  std::string description_ = "Fixed test locator";
  int inside_ = 0;
  int most_inside_ = 0;
};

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

TEST(Geocoder_concurrency, the_base_mutex_serialises_calls_into_one_locator)
{
  std::atomic<int> destroyed{0};
  Fixed_locator locator(&destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&locator, t] {
      std::vector<Address_candidate> candidates;
      const std::string text = "thread " + std::to_string(t);
      for (int i = 0; i < 200; ++i) {
        locator.geocode_address({{"Address", text}}, true, false, nullptr, nullptr, nullptr,
                                candidates);
        ASSERT_EQ(1u, candidates.size());
        ASSERT_EQ(text, candidates[0].address);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(1, locator.most_inside());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
