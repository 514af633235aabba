// Area fills: a generated set of polygons (holes, shared edges, crossing
// rings, 3 to 5,000 vertices) tessellated through area sequences and
// measured with GEOS, the pattern tile and its aspect, the vertex mean,
// and the failures.
#include "graphics_pipeline/low_level_renderer/area_sequence.h"

#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;

namespace {

using Ring = std::vector<Point_2D>;

// A glyph whose image is one opaque black square, put in a mosaic whose texture repeats, so a fill
// can tile it. The side is part of the key, which keeps the 8 and 4 unit glyphs of these tests
// apart.
std::shared_ptr<Texture_glyph> square_glyph(int side)
{
  auto glyph = Texture_glyph::create(Common::Fixed_128(0x46, 0, 0, std::uint32_t(side)),
                                     float(side), float(side));
  auto image = HAL::Image_ARGB_32::create(side, side);
  image->fill(0, 0, 0, 255);
  Texture_mosaic::create(glyph, image, Graphics_abstraction::Texture_wrap_mode::repeat);
  return glyph;
}

// Indices are on by default because triangles_of and the index count below read the index buffer.
// A non-zero origin has to be added back to the stored vertices to get the corners again.
std::shared_ptr<Area_sequence> new_area(bool indices = true, const Point_2D& origin = {0, 0})
{
  auto s = Area_sequence::create(nullptr, origin, 0.0, {}, {10, 20, 30, 255}, 5, 0);
  s->set_use_index_buffer(indices);
  return s;
}

// A star-like ring of n integer corners (exact in single precision) around
// (cx, cy), radius between r/2 and r.
Ring star(int n, double cx, double cy, double r, std::mt19937& rng)
{
  // One radius is drawn per corner while the angle only grows, so the ring goes round its centre
  // once. The draws come from the caller's generator, so the order in which stars are made decides
  // their shapes.
  std::uniform_real_distribution<double> radius(0.5, 1.0);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, k = r * radius(rng);
    ring.emplace_back(std::round(cx + k * std::cos(a)), std::round(cy + k * std::sin(a)));
  }
  return ring;
}

// One path per ring, without a closing segment: the first point is not added again. Every ring
// needs at least one point, since ring[0] is read unchecked.
Geometry::Polygon polygon_of(const std::vector<Ring>& rings)
{
  Geometry::Polygon p;
  for (const Ring& ring : rings) {
    p.start_path(ring[0]);
    for (std::size_t i = 1; i < ring.size(); ++i)
      p.line_to(ring[i]);
  }
  return p;
}

// Owns a GEOS context. Geometries returned by its methods belong to the caller, who destroys them
// through the same context while this object still lives.
class Geos {
public:
  Geos() : h(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h); }
  // GEOS wants rings closed, so the first corner is written again at the end: a triangle gives 4
  // coordinates, the index wrapping from 3 back to 0. The linear ring takes over the sequence.
  GEOSGeometry* ring(const Ring& corners) const
  {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(corners.size() + 1), 2);
    for (std::size_t i = 0; i <= corners.size(); ++i) {
      const Point_2D& c = corners[i % corners.size()];
      GEOSCoordSeq_setXY_r(h, seq, unsigned(i), c.x, c.y);
    }
    return GEOSGeom_createLinearRing_r(h, seq);
  }
  // The polygon takes over its ring, so destroying the polygon frees both.
  GEOSGeometry* polygon(const Ring& outer) const
  {
    return GEOSGeom_createPolygon_r(h, ring(outer), nullptr, 0);
  }
  // The rings' odd-rule area: each ring made valid, combined by symmetric
  // difference.
  GEOSGeometry* odd_rule(const std::vector<Ring>& rings) const
  {
    // Stays null when there are no rings.
    GEOSGeometry* all = nullptr;
    for (const Ring& r : rings) {
      GEOSGeometry* raw = polygon(r);
      // A ring that crosses itself is not a valid polygon for the overlay below. The bow tie
      // (0,0), (10,10), (10,0), (0,10) becomes two triangles meeting at (5, 5), 25 each and 50
      // together.
      GEOSGeometry* valid = GEOSMakeValid_r(h, raw);
      GEOSGeom_destroy_r(h, raw);
      if (!all) {
        all = valid;
      } else {
        // Ground covered twice drops out, as under the odd rule. The two overlapping 30 x 30
        // squares share 20 x 20, which leaves 900 + 900 - 2 * 400 = 1000. A ring inside another
        // becomes a hole the same way.
        GEOSGeometry* next = GEOSSymDifference_r(h, all, valid);
        GEOSGeom_destroy_r(h, all);
        GEOSGeom_destroy_r(h, valid);
        all = next;
      }
    }
    return all;
  }
  GEOSGeometry* triangle(const Point_2D& a, const Point_2D& b, const Point_2D& c) const
  {
    return polygon({a, b, c});
  }
  double area(const GEOSGeometry* g) const
  {
    double a = 0;
    GEOSArea_r(h, g, &a);
    return a;
  }
  GEOSContextHandle_t h;
};

// Attributes 0 and 1 of a vertex are its position relative to the sequence's origin, which is
// added back here to compare with the input corners.
std::vector<std::array<Point_2D, 3>> triangles_of(const Area_sequence& s)
{
  const auto& v = s.vertices();
  const Point_2D o = v.origin();
  std::vector<std::array<Point_2D, 3>> out;
  const auto& idx = v.indices();
  // Three indices make a triangle. Adding 2 on the left keeps the unsigned comparison right for an
  // empty buffer, where size() - 2 would wrap.
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    std::array<Point_2D, 3> t;
    for (int k = 0; k < 3; ++k)
      t[k] = Point_2D(v.get_float(int(idx[i + k]), 0) + o.x, v.get_float(int(idx[i + k]), 1) + o.y);
    out.push_back(t);
  }
  return out;
}

} // namespace

TEST(Area_sequence, tessellations_cover_generated_polygons_as_geos_measures_them)
{
  struct Case {
    const char* what;
    std::vector<Ring> rings;
    std::vector<Ring> holes; // rings that must stay empty
  };
  // A fixed seed gives the same stars on every run.
  std::mt19937 rng(86);
  std::vector<Case> cases;
  cases.push_back({"triangle", {{{0, 0}, {10, 0}, {0, 10}}}, {}});
  for (int n : {10, 100, 1000, 5000}) {
    Ring outer = star(n, 100, -50, 4000, rng);
    // The hole reaches at most 1500 from the shared centre. The outer corners are at least 2000
    // away, and even with 10 corners the edges between them stay beyond 2000 * cos(18 degrees),
    // about 1902, so the rings never cross.
    Ring hole = star(std::max(3, n / 10), 100, -50, 1500, rng);
    cases.push_back({"star with a hole", {outer, hole}, {hole}});
  }
  cases.push_back({"two squares sharing an edge",
                   {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
                   {}});
  cases.push_back({"crossing ring", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, {}});
  cases.push_back({"crossing rings overlapping",
                   {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {40, 10}, {40, 40}, {10, 40}}},
                   {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}}});

  Geos geos;
  // The winding rule has to match odd_rule, which gives the expected area. One tessellator serves
  // all cases, so state left over from one would show in the next.
  auto tessellator = std::make_shared<Sequence_tessellator>(Tessellator::winding_odd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + std::string(" of ") + std::to_string(c.rings[0].size()));
    auto s = new_area(true, {50, 25});
    s->add_fill(tessellator, polygon_of(c.rings), square_glyph(8), {1, 2, 3, 255}, 1, 1);
    const auto triangles = triangles_of(*s);
    ASSERT_FALSE(triangles.empty());
    std::vector<GEOSGeometry*> parts;
    for (const auto& t : triangles)
      parts.push_back(geos.triangle(t[0], t[1], t[2]));
    // The collection takes over the triangles, so they are not destroyed one by one.
    GEOSGeometry* collection = GEOSGeom_createCollection_r(geos.h, GEOS_GEOMETRYCOLLECTION,
                                                           parts.data(), unsigned(parts.size()));
    // The union counts overlapping triangles once, so what is compared is the ground covered.
    GEOSGeometry* covered = GEOSUnaryUnion_r(geos.h, collection);
    GEOSGeometry* expected = geos.odd_rule(c.rings);
    const double want = geos.area(expected);
    // Integer corners pass through single precision unchanged.
    EXPECT_NEAR(want, geos.area(covered), 1e-9 * want);
    // Equal areas could still lie in different places; the symmetric difference is near zero only
    // when the shapes coincide.
    GEOSGeometry* difference = GEOSSymDifference_r(geos.h, covered, expected);
    EXPECT_NEAR(0.0, geos.area(difference), 1e-9 * want);
    GEOSGeom_destroy_r(geos.h, difference);
    for (const Ring& hole : c.holes) {
      GEOSGeometry* h = geos.polygon(hole);
      // The pattern asks only whether the interiors meet, so triangles may touch the hole's edge.
      // The triangle fetched still belongs to the collection.
      for (int i = 0; i < GEOSGetNumGeometries_r(geos.h, collection); ++i)
        ASSERT_EQ(0, GEOSRelatePattern_r(geos.h, GEOSGetGeometryN_r(geos.h, collection, i), h,
                                         "T********"))
            << "triangle " << i << " reaches into the hole";
      GEOSGeom_destroy_r(geos.h, h);
    }
    GEOSGeom_destroy_r(geos.h, expected);
    GEOSGeom_destroy_r(geos.h, covered);
    GEOSGeom_destroy_r(geos.h, collection);
  }
}

TEST(Area_sequence, pattern_tile_and_aspect)
{
  struct Case {
    float x_scale, y_scale, aspect;
  };
  // A scale of 0 counts as 1.
  const Case cases[] = {{1, 1, 1.0f}, {2, 1, 0.5f}, {1, 3, 3.0f}, {0, 1, 1.0f}, {2, 0, 0.5f}};
  auto tessellator = std::make_shared<Sequence_tessellator>(Tessellator::winding_odd);
  auto glyph = square_glyph(8);
  const std::vector<Ring> square = {{{0, 0}, {16, 0}, {16, 16}, {0, 16}}};
  for (const Case& c : cases) {
    auto s = new_area();
    s->add_fill(tessellator, polygon_of(square), glyph, {9, 8, 7, 200}, c.x_scale, c.y_scale);
    // The aspect is the y scale over the x scale, after 0 is replaced by 1: {2, 0} gives 1 / 2.
    EXPECT_EQ(c.aspect, s->tile_aspect()) << c.x_scale << " x " << c.y_scale;
    EXPECT_EQ((Cim_rasterizer::Color_RGBA{9, 8, 7, 200}), s->fill_color());
    // The tile starts at the vertex mean (8, 8) and is 8 * y scale high:
    // the corner (16, 16) is one tile height (or a third of one) away.
    const float h = 8 * (c.y_scale == 0 ? 1 : c.y_scale);
    for (int i = 0; i < s->vertices().vertex_count(); ++i) {
      const float x = s->vertices().get_float(i, 0), y = s->vertices().get_float(i, 1);
      // Both texture coordinates are divided by the tile's height; the width enters only through
      // the aspect. With a y scale of 3 the height is 24, so the corner at x = 0 gets (0 - 8) / 24
      // = -1/3.
      EXPECT_FLOAT_EQ((x - 8) / h, s->vertices().get_float(i, 4));
      EXPECT_FLOAT_EQ((y - 8) / h, s->vertices().get_float(i, 5));
      ASSERT_TRUE(std::isfinite(s->vertices().get_float(i, 4)));
    }
    EXPECT_EQ(0.0f, s->vertices().get_float(0, 2)); // no screen offset
  }
  // The tessellator is left detached.
  EXPECT_FALSE(tessellator->sequence());
  EXPECT_TRUE(tessellator->texture_envelope().is_empty());
}

// The centre is the plain mean of the vertices, not the centroid of the area: the repeated corner
// (0, 0) makes it 8 / 5 instead of 8 / 4. A geometry without vertices gives (0, 0) and no division
// by zero.
TEST(Area_sequence, vertex_mean_weights_repeated_vertices)
{
  Geometry::Polyline open;
  EXPECT_EQ(Point_2D(0, 0), compute_center_of_gravity(open));
  Geometry::Polygon square = polygon_of({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
  EXPECT_EQ(Point_2D(2, 2), compute_center_of_gravity(square));
  Geometry::Polygon repeated = polygon_of({{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}});
  EXPECT_EQ(Point_2D(8.0 / 5, 8.0 / 5), compute_center_of_gravity(repeated));
}

TEST(Area_sequence, kinds_flags_and_failures)
{
  auto s = new_area();
  EXPECT_EQ(sequence_type_area, s->type());
  EXPECT_EQ(3, s->vertex_attributes_format());
  EXPECT_EQ(0, s->orientation_mode());
  // An area reports no halo even after a halo style is set.
  s->set_halo_style(1);
  EXPECT_FALSE(s->halo());
  struct Case {
    int mode;
    float angle;
    bool nearest;
  };
  for (const Case c :
       {Case{0, 0, true}, Case{0, 180, true}, Case{0, 30, false}, Case{1, 0, false}}) {
    s->set_orientation(c.mode, c.angle);
    EXPECT_EQ(c.nearest, s->nearest_optimizable()) << c.mode << " " << c.angle;
  }

  auto tessellator = std::make_shared<Sequence_tessellator>(Tessellator::winding_odd);
  auto glyph = square_glyph(4);
  // The refused point must leave nothing behind: the same sequence and tessellator take the
  // envelope next, and the exact index count would show any leftovers.
  EXPECT_THROW(s->add_fill(tessellator, std::make_shared<Geometry::Point>(1, 2), glyph, {}, 1, 1),
               Common::Invalid_argument_exception);
  auto envelope = std::make_shared<Geometry::Envelope>(0, 0, 10, 5);
  s->add_fill(tessellator, envelope, glyph, {}, 1, 1);
  // A rectangle is two triangles of three indices.
  EXPECT_EQ(6u, s->vertices().indices().size());

  // Parts of two points or fewer are skipped; nothing at all is no failure.
  auto thin = new_area();
  Geometry::Polygon two;
  two.start_path(0, 0);
  two.line_to(1, 1);
  thin->add_fill(tessellator, two, glyph, {}, 1, 1);
  EXPECT_TRUE(thin->vertices().empty());
}
