// Single geometries and batches through the topology graph: the fill rules
// of planar simplification, what the dirty dissolve keeps and drops (holes
// above all), and the faces that new polylines close off.
#include "overlay/topological_operations.h"

#include "topology/edit_shape.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/geometry_cursor.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "polygon_rings.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Ops = Topological_operations;

namespace {

std::shared_ptr<Polyline> polyline(const std::vector<Point_2D>& path)
{
  auto g = std::make_shared<Polyline>();
  g->add_path(path.data(), static_cast<int>(path.size()), false);
  return g;
}

std::shared_ptr<Geom> dissolve(std::vector<std::shared_ptr<Geom>> list)
{
  return Ops::dissolve_dirty(list.data(), static_cast<int>(list.size()), nullptr, nullptr);
}

} // namespace

// Two overlapping squares in one polygon: the winding rule counts the
// overlap once, even-odd leaves it out.
TEST(Planar_simplify, fill_rules_decide_the_overlap)
{
  const auto both = polygon({cw(0, 0, 10, 10), cw(5, 5, 15, 15)});
  const auto winding = Ops::planar_simplify(both, 1e-6, true, false, nullptr);
  const auto alternate = Ops::planar_simplify(both, 1e-6, false, false, nullptr);
  ASSERT_EQ(winding->get_geometry_type(), Geom::enum_polygon);
  EXPECT_NEAR(winding->calculate_area_2D(), 175.0, 1e-9);
  EXPECT_NEAR(alternate->calculate_area_2D(), 150.0, 1e-9);
  EXPECT_EQ(static_cast<const Polygon&>(*winding).get_fill_rule(), enum_fill_rule_odd_even);
  double stored = 0;
  EXPECT_EQ(static_cast<const Multi_vertex_geometry_impl&>(*winding->get_impl_())
                .get_is_simple(1e-6, stored),
            2);

  // A hole is outside under both rules.
  const auto holed = polygon({cw(0, 0, 10, 10), ccw(2, 2, 8, 8)});
  for (bool winding_rule : {false, true})
    for (bool sweep : {false, true})
      EXPECT_NEAR(
          Ops::planar_simplify(holed, 1e-6, winding_rule, sweep, nullptr)->calculate_area_2D(),
          64.0, 1e-9)
          << winding_rule << sweep;

  // The sweep form only vouches for weak simplicity.
  const auto swept = Ops::planar_simplify(both, 1e-6, true, true, nullptr);
  EXPECT_NEAR(swept->calculate_area_2D(), 175.0, 1e-9);
  EXPECT_EQ(static_cast<const Multi_vertex_geometry_impl&>(*swept->get_impl_())
                .get_is_simple(0.0, stored),
            1);

  // Crossing polylines are split at the crossing; duplicate points merge.
  const auto cross = std::make_shared<Polyline>();
  const Point_2D h[] = {{0, 5}, {10, 5}}, v[] = {{5, 0}, {5, 10}};
  cross->add_path(h, 2, false);
  cross->add_path(v, 2, false);
  const auto split = Ops::planar_simplify(cross, 1e-6, false, false, nullptr);
  EXPECT_EQ(static_cast<const Polyline&>(*split).get_path_count(), 4);
  EXPECT_NEAR(split->calculate_length_2D(), 20.0, 1e-9);
  const Point_2D pts[] = {{1, 1}, {1, 1}, {2, 2}};
  const auto points =
      Ops::planar_simplify(std::make_shared<Multi_point>(pts, 3), 1e-6, false, false, nullptr);
  EXPECT_EQ(static_cast<const Multi_point&>(*points).get_point_count(), 2);

  // An empty input comes back as a new empty geometry, whatever the flags.
  const auto empty = std::make_shared<Polygon>();
  for (bool flag : {false, true}) {
    const auto out = Ops::planar_simplify(empty, 1e-6, flag, flag, nullptr);
    EXPECT_TRUE(out->is_empty());
    EXPECT_NE(out.get(), empty.get());
  }
}

TEST(Dissolve_dirty, keeps_holes_and_the_highest_dimension)
{
  // A square with a hole and a far unit square: the hole survives.
  const auto holed =
      dissolve({polygon({cw(0, 0, 10, 10), ccw(2, 2, 8, 8)}), polygon({cw(50, 50, 51, 51)})});
  EXPECT_NEAR(holed->calculate_area_2D(), 65.0, 1e-9);
  EXPECT_EQ(hole_count(static_cast<const Polygon&>(*holed)), 1);

  // Two overlapping rings, each with its own hole outside the other ring.
  const auto two = dissolve({polygon({cw(0, 0, 10, 10), ccw(1, 1, 3, 3)}),
                             polygon({cw(5, 5, 15, 15), ccw(12, 12, 14, 14)})});
  EXPECT_NEAR(two->calculate_area_2D(), 175.0 - 8.0, 1e-9);
  EXPECT_EQ(hole_count(static_cast<const Polygon&>(*two)), 2);

  // Overlap counted once; a polyline in the batch does not contribute.
  const auto square = polygon({cw(0, 0, 10, 10)});
  const auto mixed = dissolve({square, polyline({{-5, 0}, {50, 0}}), polygon({cw(5, 0, 15, 10)})});
  EXPECT_NEAR(mixed->calculate_area_2D(), 150.0, 1e-9);
  EXPECT_EQ(static_cast<const Polygon&>(*mixed).get_path_count(), 1);

  // One non-empty input of the highest dimension is returned without a graph.
  EXPECT_EQ(dissolve({square, polyline({{0, 0}, {1, 1}})}).get(), square.get());
  const auto empty_a = std::make_shared<Polygon>(), empty_b = std::make_shared<Polygon>();
  EXPECT_EQ(dissolve({empty_a, square}).get(), square.get());
  EXPECT_EQ(dissolve({empty_a, empty_b}).get(), empty_a.get());

  EXPECT_EQ(thrown_message([&] { dissolve({square}); }), "not enough geometries to dissolve");
}

// A square and polylines that close off a triangle beside it and cut through
// it: only the new face outside is returned.
TEST(Auto_complete, returns_faces_closed_off_outside_polygons)
{
  auto shape = std::make_shared<Edit_shape>();
  const auto lines = std::make_shared<Polyline>();
  const Point_2D outside[] = {{10, 0}, {20, 5}, {10, 10}};
  const Point_2D through[] = {{0, 5}, {10, 5}};
  const Point_2D dangling[] = {{30, 30}, {40, 40}};
  lines->add_path(outside, 3, false);
  lines->add_path(through, 2, false);
  lines->add_path(dangling, 2, false);
  const int handle = shape->add_geometry(*lines);
  shape->add_geometry(*polygon({cw(0, 0, 10, 10)}));

  const auto cursor = Ops::auto_complete(shape, handle, 1e-6, nullptr);
  const auto first = cursor->next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->get_geometry_type(), Geom::enum_polygon);
  EXPECT_NEAR(first->calculate_area_2D(), 50.0, 1e-9);
  EXPECT_EQ(cursor->next(), nullptr);
}
