// Rebuilding polygons from ring pieces cut at a rectangle: rings inside,
// pieces closed along the boundary, pieces joined through inner ends,
// boundary densification, the extent ring, and inputs that do not pair up.
#include "overlay/polygon_from_polyline_helper.h"

#include "geometry/geometry_exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "operators/constructive_shapes.h"
#include "path_vertices.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel::Geometry;
using Pts = std::vector<Point_2D>;
using Helper = Polygon_from_polyline_helper;

namespace {

const Envelope_2D ten(0, 0, 10, 10);

std::shared_ptr<Polygon> rebuild(const std::vector<Pts>& paths, bool add_extent = false,
                                 double densify = 0)
{
  return Helper::create_polygon_from_polyline(multi_path<Polyline>(paths), ten, add_extent, 0.0,
                                              densify, -1);
}

} // namespace

TEST(Polygon_from_polyline, rings_from_pieces)
{
  struct Case {
    const char* name;
    std::vector<Pts> in;
    Pts ring;
  };
  const std::vector<Case> cases = {
      {"an inside ring drops its repeated closing point",
       {{{2, 2}, {2, 4}, {4, 4}, {2, 2}}},
       {{2, 2}, {2, 4}, {4, 4}}},
      {"a piece across closes clockwise past the corners",
       {{{0, 5}, {5, 8}, {10, 5}}},
       {{0, 5}, {5, 8}, {10, 5}, {10, 0}, {0, 0}}},
      {"both ends at one boundary point make a ring by itself",
       {{{0, 5}, {3, 6}, {3, 4}, {0, 5}}},
       {{0, 5}, {3, 6}, {3, 4}}},
      {"the last piece continues into the first through their inner end",
       {{{5, 5}, {5, 8}, {10, 8}}, {{10, 5}, {5, 5}}},
       {{10, 5}, {5, 5}, {5, 8}, {10, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = rebuild(c.in);
    ASSERT_EQ(r->get_path_count(), 1);
    EXPECT_EQ(vertices(*r), c.ring);
  }
}

TEST(Polygon_from_polyline, pieces_pair_along_the_boundary)
{
  // A clockwise band across the square, cut at both sides: the two pieces
  // join into one ring along the short stretches of the sides.
  auto r = rebuild({{{0, 4}, {10, 4}}, {{10, 2}, {0, 2}}});
  ASSERT_EQ(r->get_path_count(), 1);
  EXPECT_EQ(vertices(*r), (Pts{{0, 4}, {10, 4}, {10, 2}, {0, 2}}));
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 20.0);
  // Counter-clockwise, each piece closes on its own round the far corners.
  EXPECT_EQ(rebuild({{{0, 2}, {10, 2}}, {{10, 4}, {0, 4}}})->get_path_count(), 2);
}

TEST(Polygon_from_polyline, no_paths_give_an_empty_polygon)
{
  for (const bool add_extent : {false, true}) {
    auto r = rebuild({}, add_extent);
    EXPECT_TRUE(r->is_empty());
  }
}

TEST(Polygon_from_polyline, the_extent_frames_rings_of_negative_area)
{
  const std::vector<Pts> hole = {{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}};
  EXPECT_EQ(rebuild(hole)->get_path_count(), 1);
  auto framed = rebuild(hole, true);
  ASSERT_EQ(framed->get_path_count(), 2);
  EXPECT_EQ(framed->get_path_size(0), 4);
  EXPECT_DOUBLE_EQ(framed->calculate_area_2D(), 100.0 - 4.0);
  auto dense = rebuild(hole, true, 4.0);
  EXPECT_EQ(dense->get_path_size(0), 12); // every side of 10 in three pieces
  const std::vector<Pts> exterior = {{{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}};
  EXPECT_EQ(rebuild(exterior, true)->get_path_count(), 1);
}

TEST(Polygon_from_polyline, boundary_points_between_two_ends)
{
  const Envelope_2D e(0, 0, 20, 20);
  struct Case {
    const char* name;
    Point_2D from, to;
    bool clockwise;
    double densify;
    Pts added;
  };
  const std::vector<Case> cases = {
      {"10 long in steps of 3", {0, 5}, {0, 15}, true, 3, {{0, 7.5}, {0, 10}, {0, 12.5}}},
      {"shorter than the step", {0, 5}, {0, 7}, true, 3, {}},
      {"corners only", {0, 5}, {20, 5}, true, 0, {{0, 20}, {20, 20}}},
      {"counter-clockwise", {20, 5}, {0, 5}, false, 0, {{20, 20}, {0, 20}}},
      {"each side on its own, corner kept",
       {0, 15},
       {5, 20},
       true,
       3,
       {{0, 17.5}, {0, 20}, {2.5, 20}}},
      {"to a corner where a side begins", {0, 5}, {0, 20}, true, 0, {}},
      {"round to the lower left corner", {5, 0}, {0, 0}, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon p;
    p.start_path(c.from);
    p.line_to(c.from);
    Helper::add_boundary_points_(c.from, c.to, p, e, c.clockwise, c.densify);
    Pts expect = {c.from, c.from};
    expect.insert(expect.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(vertices(p), expect);
  }
}

// Pieces that cannot pair up raise the internal error instead of reading
// a missing link.
TEST(Polygon_from_polyline, unpaired_pieces_are_refused)
{
  const std::vector<std::vector<Pts>> bad = {
      {{{0, 5}, {5, 5}}},                   // inner end that nothing continues
      {{{0, 5}, {5, 5}}, {{5, 5}, {6, 6}}}, // one end on the boundary
      {{{5, 5}, {0, 5}}, {{0, 8}, {3, 3}, {0, 2}}, {{6, 6}, {0, 6}}},
  };
  for (const auto& in : bad) {
    EXPECT_THROW(rebuild(in), Wexo_ostrel::Common::Internal_error_exception);
    EXPECT_EQ(thrown_message([&] { rebuild(in); }), "");
  }
}
