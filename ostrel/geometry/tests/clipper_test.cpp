// Clipping geometries to rectangles: the early answers that return the input
// itself, polylines cut exactly on the sides, polygon rings rebuilt along
// the rectangle, and GEOS's rectangle clip as the oracle on random input.
#include "overlay/clipper.h"

#include "geometry/cubic_bezier.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include "polygon_rings.h"

#include "geometry/geometry_acceleration_degree.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wkt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#if GAVLIN_HAVE_GEOS
#include "geos_handles.h"
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

std::shared_ptr<Polyline> polyline(const std::vector<std::vector<Point_2D>>& paths)
{
  auto g = std::make_shared<Polyline>();
  for (const auto& p : paths)
    g->add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}

std::shared_ptr<Geom> clip(const std::shared_ptr<Geom>& g, const Envelope_2D& e, double densify = 0)
{
  return Clipper::clip(g, e, 0.0, densify);
}

// Every vertex of the result lies inside the extent, boundary included.
void expect_inside(const Multi_path& g, const Envelope_2D& e)
{
  for (int i = 0; i < g.get_point_count(); ++i)
    EXPECT_TRUE(e.contains(g.get_xy(i))) << i << ": " << g.get_xy(i).x << ", " << g.get_xy(i).y;
}

} // namespace

TEST(Clipper, segment_status_against_each_side)
{
  // The extent [0, 10] × [0, 10]; each case a segment's envelope.
  struct Case {
    Envelope_2D segment;
    int side;
    int status;
  };
  const std::vector<Case> cases = {
      {{-3, 2, -1, 4}, 0, 0}, // wholly left of xmin
      {{-3, 2, 0, 4}, 0, 0},  // touches xmin from outside at one end
      {{0, 2, 0, 4}, 0, 1},   // on the line
      {{0, 2, 5, 4}, 0, 1},   // touches from inside
      {{-1, 2, 5, 4}, 0, -1}, // crosses
      {{2, -5, 4, 0}, 1, 0},  {{2, -5, 4, 3}, 1, -1}, {{2, 0, 4, 0}, 1, 1},
      {{10, 2, 12, 4}, 2, 0}, {{5, 2, 10, 4}, 2, 1},  {{10, 2, 10, 4}, 2, 1},
      {{9, 2, 12, 4}, 2, -1}, {{2, 10, 4, 12}, 3, 0}, {{2, 9, 4, 12}, 3, -1},
      {{2, 10, 4, 10}, 3, 1}, {{-1, 2, 5, 4}, 4, 0}, // no such side
  };
  const double values[] = {0, 0, 10, 10, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "side " << c.side << " box " << c.segment.xmin << ", " << c.segment.ymin << ", "
                 << c.segment.xmax << ", " << c.segment.ymax);
    EXPECT_EQ(check_segment_intersection_(c.segment, c.side, values[c.side]), c.status);
  }
}

TEST(Clipper, points_multipoints_and_envelopes)
{
  const Envelope_2D extent(0, 0, 10, 10);
  auto inside = std::make_shared<Point>(5, 5);
  auto on_edge = std::make_shared<Point>(10, 3);
  EXPECT_EQ(clip(inside, extent), inside);
  EXPECT_EQ(clip(on_edge, extent), on_edge);
  EXPECT_TRUE(clip(std::make_shared<Point>(10.000001, 3), extent)->is_empty());
  auto empty = std::make_shared<Polygon>();
  EXPECT_EQ(clip(empty, extent), empty);
  Envelope_2D no_extent;
  no_extent.set_empty();
  auto r = clip(inside, no_extent);
  EXPECT_TRUE(r->is_empty());
  EXPECT_EQ(r->get_geometry_type(), Geom::enum_point);

  // An envelope touching along an edge gives the zero-width intersection.
  auto touching = std::make_shared<Envelope>(10, 2, 14, 6);
  Envelope_2D box;
  clip(touching, extent)->query_envelope(box);
  EXPECT_EQ(box.xmin, 10);
  EXPECT_EQ(box.xmax, 10);
  EXPECT_EQ(box.ymin, 2);
  EXPECT_EQ(box.ymax, 6);
  auto apart = clip(std::make_shared<Envelope>(11, 2, 14, 6), extent);
  EXPECT_TRUE(apart->is_empty());
  EXPECT_EQ(apart->get_geometry_type(), Geom::enum_envelope);

  // Multipoints: the input when nothing is outside, else the inside points
  // in their order, with their attributes.
  const Point_2D all_in[] = {{1, 1}, {10, 10}, {0, 5}};
  auto kept = std::make_shared<Multi_point>(all_in, 3);
  EXPECT_EQ(clip(kept, Envelope_2D(0, 0, 10, 10.5)), kept);
  const Point_2D mixed_points[] = {{-1, 1},           {1, 1}, {2, 2},  {20, 2}, {3, 3},
                                   {std::nan(""), 4}, {4, 4}, {30, 30}};
  auto mixed = std::make_shared<Multi_point>(mixed_points, 8);
  mixed->add_attribute(Vertex_description::enum_z);
  for (int i = 0; i < 8; ++i)
    mixed->set_attribute(Vertex_description::enum_z, i, 0, 100.0 + i);
  auto out = std::static_pointer_cast<Multi_point>(clip(mixed, extent));
  ASSERT_EQ(out->get_point_count(), 4);
  const int kept_index[] = {1, 2, 4, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out->get_xy(i), mixed_points[kept_index[i]]);
    EXPECT_EQ(out->get_attribute_as_dbl(Vertex_description::enum_z, i, 0), 100.0 + kept_index[i]);
  }
  const Point_2D all_out[] = {{-1, 1}, {11, 11}};
  auto none = clip(std::make_shared<Multi_point>(all_out, 2), extent);
  EXPECT_TRUE(none->is_empty());
  EXPECT_EQ(none->get_geometry_type(), Geom::enum_multi_point);

  EXPECT_THROW(clip(std::make_shared<Line>(0, 0, 20, 20), extent),
               Common::Internal_error_exception);
}

TEST(Clipper, polylines_are_cut_on_the_side_lines)
{
  const Envelope_2D extent(0, 0, 10, 10);
  // Leaves through the right side and comes back in: two paths. The cut
  // points lie exactly on x = 10 even where the crossing's rounding would
  // miss it.
  auto wave = polyline({{{1, 1}, {13, 1.3}, {13, 7.7}, {0.3, 9.1}}});
  auto out = std::static_pointer_cast<Polyline>(clip(wave, extent));
  ASSERT_EQ(out->get_path_count(), 2);
  EXPECT_EQ(out->get_xy(out->get_path_end(0) - 1).x, 10.0);
  EXPECT_EQ(out->get_xy(out->get_path_start(1)).x, 10.0);
  expect_inside(*out, extent);
  EXPECT_NEAR(out->calculate_length_2D(),
              Point_2D::distance({1, 1}, {13, 1.3}) * 9 / 12 +
                  Point_2D::distance({13, 7.7}, {0.3, 9.1}) * 9.7 / 12.7,
              1e-12);

  // A segment lying on a side is kept; one touching it from outside is not.
  auto along = polyline({{{-2, 0}, {0, 0}, {5, 0}, {5, -3}, {8, -3}, {8, 0}, {9, 0}}});
  out = std::static_pointer_cast<Polyline>(clip(along, extent));
  ASSERT_EQ(out->get_path_count(), 2);
  EXPECT_EQ(out->calculate_length_2D(), 6.0);
  EXPECT_EQ(out->get_xy(0), Point_2D(0, 0));
  EXPECT_EQ(out->get_xy(1), Point_2D(5, 0));

  // Crossing several sides at once, through a corner, and a path wholly out.
  auto diagonal = polyline({{{-5, -5}, {15, 15}}, {{20, 0}, {30, 5}}});
  out = std::static_pointer_cast<Polyline>(clip(diagonal, extent));
  ASSERT_EQ(out->get_path_count(), 1);
  EXPECT_EQ(out->get_xy(0), Point_2D(0, 0));
  EXPECT_EQ(out->get_xy(1), Point_2D(10, 10));
  // Inside the extent the input itself comes back; the tolerance is unused.
  auto small = polyline({{{1, 1}, {2, 3}}});
  EXPECT_EQ(Clipper::clip(small, extent, 100.0, 0.0), small);
  EXPECT_EQ(Clipper::clip(wave, extent, 5.0, 0.0)->calculate_length_2D(),
            clip(wave, extent)->calculate_length_2D());
}

// A segment past a corner of the extent, through it in decimal but not in
// binary, was cut to a sliver whose ends both snapped to the corner: a
// piece of no length, which is only a touch and goes as one does.
TEST(Clipper, a_line_past_a_corner_leaves_no_piece_of_no_length)
{
  const Envelope_2D extent(0.1, 0.2, 0.7, 0.9);
  struct Case {
    const char* name;
    std::vector<Point_2D> path;
    int paths;
  };
  const Case cases[] = {
      {"past the bottom right corner", {{0.7 + 0.1, 0.2 + 0.1}, {0.7 - 0.1, 0.2 - 0.1}}, 0},
      {"past the top right corner", {{0.7 + 0.2, 0.9 - 0.1}, {0.7 - 0.2, 0.9 + 0.1}}, 0},
      // Out through the right side, past the corner, back in through the
      // bottom: the two cut paths alone.
      {"between two crossings",
       {{0.4, 0.5}, {0.7 + 0.1, 0.2 + 0.1}, {0.7 - 0.1, 0.2 - 0.1}, {0.4, 0.5}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = std::static_pointer_cast<Polyline>(clip(polyline({c.path}), extent));
    EXPECT_EQ(out->get_path_count(), c.paths);
    for (int p = 0; p < out->get_path_count(); ++p)
      for (int v = out->get_path_start(p) + 1; v < out->get_path_end(p); ++v)
        EXPECT_NE(out->get_xy(v - 1), out->get_xy(v)) << "path " << p << ", vertex " << v;
  }
}

TEST(Clipper, a_crossing_without_a_found_crossing_breaks_the_path)
{
  // A Bezier whose bulge rises above the top side by a few units in the last
  // place, both ends below: its envelope straddles the line, but the crossing
  // search finds nothing there. It is dropped, and the line after it must
  // start a path of its own rather than be joined to the line before it.
  const Point_2D s(-5.0372826784447087, -3.5812350230885954),
      e(8.1963488477841473, -7.3915319820083276);
  const Cubic_bezier bulge(s, Point_2D(-1.8009892131319312, -2.428773848791236),
                           Point_2D(-1.7524509910911963, -3.736034626864102), e);
  const double top = -3.1748154844903529;
  Envelope_2D box;
  bulge.query_envelope(box);
  double values[10], parameters[10];
  ASSERT_EQ(check_segment_intersection_(box, 3, top), -1);
  ASSERT_EQ(bulge.intersection_with_axis_2D_impl_(true, top, values, parameters), 0);

  auto g = std::make_shared<Polyline>();
  g->start_path(-9, -8);
  g->line_to(s);
  g->add_segment(bulge, false);
  g->line_to(Point_2D(9, -8));
  auto out = std::static_pointer_cast<Polyline>(clip(g, Envelope_2D(-10, -10, 10, top)));
  ASSERT_EQ(out->get_path_count(), 2);
  EXPECT_EQ(out->get_xy(out->get_path_end(0) - 1), s);
  EXPECT_EQ(out->get_xy(out->get_path_start(1)), e);
  EXPECT_EQ(out->get_point_count(), 4);
}

TEST(Clipper, polygon_rings_follow_the_extent)
{
  const Envelope_2D extent(0, 0, 10, 10);
  // Covers the extent: one ring along its four sides.
  auto cover = polygon({{{-5, -5}, {-5, 15}, {15, 15}, {15, -5}}});
  auto out = std::static_pointer_cast<Polygon>(clip(cover, extent));
  ASSERT_EQ(out->get_path_count(), 1);
  EXPECT_EQ(out->calculate_area_2D(), 100.0);
  EXPECT_EQ(out->get_point_count(), 4);
  expect_inside(*out, extent);
  // A zero-width extent gives an empty polygon even though it is covered.
  auto thin = clip(cover, Envelope_2D(3, 0, 3, 10));
  EXPECT_TRUE(thin->is_empty());
  EXPECT_EQ(thin->get_geometry_type(), Geom::enum_polygon);
  // The envelope meets the extent but the ring does not: an L around a
  // corner.
  auto around =
      polygon({{{11, -2}, {11, 12}, {13, 12}, {13, -2}}, {{-3, 11}, {-3, 13}, {9, 13}, {9, 11}}});
  EXPECT_TRUE(clip(around, extent)->is_empty());

  // An arch whose bar lies above the top side and whose legs cross it: the
  // doubled stretch along the top goes, leaving one ring per leg.
  auto arch = polygon({{{1, 5}, {1, 14}, {9, 14}, {9, 5}, {7, 5}, {7, 12}, {3, 12}, {3, 5}}});
  out = std::static_pointer_cast<Polygon>(clip(arch, extent));
  ASSERT_EQ(out->get_path_count(), 2);
  EXPECT_EQ(out->calculate_area_2D(), 20.0);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(out->get_path_size(r), 4);
    EXPECT_EQ(out->calculate_ring_area_2D(r), 10.0);
  }
  // A ring that runs out past a side and straight back loses the spike.
  auto spike = polygon({{{2, 2}, {2, 8}, {5, 8}, {5, 20}, {5, 8}, {8, 8}, {8, 2}}});
  out = std::static_pointer_cast<Polygon>(clip(spike, Envelope_2D(0, 0, 10, 8)));
  ASSERT_EQ(out->get_path_count(), 1);
  EXPECT_EQ(out->calculate_area_2D(), 36.0);
  // Attributes of the cut points are interpolated along the cut segment.
  auto z = polygon({{{5, 5}, {5, 15}, {8, 15}, {8, 5}}});
  z->add_attribute(Vertex_description::enum_z);
  const double zs[] = {0, 10, 10, 0};
  for (int i = 0; i < 4; ++i)
    z->set_attribute(Vertex_description::enum_z, i, 0, zs[i]);
  out = std::static_pointer_cast<Polygon>(clip(z, extent));
  int cut_points = 0;
  for (int i = 0; i < out->get_point_count(); ++i) {
    if (out->get_xy(i).y == 10) {
      ++cut_points;
      EXPECT_DOUBLE_EQ(out->get_attribute_as_dbl(Vertex_description::enum_z, i, 0), 5.0);
    }
  }
  EXPECT_EQ(cut_points, 2);
}

// The rings of a clip come in the order of the records that kept them, then
// those walked anew from the extent; an exterior ring whose first vertex
// was cut away came after its holes, or under the record of a hole it took
// in, and writers grouping each hole with the exterior ring before it wrote
// such a hole as a polygon of its own. Each hole now follows the exterior
// ring that holds it; rings already so ordered keep their order.
TEST(Clipper, holes_follow_the_exterior_ring_that_holds_them)
{
  struct Case {
    const char* name;
    std::vector<std::vector<Point_2D>> rings;
    Envelope_2D extent;
    std::vector<double> ring_areas; // signed, in the clip's order
  };
  // Two legs standing on the bottom side, the bar across their tops above
  // the extent; the ring starts at the foot of the left leg.
  const std::vector<Point_2D> arch = {{1, 5}, {1, 14}, {9, 14}, {9, 5},
                                      {7, 5}, {7, 12}, {3, 12}, {3, 5}};
  // Starts inside and ends below the line y = 1.
  const std::vector<Point_2D> notch = {{7, 2}, {6, 2}, {6, 0.5}, {7, 0.5}};
  const Case cases[] = {
      {"every side cut off", {cw(0, 0, 10, 10), ccw(4, 4, 6, 6)}, {2, 2, 8, 8}, {36, -4}},
      {"hole in the leg walked anew", {arch, ccw(7.5, 6, 8.5, 7)}, {0, 0, 10, 10}, {10, 10, -1}},
      {"hole in the leg that kept the start",
       {arch, ccw(1.5, 6, 2.5, 7)},
       {0, 0, 10, 10},
       {10, -1, 10}},
      {"a hole across a side takes the exterior in",
       {cw(0, 0, 10, 10), ccw(2, 4, 3, 5), notch},
       {-1, 1, 11, 11},
       {89, -1}},
      {"an island in a lake",
       {cw(0, 0, 20, 20), ccw(4, 4, 16, 16), cw(6, 6, 14, 14), ccw(9, 9, 11, 11)},
       {2, 2, 18, 18},
       {64, -4, 256, -144}},
  };
  const auto to_wkt = Operator_export_to_WKT::local();
  const auto from_wkt = Operator_import_from_WKT::local();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = std::static_pointer_cast<Polygon>(clip(polygon(c.rings), c.extent));
    std::vector<double> areas;
    for (int r = 0; r < out->get_path_count(); ++r)
      areas.push_back(out->calculate_ring_area_2D(r));
    EXPECT_EQ(areas, c.ring_areas);
    // Written and read back, each hole stays a hole.
    const auto back =
        from_wkt->execute(0, Geom::enum_unknown, to_wkt->execute(0, *out, nullptr), nullptr);
    EXPECT_EQ(back->calculate_area_2D(), out->calculate_area_2D());
  }
}

// An accelerated polygon's raster answers for extents wholly inside or
// outside it: the extent itself as the one ring, or nothing; the answers
// agree with clipping the same polygon without the raster.
TEST(Clipper, raster_of_an_accelerated_polygon_answers_first)
{
  std::vector<Point_2D> circle;
  for (int i = 0; i < 2000; ++i) {
    const double a = -2 * M_PI * i / 2000; // clockwise: an outer ring
    circle.push_back(Point_2D(100 * std::cos(a), 100 * std::sin(a)));
  }
  auto plain = polygon({circle, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}});
  auto accelerated = std::static_pointer_cast<Polygon>(std::shared_ptr<Geom>(plain->clone()));
  ASSERT_TRUE(
      Operator_intersects::local()->accelerate_geometry(*accelerated, nullptr, Acceleration_high));

  const struct {
    Envelope_2D extent;
    int points; // of the accelerated result; -1: not checked
  } cases[] = {
      {Envelope_2D(40, 40, 50, 50), 4}, // inside the ring, away from the hole
      {Envelope_2D(-5, -5, 5, 5), 0},   // inside the hole
      {Envelope_2D(-60, 20, -50, 30), 4}, {Envelope_2D(5, -5, 30, 5), -1}, // across the hole's edge
      {Envelope_2D(90, -5, 120, 5), -1},                                   // across the outer ring
  };
  for (const auto& c : cases) {
    auto a = std::static_pointer_cast<Polygon>(clip(accelerated, c.extent));
    auto p = std::static_pointer_cast<Polygon>(clip(plain, c.extent));
    EXPECT_NEAR(a->calculate_area_2D(), p->calculate_area_2D(), 1e-9)
        << c.extent.xmin << " " << c.extent.ymin;
    if (c.points >= 0) {
      EXPECT_EQ(a->get_point_count(), c.points);
    }
    if (c.points == 4) {
      Envelope_2D box;
      a->query_envelope(box);
      EXPECT_TRUE(box.equals(c.extent));
      EXPECT_DOUBLE_EQ(a->calculate_area_2D(), c.extent.get_width() * c.extent.get_height());
    }
    expect_inside(*a, c.extent);
  }
}

TEST(Clipper, densified_boundary_stretches)
{
  // The stretches along the extent only; the diagonal cut by nothing stays.
  struct Case {
    double length; // of the bottom side inside the ring
    double densify;
    int pieces;
  };
  const std::vector<Case> cases = {{3, 1, 3},  {3.5, 1, 4},          {3, 0, 1},
                                   {3, -1, 1}, {3, std::nan(""), 1}, {10000, 1e-3, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " by " << c.densify);
    // A rectangle reaching below ymin: its bottom is collapsed onto the
    // bottom side, the only stretch along the extent.
    const double w = c.length;
    auto box = polygon({{{0, -1}, {0, 5}, {w, 5}, {w, -1}}});
    const Envelope_2D extent(-1, 0, w + 1, 10);
    auto out = std::static_pointer_cast<Polygon>(Clipper::clip(box, extent, 0.0, c.densify));
    ASSERT_EQ(out->get_path_count(), 1);
    int on_bottom = 0;
    for (int i = 0; i < out->get_point_count(); ++i)
      on_bottom += out->get_xy(i).y == 0 ? 1 : 0;
    EXPECT_EQ(on_bottom, c.pieces + 1);
    EXPECT_EQ(out->get_point_count(), 4 + c.pieces - 1);
    EXPECT_NEAR(out->calculate_area_2D(), 5 * w, 1e-9 * w);
  }
}

#if GAVLIN_HAVE_GEOS
namespace {

GEOSGeometry* to_geos(GEOSContextHandle_t h, const Multi_path& g)
{
  const bool area = g.get_geometry_type() == Geom::enum_polygon;
  std::vector<GEOSGeometry*> parts;
  for (int p = 0; p < g.get_path_count(); ++p) {
    const int s = g.get_path_start(p), e = g.get_path_end(p);
    const int n = e - s + (area ? 1 : 0);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
    for (int i = 0; i < n; ++i) {
      const Point_2D q = g.get_xy(s + (i % (e - s)));
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), q.x, q.y);
    }
    parts.push_back(
        area ? GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0)
             : GEOSGeom_createLineString_r(h, seq));
  }
  if (!area)
    return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(),
                                       static_cast<unsigned>(parts.size()));
  // Rings of a polygon by the even-odd rule: their symmetric difference.
  GEOSGeometry* acc = parts.empty() ? GEOSGeom_createEmptyPolygon_r(h) : parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    GEOSGeometry* next = acc != nullptr ? GEOSSymDifference_r(h, acc, parts[i]) : nullptr;
    GEOSGeom_destroy_r(h, acc);
    GEOSGeom_destroy_r(h, parts[i]);
    acc = next; // null once GEOS refuses a ring that crosses another
  }
  return acc;
}

// A random ring: a star around the origin with vertices on the integer grid,
// clockwise as exterior rings are, or counter-clockwise for a hole.
std::vector<Point_2D> star(std::mt19937& rng, int n, double rmin, double rmax, bool hole)
{
  std::uniform_real_distribution<double> radius(rmin, rmax);
  const double cx = 0, cy = 0;
  std::vector<Point_2D> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2 : -2) * 3.141592653589793 * i / n;
    ring.emplace_back(std::round(cx + radius(rng) * std::cos(a)),
                      std::round(cy + radius(rng) * std::sin(a)));
  }
  return ring;
}

// Three vertices in a row on one line: a spike or a redundant vertex, which
// GEOS's overlay drops and this clipper keeps, so the rings are not compared.
bool has_collinear_vertices(const std::vector<Point_2D>& ring)
{
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point_2D a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) == 0)
      return true;
  }
  return false;
}

// The holes of a polygon that the exterior ring before them does not hold,
// as GEOS judges a ring held; writers group each hole with that ring.
int misplaced_holes(GEOSContextHandle_t h, const Polygon& g)
{
  auto ring_polygon = [&](int p) {
    const int s = g.get_path_start(p), n = g.get_path_size(p);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n + 1), 2);
    for (int i = 0; i <= n; ++i) {
      const Point_2D q = g.get_xy(s + i % n);
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), q.x, q.y);
    }
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  };
  int misplaced = 0;
  GEOSGeometry* exterior = nullptr;
  for (int p = 0; p < g.get_path_count(); ++p) {
    GEOSGeometry* ring = ring_polygon(p);
    if (g.calculate_ring_area_2D(p) > 0) {
      if (exterior != nullptr)
        GEOSGeom_destroy_r(h, exterior);
      exterior = ring;
      continue;
    }
    misplaced += exterior == nullptr || GEOSCovers_r(h, exterior, ring) != 1 ? 1 : 0;
    GEOSGeom_destroy_r(h, ring);
  }
  if (exterior != nullptr)
    GEOSGeom_destroy_r(h, exterior);
  return misplaced;
}

GEOSGeometry* rectangle(GEOSContextHandle_t h, const Envelope_2D& e)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
  const double xs[] = {e.xmin, e.xmin, e.xmax, e.xmax, e.xmin},
               ys[] = {e.ymin, e.ymax, e.ymax, e.ymin, e.ymin};
  for (unsigned i = 0; i < 5; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, xs[i], ys[i]);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

} // namespace

// Random stars, some with a smaller star as a hole, clipped to random
// rectangles. Every clip has the area of GEOS's overlay of the polygon with
// the rectangle. Rectangles on the half-integer grid meet no vertex of the
// polygon: there the result must also be valid for GEOS and agree with its
// rectangle clip. (On the integer grid a vertex on a side may leave a ring
// touching itself there, which GEOS calls invalid, and GEOS's rectangle clip
// goes wrong for a vertex on a corner.)
TEST(Clipper, polygon_clips_match_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(46);
  std::uniform_int_distribution<int> corner(-60, 60), size(1, 120), count(5, 40);
  int nonempty = 0, off_grid = 0;
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<std::vector<Point_2D>> rings = {star(rng, count(rng), 30, 90, false)};
    if (trial % 3 == 1)
      rings.push_back(star(rng, count(rng), 6, 24, true));
    if (has_collinear_vertices(rings[0]) || has_collinear_vertices(rings.back()))
      continue;
    auto g = polygon(rings);
    const Geos_geometry in{h, to_geos(h, *g)};
    if (in.g == nullptr || GEOSisValid_r(h, in.g) != 1)
      continue; // a star whose rounding made it touch or cross itself
    const double shift = trial % 2 ? 0.5 : 0.0;
    const double x0 = corner(rng) + shift, y0 = corner(rng) + shift;
    const Envelope_2D extent(x0, y0, x0 + size(rng), y0 + size(rng));
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    auto out = std::static_pointer_cast<Polygon>(clip(g, extent));
    const Geos_geometry box{h, rectangle(h, extent)};
    const Geos_geometry overlay{h, GEOSIntersection_r(h, in.g, box.g)};
    double expected_area = 0;
    GEOSArea_r(h, overlay.g, &expected_area);
    EXPECT_NEAR(out->calculate_area_2D(), expected_area, 1e-9 * (1 + expected_area));
    if (out->is_empty())
      continue;
    ++nonempty;
    expect_inside(*out, extent);
    for (int r = 0; r < out->get_path_count(); ++r)
      EXPECT_GE(out->get_path_size(r), 3);
    EXPECT_EQ(misplaced_holes(h, *out), 0);
    if (shift == 0.0)
      continue;
    ++off_grid;
    const Geos_geometry clipped{
        h, GEOSClipByRect_r(h, in.g, extent.xmin, extent.ymin, extent.xmax, extent.ymax)};
    double clipped_area = 0;
    GEOSArea_r(h, clipped.g, &clipped_area);
    EXPECT_NEAR(out->calculate_area_2D(), clipped_area, 1e-9 * (1 + clipped_area));
    // Separate rings sharing no stretch of the boundary: GEOS reads them as
    // a valid polygon.
    const Geos_geometry result{h, to_geos(h, *out)};
    ASSERT_NE(result.g, nullptr);
    EXPECT_EQ(GEOSisValid_r(h, result.g), 1);
  }
  EXPECT_GT(nonempty, 200);
  EXPECT_GT(off_grid, 100);
}

TEST(Clipper, polyline_clips_match_geos)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-20, 20);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Point_2D> path;
    for (int i = 0; i < 12; ++i)
      path.emplace_back(coord(rng), coord(rng));
    auto g = polyline({path});
    const Envelope_2D extent(-8, -5, 9, 11);
    auto out = std::static_pointer_cast<Polyline>(clip(g, extent));
    const Geos_geometry in{h, to_geos(h, *g)};
    const Geos_geometry expected{
        h, GEOSClipByRect_r(h, in.g, extent.xmin, extent.ymin, extent.xmax, extent.ymax)};
    double expected_length = 0;
    GEOSLength_r(h, expected.g, &expected_length);
    EXPECT_NEAR(out->calculate_length_2D(), expected_length, 1e-9 * (1 + expected_length)) << trial;
    expect_inside(*out, extent);
  }
}
// Long random walks cross the extent's sides many times, with long
// stretches inside and outside that run across the blocks the positions are
// stored in (16,384 vertices each); a closed path's last segment comes back
// to its first vertex.
TEST(Clipper, long_walks_match_geos_across_storage_blocks)
{
  Geos_context context;
  GEOSContextHandle_t h = context.h;
  std::mt19937 rng(11);
  std::normal_distribution<double> step(0, 0.7);
  auto walk = [&](int n) {
    std::vector<Point_2D> w;
    Point_2D q(0, 0);
    // Reflected at the walls of a box about three times the extent's size.
    auto reflect = [](double v) { return v > 30 ? 60 - v : v < -30 ? -60 - v : v; };
    for (int i = 0; i < n; ++i) {
      q = Point_2D(reflect(q.x + step(rng)), reflect(q.y + step(rng)));
      w.push_back(q);
    }
    return w;
  };
  const Envelope_2D extent(-10, -8, 12, 9);
  auto g = std::make_shared<Polyline>();
  for (int n : {40000, 3, 17000})
    g->add_path(walk(n).data(), n, true);
  auto out = std::static_pointer_cast<Polyline>(clip(g, extent));
  const Geos_geometry in{h, to_geos(h, *g)};
  const Geos_geometry expected{
      h, GEOSClipByRect_r(h, in.g, extent.xmin, extent.ymin, extent.xmax, extent.ymax)};
  double expected_length = 0;
  GEOSLength_r(h, expected.g, &expected_length);
  ASSERT_GT(GEOSGetNumGeometries_r(h, expected.g), 100);
  EXPECT_EQ(out->get_path_count(), GEOSGetNumGeometries_r(h, expected.g));
  EXPECT_NEAR(out->calculate_length_2D(), expected_length, 1e-9 * expected_length);
  expect_inside(*out, extent);

  // Closed, the path gains the segment back to its start: the same clip as
  // the open path with its first vertex repeated at the end.
  std::vector<Point_2D> ring = walk(30000);
  auto closed = std::make_shared<Polyline>();
  closed->add_path(ring.data(), static_cast<int>(ring.size()), true);
  closed->close_all_paths();
  ring.push_back(ring.front());
  auto opened = polyline({ring});
  EXPECT_EQ(clip(closed, extent)->calculate_length_2D(),
            clip(opened, extent)->calculate_length_2D());
  EXPECT_EQ(std::static_pointer_cast<Polyline>(clip(closed, extent))->get_point_count(),
            std::static_pointer_cast<Polyline>(clip(opened, extent))->get_point_count());
}
#else
TEST(Clipper, geos_oracle)
{
  GTEST_SKIP() << "GEOS not found: the clips are not compared with GEOS";
}
#endif
