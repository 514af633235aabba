// Markers at fixed places of lines: their transforms (scale, turn, place),
// the order of the ends, the marker scale a geometry carries, and that the
// input is left exactly as it was.

#include "geometry/polygon.h"

#include "path_fixture.h"
#include "placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::line;
using Geometry::Point_2D;
using Semantics = Geometry::Vertex_description::Semantics;
using cim_test::expect_placed;
using cim_test::pi;
using cim_test::place;
using cim_test::Placed;

TEST(On_line_placement, distance_from_each_reference)
{
  const auto l = line({{0, 0}, {4, 0}, {4, 6}}); // length 10
  const struct {
    const char* name;
    int relative_to;
    double offset;
    bool turn;
    std::vector<Placed> expected;
  } cases[] = {
      {"middle", 0, 0, true, {{{4, 1}, pi / 2, 1}}},
      {"middle, not turned", 0, 0, false, {{{4, 1}, 0, 1}}},
      {"beginning", 1, 3, true, {{{3, 0}, 0, 1}}},
      {"beginning, before the start", 1, -2, true, {{{-2, 0}, 0, 1}}},
      {"beginning, at the length", 1, 10, true, {}},
      {"end, pointing along the line", 0 + 2, 2, true, {{{4, 4}, pi / 2, 1}}},
      {"end, past the end", 2, -1, true, {{{4, 7}, pi / 2, 1}}},
      {"unknown mode reads as the middle", 7, 0, false, {{{4, 1}, 0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_placed(place(104, {{0, c.offset}}, {{1, c.relative_to}}, c.turn, 2, {l}), c.expected);
  }
  // Scale: the offset is in points.
  expect_placed(place(104, {{0, 1.5}}, {{1, 1}}, false, 2, {l}, 2), {{{3, 0}, 0, 1}});
}

TEST(On_line_placement, marker_scale_of_the_geometry)
{
  auto l = line({{0, 0}, {10, 0}});
  l->add_attribute(Semantics::enum_texture_1d);
  l->set_attribute(Semantics::enum_texture_1d, 1, 0, 2.0);
  // Scale 2 and the offset doubled.
  expect_placed(place(104, {{0, 2}}, {{1, 1}}, false, 2, {l}), {{{4, 0}, 0, 2}});
  expect_placed(place(101, {{1, 2}}, {{0, 1}}, true, 2, {l}), {{{4, 0}, pi, 2}});
  // Values not above 0 mean no marker scale.
  l->set_attribute(Semantics::enum_texture_1d, 1, 0, -3.0);
  expect_placed(place(104, {{0, 2}}, {{1, 1}}, false, 2, {l}), {{{2, 0}, 0, 1}});
}

TEST(At_extremities_placement, ends_in_order_facing_outward)
{
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 5);
  two->line_to(20, 5);
  const auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 1);
  ring->line_to(1, 1);
  const struct {
    const char* name;
    int mode;
    double offset;
    std::vector<Placed> expected;
  } cases[] = {
      {"both", 0, 0, {{{0, 0}, pi, 1}, {{10, 0}, 0, 1}, {{0, 5}, pi, 1}, {{20, 5}, 0, 1}}},
      {"both, offset", 0, 2, {{{2, 0}, pi, 1}, {{8, 0}, 0, 1}, {{2, 5}, pi, 1}, {{18, 5}, 0, 1}}},
      // Too long for the first path: neither end of it, both of the second.
      {"both, offset past a path", 0, 12, {{{12, 5}, pi, 1}, {{8, 5}, 0, 1}}},
      {"just begin", 1, 1, {{{1, 0}, pi, 1}, {{1, 5}, pi, 1}}},
      {"just end", 2, 1, {{{9, 0}, 0, 1}, {{19, 5}, 0, 1}}},
      {"none", 3, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_placed(place(101, {{1, c.offset}}, {{0, c.mode}}, true, 2, {two, ring}), c.expected);
  }
}

TEST(On_vertices_placement, chosen_vertices_and_their_directions)
{
  const auto open = line({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto square = std::make_shared<Geometry::Polygon>();
  square->start_path(0, 0);
  square->line_to(0, 1);
  square->line_to(1, 1);
  square->line_to(1, 0);
  // 170° then -170°: the inner vertex points at 180°.
  const double a = 170 * pi / 180;
  const auto bend = line({{0, 0}, {std::cos(a), std::sin(a)}, {2 * std::cos(a), 0}});
  auto with_control = line({{0, 0}, {2, 0}, {2, 2}, {4, 2}});
  with_control->add_attribute(Semantics::enum_id);
  with_control->set_attribute(Semantics::enum_id, 2, 0, 1);
  // Keys: 0 end points, 1 control points, 2 regular vertices.
  const struct {
    const char* name;
    std::shared_ptr<Geometry::Geometry> geometry;
    bool ends, control, regular;
    std::vector<Placed> expected;
  } cases[] = {
      {"end points of an open path", open, true, false, false, {{{0, 0}, 0, 1}, {{0, 1}, pi, 1}}},
      {"regular vertices of an open path",
       open,
       false,
       false,
       true,
       {{{1, 0}, pi / 4, 1}, {{1, 1}, 3 * pi / 4, 1}}},
      // Closed: no end points; the first vertex comes last, between the
      // closing and the first segment.
      {"ring",
       square,
       true,
       false,
       true,
       {{{0, 1}, pi / 4, 1},
        {{1, 1}, -pi / 4, 1},
        {{1, 0}, -3 * pi / 4, 1},
        {{0, 0}, 3 * pi / 4, 1}}},
      {"wrap at ±180°", bend, false, false, true, {{{std::cos(a), std::sin(a)}, pi, 1}}},
      {"control points only", with_control, false, true, false, {{{2, 2}, pi / 4, 1}}},
      {"regular without the control point",
       with_control,
       false,
       false,
       true,
       {{{2, 0}, pi / 4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without any vertex kind chosen there is nothing to place.
    expect_placed(place(106, {}, {}, true, 3, {c.geometry}), {});
    Marker_placement placement;
    placement.set_type(106);
    placement.set_as_boolean(0, c.ends);
    placement.set_as_boolean(1, c.control);
    placement.set_as_boolean(2, c.regular);
    placement.set_as_boolean(3, true);
    std::vector<Placed> turned;
    const auto cursor = placement.execute(c.geometry, 1);
    while (const auto t = cursor->next())
      turned.push_back({{t->xd, t->yd}, std::atan2(t->yx, t->xx), std::hypot(t->xx, t->yx)});
    expect_placed(turned, c.expected);
  }
}

} // namespace
