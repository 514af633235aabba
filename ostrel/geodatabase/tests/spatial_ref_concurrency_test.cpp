// A column's spatial reference read from a document makes its engine
// reference at the first request; the source tables of one network are
// queried from several route solves at once, so that first request comes
// from several threads together. Each must get the one reference made.
#include "geodatabase/geometry_convert.h"

#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

TEST(Spatial_ref_concurrency, first_requests_from_several_threads_share_one_reference)
{
  const std::string text = Geometry::Spatial_reference::create(3857)->get_text();
  constexpr int threads_per_round = 4;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // As a column read from its stored definition: the text, no reference yet.
    const std::shared_ptr<Spatial_ref> column = Spatial_ref::init();
    column->set_coordsys(text);
    std::vector<std::shared_ptr<Geometry::Spatial_reference>> got(threads_per_round);
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_per_round; ++t)
      threads.emplace_back(
          [&column, &got, t] { got[static_cast<std::size_t>(t)] = column->get_spatial_ref(); });
    for (std::thread& thread : threads)
      thread.join();
    ASSERT_NE(got.front(), nullptr);
    EXPECT_EQ(got.front()->get_ID(), 3857);
    for (const auto& reference : got)
      EXPECT_EQ(reference, got.front()) << "two references made for one column";
    EXPECT_EQ(column->get_spatial_ref(), got.front());
  }
}

} // namespace
