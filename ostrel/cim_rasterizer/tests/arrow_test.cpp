// Arrows: the outline of each head kind on a straight line, its control
// points, the head's share of short lines and the marker scale.
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_path;
using cim_test::line;
using cim_test::Path;
using cim_test::run_effect;
using Semantics = Geometry::Vertex_description::Semantics;

std::vector<cim_test::Result> arrow(int kind, double width,
                                    std::vector<std::shared_ptr<Geometry::Geometry>> input,
                                    double scale = 1)
{
  Property_set p;
  p.set_as_integer(0, kind);
  p.set_as_double(1, width);
  return run_effect(Carto_operator::arrow, p, std::move(input), scale);
}

TEST(Arrow_effect, outlines_of_each_head)
{
  const auto l = line({{0, 0}, {10, 0}});
  const Path open = {{{0, 1}},        {{8, 1}},  {{8, 2}, true}, {{10, 0}, true},
                     {{8, -2}, true}, {{8, -1}}, {{0, -1}}};
  Path block = open;
  block[0].control = block[6].control = true;
  block.push_back(block[0]);
  const double a = 10 - 2.7320508075688772, m = 10 - 1.8660254037844386;
  const Path crossed = {{{0, -0.5}},    {{a, -0.5}, true}, {{m, 0}, true},  {{9, 0.5}},
                        {{9, 1}, true}, {{10, 0}, true},   {{9, -1}, true}, {{9, -0.5}},
                        {{m, 0}, true}, {{a, 0.5}, true},  {{0, 0.5}}};
  const struct {
    const char* name;
    int kind;
    double width;
    Path expected;
  } cases[] = {
      {"open ended", 0, 2, open},
      {"unknown kind reads as open", 7, 2, open},
      {"block", 1, 2, block},
      {"crossed", 2, 1, crossed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = arrow(c.kind, c.width, {l});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, Geometry::Geometry::enum_polyline);
    ASSERT_EQ(got[0].paths.size(), 1u);
    expect_path(got[0].paths[0], c.expected, 1e-7);
  }
  // Width in points.
  expect_path(arrow(0, 1, {l}, 2)[0].paths[0], open, 1e-7);
}

TEST(Arrow_effect, short_lines_scale_and_unsuitable_input)
{
  // Width 4 on a line of 6: the head takes half the line, 3.
  const auto short_open = arrow(0, 4, {line({{0, 0}, {6, 0}})});
  ASSERT_EQ(short_open.size(), 1u);
  expect_path(short_open[0].paths[0],
              {{{0, 1.5}},
               {{3, 1.5}},
               {{3, 3}, true},
               {{6, 0}, true},
               {{3, -3}, true},
               {{3, -1.5}},
               {{0, -1.5}}},
              1e-7);
  // Crossed on a line shorter than (2 + √3)·width: shaft 1 is h long.
  const double h = 2 / 3.7320508075688772;
  const auto short_crossed = arrow(2, 1, {line({{0, 0}, {2, 0}})});
  ASSERT_EQ(short_crossed.size(), 1u);
  EXPECT_NEAR(short_crossed[0].paths[0][1].at.x, h, 1e-9);

  // A marker scale of 2 at vertex 1 doubles every dimension.
  auto scaled = line({{0, 0}, {10, 0}});
  scaled->add_attribute(Semantics::enum_texture_1d);
  scaled->set_attribute(Semantics::enum_texture_1d, 1, 0, 2.0);
  expect_path(
      arrow(0, 1, {scaled})[0].paths[0],
      {{{0, 1}}, {{8, 1}}, {{8, 2}, true}, {{10, 0}, true}, {{8, -2}, true}, {{8, -1}}, {{0, -1}}},
      1e-7);

  // Polygons are not visited; each path of a polyline gets its own arrow.
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 10);
  ring->line_to(10, 10);
  EXPECT_TRUE(arrow(0, 1, {ring}).empty());
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 5);
  two->line_to(10, 5);
  EXPECT_EQ(arrow(1, 1, {two}).size(), 2u);
  // Crossed with no width has no cross point: nothing.
  EXPECT_TRUE(arrow(2, 0, {line({{0, 0}, {10, 0}})}).empty());
}

} // namespace
