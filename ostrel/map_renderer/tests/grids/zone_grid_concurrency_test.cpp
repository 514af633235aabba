// Zone levels of two layers bound to two maps computing their cells at
// once: every grid's cell cache sits behind one shared lock, and a cell
// read after the lock is released stays the one that was cached.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "grid_test_support.h"
#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/grids/usn_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_renderer/grids/utm_grid_renderer.h"

namespace {

using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

TEST(Zone_grid_concurrency, two_maps_compute_their_cells_at_once)
{
  struct Side {
    std::shared_ptr<mr::UTM_grid> grid;
    int wkid;
    int cells = 0;
  };
  std::vector<Side> sides{{mr::UTM_grid::create(), 3857},
                          {mr::USN_grid::create(), 3857},
                          {mr::UTM_grid::create(), 32661}};
  // Levels bound first (a map per level, made on this thread).
  std::vector<std::unique_ptr<grid_test::Bound_level>> bound;
  for (Side& s : sides) {
    // Labelled at every scale: one label per cell computed.
    auto style = mr::Grid_layer::default_style("UTM");
    style.label_max_scale = 0;
    auto level = mr::UTM_grid_renderer::create("UTM", s.grid, nullptr, style);
    bound.push_back(std::make_unique<grid_test::Bound_level>(level, s.wkid));
  }
  const auto d3857 = grid_test::view(Point_2D(0, 0), grid_test::mercator_world / 1024, 1024, 1024);
  const auto dpolar = grid_test::view(Point_2D(2000000, 2000000), 4000, 1024, 1024);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sides.size(); ++i)
    threads.emplace_back([&, i] {
      auto result = bound[i]->calculate(sides[i].wkid == 3857 ? d3857 : dpolar);
      sides[i].cells = int(result.second->added_labels().size());
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(sides[0].cells, 1197);
  EXPECT_EQ(sides[1].cells, 123);
  EXPECT_GT(sides[2].cells, 0);
  // The cached cells are the ones each grid would project alone.
  for (Side& s : sides) {
    auto cache = grid_test::cache_over(s.wkid);
    const auto fresh = mr::Grid_cell::construct(0, 64, 6, 72, *cache);
    const auto& cached = s.grid->get_projected_cell(31, 'W', *cache);
    if (s.grid->is_valid(31, 'W')) {
      EXPECT_TRUE(cached.envelope.equals(fresh.envelope)) << s.wkid;
    }
  }
}

} // namespace
