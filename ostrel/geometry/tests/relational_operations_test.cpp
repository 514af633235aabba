// The relations of points, envelopes and multipoints at an explicit
// tolerance, the quick tests, and what accelerate_geometry builds. The
// predicates of lines and areas are checked against GEOS in
// relational_fixture_test.cpp.
#include "relate/operator_internal_relation_utils.h"
#include "relate/relational_operations.h"
#include "relational_test_support.h"

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "geometry/operators/operator_simple_relation.h"
#include "model/geometry_accelerators.h"
#include "model/multi_path_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using relational_test::path;

namespace {

using R = Relational_operations;
using Q = OperatorInternalRelationUtils;

Polygon square(double x0, double y0, double x1, double y1)
{
  Polygon p;
  p.add_envelope(Envelope(x0, y0, x1, y1), false);
  return p;
}

Multi_point points(std::initializer_list<Point_2D> xy)
{
  Multi_point m;
  for (const Point_2D& p : xy)
    m.add(p.x, p.y);
  return m;
}

const Multi_path_impl& storage(const Geometry& g)
{
  return *static_cast<const Multi_path_impl*>(g.get_impl_());
}

} // namespace

TEST(Relational_operations, points_and_envelopes_at_the_tolerance)
{
  const double t = 0.5;
  // Exactly t apart is equal: the comparison takes the squares with <=.
  EXPECT_TRUE(R::point_equals_point_({0, 0}, {0.3, 0.4}, t));
  EXPECT_FALSE(R::point_disjoint_point_({0, 0}, {0.3, 0.4}, t));
  EXPECT_TRUE(R::point_disjoint_point_({0, 0}, {0.3, 0.41}, t));

  const Envelope_2D box(0, 0, 10, 10);
  struct Row {
    Point_2D p;
    bool within, touches, disjoint;
  };
  const Row rows[] = {
      {{5, 5}, true, false, false},    // centre
      {{10.4, 5}, false, true, false}, // within t outside an edge
      {{9.6, 5}, false, true, false},  // within t inside an edge
      {{11, 5}, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.p.x));
    EXPECT_EQ(R::point_within_envelope_(r.p, box, t), r.within);
    EXPECT_EQ(R::point_touches_envelope_(r.p, box, t), r.touches);
    EXPECT_EQ(R::point_disjoint_envelope_(r.p, box, t), r.disjoint);
  }
  // Far from point-like and line-like envelopes: neither within nor touching.
  for (const Envelope_2D& e : {Envelope_2D(3, 3, 3.2, 3.2), Envelope_2D(0, 3, 10, 3.2)}) {
    EXPECT_FALSE(R::point_within_envelope_({20, 20}, e, t));
    EXPECT_FALSE(R::point_touches_envelope_({20, 20}, e, t));
  }
}

// Two walks that meet only where one starts on the other's corner touch,
// at every scale: scaled by 0.01, two of their segments are opposite sides
// of a parallelogram parallel but for a rounding, which were taken to meet
// at their ends, and the walks to cross.
TEST(Relational_operations, walks_meeting_at_an_end_touch_at_every_scale)
{
  const auto relate = Operator_relate::local();
  for (double s : {1.0, 0.01, 0.000002686, 1000.0}) {
    SCOPED_TRACE(s);
    const Polyline a = path({{3 * s, 0}, {2 * s, 2 * s}, {3 * s, 4 * s}, {4 * s, 4 * s}});
    const Polyline b =
        path({{3 * s, 4 * s}, {4 * s, 3 * s}, {4 * s, 2 * s}, {3 * s, 2 * s}, {4 * s, 0}});
    EXPECT_TRUE(Operator_touches::local()->execute(a, b, nullptr, nullptr));
    EXPECT_FALSE(Operator_crosses::local()->execute(a, b, nullptr, nullptr));
    EXPECT_FALSE(Operator_crosses::local()->execute(b, a, nullptr, nullptr));
    EXPECT_TRUE(relate->execute(a, b, nullptr, "F01FF0102", nullptr));
    EXPECT_FALSE(relate->execute(a, b, nullptr, "0********", nullptr));
  }
}

// Two rings, or a ring and a walk, whose repeated corners lie diagonally
// apart by more than the tolerance of 1 mm but near enough for their boxes
// to meet: the boundary sweep took the two segments of no length to meet,
// and the pair touched while disjoint. GEOS has them disjoint and nothing
// else; 0.7 mm apart they touch within the tolerance.
TEST(Relational_operations, repeated_corners_apart_do_not_touch)
{
  const auto sr = Spatial_reference::create(3857);
  const struct {
    double gap;
    const char* answers;
  } cases[] = {{0.0008, "01000000"}, {0.00099, "01000000"}, {0.0005, "00110000"}};
  for (const auto& c : cases) {
    const double g = c.gap;
    Polygon a;
    const Point_2D ring_a[] = {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}};
    a.add_path(ring_a, 5, true);
    Polygon ring;
    const Point_2D ring_b[] = {{1 + g, 1 + g}, {1 + g, 1 + g}, {1 + g, 2}, {2, 2}, {2, 1 + g}};
    ring.add_path(ring_b, 5, true);
    const Polyline walk = path({{1 + g, 1 + g}, {1 + g, 1 + g}, {2, 3}});
    for (const Geometry* b :
         {static_cast<const Geometry*>(&ring), static_cast<const Geometry*>(&walk)}) {
      SCOPED_TRACE(testing::Message() << g << (b == &walk ? " walk" : " ring"));
      std::string got;
      for (const auto& op : relational_test::predicates())
        got += op->execute(a, *b, sr, nullptr) ? '1' : '0';
      EXPECT_EQ(got, c.answers);
    }
  }
}

TEST(Relational_operations, envelope_pairs)
{
  const double t = 0.01;
  struct Row {
    Envelope_2D a, b;
    bool contains, touches, overlaps, crosses;
  };
  const Row rows[] = {
      {{0, 0, 10, 10}, {2, 2, 8, 8}, true, false, false, false},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, false, false, true, false},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, true, false, false}, // a shared edge
      {{0, 0, 10, 0}, {10, 0, 20, 0}, false, true, false, false},   // lines meeting end to end
      {{0, 0, 10, 0}, {5, 0, 15, 0}, false, false, true, false},    // lines sharing a stretch
      {{0, 5, 10, 5}, {5, 0, 5, 10}, false, false, false, true}, // lines crossing in their middles
      {{0, 0, 10, 10}, {-5, 5, 15, 5}, false, false, false, true}, // a line through an area
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.b.xmin) + " " + std::to_string(r.b.ymin));
    EXPECT_EQ(R::envelope_contains_envelope_(r.a, r.b, t), r.contains);
    EXPECT_EQ(R::envelope_touches_envelope_(r.a, r.b, t), r.touches);
    EXPECT_EQ(R::envelope_overlaps_envelope_(r.a, r.b, t), r.overlaps);
    EXPECT_EQ(R::envelope_crosses_envelope_(r.a, r.b, t), r.crosses);
  }
  // Moved apart by more than t, the edge-sharing pair no longer touches.
  EXPECT_FALSE(R::envelope_touches_envelope_({0, 0, 10, 10}, {10.1, 0, 20, 10}, t));
}

TEST(Relational_operations, multipoints)
{
  const double t = 0.01;
  const Envelope_2D box(0, 0, 10, 10);
  EXPECT_TRUE(R::multi_point_crosses_envelope_(points({{5, 5}, {20, 5}}), box, t));
  EXPECT_TRUE(R::multi_point_within_envelope_(points({{2, 2}, {5, 5}}), box, t));
  EXPECT_TRUE(R::multi_point_touches_envelope_(points({{0, 0}, {10, 5}}), box, t));
  EXPECT_FALSE(R::multi_point_touches_envelope_(points({{0, 0}, {5, 5}}), box, t));

  const Multi_point ab = points({{1, 1}, {2, 2}}), ba = points({{2, 2}, {1, 1}}),
                    bc = points({{2, 2}, {3, 3}});
  EXPECT_TRUE(R::multi_point_relate_multi_point_(ab, ba, t, R::enumRelation_Equals, nullptr));
  EXPECT_TRUE(R::multi_point_relate_multi_point_(ab, bc, t, R::enumRelation_Overlaps, nullptr));
  EXPECT_FALSE(R::multi_point_relate_multi_point_(ab, bc, t, R::enumRelation_Equals, nullptr));
  const Multi_point abc = points({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_TRUE(R::multi_point_relate_multi_point_(abc, ab, t, R::enumRelation_Contains, nullptr));
  EXPECT_TRUE(R::multi_point_relate_multi_point_(ab, abc, t, R::enumRelation_Within, nullptr));
  EXPECT_FALSE(R::multi_point_relate_multi_point_(abc, ab, t, R::enumRelation_Overlaps, nullptr));
}

TEST(Relational_operations, empty_operands_are_only_disjoint)
{
  const std::vector<std::shared_ptr<Geometry>> empties = {
      std::make_shared<Point>(), std::make_shared<Envelope>(), std::make_shared<Multi_point>(),
      std::make_shared<Polyline>(), std::make_shared<Polygon>()};
  const std::shared_ptr<Geometry> full = std::make_shared<Polygon>(square(0, 0, 1, 1));
  const auto disjoint = Operator_disjoint::local();
  const auto intersects = Operator_intersects::local();
  const std::vector<std::shared_ptr<Operator_simple_relation>> others = {
      Operator_equals::local(), Operator_touches::local(),  Operator_crosses::local(),
      Operator_within::local(), Operator_contains::local(), Operator_overlaps::local()};
  for (const auto& e : empties) {
    SCOPED_TRACE(e->get_geometry_type());
    for (const auto& [a, b] :
         {std::make_pair(e, full), std::make_pair(full, e), std::make_pair(e, e)}) {
      EXPECT_TRUE(disjoint->execute(*a, *b, nullptr, nullptr));
      EXPECT_FALSE(intersects->execute(*a, *b, nullptr, nullptr));
      for (const auto& op : others)
        EXPECT_FALSE(op->execute(*a, *b, nullptr, nullptr)) << op->get_operator_type();
    }
  }
}

TEST(Relational_operations, relate_refuses_patterns_that_are_not_nine_matrix_characters)
{
  const Polygon a = square(0, 0, 10, 10), b = square(2, 2, 8, 8);
  const auto relate = Operator_relate::local();
  for (const char* pattern : {"T*****F*", "T*****F*X", "T*****F**0", "t*****FF*", ""})
    EXPECT_THROW(relate->execute(a, b, nullptr, pattern, nullptr),
                 Wexo_ostrel::Common::Invalid_call_exception)
        << pattern;
  EXPECT_TRUE(relate->execute(a, b, nullptr, "T*****FF*", nullptr));
  EXPECT_FALSE(relate->execute(b, a, nullptr, "T*****FF*", nullptr));
}

TEST(Relational_operations, segments_relate_as_one_segment_polylines)
{
  const Polygon area = square(0, 0, 10, 10);
  const Line inside(1, 1, 9, 9), across(-5, 5, 15, 5);
  EXPECT_TRUE(Operator_contains::local()->execute(area, inside, nullptr, nullptr));
  EXPECT_TRUE(Operator_within::local()->execute(inside, area, nullptr, nullptr));
  EXPECT_TRUE(Operator_crosses::local()->execute(across, area, nullptr, nullptr));
  EXPECT_TRUE(Operator_crosses::local()->execute(inside, Line(1, 9, 9, 1), nullptr, nullptr));
}

TEST(Relational_operations, accelerated_winding_polygon_answers_by_the_non_zero_rule)
{
  // Two overlapping clockwise rings: the overlap is covered twice, inside
  // under the winding rule and outside under the even-odd rule.
  Polygon p;
  p.add_envelope(Envelope(0, 0, 10, 10), false);
  p.add_envelope(Envelope(5, 0, 15, 10), false);
  p.set_fill_rule(enum_fill_rule_winding);
  const Point centre(7.5, 5);
  const auto contains = Operator_contains::local();
  EXPECT_TRUE(contains->execute(p, centre, nullptr, nullptr));
  ASSERT_TRUE(contains->accelerate_geometry(p, nullptr, Acceleration_high));
  EXPECT_TRUE(contains->execute(p, centre, nullptr, nullptr));
  EXPECT_EQ(Q::QuickTest2D_Accelerated_DisjointOrContains(p, centre, 0), 1);
}

TEST(Relational_operations, accelerate_geometry_builds_what_pays)
{
  const auto op = Operator_intersects::local();
  Point point(1, 1);
  Envelope envelope(0, 0, 1, 1);
  Multi_point multi = points({{0, 0}, {1, 1}});
  for (Geometry* g : std::initializer_list<Geometry*>{&point, &envelope, &multi}) {
    EXPECT_FALSE(op->can_accelerate_geometry(*g));
    EXPECT_FALSE(op->accelerate_geometry(*g, nullptr, Acceleration_high));
  }
  EXPECT_FALSE(op->can_accelerate_geometry(Polyline()));

  // Under 20 points, or at degree 0, only the raster.
  Polygon small = square(0, 0, 1, 1);
  Polygon big;
  for (int i = 0; i < 24; ++i) {
    const double a = -i * 2 * M_PI / 24;
    if (i == 0)
      big.start_path(std::cos(a), std::sin(a));
    else
      big.line_to(std::cos(a), std::sin(a));
  }
  Polygon big_low = big;
  struct Row {
    Polygon* polygon;
    Geometry_acceleration_degree degree;
    bool trees;
  };
  for (const Row& r :
       {Row{&small, Acceleration_high, false}, Row{&big_low, Acceleration_low, false},
        Row{&big, Acceleration_medium, true}}) {
    ASSERT_TRUE(op->accelerate_geometry(*r.polygon, nullptr, r.degree));
    const auto acc = storage(*r.polygon).get_accelerators_();
    ASSERT_TRUE(acc);
    EXPECT_NE(acc->get_rasterized_geometry(), nullptr);
    EXPECT_EQ(acc->get_quad_tree() != nullptr, r.trees);
    EXPECT_EQ(acc->get_quad_tree_for_paths() != nullptr, r.trees);
  }
  // Curves get no raster: its chords would give false answers.
}

TEST(Quick_relation_tests, envelopes_points_and_multipoints)
{
  const double t = 0.01;
  EXPECT_EQ(Q::QuickTest2DEnvelopeEnvelope({0, 0, 10, 10}, {0, 0, 10, 10}, t), 3);
  EXPECT_EQ(Q::QuickTest2DEnvelopeEnvelope({0, 0, 10, 10}, {2, 2, 8, 8}, t), 1);
  EXPECT_EQ(Q::QuickTest2DEnvelopeEnvelope({2, 2, 8, 8}, {0, 0, 10, 10}, t), 2);
  EXPECT_EQ(Q::QuickTest2DEnvelopeEnvelope({0, 0, 10, 10}, {10, 0, 20, 10}, t), 8);
  EXPECT_EQ(Q::QuickTest2DEnvelopeEnvelope({0, 0, 10, 10}, {5, 5, 15, 15}, t), 32);
  EXPECT_EQ(Q::QuickTest2DPointPoint({0, 0}, {0.006, 0.008}, t), 3);
  EXPECT_EQ(Q::QuickTest2DMultiPointPoint(points({{1, 1}}), {1, 1}, t), 3);
  EXPECT_EQ(Q::QuickTest2DMultiPointPoint(points({{0, 0}, {1, 1}}), {1, 1}, t), 1);
  EXPECT_EQ(Q::ReverseResult(1 | 8), 2 | 8);

  const Polyline l = path({{0, 0}, {10, 0}});
  EXPECT_EQ(Q::QuickTest2DPolylinePoint(l, {0, 0}, t, 8), 8);
  // Asked touches, segment interiors are not looked at.
  EXPECT_EQ(Q::QuickTest2DPolylinePoint(l, {5, 0}, t, 8), 64);
  EXPECT_EQ(Q::QuickTest2DPolylinePoint(l, {5, 0}, t, 1), 1);
  EXPECT_EQ(Q::QuickTest2DPolylinePoint(l, {5, 1}, t, 4), 4);
  // The start of a closed path is no end point.
  const Polyline ring = path({{0, 0}, {10, 0}, {10, 10}}, true);
  EXPECT_EQ(Q::QuickTest2DPolylinePoint(ring, {0, 0}, t, 1), 1);

  // No accelerators: the raster test cannot decide.
  EXPECT_EQ(Q::QuickTest2D_Accelerated_DisjointOrContains(square(0, 0, 1, 1), Point(0.5, 0.5), t),
            0);
  // A Line is the one-segment polyline it forms.
  EXPECT_EQ(Q::QuickTest2D(Line(0, 0, 10, 0), Point(0, 0), t, 8), 8);
  EXPECT_EQ(Q::QuickTest2D(Polyline(), Point(0, 0), t, 8), 4);
}

TEST(Quick_relation_tests, lines_and_areas_against_envelopes_test_the_segments)
{
  const double t = 0.001;
  const Envelope_2D box(0, 0, 10, 10);
  struct Row {
    const char* name;
    Polyline line;
    int disjoint_answer;
  };
  const Row rows[] = {
      // Its segment envelope covers the box's corner; the segment only
      // touches it there.
      {"diagonal past a corner", path({{-5, 5}, {5, -5}}), Q::enumRelation_Intersects},
      {"diagonal missing a corner", path({{-5, 4}, {4, -5}}), 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Q::QuickTest2DPolylineEnvelope(r.line, box, t, 4), r.disjoint_answer);
  }
  // The closing segment of a closed path crosses (4, 4, 6, 6).
  const Envelope_2D small(4, 4, 6, 6);
  EXPECT_EQ(Q::QuickTest2DPolylineEnvelope(path({{0, 0}, {10, 0}, {10, 10}}, true), small, t, 4),
            Q::enumRelation_Intersects);
  Polygon triangle;
  triangle.start_path(0, 0);
  triangle.line_to(10, 10);
  triangle.line_to(10, 0);
  EXPECT_EQ(Q::QuickTest2DPolygonEnvelope(triangle, small, t, 4), Q::enumRelation_Intersects);
  // A one-ring sliver through the envelope, no vertex in it, no corner in it.
  EXPECT_EQ(Q::QuickTest2DPolygonEnvelope(square(0, 4.9, 10, 5.1), small, t, 4),
            Q::enumRelation_Intersects);
  EXPECT_EQ(Q::QuickTest2DPolygonEnvelope(square(0, 4.9, 10, 5.1), small, t, 1), 0);
  EXPECT_EQ(Q::QuickTest2DPolygonEnvelope(square(0, 7, 10, 8), small, t, 4), 4);
}
