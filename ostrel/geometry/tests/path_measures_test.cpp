// Cached measures of polylines and polygons: ring areas and exterior rings,
// lengths along stretches of paths, highest points, envelopes, equality and
// hashes, accelerators.
#include "geometry/cubic_bezier.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/transformation_2d.h"
#include "model/geometry_accelerators.h"
#include "model/rasterized_geometry_2d.h"
#include "model/multi_path_impl.h"
#include "index/quad_tree_impl.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

Multi_path_impl& impl(Multi_path& mp)
{
  return static_cast<Multi_path_impl&>(*mp.get_impl_());
}
const Multi_path_impl& impl(const Multi_path& mp)
{
  return static_cast<const Multi_path_impl&>(*mp.get_impl_());
}

template <class M>
M make(const std::vector<std::vector<Point_2D>>& paths)
{
  M mp;
  for (const auto& p : paths)
    mp.add_path(p.data(), static_cast<int>(p.size()), true);
  return mp;
}

// Clockwise with y up.
const std::vector<Point_2D> unit_square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

} // namespace

TEST(Ring_measures, orientation_gives_the_sign_and_the_exterior_rings)
{
  struct Case {
    const char* what;
    std::vector<std::vector<Point_2D>> rings;
    double area;
    std::vector<bool> exterior;
    int ogc_count;
  };
  const std::vector<Case> cases = {
      {"clockwise square", {unit_square}, 1.0, {true}, 1},
      {"counter-clockwise square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, -1.0, {false}, 0},
      {"square with a hole",
       {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
       15.0,
       {true, false},
       1},
      // Zero area: bounds nothing and starts no polygon.
      {"flat ring", {{{0, 0}, {1, 1}, {2, 2}}}, 0.0, {false}, 0},
      {"two exterior rings", {unit_square, {{5, 5}, {5, 7}, {7, 7}, {7, 5}}}, 5.0, {true, true}, 2},
      // Far from the origin: measuring from the ring's first y keeps the
      // products small enough for the unit area to survive.
      {"far square",
       {{{1e8, 1e8}, {1e8, 1e8 + 1}, {1e8 + 1, 1e8 + 1}, {1e8 + 1, 1e8}}},
       1.0,
       {true},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Polygon g = make<Polygon>(c.rings);
    EXPECT_DOUBLE_EQ(g.calculate_area_2D(), c.area);
    EXPECT_EQ(impl(g).get_OGC_polygon_count(), c.ogc_count);
    for (int p = 0; p < g.get_path_count(); ++p)
      EXPECT_EQ(impl(g).is_exterior_ring(p), c.exterior[p]) << p;
    // A copy carries the derived flags.
    Polygon copy(g);
    EXPECT_EQ(impl(copy).get_OGC_polygon_count(), c.ogc_count);
    // The unlocked update gives the same facts.
    Polygon again = make<Polygon>(c.rings);
    impl(again).update_OGC_flags_unsafe_();
    EXPECT_EQ(impl(again).get_OGC_polygon_count(), c.ogc_count);
  }
}

TEST(Ring_measures, edits_refresh_the_cached_facts)
{
  Polygon g = make<Polygon>({unit_square});
  ASSERT_TRUE(impl(g).is_exterior_ring(0));
  g.reverse_path(0);
  EXPECT_DOUBLE_EQ(g.calculate_area_2D(), -1.0);
  EXPECT_FALSE(impl(g).is_exterior_ring(0));
  EXPECT_EQ(impl(g).get_OGC_polygon_count(), 0);
  // The closed bits stay while the exterior flags are derived.
  EXPECT_TRUE(g.is_closed_path(0));

  Polyline line = make<Polyline>({unit_square});
  line.close_all_paths();
  EXPECT_EQ(line.calculate_area_2D(), 0.0);
  EXPECT_FALSE(impl(line).is_exterior_ring(0));
  EXPECT_EQ(impl(line).get_OGC_polygon_count(), 0);
  EXPECT_EQ(impl(Polygon()).get_OGC_polygon_count(), 0);

  EXPECT_THROW(impl(g).is_exterior_ring(1), Common::Out_of_range_exception);

  const double before = line.calculate_length_2D();
  line.line_to(1, 5);
  EXPECT_DOUBLE_EQ(before, 4.0);
  EXPECT_GT(line.calculate_length_2D(), before);
}

TEST(Path_lengths, sub_lengths_between_vertices)
{
  // Path 0 open along x: 0, 1, 3, 6. Path 1 a closed 5-vertex ring with
  // sides 1, 2, 3, 4, 5 long (vertices on x only: 10, 11, 13, 16, 20, back
  // over a 10 long closing segment). Path 2 a lone vertex, path 3 open.
  Polyline p;
  const Point_2D open_path[] = {{0, 0}, {1, 0}, {3, 0}, {6, 0}};
  const Point_2D ring[] = {{10, 0}, {11, 0}, {13, 0}, {16, 0}, {20, 0}};
  const Point_2D lone[] = {{30, 0}};
  const Point_2D tail[] = {{40, 0}, {41, 0}};
  p.add_path(open_path, 4, true);
  p.add_path(ring, 5, true);
  impl(p).close_path_with_line(1);
  p.insert_path(2, lone, 0, 1, true);
  p.add_path(tail, 2, true);
  const Multi_path_impl& m = impl(p);

  struct One_path {
    int path, from, to;
    double length;
  };
  for (const One_path& c : std::vector<One_path>{
           {0, 1, 3, 5},  // to the last vertex of an open path
           {0, 2, 2, 0},  // from = to
           {1, 3, 1, 15}, // wraps: segments 3, 4 and 0 (4 + 10 + 1)
           {1, 0, 4, 10},
           {1, 4, 0, 10}, // the closing segment alone
           {2, 0, 0, 0},  // a lone vertex
       }) {
    SCOPED_TRACE(testing::Message() << c.path << ": " << c.from << " -> " << c.to);
    EXPECT_DOUBLE_EQ(m.calculate_sub_length_2D(c.path, c.from, c.to), c.length);
  }

  struct Across {
    int from_path, from, to_path, to;
    double length;
  };
  for (const Across& c : std::vector<Across>{
           {0, 0, 0, 3, 6},  // t the last vertex of an open path: not on into path 1
           {0, 3, 1, 0, 0},  // the jump between paths has no length
           {0, 1, 1, 2, 8},  // 5 along path 0, then 1 + 2 along the ring
           {1, 0, 2, 0, 20}, // the whole ring with its closing segment, then the lone vertex
           {2, 0, 2, 0, 0},
           {1, 2, 3, 1, 18}, // rest of the ring (3 + 4 + 10), nothing in path 2, 1 in path 3
       }) {
    SCOPED_TRACE(testing::Message()
                 << c.from_path << "/" << c.from << " -> " << c.to_path << "/" << c.to);
    EXPECT_DOUBLE_EQ(m.calculate_sub_length_2D(c.from_path, c.from, c.to_path, c.to), c.length);
  }
}

TEST(Path_lengths, ends_outside_their_paths_are_refused)
{
  Polyline p = make<Polyline>({{{0, 0}, {1, 0}, {2, 0}}, {{5, 0}, {6, 0}}});
  Polygon g = make<Polygon>({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5, 0}}});
  const Multi_path_impl& m = impl(p);
  // Each once never returned (a wrap that never met its end) or summed past
  // the end into the next path.
  EXPECT_THROW(impl(g).calculate_sub_length_2D(0, 3, 7), Common::Invalid_call_exception);
  EXPECT_THROW(impl(g).calculate_sub_length_2D(0, 3, -1), Common::Invalid_call_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(0, 1, 4), Common::Out_of_range_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(0, 0, 1, -1), Common::Out_of_range_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(0, 4, 1, 1), Common::Out_of_range_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(2, 0, 2, 0), Common::Out_of_range_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(-1, 0, 0), Common::Out_of_range_exception);
  EXPECT_THROW(m.calculate_sub_length_2D(0, 2, 0, 1), Common::Invalid_call_exception);
  EXPECT_EQ(thrown_message([&] { m.calculate_sub_length_2D(0, 2, 1); }),
            "cannot iterate across an open path");
  // Around a closed ring: 3 -> 1 over 4 and 0.
  EXPECT_DOUBLE_EQ(impl(g).calculate_sub_length_2D(0, 3, 1), 0.5 + 0.5 + 1.0);
}

TEST(Path_lengths, empty_paths_have_no_length)
{
  Polyline p = make<Polyline>({{{0, 0}, {3, 4}}});
  const Point_2D none[] = {{0, 0}};
  p.insert_path(0, none, 0, 0, true); // an empty path before the real one
  ASSERT_EQ(p.get_path_size(0), 0);
  EXPECT_EQ(p.calculate_path_length_2D(0), 0.0);
  EXPECT_DOUBLE_EQ(p.calculate_path_length_2D(1), 5.0);
  EXPECT_DOUBLE_EQ(p.calculate_length_2D(), 5.0);
  EXPECT_EQ(impl(p).get_highest_point_index(0), -1);
}

TEST(Path_structure, highest_points_and_path_envelopes)
{
  Polyline p = make<Polyline>({{{0, 1}, {5, 1}, {2, 0}}, {{0, 0}, {3, 3}, {1, 3}}});
  EXPECT_EQ(impl(p).get_highest_point_index(0), 1); // ties go to the greater x
  EXPECT_EQ(impl(p).get_highest_point_index(1), 4);
  EXPECT_THROW(impl(p).get_highest_point_index(2), Common::Out_of_range_exception);
  EXPECT_THROW(impl(p).get_highest_point_index(-1), Common::Out_of_range_exception);

  Envelope_2D e;
  impl(p).query_path_envelope(1, e);
  EXPECT_EQ(e, Envelope_2D(0, 0, 3, 3));
  EXPECT_THROW(impl(p).query_path_envelope(-1, e), Common::Invalid_argument_exception);
  EXPECT_THROW(impl(p).query_path_envelope(2, e), Common::Invalid_argument_exception);

  // A curve bulging above its ends: the exact box holds the bulge, the
  // loose one the control points.
  Polyline arch;
  Cubic_bezier b(Point_2D(0, 0), Point_2D(0, 4), Point_2D(4, 4), Point_2D(4, 0));
  arch.add_segment(b, true);
  const Envelope_2D exact = impl(arch).calculate_envelope_2D(true);
  const Envelope_2D loose = impl(arch).calculate_envelope_2D(false);
  EXPECT_DOUBLE_EQ(exact.ymax, 3.0);
  EXPECT_DOUBLE_EQ(loose.ymax, 4.0);
  impl(arch).query_path_envelope(0, e);
  EXPECT_DOUBLE_EQ(e.ymax, 3.0);
}

TEST(Path_structure, equality_and_hash)
{
  // Polygons: the rings' exterior flags are derived and do not count.
  Polygon a = make<Polygon>({unit_square});
  Polygon b = make<Polygon>({unit_square});
  impl(a).is_exterior_ring(0);
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.get_hash_code(), b.get_hash_code());

  // Polylines: the closed flag tells paths apart.
  Polyline open = make<Polyline>({unit_square});
  Polyline closed = make<Polyline>({unit_square});
  closed.close_all_paths();
  EXPECT_FALSE(open.equals(closed));

  // The hash of the path structure alone, from its fixed constants.
  EXPECT_EQ(impl(Polyline()).get_hash_code_impl_(), 159846965);
  auto combine = [](std::uint32_t x, std::uint32_t y) {
    return y + x * 64u + x / 4u - 1640531527u;
  };
  std::uint32_t h = static_cast<std::uint32_t>(
      impl(open).get_paths_stream_()->calculate_hash_impl(159846965, 0, 2));
  h = combine(h, combine(0xdeadbeefu, 0u) & 0x7FFFFFFFu);
  EXPECT_EQ(impl(open).get_hash_code_impl_(), static_cast<int>(h));

  // Curves: equal within a tolerance, not exactly.
  Polyline c1, c2;
  c1.add_segment(Cubic_bezier(Point_2D(0, 0), Point_2D(1, 2), Point_2D(3, 2), Point_2D(4, 0)),
                 true);
  c2.add_segment(Cubic_bezier(Point_2D(0, 0), Point_2D(1, 2.001), Point_2D(3, 2), Point_2D(4, 0)),
                 true);
  EXPECT_FALSE(c1.equals(c2));
  EXPECT_TRUE(c1.equals(c2, 0.01));
  EXPECT_FALSE(c1.equals(c2, 1e-6));
}

TEST(Path_structure, accelerators_hold_every_segment_and_path)
{
  Polygon g;
  std::vector<Point_2D> ring;
  for (int i = 0; i < 40; ++i)
    ring.emplace_back(std::cos(i * 0.157), std::sin(i * 0.157));
  g.add_path(ring.data(), 40, false);
  g.add_path(unit_square.data(), 4, true);
  ASSERT_TRUE(impl(g).build_quad_tree_accelerator_(Acceleration_low));
  ASSERT_TRUE(impl(g).build_quad_tree_for_paths_accelerator_(Acceleration_low));
  auto acc = impl(g).get_accelerators_();
  ASSERT_TRUE(acc);
  EXPECT_EQ(acc->get_quad_tree()->get_element_count(), 44);
  EXPECT_EQ(acc->get_quad_tree_for_paths()->get_element_count(), 2);
  // The raster joins the trees; a request it already serves keeps it.
  ASSERT_TRUE(impl(g).build_rasterized_geometry_accelerator_(0.1, Acceleration_medium));
  const Rasterized_geometry_2D* raster = acc->get_rasterized_geometry();
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->get_requested_raster_size(), 16384);
  ASSERT_TRUE(impl(g).build_rasterized_geometry_accelerator_(0.05, Acceleration_low));
  EXPECT_EQ(acc->get_rasterized_geometry(), raster);
  // A finer one replaces it.
  ASSERT_TRUE(impl(g).build_rasterized_geometry_accelerator_(0.1, Acceleration_high));
  EXPECT_EQ(acc->get_rasterized_geometry()->get_requested_raster_size(), 262144);
  // Any change drops them.
  g.set_xy(0, Point_2D(2, 0));
  EXPECT_FALSE(impl(g).get_accelerators_());
}

TEST(Path_transformations, one_path_moves_alone_and_the_identity_changes_nothing)
{
  Polyline p = make<Polyline>({{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}});
  Transformation_2D shift;
  shift.set_shift(10, 0);
  impl(p).apply_transformation(shift, 1);
  EXPECT_EQ(p.get_xy(0), Point_2D(0, 0));
  EXPECT_EQ(p.get_xy(1), Point_2D(1, 0));
  EXPECT_EQ(p.get_xy(2), Point_2D(15, 5));
  EXPECT_EQ(p.get_xy(3), Point_2D(16, 5));
  EXPECT_THROW(impl(p).apply_transformation(shift, 2), Common::Out_of_range_exception);
  EXPECT_THROW(impl(p).apply_transformation(shift, -2), Common::Out_of_range_exception);

  const int state = p.get_state_flag();
  p.calculate_length_2D();
  p.apply_transformation(Transformation_2D());
  EXPECT_EQ(p.get_state_flag(), state);
  EXPECT_FALSE(impl(p).has_dirty_flag_protected_(Multi_vertex_geometry_impl::dirty_length_2D));

  // A curve's control points move with its path.
  Polyline arch;
  arch.add_segment(Cubic_bezier(Point_2D(0, 0), Point_2D(0, 4), Point_2D(4, 4), Point_2D(4, 0)),
                   true);
  const double length = arch.calculate_length_2D();
  impl(arch).apply_transformation(shift, 0);
  EXPECT_NEAR(arch.calculate_length_2D(), length, 1e-9 * length);
  EXPECT_DOUBLE_EQ(impl(arch).calculate_envelope_2D(true).xmin, 10.0);
  EXPECT_DOUBLE_EQ(impl(arch).calculate_envelope_2D(true).ymax, 3.0);
}

TEST(Path_transformations, points_along_a_path)
{
  Polyline p = make<Polyline>({{{0, 0}, {2, 0}, {2, 2}}});
  Point out;
  struct Case {
    double distance;
    int segment;
    Point_2D at;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0, {0, 0}}, {1, 0, {1, 0}}, {3, 1, {2, 1}}, {9, 1, {2, 2}}}) {
    EXPECT_EQ(p.query_point_along_path(0, c.distance, out), c.segment) << c.distance;
    EXPECT_EQ(out.get_xy(), c.at) << c.distance;
  }
  // NaN once fell through to the end as if it were beyond the path.
  EXPECT_EQ(p.query_point_along_path(0, std::nan(""), out), -1);
  EXPECT_TRUE(out.is_empty());
}
