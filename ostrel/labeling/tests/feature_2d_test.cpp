// Feature records and feature families: a new family's first state, taking
// over geometry, the move into the central world, the point-feature tests,
// label families per class and the preparation of rings and lines for
// placement.
#include "feature_2d.h"

#include "family_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

using namespace label_fakes;
using G::Point_2D;

TEST(Feature_data_2D, parts)
{
  L::Feature_data_2D_ data;
  EXPECT_FALSE(data.add_geometry({}));
  EXPECT_TRUE(data.m_pntss.empty());
  EXPECT_EQ(data.get_new_begin(0), nullptr);
  EXPECT_EQ(data.m_pntss.size(), 1u);
  Point_2D* p = data.get_new_begin(2);
  ASSERT_NE(p, nullptr);
  p[1] = Point_2D(3, 4);
  EXPECT_EQ(data.m_pntss[1][1], Point_2D(3, 4));
  EXPECT_TRUE(data.add_point(Point_2D(1, 1)));
  EXPECT_EQ(data.m_pntss.size(), 3u);

  L::Feature_parts<2> other_kind;
  EXPECT_THROW(data.swap_geometry(other_kind), std::bad_cast);
  EXPECT_EQ(data.m_pntss.size(), 3u);
  L::Feature_data_2D_ empty;
  data.swap_geometry(empty);
  EXPECT_TRUE(data.m_pntss.empty());
  EXPECT_EQ(empty.m_pntss.size(), 3u);
}

TEST(Feature_family, taking_a_records_parts_hands_it_the_old_ones)
{
  // Parts with their length caches filled, so that a cache left with the
  // wrong points shows.
  auto parts = [](std::size_t n, double base) {
    std::vector<L::Points> out;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = base + static_cast<double>(i);
      out.emplace_back(Part{{x, 0}, {x, 1 + x}, {x + 2, 1 + x}});
      out.back().get_cum_lengths();
    }
    return out;
  };
  auto expect_parts = [](const auto& got, const std::vector<L::Points>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].coords, want[i].coords) << i;
      EXPECT_EQ(got[i].get_cum_lengths(), L::Points(want[i].coords).get_cum_lengths()) << i;
    }
  };
  const std::pair<std::size_t, std::size_t> counts[] = {{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 1},
                                                        {2, 1}, {1, 3}, {3, 3}, {4, 2}};
  for (const auto& [held, taken] : counts) {
    SCOPED_TRACE(std::to_string(held) + " held, " + std::to_string(taken) + " taken");
    L::Feature_family family;
    L::Feature_data_2D_ first;
    first.m_pntss = parts(held, 100.0);
    family.swap_geometry(first);
    family.normalize_geometry(1.0, 0.0);
    L::Feature_data_2D_ record;
    record.m_pntss = parts(taken, 0.0);
    family.swap_geometry(record);
    expect_parts(family.m_pntss, parts(taken, 0.0));
    expect_parts(record.m_pntss, parts(held, 100.0));
    EXPECT_EQ(family.m_normalized_resolution, 0.0);
    // Filled again after a clear, the record hands over the new parts only.
    record.clear();
    record.m_pntss = parts(1, 50.0);
    family.swap_geometry(record);
    expect_parts(family.m_pntss, parts(1, 50.0));
    expect_parts(record.m_pntss, parts(taken, 0.0));
  }
}

TEST(Feature_family, a_single_point_is_normalized_as_a_part_of_that_point_twice)
{
  // One point takes a path of its own; a part holding it twice takes the
  // general one, which must give the same point and envelope.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point_2D points[] = {{100, 5}, {190, 5}, {-900, -3}, {179, 0},    {inf, 0},
                             {0, inf}, {nan, 4}, {4, nan},   {-inf, -inf}};
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const Point_2D& p : points)
    for (const double W : {0.0, 360.0})
      for (const double width : {0.0, 10.0}) {
        SCOPED_TRACE(::testing::Message()
                     << p.x << ", " << p.y << " W " << W << " width " << width);
        auto single = feature_family({{p}}, width);
        auto twice = feature_family({{p, p}}, width);
        single->normalize_geometry(2.0, W);
        twice->normalize_geometry(2.0, W);
        EXPECT_TRUE(same(single->m_pntss[0][0].x, twice->m_pntss[0][0].x));
        EXPECT_TRUE(same(single->m_pntss[0][0].y, twice->m_pntss[0][0].y));
        const G::Envelope_2D& a = single->m_envelope;
        const G::Envelope_2D& b = twice->m_envelope;
        EXPECT_EQ(a.is_empty(), b.is_empty());
        EXPECT_TRUE(same(a.xmin, b.xmin) && same(a.xmax, b.xmax));
        EXPECT_TRUE(same(a.ymin, b.ymin) && same(a.ymax, b.ymax));
      }
}

TEST(Feature_family, normalize_into_the_central_world)
{
  struct Case {
    const char* name;
    std::vector<Part> parts;
    double width_pixel, W;
    double expected_shift;
  };
  const Case cases[] = {
      // r = 1: 191 reduces to -169, the point moves to -170.
      {"point east of the seam", {{{190, 5}}}, 0.0, 360.0, -360.0},
      {"point inside", {{{100, 5}}}, 0.0, 360.0, 0.0},
      {"point far west", {{{-900, 5}}}, 0.0, 360.0, 720.0},
      // The right end plus r lies exactly on W/2: the interval is open there.
      {"line touching W/2", {{{100, 0}, {179, 0}}}, 0.0, 360.0, -360.0},
      {"line just inside", {{{100, 0}, {178.5, 0}}}, 0.0, 360.0, 0.0},
      {"line without wrap-around", {{{100, 0}, {500, 0}}}, 0.0, 0.0, 0.0},
      // r = 1 + 10/2.
      {"wide symbol", {{{175, 0}}}, 10.0, 360.0, -360.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto family = feature_family(c.parts, c.width_pixel);
    family->normalize_geometry(1.0, c.W);
    EXPECT_EQ(family->m_normalized_resolution, 1.0);
    // The shift goes by the buffered radius, the envelope reaches as far as
    // the symbol's circle where that is wider.
    const double r = std::max(family->buffered_radius(1.0), family->width(1.0) * 0.75);
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
    for (std::size_t i = 0; i < c.parts[0].size(); ++i) {
      EXPECT_EQ(family->m_pntss[0][i].x, c.parts[0][i].x + c.expected_shift);
      xmin = std::min(xmin, family->m_pntss[0][i].x);
      xmax = std::max(xmax, family->m_pntss[0][i].x);
    }
    EXPECT_EQ(family->m_envelope.xmin, xmin - r);
    EXPECT_EQ(family->m_envelope.xmax, xmax + r);
  }

  auto point = feature_family({{{190, 5}}});
  point->normalize_geometry(1.0, 360.0);
  EXPECT_EQ(point->m_envelope.xmin, -171.0);
  EXPECT_EQ(point->m_envelope.xmax, -169.0);
  EXPECT_EQ(point->m_envelope.ymin, 4.0);
  // Same resolution: nothing is done again, whatever the width.
  point->m_pntss[0].coords[0].x = 500.0;
  point->normalize_geometry(1.0, 360.0);
  EXPECT_EQ(point->m_pntss[0][0].x, 500.0);
  // Infinite coordinates are left where they are.
  auto infinite = feature_family({{{std::numeric_limits<double>::infinity(), 0}}});
  infinite->normalize_geometry(1.0, 360.0);
  EXPECT_EQ(infinite->m_pntss[0][0].x, std::numeric_limits<double>::infinity());
}

TEST(Feature_family, wrap_and_point_tests)
{
  auto family = feature_family({{{-179.5, 0}}});
  family->normalize_geometry(1.0, 360.0);
  EXPECT_TRUE(family->does_wrap_around(360.0));
  EXPECT_FALSE(family->does_wrap_around(0.0));
  EXPECT_FALSE(family->does_wrap_around(-1.0));

  // Outside the extent: only point features, by their wrapped first point.
  const Test_extent view(G::Envelope_2D(0, 0, 20, 20), 1.0, 360.0);
  auto moved = feature_family({{{370, 10}}, {{500, 500}}});
  EXPECT_FALSE(moved->is_outside_extent(view)) << "not a point feature yet";
  moved->m_feature_type = L::Feature_family::type_point;
  EXPECT_FALSE(moved->is_outside_extent(view));
  auto away = feature_family({{{100, 10}}});
  away->m_feature_type = L::Feature_family::type_point;
  EXPECT_TRUE(away->is_outside_extent(view));

  // The point symbol is a circle 1.5 times the symbol width across (here
  // 1.5 round the point, inside the envelope of radius 1 + 2/2).
  auto symbol = feature_family({{{0, 0}}}, 2.0);
  symbol->normalize_geometry(1.0, 0.0);
  const Test_extent plain(G::Envelope_2D(-100, -100, 100, 100));
  L::Footprint near_fp, far_fp;
  near_fp.rects.emplace_back(Point_2D(1.4, -1), Point_2D(3, -1), 2.0);
  near_fp.update_envelope();
  far_fp.rects.emplace_back(Point_2D(1.6, -1), Point_2D(3, -1), 2.0);
  far_fp.update_envelope();
  EXPECT_TRUE(symbol->overlaps(near_fp, plain));
  EXPECT_FALSE(symbol->overlaps(far_fp, plain));
  EXPECT_TRUE(symbol->overlaps(near_fp, plain, 0));
  EXPECT_FALSE(symbol->overlaps(near_fp, plain, 3));

  // Symbols wider than 4 px have a circle larger than the buffered radius
  // the envelope used to be inflated by: a footprint that reaches only into
  // the band between the two must still be met, one past the circle not.
  struct Wide {
    double width_pixel;
  };
  for (const Wide& w : {Wide{2.0}, Wide{4.0}, Wide{10.0}, Wide{40.0}}) {
    SCOPED_TRACE(w.width_pixel);
    auto wide = feature_family({{{0, 0}}}, w.width_pixel);
    wide->normalize_geometry(1.0, 0.0);
    const double circle = 0.75 * w.width_pixel;
    L::Footprint inside, outside;
    inside.rects.emplace_back(Point_2D(circle - 0.25, -1), Point_2D(circle + 5, -1), 2.0);
    inside.update_envelope();
    outside.rects.emplace_back(Point_2D(circle + 0.25, -1), Point_2D(circle + 5, -1), 2.0);
    outside.update_envelope();
    EXPECT_TRUE(wide->overlaps(inside, plain));
    EXPECT_TRUE(wide->overlaps(inside, plain, 0));
    EXPECT_FALSE(wide->overlaps(outside, plain));
  }

  // Parts that do not exist are neither read nor written.
  EXPECT_EQ(symbol->get_point(5), Point_2D(0, 0));
  symbol->set_point(-1, Point_2D(1, 1));
  symbol->set_point(0, Point_2D(2, 3));
  EXPECT_EQ(symbol->get_point(0), Point_2D(2, 3));
  EXPECT_EQ(symbol->m_normalized_resolution, 0.0);
  EXPECT_EQ(symbol->m_feature_type, L::Feature_family::type_point);
}

// A family is made without first zeroing its bytes, so every member must
// set its own value: one made over bytes of every pattern starts as new.
TEST(Feature_family, a_family_made_over_used_bytes_starts_empty)
{
  for (const unsigned char fill : {0x00, 0xFF, 0x5A}) {
    SCOPED_TRACE(static_cast<int>(fill));
    alignas(L::Feature_family) unsigned char room[sizeof(L::Feature_family)];
    std::memset(room, fill, sizeof room);
    auto* family = new (room) L::Feature_family();
    EXPECT_EQ(family->m_id, L::Feature_id());
    EXPECT_TRUE(family->m_original_pntss.empty());
    EXPECT_EQ(family->num_geometries(), 0);
    EXPECT_TRUE(family->m_holes.empty());
    EXPECT_EQ(family->m_width_pixel, 0.0);
    EXPECT_TRUE(family->m_label_families.empty());
    EXPECT_TRUE(family->m_envelope.is_empty());
    EXPECT_EQ(family->m_normalized_resolution, 0.0);
    EXPECT_EQ(family->m_feature_type, L::Feature_family::type_none);
    EXPECT_EQ(family->m_num_unbound_label_families, 0u);
    // Used as a new family is: a part taken and normalised.
    L::Feature_data_2D_ data;
    data.add_point(Point_2D(3, 4));
    family->swap_geometry(data);
    family->setup_feature_type(L::Wexo_server_point_placement_above_right);
    family->normalize_geometry(1.0, 0.0);
    EXPECT_EQ(family->get_point(0), Point_2D(3, 4));
    EXPECT_EQ(family->m_feature_type, L::Feature_family::type_point);
    family->~Feature_family();
  }
}

TEST(Feature_family, label_families_per_class)
{
  auto feature = feature_family({{{0, 0}}, {{5, 5}}});
  auto bound = label_class(L::Wexo_server_point_placement_above_right);
  auto unbound = label_class(L::Wexo_server_line_placement_above_along, metric_symbol(), L::no_id);
  auto a = feature->get_or_create_label_family(*bound);
  EXPECT_EQ(a->get_labels().size(), 2u);
  EXPECT_EQ(feature->get_or_create_label_family(*bound), a);
  EXPECT_EQ(feature->m_feature_type, L::Feature_family::type_point);
  feature->get_or_create_label_family(*unbound);
  EXPECT_EQ(feature->m_num_unbound_label_families, 1u);
  EXPECT_TRUE(feature->has_label_family(*unbound));
  // Found by identity: an equal copy of the class is another class.
  L::Label_class_ copy(*bound);
  EXPECT_FALSE(feature->has_label_family(copy));

  a->get_labels()[1].m_graphic_id = 7;
  std::vector<std::string> calls;
  EXPECT_TRUE(feature->remove_labels(
      *bound, [&](L::Label_family& f) { calls.push_back(&f == a.get() ? "family" : "other"); },
      [&](int id) { calls.push_back(std::to_string(id)); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"family", "-1", "7"}));
  EXPECT_FALSE(feature->has_label_family(*bound));
  EXPECT_FALSE(feature->remove_labels(
      *bound, [](L::Label_family&) {}, [](int) {}));
  EXPECT_TRUE(feature->remove_labels(
      *unbound, [](L::Label_family&) {}, [](int) {}));
  EXPECT_EQ(feature->m_num_unbound_label_families, 0u);

  // Hundreds of unbound classes on one feature are counted, not wrapped.
  std::vector<std::unique_ptr<L::Label_class_>> classes;
  for (int i = 0; i < 300; ++i) {
    classes.push_back(
        label_class(L::Wexo_server_point_placement_above_right, metric_symbol(), L::no_id));
    feature->get_or_create_label_family(*classes.back());
  }
  EXPECT_EQ(feature->m_num_unbound_label_families, 300u);
}

TEST(Feature_preparation, rings_and_holes)
{
  // A counter-clockwise ring listed before the clockwise outer ring.
  auto polygon = feature_family({{{2, 2}, {4, 2}, {4, 4}, {2, 4}},
                                 {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                 {{20, 20}, {20, 21}, {21, 21}}});
  polygon->close_geometries();
  EXPECT_EQ(polygon->m_pntss[0].size(), 5u);
  EXPECT_EQ(polygon->m_pntss[0].back(), Point_2D(2, 2));
  EXPECT_EQ(polygon->m_pntss[1].size(), 5u) << "an already closed ring stays as it is";
  EXPECT_EQ(polygon->m_pntss[2].size(), 4u);
  polygon->detect_and_move_holes();
  ASSERT_EQ(polygon->m_pntss.size(), 2u);
  ASSERT_EQ(polygon->m_holes.size(), 1u);
  EXPECT_EQ(polygon->m_holes[0].front(), Point_2D(2, 2));
  for (const L::Points& ring : polygon->m_pntss)
    EXPECT_GE(L::area(ring.coords), 0.0);

  // New geometry drops the old holes instead of adding to them.
  L::Feature_data_2D_ reload;
  reload.m_pntss.emplace_back(std::vector<Point_2D>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  reload.m_pntss.emplace_back(std::vector<Point_2D>{{2, 2}, {4, 2}, {4, 4}, {2, 2}});
  polygon->swap_geometry(reload);
  EXPECT_TRUE(polygon->m_holes.empty());
  polygon->close_geometries();
  polygon->detect_and_move_holes();
  EXPECT_EQ(polygon->m_holes.size(), 1u);
}

TEST(Feature_preparation, joining_line_parts)
{
  auto line_class = label_class(L::Wexo_server_line_placement_above_along);
  struct Case {
    const char* name;
    std::vector<Part> parts;
    std::vector<Part> expected;
  };
  const Case cases[] = {
      {"end to start", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}}, {{{0, 0}, {1, 0}, {2, 1}}}},
      {"start to start", {{{1, 0}, {2, 0}}, {{1, 0}, {0, 1}}}, {{{0, 1}, {1, 0}, {2, 0}}}},
      {"end to end", {{{0, 0}, {1, 0}}, {{2, 1}, {1, 0}}}, {{{0, 0}, {1, 0}, {2, 1}}}},
      {"start to end", {{{1, 0}, {2, 0}}, {{0, 1}, {1, 0}}}, {{{0, 1}, {1, 0}, {2, 0}}}},
      {"three at one point",
       {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 0}, {1, 1}}},
       {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 0}, {1, 1}}}},
      // The first part's start is a junction, its end is free: the join is
      // made through the end.
      {"through the end that allows it",
       {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {-1, 0}}, {{2, 0}, {1, 0}}},
       {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {-1, 0}}}},
      {"identical parts",
       {{{5, 5}, {6, 6}, {7, 5}}, {{5, 5}, {6, 6}, {7, 5}}},
       {{{5, 5}, {6, 6}, {7, 5}}}},
      {"apart", {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}, {{{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}}},
      {"empty part", {{}, {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, {{}, {{0, 0}, {1, 0}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto family = feature_family(c.parts);
    family->setup_feature_type(*line_class);
    family->connect_geometries(*line_class);
    ASSERT_EQ(family->m_pntss.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(family->m_pntss[i].coords, c.expected[i]) << i;
  }

  // Only line features with a line class are joined.
  auto point_class = label_class(L::Wexo_server_point_placement_above_right);
  auto points = feature_family({{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}});
  points->setup_feature_type(*point_class);
  points->connect_geometries(*line_class);
  EXPECT_EQ(points->m_pntss.size(), 2u);
  std::vector<L::Points> junction;
  for (const Part& p : cases[4].parts)
    junction.emplace_back(p);
  EXPECT_FALSE(L::connection_allowed_at_point(Point_2D(1, 0), junction));
  EXPECT_TRUE(L::connection_allowed_at_point(Point_2D(0, 0), junction));
  EXPECT_TRUE(L::connection_allowed_at_point(Point_2D(1, 0), {}));
}

TEST(Feature_preparation, simplifying_lines_at_the_label_scale)
{
  // A zig-zag with 0.5 high teeth; the label is 12 pixels high.
  Part zigzag;
  for (int i = 0; i <= 20; ++i)
    zigzag.emplace_back(i, i % 2 ? 0.5 : 0.0);
  auto cls = label_class(L::Wexo_server_line_placement_above_along);
  cls->set_scale_range(1000.0, 0.0);

  auto family = feature_family({zigzag});
  family->setup_feature_type(*cls);
  label_family(*family, *cls, "A");
  // Scale per resolution 1000: tolerance 12 x 1000/1000 = 12 map units.
  family->simplify_coords(1000.0);
  EXPECT_EQ(family->m_pntss[0].coords, (Part{{0, 0}, {20, 0}}));
  EXPECT_EQ(family->m_original_pntss[0].coords, zigzag);
  // Again from the original, with a tolerance that keeps the teeth.
  family->simplify_coords(1.0e6);
  EXPECT_EQ(family->m_pntss[0].coords, zigzag);

  // No upper scale limit: never simplified. Nor are points and polygons.
  auto unlimited = label_class(L::Wexo_server_line_placement_above_along);
  auto kept = feature_family({zigzag});
  kept->setup_feature_type(*unlimited);
  label_family(*kept, *unlimited, "A");
  kept->simplify_coords(1000.0);
  EXPECT_EQ(kept->m_pntss[0].coords, zigzag);
  for (L::Label_position p : {L::Wexo_server_point_placement_above_right,
                              L::Wexo_server_polygon_placement_always_horizontal}) {
    auto other = label_class(p);
    other->set_scale_range(1000.0, 0.0);
    auto f = feature_family({zigzag});
    f->setup_feature_type(*other);
    label_family(*f, *other, "A");
    f->simplify_coords(1000.0);
    EXPECT_EQ(f->m_pntss[0].coords, zigzag) << p;
  }

  // A closed line and a scale per resolution of 0 (infinite tolerance), or
  // an empty text (no height): the line stays as it is, and the call ends.
  Part ring = zigzag;
  ring.push_back(Point_2D(10, 10));
  ring.push_back(zigzag.front());
  auto closed = feature_family({ring});
  closed->setup_feature_type(*cls);
  label_family(*closed, *cls, "A");
  closed->simplify_coords(0.0);
  EXPECT_EQ(closed->m_pntss[0].coords, ring);
  auto nan_height = feature_family({ring});
  nan_height->setup_feature_type(*cls);
  label_family(*nan_height, *cls, "A")->m_height = std::numeric_limits<double>::quiet_NaN();
  nan_height->simplify_coords(1000.0);
  EXPECT_EQ(nan_height->m_pntss[0].coords, ring);
}
