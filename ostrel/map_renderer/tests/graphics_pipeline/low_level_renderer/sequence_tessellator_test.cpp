// Polygons into area triangles: positions relative to the sequence origin,
// texture coordinates from the pattern tile, and triangles cut where they
// cross the edge of a wrapping world (once, or across several worlds) with
// their area kept.
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"

#include "test_sequences.h"

#include "geometry/polygon.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

using Corner = std::array<double, 2>;
using Triangle = std::array<Corner, 3>;

// The sequence's triangles as (map x, map y) corners, each sorted so that
// triangles compare as sets of corners.
std::vector<Triangle> triangles_of(const Sequence& s)
{
  const auto& v = s.vertices();
  std::vector<int> order;
  if (v.use_index_buffer())
    order.assign(v.indices().begin(), v.indices().end());
  else
    for (int i = 0; i < v.vertex_count(); ++i)
      order.push_back(i);
  std::vector<Triangle> out;
  for (std::size_t i = 0; i + 2 < order.size(); i += 3) {
    Triangle t;
    for (int k = 0; k < 3; ++k)
      t[k] = {v.get_float(order[i + k], 0), v.get_float(order[i + k], 1)};
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double area(const Triangle& t)
{
  return 0.5 * std::fabs((t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) -
                         (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]));
}

double total_area(const std::vector<Triangle>& triangles)
{
  double sum = 0;
  for (const auto& t : triangles)
    sum += area(t);
  return sum;
}

std::shared_ptr<Test_sequence> area_sequence(bool indices)
{
  Test_sequence::Options o;
  o.type = sequence_type_area;
  o.format = 3;
  o.indices = indices;
  return Test_sequence::create(o);
}

Geometry::Polygon polygon(const std::vector<Corner>& ring)
{
  Geometry::Polygon p;
  p.start_path(ring[0][0], ring[0][1]);
  for (std::size_t i = 1; i < ring.size(); ++i)
    p.line_to(ring[i][0], ring[i][1]);
  return p;
}

// Drives the triangle operations directly, as the base does for fans.
class Direct_tessellator : public Sequence_tessellator {
public:
  Direct_tessellator() : Sequence_tessellator(winding_odd) {}
  void fan(const std::vector<Corner>& corners)
  {
    construct_triangle_vertex_(0, {corners[0][0], corners[0][1], 0});
    construct_triangle_vertex_(1, {corners[1][0], corners[1][1], 0});
    for (std::size_t i = 2; i < corners.size(); ++i) {
      construct_triangle_vertex_(2, {corners[i][0], corners[i][1], 0});
      triangle_ready_();
      move_triangle_vertex_(1, 2);
    }
  }
};

// Fails at the n-th triangle GLU delivers, after the earlier ones went out.
class Failing_tessellator : public Sequence_tessellator {
public:
  Failing_tessellator() : Sequence_tessellator(winding_odd) {}
  int fail_at = -1;

protected:
  void triangle_ready_() override
  {
    if (triangles_emitted() == fail_at)
      throw std::runtime_error("sink full");
    Sequence_tessellator::triangle_ready_();
  }
};

} // namespace

TEST(Sequence_tessellator, a_triangle_across_the_world_edge_becomes_three)
{
  for (bool indices : {true, false}) {
    auto s = area_sequence(indices);
    Sequence_tessellator tess(Tessellator::winding_odd);
    tess.prepare({0, 0}, 360, true);
    tess.set_sequence(s);
    ASSERT_EQ(0, tess.tesselate(polygon({{170, 0}, {190, 5}, {170, 10}})));
    // The corner at 190 is folded to -170 with its piece; the other side
    // is a quadrilateral cut into two triangles (which diagonal depends on
    // the order GLU hands the corners over).
    const auto t = triangles_of(*s);
    ASSERT_EQ(3u, t.size()) << "indices " << indices;
    EXPECT_EQ((Triangle{{{-180, 2.5}, {-180, 7.5}, {-170, 5}}}), t[0]);
    const std::set<Corner> quad = {{170, 0}, {170, 10}, {180, 2.5}, {180, 7.5}};
    for (int i = 1; i < 3; ++i)
      for (const Corner& corner : t[i])
        EXPECT_EQ(1u, quad.count(corner)) << corner[0] << ", " << corner[1];
    EXPECT_DOUBLE_EQ(75.0, area(t[1]) + area(t[2]));
    EXPECT_EQ(3, tess.triangles_emitted());
  }
}

TEST(Sequence_tessellator, positions_are_relative_to_the_origin_and_unsplit_without_wrapping)
{
  auto s = area_sequence(true);
  Sequence_tessellator tess(Tessellator::winding_odd);
  tess.prepare({100, 50}, 360, false);
  tess.set_sequence(s);
  ASSERT_EQ(0, tess.tesselate(polygon({{170, 0}, {190, 5}, {170, 10}})));
  const auto t = triangles_of(*s);
  ASSERT_EQ(1u, t.size());
  EXPECT_EQ((Triangle{{{70, -50}, {70, -40}, {90, -45}}}), t[0]);

  // On the eastern edge a corner stays in the central world.
  auto edge = area_sequence(true);
  tess.prepare({0, 0}, 360, true);
  tess.set_sequence(edge);
  ASSERT_EQ(0, tess.tesselate(polygon({{170, 0}, {180, 5}, {170, 10}})));
  ASSERT_EQ(1u, triangles_of(*edge).size());
  EXPECT_EQ(180.0, triangles_of(*edge)[0][2][0]);
}

TEST(Sequence_tessellator, fills_wider_than_a_world_keep_their_whole_area)
{
  // Corners two and three worlds apart: each world's piece is folded into
  // the central world, nothing is dropped.
  const std::vector<std::vector<Corner>> rings = {
      {{-170, 0}, {550, 0}, {550, 10}, {-170, 10}},
      {{0, 0}, {400, 0}, {800, 20}},
      {{-100, -10}, {1000, -10}, {1000, 10}, {-100, 10}},
  };
  for (const auto& ring : rings) {
    auto s = area_sequence(false);
    Sequence_tessellator tess(Tessellator::winding_odd);
    tess.prepare({0, 0}, 360, true);
    tess.set_sequence(s);
    ASSERT_EQ(0, tess.tesselate(polygon(ring)));
    double shoelace = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto& a = ring[i];
      const auto& b = ring[(i + 1) % ring.size()];
      shoelace += a[0] * b[1] - b[0] * a[1];
    }
    const auto t = triangles_of(*s);
    EXPECT_NEAR(std::fabs(shoelace) / 2, total_area(t), 1e-6 * std::fabs(shoelace)) << ring[1][0];
    for (const auto& tri : t)
      for (const auto& c : tri)
        EXPECT_LE(std::fabs(c[0]), 180.0 + 1e-9);
  }
}

TEST(Sequence_tessellator, texture_coordinates_in_tile_heights)
{
  auto s = area_sequence(true);
  Sequence_tessellator tess(Tessellator::winding_odd);
  tess.prepare({0, 0}, 0, false);
  tess.set_sequence(s);
  tess.set_texture_envelope(Geometry::Envelope_2D(10, 20, 14, 24));
  ASSERT_EQ(0, tess.tesselate(polygon({{10, 20}, {14, 20}, {14, 24}, {10, 24}})));
  const auto& v = s->vertices();
  ASSERT_EQ(4, v.vertex_count());
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ((v.get_float(i, 0) - 10) / 4, v.get_float(i, 4));
    EXPECT_FLOAT_EQ((v.get_float(i, 1) - 20) / 4, v.get_float(i, 5));
  }

  // A tile of height 0 gives 0, not a division by zero.
  auto flat = area_sequence(true);
  tess.set_sequence(flat);
  tess.set_texture_envelope(Geometry::Envelope_2D(0, 5, 10, 5));
  ASSERT_EQ(0, tess.tesselate(polygon({{0, 0}, {4, 0}, {0, 4}})));
  for (int i = 0; i < flat->vertices().vertex_count(); ++i) {
    EXPECT_EQ(0.0f, flat->vertices().get_float(i, 4));
    EXPECT_EQ(0.0f, flat->vertices().get_float(i, 5));
  }
}

TEST(Sequence_tessellator, a_fan_shares_its_centre_and_edges)
{
  for (int n : {1, 3, 6}) {
    auto s = area_sequence(true);
    Direct_tessellator tess;
    tess.prepare({0, 0}, 0, false);
    tess.set_sequence(s);
    std::vector<Corner> corners = {{0, 0}};
    for (int i = 0; i <= n; ++i)
      corners.push_back({std::cos(i * 0.3), std::sin(i * 0.3)});
    tess.fan(corners);
    EXPECT_EQ(n + 2, s->vertices().vertex_count()) << n;
    EXPECT_EQ(3 * n, s->vertices().index_count()) << n;
  }
  // Without a sequence the triangles are only counted.
  Direct_tessellator tess;
  tess.prepare({0, 0}, 0, false);
  tess.fan({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(1, tess.triangles_emitted());
}

TEST(Sequence_tessellator, triangles_cover_a_polygon_with_a_hole_as_geos_measures_it)
{
  // A star with a square hole: GEOS gives the area, and every triangle's
  // centre must lie inside the polygon (not in the hole, not outside).
  std::vector<Corner> star, hole = {{-2, -2}, {-2, 2}, {2, 2}, {2, -2}};
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * M_PI * i / 40, r = i % 2 ? 6.0 : 10.0;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  GEOSContextHandle_t h = GEOS_init_r();
  auto ring = [&](const std::vector<Corner>& corners) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(corners.size() + 1), 2);
    for (std::size_t i = 0; i <= corners.size(); ++i) {
      const Corner& c = corners[i % corners.size()];
      GEOSCoordSeq_setXY_r(h, seq, unsigned(i), c[0], c[1]);
    }
    return GEOSGeom_createLinearRing_r(h, seq);
  };
  GEOSGeometry* holes[] = {ring(hole)};
  GEOSGeometry* shape = GEOSGeom_createPolygon_r(h, ring(star), holes, 1);
  double expected = 0;
  ASSERT_EQ(1, GEOSArea_r(h, shape, &expected));

  Geometry::Polygon p = polygon(star);
  p.start_path(hole[0][0], hole[0][1]);
  for (std::size_t i = 1; i < hole.size(); ++i)
    p.line_to(hole[i][0], hole[i][1]);
  auto s = area_sequence(true);
  Sequence_tessellator tess(Tessellator::winding_odd);
  tess.prepare({0, 0}, 0, false);
  tess.set_sequence(s);
  ASSERT_EQ(0, tess.tesselate(p));
  const auto t = triangles_of(*s);
  // Vertex positions are single precision: about 1e-7 relative is all the
  // corners keep.
  EXPECT_NEAR(expected, total_area(t), 1e-6 * expected);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, shape);
  for (const auto& tri : t) {
    const double cx = (tri[0][0] + tri[1][0] + tri[2][0]) / 3,
                 cy = (tri[0][1] + tri[1][1] + tri[2][1]) / 3;
    GEOSGeometry* centre = GEOSGeom_createPointFromXY_r(h, cx, cy);
    EXPECT_EQ(1, GEOSPreparedContains_r(h, prepared, centre)) << cx << ", " << cy;
    GEOSGeom_destroy_r(h, centre);
  }
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, shape);
  GEOS_finish_r(h);
}

TEST(Sequence_tessellator, indexed_and_unindexed_fills_hold_the_same_vertices_in_the_same_order)
{
  // An indexed fill writes each corner GLU delivers once and a triangle as
  // three numbers; an unindexed one repeats shared corners. Expanded
  // through its indices the first must give the second word for word,
  // over several polygons into one sequence (numbers continue), rings
  // whose output outgrows the tessellator's staging (moved over in parts),
  // holes, a self-crossing ring and repeated and collinear points.
  std::vector<Corner> big, star;
  for (int i = 0; i < 3000; ++i) {
    const double a = 2 * M_PI * i / 3000, r = i % 2 ? 80.0 : 100.0;
    big.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * M_PI * i / 40, r = i % 2 ? 6.0 : 10.0;
    star.push_back({10 + r * std::cos(a), 20 + r * std::sin(a)});
  }
  Geometry::Polygon holed = polygon(star);
  holed.start_path(8, 18);
  holed.line_to(8, 22);
  holed.line_to(12, 22);
  holed.line_to(12, 18);
  const std::vector<Geometry::Polygon> shapes = {
      holed,
      polygon(big),
      polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}),                 // crosses itself
      polygon({{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}), // repeated, collinear
      polygon(star),
  };
  std::shared_ptr<Test_sequence> filled[2];
  for (bool indices : {true, false}) {
    auto s = filled[indices ? 0 : 1] = area_sequence(indices);
    Sequence_tessellator tess(Tessellator::winding_odd);
    tess.prepare({3, -4}, 0, false);
    tess.set_fill_color({10, 20, 30, 200});
    tess.set_texture_envelope(Geometry::Envelope_2D(1, 2, 5, 8));
    tess.set_sequence(s);
    for (const auto& shape : shapes)
      ASSERT_EQ(0, tess.tesselate(shape));
  }
  const auto& indexed = filled[0]->vertices();
  const auto& unindexed = filled[1]->vertices();
  ASSERT_GT(indexed.index_count(), 3 * 3000);
  ASSERT_EQ(indexed.index_count(), unindexed.vertex_count());
  for (int i = 0; i < indexed.index_count(); ++i) {
    const std::uint32_t v = indexed.indices()[static_cast<std::size_t>(i)];
    ASSERT_LT(v, static_cast<std::uint32_t>(indexed.vertex_count()));
    for (int w = 0; w < Sequence_vertex_list::vertex_size_in_uints; ++w)
      ASSERT_EQ(unindexed.words()[static_cast<std::size_t>(i) * 8 + w], indexed.words()[v * 8 + w])
          << "corner " << i << " word " << w;
  }
  // Every vertex is used, and carries the sequence's id and the colour.
  std::vector<bool> used(static_cast<std::size_t>(indexed.vertex_count()));
  for (std::uint32_t v : indexed.indices())
    used[v] = true;
  EXPECT_EQ(used.end(), std::find(used.begin(), used.end(), false));
  const std::uint32_t colour = Sequence::color_word({10, 20, 30, 200});
  for (int v = 0; v < indexed.vertex_count(); ++v) {
    ASSERT_EQ(colour, indexed.words()[static_cast<std::size_t>(v) * 8 + 6]);
    ASSERT_EQ(7u, indexed.words()[static_cast<std::size_t>(v) * 8 + 7]);
  }
}

TEST(Sequence_tessellator, triangles_delivered_before_a_failure_stay_in_the_sequence)
{
  std::vector<Corner> star;
  for (int i = 0; i < 40; ++i) {
    const double a = 2 * M_PI * i / 40, r = i % 2 ? 6.0 : 10.0;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (bool indices : {true, false}) {
    auto failed = area_sequence(indices);
    Failing_tessellator tess;
    tess.prepare({0, 0}, 0, false);
    tess.set_sequence(failed);
    tess.fail_at = 5;
    EXPECT_THROW(tess.tesselate(polygon(star)), std::runtime_error);
    // The five triangles before the failure, whole.
    const auto& v = failed->vertices();
    EXPECT_EQ(15, indices ? v.index_count() : v.vertex_count()) << indices;
    for (std::uint32_t i : v.indices())
      EXPECT_LT(i, static_cast<std::uint32_t>(v.vertex_count()));

    // The same tessellator fills the next sequence as a fresh one does.
    auto again = area_sequence(indices), fresh = area_sequence(indices);
    tess.fail_at = -1;
    tess.set_sequence(again);
    ASSERT_EQ(0, tess.tesselate(polygon(star)));
    Sequence_tessellator other(Tessellator::winding_odd);
    other.prepare({0, 0}, 0, false);
    other.set_sequence(fresh);
    ASSERT_EQ(0, other.tesselate(polygon(star)));
    EXPECT_TRUE(std::equal(fresh->vertices().words().begin(), fresh->vertices().words().end(),
                           again->vertices().words().begin(), again->vertices().words().end()));
    EXPECT_TRUE(std::equal(fresh->vertices().indices().begin(), fresh->vertices().indices().end(),
                           again->vertices().indices().begin(), again->vertices().indices().end()));
  }
}
