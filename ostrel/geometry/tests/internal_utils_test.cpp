// The helpers shared by the operators: tolerances, ring orientation,
// conversion and combining, and the index builders.
#include "index/envelope_2d_intersector_impl.h"
#include "geometry/cubic_bezier.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "model/multi_point_impl.h"
#include "index/quad_tree_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// A spatial reference that knows nothing but its tolerances.
class Tolerance_only final : public Spatial_reference {
public:
  Tolerance_only(double xy, double z) : m_xy(xy), m_z(z) {}
  // Semantics other than xy and z get a tolerance of 0.
  double get_tolerance(Vertex_description::Semantics s) const override
  {
    return s == Vertex_description::enum_xy ? m_xy : (s == Vertex_description::enum_z ? m_z : 0.0);
  }
  // From here on the overrides return fixed neutral values. Code under test that starts to read
  // more than tolerances from the reference will meet nulls, zeros and empty strings.
  int get_coordinate_system_type() const override { return local; }
  int get_ID() const override { return 0; }
  int get_latest_ID() const override { return 0; }
  int get_old_ID() const override { return 0; }
  int get_vertical_ID() const override { return 0; }
  int get_latest_vertical_ID() const override { return 0; }
  int get_old_vertical_ID() const override { return 0; }
  std::string get_text() const override { return {}; }
  std::string get_text_extended(int) const override { return {}; }
  std::shared_ptr<Unit> get_unit() const override { return nullptr; }
  std::shared_ptr<Unit> get_vertical_unit() const override { return nullptr; }
  std::shared_ptr<Spatial_reference> get_GCS() const override { return nullptr; }
  bool has_vertical_coordinate_system() const override { return false; }
  Envelope_2D from_geohash_to_GCS_envelope(const std::string&) const override { return {}; }
  std::string to_geohash(const Point_2D&, int) const override { return {}; }
  std::string calculate_containing_geohash(const Envelope_2D&) const override { return {}; }
  std::vector<std::string> calculate_covering_geohashes(const Envelope_2D&, int) const override
  {
    return {};
  }
  std::vector<std::string> calculate_geohash_neighbours(const std::string&) const override
  {
    return {};
  }
  std::string calculate_geohash_neighbour(const std::string&, int, int) const override
  {
    return {};
  }
  bool is_pannable() const override { return false; }
  Envelope_2D get_pannable_extent() const override { return {}; }
  Envelope_2D get_full_world_extent() const override { return {}; }
  // Comparison is false even for the same object, so do not use this class where references must
  // match.
  bool equals(const Spatial_reference&) const override { return false; }
  bool equal_horizontal(const Spatial_reference&) const override { return false; }
  bool equal_vertical(const Spatial_reference&) const override { return false; }
  int get_hash_code() const override { return 0; }
  void* get_pe_coordsys_copy() const override { return nullptr; }
  void* get_pe_vertcs_copy() const override { return nullptr; }
  std::shared_ptr<Projection_transformation> get_SR_to_GCS_transform() const override
  {
    return nullptr;
  }
  std::shared_ptr<Projection_transformation> get_GCS_to_SR_transform() const override
  {
    return nullptr;
  }

private:
  double m_xy, m_z;
};

// The reference points into an object held by mp, so mp must outlive it; do not pass a temporary
// and keep the result.
const Multi_path_impl& impl(const Multi_path& mp)
{
  return static_cast<const Multi_path_impl&>(*mp.get_impl_());
}

// Each inner vector becomes one path. Vertices are numbered through all paths, which is what the
// expected indices below count on.
Polyline polyline(const std::vector<std::vector<Point_2D>>& paths)
{
  Polyline p;
  for (const auto& path : paths)
    p.add_path(path.data(), static_cast<int>(path.size()), true);
  return p;
}

// Collects what the tree holds by querying a square far larger than the test data. The set drops
// order and duplicates, so a test sees which elements are stored but not how often or where.
std::set<int> elements(const Quad_tree_impl& tree)
{
  std::set<int> out;
  auto it = tree.get_iterator(Envelope_2D(-1e9, -1e9, 1e9, 1e9), 0.0);
  for (int h = it->next(); h != -1; h = it->next())
    out.insert(tree.get_element(h));
  return out;
}

} // namespace

TEST(Internal_utils, tolerances_from_the_reference_and_the_data)
{
  const Tolerance_only mm(0.001, 0.5);
  const Envelope_2D empty;
  const Envelope_2D ten(0, 0, 10, 10);
  struct Case {
    const char* what;
    const Spatial_reference* sr;
    Envelope_2D extent;
    bool conservative;
    double expected;
  };
  // The larger of the reference's and the data's tolerance is used. The data's part equals
  // 2.220446049250313e-14 times one plus the four absolute bounds: 4e12 + 3 gives 0.0888 in the
  // last case, while an empty extent leaves the factor 1. Conservative multiplies the data's part
  // by 4 and the reference's by 1.1.
  const Case cases[] = {
      {"no reference, no data", nullptr, empty, false, 2.220446049250313e-14},
      {"no reference, no data, conservative", nullptr, empty, true, 8.881784197001252e-14},
      {"reference wins", &mm, ten, false, 0.001},
      {"reference wins, conservative", &mm, ten, true, 0.0011},
      {"data wins far from the origin", &mm, Envelope_2D(1e12, 1e12, 1e12 + 1, 1e12 + 1), false,
       0.08881784197007914},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(
        Internal_utils::calculate_tolerance_from_geometry(c.sr, c.extent, c.conservative),
        c.expected);
  }
  // These come out as exactly these doubles.
  EXPECT_EQ(Internal_utils::calculate_tolerance_from_geometry(nullptr, empty, true),
            8.881784197001252e-14);
  EXPECT_EQ(Internal_utils::calculate_tolerance_from_geometry(&mm, ten, true), 0.0011);
  // The geometry forms read the exact envelope, the shared form its pointer.
  Polyline p = polyline({{{0, 0}, {10, 10}}});
  const auto shared = std::make_shared<Tolerance_only>(0.001, 0.5);
  EXPECT_EQ(Internal_utils::calculate_tolerance_from_geometry(shared, p, true), 0.0011);
  // With a null reference the result is just the envelope's own tolerance.
  EXPECT_EQ(Internal_utils::calculate_tolerance_from_geometry(std::shared_ptr<Spatial_reference>(),
                                                              p, false),
            ten.calculate_tolerance_from_envelope());
  // z: the interval of z, and the reference's z tolerance.
  EXPECT_EQ(Internal_utils::calculate_z_tolerance_from_geometry(&mm, p, false), 0.5);
  // The polyline was given no z values, so without a reference the result is the same floor as for
  // an empty extent.
  EXPECT_EQ(Internal_utils::calculate_z_tolerance_from_geometry(nullptr, p, false),
            2.220446049250313e-14);
}

TEST(Internal_utils, ring_orientation)
{
  struct Case {
    const char* what;
    std::vector<Point_2D> ring;
    bool clockwise;
  };
  // Rings list each vertex once, since the polygon closes them itself. With y pointing up, (0,0),
  // (0,1), (1,1) turns clockwise.
  const std::vector<Case> cases = {
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
      {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
      // The highest vertex is the first one: its previous vertex is the last.
      {"top first", {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, true},
      {"top last", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, true},
      // The top vertex lies between collinear neighbours: the area decides.
      {"flat top, clockwise", {{0, 0}, {0, 2}, {1, 2}, {2, 2}, {2, 0}}, true},
      {"flat top, counter-clockwise", {{2, 0}, {2, 2}, {1, 2}, {0, 2}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Polygon g;
    g.add_path(c.ring.data(), static_cast<int>(c.ring.size()), true);
    EXPECT_EQ(Internal_utils::is_clockwise_ring(impl(g), 0), c.clockwise);
  }
  Polygon g;
  const Point_2D none[] = {{0, 0}};
  // No point is inserted: this makes path 0 with no vertices, and the array only supplies a
  // pointer.
  g.insert_path(0, none, 0, 0, true);
  EXPECT_FALSE(Internal_utils::is_clockwise_ring(impl(g), 0)); // no vertex −1 is read
  // The polygon has one path, so index 1 is already past the end. An empty path answers false, a
  // path that does not exist throws.
  EXPECT_THROW(Internal_utils::is_clockwise_ring(impl(g), 1), Common::Out_of_range_exception);
  EXPECT_THROW(Internal_utils::is_clockwise_ring(impl(g), -1), Common::Out_of_range_exception);
}

TEST(Internal_utils, conversion_and_combining)
{
  auto env = std::make_shared<Envelope>(0, 0, 2, 1);
  auto as_polygon = Internal_utils::convert_geometry(env);
  ASSERT_EQ(as_polygon->get_geometry_type(), Geometry::Geometry::enum_polygon);
  // Area is signed by orientation, so 2 * 1 = 2 with a plus sign also shows which way the ring
  // runs.
  EXPECT_DOUBLE_EQ(as_polygon->calculate_area_2D(), 2.0); // one clockwise ring
  // An empty envelope still becomes a polygon, so callers can rely on the type and need only test
  // for emptiness.
  EXPECT_TRUE(Internal_utils::convert_geometry(std::make_shared<Envelope>())->is_empty());
  EXPECT_EQ(Internal_utils::convert_geometry(std::make_shared<Envelope>())->get_geometry_type(),
            Geometry::Geometry::enum_polygon);

  auto line = std::make_shared<Line>(Point_2D(0, 0), Point_2D(3, 4));
  auto as_polyline = Internal_utils::convert_geometry(line);
  ASSERT_EQ(as_polyline->get_geometry_type(), Geometry::Geometry::enum_polyline);
  // The 3-4-5 triangle gives the exact length.
  EXPECT_DOUBLE_EQ(as_polyline->calculate_length_2D(), 5.0);
  auto bezier = std::make_shared<Cubic_bezier>(Point_2D(0, 0), Point_2D(0, 1), Point_2D(1, 1),
                                               Point_2D(1, 0));
  // The curve is kept as a curve segment in the polyline and not broken into straight pieces.
  EXPECT_EQ(
      static_cast<Polyline&>(*Internal_utils::convert_geometry(bezier)).has_non_linear_segments(),
      true);

  std::shared_ptr<Geometry::Geometry> point = std::make_shared<Point>(1, 2);
  // A point needs no conversion and the same object comes back, so the result may share state with
  // the input.
  EXPECT_EQ(Internal_utils::convert_geometry(point), point);

  auto a = std::make_shared<Polyline>(polyline({{{0, 0}, {1, 0}}}));
  auto b = std::make_shared<Polyline>(polyline({{{5, 5}, {6, 5}}, {{7, 7}, {8, 8}}}));
  auto empty = std::make_shared<Polyline>();
  auto one = Internal_utils::combine_all_multi_paths_into_single_geometry({a});
  // Even a single input is copied: the result is equal but a different object, so changing it
  // leaves the input alone.
  EXPECT_TRUE(one->equals(*a));
  EXPECT_NE(one.get(), a.get());
  // The empty polyline adds no path, so the count is 1 + 0 + 2 = 3. Vertices 0 and 1 come from a
  // and 2 to 5 from b, which puts (7, 7) at index 4.
  auto all = Internal_utils::combine_all_multi_paths_into_single_geometry({a, empty, b});
  const auto& m = static_cast<const Multi_path&>(*all);
  EXPECT_EQ(m.get_path_count(), 3);
  EXPECT_EQ(m.get_xy(4), Point_2D(7, 7));
  // With no input the call throws rather than returning an empty geometry.
  EXPECT_THROW(Internal_utils::combine_all_multi_paths_into_single_geometry({}),
               Common::Invalid_argument_exception);
}

TEST(Internal_utils, quad_trees_over_segments_paths_and_points)
{
  Polyline p = polyline({{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {6, 6}}});
  std::unique_ptr<Quad_tree_impl> segments(Internal_utils::build_quad_tree(impl(p)));
  // A segment is known by its start vertex. Vertex 2 ends the first path and starts no segment,
  // hence the gap between 1 and 3.
  EXPECT_EQ(elements(*segments), (std::set<int>{0, 1, 3}));
  std::unique_ptr<Quad_tree_impl> near(
      Internal_utils::build_quad_tree(impl(p), Envelope_2D(1.5, -1, 3, 1)));
  // Segment 0 ends at x = 1, left of the window's 1.5, so only segment 1 is stored. The window
  // filters segments but does not shrink the tree's extent, which stays that of the whole
  // geometry.
  EXPECT_EQ(elements(*near), (std::set<int>{1}));
  EXPECT_EQ(near->get_quad_tree_extent(), segments->get_quad_tree_extent());
  std::unique_ptr<Quad_tree_impl> paths(Internal_utils::build_quad_tree_for_paths(impl(p)));
  EXPECT_EQ(elements(*paths), (std::set<int>{0, 1}));

  Multi_point mp;
  mp.add(Point_2D(0, 0));
  mp.add(Point_2D(3, 3));
  mp.add(Point_2D(9, 1));
  const auto& mpi = static_cast<const Multi_point_impl&>(*mp.get_impl_());
  std::unique_ptr<Quad_tree_impl> points(Internal_utils::build_quad_tree(mpi));
  EXPECT_EQ(elements(*points), (std::set<int>{0, 1, 2}));
  const Envelope_2D window(2, 0, 10, 2);
  std::unique_ptr<Quad_tree_impl> inside(Internal_utils::build_quad_tree(mpi, window));
  // Only (9, 1) lies in the window; (3, 3) is too high. Unlike the tree over segments, a tree over
  // points takes the window itself as its extent.
  EXPECT_EQ(elements(*inside), (std::set<int>{2}));
  EXPECT_EQ(inside->get_quad_tree_extent(), window);
  std::unique_ptr<Quad_tree_impl> none(
      Internal_utils::build_quad_tree(mpi, Envelope_2D(20, 20, 30, 30)));
  // A window that holds no point gives a valid empty tree, not a null pointer.
  EXPECT_TRUE(elements(*none).empty());
  EXPECT_EQ(none->get_quad_tree_extent(), Envelope_2D(20, 20, 30, 30));
}

TEST(Internal_utils, quad_tree_rebuilt_once_on_a_fresh_envelope)
{
  // A cached loose envelope that no longer holds the vertices, as an import
  // that sets the envelope may leave it.
  Polyline p = polyline({{{0, 0}, {1, 1}, {5, 5}}});
  auto& m = static_cast<Multi_path_impl&>(*p.get_impl_());
  // The envelope now ends at (1, 1), so segment 1, which runs on to (5, 5), does not fit a tree
  // built on it.
  m.SetEnvelopeForImport(Envelope(0, 0, 1, 1));
  std::unique_ptr<Quad_tree_impl> tree(Internal_utils::build_quad_tree(m));
  // Both segments are stored and the extent reaches 5, so the builder dropped the cached envelope
  // and started again from the vertices.
  EXPECT_EQ(elements(*tree), (std::set<int>{0, 1}));
  EXPECT_EQ(tree->get_quad_tree_extent(), Envelope_2D(0, 0, 5, 5));

  // A NaN vertex lies in no extent at all, fresh or not.
  Polyline bad = polyline({{{0, 0}, {1, 1}, {std::nan(""), 2}}});
  // The second build fails as well and the error is reported, so a missing element never goes
  // unnoticed and the builder does not retry without end.
  EXPECT_THROW(Internal_utils::build_quad_tree(impl(bad)), Common::Internal_error_exception);
}

TEST(Internal_utils, intersectors_only_where_the_sides_can_meet)
{
  Polyline a = polyline({{{0, 0}, {4, 0}, {8, 0}}});
  Polyline b = polyline({{{3, -1}, {3, 1}}, {{20, 20}, {21, 21}}});
  // The first geometry is the red side and the second the blue one, and elements are start
  // vertices of segments.
  std::unique_ptr<Envelope_2D_intersector_impl> x(
      Internal_utils::get_envelope_2D_intersector(impl(a), impl(b), 0.1));
  ASSERT_TRUE(x);
  std::vector<std::pair<int, int>> pairs;
  // The handles belong to the pair found by the latest next(), so they are read before the loop
  // advances.
  while (x->next())
    pairs.emplace_back(x->get_red_element(x->get_handle_a()),
                       x->get_blue_element(x->get_handle_b()));
  // Only segment 0 of a, from x = 0 to 4, reaches the upright at x = 3. Segment 1 starts at 4, a
  // gap of 1 against a tolerance of 0.1.
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 0}}));

  Polyline far = polyline({{{100, 100}, {101, 101}}});
  // When the two sides cannot meet there is no intersector at all, so callers must test for null
  // before calling next().
  EXPECT_EQ(Internal_utils::get_envelope_2D_intersector(impl(a), impl(far), 1.0), nullptr);
  // Within the tolerance they meet.
  Polyline close = polyline({{{8.5, 0}, {9, 0}}});
  // The gap is 8.5 - 8 = 0.5, more than 0.1 but less than 1.
  EXPECT_EQ(Internal_utils::get_envelope_2D_intersector(impl(a), impl(close), 0.1), nullptr);
  std::unique_ptr<Envelope_2D_intersector_impl> y(
      Internal_utils::get_envelope_2D_intersector(impl(a), impl(close), 1.0));
  EXPECT_TRUE(y);

  // By parts, exterior rings only on the polygon side.
  Polygon g;
  const Point_2D outer[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // Wound against the outer ring, which is what makes it a hole. It is path 1, the outer ring path
  // 0.
  const Point_2D hole[] = {{2, 2}, {4, 2}, {4, 4}, {2, 4}};
  g.add_path(outer, 4, true);
  g.add_path(hole, 4, true);
  // The probe lies inside the hole, so it touches no filled area. Both rings still pair with it,
  // because only their boxes are compared.
  Polyline probe = polyline({{{3, 3}, {3.5, 3.5}}});
  auto count_pairs = [&](bool exterior_only) {
    std::unique_ptr<Envelope_2D_intersector_impl> z(
        Internal_utils::get_envelope_2D_intersector_for_parts(impl(g), impl(probe), 0.0,
                                                              exterior_only, false));
    std::set<int> red;
    // The null test comes first because a pair of sides that cannot meet yields no intersector.
    while (z && z->next())
      red.insert(z->get_red_element(z->get_handle_a()));
    return red;
  };
  EXPECT_EQ(count_pairs(false), (std::set<int>{0, 1}));
  EXPECT_EQ(count_pairs(true), (std::set<int>{0}));
}

TEST(Internal_utils, weak_simplicity_is_read_not_computed)
{
  Polyline p = polyline({{{0, 0}, {1, 0}}});
  EXPECT_FALSE(Internal_utils::is_weak_simple(p, 0.0)); // nothing known yet
  // Records a known result, 1, at tolerance 0.01. That answer also covers smaller tolerances, but
  // not 0.02.
  impl(p).set_is_simple(1, 0.01, false);
  EXPECT_TRUE(Internal_utils::is_weak_simple(p, 0.005));
  EXPECT_TRUE(Internal_utils::is_weak_simple(p, 0.01));
  EXPECT_FALSE(Internal_utils::is_weak_simple(p, 0.02)); // checked at a smaller tolerance only
  // The later result replaces the earlier one: 0 marks the geometry as known not to be simple.
  impl(p).set_is_simple(0, 0.01, false);
  EXPECT_FALSE(Internal_utils::is_weak_simple(p, 0.005));
}

TEST(Internal_utils, string_helpers_forward)
{
  std::int32_t i = 0;
  // The return value is the number of characters used: the space, the minus and two digits make 4.
  // Parsing stops at x without an error.
  EXPECT_EQ(Internal_utils::str_to_int32(" -42x", 5, i), 4u);
  EXPECT_EQ(i, -42);
  double d = 0;
  EXPECT_GT(Internal_utils::str_to_double("2.5e3", 5, d), 0u);
  EXPECT_EQ(d, 2500.0);
  std::string s;
  Internal_utils::append_double(0.5, 17, s);
  // 17 digits is a maximum, not a width, so no zeros are added.
  EXPECT_EQ(s, "0.5");
  EXPECT_FALSE(Internal_utils::UTF8_is_ASCII("\xc3\xa9", 2));
  std::uint32_t cp = 0;
  EXPECT_NE(Internal_utils::next_utf8("\xc3\xa9", cp), nullptr);
  // The two bytes give 3 from the lead and 0x29 from the second: 3 * 64 + 41 = 233, which is 0xe9.
  EXPECT_EQ(cp, 0xe9u);
}
