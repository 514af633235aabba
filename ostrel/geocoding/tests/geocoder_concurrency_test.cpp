// The locator interface as callers use it: the settings a path-only open
// gets, the checked budget setter, a locator reached only through the base
// class, and calls serialised by the base's recursive mutex.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in geocoder_test.cpp.

#include <gtest/gtest.h>

#include "geocoder_fixture.h"

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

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
