// Which geometries may be accelerated, the bundle's ownership of its trees,
// and proximity results.
#include "model/geometry_accelerators.h"
#include "construct/proximity_2d_result.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Wexo_ostrel::Geometry;

namespace {

// Adds one open path of exactly the given number of points, start included, along the unit circle
// at steps of 0.1 radian. 25 points reach 2.4 radians, well short of a full turn.
template <class Path_geometry>
void ring(Path_geometry& g, int points)
{
  g.start_path(std::cos(0.0), std::sin(0.0));
  for (int i = 1; i < points; ++i)
    g.line_to(std::cos(i * 0.1), std::sin(i * 0.1));
}

} // namespace

// The quad tree limit counts points and is inclusive: 19 is refused, 20 accepted. A raster needs
// only a path geometry that is not empty. The multipoint has 30 points, above the limit, yet gets
// neither because it has no paths.
TEST(Geometry_accelerators, quad_trees_from_20_points_raster_for_any_path_geometry)
{
  struct Case {
    const char* name;
    std::shared_ptr<Geometry> geometry;
    bool raster;
    bool quad_tree;
  };
  auto polygon = [](int n) {
    auto p = std::make_shared<Polygon>();
    ring(*p, n);
    return p;
  };
  auto polyline = [](int n) {
    auto p = std::make_shared<Polyline>();
    ring(*p, n);
    return p;
  };
  auto multipoint = std::make_shared<Multi_point>();
  for (int i = 0; i < 30; ++i)
    multipoint->add(Point(i, i));
  const Case cases[] = {
      {"polygon of 19", polygon(19), true, false},
      {"polygon of 20", polygon(20), true, true},
      {"polyline of 19", polyline(19), true, false},
      {"polyline of 25", polyline(25), true, true},
      {"empty polyline", std::make_shared<Polyline>(), false, false},
      {"point", std::make_shared<Point>(1, 2), false, false},
      {"multipoint of 30", multipoint, false, false},
      {"envelope", std::make_shared<Envelope>(Envelope_2D(0, 0, 1, 1)), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Geometry_accelerators::can_use_rasterized_geometry(*c.geometry), c.raster) << c.name;
    EXPECT_EQ(Geometry_accelerators::can_use_quad_tree(*c.geometry), c.quad_tree) << c.name;
    EXPECT_EQ(Geometry_accelerators::can_use_quad_tree_for_paths(*c.geometry), c.quad_tree)
        << c.name;
  }
}

TEST(Geometry_accelerators, remove_drops_every_accelerator)
{
  Geometry_accelerators a;
  // The size of the bundle without trees is measured rather than written as a number, so the
  // checks do not depend on the platform's type sizes.
  const int bare = a.estimate_memory_size();
  // The bundle takes ownership of the tree through the unique_ptr.
  a.set_quad_tree_(std::make_unique<Quad_tree_impl>(Envelope_2D(0, 0, 1, 1), 8));
  a.set_quad_tree_for_paths_(std::make_unique<Quad_tree_impl>(Envelope_2D(0, 0, 1, 1), 8));
  // Both trees are empty and built with the same arguments, so one size stands for both. It must
  // be read before remove_accelerators, after which get_quad_tree returns null.
  const int one_tree = a.get_quad_tree()->estimate_memory_size();
  EXPECT_EQ(a.estimate_memory_size(), bare + 2 * one_tree);
  a.remove_accelerators();
  EXPECT_EQ(a.get_quad_tree(), nullptr);
  EXPECT_EQ(a.get_quad_tree_for_paths(), nullptr);
  EXPECT_EQ(a.get_rasterized_geometry(), nullptr);
  EXPECT_EQ(a.estimate_memory_size(), bare);
}

TEST(Proximity_2D_result, empty_results_and_side_flag)
{
  EXPECT_TRUE(Proximity_2D_result().is_empty());
  // A negative vertex index alone makes a result empty, even with a coordinate and a distance
  // given.
  EXPECT_TRUE(Proximity_2D_result(Point_2D(1, 2), -1, 0.5).is_empty());
  Proximity_2D_result r(Point_2D(1, 2), 3, 0.5);
  EXPECT_FALSE(r.is_empty());
  EXPECT_EQ(r.get_coordinate(), Point_2D(1, 2));
  EXPECT_EQ(r.get_vertex_index(), 3);
  EXPECT_EQ(r.get_distance(), 0.5);
  EXPECT_FALSE(r.is_right_side());
  // The side flag starts false and can be set and cleared again.
  r.set_right_side(true);
  EXPECT_TRUE(r.is_right_side());
  r.set_right_side(false);
  EXPECT_FALSE(r.is_right_side());
}
