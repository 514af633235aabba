// The index-based locator over a scripted address search: what it opens
// with, its score thresholds and exact presearch, the attributes of the
// address candidates it makes (also of intersections), reprojection of
// extents and results, reverse geocoding and its refusals.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in halvenn_locator_test.cpp.

#include <gtest/gtest.h>

#include "halvenn_locator_fixture.h"

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

using locator_test::properties;

using locator_test::scored;

using locator_test::Scripted_search;

TEST(Halvenn_locator_concurrency, requests_on_one_locator_are_served_one_at_a_time)
{
  Opened o;
  o.search->forward_runs = {{scored(1.0), scored(0.95)}};
  o.search->reverse_answer = {scored(1.0)};
  o.search->dwell = std::chrono::microseconds(200);
  Halvenn_locator& l = o.open();
  Opened other;
  other.search->forward_runs = {{scored(1.0)}};
  Halvenn_locator& m = other.open();
  const std::vector<std::string> all{"*"};
  std::atomic<int> wrong{0};
  const auto work = [&](Halvenn_locator& locator, bool reverse, std::size_t expected) {
    for (int i = 0; i < 40; ++i) {
      std::vector<Address_candidate> out;
      if (reverse)
        locator.reverse_geocode(Geometry::Point(1, 2), 10.0, false, &all, nullptr, out);
      else
        locator.geocode_address({{"Street", "1 Main"}}, false, false, &all, nullptr, nullptr, out);
      if (out.size() != expected || out[0].attributes.at("Match_addr") != "1 MAIN ST")
        ++wrong;
      if (locator.get_spatial_reference() == nullptr)
        ++wrong;
    }
  };
  std::thread a(work, std::ref(l), false, 2u);
  std::thread b(work, std::ref(l), true, 1u);
  std::thread c(work, std::ref(m), false, 1u);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(o.search->overlapped.load());
  EXPECT_EQ(o.search->forward_calls.size() + o.search->reverse_calls.size(), 80u);
}

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
