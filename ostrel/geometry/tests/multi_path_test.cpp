// Polylines and polygons: building, editing, flags and measures.
#include "geometry/byte_buffer.h"
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"
#include "model/multi_path_impl.h"
#include "path_vertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;
using MVG = Multi_vertex_geometry_impl;

namespace {

std::vector<Point_2D> path_vertices(const Multi_path& mp, int path)
{
  std::vector<Point_2D> v;
  for (int i = mp.get_path_start(path); i < mp.get_path_end(path); ++i)
    v.push_back(mp.get_xy(i));
  return v;
}

const Multi_path_impl& impl(const Multi_path& mp)
{
  return static_cast<const Multi_path_impl&>(*mp.get_impl_());
}

// Path i holds sizes[i] vertices (i, k).
Polyline make_polyline(const std::vector<int>& sizes)
{
  Polyline p;
  for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
    std::vector<Point_2D> pts;
    for (int k = 0; k < sizes[i]; ++k)
      pts.emplace_back(i, k);
    p.add_path(pts.data(), sizes[i], true);
  }
  return p;
}

} // namespace

TEST(Multi_path_building, start_path_and_line_to)
{
  Polyline a;
  a.line_to(3, 4); // a missed start_path starts at the origin
  EXPECT_EQ(vertices(a), (std::vector<Point_2D>{{0, 0}, {3, 4}}));
  Polyline b;
  b.start_path(1, 1);
  b.start_path(2, 2);
  b.line_to(3, 3);
  EXPECT_EQ(vertices(b), (std::vector<Point_2D>{{2, 2}, {3, 3}}));
  EXPECT_EQ(b.get_path_count(), 1);
  Polyline c;
  c.start_path(5, 5);
  EXPECT_TRUE(c.is_empty());
  EXPECT_EQ(c.get_path_count(), 0);
  EXPECT_EQ(Polyline().get_dimension(), 1);
  EXPECT_EQ(Polygon().get_dimension(), 2);
}

// A segment whose vertex cannot be set (an empty start or end point, where
// the line holds more than x and y) fails before anything is added: the
// line keeps the vertices and paths it had, every one as it was written.
TEST(Multi_path_building, a_segment_to_or_from_an_empty_point_leaves_the_line_as_it_was)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    bool with_z;
    std::function<void(Polyline&)> fails;
  };
  const std::vector<Case> cases = {
      {"start at a NaN x", false,
       [&](Polyline& l) {
         l.start_path(Point_2D(nan, 1));
         l.line_to(Point_2D(2, 3));
       }},
      {"start at a NaN y, then a 3D end", true,
       [&](Polyline& l) {
         l.start_path(Point_3D(1, nan, 0));
         l.line_to(Point_3D(2, 3, 4));
       }},
      {"a 3D end at a NaN x", true, [&](Polyline& l) { l.line_to(Point_3D(nan, 3, 4)); }},
      {"an end at a NaN y beside z", true, [&](Polyline& l) { l.line_to(2, nan); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polyline line;
    if (c.with_z)
      line.add_attribute(VD::enum_z);
    line.start_path(0, 0);
    line.line_to(1, 1);
    EXPECT_THROW(c.fails(line), Common::Invalid_argument_exception);
    EXPECT_EQ(line.get_point_count(), 2);
    EXPECT_EQ(line.get_path_count(), 1);
    EXPECT_EQ(vertices(line), (std::vector<Point_2D>{{0, 0}, {1, 1}}));
    // The line goes on from there as if the failed call had not been made.
    line.start_path(5, 5);
    line.line_to(6, 6);
    EXPECT_EQ(vertices(line), (std::vector<Point_2D>{{0, 0}, {1, 1}, {5, 5}, {6, 6}}));
    EXPECT_EQ(line.get_path_count(), 2);
  }
}

TEST(Multi_path_building, segment_counts_of_polylines_and_polygons)
{
  Polyline line;
  Polygon ring;
  for (Multi_path* mp : std::initializer_list<Multi_path*>{&line, &ring}) {
    mp->start_path(0, 0);
    mp->line_to(1, 0);
    mp->line_to(1, 1);
    EXPECT_EQ(mp->get_path_count(), 1);
    EXPECT_EQ(mp->get_path_size(0), 3);
  }
  EXPECT_EQ(line.get_segment_count(0), 2);
  EXPECT_EQ(ring.get_segment_count(0), 3);
  EXPECT_TRUE(ring.is_closed_path(0));
  EXPECT_FALSE(line.is_closed_path(0));
  EXPECT_EQ(line.get_segment_count(), 2);
  EXPECT_EQ(ring.get_segment_count(), 3);
}

TEST(Multi_path_building, envelopes_as_rings)
{
  Envelope_2D e(0, 0, 2, 1);
  Polygon a;
  a.add_envelope(e, false);
  EXPECT_EQ(vertices(a), (std::vector<Point_2D>{{0, 0}, {0, 1}, {2, 1}, {2, 0}}));
  EXPECT_FALSE(impl(a).has_dirty_flag_protected_(MVG::dirty_is_envelope));
  Polygon b;
  b.add_envelope(e, true);
  EXPECT_EQ(vertices(b), (std::vector<Point_2D>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  Polygon c;
  c.add_envelope(Envelope(e), true);
  EXPECT_EQ(vertices(c), (std::vector<Point_2D>{{2, 0}, {2, 1}, {0, 1}, {0, 0}}));
  Polygon d;
  d.add_envelope(Envelope(), false);
  EXPECT_TRUE(d.is_empty());
  Envelope with_m(e);
  with_m.set_interval(VD::enum_m, 0, 1, 2);
  Polyline l;
  l.add_envelope(with_m, false);
  EXPECT_TRUE(l.is_closed_path(0));
  EXPECT_EQ(l.get_attribute_as_dbl(VD::enum_m, 1, 0), 2);
  EXPECT_EQ(l.get_attribute_as_dbl(VD::enum_m, 2, 0), 1);
}

// Starting a path at a point without some attribute must not drop that
// attribute from the vertices already stored.
TEST(Multi_path_building, start_path_with_a_point_keeps_existing_attributes)
{
  Polyline p;
  p.start_path(Point(0, 0, 5));
  p.line_to(Point(1, 1, 6));
  p.start_path(Point(7, 7));
  p.line_to(8, 8);
  ASSERT_TRUE(p.has_attribute(VD::enum_z));
  EXPECT_EQ(p.get_xyz(1).z, 6);
  EXPECT_EQ(p.get_xyz(2).z, 0);
  Point m(2, 2);
  m.set_m(4);
  p.line_to(m);
  EXPECT_EQ(p.get_attribute_as_dbl(VD::enum_m, 4, 0), 4);
  EXPECT_TRUE(std::isnan(p.get_attribute_as_dbl(VD::enum_m, 0, 0)));
  EXPECT_THROW(p.start_path(Point()), Common::Invalid_argument_exception);
  EXPECT_THROW(p.line_to(Point()), Common::Invalid_argument_exception);
  EXPECT_EQ(p.get_point_count(), 5);
}

TEST(Multi_path_building, path_lookup_from_vertices)
{
  for (const std::vector<int>& sizes :
       {std::vector<int>{3, 0, 2, 4}, std::vector<int>{2, 2, 0, 0, 3, 1, 2, 5, 1}}) {
    Polyline p = make_polyline(sizes);
    for (int v = 0; v < p.get_point_count(); ++v) {
      int expected = -1;
      for (int i = 0; i < p.get_path_count(); ++i)
        if (p.get_path_start(i) <= v && v < p.get_path_end(i)) {
          expected = i;
          break;
        }
      for (int hint = -1; hint < p.get_path_count(); ++hint)
        EXPECT_EQ(p.get_path_index_from_point_index(v, hint), expected) << v << " hint " << hint;
    }
  }
}

TEST(Multi_path_building, facade_index_checks)
{
  Polyline p = make_polyline({3});
  EXPECT_THROW(p.get_xy(-1), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_xy(3), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_path_start(-1), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_path_size(1), Common::Out_of_range_exception);
  EXPECT_THROW(p.is_closed_path(1), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_segment_count(-2), Common::Out_of_range_exception);
  EXPECT_THROW(p.calculate_path_length_2D(1), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_path_index_from_point_index(3), Common::Out_of_range_exception);
  Polyline empty;
  EXPECT_THROW(empty.close_path_with_line(), Empty_geometry_exception);
}

TEST(Multi_path_facade, copies_are_independent)
{
  Polygon a;
  a.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  Polygon b(a);
  EXPECT_TRUE(b.equals(a));
  EXPECT_NE(b.get_impl_(), a.get_impl_());
  b.set_xy(0, 5, 5);
  EXPECT_EQ(a.get_xy(0), Point_2D(0, 0));
  Polygon c;
  c = a;
  EXPECT_TRUE(c.equals(a));
  Polygon& self = c;
  c = self;
  EXPECT_TRUE(c.equals(a));
  std::unique_ptr<Wexo_ostrel::Geometry::Geometry> clone = a.clone();
  EXPECT_TRUE(a.equals(*clone));
}

TEST(Multi_path_facade, type_checks)
{
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  Polyline line;
  line.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  EXPECT_FALSE(ring.equals(line));
  EXPECT_FALSE(line.equals(ring));
  EXPECT_THROW(ring.copy_to(line), Common::Invalid_argument_exception);
  Multi_point mp;
  EXPECT_THROW(line.swap(mp), Common::Invalid_argument_exception);
  EXPECT_THROW(line.swap(const_cast<Wexo_ostrel::Geometry::Geometry&>(*ring.get_impl_())),
               Common::Invalid_argument_exception);
  Polyline other = make_polyline({2});
  line.swap(other);
  EXPECT_EQ(line.get_point_count(), 2);
  EXPECT_EQ(other.get_point_count(), 4);
}

// A self move assignment must leave the geometry intact.
TEST(Multi_path_facade, moves_and_self_moves)
{
  Polyline a = make_polyline({3, 2});
  Polyline& alias = a;
  a = std::move(alias);
  EXPECT_EQ(a.get_point_count(), 5);
  EXPECT_EQ(a.get_path_count(), 2);
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  Polygon& ring_alias = ring;
  ring = std::move(ring_alias);
  EXPECT_EQ(ring.calculate_area_2D(), 1.0);
  Multi_point points;
  points.add(1, 1);
  Multi_point& points_alias = points;
  points = std::move(points_alias);
  EXPECT_EQ(points.get_point_count(), 1);

  Polyline b = make_polyline({4});
  int state = a.get_state_flag();
  b = std::move(a);
  EXPECT_EQ(b.get_point_count(), 5);
  EXPECT_EQ(b.get_state_flag(), state + 1);
  Polyline c(std::move(b));
  EXPECT_EQ(c.get_path_count(), 2);
  b = make_polyline({1}); // a moved-from polyline may be assigned to
  EXPECT_EQ(b.get_point_count(), 1);
}

TEST(Multi_path_facade, equality_within_tolerance)
{
  Polyline a = make_polyline({3});
  Polyline b(a);
  b.set_xy(1, 0.0, 1.1);
  EXPECT_FALSE(a.equals(b));
  EXPECT_TRUE(a.equals(b, 0.2));
}

// Closing or opening a path changes its segments: the cached length, the
// simplicity verdict and the accelerators must not survive it.
TEST(Multi_path_flags, closing_and_opening_mark_caches_dirty)
{
  Polyline p = make_polyline({3}); // (0,0) (0,1) (0,2)
  EXPECT_EQ(p.calculate_length_2D(), 2.0);
  auto& storage = const_cast<Multi_path_impl&>(impl(p));
  storage.set_is_simple(2, 0.0, true);
  storage.close_path_with_line(0);
  double stored;
  EXPECT_EQ(storage.get_is_simple(0.0, stored), -1);
  EXPECT_EQ(p.calculate_length_2D(), 4.0);
  storage.set_is_simple(2, 0.0, true);
  storage.open_path(0);
  EXPECT_EQ(storage.get_is_simple(0.0, stored), -1);
  EXPECT_EQ(p.calculate_length_2D(), 2.0);

  Polyline q = make_polyline({2, 2});
  EXPECT_EQ(q.calculate_length_2D(), 2.0);
  q.close_all_paths();
  EXPECT_EQ(q.calculate_length_2D(), 4.0);
  EXPECT_THROW(storage.open_path(1), Common::Invalid_argument_exception);
  EXPECT_THROW(storage.open_path(-1), Common::Invalid_argument_exception);
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  EXPECT_THROW(const_cast<Multi_path_impl&>(impl(ring)).open_path(0),
               Common::Internal_error_exception);
}

TEST(Multi_path_flags, duplicating_start_vertices)
{
  Polyline p;
  p.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  auto& storage = const_cast<Multi_path_impl&>(impl(p));
  double length = p.calculate_length_2D();
  storage.set_is_simple(2, 0.0, true);
  EXPECT_TRUE(storage.open_path_and_duplicate_start_vertex(0));
  EXPECT_EQ(p.get_point_count(), 5);
  EXPECT_EQ(p.get_xy(4), p.get_xy(0));
  EXPECT_FALSE(p.is_closed_path(0));
  double stored;
  EXPECT_EQ(storage.get_is_simple(0.0, stored), -1);
  EXPECT_EQ(p.calculate_length_2D(), length);
  EXPECT_FALSE(storage.open_path_and_duplicate_start_vertex(0));
  EXPECT_EQ(p.get_point_count(), 5);

  Polyline q;
  q.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  q.start_path(5, 5);
  q.line_to(6, 5);
  q.add_envelope(Envelope_2D(10, 10, 12, 12), false);
  double before = q.calculate_length_2D();
  auto& qs = const_cast<Multi_path_impl&>(impl(q));
  qs.set_is_simple(1, 0.0, true);
  qs.open_all_paths_and_duplicate_start_vertex();
  EXPECT_EQ(q.get_point_count(), 12);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(q.is_closed_path(i));
  EXPECT_EQ(path_vertices(q, 0), (std::vector<Point_2D>{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(path_vertices(q, 1), (std::vector<Point_2D>{{5, 5}, {6, 5}}));
  EXPECT_EQ(path_vertices(q, 2),
            (std::vector<Point_2D>{{10, 10}, {10, 12}, {12, 12}, {12, 10}, {10, 10}}));
  EXPECT_EQ(q.calculate_length_2D(), before);
  EXPECT_EQ(qs.get_is_simple(0.0, stored), -1);
}

TEST(Multi_path_editing, insert_paths_from_points)
{
  Polyline p;
  p.start_path(0, 0);
  p.line_to(1, 0);
  p.start_path(5, 5);
  p.line_to(6, 5);
  p.close_path_with_line();
  const Point_2D pts[3] = {{9, 9}, {8, 8}, {7, 7}};
  p.insert_path(0, pts, 0, 3, false);
  EXPECT_EQ(p.get_path_count(), 3);
  EXPECT_EQ(path_vertices(p, 0), (std::vector<Point_2D>{{7, 7}, {8, 8}, {9, 9}}));
  EXPECT_FALSE(p.is_closed_path(0));
  EXPECT_FALSE(p.is_closed_path(1));
  EXPECT_TRUE(p.is_closed_path(2));
  EXPECT_EQ(path_vertices(p, 2), (std::vector<Point_2D>{{5, 5}, {6, 5}}));
  EXPECT_THROW(p.insert_path(5, pts, 0, 1, true), Common::Invalid_argument_exception);
  p.add_path(pts, 2, true);
  EXPECT_EQ(path_vertices(p, 3), (std::vector<Point_2D>{{9, 9}, {8, 8}}));
}

TEST(Multi_path_editing, insert_paths_from_other_multipaths)
{
  Polygon ring;
  ring.start_path(0, 0);
  ring.line_to(0, 1);
  ring.line_to(1, 1);
  ring.line_to(1, 0);
  Polyline open = make_polyline({4});
  Polygon target;
  target.add_path(ring, 0, false);
  EXPECT_EQ(vertices(target), (std::vector<Point_2D>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  Polyline line;
  line.add_path(open, 0, false);
  EXPECT_EQ(vertices(line), (std::vector<Point_2D>{{0, 3}, {0, 2}, {0, 1}, {0, 0}}));
  EXPECT_THROW(line.insert_path(0, line, 0, true), Common::Invalid_argument_exception);
  EXPECT_THROW(line.add_path(open, 3, true), Common::Invalid_argument_exception);

  Polyline two = make_polyline({2, 3});
  Polyline both;
  both.add(two, true);
  EXPECT_EQ(path_vertices(both, 0), (std::vector<Point_2D>{{0, 1}, {0, 0}}));
  EXPECT_EQ(path_vertices(both, 1), (std::vector<Point_2D>{{1, 2}, {1, 1}, {1, 0}}));
  both.add(both, false); // adding a multipath to itself reads a copy
  EXPECT_EQ(both.get_path_count(), 4);
  EXPECT_EQ(path_vertices(both, 3), path_vertices(both, 1));

  Polyline with_z;
  with_z.start_path(Point(0, 0, 1));
  with_z.line_to(Point(1, 0, 2));
  Polyline plain = make_polyline({2});
  plain.add(with_z, false);
  EXPECT_EQ(plain.get_xyz(0).z, 0);
  EXPECT_EQ(plain.get_xyz(3).z, 2);
}

// An empty path copied from another multipath, or made from no points, adds
// an empty path where asked, in any target: one that never held a vertex (a
// copy of an empty geometry holds no vertex streams) as well as one with
// paths around it. Later vertices then go where they belong.
TEST(Multi_path_editing, empty_paths_are_inserted_as_empty_paths)
{
  Polyline line_src = make_polyline({2, 0});
  Polygon ring_src;
  ring_src.add_path(static_cast<const Point_2D*>(nullptr), 0, true);
  enum Target { fresh, copied_empty, assigned_empty, two_paths };
  enum Route { insert, add_path, add, no_points };
  struct Case {
    const char* name;
    bool polygon;
    Target target;
    Route route;
    int at;
    bool forward;
  } cases[] = {
      {"into a copy of an empty line", false, copied_empty, insert, 0, true},
      {"into a copy of an empty line, reversed", false, copied_empty, add_path, 0, false},
      {"into an empty line assigned", false, assigned_empty, add_path, 0, true},
      {"whole source into a copy of an empty line", false, copied_empty, add, 1, true},
      {"no points into a copy of an empty line", false, copied_empty, no_points, 0, true},
      {"into a copy of an empty polygon", true, copied_empty, insert, 0, false},
      {"no points into an empty polygon assigned", true, assigned_empty, no_points, 0, true},
      {"into a fresh line", false, fresh, insert, 0, true},
      {"first of three", false, two_paths, insert, 0, true},
      {"middle of three, reversed", false, two_paths, insert, 1, false},
      {"last of three", false, two_paths, add_path, 2, true},
      {"ring first of three", true, two_paths, insert, 0, false},
      {"ring middle of three", true, two_paths, insert, 1, true},
      {"no points in the middle of three", false, two_paths, no_points, 1, true},
  };
  const Point_2D first[3] = {{10, 10}, {11, 10}, {11, 11}};
  const Point_2D second[2] = {{20, 20}, {21, 20}};
  const Point_2D later[3] = {{7, 7}, {8, 8}, {9, 9}};
  for (const Case& c : cases) {
    std::unique_ptr<Multi_path> dst, empty;
    if (c.polygon) {
      dst.reset(new Polygon());
      empty.reset(new Polygon());
    } else {
      dst.reset(new Polyline());
      empty.reset(new Polyline());
    }
    std::vector<std::vector<Point_2D>> want;
    if (c.target == copied_empty) {
      empty->copy_to(*dst);
    } else if (c.target == assigned_empty) {
      if (c.polygon)
        static_cast<Polygon&>(*dst) = static_cast<const Polygon&>(*empty);
      else
        static_cast<Polyline&>(*dst) = static_cast<const Polyline&>(*empty);
    } else if (c.target == two_paths) {
      dst->add_path(first, 3, true);
      dst->add_path(second, 2, true);
      want = {{first, first + 3}, {second, second + 2}};
    }
    const Multi_path& src = c.polygon ? static_cast<const Multi_path&>(ring_src) : line_src;
    const int src_path = src.get_path_count() - 1;
    switch (c.route) {
    case insert:
      dst->insert_path(c.at, src, src_path, c.forward);
      break;
    case add_path:
      dst->add_path(src, src_path, c.forward);
      break;
    case add:
      dst->add(src, !c.forward);
      want.push_back(path_vertices(src, 0));
      break;
    case no_points:
      dst->insert_path(c.at, static_cast<const Point_2D*>(nullptr), 0, 0, c.forward);
      break;
    }
    want.insert(want.begin() + c.at, std::vector<Point_2D>());
    ASSERT_EQ(paths_of(*dst), want) << c.name;
    for (int p = 0; p < dst->get_path_count(); ++p)
      EXPECT_EQ(dst->is_closed_path(p), c.polygon) << c.name << " path " << p;
    dst->add_path(later, 3, true);
    want.emplace_back(later, later + 3);
    EXPECT_EQ(paths_of(*dst), want) << c.name;
    EXPECT_EQ(dst->get_point_count(), static_cast<int>(vertices(*dst).size())) << c.name;
  }
}

TEST(Multi_path_editing, insert_points)
{
  Polyline p = make_polyline({3, 2}); // (0,0) (0,1) (0,2) | (1,0) (1,1)
  Polyline src = make_polyline({4});
  p.insert_points(0, 1, src, 0, 1, 2, true);
  EXPECT_EQ(path_vertices(p, 0), (std::vector<Point_2D>{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}}));
  EXPECT_EQ(path_vertices(p, 1), (std::vector<Point_2D>{{1, 0}, {1, 1}}));
  p.insert_points(-1, 0, src, 0, 0, 2, false); // a new last path
  EXPECT_EQ(p.get_path_count(), 3);
  EXPECT_EQ(path_vertices(p, 2), (std::vector<Point_2D>{{0, 1}, {0, 0}}));
  // Ranges outside the source path are rejected before anything changes.
  EXPECT_THROW(p.insert_points(0, 0, src, 0, 3, 2, true), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_points(0, 0, src, 0, -1, 2, true), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_points(0, 0, src, 0, 0, -1, true), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_points(0, 9, src, 0, 0, 1, true), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_points(7, 0, src, 0, 0, 1, true), Common::Out_of_range_exception);
  EXPECT_EQ(p.get_point_count(), 9);
  const Point_2D pts[2] = {{5, 5}, {6, 6}};
  p.insert_points(1, -1, pts, 0, 2, true);
  EXPECT_EQ(path_vertices(p, 1), (std::vector<Point_2D>{{1, 0}, {1, 1}, {5, 5}, {6, 6}}));
  EXPECT_THROW(p.insert_points(1, 0, pts, -1, 1, true), Common::Out_of_range_exception);
}

TEST(Multi_path_editing, insert_single_points)
{
  Polyline p = make_polyline({2, 2});
  p.add_attribute(VD::enum_m);
  p.insert_point(0, 1, Point_2D(7, 7));
  EXPECT_EQ(path_vertices(p, 0), (std::vector<Point_2D>{{0, 0}, {7, 7}, {0, 1}}));
  EXPECT_TRUE(std::isnan(p.get_attribute_as_dbl(VD::enum_m, 1, 0)));
  Point m(8, 8);
  m.set_m(3);
  p.insert_point(1, -1, m);
  EXPECT_EQ(p.get_xy(5), Point_2D(8, 8));
  EXPECT_EQ(p.get_attribute_as_dbl(VD::enum_m, 5, 0), 3);
  p.insert_point(1, 0, m);
  EXPECT_EQ(path_vertices(p, 1).front(), Point_2D(8, 8));
  EXPECT_THROW(p.insert_point(2, 0, Point_2D(0, 0)), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_point(-1, 0, Point_2D(0, 0)), Common::Out_of_range_exception);
  EXPECT_THROW(p.insert_point(0, 4, Point_2D(0, 0)), Common::Out_of_range_exception);
}

TEST(Multi_path_editing, removing_vertices_and_paths)
{
  Polyline p = make_polyline({5, 4});
  p.remove_point(7); // the third vertex of path 1
  EXPECT_EQ(path_vertices(p, 1), (std::vector<Point_2D>{{1, 0}, {1, 1}, {1, 3}}));
  p.remove_point(-1, -1);
  EXPECT_EQ(path_vertices(p, 1), (std::vector<Point_2D>{{1, 0}, {1, 1}}));
  Polyline single = make_polyline({1, 2});
  single.remove_point(0, 0);
  EXPECT_EQ(single.get_path_count(), 2);
  EXPECT_EQ(single.get_path_size(0), 0);
  try {
    single.remove_point(0, -1);
    FAIL();
  } catch (const Common::Out_of_range_exception& e) {
    EXPECT_STREQ(e.message(), "Multi_path::remove_point");
  }
  EXPECT_THROW(single.remove_point(5, 0), Common::Out_of_range_exception);
  EXPECT_THROW(single.remove_point(9), Common::Out_of_range_exception);

  Polyline q = make_polyline({3});
  q.remove_path(0);
  EXPECT_EQ(q.get_point_count(), 0);
  EXPECT_EQ(q.get_path_count(), 0);
  EXPECT_THROW(q.remove_path(-1), Common::Invalid_argument_exception);
  Polyline r = make_polyline({2, 3, 1});
  r.remove_path(1);
  EXPECT_EQ(r.get_path_count(), 2);
  EXPECT_EQ(path_vertices(r, 1), (std::vector<Point_2D>{{2, 0}}));
  r.line_to(9, 9); // keeps working after the removal
  EXPECT_EQ(path_vertices(r, 1), (std::vector<Point_2D>{{2, 0}, {9, 9}}));
}

TEST(Multi_path_editing, reversing_paths)
{
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  ring.reverse_path(0);
  EXPECT_EQ(vertices(ring), (std::vector<Point_2D>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(ring.calculate_area_2D(), -1.0);
  ring.reverse_path(0);
  EXPECT_EQ(ring.calculate_area_2D(), 1.0);
  Polyline open = make_polyline({3, 2});
  open.reverse_all_paths();
  EXPECT_EQ(path_vertices(open, 0), (std::vector<Point_2D>{{0, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(path_vertices(open, 1), (std::vector<Point_2D>{{1, 1}, {1, 0}}));
  EXPECT_THROW(open.reverse_path(2), Common::Invalid_argument_exception);
}

// Three-component attributes (normals) do not fall on block boundaries of
// their float stream; reversing a path across such a boundary must work.
TEST(Multi_path_editing, reversing_three_component_attributes_across_blocks)
{
  Polyline p;
  p.add_attribute(VD::enum_normal);
  const int n = 30000; // 90000 floats span two blocks of 65536
  p.start_path(0, 0);
  for (int i = 1; i < n; ++i)
    p.line_to(i, 0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      p.set_attribute(VD::enum_normal, i, k, static_cast<double>(3 * i + k));
  p.reverse_path(0);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(p.get_xy(i).x, n - 1 - i);
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(p.get_attribute_as_dbl(VD::enum_normal, i, k), 3.0 * (n - 1 - i) + k);
  }
}

TEST(Multi_path_editing, set_empty_and_reuse)
{
  // Relative: curves of other tests may live on as keys of the curve cache.
  const int curves_before = Multi_path_impl::st_total_curve_count.load();
  Polyline p = make_polyline({3, 2});
  p.set_empty();
  EXPECT_TRUE(p.is_empty());
  EXPECT_EQ(p.get_path_count(), 0);
  p.line_to(1, 1);
  EXPECT_EQ(vertices(p), (std::vector<Point_2D>{{0, 0}, {1, 1}}));
  EXPECT_EQ(Multi_path_impl::st_total_curve_count.load(), curves_before);
}

TEST(Multi_path_measures, lengths_areas_and_envelopes)
{
  Polygon p;
  p.add_envelope(Envelope_2D(0, 0, 4, 4), false);
  p.add_envelope(Envelope_2D(1, 1, 2, 2), true); // a hole
  EXPECT_EQ(p.calculate_area_2D(), 15.0);
  EXPECT_EQ(p.calculate_ring_area_2D(1), -1.0);
  EXPECT_EQ(p.calculate_length_2D(), 20.0);
  EXPECT_EQ(p.calculate_path_length_2D(1), 4.0);
  Envelope_2D e;
  p.query_path_envelope(1, e);
  EXPECT_TRUE(e.equals(Envelope_2D(1, 1, 2, 2)));
  EXPECT_THROW(p.query_path_envelope(2, e), Common::Invalid_argument_exception);
  Polyline closed;
  closed.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  EXPECT_EQ(closed.calculate_area_2D(), 0.0);
  Polygon copy(p);
  EXPECT_FALSE(impl(copy).has_dirty_flag_protected_(MVG::dirty_ring_areas_2D));
  EXPECT_EQ(copy.calculate_ring_area_2D(0), 16.0);
  p.line_to(10, 10);
  EXPECT_NE(p.calculate_area_2D(), 15.0);
}

TEST(Multi_path_measures, points_along_paths)
{
  Polyline p = make_polyline({3}); // (0,0) (0,1) (0,2)
  Point out;
  EXPECT_EQ(p.query_point_along_path(0, 1.5, out), 1);
  EXPECT_EQ(out.get_xy(), Point_2D(0, 1.5));
  EXPECT_EQ(p.query_point_along_path(0, 10, out), 1);
  EXPECT_EQ(out.get_xy(), Point_2D(0, 2));
  EXPECT_EQ(p.query_point_along_path(0, -1, out), -1);
  EXPECT_TRUE(out.is_empty());
  try {
    p.query_point_along_path(1, 0, out);
    FAIL();
  } catch (const Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "query_point_along_path");
  }
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  EXPECT_EQ(ring.query_point_along_path(0, 100, out), 3);
  EXPECT_EQ(out.get_xy(), Point_2D(0, 0));
}

TEST(Multi_path_measures, transformations)
{
  Polyline p = make_polyline({2});
  int state = p.get_state_flag();
  p.apply_transformation(Transformation_2D());
  EXPECT_EQ(p.get_state_flag(), state); // the identity changes nothing
  Transformation_2D t;
  t.set_shift(10, 0);
  p.apply_transformation(t);
  EXPECT_EQ(p.get_xy(1), Point_2D(10, 1));
  Envelope_2D e;
  p.query_envelope(e);
  EXPECT_EQ(e.xmin, 10);
  Transformation_3D z;
  z.set_translate(0, 0, 3);
  p.apply_transformation(z);
  EXPECT_EQ(p.get_xyz(0).z, 3);
}

TEST(Multi_path_segments, adding_and_getting_segments)
{
  Polyline p;
  Line l(0, 0, 1, 0);
  p.add_segment(l, false);
  p.add_segment(Line(1, 0, 1, 1), false);
  EXPECT_EQ(vertices(p), (std::vector<Point_2D>{{0, 0}, {1, 0}, {1, 1}}));
  p.add_segment(Line(5, 5, 6, 6), true);
  EXPECT_EQ(p.get_path_count(), 2);
  Segment_buffer buffer;
  const Segment* s = p.get_segment(1, buffer, false);
  EXPECT_EQ(s->get_start_xy(), Point_2D(1, 0));
  EXPECT_EQ(s->get_end_xy(), Point_2D(1, 1));
  EXPECT_THROW(p.get_segment(2, buffer, false), Common::Out_of_range_exception);
  EXPECT_THROW(p.get_segment(9, buffer, false), Common::Out_of_range_exception);
  EXPECT_FALSE(p.has_non_linear_segments());
  EXPECT_FALSE(p.is_non_linear_segment(0));
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  s = ring.get_segment(3, buffer, true);
  EXPECT_EQ(s->get_end_xy(), Point_2D(0, 0));

  Polyline q;
  q.add_segments_from_path(p, 0, 0, 2, false);
  EXPECT_EQ(vertices(q), (std::vector<Point_2D>{{0, 0}, {1, 0}, {1, 1}}));
  q.add_segments_from_path(p, -1, 0, 1, false); // continues from the last vertex
  EXPECT_EQ(q.get_point_count(), 4);
  EXPECT_EQ(q.get_xy(3), Point_2D(6, 6));
  EXPECT_THROW(q.add_segments_from_path(p, 0, 1, 2, false), Common::Out_of_range_exception);
  EXPECT_THROW(q.add_segments_from_path(p, 5, 0, 1, false), Common::Out_of_range_exception);
  Polyline from_ring;
  from_ring.add_segments_from_path(ring, 0, 0, 4, true);
  EXPECT_TRUE(from_ring.is_closed_path(0));
  EXPECT_EQ(from_ring.get_point_count(), 4);
}

// A line or polygon that never held a curve or measured its rings makes
// neither; whatever replaces or empties a geometry must still carry such
// parts over, or drop them, as if every geometry had them.
TEST(Multi_path_segments, curves_and_ring_areas_follow_what_replaces_them)
{
  auto curved = [] {
    Polyline p;
    p.add_segment(Line(0, 0, 1, 0), false);
    p.add_segment(Cubic_bezier({1, 0}, {1, 1}, {2, 1}, {2, 0}), false);
    return p;
  };
  auto plain = [] {
    Polyline p;
    p.start_path(0, 0);
    p.line_to(3, 0);
    p.line_to(3, 4);
    return p;
  };
  Segment_buffer buffer;
  auto kinds = [&](const Multi_path& m) {
    std::vector<int> k;
    for (int v = 0; v + 1 < m.get_point_count(); ++v)
      k.push_back(static_cast<int>(m.get_segment(v, buffer, true)->get_geometry_type()));
    return k;
  };
  const std::vector<int> lines{Polyline::enum_line, Polyline::enum_line};
  const std::vector<int> with_curve{Polyline::enum_line, Polyline::enum_bezier};

  Polyline a = curved();
  plain().copy_to(a);
  EXPECT_FALSE(a.has_non_linear_segments());
  EXPECT_EQ(kinds(a), lines);
  EXPECT_DOUBLE_EQ(a.calculate_length_2D(), 7.0);

  Polyline b = plain();
  curved().copy_to(b);
  EXPECT_TRUE(b.has_non_linear_segments());
  EXPECT_EQ(kinds(b), with_curve);
  // A copy of a copy still holds the curve's own parameters.
  Polyline c;
  b.copy_to(c);
  EXPECT_EQ(kinds(c), with_curve);
  EXPECT_DOUBLE_EQ(c.calculate_length_2D(), curved().calculate_length_2D());

  Polyline d = curved();
  d.set_empty();
  d.start_path(0, 0);
  d.line_to(3, 0);
  d.line_to(3, 4);
  EXPECT_EQ(kinds(d), lines);
  EXPECT_DOUBLE_EQ(d.calculate_length_2D(), 7.0);

  // Ring areas: measured on one side of a copy only, or on neither.
  auto box = [](double size) {
    Polygon g;
    g.add_envelope(Envelope_2D(0, 0, size, size), false);
    return g;
  };
  Polygon measured = box(2);
  ASSERT_DOUBLE_EQ(measured.calculate_area_2D(), 4.0);
  ASSERT_EQ(impl(measured).get_OGC_polygon_count(), 1);
  box(1).copy_to(measured);
  EXPECT_DOUBLE_EQ(measured.calculate_area_2D(), 1.0);
  EXPECT_DOUBLE_EQ(impl(measured).calculate_ring_area_2D(0), 1.0);
  EXPECT_TRUE(impl(measured).is_exterior_ring(0));

  Polygon fresh;
  Polygon big = box(3);
  ASSERT_DOUBLE_EQ(big.calculate_area_2D(), 9.0);
  ASSERT_TRUE(impl(big).is_exterior_ring(0));
  big.copy_to(fresh);
  EXPECT_DOUBLE_EQ(fresh.calculate_area_2D(), 9.0);
  EXPECT_DOUBLE_EQ(impl(fresh).calculate_ring_area_2D(0), 9.0);
  EXPECT_EQ(impl(fresh).get_OGC_polygon_count(), 1);
  Polygon never;
  never.copy_to(fresh);
  EXPECT_DOUBLE_EQ(fresh.calculate_area_2D(), 0.0);
  EXPECT_EQ(impl(fresh).get_OGC_polygon_count(), 0);

  // The ring areas and exterior rings follow the rings: through a copy, and
  // through rings added after they were found. Rings alternate outer and inner: each
  // outer ring of side 4 holds a hole of width 1 or 2.
  auto rings = [](Polygon& g, int from, int to) {
    for (int r = from; r < to; ++r) {
      const double x = 8.0 * (r / 2);
      if (r % 2 == 0)
        g.add_envelope(Envelope_2D(x, 0, x + 4, 4), false);
      else
        g.add_envelope(Envelope_2D(x + 1, 1, x + 2 + (r / 2) % 2, 2), true);
    }
  };
  auto expect_rings = [](const Multi_path_impl& g, int count) {
    ASSERT_EQ(g.get_path_count(), count);
    EXPECT_EQ(g.get_OGC_polygon_count(), (count + 1) / 2);
    double total = 0;
    for (int r = 0; r < count; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(g.is_exterior_ring(r), r % 2 == 0);
      const double area = r % 2 == 0 ? 16.0 : -1.0 - (r / 2) % 2;
      EXPECT_DOUBLE_EQ(g.calculate_ring_area_2D(r), area);
      total += area;
    }
    EXPECT_DOUBLE_EQ(g.calculate_area_2D(), total);
  };
  for (int count : {2, 5, 40}) {
    SCOPED_TRACE(count);
    Polygon source;
    rings(source, 0, count);
    expect_rings(impl(source), count);
    Polygon copy;
    source.copy_to(copy);
    expect_rings(impl(copy), count);
    Polygon grown;
    rings(grown, 0, 1);
    expect_rings(impl(grown), 1);
    rings(grown, 1, count);
    expect_rings(impl(grown), count);
  }

  // A line that held curves, emptied and built again, is the line built
  // fresh: the same segments and counts of each kind. Where the emptying or
  // the rebuilding drops the old curves' streams, its storage is also that
  // of a line with the same history in straight segments: the new curves'
  // parameters are written from the start of a new stream.
  const Point_2D three[3] = {{0, 0}, {1, 1}, {2, 0}};
  auto add_curves = [](Polyline& p) {
    p.add_segment(Cubic_bezier({2, 0}, {3, 3}, {5, 1}, {6, 0}), false);
    p.add_segment(Elliptic_arc(Point_2D(6, 0), Point_2D(8, 0), Point_2D(7, 1)), false);
  };
  auto set_path_then_curves = [&](Polyline& p) {
    p.set_path(three, 3);
    add_curves(p);
  };
  auto start_path_then_curves = [&](Polyline& p) {
    p.start_path(three[0]);
    p.line_to(three[1]);
    p.line_to(three[2]);
    add_curves(p);
  };
  auto set_path_alone = [&](Polyline& p) { p.set_path(three, 3); };
  auto set_empty = [](Polyline& p) { p.set_empty(); };
  // Empties the line but keeps its streams, for set_path to replace.
  auto remove_path = [](Polyline& p) { p.remove_path(0); };
  struct Rebuilt {
    const char* name;
    std::function<void(Polyline&)> empty, rebuild;
    bool streams_dropped;
  };
  const Rebuilt rebuilt[] = {
      {"set_empty, set_path then curves", set_empty, set_path_then_curves, true},
      {"set_empty, start_path then curves", set_empty, start_path_then_curves, true},
      {"remove_path, set_path then curves", remove_path, set_path_then_curves, true},
      {"remove_path, set_path alone", remove_path, set_path_alone, true},
      // remove_path keeps the streams, and adding to the path does too.
      {"remove_path, start_path then curves", remove_path, start_path_then_curves, false},
  };
  for (const Rebuilt& c : rebuilt) {
    SCOPED_TRACE(c.name);
    Polyline used;
    used.add_segment(Cubic_bezier({0, 0}, {0, 2}, {1, 2}, {1, 0}), true);
    used.add_segment(Elliptic_arc(Point_2D(1, 0), Point_2D(3, 0), Point_2D(2, -1)), false);
    used.add_segment(Cubic_bezier({3, 0}, {3, 1}, {4, 1}, {4, 0}), false);
    Polyline straight;
    straight.add_segment(Line(0, 0, 1, 0), true);
    straight.add_segment(Line(1, 0, 3, 0), false);
    straight.add_segment(Line(3, 0, 4, 0), false);
    for (Polyline* p : {&used, &straight}) {
      c.empty(*p);
      ASSERT_EQ(p->get_point_count(), 0);
      c.rebuild(*p);
    }
    Polyline built;
    c.rebuild(built);
    EXPECT_TRUE(used.equals(built));
    EXPECT_EQ(kinds(used), kinds(built));
    EXPECT_EQ(impl(used).get_bezier_count_(), impl(built).get_bezier_count_());
    EXPECT_EQ(impl(used).get_arc_count_(), impl(built).get_arc_count_());
    EXPECT_DOUBLE_EQ(used.calculate_length_2D(), built.calculate_length_2D());
    if (c.streams_dropped) {
      EXPECT_EQ(used.estimate_memory_size(), straight.estimate_memory_size());
    }
  }
}

// Appending to an x, y path takes a shortcut; the geometry must end up the
// same as one built through the general route (a point with z forces it) and
// every cached fact must still notice the new vertices.
TEST(Multi_path_building, appending_many_vertices_matches_the_general_route)
{
  const int n = 40000; // several storage blocks
  Polyline fast;
  Polyline general;
  std::vector<Point_2D> buffer;
  fast.start_path(0.0, 0.0);
  general.start_path(Point_3D(0.0, 0.0, 0.0));
  buffer.emplace_back(0.0, 0.0);
  Envelope_2D box;
  for (int i = 1; i < n; ++i) {
    const Point_2D p(i * 0.5, (i % 97) - 40.0);
    if (i == n / 2) {
      // A cached envelope and length must be refreshed by later appends.
      fast.query_envelope(box);
      EXPECT_EQ(box.xmax, (i - 1) * 0.5);
      EXPECT_GT(fast.calculate_length_2D(), 0.0);
    }
    const int state = fast.get_state_flag();
    fast.line_to(p);
    EXPECT_NE(fast.get_state_flag(), state) << i;
    general.line_to(Point_3D(p.x, p.y, 0.0));
    buffer.push_back(p);
  }
  general.drop_attribute(VD::enum_z);
  ASSERT_EQ(fast.get_point_count(), n);
  EXPECT_EQ(fast.get_path_end(0), n);
  EXPECT_TRUE(fast.equals(general));
  fast.query_envelope(box);
  EXPECT_EQ(box.xmax, (n - 1) * 0.5);
  EXPECT_EQ(box.ymin, -40.0);

  Polyline from_buffer;
  from_buffer.add_path(buffer.data(), n, true);
  EXPECT_TRUE(from_buffer.equals(fast));
  EXPECT_DOUBLE_EQ(from_buffer.calculate_length_2D(), fast.calculate_length_2D());

  // Growing past the first path's exact room, and a second path.
  from_buffer.line_to(1.0, 2.0);
  from_buffer.start_path(5.0, 5.0);
  from_buffer.line_to(6.0, 5.0);
  ASSERT_EQ(from_buffer.get_path_count(), 2);
  EXPECT_EQ(from_buffer.get_path_end(0), n + 1);
  EXPECT_EQ(from_buffer.get_xy(n), Point_2D(1.0, 2.0));
  EXPECT_EQ(path_vertices(from_buffer, 1), (std::vector<Point_2D>{{5.0, 5.0}, {6.0, 5.0}}));
}

TEST(Multi_path_building, appending_after_closing_and_with_attributes)
{
  Polyline p;
  p.start_path(0, 0);
  p.line_to(1, 0);
  p.close_path_with_line();
  p.line_to(2, 0); // continues the closed path
  EXPECT_EQ(p.get_path_count(), 1);
  EXPECT_EQ(p.get_path_size(0), 3);
  EXPECT_TRUE(p.is_closed_path(0));

  Polyline m;
  m.add_attribute(VD::enum_m);
  m.start_path(0, 0);
  m.line_to(1, 1);
  m.set_attribute(VD::enum_m, 0, 0, 7.0);
  m.line_to(2, 2);
  EXPECT_EQ(m.get_attribute_as_dbl(VD::enum_m, 0, 0), 7.0);
  EXPECT_TRUE(std::isnan(m.get_attribute_as_dbl(VD::enum_m, 2, 0)));
}

// A path built from a buffer, or vertex by vertex into a reserve, gets its
// storage in one allocation of the known size; the geometry must be the same
// as one grown vertex by vertex, also around the storage's block size (16384
// x, y pairs), with attributes beyond x and y, and when it grows on.
TEST(Multi_path_building, known_sizes_match_vertex_by_vertex_building)
{
  const int counts[] = {2, 16383, 16384, 16385, 40000};
  for (bool with_z : {false, true})
    for (int n : counts) {
      SCOPED_TRACE(testing::Message() << n << " vertices" << (with_z ? " with z" : ""));
      std::vector<Point_2D> buffer;
      for (int i = 0; i < n; ++i)
        buffer.emplace_back(i * 0.25, (i % 31) - 9.0);
      Polyline grown;
      Polyline from_buffer;
      Polyline reserved;
      for (Polyline* p : {&grown, &from_buffer, &reserved})
        if (with_z)
          p->add_attribute(VD::enum_z);
      grown.start_path(buffer[0]);
      for (int i = 1; i < n; ++i)
        grown.line_to(buffer[static_cast<std::size_t>(i)]);
      from_buffer.add_path(buffer.data(), n, true);
      reserved.reserve(n);
      reserved.start_path(buffer[0]);
      for (int i = 1; i < n; ++i)
        reserved.line_to(buffer[static_cast<std::size_t>(i)]);
      for (Polyline* p : {&from_buffer, &reserved}) {
        ASSERT_EQ(p->get_point_count(), n);
        ASSERT_EQ(p->get_path_count(), 1);
        EXPECT_EQ(p->get_path_end(0), n);
        EXPECT_TRUE(p->equals(grown));
        if (with_z) {
          EXPECT_EQ(p->get_attribute_as_dbl(VD::enum_z, n - 1, 0), 0.0);
        }
        std::unique_ptr<Wexo_ostrel::Geometry::Geometry> copy = p->clone();
        EXPECT_TRUE(copy->equals(grown));
        // Past the known size the storage grows as usual.
        p->line_to(-1.0, -2.0);
        p->insert_point(0, 0, Point_2D(-3.0, -4.0));
        EXPECT_EQ(p->get_point_count(), n + 2);
        EXPECT_EQ(p->get_xy(0), Point_2D(-3.0, -4.0));
        EXPECT_EQ(p->get_xy(n + 1), Point_2D(-1.0, -2.0));
        EXPECT_EQ(p->get_xy(n), buffer.back());
      }
    }

  // One vertex: a path of one point (start_path alone adds none), which
  // line_to then extends.
  const Point_2D one(3.0, 4.0);
  Polyline single;
  single.add_path(&one, 1, true);
  ASSERT_EQ(single.get_point_count(), 1);
  EXPECT_EQ(single.get_path_size(0), 1);
  single.line_to(5.0, 6.0);
  EXPECT_EQ(path_vertices(single, 0), (std::vector<Point_2D>{one, {5.0, 6.0}}));

  Polyline empty_path;
  empty_path.add_path(static_cast<const Point_2D*>(nullptr), 0, true);
  EXPECT_EQ(empty_path.get_point_count(), 0);
  EXPECT_EQ(empty_path.get_path_count(), 1);
  empty_path.reserve(0);
  EXPECT_EQ(empty_path.get_point_count(), 0);
}

// Appending in place rewrites the end of the last path through a kept
// address; every edit that grows, shrinks or replaces the path list between
// appends must leave the path ends right (and, under the sanitizers, no
// stale address written through).
TEST(Multi_path_building, appending_after_path_list_edits)
{
  const Point_2D two[] = {{-1.0, -1.0}, {-2.0, -2.0}};
  Polyline p;
  std::vector<int> sizes;
  for (int k = 0; k < 12; ++k) {
    p.start_path(k, 0.0);
    for (int j = 1; j < 5; ++j)
      p.line_to(k, j);
    sizes.push_back(5);
    if (k == 3) {
      p.insert_path(0, two, 0, 2, true);
      sizes.insert(sizes.begin(), 2);
    } else if (k == 6) {
      p.remove_path(1);
      sizes.erase(sizes.begin() + 1);
    } else if (k == 9) {
      Polyline copy(p);
      copy.line_to(100.0, 100.0);
      EXPECT_EQ(copy.get_path_end(copy.get_path_count() - 1), p.get_point_count() + 1);
      p = copy;
      sizes.back() += 1;
    }
    p.line_to(k, 9.0); // the last path, right after the edit
    sizes.back() += 1;
  }
  ASSERT_EQ(p.get_path_count(), static_cast<int>(sizes.size()));
  int end = 0;
  for (int path = 0; path < p.get_path_count(); ++path) {
    end += sizes[static_cast<std::size_t>(path)];
    EXPECT_EQ(p.get_path_end(path), end) << path;
  }
  EXPECT_EQ(end, p.get_point_count());
  EXPECT_EQ(p.get_xy(end - 1), Point_2D(11.0, 9.0));

  p.set_empty();
  p.start_path(1.0, 1.0);
  p.line_to(2.0, 2.0);
  p.line_to(3.0, 3.0);
  EXPECT_EQ(p.get_path_end(0), 3);
}

// line_to(x, y) keeps a write position in the vertex storage between calls;
// line_to of a Point never uses it. Each change below, made between appends
// (within the reserve, then past it), must leave the appends that follow
// exactly where the general route puts them, and under the sanitizers no
// write may land in storage the change moved or freed.
TEST(Multi_path_building, appends_after_changes_between_them_match_the_general_route)
{
  auto append = [](Polyline& p, bool shortcut, int from, int to) {
    for (int i = from; i < to; ++i) {
      const double x = i;
      const double y = (i % 7) * 0.5;
      if (shortcut)
        p.line_to(x, y);
      else
        p.line_to(Point(x, y));
    }
  };
  auto accelerate = [](Polyline& p) {
    auto& core = const_cast<Multi_path_impl&>(impl(p));
    ASSERT_TRUE(core.build_quad_tree_accelerator_(Acceleration_medium));
    ASSERT_NE(core.get_accelerators_(), nullptr);
  };
  // Another polyline in the middle of its own appends, whose storage p takes.
  auto primed_other = [] {
    Polyline other;
    other.reserve(16);
    other.start_path(-1.0, -1.0);
    other.line_to(-2.0, -2.0);
    other.line_to(-3.0, -3.0);
    return other;
  };
  struct Change {
    const char* name;
    std::function<void(Polyline&)> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [](Polyline&) {}},
      {"larger reserve", [](Polyline& p) { p.reserve(1000); }},
      {"z added", [](Polyline& p) { p.add_attribute(VD::enum_z); }},
      {"m added and set",
       [](Polyline& p) {
         p.add_attribute(VD::enum_m);
         p.set_attribute(VD::enum_m, 3, 0, 4.5);
       }},
      {"z added and dropped",
       [](Polyline& p) {
         p.add_attribute(VD::enum_z);
         p.drop_attribute(VD::enum_z);
       }},
      {"last path removed", [](Polyline& p) { p.remove_path(1); }},
      {"first path removed", [](Polyline& p) { p.remove_path(0); }},
      {"vertex inserted", [](Polyline& p) { p.insert_point(1, 2, Point_2D(7.0, 7.0)); }},
      {"vertex removed", [](Polyline& p) { p.remove_point(1, 2); }},
      {"vertex moved", [](Polyline& p) { p.set_xy(p.get_point_count() - 1, 9.0, 9.0); }},
      {"envelope and length read",
       [](Polyline& p) {
         Envelope_2D box;
         p.query_envelope(box);
         EXPECT_GT(p.calculate_length_2D(), 0.0);
       }},
      {"accelerated", accelerate},
      {"copied into",
       [](Polyline& p) {
         Polyline copy(p);
         p = copy;
       }},
      {"moved out and back",
       [](Polyline& p) {
         Polyline held(std::move(p));
         p = std::move(held);
       }},
      {"swapped with a polyline being built",
       [&](Polyline& p) {
         Polyline other = primed_other();
         p.swap(other);
       }},
      {"moved onto from a polyline being built", [&](Polyline& p) { p = primed_other(); }},
      {"position stream replaced",
       [](Polyline& p) {
         const int n = p.get_point_count();
         auto xy = Attribute_stream_base::create_attribute_stream(VD::enum_xy, n);
         xy->write_range(0, 2 * n, *p.get_attribute_stream_ref(VD::enum_xy), 0, true, 1);
         const_cast<Multi_path_impl&>(impl(p)).set_attribute_stream_ref(VD::enum_xy, xy);
       }},
      {"position stream regrown by its holder",
       [](Polyline& p) { p.get_attribute_stream_ref(VD::enum_xy)->resize(100000); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Polyline fast;
    Polyline general;
    for (Polyline* p : {&fast, &general}) {
      const bool shortcut = p == &fast;
      p->reserve(40);
      p->start_path(0.0, 0.0);
      append(*p, shortcut, 1, 12);
      p->start_path(100.0, 0.0);
      append(*p, shortcut, 12, 20);
      change.apply(*p);
      append(*p, shortcut, 20, 60);
    }
    ASSERT_EQ(fast.get_point_count(), general.get_point_count());
    EXPECT_TRUE(fast.equals(general));
    const int last = fast.get_path_count() - 1;
    EXPECT_EQ(fast.get_path_end(last), fast.get_point_count());
    EXPECT_EQ(fast.get_xy(fast.get_point_count() - 1), Point_2D(59.0, 1.5));
    Envelope_2D fast_box;
    Envelope_2D general_box;
    fast.query_envelope(fast_box);
    general.query_envelope(general_box);
    EXPECT_EQ(fast_box, general_box);
    EXPECT_EQ(impl(fast).get_accelerators_(), nullptr);
  }
}

// Two polylines swapped while both are being built each carry on with the
// other's vertices, and neither writes into the storage it gave away.
TEST(Multi_path_building, swapped_polylines_append_to_what_they_now_hold)
{
  Polyline a;
  Polyline b;
  a.reserve(100);
  b.reserve(100);
  a.start_path(0.0, 0.0);
  b.start_path(0.0, 10.0);
  for (int i = 1; i < 5; ++i) {
    a.line_to(i, 0.0);
    b.line_to(i, 10.0);
  }
  b.line_to(5.0, 10.0);
  a.swap(b);
  a.line_to(-1.0, 10.0);
  b.line_to(-1.0, 0.0);
  ASSERT_EQ(a.get_point_count(), 7);
  ASSERT_EQ(b.get_point_count(), 6);
  EXPECT_EQ(a.get_xy(6), Point_2D(-1.0, 10.0));
  EXPECT_EQ(a.get_xy(5), Point_2D(5.0, 10.0));
  EXPECT_EQ(b.get_xy(5), Point_2D(-1.0, 0.0));
  EXPECT_EQ(b.get_xy(4), Point_2D(4.0, 0.0));
  EXPECT_EQ(a.get_path_end(0), 7);
  EXPECT_EQ(b.get_path_end(0), 6);
}

// Appends between readers: whatever a reader cached or cleared (the state
// flag it saw, the envelope, the length, a simplicity verdict) must not hide
// the vertex appended right after it. One reader at a time, so that none
// covers for another.
TEST(Multi_path_building, readers_between_appends_see_every_later_vertex)
{
  Polyline p;
  p.reserve(1000);
  p.start_path(0.0, 0.0);
  auto& core = const_cast<Multi_path_impl&>(impl(p));
  for (int i = 1; i < 1000; ++i) {
    if (i % 37 != 0) {
      p.line_to(i, 0.0);
      continue;
    }
    const int reader = (i / 37) % 4;
    SCOPED_TRACE(testing::Message() << "vertex " << i << ", reader " << reader);
    double tolerance;
    switch (reader) {
    case 0: {
      const int state = p.get_state_flag();
      p.line_to(i, 0.0);
      EXPECT_NE(p.get_state_flag(), state);
      break;
    }
    case 1: {
      Envelope_2D box;
      p.query_envelope(box);
      p.line_to(i, 0.0);
      p.query_envelope(box);
      EXPECT_EQ(box.xmax, i);
      break;
    }
    case 2:
      EXPECT_EQ(p.calculate_length_2D(), i - 1.0);
      p.line_to(i, 0.0);
      EXPECT_EQ(p.calculate_length_2D(), i);
      break;
    default:
      core.set_is_simple(2, 0.0, true);
      p.line_to(i, 0.0);
      EXPECT_EQ(core.get_is_simple(0.0, tolerance), -1);
      break;
    }
  }
  EXPECT_EQ(p.get_point_count(), 1000);
  EXPECT_EQ(p.get_path_end(0), 1000);
}

// A reader that gathered a whole record hands it over in one step; the
// geometry must be the one that adding its paths one by one makes, in its
// answers, its caches (the envelope is filled on the way, not computed on
// the first query) and in how it takes edits afterwards.
TEST(Multi_path_building, paths_set_at_once_match_paths_added_one_by_one)
{
  const double nan = std::nan("");
  struct Case {
    const char* name;
    bool polygon;
    std::vector<Point_2D> vertices;
    std::vector<int> starts;
  };
  std::vector<Point_2D> long_line;
  for (int i = 0; i < 40000; ++i)
    long_line.emplace_back(i * 0.5, (i % 17) - 8.0);
  // The x, y values of 16,384 vertices fill one block exactly.
  const std::vector<Point_2D> one_block(long_line.begin(), long_line.begin() + 16384);
  // More paths than one block of path starts holds.
  std::vector<int> many_starts;
  for (int p = 0; p < 70000; ++p)
    many_starts.push_back(p * 2);
  std::vector<Point_2D> many_paths;
  for (int i = 0; i < 140000; ++i)
    many_paths.emplace_back(i, i % 2);
  const std::vector<Case> cases = {
      {"one ring", true, {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {0}},
      {"ring, hole and second exterior",
       true,
       {{0, 0}, {0, 9}, {9, 9}, {9, 0}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {20, 0}, {20, 3}, {23, 0}},
       {0, 4, 8}},
      {"paths with an empty one between", false, {{1, 1}, {2, 5}, {-3, 4}, {7, -2}}, {0, 2, 2}},
      {"a NaN vertex", false, {{1, 1}, {nan, 2}, {-3, -4}}, {0}},
      {"blocks of vertices", false, long_line, {0, 25000}},
      {"one block of vertices", true, one_block, {0, 10000}},
      {"blocks of paths", false, many_paths, many_starts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.vertices.size());
    const int paths = static_cast<int>(c.starts.size());
    Multi_path_impl added(c.polygon);
    added.reserve(n);
    for (int p = 0; p < paths; ++p) {
      const int end = p + 1 < paths ? c.starts[static_cast<std::size_t>(p + 1)] : n;
      added.add_path(c.vertices.data() + c.starts[static_cast<std::size_t>(p)],
                     end - c.starts[static_cast<std::size_t>(p)], true);
    }
    Multi_path_impl set(c.polygon);
    set.set_paths(c.vertices.data(), n, c.starts.data(), paths);

    EXPECT_FALSE(set.has_dirty_flag_protected_(
        MVG::dirty_exact_intervals | MVG::dirty_loose_intervals | MVG::dirty_verified_streams));
    EXPECT_TRUE(set.has_dirty_flag_protected_(MVG::dirty_simplicity | MVG::dirty_ogc_flags |
                                              MVG::dirty_length_2D | MVG::dirty_ring_areas_2D));
    ASSERT_EQ(set.get_point_count(), n);
    EXPECT_EQ(set.get_reserved_point_count_(), added.get_reserved_point_count_());
    ASSERT_EQ(set.get_path_count(), paths);
    EXPECT_TRUE(set.equals(added));
    EXPECT_EQ(set.get_hash_code(), added.get_hash_code());
    for (int p = 0; p < paths; ++p) {
      EXPECT_EQ(set.get_path_start(p), added.get_path_start(p));
      EXPECT_EQ(set.get_path_end(p), added.get_path_end(p));
      EXPECT_EQ(set.is_closed_path(p), c.polygon);
      EXPECT_EQ(set.is_exterior_ring(p), added.is_exterior_ring(p));
      EXPECT_EQ(set.calculate_ring_area_2D(p), added.calculate_ring_area_2D(p));
    }
    EXPECT_EQ(set.get_segment_count(), added.get_segment_count());
    EXPECT_EQ(set.get_OGC_polygon_count(), added.get_OGC_polygon_count());
    Envelope_2D set_box, added_box, loose;
    set.query_envelope(set_box);
    added.query_envelope(added_box);
    set.query_loose_envelope(loose);
    EXPECT_TRUE(set_box.equals(added_box));
    EXPECT_TRUE(loose.equals(added_box));
    Envelope set_full, added_full;
    set.query_envelope(set_full);
    added.query_envelope(added_full);
    EXPECT_TRUE(set_full.equals(added_full));

    // Edits after: appends, inserts and moves land alike and the envelope
    // follows them.
    for (Multi_path_impl* g : {&set, &added}) {
      g->line_to(100.0, -50.0);
      g->insert_point(0, 1, Point_2D(-70.0, 30.0));
      g->set_xy(0, 1.5, 200.0);
    }
    EXPECT_TRUE(set.equals(added));
    set.query_envelope(set_box);
    added.query_envelope(added_box);
    EXPECT_TRUE(set_box.equals(added_box));
    EXPECT_EQ(set_box.ymax, 200.0);
    EXPECT_EQ(set_box.xmin, -70.0);
    Multi_path_impl copy(c.polygon);
    set.copy_to(copy);
    EXPECT_TRUE(copy.equals(added));

    // The streams are made together: one handed out outlives the geometry
    // and the others, its vertices intact.
    std::shared_ptr<Attribute_stream_base> position;
    {
      Multi_path_impl kept(c.polygon);
      kept.set_paths(c.vertices.data(), n, c.starts.data(), paths);
      position = kept.get_attribute_stream_ref(Vertex_description::enum_xy);
    }
    ASSERT_EQ(position->get_size(), 2 * n);
    EXPECT_EQ(position->read_as_dbl(0), c.vertices.front().x);
    EXPECT_EQ(position->read_as_dbl(2 * n - 1), c.vertices.back().y);
  }
}

// The box of paths set whole holds the numbers of the box worked out from
// the vertices of paths added, also where an x is not a number: such a
// vertex is passed over until one whose x is, and with none the box is the
// last vertex's (empty, its y kept).
TEST(Multi_path_building, paths_set_at_once_box_their_vertices_as_paths_added_do)
{
  const double nan = std::nan("");
  const std::vector<std::vector<Point_2D>> cases = {
      {{nan, 1}, {nan, 5}, {nan, -2}}, {{nan, 7}},
      {{nan, 1}, {nan, 5}, {3, -2}},   {{nan, 9}, {4, nan}, {-1, 3}},
      {{2, 1}, {nan, 50}, {-6, -1}},
  };
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<Point_2D>& v = cases[k];
    Multi_path_impl added(false);
    added.add_path(v.data(), static_cast<int>(v.size()), true);
    Envelope_2D added_box;
    added.query_envelope(added_box);
    Multi_path_impl set(false);
    const int start = 0;
    set.set_paths(v.data(), static_cast<int>(v.size()), &start, 1);
    Envelope_2D box;
    set.query_envelope(box);
    EXPECT_TRUE(same(box.xmin, added_box.xmin) && same(box.xmax, added_box.xmax) &&
                same(box.ymin, added_box.ymin) && same(box.ymax, added_box.ymax))
        << box.xmin << ' ' << box.ymin << ' ' << box.xmax << ' ' << box.ymax << " against "
        << added_box.xmin << ' ' << added_box.ymin << ' ' << added_box.xmax << ' '
        << added_box.ymax;
  }
}

TEST(Multi_path_building, setting_paths_refuses_what_it_cannot_take)
{
  const Point_2D v[] = {{0, 0}, {1, 1}, {2, 0}};
  const int at_zero[] = {0};
  Multi_path_impl with_vertices(false);
  with_vertices.add_path(v, 2, true);
  EXPECT_THROW(with_vertices.set_paths(v, 3, at_zero, 1), Common::Invalid_call_exception);
  Multi_path_impl with_z(false);
  with_z.add_attribute(VD::enum_z);
  EXPECT_THROW(with_z.set_paths(v, 3, at_zero, 1), Common::Invalid_call_exception);

  struct Bad {
    const char* name;
    int point_count;
    std::vector<int> starts;
  };
  const std::vector<Bad> bad = {
      {"no vertices", 0, {0}},           {"no paths", 3, {}},
      {"first start not 0", 3, {1}},     {"starts descending", 3, {0, 2, 1}},
      {"start past the end", 3, {0, 4}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    Multi_path_impl g(true);
    const int sentinel = 0;
    EXPECT_THROW(g.set_paths(v, b.point_count, b.starts.empty() ? &sentinel : b.starts.data(),
                             static_cast<int>(b.starts.size())),
                 Common::Invalid_argument_exception);
    EXPECT_EQ(g.get_point_count(), 0);
    EXPECT_EQ(g.get_path_count(), 0);
  }
}

// A line set whole keeps its vertices in the block that holds its path
// streams, when short. Whatever happens to the line or its streams after,
// they must keep their values and that block must be freed once, by its
// owner (the address sanitizer reports a free of the room inside it).
// A line made with its path in one block (make_shared_line with points)
// has its streams in room lent by the line's own block: they must keep
// that block's memory while they last, after the line is gone.
TEST(Multi_path_building, a_line_set_whole_outlives_every_change_of_owner)
{
  for (const bool in_line_block : {false, true})
    for (const int n : {2, 3, 2048, 2049}) {
      SCOPED_TRACE(in_line_block ? "made with its path in one block" : "set_path");
      SCOPED_TRACE(n);
      std::vector<Point_2D> v;
      for (int i = 0; i < n; ++i)
        v.push_back({10.0 * i, i % 2 == 0 ? 0.0 : 5.0});
      const auto make = [&] {
        if (in_line_block)
          return Polyline::make_shared_line(v.data(), n);
        auto line = std::make_shared<Polyline>();
        line->set_path(v.data(), n);
        return line;
      };
      const auto expect_vertices = [&](const Multi_path& line, int count) {
        ASSERT_EQ(line.get_point_count(), count);
        for (int i = 0; i < std::min(count, n); ++i)
          ASSERT_EQ(line.get_xy(i), v[static_cast<std::size_t>(i)]) << i;
      };

      // Grown past its room, by vertices and by a second path, then cut.
      auto grown = make();
      grown->line_to(-1.0, -1.0);
      expect_vertices(*grown, n + 1);
      grown->start_path(7.0, 7.0);
      grown->line_to(8.0, 8.0);
      EXPECT_EQ(grown->get_path_count(), 2);
      expect_vertices(*grown, n + 3);
      grown->remove_path(1);
      grown->remove_point(0, n);
      expect_vertices(*grown, n);

      // Copied, moved and swapped, the original gone first.
      auto original = make();
      Polyline copy(*original);
      Polyline moved(std::move(*make()));
      Polyline swapped;
      swapped.swap(*original);
      original.reset();
      expect_vertices(copy, n);
      expect_vertices(moved, n);
      expect_vertices(swapped, n);
      copy = moved;
      moved = std::move(swapped);
      expect_vertices(copy, n);
      expect_vertices(moved, n);

      // A stream held past its geometry, then written.
      auto held = make();
      auto position = held->get_attribute_stream_ref(VD::enum_xy);
      held.reset();
      ASSERT_EQ(position->get_size(), 2 * n);
      EXPECT_EQ(position->read_as_dbl(2 * n - 2), v.back().x);
      position->resize(2 * n + 10, 1.0);
      EXPECT_EQ(position->read_as_dbl(2), v[1].x);
      position.reset();

      // Emptied, then built again by appending.
      auto emptied = make();
      emptied->set_empty();
      emptied->start_path(1.0, 2.0);
      emptied->line_to(3.0, 4.0);
      EXPECT_EQ(emptied->get_point_count(), 2);
      EXPECT_DOUBLE_EQ(emptied->calculate_length_2D(), std::hypot(2.0, 2.0));
    }
}

// A line made in one block with its storage: the storage may outlive the
// line there (moved or swapped into another line), the line may take other
// storage, and two such lines may hold each other's. Each line must read its
// own vertices to the end, and each block must be freed once, after the
// storage in it is gone (the address sanitizer reports a use after free, a
// double free or a leak).
TEST(Multi_path_building, a_line_made_in_one_block_hands_its_storage_on_as_any_line)
{
  const std::vector<Point_2D> a = {{0, 0}, {50, 10}, {100, 0}};
  const std::vector<Point_2D> b = {{5, 5}, {6, 6}, {7, 5}, {8, 6}};
  for (const bool with_path : {false, true}) {
    SCOPED_TRACE(with_path ? "made with its path" : "made empty, then set");
    const auto make = [with_path](const std::vector<Point_2D>& v) {
      if (with_path)
        return Polyline::make_shared_line(v.data(), static_cast<int>(v.size()));
      auto line = Polyline::make_shared_line();
      line->set_path(v.data(), static_cast<int>(v.size()));
      return line;
    };
    const auto expect_vertices = [](const Multi_path& line, const std::vector<Point_2D>& v) {
      ASSERT_EQ(line.get_point_count(), static_cast<int>(v.size()));
      for (std::size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(line.get_xy(static_cast<int>(i)), v[i]) << i;
    };

    Polyline plain;
    plain.set_path(a.data(), static_cast<int>(a.size()));
    const auto made = make(a);
    EXPECT_TRUE(made->equals(plain));
    EXPECT_TRUE(plain.equals(*made));
    EXPECT_EQ(made->get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_polyline);
    const auto cloned = made->clone();
    expect_vertices(static_cast<const Polyline&>(*cloned), a);

    {
      SCOPED_TRACE("moved out, the block's line gone first");
      auto block = make(a);
      const std::weak_ptr<Polyline> watch = block;
      Polyline taken(std::move(*block));
      block.reset();
      EXPECT_TRUE(watch.expired());
      expect_vertices(taken, a);
      taken.line_to(1.0, 1.0);
      EXPECT_EQ(taken.get_point_count(), 4);
    }
    {
      SCOPED_TRACE("moved out, the taker gone first");
      auto block = make(a);
      auto taker = std::make_unique<Polyline>(std::move(*block));
      expect_vertices(*taker, a);
      taker.reset();
      block.reset();
    }
    {
      SCOPED_TRACE("given other storage, by a move and by a copy");
      auto moved_into = make(a);
      Polyline other;
      other.set_path(b.data(), static_cast<int>(b.size()));
      *moved_into = std::move(other);
      expect_vertices(*moved_into, b);
      auto copied_into = make(a);
      *copied_into = plain;
      expect_vertices(*copied_into, a);
      *copied_into = *moved_into;
      expect_vertices(*copied_into, b);
    }
    for (const bool first_gone_first : {true, false}) {
      SCOPED_TRACE(first_gone_first ? "swapped, first block gone first" : "swapped, second first");
      auto first = make(a);
      auto second = make(b);
      first->swap(*second);
      expect_vertices(*first, b);
      expect_vertices(*second, a);
      (first_gone_first ? first : second).reset();
      expect_vertices(first_gone_first ? *second : *first, first_gone_first ? a : b);
    }
    {
      SCOPED_TRACE("a line held in a shared geometry");
      std::shared_ptr<Wexo_ostrel::Geometry::Geometry> held = make(b);
      auto again = std::move(held);
      expect_vertices(static_cast<const Polyline&>(*again), b);
    }
  }
  // Made with a path, it throws as set_path does for no points.
  EXPECT_THROW(Polyline::make_shared_line(a.data(), 0), Common::Invalid_argument_exception);
}

// A polygon made in one block with its storage and, when they fit, its
// rings' vertices: it must read as the polygon of the same rings added one
// by one, whatever its rings, and keep its vertices through every change of
// owner, its block freed once after the storage in it is gone (the address
// sanitizer reports a use after free, a double free or a leak).
TEST(Multi_path_building, a_polygon_made_in_one_block_is_the_polygon_of_its_rings)
{
  struct Case {
    const char* name;
    std::vector<int> ring_sizes;
  };
  const Case cases[] = {
      {"one small ring", {4}},
      {"a ring and a hole", {4, 3}},
      {"a ring too long for the room", {3000}},
      {"rings of every size", {3, 5, 1, 2, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point_2D> v;
    std::vector<int> starts;
    for (std::size_t r = 0; r < c.ring_sizes.size(); ++r) {
      starts.push_back(static_cast<int>(v.size()));
      for (int i = 0; i < c.ring_sizes[r]; ++i) {
        const double a = 6.283185307179586 * i / c.ring_sizes[r];
        v.push_back({100.0 * static_cast<double>(r) + 10.0 * std::cos(a), -10.0 * std::sin(a)});
      }
    }
    const int n = static_cast<int>(v.size());
    const int rings = static_cast<int>(starts.size());
    Polygon plain;
    for (int r = 0; r < rings; ++r) {
      const int end = r + 1 < rings ? starts[static_cast<std::size_t>(r) + 1] : n;
      plain.add_path(v.data() + starts[static_cast<std::size_t>(r)],
                     end - starts[static_cast<std::size_t>(r)], true);
    }
    const auto make = [&] {
      return Polygon::make_shared_polygon(v.data(), n, starts.data(), rings);
    };
    const auto expect_rings = [&](const Multi_path& p) {
      ASSERT_EQ(p.get_geometry_type(), Wexo_ostrel::Geometry::Geometry::enum_polygon);
      ASSERT_EQ(p.get_path_count(), rings);
      ASSERT_EQ(p.get_point_count(), n);
      for (int r = 0; r < rings; ++r) {
        EXPECT_EQ(p.get_path_start(r), starts[static_cast<std::size_t>(r)]) << r;
        EXPECT_TRUE(p.is_closed_path(r)) << r;
      }
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(p.get_xy(i), v[static_cast<std::size_t>(i)]) << i;
    };

    const auto made = make();
    expect_rings(*made);
    EXPECT_TRUE(made->equals(plain));
    EXPECT_TRUE(plain.equals(*made));
    Envelope_2D box, plain_box;
    made->query_envelope(box);
    plain.query_envelope(plain_box);
    EXPECT_EQ(box, plain_box);
    EXPECT_EQ(made->calculate_area_2D(), plain.calculate_area_2D());
    expect_rings(static_cast<const Polygon&>(*made->clone()));

    {
      SCOPED_TRACE("moved out, the block's polygon gone first");
      auto block = make();
      Polygon taken(std::move(*block));
      block.reset();
      expect_rings(taken);
      taken.add_path(v.data(), std::min(n, 3), true);
      EXPECT_EQ(taken.get_path_count(), rings + 1);
    }
    {
      SCOPED_TRACE("swapped, then the first block gone");
      auto first = make();
      Polygon other;
      other.swap(*first);
      first.reset();
      expect_rings(other);
    }
    {
      SCOPED_TRACE("a stream held past its polygon, then written");
      auto held = make();
      auto position = held->get_attribute_stream_ref(VD::enum_xy);
      held.reset();
      ASSERT_EQ(position->get_size(), 2 * n);
      EXPECT_EQ(position->read_as_dbl(2 * n - 2), v.back().x);
      position->resize(2 * n + 10, 1.0);
      EXPECT_EQ(position->read_as_dbl(0), v.front().x);
    }
    {
      SCOPED_TRACE("grown past its room, then emptied and built again");
      auto grown = make();
      grown->insert_point(0, 1, Point_2D{-1.0, -1.0});
      EXPECT_EQ(grown->get_point_count(), n + 1);
      EXPECT_EQ(grown->get_xy(2), v[1]);
      grown->set_empty();
      grown->add_path(v.data(), std::min(n, 3), true);
      EXPECT_EQ(grown->get_point_count(), std::min(n, 3));
    }
  }
  // Starts past the vertices throw as a polygon's paths set whole do.
  const Point_2D three[] = {{0, 0}, {1, 0}, {0, 1}};
  const int bad_starts[] = {0, 5};
  EXPECT_THROW(Polygon::make_shared_polygon(three, 3, bad_starts, 2),
               Common::Invalid_argument_exception);
}

// A line or polygon made in one block holds its streams there without a
// count until its position stream is handed out. From then on the caller's
// stream is the geometry's own stream (a write through either shows in the
// other, through the const and the other way of asking alike) and keeps its
// vertices after every owner of the storage is gone, whichever goes first.
// A copy never shares it. The address sanitizer reports a stream destroyed
// with its storage while handed out, or a block freed twice or never.
TEST(Multi_path_building, a_stream_handed_out_of_a_one_block_geometry_is_the_geometrys_own)
{
  using Make = std::function<std::shared_ptr<Multi_path>(const std::vector<Point_2D>&)>;
  const auto size_of = [](const std::vector<Point_2D>& v) { return static_cast<int>(v.size()); };
  const Make line = [&](const std::vector<Point_2D>& v) {
    return std::shared_ptr<Multi_path>(Polyline::make_shared_line(v.data(), size_of(v)));
  };
  const Make polygon = [&](const std::vector<Point_2D>& v) {
    const int start = 0;
    return std::shared_ptr<Multi_path>(
        Polygon::make_shared_polygon(v.data(), size_of(v), &start, 1));
  };
  struct Case {
    const char* name;
    int points; // a line of two keeps no vertex in the room, 2049 are past it
    Make make;
  };
  const Case cases[] = {
      {"a line of a few points", 5, line},
      {"a line of two points", 2, line},
      {"a line past the room", 2049, line},
      {"a polygon", 7, polygon},
  };
  enum class End { geometry_first, stream_first, storage_moved_out, grown_then_gone, replaced };
  for (const Case& c : cases)
    for (const End end : {End::geometry_first, End::stream_first, End::storage_moved_out,
                          End::grown_then_gone, End::replaced}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(static_cast<int>(end));
      std::vector<Point_2D> v;
      for (int i = 0; i < c.points; ++i)
        v.push_back({3.0 * i, i % 3 == 0 ? 1.0 : -2.0});
      const int n = c.points;
      auto g = c.make(v);
      auto held = static_cast<const Multi_path&>(*g).get_attribute_stream_ref(VD::enum_xy);
      auto written = g->get_attribute_stream_ref(VD::enum_xy);
      ASSERT_EQ(held.get(), written.get());
      ASSERT_EQ(held->get_size(), 2 * n);
      EXPECT_EQ(held->read_as_dbl(2 * n - 1), v.back().y);

      // A copy takes streams of its own; a write through the stream shows
      // in the geometry and not in the copy, a write to the copy nowhere else.
      Polyline copy_of_line;
      Polygon copy_of_polygon;
      Multi_path& copy = g->get_geometry_type() == Wexo_ostrel::Geometry::Geometry::enum_polygon
                             ? static_cast<Multi_path&>(copy_of_polygon)
                             : static_cast<Multi_path&>(copy_of_line);
      g->copy_to(copy);
      written->write_as_dbl(0, -50.0);
      EXPECT_EQ(g->get_xy(0).x, -50.0);
      EXPECT_EQ(copy.get_xy(0).x, v[0].x);
      copy.set_xy(1, Point_2D{77.0, 78.0});
      EXPECT_EQ(g->get_xy(1), v[1]);
      EXPECT_EQ(held->read_as_dbl(2), v[1].x);
      written.reset();

      switch (end) {
      case End::geometry_first:
        g.reset();
        break;
      case End::stream_first:
        // The storage takes the streams back, and destroys them itself.
        g->set_xy(0, Point_2D{9.0, 8.0});
        EXPECT_EQ(held->read_as_dbl(1), 8.0);
        held.reset();
        EXPECT_EQ(g->get_xy(0), (Point_2D{9.0, 8.0}));
        EXPECT_EQ(g->get_xy(n - 1), v.back());
        g->line_to(1.0, 1.0);
        EXPECT_EQ(g->get_point_count(), n + 1);
        EXPECT_EQ(g->get_attribute_stream_ref(VD::enum_xy)->read_as_dbl(0), 9.0);
        continue;
      case End::storage_moved_out: {
        // The storage leaves the block's geometry, which goes first; the
        // stream outlives the storage's new owner too.
        std::unique_ptr<Multi_path> taker;
        if (g->get_geometry_type() == Wexo_ostrel::Geometry::Geometry::enum_polygon)
          taker = std::make_unique<Polygon>(std::move(static_cast<Polygon&>(*g)));
        else
          taker = std::make_unique<Polyline>(std::move(static_cast<Polyline&>(*g)));
        g.reset();
        EXPECT_EQ(taker->get_xy(0).x, -50.0);
        const auto again = taker->get_attribute_stream_ref(VD::enum_xy);
        EXPECT_EQ(again.get(), held.get());
        taker.reset();
        break;
      }
      case End::replaced: {
        // Given a stream of its own, the geometry hands that one out; the
        // one handed out before keeps the vertices it had.
        const std::shared_ptr<Attribute_stream_base> fresh = held->clone();
        fresh->write_as_dbl(0, 123.0);
        static_cast<MVG&>(*g->get_impl_()).set_attribute_stream_ref(VD::enum_xy, fresh);
        EXPECT_EQ(g->get_attribute_stream_ref(VD::enum_xy).get(), fresh.get());
        EXPECT_EQ(static_cast<const Multi_path&>(*g).get_attribute_stream_ref(VD::enum_xy).get(),
                  fresh.get());
        EXPECT_EQ(g->get_xy(0).x, 123.0);
        g.reset();
        break;
      }
      case End::grown_then_gone:
        // Grown past the room the stream keeps being the geometry's own.
        for (int i = 0; i < 3000; ++i)
          g->line_to(static_cast<double>(i), 0.5);
        EXPECT_EQ(g->get_point_count(), n + 3000);
        EXPECT_EQ(held->read_as_dbl(2 * (n + 2999)), 2999.0);
        g.reset();
        break;
      }
      // The holder reads the vertices to the end after the storage went.
      EXPECT_EQ(held->read_as_dbl(0), -50.0);
      EXPECT_EQ(held->read_as_dbl(2 * n - 2), v.back().x);
    }
}

// A line or polygon made in one block sets its paths without undoing what
// its fresh storage cannot hold yet; it must be the geometry that setting
// the same paths on a geometry made any other way gives, in every stream,
// cached fact and count, and in how it takes each later edit: an insert, a
// removal, growth past the room, a copy and a stream handed out.
TEST(Multi_path_building, a_geometry_made_in_one_block_is_the_one_its_paths_set_elsewhere_give)
{
  struct Case {
    const char* name;
    bool polygon;
    int points; // two keep no vertex in the room, 2049 are past it
    std::vector<int> starts;
  };
  const Case cases[] = {
      {"a line of two points", false, 2, {0}},           {"a line of a few points", false, 5, {0}},
      {"a line past the room", false, 2049, {0}},        {"a polygon of one ring", true, 6, {0}},
      {"a polygon of three rings", true, 12, {0, 4, 8}},
  };
  const auto flags_of = [](const Multi_path& g) {
    const Attribute_stream_of_int_8* f = impl(g).get_path_flags_stream_();
    std::vector<int> out;
    for (int i = 0; i < f->size(); ++i)
      out.push_back(f->read(i));
    return out;
  };
  const auto ends_of = [](const Multi_path& g) {
    const Attribute_stream_of_int32* f = impl(g).get_paths_stream_();
    std::vector<int> out;
    for (int i = 0; i < f->size(); ++i)
      out.push_back(f->read(i));
    return out;
  };
  // The vertices' values; a spare tail past them holds nothing to read.
  const auto xy_of = [](const Multi_path& g) {
    const Attribute_stream_of_dbl* xy = impl(g).get_position_stream_();
    std::vector<double> out;
    for (int i = 0; i < 2 * g.get_point_count(); ++i)
      out.push_back(xy->read(i));
    return out;
  };
  // Everything a reader can ask of the two, including the cached facts'
  // flags before any reader clears one.
  const auto expect_same = [&](const Multi_path& made, const Multi_path& set) {
    EXPECT_EQ(impl(made).get_flags_(), impl(set).get_flags_());
    EXPECT_EQ(made.get_state_flag(), set.get_state_flag());
    EXPECT_EQ(made.get_description(), set.get_description());
    ASSERT_EQ(made.get_point_count(), set.get_point_count());
    EXPECT_EQ(impl(made).get_reserved_point_count_(), impl(set).get_reserved_point_count_());
    EXPECT_EQ(made.get_path_count(), set.get_path_count());
    EXPECT_EQ(impl(made).get_position_stream_()->size(), impl(set).get_position_stream_()->size());
    EXPECT_EQ(xy_of(made), xy_of(set));
    EXPECT_EQ(ends_of(made), ends_of(set));
    EXPECT_EQ(flags_of(made), flags_of(set));
    EXPECT_EQ(impl(made).get_segment_flags_stream_(), nullptr);
    EXPECT_EQ(impl(made).get_segment_params_stream_(), nullptr);
    EXPECT_EQ(impl(made).get_segment_param_index_stream_(), nullptr);
    EXPECT_EQ(impl(made).is_path_started_(), impl(set).is_path_started_());
    Envelope_2D made_box, set_box;
    made.query_envelope(made_box);
    set.query_envelope(set_box);
    EXPECT_EQ(made_box.xmin, set_box.xmin);
    EXPECT_EQ(made_box.ymin, set_box.ymin);
    EXPECT_EQ(made_box.xmax, set_box.xmax);
    EXPECT_EQ(made_box.ymax, set_box.ymax);
    Envelope made_full, set_full;
    made.query_envelope(made_full);
    set.query_envelope(set_full);
    EXPECT_TRUE(made_full.equals(set_full));
    EXPECT_EQ(made.calculate_length_2D(), set.calculate_length_2D());
    EXPECT_EQ(made.calculate_area_2D(), set.calculate_area_2D());
    EXPECT_EQ(made.get_hash_code(), set.get_hash_code());
    EXPECT_TRUE(made.equals(set));
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point_2D> v;
    for (int i = 0; i < c.points; ++i)
      v.push_back({2.0 * i - 7.0, i % 4 == 1 ? 3.0 : -1.5 * i});
    const int n = c.points;
    const int paths = static_cast<int>(c.starts.size());
    const auto make = [&]() -> std::shared_ptr<Multi_path> {
      if (c.polygon)
        return Polygon::make_shared_polygon(v.data(), n, c.starts.data(), paths);
      return Polyline::make_shared_line(v.data(), n);
    };
    const auto set_elsewhere = [&]() -> std::unique_ptr<Multi_path> {
      std::unique_ptr<Multi_path> g;
      if (c.polygon)
        g = std::make_unique<Polygon>();
      else
        g = std::make_unique<Polyline>();
      static_cast<Multi_path_impl*>(g->get_impl_())->set_paths(v.data(), n, c.starts.data(), paths);
      return g;
    };

    const auto made = make();
    const auto set = set_elsewhere();
    expect_same(*made, *set);
    // The state and the flags again, once a reader has cleared a fact.
    expect_same(*made, *set);

    {
      SCOPED_TRACE("an insert and a removal");
      const auto a = make();
      const auto b = set_elsewhere();
      for (Multi_path* g : {static_cast<Multi_path*>(a.get()), b.get()}) {
        g->insert_point(0, 1, Point(-40.0, 25.0));
        g->remove_point(paths - 1, 0);
        g->set_xy(1, 0.5, 90.0);
      }
      expect_same(*a, *b);
    }
    {
      SCOPED_TRACE("grown past the room");
      const auto a = make();
      const auto b = set_elsewhere();
      for (Multi_path* g : {static_cast<Multi_path*>(a.get()), b.get()})
        for (int i = 0; i < 3000; ++i)
          g->line_to(0.25 * i, -0.5 * i);
      expect_same(*a, *b);
    }
    {
      SCOPED_TRACE("copied, the block gone");
      auto a = make();
      const auto b = set_elsewhere();
      const auto copy = a->clone();
      a.reset();
      expect_same(static_cast<const Multi_path&>(*copy), *b);
    }
    {
      SCOPED_TRACE("a stream handed out");
      auto a = make();
      const auto b = set_elsewhere();
      const auto out_a = a->get_attribute_stream_ref(VD::enum_xy);
      const auto out_b = b->get_attribute_stream_ref(VD::enum_xy);
      out_a->write_as_dbl(1, 77.0);
      out_b->write_as_dbl(1, 77.0);
      a->notify_modified();
      b->notify_modified();
      expect_same(*a, *b);
      a.reset();
      ASSERT_EQ(out_a->get_size(), out_b->get_size());
      for (int i = 0; i < out_a->get_size(); ++i)
        ASSERT_EQ(out_a->read_as_dbl(i), out_b->read_as_dbl(i)) << i;
    }
  }
}

// A geometry whose paths were set whole keeps its path structure in one
// block with its vertices while it lives, whatever becomes of the vertex
// stream it was made with: replaced and let go, held past the geometry, the
// paths taken apart and set again, copied over or emptied. Each geometry must
// read its own paths to the end and each block be freed once (the address
// sanitizer reports a use after free, a double free or a leak).
TEST(Multi_path_building, paths_set_whole_outlive_the_vertex_stream_made_with_them)
{
  const std::vector<Point_2D> a = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
  const std::vector<Point_2D> b = {{1, 1}, {2, 3}, {4, 1}};
  using Make = std::function<std::shared_ptr<Multi_path>(const std::vector<Point_2D>&)>;
  struct Maker {
    const char* name;
    bool polygon;
    Make make;
  };
  const auto size_of = [](const std::vector<Point_2D>& v) { return static_cast<int>(v.size()); };
  const Maker makers[] = {
      {"a line's path set", false,
       [&](const std::vector<Point_2D>& v) {
         auto line = std::make_shared<Polyline>();
         line->set_path(v.data(), size_of(v));
         return std::shared_ptr<Multi_path>(line);
       }},
      {"a polygon's ring set", true,
       [&](const std::vector<Point_2D>& v) {
         auto polygon = std::make_shared<Polygon>();
         polygon->set_path(v.data(), size_of(v));
         return std::shared_ptr<Multi_path>(polygon);
       }},
      {"a line made in one block", false,
       [&](const std::vector<Point_2D>& v) {
         return std::shared_ptr<Multi_path>(Polyline::make_shared_line(v.data(), size_of(v)));
       }},
      {"a polygon made in one block", true,
       [&](const std::vector<Point_2D>& v) {
         const int start = 0;
         return std::shared_ptr<Multi_path>(
             Polygon::make_shared_polygon(v.data(), size_of(v), &start, 1));
       }},
  };
  for (const Maker& m : makers) {
    SCOPED_TRACE(m.name);
    const auto expect_path = [&](const Multi_path& g, const std::vector<Point_2D>& v) {
      ASSERT_EQ(g.get_path_count(), 1);
      EXPECT_EQ(g.get_path_start(0), 0);
      EXPECT_EQ(g.get_path_end(0), size_of(v));
      EXPECT_EQ(g.is_closed_path(0), m.polygon);
      ASSERT_EQ(g.get_point_count(), size_of(v));
      for (int i = 0; i < size_of(v); ++i)
        ASSERT_EQ(g.get_xy(i), v[static_cast<std::size_t>(i)]) << i;
    };
    {
      SCOPED_TRACE("the vertex stream replaced and the first one let go");
      auto g = m.make(a);
      auto first = g->get_attribute_stream_ref(VD::enum_xy);
      static_cast<MVG&>(*g->get_impl_()).set_attribute_stream_ref(VD::enum_xy, first->clone());
      first.reset();
      expect_path(*g, a);
      g->insert_point(0, 1, Point_2D{3, -1});
      EXPECT_EQ(g->get_path_end(0), size_of(a) + 1);
      g->add_path(b.data(), size_of(b), true);
      EXPECT_EQ(g->get_path_start(1), size_of(a) + 1);
      EXPECT_EQ(g->is_closed_path(1), m.polygon);
    }
    {
      SCOPED_TRACE("the vertex stream held past the geometry");
      auto g = m.make(a);
      auto held = g->get_attribute_stream_ref(VD::enum_xy);
      g.reset();
      ASSERT_EQ(held->get_size(), 2 * size_of(a));
      EXPECT_EQ(held->read_as_dbl(2 * size_of(a) - 2), a.back().x);
    }
    {
      SCOPED_TRACE("the paths taken apart and set again");
      auto g = m.make(a);
      g->remove_path(0);
      ASSERT_EQ(g->get_path_count(), 0);
      g->set_path(b.data(), size_of(b));
      expect_path(*g, b);
    }
    {
      SCOPED_TRACE("copied over, the source gone first");
      auto source = m.make(a);
      auto copy = m.make(b);
      source->copy_to(*copy);
      source.reset();
      expect_path(*copy, a);
      copy->add_path(b.data(), size_of(b), true);
      EXPECT_EQ(copy->get_path_count(), 2);
    }
    {
      SCOPED_TRACE("emptied and set again");
      auto g = m.make(a);
      g->set_empty();
      g->set_path(b.data(), size_of(b));
      expect_path(*g, b);
    }
  }
}

TEST(Multi_path_building, one_path_set_from_a_buffer_is_the_added_path)
{
  const std::vector<Point_2D> v = {{0, 0}, {50, 10}, {100, 0}, {150, 10}, {200, 0}};
  for (const bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    std::unique_ptr<Multi_path> added;
    std::unique_ptr<Multi_path> set;
    if (polygon) {
      added = std::make_unique<Polygon>();
      set = std::make_unique<Polygon>();
    } else {
      added = std::make_unique<Polyline>();
      set = std::make_unique<Polyline>();
    }
    added->add_path(v.data(), static_cast<int>(v.size()), true);
    set->set_path(v.data(), static_cast<int>(v.size()));
    EXPECT_TRUE(set->equals(*added));
    ASSERT_EQ(set->get_path_count(), 1);
    EXPECT_EQ(set->get_path_size(0), 5);
    EXPECT_EQ(set->is_closed_path(0), polygon);
    EXPECT_EQ(set->calculate_length_2D(), added->calculate_length_2D());
    // A path set once takes no second one that way.
    EXPECT_THROW(set->set_path(v.data(), 2), Common::Invalid_call_exception);
  }
  Polyline none;
  EXPECT_THROW(none.set_path(v.data(), 0), Common::Invalid_argument_exception);
  EXPECT_TRUE(none.is_empty());
}

// A reader that decoded a path's bounds with its vertices hands them over
// as the envelope: the geometry is the one set without them, and edits
// after move the envelope as they move that one's.
TEST(Multi_path_building, one_path_set_with_its_bounds_is_the_path_set_without)
{
  const std::vector<Point_2D> v = {{3, -2}, {50, 10}, {-7, 4}, {150, 12.5}, {20, -9}};
  const Envelope_2D bounds(-7, -9, 150, 12.5);
  for (const bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    const auto make = [polygon]() -> std::unique_ptr<Multi_path> {
      if (polygon)
        return std::make_unique<Polygon>();
      return std::make_unique<Polyline>();
    };
    const std::unique_ptr<Multi_path> plain = make(), bounded = make();
    plain->set_path(v.data(), static_cast<int>(v.size()));
    bounded->set_path(v.data(), static_cast<int>(v.size()), bounds);
    EXPECT_TRUE(bounded->equals(*plain));
    EXPECT_EQ(bounded->get_hash_code(), plain->get_hash_code());
    Envelope_2D a, b;
    bounded->query_envelope(a);
    plain->query_envelope(b);
    EXPECT_TRUE(a.equals(bounds));
    EXPECT_TRUE(a.equals(b));
    for (Multi_path* g : {plain.get(), bounded.get()}) {
      g->line_to(-40.0, 30.0);
      g->set_xy(1, 10.0, -60.0);
    }
    bounded->query_envelope(a);
    plain->query_envelope(b);
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.xmin, -40.0);
    EXPECT_EQ(a.ymin, -60.0);
    EXPECT_THROW(bounded->set_path(v.data(), 2, bounds), Common::Invalid_call_exception);
  }
  Polyline none;
  EXPECT_THROW(none.set_path(v.data(), 0, bounds), Common::Invalid_argument_exception);
  EXPECT_TRUE(none.is_empty());
}

// A verdict cached on the empty geometry says nothing of the path set into
// it, whether the builder hands over the bounds or they are taken from the
// vertices; the envelope stays the one given.
// A geometry of x and y alone keeps its envelope as a plain box, one with
// more attributes as a whole envelope. After a change that takes a geometry
// from one to the other, with its envelope cached before, every envelope
// query must answer as on a twin built with the same vertices and never
// asked.
TEST(Multi_path_building, an_envelope_cached_before_attributes_change_reads_as_a_fresh_one)
{
  const std::vector<Point_2D> v = {{3, -2}, {50, 10}, {-7, 4}, {150, 12.5}};
  const double z[] = {5.0, -1.5, 8.0, 2.0};
  const auto line = [&](bool with_z) {
    auto g = std::make_unique<Polyline>();
    g->add_path(v.data(), static_cast<int>(v.size()), true);
    if (with_z)
      for (int i = 0; i < static_cast<int>(v.size()); ++i)
        g->set_attribute(VD::enum_z, i, 0, z[i]);
    return g;
  };
  const auto cache = [](const Multi_path& g) {
    Envelope_2D box;
    g.query_envelope(box);
  };
  const auto expect_as_fresh = [](const Multi_path& g, const Multi_path& twin) {
    Envelope_2D box, twin_box;
    g.query_envelope(box);
    twin.query_envelope(twin_box);
    EXPECT_EQ(box, twin_box);
    Envelope_3D box_3D, twin_box_3D;
    g.query_envelope(box_3D);
    twin.query_envelope(twin_box_3D);
    EXPECT_EQ(box_3D.zmin, twin_box_3D.zmin);
    EXPECT_EQ(box_3D.zmax, twin_box_3D.zmax);
    Envelope whole, twin_whole;
    g.query_envelope(whole);
    twin.query_envelope(twin_whole);
    EXPECT_EQ(whole.get_description(), twin_whole.get_description());
    EXPECT_TRUE(whole.equals(twin_whole));
    EXPECT_EQ(g.query_interval(VD::enum_z, 0).vmax, twin.query_interval(VD::enum_z, 0).vmax);
  };
  {
    SCOPED_TRACE("z added to a line whose box was cached");
    auto g = line(false);
    cache(*g);
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
      g->set_attribute(VD::enum_z, i, 0, z[i]);
    expect_as_fresh(*g, *line(true));
    EXPECT_EQ(g->query_interval(VD::enum_z, 0).vmin, -1.5);
  }
  {
    SCOPED_TRACE("z dropped from a line whose whole envelope was cached");
    auto g = line(true);
    cache(*g);
    g->drop_attribute(VD::enum_z);
    expect_as_fresh(*g, *line(false));
  }
  for (const bool with_z : {false, true}) {
    SCOPED_TRACE(with_z ? "a whole envelope copied over a line of x and y"
                        : "a box copied over a line with z");
    auto source = line(with_z);
    auto target = line(!with_z);
    cache(*source);
    cache(*target);
    source->copy_to(*target);
    source.reset();
    expect_as_fresh(*target, *line(with_z));
  }
}

TEST(Multi_path_building, a_path_set_drops_what_was_cached_on_the_empty_geometry)
{
  const std::vector<Point_2D> bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  const Envelope_2D bounds(0, 0, 10, 10);
  for (const bool polygon : {false, true})
    for (const bool with_bounds : {false, true}) {
      SCOPED_TRACE(std::string(polygon ? "polygon" : "polyline") +
                   (with_bounds ? ", bounds given" : ", bounds taken"));
      std::unique_ptr<Multi_path> g;
      if (polygon)
        g = std::make_unique<Polygon>();
      else
        g = std::make_unique<Polyline>();
      const auto& storage = impl(*g);
      storage.set_is_simple(2, 0.0, true);
      double stored = -1.0;
      ASSERT_EQ(storage.get_is_simple(0.0, stored), 2);
      if (with_bounds)
        g->set_path(bow.data(), static_cast<int>(bow.size()), bounds);
      else
        g->set_path(bow.data(), static_cast<int>(bow.size()));
      EXPECT_EQ(storage.get_is_simple(0.0, stored), -1);
      Envelope_2D box;
      g->query_envelope(box);
      EXPECT_TRUE(box.equals(bounds));
      g->set_xy(3, 20.0, 10.0);
      g->query_envelope(box);
      EXPECT_EQ(box.xmax, 20.0);
    }
}

// Lines that are not one plain path of x and y: the given line with a
// second path, one with heights, one with a curve, and one of no vertex.
struct Lines_not_plain {
  Polyline two_paths, with_z, curved;
  const Polyline empty;
  explicit Lines_not_plain(const Polyline& line) : two_paths(line)
  {
    two_paths.start_path(100, 100);
    two_paths.line_to(101, 100);
    with_z.add_attribute(VD::enum_z);
    with_z.start_path(0, 0);
    with_z.line_to(1, 1);
    curved.add_segment(Line(0, 0, 1, 0), true);
    curved.add_segment(Cubic_bezier(Point_2D(1, 0), Point_2D(2, 1), Point_2D(3, 1), Point_2D(4, 0)),
                       false);
  }
  std::vector<std::pair<const char*, const Polyline*>> named() const
  {
    return {
        {"two paths", &two_paths}, {"heights", &with_z}, {"a curve", &curved}, {"empty", &empty}};
  }
};

TEST(Multi_path_reading, a_plain_path_is_appended_from_its_start_and_any_other_is_refused)
{
  // A long line spans two blocks of its position stream (16,384 vertices
  // a block): the copy goes run by run.
  const int long_count = 20000;
  Polyline long_line;
  long_line.start_path(0, 0);
  for (int i = 1; i < long_count; ++i)
    long_line.line_to(i, (i * 7) % 5);
  const Point_2D three[] = {{1, 2}, {3, 4}, {5, 6}};
  const auto in_one_block = Polyline::make_shared_line(three, 3);
  const Point_2D lone(8, 9);
  const auto one_vertex = Polyline::make_shared_line(&lone, 1);
  Polygon ring;
  ring.add_envelope(Envelope_2D(0, 0, 2, 1), false);
  struct Plain_case {
    const char* name;
    const Multi_path& shape;
    int start;
  };
  const Plain_case plain[] = {
      {"long line whole", long_line, 0},
      {"long line from 1", long_line, 1},
      {"long line from the first block", long_line, 16383},
      {"long line from the second block", long_line, 16384},
      {"long line at its end", long_line, long_count},
      {"one block line from 1", *in_one_block, 1},
      {"one vertex", *one_vertex, 0},
      {"ring", ring, 0},
  };
  for (const Plain_case& c : plain) {
    SCOPED_TRACE(c.name);
    std::vector<Point_2D> out{{-1, -1}};
    ASSERT_TRUE(c.shape.append_plain_path(c.start, out));
    std::vector<Point_2D> expected{{-1, -1}};
    for (int i = c.start; i < c.shape.get_point_count(); ++i)
      expected.push_back(c.shape.get_xy(i));
    EXPECT_EQ(expected, out);
  }

  const Lines_not_plain lines(long_line);
  for (const auto& [name, shape] : lines.named()) {
    SCOPED_TRACE(name);
    std::vector<Point_2D> out{{-1, -1}};
    EXPECT_FALSE(shape->append_plain_path(0, out));
    EXPECT_EQ((std::vector<Point_2D>{{-1, -1}}), out);
    // A start out of range is refused as such, plain or not.
    EXPECT_THROW(shape->append_plain_path(-1, out), Common::Invalid_argument_exception);
    EXPECT_THROW(shape->append_plain_path(shape->get_point_count() + 1, out),
                 Common::Invalid_argument_exception);
  }

  // Many short lines gathered into one list in turn: the list grows as
  // appending vertex by vertex grows it, not by each line's few vertices
  // (which moves the whole list every time).
  std::vector<Point_2D> gathered;
  int moves = 0;
  for (int line = 0; line < 1000; ++line) {
    const Point_2D* before = gathered.data();
    ASSERT_TRUE(in_one_block->append_plain_path(1, gathered));
    if (gathered.data() != before)
      ++moves;
  }
  EXPECT_EQ(2000u, gathered.size());
  EXPECT_LT(moves, 20);

  std::vector<Point_2D> out;
  EXPECT_THROW(long_line.append_plain_path(-1, out), Common::Invalid_argument_exception);
  EXPECT_THROW(long_line.append_plain_path(long_count + 1, out),
               Common::Invalid_argument_exception);
  EXPECT_TRUE(out.empty());
}

namespace {

// The bits of a line's vertices and envelope, so that NaNs and the signs
// of zeros compare too.
std::vector<std::uint64_t> line_bits(const Polyline& line)
{
  std::vector<std::uint64_t> bits;
  const auto put = [&bits](double value) {
    std::uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    bits.push_back(word);
  };
  for (int i = 0; i < line.get_point_count(); ++i) {
    put(line.get_xy(i).x);
    put(line.get_xy(i).y);
  }
  Envelope_2D box;
  line.query_envelope(box);
  for (const double value : {box.xmin, box.ymin, box.xmax, box.ymax})
    put(value);
  return bits;
}

Polyline line_of(int count, double x0)
{
  Polyline line;
  line.start_path(x0, 0);
  for (int i = 1; i < count; ++i)
    line.line_to(x0 + i, (i * 7) % 5 - 2.0);
  return line;
}

} // namespace

TEST(Multi_path_reading, joined_lines_are_the_line_of_their_vertices_and_only_plain_ones_join)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point_2D nan_x_first[] = {{nan, 1}, {2, -3}, {-1, 4}};
  const Point_2D nan_y_first[] = {{1, nan}, {2, -3}, {-1, 4}};
  const Point_2D signed_zeros[] = {{-0.0, 0.0}, {0.0, -0.0}, {-0.0, 5}};
  const Point_2D lone_vertex(8, 9);
  // One path that never had a vertex: it has no vertex stream.
  Polyline no_vertex;
  no_vertex.add_path(static_cast<const Point_2D*>(nullptr), 0, true);
  struct Join_case {
    const char* name;
    Polyline first;
    std::vector<Polyline> next;
  };
  const Join_case cases[] = {
      // Lines of two vertices hold them in the stream itself, of 3 to 2,048
      // in room in the line's block, past that in storage of their own, and
      // past a block of the stream (16,384) as a run made first.
      {"two vertices alone", line_of(2, 0), {}},
      {"short records", line_of(3, 0), {line_of(2, 2), line_of(4, 3), line_of(3, 6)}},
      {"room filled", line_of(1000, 0), {line_of(1049, 999)}},
      {"past the room", line_of(1000, 0), {line_of(1050, 999)}},
      {"one stream block", line_of(16000, 0), {line_of(385, 15999)}},
      {"past a stream block", line_of(16000, 0), {line_of(386, 15999)}},
      {"one vertex, then lines",
       *Polyline::make_shared_line(&lone_vertex, 1),
       {line_of(3, 8), line_of(2, 10)}},
      {"a line of one vertex adds none",
       line_of(3, 0),
       {*Polyline::make_shared_line(&lone_vertex, 1), line_of(2, 2)}},
      {"a line of one vertex last adds none",
       line_of(3, 0),
       {line_of(2, 2), *Polyline::make_shared_line(&lone_vertex, 1)}},
      {"a path without vertices adds none", line_of(3, 0), {no_vertex, line_of(2, 2)}},
      {"a path without vertices, then lines", no_vertex, {line_of(3, 8), line_of(2, 10)}},
      {"NaN x first", *Polyline::make_shared_line(nan_x_first, 3), {line_of(2, -1)}},
      {"NaN y first", *Polyline::make_shared_line(nan_y_first, 3), {line_of(2, -1)}},
      {"signed zeros", *Polyline::make_shared_line(signed_zeros, 3), {line_of(2, -0.0)}},
  };
  for (const Join_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point_2D> points;
    ASSERT_TRUE(c.first.append_plain_path(0, points));
    std::vector<const Polyline*> next;
    for (const Polyline& line : c.next) {
      if (line.get_point_count() > 1) {
        ASSERT_TRUE(line.append_plain_path(1, points));
      }
      next.push_back(&line);
    }
    const auto expected =
        Polyline::make_shared_line(points.data(), static_cast<int>(points.size()));
    const auto joined =
        Polyline::make_shared_joined_line(c.first, next.data(), static_cast<int>(next.size()));
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ(line_bits(*expected), line_bits(*joined));
    // The ends it reports are the first and last vertices, bit for bit.
    Polyline::Ends ends;
    const auto reported = Polyline::make_shared_joined_line(c.first, next.data(),
                                                            static_cast<int>(next.size()), &ends);
    ASSERT_NE(nullptr, reported);
    EXPECT_EQ(line_bits(*expected), line_bits(*reported));
    ASSERT_TRUE(ends.set);
    const Point_2D vertex_ends[] = {reported->get_xy(0),
                                    reported->get_xy(reported->get_point_count() - 1)};
    EXPECT_EQ(0, std::memcmp(&vertex_ends[0], &ends.first, sizeof(Point_2D)));
    EXPECT_EQ(0, std::memcmp(&vertex_ends[1], &ends.last, sizeof(Point_2D)));
    EXPECT_EQ(1, joined->get_path_count());
    EXPECT_EQ(0, joined->get_path_start(0));
    EXPECT_EQ(static_cast<int>(points.size()), joined->get_path_end(0));
    EXPECT_FALSE(joined->is_closed_path(0));
    // Its streams take edits as any line's do.
    expected->line_to(-7, -7);
    joined->line_to(-7, -7);
    EXPECT_EQ(line_bits(*expected), line_bits(*joined));
    EXPECT_EQ(static_cast<int>(points.size()) + 1, joined->get_path_end(0));
  }

  const Polyline plain = line_of(3, 0);
  const Lines_not_plain lines(plain);
  for (const auto& [name, shape] : lines.named()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nullptr, Polyline::make_shared_joined_line(*shape, nullptr, 0));
    const Polyline* after[] = {&plain, shape};
    Polyline::Ends ends;
    EXPECT_EQ(nullptr, Polyline::make_shared_joined_line(plain, after, 2, &ends));
    EXPECT_FALSE(ends.set);
  }
}

namespace {

// What a reader sees of a line's paths: their starts, ends and closed marks,
// and the segments they make.
std::vector<int> path_layout(const Polyline& line)
{
  std::vector<int> layout{line.get_path_count(), line.get_segment_count()};
  for (int p = 0; p < line.get_path_count(); ++p) {
    layout.push_back(line.get_path_start(p));
    layout.push_back(line.get_path_end(p));
    layout.push_back(line.is_closed_path(p) ? 1 : 0);
  }
  return layout;
}

} // namespace

// Joined lines of up to 256 vertices all start with the same path streams:
// an edit of one changes that line alone, and leaves it as the same edit
// leaves a line built vertex by vertex.
TEST(Multi_path_reading, joined_lines_of_one_vertex_count_take_edits_apart_and_as_any_line_does)
{
  const Point_2D added[] = {{-5, 6}, {7, -8}, {9, 9}};
  struct Edit_case {
    const char* name;
    void (*edit)(Polyline& line, const Point_2D* added);
  };
  const Edit_case edits[] = {
      {"a vertex appended", [](Polyline& l, const Point_2D* a) { l.line_to(a[0]); }},
      {"two appended, through the append cursor",
       [](Polyline& l, const Point_2D* a) {
         l.line_to(a[0]);
         l.line_to(a[1]);
       }},
      {"a vertex inserted", [](Polyline& l, const Point_2D* a) { l.insert_point(0, 1, a[0]); }},
      {"a vertex removed", [](Polyline& l, const Point_2D*) { l.remove_point(0, 1); }},
      {"closed", [](Polyline& l, const Point_2D*) { l.close_path_with_line(); }},
      {"reversed", [](Polyline& l, const Point_2D*) { l.reverse_path(0); }},
      {"a path added", [](Polyline& l, const Point_2D* a) { l.add_path(a, 3, true); }},
      {"a path started",
       [](Polyline& l, const Point_2D* a) {
         l.start_path(a[1]);
         l.line_to(a[2]);
       }},
      {"a path inserted before",
       [](Polyline& l, const Point_2D* a) { l.insert_path(0, a, 0, 2, false); }},
      {"emptied and drawn again",
       [](Polyline& l, const Point_2D* a) {
         l.set_empty();
         l.start_path(a[0]);
         l.line_to(a[1]);
       }},
  };
  // 256 vertices take the shared streams, 257 streams of their own.
  for (const int count : {3, 256, 257}) {
    const Polyline record = line_of(count, 0);
    for (const Edit_case& e : edits) {
      SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(count) + " vertices");
      const auto edited = Polyline::make_shared_joined_line(record, nullptr, 0);
      const auto beside = Polyline::make_shared_joined_line(record, nullptr, 0);
      ASSERT_NE(nullptr, edited);
      ASSERT_NE(nullptr, beside);
      const Polyline copy_before(*edited);
      Polyline built = line_of(count, 0);
      e.edit(*edited, added);
      e.edit(built, added);
      EXPECT_EQ(path_layout(built), path_layout(*edited));
      EXPECT_EQ(line_bits(built), line_bits(*edited));
      for (const Polyline* untouched :
           {static_cast<const Polyline*>(beside.get()), &copy_before, &record}) {
        EXPECT_EQ(path_layout(record), path_layout(*untouched));
        EXPECT_EQ(line_bits(record), line_bits(*untouched));
      }
      // A line joined after the edit starts as the first did.
      const auto later = Polyline::make_shared_joined_line(record, nullptr, 0);
      EXPECT_EQ(path_layout(record), path_layout(*later));
    }
  }
}

// A joined line freed as it was made lets its block go without walking its
// storage; freed after anything that gave its storage something to free or
// a holder elsewhere, it takes the whole way. Either way every block goes
// exactly once (the sanitizer build reports a leak or a second free), the
// description's count comes back, and what was handed out or moved away
// outlives the line.
TEST(Multi_path_building, a_joined_line_goes_whole_whether_freed_as_made_or_after_a_change)
{
  using Line = std::shared_ptr<Polyline>;
  // Checks what the case kept, once the line is gone.
  using Check = std::function<void(const Polyline& record)>;
  struct After_case {
    const char* name;
    std::function<Check(Line&)> after;
  };
  const auto same_line = [](std::shared_ptr<const Polyline> kept) -> Check {
    return [kept](const Polyline& record) {
      EXPECT_EQ(path_layout(record), path_layout(*kept));
      EXPECT_TRUE(kept->equals(record));
    };
  };
  const After_case afters[] = {
      {"nothing", [](Line&) { return Check(); }},
      {"its stream handed out",
       [](Line& l) -> Check {
         std::shared_ptr<const Attribute_stream_base> stream =
             std::const_pointer_cast<const Polyline>(l)->get_attribute_stream_ref(VD::enum_xy);
         return [stream](const Polyline& record) {
           ASSERT_EQ(2 * record.get_point_count(), stream->get_size());
           const Point_2D last = record.get_xy(record.get_point_count() - 1);
           EXPECT_EQ(last.y, stream->read_as_dbl(stream->get_size() - 1));
         };
       }},
      {"its storage moved to a line elsewhere",
       [&](Line& l) { return same_line(std::make_shared<Polyline>(std::move(*l))); }},
      {"swapped with another joined line's",
       [&](Line& l) {
         Line other = Polyline::make_shared_joined_line(*l, nullptr, 0);
         l->swap(*other);
         return same_line(other);
       }},
      {"accelerated",
       [](Line& l) {
         Operator_intersects::local()->accelerate_geometry(*l, nullptr, Acceleration_high);
         return Check();
       }},
      {"its envelope read whole",
       [](Line& l) {
         Envelope whole;
         l->query_envelope(whole);
         return Check();
       }},
      {"a vertex appended",
       [](Line& l) {
         l->line_to(Point_2D(-1, -1));
         return Check();
       }},
      // A reserve changes no vertex, but grows the position stream out of
      // the block's room into storage of its own.
      {"room reserved past its vertices",
       [](Line& l) {
         l->reserve(l->get_point_count() + 50);
         return Check();
       }},
      {"room reserved while its storage was swapped away",
       [](Line& l) {
         Polyline other = line_of(4, 10);
         l->swap(other);
         other.reserve(other.get_point_count() + 50);
         l->swap(other);
         return Check();
       }},
      {"copied over",
       [](Line& l) {
         *l = line_of(4, 10);
         return Check();
       }},
  };
  const Vertex_description* const xy = Polyline().get_description();
  const int count_before = xy->get_ref_count_();
  // Two vertices keep none in the block's room, 256 share the path streams,
  // 257 have their own.
  for (const int count : {2, 3, 256, 257}) {
    const Polyline record = line_of(count, 0);
    for (const After_case& a : afters) {
      SCOPED_TRACE(std::string(a.name) + ", " + std::to_string(count) + " vertices");
      Line line = Polyline::make_shared_joined_line(record, nullptr, 0);
      ASSERT_NE(nullptr, line);
      const Check check = a.after(line);
      line.reset();
      if (check)
        check(record);
    }
  }
  EXPECT_EQ(count_before, xy->get_ref_count_());
}

// The box read in one call is the one query_envelope gives, to the bit, in
// every state the cache can be in: set with the paths, never computed,
// stale after a change, held in an envelope object, loose only.
TEST(Multi_path_reading, the_xy_envelope_is_the_box_query_envelope_gives_in_every_cache_state)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point_2D ring[] = {{-0.0, 1}, {0, 4}, {3, 4}, {3, 1}, {-0.0, 1}};
  const int start = 0;
  const auto built = [&ring](bool polygon) {
    std::shared_ptr<Multi_path> mp;
    if (polygon)
      mp = std::make_shared<Polygon>();
    else
      mp = std::make_shared<Polyline>();
    mp->add_path(ring, 5, true);
    return mp;
  };
  const auto queried = [](std::shared_ptr<Multi_path> mp) {
    Envelope_2D box;
    mp->query_envelope(box);
    return mp;
  };
  struct Box_case {
    const char* name;
    std::function<std::shared_ptr<Multi_path>()> make;
  };
  const Box_case cases[] = {
      {"set whole", [&] { return Polygon::make_shared_polygon(ring, 5, &start, 1); }},
      {"built, never asked", [&] { return built(true); }},
      {"asked, then a vertex moved",
       [&] {
         auto mp = queried(built(true));
         mp->set_xy(2, 9.5, -7.25);
         return mp;
       }},
      {"asked, then a path added",
       [&] {
         auto mp = queried(built(false));
         const Point_2D far[] = {{-20, 30}, {-21, 31}};
         mp->add_path(far, 2, true);
         return mp;
       }},
      {"asked, then moved whole",
       [&] {
         auto mp = queried(built(true));
         Transformation_2D shift;
         shift.set_shift(100, -50);
         mp->apply_transformation(shift);
         return mp;
       }},
      {"with z, asked",
       [&] {
         auto mp = built(false);
         mp->add_attribute(VD::enum_z);
         mp->set_attribute(VD::enum_z, 1, 0, 12.0);
         return queried(mp);
       }},
      {"asked loosely over a curve",
       [&] {
         auto mp = std::make_shared<Polyline>();
         mp->add_segment(
             Cubic_bezier(Point_2D(0, 0), Point_2D(1, 9), Point_2D(3, 9), Point_2D(4, 0)), true);
         Envelope_2D loose;
         mp->query_loose_envelope(loose);
         return std::shared_ptr<Multi_path>(mp);
       }},
      {"a NaN vertex, asked",
       [&] {
         auto mp = std::make_shared<Polyline>();
         const Point_2D odd[] = {{nan, 2}, {1, -3}, {5, nan}};
         mp->add_path(odd, 3, true);
         return queried(mp);
       }},
      {"emptied after asked",
       [&] {
         auto mp = queried(built(true));
         mp->set_empty();
         return mp;
       }},
  };
  for (const Box_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<Multi_path> read = c.make();
    const std::shared_ptr<Multi_path> asked = c.make();
    Envelope_2D fast;
    read->query_xy_envelope(fast);
    Envelope_2D usual;
    asked->query_envelope(usual);
    EXPECT_EQ(0, std::memcmp(&fast, &usual, sizeof fast))
        << fast.xmin << ' ' << fast.ymin << ' ' << fast.xmax << ' ' << fast.ymax << " against "
        << usual.xmin << ' ' << usual.ymin << ' ' << usual.xmax << ' ' << usual.ymax;
    // Asked again, from the cache the first read left.
    Envelope_2D again;
    read->query_xy_envelope(again);
    EXPECT_EQ(0, std::memcmp(&again, &usual, sizeof again));
  }
}

// Fails the allocation this many calls on (the test binary's operator new).
extern thread_local long gavlin_test_allocation_to_fail;

// A new path on a joined line copies the path flags it shares first; when
// that copy cannot be made, the path ends have already grown, and the kept
// count must follow them, so that the next path is counted and every path
// still ends where the next begins. Each allocation of the edit fails in turn.
TEST(Multi_path_editing, a_path_cut_short_by_a_failed_allocation_keeps_the_count_its_ends_give)
{
  const Point_2D p[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 3}, {5, -1}};
  int failed = 0;
  for (long n = 1; n <= 12; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    const auto a = Polyline::make_shared_line(p, 3);
    const auto b = Polyline::make_shared_line(p + 3, 3);
    const Polyline* rest[] = {b.get()};
    const auto line = Polyline::make_shared_joined_line(*a, rest, 1);
    ASSERT_TRUE(line);
    gavlin_test_allocation_to_fail = n;
    try {
      line->start_path(Point_2D(1, -1));
      line->line_to(Point_2D(7, 7));
    } catch (const std::bad_alloc&) {
      ++failed;
    }
    gavlin_test_allocation_to_fail = 0;
    line->start_path(Point_2D(1, 0));
    line->line_to(Point_2D(1, 1));
    const int paths = line->get_path_count();
    ASSERT_GT(paths, 0);
    EXPECT_EQ(line->get_path_end(paths - 1), line->get_point_count());
    for (int i = 1; i < paths; ++i)
      EXPECT_EQ(line->get_path_start(i), line->get_path_end(i - 1));
  }
  EXPECT_GT(failed, 0);
}

// Lines and polygons keep their path count apart from the path ends, for
// readers that only ask it: after every kind of edit, copy and read, the
// count must be the one the ends give, and a join must take or refuse a
// line as its ends say.
TEST(Multi_path_editing, the_kept_path_count_follows_random_edits)
{
  std::mt19937 random(20270103);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto points = [&](int n) {
    std::vector<Point_2D> made;
    for (int i = 0; i < n; ++i)
      made.emplace_back(below(50) - 25, below(50) - 25);
    return made;
  };
  Polyline lines[2];
  Polygon rings[2];
  Multi_path* const all[] = {&lines[0], &lines[1], &rings[0], &rings[1]};
  auto counted_by_ends = [](const Multi_path& mp) {
    const Attribute_stream_of_int32* ends = impl(mp).get_paths_stream_();
    return ends != nullptr ? ends->size() - 1 : 0;
  };
  auto plain_by_ends = [&](const Multi_path& mp) {
    return counted_by_ends(mp) == 1 && mp.get_description()->get_attribute_count() == 1 &&
           !mp.has_non_linear_segments();
  };
  // The geometry's place in the pool takes a line or polygon made apart.
  auto take = [&](int at, std::shared_ptr<Multi_path> made) {
    if (at < 2)
      lines[at] = std::move(static_cast<Polyline&>(*made));
    else
      rings[at - 2] = std::move(static_cast<Polygon&>(*made));
  };
  std::string step;
  for (int round = 0; round < 4000; ++round) {
    const int at = below(4);
    Multi_path& g = *all[at];
    Multi_path& other = *all[(at + 1 + below(3)) % 4];
    const int paths = g.get_path_count();
    const int kind = below(19);
    step = std::to_string(round) + ": edit " + std::to_string(kind) + " of geometry " +
           std::to_string(at);
    try {
      switch (kind) {
      case 0: {
        const auto v = points(1 + below(4));
        g.start_path(v[0]);
        for (std::size_t i = 1; i < v.size(); ++i)
          g.line_to(v[i]);
        break;
      }
      case 1: {
        const auto v = points(below(5));
        g.add_path(v.data(), static_cast<int>(v.size()), below(2) == 0);
        break;
      }
      case 2: {
        const auto v = points(below(4));
        g.insert_path(below(paths + 1), v.data(), 0, static_cast<int>(v.size()), below(2) == 0);
        break;
      }
      case 3:
        if (other.get_path_count() > 0)
          g.insert_path(below(paths + 1), other, below(other.get_path_count()), below(2) == 0);
        break;
      case 4:
        if (paths > 0)
          g.remove_path(below(paths));
        break;
      case 5:
        g.add(other, below(2) == 0);
        break;
      case 6:
        // A copy of the other geometry of the same kind, by assignment or
        // through copy_to, or of one just made, which has no path streams.
        if (below(4) == 0 && at < 2)
          Polyline().copy_to(lines[at]);
        else if (below(3) == 0 && at >= 2)
          Polygon().copy_to(rings[at - 2]);
        else if (at < 2 && below(2) == 0)
          lines[at] = lines[1 - at];
        else if (at < 2)
          lines[1 - at].copy_to(lines[at]);
        else if (below(2) == 0)
          rings[at - 2] = rings[3 - at];
        else
          rings[3 - at].copy_to(rings[at - 2]);
        break;
      case 7:
        g.set_empty();
        break;
      case 8:
        g.reverse_all_paths();
        break;
      case 9:
        g.add_envelope(Envelope_2D(below(5), below(5), 6 + below(5), 6 + below(5)), below(2) == 0);
        break;
      case 10:
        if (below(2) == 0)
          g.add_segment(Line(below(9), below(9), below(9), below(9)), below(2) == 0);
        else
          g.add_segment(Cubic_bezier({0, 0}, {1, 2}, {2, 2}, {3, static_cast<double>(below(3))}),
                        true);
        break;
      case 11:
        if (other.get_path_count() > 0) {
          const int p = below(other.get_path_count());
          const int segments = other.get_segment_count(p);
          if (segments > 0)
            g.add_segments_from_path(other, p, 0, 1 + below(segments), below(2) == 0);
        }
        break;
      case 12: {
        // Through its shape record and back.
        const std::shared_ptr<Byte_buffer> record =
            Operator_export_to_wexo_shape::local()->execute(0, &g, nullptr);
        take(at,
             std::static_pointer_cast<Multi_path>(Operator_import_from_wexo_shape::local()->execute(
                 0, g.get_geometry_type(), *record, nullptr)));
        break;
      }
      case 13: {
        const auto v = points(1 + below(300));
        if (at < 2 && below(2) == 0) {
          take(at, Polyline::make_shared_line(v.data(), static_cast<int>(v.size())));
        } else {
          g.set_empty();
          g.drop_all_attributes();
          g.set_path(v.data(), static_cast<int>(v.size()));
        }
        break;
      }
      case 14: {
        // A join of this line and the other line: made exactly when both are
        // one plain path each, as their ends say.
        if (at >= 2)
          break;
        const Polyline& next = lines[1 - at];
        const Polyline* const after[] = {&next};
        std::shared_ptr<Polyline> joined;
        try {
          joined = Polyline::make_shared_joined_line(lines[at], after, 1);
        } catch (const std::exception&) {
          ASSERT_EQ(0, lines[at].get_point_count()) << step;
          break;
        }
        ASSERT_EQ(plain_by_ends(lines[at]) && plain_by_ends(next), joined != nullptr) << step;
        if (joined != nullptr) {
          ASSERT_EQ(1, counted_by_ends(*joined)) << step;
          ASSERT_EQ(1, joined->get_path_count()) << step;
          if (below(2) == 0)
            take(at, joined);
        }
        break;
      }
      case 15:
        if (g.get_point_count() > 0)
          g.remove_point(below(g.get_point_count()));
        break;
      case 16:
        if (paths > 0) {
          const int p = below(paths);
          const auto v = points(1 + below(3));
          g.insert_points(p, below(g.get_path_size(p) + 1), v.data(), 0, static_cast<int>(v.size()),
                          true);
        }
        break;
      case 17:
        if (below(2) == 0)
          g.add_attribute(VD::enum_z);
        else
          g.drop_all_attributes();
        break;
      default: {
        // Moved from, then reused.
        if (at < 2) {
          Polyline moved(std::move(lines[at]));
          lines[at] = std::move(moved);
        } else {
          Polygon moved(std::move(rings[at - 2]));
          rings[at - 2] = std::move(moved);
        }
        break;
      }
      }
    } catch (const std::exception& e) {
      FAIL() << step << " threw " << e.what();
    }
    for (const Multi_path* mp : all) {
      const int counted = counted_by_ends(*mp);
      ASSERT_EQ(counted, mp->get_path_count()) << step;
      ASSERT_EQ(counted, impl(*mp).get_path_count()) << step;
      ASSERT_EQ(plain_by_ends(*mp), impl(*mp).is_plain_path()) << step;
      if (counted > 0) {
        ASSERT_EQ(0, mp->get_path_start(0)) << step;
        ASSERT_EQ(mp->get_point_count(), mp->get_path_end(counted - 1)) << step;
      }
    }
  }
}
