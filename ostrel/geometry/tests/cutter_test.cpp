// Cutting polylines by a polyline: the pieces along the cuttee, each with
// its side of the cutter, for crossings, touches, overlaps, ends on the
// cutter and empty inputs.
#include "operators/cutter.h"

#include "geometry/polyline.h"
#include "polyline_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

using Path = std::vector<Point_2D>;

struct Piece {
  int side;
  int side_from;
  Path points;
};

std::vector<Piece> cut(const Polyline& cuttee, const Polyline& cutter, bool consider_touch)
{
  Cutter::Pairs pairs;
  Cutter::cut_polyline(consider_touch, cuttee, cutter, 1e-9, &pairs);
  std::vector<Piece> out;
  for (int i = 0; i < pairs.size(); ++i) {
    Piece p{pairs[i].m_side, pairs[i].m_side_from, {}};
    const Multi_path& g = *pairs[i].m_geometry;
    EXPECT_LE(g.get_path_count(), 1);
    for (int k = 0; k < g.get_point_count(); ++k)
      p.points.push_back(g.get_xy(k));
    out.push_back(p);
  }
  return out;
}

std::string sides(const std::vector<Piece>& pieces)
{
  std::string s;
  for (const Piece& p : pieces)
    s += static_cast<char>('0' + p.side);
  return s;
}

} // namespace

TEST(Cutter, sides_of_the_pieces)
{
  const Polyline along_x = polyline({{{0, 0}, {10, 0}}});
  const Polyline down_x5 = polyline({{{5, 5}, {5, 0}}});
  struct Case {
    const char* name;
    std::vector<Path> cuttee;
    const Polyline* cutter;
    bool consider_touch;
    const char* sides;
  } cases[] = {
      {"crossing upward", {{{5, -5}, {5, 5}}}, &along_x, false, "10"},
      {"crossing downward", {{{5, 5}, {5, -5}}}, &along_x, false, "01"},
      {"touch from the left, ignored", {{{4, 5}, {5, 0}, {6, 5}}}, &along_x, false, "4"},
      {"touch from the left, cutting", {{{4, 5}, {5, 0}, {6, 5}}}, &along_x, true, "00"},
      {"cutter ending on the cuttee, ignored", {{{0, 0}, {10, 0}}}, &down_x5, false, "4"},
      {"cutter ending on the cuttee, cutting", {{{0, 0}, {10, 0}}}, &down_x5, true, "10"},
      {"cuttee on the cutter", {{{2, 0}, {8, 0}}}, &along_x, false, "2"},
      {"cuttee ending on the cutter", {{{5, 5}, {5, 0}}}, &along_x, false, "0"},
      {"cuttee starting on the cutter", {{{5, 0}, {5, 5}}}, &along_x, false, "0"},
      {"two crossings", {{{2, -5}, {2, 5}, {8, 5}, {8, -5}}}, &along_x, false, "101"},
      {"two paths start afresh", {{{2, -5}, {2, 5}}, {{8, -5}, {8, 5}}}, &along_x, false, "1010"},
      {"missing", {{{0, 5}, {10, 5}}}, &along_x, false, "4"},
      {"onto the cutter, along it and off again",
       {{{0, 5}, {2, 0}, {6, 0}, {8, -5}}},
       &along_x,
       false,
       "323"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sides(cut(polyline(c.cuttee), *c.cutter, c.consider_touch)), c.sides);
  }
}

// Where each piece runs, and the walk's side state when it was emitted.
TEST(Cutter, pieces_follow_the_cuttee)
{
  const Polyline cutter = polyline({{{0, 0}, {10, 0}}});
  const std::vector<Piece> pieces = cut(polyline({{{5, -5}, {5, 5}}}), cutter, false);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].side_from, 4);
  EXPECT_EQ(pieces[1].side_from, 1);
  EXPECT_EQ(pieces[0].points, (Path{{5, -5}, {5, 0}}));
  EXPECT_EQ(pieces[1].points, (Path{{5, 0}, {5, 5}}));

  // The vertex that cracking adds in the cutter's middle is a vertex of
  // the overlap piece.
  const std::vector<Piece> along =
      cut(polyline({{{0, 0}, {10, 0}}}), polyline({{{5, 0}, {10, 0}, {20, 0}}}), false);
  ASSERT_EQ(sides(along), "32");
  EXPECT_EQ(along[1].points, (Path{{5, 0}, {10, 0}}));
}

TEST(Cutter, empty_inputs)
{
  // An empty cuttee comes back itself, uncut, with no shape.
  const Polyline empty;
  Cutter::Pairs pairs;
  EXPECT_EQ(Cutter::cut_polyline(false, empty, polyline({{{0, 0}, {1, 1}}}), 1e-9, &pairs),
            nullptr);
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(pairs[0].m_geometry.get(), &empty);
  EXPECT_EQ(pairs[0].m_side, 4);
  EXPECT_EQ(pairs[0].m_side_from, 4);
  EXPECT_EQ(pairs[0].m_ivertex_to, -1);

  // An empty cutter leaves every path whole.
  EXPECT_EQ(sides(cut(polyline({{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}}), empty, true)), "44");
}

TEST(Cutter, classification_of_four_directions)
{
  const Point_2D e{1, 0}, n{0, 1}, w{-1, 0}, s{0, -1};
  const Point_2D ne{0.6, 0.8}, nw{-0.6, 0.8};
  // Cutter running east: backward w, forward e.
  EXPECT_EQ(Cutter::classify_(w, e, s, n), Cutter::cross_from_right);
  EXPECT_EQ(Cutter::classify_(w, e, n, s), Cutter::cross_from_left);
  EXPECT_EQ(Cutter::classify_(w, e, nw, ne), Cutter::touch_left);
  EXPECT_EQ(Cutter::classify_(w, e, Point_2D{-0.6, -0.8}, Point_2D{0.6, -0.8}),
            Cutter::touch_right);
  EXPECT_EQ(Cutter::classify_(w, e, w, n), Cutter::no_cut); // runs along the cutter
}
