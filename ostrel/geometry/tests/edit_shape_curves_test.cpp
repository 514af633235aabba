// Edit shape with curves: curves copied in and written back, kept right by
// splits, removals, moved vertices and reversal, and refused by the code
// that only handles straight segments.
#include "topology/clusterer.h"
#include "topology/crack_and_cluster.h"
#include "topology/cracker.h"
#include "topology/edit_shape.h"
#include "topology/plane_sweep_cracker_helper.h"
#include "topology/topo_graph.h"

#include "curved_rings.h"
#include "polygon_rings.h"
#include "thrown_message.h"

#include "common/exception.h"
#include "geometry/line.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double pi_value = 3.14159265358979323846;

// The segments of every path, curves and lines alike, in path order.
std::vector<std::shared_ptr<Segment>> segments_of(const Multi_path& mp)
{
  std::vector<std::shared_ptr<Segment>> out;
  Multi_path::Segment_iterator it = mp.query_segment_iterator();
  while (it.next_path())
    while (it.has_next_segment())
      out.emplace_back(static_cast<Segment*>(it.next_segment()->clone().release()));
  return out;
}

void expect_same_segments(const Multi_path& a, const Multi_path& b)
{
  const auto sa = segments_of(a), sb = segments_of(b);
  ASSERT_EQ(sa.size(), sb.size());
  for (std::size_t i = 0; i < sa.size(); ++i)
    EXPECT_TRUE(sa[i]->equals(*sb[i])) << "segment " << i;
}

// Points along the curve stored for v, at fractions s of it.
Point_2D at(const Edit_shape& shape, int v, double s)
{
  Point_2D p;
  shape.get_segment(v)->query_coord_2D(s, p);
  return p;
}

std::shared_ptr<Polyline> line_arc_bezier()
{
  auto p = std::make_shared<Polyline>();
  p->add_segment(Line(Point_2D(-3, 0), Point_2D(0, 0)), true);
  p->add_segment(Elliptic_arc(Point_2D(0, 0), Point_2D(4, 0), Point_2D(2, 2)), false);
  p->add_segment(Cubic_bezier(Point_2D(4, 0), Point_2D(5, -2), Point_2D(7, -2), Point_2D(8, 0)),
                 false);
  p->add_segment(Line(Point_2D(8, 0), Point_2D(9, 1)), false);
  return p;
}

} // namespace

TEST(Edit_shape_curves, geometries_come_back_with_their_curves)
{
  auto two_rings = std::make_shared<Polygon>();
  add_circle(*two_rings, {0, 0}, 10);
  add_circle(*two_rings, {0, 0}, 4, false);
  auto mixed = arch_polygon();
  mixed->start_path(10, 0);
  mixed->line_to(10, 5);
  mixed->line_to(15, 5);
  mixed->line_to(15, 0);
  struct Case {
    const char* name;
    std::shared_ptr<Multi_path> geometry;
  } cases[] = {
      {"circle of four arcs, the closing one included", circle_polygon(10)},
      {"circle with a hole of arcs", two_rings},
      {"arch and a straight ring", mixed},
      {"open path of lines, an arc and a Bezier", line_arc_bezier()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    const int straight = shape.add_geometry(*polygon({cw(0, 0, 1, 1)}));
    const int g = shape.add_geometry(*c.geometry);
    EXPECT_EQ(shape.get_point_count(g), c.geometry->get_point_count());
    auto back = std::static_pointer_cast<Multi_path>(shape.get_geometry(g));
    expect_same_segments(*back, *c.geometry);
    EXPECT_NEAR(back->calculate_area_2D(), c.geometry->calculate_area_2D(), 1e-12);
    EXPECT_NEAR(back->calculate_length_2D(), c.geometry->calculate_length_2D(), 1e-12);
    // Ring areas of the shape itself follow the curves.
    const auto& source = static_cast<const Multi_path_impl&>(*c.geometry->get_impl_());
    int i = 0;
    for (int p = shape.get_first_path(g); p != -1; p = shape.get_next_path(p), ++i)
      if (shape.is_closed_path(p)) {
        EXPECT_NEAR(shape.get_ring_area(p), source.calculate_ring_area_2D(i), 1e-12);
      }
    EXPECT_FALSE(std::static_pointer_cast<Multi_path>(shape.get_geometry(straight))
                     ->has_non_linear_segments());
  }
  Edit_shape shape;
  const int g = shape.add_geometry(*circle_polygon(10));
  EXPECT_NEAR(shape.get_ring_area(shape.get_first_path(g)), pi_value * 100, 1e-10);
  EXPECT_NEAR(shape.calculate_sub_length_2D(shape.get_first_path(g),
                                            shape.get_first_vertex(shape.get_first_path(g)),
                                            shape.get_last_vertex(shape.get_first_path(g))),
              0.75 * 2 * pi_value * 10, 1e-10);
}

// The pieces of a split curve meet at the new vertices and run along the
// original: each piece at s is the original at the matching parameter.
TEST(Edit_shape_curves, split_curve_pieces_cover_the_original)
{
  struct Case {
    const char* name;
    int vertex; // of line_arc_bezier
    std::vector<double> t;
    int inserted;
  } cases[] = {
      {"arc at one parameter", 1, {0.5}, 1},
      {"arc at three, the ends ignored", 1, {0, 0.2, 0.5, 0.9, 1}, 3},
      {"Bezier at two", 2, {0.25, 0.75}, 2},
  };
  const auto source = line_arc_bezier();
  Segment_buffer buffer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    const int g = shape.add_geometry(*source);
    int v = shape.get_first_vertex(shape.get_first_path(g));
    for (int i = 0; i < c.vertex; ++i)
      v = shape.get_next_vertex(v);
    const std::unique_ptr<Geometry::Geometry> whole =
        source->get_segment(c.vertex, buffer, false)->clone();
    const Segment& original = static_cast<const Segment&>(*whole);
    const int end = shape.get_next_vertex(v);
    EXPECT_EQ(shape.split_segment(v, c.t.data(), static_cast<int>(c.t.size())), c.inserted);
    std::vector<double> bounds = {0};
    for (double t : c.t)
      if (t > 0 && t < 1)
        bounds.push_back(t);
    bounds.push_back(1);
    double length = 0;
    int w = v;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i, w = shape.get_next_vertex(w)) {
      ASSERT_NE(shape.get_segment(w), nullptr);
      EXPECT_EQ(shape.get_segment(w)->get_start_xy(), shape.get_xy(w));
      EXPECT_EQ(shape.get_segment(w)->get_end_xy(), shape.get_xy(shape.get_next_vertex(w)));
      for (double s : {0.0, 0.3, 0.7, 1.0}) {
        Point_2D expected;
        original.query_coord_2D(bounds[i] + s * (bounds[i + 1] - bounds[i]), expected);
        EXPECT_LT(Point_2D::distance(at(shape, w, s), expected), 1e-12)
            << "piece " << i << " at " << s;
      }
      length += shape.get_segment(w)->calculate_length_2D();
    }
    EXPECT_EQ(w, end);
    EXPECT_NEAR(length, original.calculate_length_2D(), 1e-12);
    auto back = std::static_pointer_cast<Multi_path>(shape.get_geometry(g));
    EXPECT_NEAR(back->calculate_length_2D(), source->calculate_length_2D(), 1e-12);
  }
}

// Path a - b - c - d - e of line_arc_bezier (line, arc, Bezier, line):
// which segment survives a removal, and where it runs.
TEST(Edit_shape_curves, removed_vertex_hands_on_or_keeps_the_curves)
{
  enum Kind { straight, arc, bezier };
  struct Case {
    const char* name;
    int removed;
    bool keep_predecessor_curve;
    Kind joined; // the segment from the removed vertex's predecessor
  } cases[] = {
      {"b, the arc taken over by the line's start", 1, false, arc},
      {"b, the line kept", 1, true, straight},
      {"c, the Bezier taken over from the arc's start", 2, false, bezier},
      {"c, the arc kept, stretched to d", 2, true, arc},
      {"d, the line taken over", 3, false, straight},
      {"d, the Bezier kept", 3, true, bezier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit_shape shape;
    const int g = shape.add_geometry(*line_arc_bezier());
    std::vector<int> v;
    for (int x = shape.get_first_vertex(shape.get_first_path(g)); x != -1;
         x = shape.get_next_vertex(x))
      v.push_back(x);
    shape.remove_vertex(v[c.removed], c.keep_predecessor_curve);
    const int prev = v[c.removed - 1], next = v[c.removed + 1];
    const std::shared_ptr<Segment> s = shape.get_segment(prev);
    if (c.joined == straight) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_geometry_type(), c.joined == arc ? Geometry::Geometry::enum_elliptic_arc
                                                      : Geometry::Geometry::enum_bezier);
    EXPECT_EQ(s->get_start_xy(), shape.get_xy(prev));
    EXPECT_EQ(s->get_end_xy(), shape.get_xy(next));
    // The result is still a valid path with the curve in it.
    auto back = std::static_pointer_cast<Multi_path>(shape.get_geometry(g));
    EXPECT_TRUE(back->is_non_linear_segment(c.removed - 1));
  }

  // Removing the last vertex leaves no curve at the new end.
  Edit_shape shape;
  auto arc_only = std::make_shared<Polyline>();
  arc_only->add_segment(Elliptic_arc(Point_2D(0, 0), Point_2D(4, 0), Point_2D(2, 2)), true);
  const int g = shape.add_geometry(*arc_only);
  const int first = shape.get_first_vertex(shape.get_first_path(g));
  shape.remove_vertex(shape.get_last_vertex(shape.get_first_path(g)), false);
  EXPECT_EQ(shape.get_segment(first), nullptr);
}

TEST(Edit_shape_curves, moved_vertices_reversal_and_closing_keep_curves_right)
{
  Edit_shape shape;
  const int g = shape.add_geometry(*line_arc_bezier());
  const int path = shape.get_first_path(g);
  const int b = shape.get_next_vertex(shape.get_first_vertex(path));
  const int c = shape.get_next_vertex(b);
  // c ends the arc and starts the Bezier.
  shape.set_xy(c, 4, 1);
  EXPECT_EQ(shape.get_segment(b)->get_end_xy(), Point_2D(4, 1));
  EXPECT_EQ(shape.get_segment(c)->get_start_xy(), Point_2D(4, 1));
  Point moved(Point_2D(4, 0));
  shape.set_point(c, moved);
  EXPECT_EQ(shape.get_segment(b)->get_end_xy(), Point_2D(4, 0));

  // Closing the open path makes its closing segment a line; the last
  // vertex had none to lose.
  shape.set_closed_path(path, true);
  EXPECT_EQ(shape.get_segment(shape.get_last_vertex(path)), nullptr);

  // A reversed ring runs every curve the other way, from its new start.
  Edit_shape rings;
  const int circle = rings.add_geometry(*circle_polygon(10));
  const int ring = rings.get_first_path(circle);
  const double area = rings.get_ring_area(ring);
  rings.reverse_ring_internal_(rings.get_first_vertex(ring));
  rings.set_last_vertex_(ring, rings.get_prev_vertex(rings.get_first_vertex(ring)));
  int v = rings.get_first_vertex(ring);
  for (int i = 0; i < 4; ++i, v = rings.get_next_vertex(v)) {
    ASSERT_NE(rings.get_segment(v), nullptr);
    EXPECT_EQ(rings.get_segment(v)->get_start_xy(), rings.get_xy(v));
    EXPECT_EQ(rings.get_segment(v)->get_end_xy(), rings.get_xy(rings.get_next_vertex(v)));
  }
  EXPECT_NEAR(rings.get_ring_area(ring), -area, 1e-10);
  auto back = std::static_pointer_cast<Polygon>(rings.get_geometry(circle));
  EXPECT_NEAR(back->calculate_area_2D(), -area, 1e-10);
}

// Ends closer than the tolerance are no close pair when a long curve joins
// them: filtering must not fold the loop away.
TEST(Edit_shape_curves, close_ends_of_a_long_curve_stay)
{
  Polyline loop;
  loop.add_segment(Line(Point_2D(-5, 0), Point_2D(0, 0)), true);
  loop.add_segment(Elliptic_arc(Point_2D(0, 0), Point_2D(0.001, 0), Point_2D(0.0005, 2)), false);
  loop.add_segment(Line(Point_2D(0.001, 0), Point_2D(5, 0)), false);
  Edit_shape shape;
  const int g = shape.add_geometry(loop);
  EXPECT_EQ(shape.filter_close_points(0.01, true), 0);
  EXPECT_EQ(shape.get_point_count(g), 4);
  auto back = std::static_pointer_cast<Multi_path>(shape.get_geometry(g));
  EXPECT_NEAR(back->calculate_length_2D(), loop.calculate_length_2D(), 1e-12);
}

// Each consumer of straight segments refuses a shape with a curve, with the
// not-implemented exception and no message, and takes a straight one.
TEST(Edit_shape_curves, straight_segment_code_refuses_curves)
{
  const std::function<void(Edit_shape&)> consumers[] = {
      [](Edit_shape& s) { Crack_and_cluster::execute(s, 0.001, nullptr); },
      [](Edit_shape& s) { Cracker::execute(s, 0.001, nullptr); },
      [](Edit_shape& s) { Cracker::needs_cracking(false, s, 0.001, nullptr, nullptr); },
      [](Edit_shape& s) { Clusterer::execute_non_reciprocal(s, 0.001); },
      [](Edit_shape& s) { Clusterer::execute_reciprocal(s, 0.001); },
      [](Edit_shape& s) { Plane_sweep_cracker_helper().sweep(s, 0.001); },
      [](Edit_shape& s) { Plane_sweep_cracker_helper().sweep_vertical(s, 0.001); },
      [](Edit_shape& s) {
        auto shared = std::shared_ptr<Edit_shape>(&s, [](Edit_shape*) {});
        Topo_graph().set_edit_shape(shared, nullptr);
      },
  };
  for (std::size_t i = 0; i < std::size(consumers); ++i) {
    SCOPED_TRACE(i);
    Edit_shape curved;
    curved.add_geometry(*circle_polygon(10));
    EXPECT_THROW(consumers[i](curved), Common::Not_implemented_exception);
    EXPECT_EQ(thrown_message([&] { consumers[i](curved); }), "");
    Edit_shape straight;
    straight.add_geometry(*polygon({cw(0, 0, 1, 1)}));
    EXPECT_NO_THROW(consumers[i](straight));
  }
  // Once the geometry with the curves is removed the shape is straight
  // again.
  Edit_shape shape;
  const int g = shape.add_geometry(*arch_polygon());
  EXPECT_TRUE(shape.has_curves());
  shape.remove_geometry(g);
  shape.add_geometry(*polygon({cw(0, 0, 1, 1)}));
  EXPECT_FALSE(shape.has_curves());
}
