// Line and polygon barriers over a loop: a feature that starts and ends at
// one junction (Loops_ND, network_index_writer.py loops), where a point of
// the barrier's overlap at that junction lies at both ends of the feature.
// A barrier over the loop's two ends must cover those ends, and one over
// the whole loop all of it, whichever end the overlap starts from; the
// solved costs show which parts of the loop a barrier took.
#include "route_network_fixture.h"
#include "support/walk_network.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace route_test {
namespace {

namespace geometry = Wexo_ostrel::Geometry;

constexpr std::int32_t loop_lines = 0;
// The loop: 240 m at one minute per 100 m.
constexpr std::int64_t loop_feature = 2;
constexpr double loop_minutes = 2.4;

std::shared_ptr<geometry::Polygon> ring(const std::vector<std::pair<double, double>>& points)
{
  auto polygon = std::make_shared<geometry::Polygon>();
  polygon->start_path(points.front().first, points.front().second);
  for (std::size_t i = 1; i < points.size(); ++i)
    polygon->line_to(points[i].first, points[i].second);
  polygon->close_path_with_line();
  return polygon;
}

std::shared_ptr<geometry::Polyline> line(const std::vector<std::pair<double, double>>& points)
{
  auto polyline = std::make_shared<geometry::Polyline>();
  polyline->start_path(points.front().first, points.front().second);
  for (std::size_t i = 1; i < points.size(); ++i)
    polyline->line_to(points[i].first, points[i].second);
  return polyline;
}

class Loop_barriers_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    generated_networks::store_walk_sources(db_, network_test::index_data("Loops_ND.json"));
    copy_committed_index("Loops_ND", "Loops_ND");
    loops_ = std::make_shared<Network>(db_, generated_networks::walks_definition("Loops_ND"));
  }
  void TearDown() override
  {
    loops_.reset();
    Route_network_test::TearDown();
  }

  // Minutes between two positions along the loop, or -1 when the solve
  // finds no route.
  double minutes(trevan::Route_settings settings, double from, double to)
  {
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_use_hierarchy = false;
    settings.m_output_lines = trevan::Route_shape_type::none;
    settings.m_stops = {located_stop(loop_lines, loop_feature, from),
                        located_stop(loop_lines, loop_feature, to)};
    settings.m_input_spatial_reference = geometry::Spatial_reference::create(3857);
    settings.m_output_spatial_reference = geometry::Spatial_reference::create(3857);
    trevan::Route_task task(loops_);
    trevan::Route_cancel cancel;
    try {
      return task.solve(settings, cancel).get_total_cost("Minutes");
    } catch (const trevan::Trevan_exception&) {
      return -1.0;
    }
  }

  std::shared_ptr<Network> loops_;
};

TEST_F(Loop_barriers_test, a_barrier_over_the_loops_ends_covers_its_ends)
{
  // The loop's first 30 m (positions 0 to 0.125) and its last 30 m (0.875
  // to 1) lie in each barrier; a route from position 0.5 to 0.625 stays
  // outside, one from 0.9375 round through the junction to 0.0625 runs
  // its 30 m inside, and one from 0.8 to 0.2 goes the long way round
  // when the ends are closed.
  const auto ends = ring({{1090.0, 990.0}, {1130.0, 990.0}, {1130.0, 1030.0}, {1090.0, 1030.0}});
  const auto along_ends = line({{1100.0, 1030.0}, {1100.0, 1000.0}, {1130.0, 1000.0}});
  struct Case {
    const char* name;
    double from, to, expected;
  };
  const double tripled = 3.0 * 0.125 * loop_minutes;
  {
    SCOPED_TRACE("a polygon tripling the costs it covers");
    trevan::Route_settings settings;
    trevan::Polygon_barrier barrier(ends);
    barrier.m_barrier_type = 1;
    barrier.set_scale_factor_for_cost("Minutes", 3.0);
    settings.m_polygon_barriers = {barrier};
    for (const Case& c : {Case{"outside", 0.5, 0.625, 0.125 * loop_minutes},
                          Case{"back", 0.625, 0.5, 0.125 * loop_minutes},
                          Case{"through the junction", 0.9375, 0.0625, tripled},
                          Case{"back through the junction", 0.0625, 0.9375, tripled}}) {
      SCOPED_TRACE(c.name);
      EXPECT_NEAR(c.expected, minutes(settings, c.from, c.to), 1e-6);
    }
  }
  {
    SCOPED_TRACE("a line closing what it runs along");
    trevan::Route_settings settings;
    settings.m_line_barriers = {trevan::Line_barrier(along_ends)};
    for (const Case& c : {Case{"outside", 0.5, 0.625, 0.125 * loop_minutes},
                          Case{"back", 0.625, 0.5, 0.125 * loop_minutes},
                          Case{"the long way round", 0.8, 0.2, 0.6 * loop_minutes}}) {
      SCOPED_TRACE(c.name);
      EXPECT_NEAR(c.expected, minutes(settings, c.from, c.to), 1e-6);
    }
  }
}

TEST_F(Loop_barriers_test, a_polygon_over_the_whole_loop_covers_all_of_it)
{
  // The triangle holds the loop but not the corner (1180, 1060) of the
  // loop's envelope, so the loop is cut by the polygon rather than taken
  // whole by its envelope.
  const auto around = ring({{1095.0, 995.0}, {1195.0, 995.0}, {1095.0, 1070.0}});
  trevan::Route_settings settings;
  trevan::Polygon_barrier barrier(around);
  barrier.m_barrier_type = 1;
  barrier.set_scale_factor_for_cost("Minutes", 3.0);
  settings.m_polygon_barriers = {barrier};
  EXPECT_NEAR(3.0 * 0.125 * loop_minutes, minutes(settings, 0.5, 0.625), 1e-6);
  EXPECT_NEAR(3.0 * 0.125 * loop_minutes, minutes(settings, 0.9375, 0.0625), 1e-6);

  trevan::Route_settings closed;
  closed.m_polygon_barriers = {trevan::Polygon_barrier(around)};
  EXPECT_EQ(-1.0, minutes(closed, 0.25, 0.5));
}

} // namespace
} // namespace route_test
