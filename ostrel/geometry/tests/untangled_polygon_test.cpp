// The OGC simplify of small polygons that are simple already answers a
// copy instead of running the graph: that copy must be the graph's own
// answer byte for byte (WKB, ring roles, fill rule, simplicity mark), and
// everything the graph would change must be left to the graph. Hand-made
// rings probe each reason to refuse; random rings, many of them within a few
// tolerances of each other, probe the margins.
#include "operators/operator_wkb_local.h"
#include "overlay/topological_operations.h"
#include "overlay/untangled_polygon.h"

#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/byte_buffer.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/simple_polygon_wkb.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include "polygon_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Ring = std::vector<Point_2D>;

namespace {

std::string wkb_of(const Geometry& g)
{
  const auto buffer = Operator_export_to_WKB::local()->execute(0, g, nullptr);
  return std::string(buffer->data(), static_cast<std::size_t>(buffer->size()));
}

// The record in a buffer of either byte order.
std::string wkb_of(const Geometry& g, bool native)
{
  Byte_buffer buffer(Operator_export_to_WKB::local()->execute(0, g, nullptr, nullptr));
  buffer.set_byte_order(native);
  Operator_export_to_WKB::local()->execute(0, g, &buffer, nullptr);
  return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// The record written from the layout, without the copy.
std::string layout_wkb_of(const Polygon& p, double tolerance, bool native)
{
  Untangled_layout layout;
  if (!untangled_polygon_layout(p, tolerance, layout))
    return "declined";
  Byte_buffer buffer(write_untangled_polygon_WKB(layout, nullptr));
  buffer.set_byte_order(native);
  write_untangled_polygon_WKB(layout, &buffer);
  return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

std::shared_ptr<Geometry> through_graph(const std::shared_ptr<Polygon>& p, double tolerance)
{
  return Topological_operations::simplify_OGC(p, tolerance, false, nullptr);
}

// Everything a caller can see of the two answers.
void expect_same_answer(const Polygon& copy, const Geometry& graph, double tolerance,
                        const std::string& name)
{
  SCOPED_TRACE(name);
  ASSERT_EQ(graph.get_geometry_type(), Geometry::enum_polygon);
  const auto& answer = static_cast<const Polygon&>(graph);
  EXPECT_EQ(wkb_of(copy), wkb_of(answer));
  EXPECT_EQ(copy.get_description()->get_attribute_count(),
            answer.get_description()->get_attribute_count());
  EXPECT_EQ(copy.get_fill_rule(), answer.get_fill_rule());
  ASSERT_EQ(copy.get_path_count(), answer.get_path_count());
  const auto& a = static_cast<const Multi_path_impl&>(*copy.get_impl_());
  const auto& b = static_cast<const Multi_path_impl&>(*answer.get_impl_());
  for (int p = 0; p < copy.get_path_count(); ++p)
    EXPECT_EQ(a.is_exterior_ring(p), b.is_exterior_ring(p)) << "ring " << p;
  double stored_a = 0, stored_b = 0;
  EXPECT_EQ(a.get_is_simple(tolerance, stored_a), b.get_is_simple(tolerance, stored_b));
  EXPECT_EQ(stored_a, stored_b);
}

// The record written straight from the layout of a polygon of x and y is
// the graph's answer's record, in both byte orders.
void expect_same_record(const Polygon& p, const Geometry& graph, double tolerance,
                        const std::string& name)
{
  SCOPED_TRACE(name);
  for (bool native : {true, false})
    EXPECT_EQ(layout_wkb_of(p, tolerance, native), wkb_of(graph, native)) << "native " << native;
}

struct Case {
  const char* name;
  std::vector<Ring> rings;
  bool copied;
};

Ring star(double cx, double cy, const std::vector<double>& radii, bool clockwise,
          double phase = 0.3)
{
  Ring r;
  const int n = static_cast<int>(radii.size());
  for (int i = 0; i < n; ++i) {
    const double a = phase + (clockwise ? -1 : 1) * 2 * M_PI * i / n;
    r.push_back({cx + radii[static_cast<std::size_t>(i)] * std::cos(a),
                 cy + radii[static_cast<std::size_t>(i)] * std::sin(a)});
  }
  return r;
}

// Small exterior rings side by side.
std::vector<Ring> squares(int count)
{
  std::vector<Ring> rings;
  for (int i = 0; i < count; ++i)
    rings.push_back(cw(2.0 * i, 0, 2.0 * i + 1, 1));
  return rings;
}

} // namespace

TEST(Untangled_polygon, copies_only_what_the_graph_leaves_as_it_is)
{
  const double tol = 1e-3;
  const Ring outline = {{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}, {6, -2}};
  const Ring hole = {{2, 2}, {3, 2}, {3, 3}};
  const std::vector<Case> cases = {
      {"exterior with a hole", {outline, hole}, true},
      {"square", {cw(0, 0, 1, 1)}, true},
      {"vertex in the middle of a side", {{{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}}, true},
      {"two holes", {cw(0, 0, 10, 10), ccw(1, 1, 2, 2), ccw(5, 5, 6, 8)}, true},
      {"two holes, the upper first", {cw(0, 0, 10, 10), ccw(5, 5, 6, 8), ccw(1, 1, 2, 2)}, true},
      {"hole before its exterior ring", {ccw(1, 1, 2, 2), cw(0, 0, 10, 10)}, true},
      {"hole after the next exterior ring",
       {cw(0, 0, 10, 10), cw(20, 0, 30, 10), ccw(1, 1, 2, 2)},
       true},
      {"island in a hole", {cw(0, 0, 10, 10), ccw(1, 1, 9, 9), cw(2, 2, 3, 3)}, true},
      {"two exterior rings apart", {cw(0, 0, 1, 1), cw(3, 0, 4, 1)}, true},
      {"vertex five tolerances from a side",
       {{{0, 0}, {0, 10}, {5, 5 * tol}, {10, 10}, {10, 0}}},
       true},
      {"counterclockwise exterior ring", {ccw(0, 0, 1, 1)}, false},
      {"clockwise hole", {cw(0, 0, 10, 10), cw(1, 1, 2, 2)}, false},
      {"hole outside every exterior ring", {cw(0, 0, 1, 1), ccw(3, 0, 4, 1)}, false},
      {"bow tie", {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}, false},
      {"ring touching itself",
       {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {5, 5}, {4, 0}}},
       false},
      {"spike", {{{0, 0}, {0, 10}, {5, 10}, {5, 15}, {5, 10}, {10, 10}, {10, 0}}}, false},
      {"repeated vertex", {{{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}}, false},
      {"vertices closer than the tolerance",
       {{{0, 0}, {0, 10}, {0.5 * tol, 10}, {10, 10}, {10, 0}}},
       false},
      {"vertex two tolerances from a side",
       {{{0, 0}, {0, 10}, {5, 2 * tol}, {10, 10}, {10, 0}}},
       false},
      {"hole touching its exterior ring", {cw(0, 0, 10, 10), {{0, 5}, {2, 4}, {2, 6}}}, false},
      {"overlapping squares", {cw(0, 0, 2, 2), cw(1, 1, 3, 3)}, false},
      {"ring of two vertices", {cw(0, 0, 1, 1), {{5, 5}, {6, 6}}}, false},
      {"ring of more vertices than the check takes",
       {star(0, 0, std::vector<double>(untangled_polygon_vertex_limit + 1, 1.0), true)},
       false},
      {"more rings than the check takes", squares(untangled_polygon_ring_limit + 1), false},
      {"as many rings as the check takes", squares(untangled_polygon_ring_limit), true},
  };
  for (const Case& c : cases) {
    const auto p = polygon(c.rings);
    const auto copy = untangled_polygon_copy(*p, tol);
    EXPECT_EQ(copy != nullptr, c.copied) << c.name;
    if (copy) {
      const auto graph = through_graph(p, tol);
      expect_same_answer(*copy, *graph, tol, c.name);
      expect_same_record(*p, *graph, tol, c.name);
    }
  }
}

// z rides along with its vertex; the graph keeps it as it was.
TEST(Untangled_polygon, keeps_z_as_the_graph_does)
{
  const auto p = polygon({cw(0, 0, 10, 10), ccw(2, 2, 4, 4)});
  p->add_attribute(Vertex_description::enum_z);
  for (int i = 0; i < p->get_point_count(); ++i)
    p->set_attribute(Vertex_description::enum_z, i, 0, 100.0 + i);
  const auto copy = untangled_polygon_copy(*p, 1e-6);
  ASSERT_TRUE(copy);
  expect_same_answer(*copy, *through_graph(p, 1e-6), 1e-6, "with z");
}

// Star-shaped rings of either orientation with holes anywhere near them,
// on a coarse grid now and then (so that vertices coincide and sides
// overlap), at tolerances from far below to about the size of the gaps.
struct Random_polygons {
  unsigned seed;
  int count;
  int max_exteriors;
  int exterior_vertices, more_exterior_vertices; // 3 + up to 8 and the like
  int hole_vertices, more_hole_vertices;
};

struct Compared {
  int copied = 0, refused = 0;
  int copied_over_64 = 0; // copies of more than 64 vertices
};

// Every polygon the copy is made for, compared with the graph's answer.
Compared compare_with_the_graph(const Random_polygons& kind)
{
  std::mt19937 random(kind.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double tolerances[] = {1e-9, 1e-4, 3e-3, 2e-2};
  Compared counts;
  for (int i = 0; i < kind.count; ++i) {
    const double tol = tolerances[i % 4];
    const bool grid = i % 5 == 0;
    auto radii = [&](int n, double low, double high) {
      std::vector<double> r;
      for (int k = 0; k < n; ++k)
        r.push_back(low + (high - low) * unit(random));
      return r;
    };
    auto snapped = [&](Ring r) {
      if (grid)
        for (Point_2D& q : r)
          q = Point_2D(std::round(q.x * 4) / 4, std::round(q.y * 4) / 4);
      return r;
    };
    std::vector<Ring> rings;
    const int exteriors = 1 + static_cast<int>(unit(random) * kind.max_exteriors);
    for (int e = 0; e < exteriors; ++e) {
      const double cx = 3.0 * e + 0.2 * unit(random), cy = 0.2 * unit(random);
      const bool exterior_cw = unit(random) < 0.85;
      const int n =
          kind.exterior_vertices + static_cast<int>(unit(random) * kind.more_exterior_vertices);
      rings.push_back(snapped(star(cx, cy, radii(n, 0.6, 1.4), exterior_cw, unit(random))));
      const int holes = static_cast<int>(unit(random) * 3);
      for (int h = 0; h < holes; ++h) {
        const double hx = cx + 0.8 * (unit(random) - 0.5), hy = cy + 0.8 * (unit(random) - 0.5);
        const bool hole_ccw = unit(random) < 0.85;
        const int m = kind.hole_vertices + static_cast<int>(unit(random) * kind.more_hole_vertices);
        Ring ring = snapped(star(hx, hy, radii(m, 0.02, 0.3), !hole_ccw, unit(random)));
        // Now and then a hole goes first, or a vertex moves to within a few
        // tolerances of a side.
        if (unit(random) < 0.2)
          rings.insert(rings.begin(), ring);
        else
          rings.push_back(ring);
      }
    }
    if (i % 7 == 0) {
      Ring& r = rings.front();
      const Point_2D a = r[0], b = r[1];
      const double gap = tol * (1.0 + 6.0 * unit(random));
      const Point_2D along = (a + b) * 0.5;
      Point_2D n(b.y - a.y, a.x - b.x);
      n = n * (gap / n.length());
      r.insert(r.begin() + 1, along + (unit(random) < 0.5 ? n : n * -1.0));
    }
    const auto p = polygon(rings);
    const auto copy = untangled_polygon_copy(*p, tol);
    if (!copy) {
      ++counts.refused;
      continue;
    }
    ++counts.copied;
    counts.copied_over_64 += p->get_point_count() > 64;
    const auto graph = through_graph(p, tol);
    expect_same_answer(*copy, *graph, tol, "random polygon " + std::to_string(i));
    expect_same_record(*p, *graph, tol, "random polygon " + std::to_string(i));
    if (::testing::Test::HasFailure())
      break;
  }
  return counts;
}

TEST(Untangled_polygon, matches_the_graph_on_random_rings)
{
  const auto counts = compare_with_the_graph({20261229, 4000, 2, 3, 8, 3, 4});
  // Both ways must be well exercised for the comparison to mean anything.
  EXPECT_GT(counts.copied, 800);
  EXPECT_GT(counts.refused, 800);
}

// Rings of twenty to 130 vertices, up to the most the check takes and past
// it. Run once over 20,000 polygons of this kind and 20,000 with two
// exterior rings of 30 to 64 vertices and holes of up to twelve: all
// 14,846 copies matched.
TEST(Untangled_polygon, matches_the_graph_on_long_random_rings)
{
  const auto counts = compare_with_the_graph({20261230, 2000, 1, 20, 111, 3, 6});
  EXPECT_GT(counts.copied_over_64, 300);
  EXPECT_GT(counts.refused, 300);
}

// The operator takes the short way with its own tolerance, and its answer
// is the graph's.
TEST(Untangled_polygon, the_OGC_simplify_answers_the_copy)
{
  const auto p =
      polygon({{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}, {6, -2}}, {{2, 2}, {3, 2}, {3, 3}}});
  const auto sr = Spatial_reference::create(4326);
  const double tol = Internal_utils::calculate_tolerance_from_geometry(sr, *p, false);
  const auto answer = Operator_simplify_OGC::local()->execute(p, sr, false, nullptr);
  ASSERT_NE(answer, p);
  ASSERT_EQ(answer->get_geometry_type(), Geometry::enum_polygon);
  expect_same_answer(static_cast<const Polygon&>(*answer), *through_graph(p, tol), tol, "operator");
}

// The public writer answers for exactly the polygons the simplify would
// only rearrange, and then with the bytes the simplify and the WKB writer
// give together; its envelope is the simplified polygon's, bit for bit.
TEST(Untangled_polygon, the_public_writer_gives_the_simplified_record)
{
  const auto sr = Spatial_reference::create(4326);
  const auto with_z = polygon({cw(0, 0, 10, 10)});
  with_z->add_attribute(Vertex_description::enum_z);
  auto line = std::make_shared<Polyline>();
  line->start_path(0, 0);
  line->line_to(1, 1);
  struct Writer_case {
    const char* name;
    std::shared_ptr<Geometry> geometry;
    bool written;
  };
  const std::vector<Writer_case> cases = {
      {"exterior with a hole",
       polygon({{{0, 0}, {0, 10}, {5, 12}, {10, 10}, {10, 0}, {6, -2}}, {{2, 2}, {3, 2}, {3, 3}}}),
       true},
      {"hole first, two exterior rings",
       polygon({ccw(1, 1, 2, 2), cw(0, 0, 10, 10), cw(20, 0, 30, 5)}), true},
      {"island in a hole", polygon({cw(0, 0, 10, 10), ccw(1, 1, 9, 9), cw(2, 2, 3, 3)}), true},
      {"ring from a vertex other than its lowest", polygon({{{10, 10}, {10, 0}, {0, 0}, {0, 10}}}),
       true},
      // The copy meets -0 before 0 on the x axis, the polygon 0 before -0.
      {"zeros of both signs", polygon({{{0, 10}, {10, 10}, {10, 0}, {-0.0, 0}}}), false},
      {"bow tie", polygon({{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}), false},
      {"counterclockwise exterior ring", polygon({ccw(0, 0, 1, 1)}), false},
      {"with z", with_z, false},
      {"too many vertices",
       polygon({star(0, 0, std::vector<double>(untangled_polygon_vertex_limit + 1, 1.0), true)}),
       false},
      {"empty polygon", std::make_shared<Polygon>(), false},
      {"polyline", line, false},
  };
  Simple_polygon_WKB writer;
  for (const Writer_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(writer.prepare(*c.geometry, sr), c.written);
    if (!c.written)
      continue;
    const auto simple = Operator_simplify_OGC::local()->execute(c.geometry, sr, false, nullptr);
    for (bool native : {true, false}) {
      Byte_buffer buffer(writer.size());
      buffer.set_byte_order(native);
      writer.write(buffer);
      EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(buffer.size())),
                wkb_of(*simple, native));
    }
    Envelope_2D ours, theirs;
    c.geometry->query_envelope(ours);
    simple->query_envelope(theirs);
    EXPECT_EQ(0, std::memcmp(&ours, &theirs, sizeof ours));
  }
  // Declined last: nothing to write, and a buffer too small is refused.
  Byte_buffer buffer(8);
  EXPECT_THROW(writer.write(buffer), Wexo_ostrel::Common::Invalid_call_exception);
  ASSERT_TRUE(writer.prepare(*polygon({cw(0, 0, 1, 1)}), sr));
  EXPECT_THROW(writer.write(buffer), Buffer_is_too_small_exception);
}
