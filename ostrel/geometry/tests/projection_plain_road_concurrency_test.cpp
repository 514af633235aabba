// Threads that project through one transformation at the same time: the
// first path to reach the plain road works out its box and engine setup
// once for all of them, and every thread gets what a lone thread gets.
#include "geometry/operators/operator_project.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

std::vector<Point_2D> projected_vertices(const std::shared_ptr<Projection_transformation>& t,
                                         int seed)
{
  std::vector<Point_2D> out;
  for (int k = 0; k < 200; ++k) {
    auto line = std::make_shared<Polyline>();
    // Inside the world, and every fifth line over Web Mercator's edge.
    const double lat = k % 5 == 0 ? 84.9 + 0.03 * seed : -60 + 0.5 * (k % 240);
    const Point_2D path[] = {{-170.0 + k, lat}, {-169.5 + k, lat + 0.1}, {-169.0 + k, lat}};
    line->add_path(path, 3, true);
    const auto projected = std::static_pointer_cast<Multi_path>(
        Operator_project::local()->execute(std::shared_ptr<Geometry>(line), t, nullptr));
    for (int i = 0; i < projected->get_point_count(); ++i)
      out.push_back(projected->get_xy(i));
  }
  return out;
}

} // namespace

TEST(Projection_plain_road_concurrency, threads_on_one_fresh_transformation_agree)
{
  // Made afresh for the threads (no cached transformation), so that they
  // race to the first use of its plain road.
  Projection_transformation::Extended_params params;
  const auto shared = Projection_transformation::create_ex(
      Spatial_reference::create(4326), Spatial_reference::create(3857), nullptr, &params);
  const auto alone = Projection_transformation::create_ex(
      Spatial_reference::create(4326), Spatial_reference::create(3857), nullptr, &params);
  constexpr int thread_count = 8;
  // All threads start projecting together.
  std::promise<void> start;
  const std::shared_future<void> go = start.get_future().share();
  std::vector<std::future<std::vector<Point_2D>>> results;
  for (int i = 0; i < thread_count; ++i)
    results.push_back(std::async(std::launch::async, [go, &shared, i] {
      go.wait();
      return projected_vertices(shared, i);
    }));
  start.set_value();
  for (int i = 0; i < thread_count; ++i) {
    ASSERT_EQ(results[static_cast<std::size_t>(i)].wait_for(std::chrono::seconds(60)),
              std::future_status::ready);
    EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), projected_vertices(alone, i));
  }
}
