// Exploding geometries into their parts, and chaining two cursors.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_append_cursors.h"
#include "geometry/operators/operator_multi_part_to_single_part.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "../polyline_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

// The cursor's identifier belongs to the geometry that next() returned last, so each one is stored
// beside its geometry before the cursor moves on.
struct Part {
  std::shared_ptr<Geom> geometry;
  int id;
};

// Drains the operator's cursor into a vector, so that tests can index the parts. The loop ends at
// the first null pointer; an empty geometry is not null and is collected like any other. Each id
// is the position in inputs of the geometry the part came from.
std::vector<Part> explode(std::vector<std::shared_ptr<Geom>> inputs)
{
  auto cursor = Operator_multi_part_to_single_part::local()->execute(
      std::make_shared<Simple_geometry_cursor>(std::move(inputs)), nullptr, nullptr);
  std::vector<Part> parts;
  while (std::shared_ptr<Geom> g = cursor->next())
    parts.push_back({g, cursor->get_geometry_ID()});
  return parts;
}

} // namespace

TEST(Multi_part_to_single_part, polygon_parts_are_exterior_rings_with_their_holes)
{
  // The hole of the first exterior is given last, after the second
  // exterior: the simplified polygon puts it back behind its own ring.
  auto polygon = std::make_shared<Polygon>();
  polygon->add_envelope(Envelope_2D(0, 0, 10, 10), false);
  polygon->add_envelope(Envelope_2D(20, 0, 30, 10), false);
  polygon->add_envelope(Envelope_2D(2, 2, 4, 4), true);
  // The point goes first so that the polygon sits at position 1: its parts must then carry id 1,
  // which a constant 0 would fail.
  const std::vector<Part> parts = explode({std::make_shared<Point>(1, 1), polygon});
  // One part for the point and one for each exterior ring; the hole adds none. It is an ASSERT
  // because parts[0] is read next.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].id, 0);
  // The order of the two polygon parts is left open: the pairs are sorted before they are
  // compared.
  std::vector<std::pair<int, double>> rings_and_area;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].id, 1);
    ASSERT_EQ(parts[i].geometry->get_geometry_type(), Geom::enum_polygon);
    const auto& p = static_cast<const Polygon&>(*parts[i].geometry);
    rings_and_area.push_back({p.get_path_count(), p.calculate_area_2D()});
  }
  std::sort(rings_and_area.begin(), rings_and_area.end());
  // The second square is one ring of 10 * 10 = 100; the first keeps its hole, so two rings and 100
  // - 2 * 2 = 96.
  EXPECT_EQ(rings_and_area, (std::vector<std::pair<int, double>>{{1, 100.0}, {2, 96.0}}));
}

TEST(Multi_part_to_single_part, paths_points_and_single_parts)
{
  Polyline three = polyline({{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}, {2, 2}}, {{5, 5}, {6, 6}}});
  three.add_attribute(Vertex_description::enum_z);
  // z is ten times the vertex index over the whole polyline, 0 to 60 for its seven vertices, so a
  // part that took z from the wrong path would show.
  for (int v = 0; v < three.get_point_count(); ++v)
    three.set_attribute(Vertex_description::enum_z, v, 0, 10.0 * v);
  auto lines = std::make_shared<Polyline>(three);
  auto one_path = std::make_shared<Polyline>(polyline({{{0, 0}, {1, 0}}}));
  auto points = std::make_shared<Multi_point>();
  points->add(Point(1, 2));
  points->add(Point(3, 4));
  points->add(Point(5, 6));
  auto empty_points = std::make_shared<Multi_point>();
  auto point = std::make_shared<Point>(7, 8);
  auto envelope = std::make_shared<Envelope>(0, 0, 1, 1);

  const std::vector<Part> parts = explode({lines, one_path, points, empty_points, point, envelope});
  ASSERT_EQ(parts.size(), 10u);
  // Three paths, one single path, three points, then one part each for the empty multipoint, the
  // point and the envelope: ten in all.
  const std::vector<int> ids = {0, 0, 0, 1, 2, 2, 2, 3, 4, 5};
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_EQ(parts[i].id, ids[i]) << i;

  // Each path as its own polyline, z included.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(parts[k].geometry->get_geometry_type(), Geom::enum_polyline);
    const auto& path = static_cast<const Polyline&>(*parts[k].geometry);
    ASSERT_EQ(path.get_path_count(), 1);
    ASSERT_EQ(path.get_point_count(), three.get_path_size(k));
    for (int v = 0; v < path.get_point_count(); ++v) {
      // Maps a vertex of the part back to the source. The third path starts at 2 + 3 = 5, so its
      // vertex 1 is source vertex 6, with z 60.
      const int src = three.get_path_start(k) + v;
      EXPECT_EQ(path.get_xy(v), three.get_xy(src));
      EXPECT_EQ(path.get_attribute_as_dbl(Vertex_description::enum_z, v, 0), 10.0 * src);
    }
  }
  EXPECT_EQ(parts[3].geometry, one_path); // one part: the input itself
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(parts[4 + k].geometry->get_geometry_type(), Geom::enum_point);
    EXPECT_EQ(static_cast<const Point&>(*parts[4 + k].geometry).get_xy(), points->get_xy(k));
  }
  ASSERT_EQ(parts[7].geometry->get_geometry_type(), Geom::enum_point);
  // An empty multipoint is not skipped: it yields one empty point, under its own id 3.
  EXPECT_TRUE(parts[7].geometry->is_empty());
  // Comparing shared pointers checks identity, so the very input object must come through, not an
  // equal copy.
  EXPECT_EQ(parts[8].geometry, point);
  EXPECT_EQ(parts[9].geometry, envelope);
}

TEST(Multi_part_to_single_part, null_cursor_is_refused)
{
  EXPECT_THROW(Operator_multi_part_to_single_part::local()->execute(nullptr, nullptr, nullptr),
               Common::Invalid_argument_exception);
}

TEST(Append_cursors, first_then_second_with_their_identifiers)
{
  auto first = std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>{
      std::make_shared<Point>(0, 0), std::make_shared<Point>(1, 1)});
  auto second = std::make_shared<Simple_geometry_cursor>(
      std::vector<std::shared_ptr<Geom>>{std::make_shared<Point>(2, 2)});
  auto cursor = Operator_append_cursors::local()->execute(first, second, nullptr);
  std::vector<std::pair<double, int>> seen;
  while (std::shared_ptr<Geom> g = cursor->next())
    seen.push_back({static_cast<const Point&>(*g).get_x(), cursor->get_geometry_ID()});
  // The x values tell the points apart, and the last id is 0 again: identifiers come from the
  // cursor being read and do not run on across the two.
  EXPECT_EQ(seen, (std::vector<std::pair<double, int>>{{0, 0}, {1, 1}, {2, 0}}));
  // Once both cursors are exhausted the identifier is -1, and a further next() changes nothing.
  EXPECT_EQ(cursor->get_geometry_ID(), -1);
  EXPECT_EQ(cursor->next(), nullptr);
  EXPECT_EQ(cursor->get_geometry_ID(), -1);

  EXPECT_THROW(Operator_append_cursors::local()->execute(nullptr, second, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(Operator_append_cursors::local()->execute(first, nullptr, nullptr),
               Common::Invalid_argument_exception);
}
