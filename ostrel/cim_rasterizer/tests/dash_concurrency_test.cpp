// Dashing lines and outlines: the dash intervals each ending produces on a
// straight line, rings with their held first piece, and the inputs that
// must give no dashes (or the path whole) instead of runaway output.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in dash_test.cpp.

#include <gtest/gtest.h>

#include "dash_fixture.h"

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using cim_test::line;

using Geometry::Point_2D;

TEST(Dash_effect_concurrency, shared_input_is_only_read)
{
  // Renderers and labelling read the same geometry while it is dashed.
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 25);
  ring->line_to(25, 25);
  ring->line_to(25, 0);
  const auto open = line({{0, 0}, {40, 3}, {100, 0}});
  const std::vector<std::shared_ptr<Geometry::Geometry>> shared = {ring, open};
  auto snapshot = [&] {
    std::vector<Point_2D> v;
    for (const auto& g : {static_cast<Geometry::Multi_path*>(ring.get()),
                          static_cast<Geometry::Multi_path*>(open.get())})
      for (int i = 0; i < g->get_point_count(); ++i)
        v.push_back(g->get_xy(i));
    return v;
  };
  const auto before = snapshot();
  const auto expected = pull(*dash(shared, {{10, 5}, 1}));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (t == 0) {
          if (snapshot() != before)
            ++mismatches[t];
          continue;
        }
        if (pull(*dash(shared, {{10, 5}, 1})) != expected)
          ++mismatches[t];
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  EXPECT_EQ(snapshot(), before);
}

} // namespace
