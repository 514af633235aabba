// Simplify under the feature and OGC rules, and the simplify operators with
// their cursors: what comes back as the input itself, what is rebuilt, and
// what the rebuilt geometry looks like.
#include "model/internal_utils.h"
#include "model/multi_vertex_geometry_impl.h"
#include "overlay/operator_simplify_local_helper.h"
#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "topology/simplificator.h"

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/geometry_cursor.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Helper = OperatorSimplifyLocalHelper;
using Path = std::vector<Point_2D>;

namespace {

template <class T>
std::shared_ptr<T> make(const std::vector<Path>& paths)
{
  auto g = std::make_shared<T>();
  for (const Path& p : paths)
    g->add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}

Path path_of(const Multi_path& mp, int path)
{
  Path out;
  for (int i = mp.get_path_start(path); i < mp.get_path_end(path); ++i)
    out.push_back(mp.get_xy(i));
  return out;
}

std::shared_ptr<Geometry> simplify(const std::shared_ptr<Geometry>& g, bool force = false)
{
  return Helper::SimplifyAsFeature(g, nullptr, force, nullptr);
}

double conservative_tolerance(const Geometry& g)
{
  return Internal_utils::calculate_tolerance_from_geometry(nullptr, g, true);
}

const Path square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

// What simplify would give a lone ring without its shortcuts: cracking,
// clustering and the ring rebuild on an edit shape.
Path xy_rebuilt(const Path& ring)
{
  const auto polygon = make<Polygon>({ring});
  Edit_shape shape;
  const int g = shape.add_geometry(*polygon);
  Crack_and_cluster::execute(shape, conservative_tolerance(*polygon), nullptr);
  Simplificator::execute(shape, g, -1, false);
  const auto built = shape.get_geometry(g);
  const auto& rebuilt = static_cast<const Polygon&>(*built);
  Path out;
  for (int i = 0; i < rebuilt.get_point_count(); ++i)
    out.push_back(rebuilt.get_xy(i));
  return out;
}

// Simplifies a lone ring and expects the rebuild's vertices, the result
// marked as the rebuild marks it (the next test answers from the cache) and
// the input left as it was; the result, null if there was none.
std::shared_ptr<Polygon> simplified_as_rebuilt(const Path& ring)
{
  auto in = make<Polygon>({ring});
  auto out = std::static_pointer_cast<Polygon>(simplify(in));
  if (!out || out == in) {
    ADD_FAILURE() << "no new polygon";
    return nullptr;
  }
  Path out_xy;
  for (int i = 0; i < out->get_point_count(); ++i)
    out_xy.push_back(out->get_xy(i));
  EXPECT_EQ(out_xy, xy_rebuilt(ring));
  EXPECT_EQ(out->get_fill_rule(), enum_fill_rule_odd_even);
  double stored = 0;
  if (!out->is_empty()) {
    EXPECT_EQ(static_cast<const Multi_vertex_geometry_impl*>(out->get_impl_())
                  ->get_is_simple(conservative_tolerance(*in), stored),
              2);
  }
  EXPECT_EQ(path_of(*in, 0), ring);
  return out;
}

} // namespace

TEST(Simplify, inputs_that_come_back_as_they_are)
{
  std::vector<std::shared_ptr<Geometry>> unchanged = {std::make_shared<Polygon>(),
                                                      std::make_shared<Point>(1, 2),
                                                      std::make_shared<Envelope>(0, 0, 10, 5)};
  for (const auto& g : unchanged) {
    EXPECT_EQ(simplify(g), g);
    EXPECT_EQ(Helper::simplify_OGC(g, nullptr, false, nullptr), g);
  }
  auto flat = std::make_shared<Envelope>(0, 0, 10, 0);
  auto out = simplify(flat);
  EXPECT_NE(out, flat);
  EXPECT_TRUE(out->is_empty());
  EXPECT_EQ(out->get_geometry_type(), Geometry::enum_envelope);
}

TEST(Simplify, a_line_becomes_a_polyline)
{
  auto out = simplify(std::make_shared<Line>(0, 0, 10, 0));
  ASSERT_EQ(out->get_geometry_type(), Geometry::enum_polyline);
  EXPECT_EQ(path_of(static_cast<Polyline&>(*out), 0), (Path{{0, 0}, {10, 0}}));
  auto tiny = simplify(std::make_shared<Line>(0, 0, 1e-300, 0));
  EXPECT_EQ(tiny->get_geometry_type(), Geometry::enum_polyline);
  EXPECT_TRUE(tiny->is_empty());
}

TEST(Simplify, multipoints_lose_exact_duplicates_only)
{
  auto mp = std::make_shared<Multi_point>();
  mp->add(0, 0);
  mp->add(1, 1);
  mp->add(0, 0);
  mp->add(2, 2);
  auto out = std::static_pointer_cast<Multi_point>(simplify(mp));
  ASSERT_EQ(out->get_point_count(), 3);
  EXPECT_EQ(out->get_xy(0), Point_2D(0, 0));
  EXPECT_EQ(out->get_xy(1), Point_2D(1, 1));
  EXPECT_EQ(out->get_xy(2), Point_2D(2, 2));
  // The result is known simple: the feature test answers from the cache.
  Non_simple_result r;
  EXPECT_EQ(Helper::is_simple_as_feature(*out, nullptr, false, &r, nullptr), 2);

  auto stacked = std::make_shared<Multi_point>();
  stacked->add(0, 0, 1);
  stacked->add(0, 0, 2);
  EXPECT_EQ(static_cast<Multi_point&>(*simplify(stacked)).get_point_count(), 2);
}

TEST(Simplify, polyline_paths_drop_vertices_within_the_tolerance)
{
  // Every input also holds this path, so that all share one envelope and
  // so one tolerance.
  const Path top = {{0, 10}, {10, 10}};
  auto probe = make<Polyline>({top, {{0, 0}, {10, 0}}});
  const double ct = conservative_tolerance(*probe);
  struct Case {
    const char* name;
    std::vector<Path> input;
    std::vector<Path> output;
  };
  const std::vector<Case> cases = {
      {"short first segment", {{{0, 0}, {0.5 * ct, 0}, {10, 0}}}, {{{0, 0}, {10, 0}}}},
      {"short last segment",
       {{{0, 0}, {5, 5}, {10, 0}, {10, 0.5 * ct}}},
       {{{0, 0}, {5, 5}, {10, 0}}}},
      {"nothing to drop",
       {{{0, 0}, {5, 5}, {10, 0}, {10, 10}}},
       {{{0, 0}, {5, 5}, {10, 0}, {10, 10}}}},
      {"a collapsing path disappears",
       {{{0, 0}, {10, 0}}, {{5, 5}, {5 + 0.3 * ct, 5}, {5, 5 + 0.3 * ct}}},
       {{{0, 0}, {10, 0}}}},
      {"a path of one point disappears", {{{5, 5}}, {{0, 0}, {10, 0}}}, {{{0, 0}, {10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Path> paths = {top};
    paths.insert(paths.end(), c.input.begin(), c.input.end());
    auto input = make<Polyline>(paths);
    ASSERT_EQ(conservative_tolerance(*input), ct);
    auto out = std::static_pointer_cast<Polyline>(simplify(input));
    std::vector<Path> got;
    ASSERT_GE(out->get_path_count(), 1);
    EXPECT_EQ(path_of(*out, 0), top);
    for (int p = 1; p < out->get_path_count(); ++p)
      got.push_back(path_of(*out, p));
    EXPECT_EQ(got, c.output);
  }

  Polyline ring;
  ring.start_path(0, 0);
  ring.line_to(0, 10);
  ring.line_to(10, 10);
  ring.close_path_with_line();
  auto closed = std::static_pointer_cast<Polyline>(simplify(std::make_shared<Polyline>(ring)));
  ASSERT_EQ(closed->get_path_count(), 1);
  EXPECT_TRUE(closed->is_closed_path(0));
  EXPECT_EQ(path_of(*closed, 0), (Path{{0, 0}, {0, 10}, {10, 10}}));
}

TEST(Simplify, polygons_are_rebuilt_with_the_alternate_rule)
{
  auto spiked = make<Polygon>({{{0, 0}, {0, 10}, {5, 10}, {5, 15}, {5, 10}, {10, 10}, {10, 0}}});
  auto out = std::static_pointer_cast<Polygon>(simplify(spiked));
  ASSERT_NE(out, spiked);
  EXPECT_EQ(out->get_fill_rule(), enum_fill_rule_odd_even);
  EXPECT_DOUBLE_EQ(out->calculate_area_2D(), 100.0);
  EXPECT_EQ(out->get_point_count(), 5);
  EXPECT_EQ(Helper::is_simple_as_feature(*out, nullptr, false, nullptr, nullptr), 2);

  // Known strongly simple: a winding polygon comes back as an alternate copy.
  auto winding = make<Polygon>({square});
  winding->set_fill_rule(enum_fill_rule_winding);
  ASSERT_EQ(Helper::is_simple_as_feature(*winding, nullptr, false, nullptr, nullptr), 2);
  auto copy = std::static_pointer_cast<Polygon>(simplify(winding));
  ASSERT_NE(copy, winding);
  EXPECT_EQ(copy->get_fill_rule(), enum_fill_rule_odd_even);
  EXPECT_EQ(winding->get_fill_rule(), enum_fill_rule_winding);
  EXPECT_DOUBLE_EQ(copy->calculate_area_2D(), 100.0);

  // Forced, the cache is ignored; an alternate polygon is rebuilt.
  auto plain = make<Polygon>({square});
  ASSERT_EQ(Helper::is_simple_as_feature(*plain, nullptr, false, nullptr, nullptr), 2);
  EXPECT_EQ(simplify(plain), plain);
  EXPECT_NE(simplify(plain, true), plain);
}

// A small lone ring that needs no work skips the edit shape; one with
// anything near the tolerance still goes through it. The reference is the
// rebuild itself: cracking, clustering and the ring rebuild on an edit shape.
TEST(Simplify, small_lone_rings_match_the_edit_shape_rebuild)
{
  struct Case {
    const char* name;
    Path ring;
    int points_out;
  };
  Path circle;
  for (int k = 0; k < 18; ++k)
    circle.emplace_back(3e5 + 200 * std::sin(k * 20 * M_PI / 180),
                        -2e5 + 200 * std::cos(k * 20 * M_PI / 180));
  // Half the tolerance the rebuild clusters and cracks with.
  const double near = conservative_tolerance(*make<Polygon>({square})) / 2;
  std::vector<Case> cases = {
      {"clockwise circle of 18 vertices", circle, 18},
      {"clockwise square", square, 4},
      {"counterclockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
      {"spike folding back over its edge",
       {{0, 0}, {0, 10}, {5, 10}, {5, 15}, {5, 10}, {10, 10}, {10, 0}},
       5},
      {"vertex all but on a far edge", {{0, 0}, {0, 10}, {5, near}, {10, 10}, {10, 0}}, -1},
      {"two vertices all but coincident",
       {{0, 0}, {0, 10}, {5, 5}, {5 + near, 5}, {10, 10}, {10, 0}},
       -1},
  };
  // Seeded star-shaped rings of 3 to 64 vertices, of both orientations,
  // from a nanometre to a kilometre across at a million metres from the
  // origin: about one in a hundred has vertices within the rebuild's reach.
  std::mt19937 random(207);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int t = 0; t < 1500; ++t) {
    const int n = 3 + t % 62;
    const double scale = std::pow(10.0, -9 + 12 * unit(random));
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (double& a : angles)
      a = unit(random) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    if (t % 2)
      std::reverse(angles.begin(), angles.end());
    Path ring;
    for (double a : angles) {
      const double r = scale * (t % 3 ? 0.2 + unit(random) : 1.0);
      ring.emplace_back(1e6 + r * std::sin(a), -1e6 + r * std::cos(a));
    }
    cases.push_back({"seeded star", ring, -1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = simplified_as_rebuilt(c.ring);
    if (out && c.points_out >= 0) {
      EXPECT_EQ(out->get_point_count(), c.points_out);
    }
  }
  // Untouched, the circle keeps its vertices in their order.
  EXPECT_EQ(path_of(static_cast<const Polygon&>(*simplify(make<Polygon>({circle}))), 0), circle);
}

// A larger lone ring far from the tolerance skips the edit shape too: one
// that winds once clockwise around its centre, or whose segments all keep
// apart; rings that wind twice, fold back, cross, turn the other way or come
// near the tolerance do not. Whatever the path, the result is the
// rebuild's, vertex for vertex.
TEST(Simplify, large_lone_rings_match_the_edit_shape_rebuild)
{
  // n vertices at angles going clockwise from the y axis, radius(k) from
  // (1e6, -1e6); turns: how many times the ring goes round.
  const auto star = [](int n, double turns, const std::function<double(int)>& radius) {
    Path ring;
    for (int k = 0; k < n; ++k) {
      const double a = turns * 2 * M_PI * k / n;
      ring.emplace_back(1e6 + radius(k) * std::sin(a), -1e6 + radius(k) * std::cos(a));
    }
    return ring;
  };
  std::mt19937 random(191);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> spikes(5000);
  for (double& r : spikes)
    r = 5e4 * (0.7 + 0.3 * unit(random));
  const auto spiky = [&](int k) { return spikes[static_cast<std::size_t>(k)]; };
  const auto round = [](int) { return 1e4; };
  struct Case {
    const char* name;
    Path ring;
  };
  std::vector<Case> cases = {
      {"clockwise circle of 2000 vertices", star(2000, 1, round)},
      {"zig-zag of 5000 vertices at random radii", star(5000, 1, spiky)},
      {"counterclockwise zig-zag",
       [&] {
         Path r = star(5000, 1, spiky);
         std::reverse(r.begin(), r.end());
         return r;
       }()},
      // Each step a quarter of the circle's, the radius changing on the
      // second turn: the ring crosses itself where the turns meet.
      {"ring winding twice", star(400, 2, [](int k) { return k < 200 ? 1e4 : 8e3; })},
      {"vertex folding back",
       [&] {
         Path r = star(300, 1, round);
         r[100] = Point_2D(0.5 * (r[99].x + r[101].x), 0.5 * (r[99].y + r[101].y));
         std::swap(r[100], r[101]);
         return r;
       }()},
      {"one step over a right angle",
       [&] {
         Path r = star(300, 1, round);
         r.erase(r.begin() + 10, r.begin() + 100);
         return r;
       }()},
  };
  // Combs: teeth of the given widths and heights standing on a bar, run
  // clockwise; no centre sees the whole outline.
  const auto comb = [](const std::vector<double>& widths, const std::vector<double>& heights) {
    Path ring;
    double x = 0;
    for (std::size_t k = 0; k < widths.size(); ++k) {
      ring.emplace_back(1e6 + x, -1e6);
      ring.emplace_back(1e6 + x, -1e6 + heights[k]);
      ring.emplace_back(1e6 + x + widths[k], -1e6 + heights[k]);
      ring.emplace_back(1e6 + x + widths[k], -1e6);
      x += 2 * widths[k];
    }
    ring.emplace_back(1e6 + x, -1e6);
    ring.emplace_back(1e6 + x, -1e6 - 50);
    ring.emplace_back(1e6, -1e6 - 50);
    return ring;
  };
  const std::vector<double> widths(100, 10.0);
  std::vector<double> heights(100);
  for (double& h : heights)
    h = 100 + 900 * unit(random);
  const double comb_tolerance = conservative_tolerance(*make<Polygon>({comb(widths, heights)}));
  cases.push_back({"comb of 100 teeth", comb(widths, heights)});
  cases.push_back({"comb on a bar of 300 collinear vertices", [&] {
                     Path r = comb(widths, heights);
                     const Point_2D from = r.back();
                     for (int k = 1; k < 300; ++k)
                       r.emplace_back(from.x, from.y + 50.0 * k / 300);
                     return r;
                   }()});
  // Densified, a square's sides are runs of collinear vertices.
  Path square_of_400;
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 100; ++k) {
      const double u = 1e3 * k / 100;
      const Point_2D corners[] = {{0, 0}, {0, 1e3}, {1e3, 1e3}, {1e3, 0}};
      const Point_2D& a = corners[side];
      const Point_2D& b = corners[(side + 1) % 4];
      square_of_400.push_back(a + (b - a) * (u / 1e3));
    }
  cases.push_back({"square densified to 400 vertices", square_of_400});
  cases.push_back({"counterclockwise comb", [&] {
                     Path r = comb(widths, heights);
                     std::reverse(r.begin(), r.end());
                     return r;
                   }()});
  for (double gap : {0.5, 3.0, 20.0}) {
    // One tooth widened to within gap tolerances of the next one.
    Path r = comb(widths, heights);
    r[4 * 40 + 2].x = r[4 * 40 + 3].x = r[4 * 41].x - gap * comb_tolerance;
    cases.push_back({"comb with teeth a few tolerances apart", r});
  }
  cases.push_back({"comb with a tooth leaning over the next", [&] {
                     Path r = comb(widths, heights);
                     r[4 * 40 + 2].x += 15;
                     r[4 * 40 + 2].y = r[4 * 41 + 1].y + 10;
                     return r;
                   }()});
  // Seeded stars of 65 to 1500 vertices and both orientations, from a
  // micrometre to ten kilometres across, some with two vertices a few
  // tolerances apart (within the rebuild's reach) or within a rounding of
  // a neighbour's ray.
  for (int t = 0; t < 60; ++t) {
    const int n = 65 + static_cast<int>(unit(random) * 1435);
    const double scale = std::pow(10.0, -6 + 10 * unit(random));
    // Each vertex somewhere in its own n-th of the circle.
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < angles.size(); ++k)
      angles[k] = (static_cast<double>(k) + 0.9 * unit(random)) * 2 * M_PI / n;
    if (t % 2)
      std::reverse(angles.begin(), angles.end());
    Path ring;
    for (double a : angles) {
      const double r = scale * (0.5 + 0.5 * unit(random));
      ring.emplace_back(1e6 + r * std::sin(a), -1e6 + r * std::cos(a));
    }
    const auto polygon = make<Polygon>({ring});
    const double tolerance = conservative_tolerance(*polygon);
    const auto k = static_cast<std::size_t>(t) % ring.size();
    const Point_2D& next = ring[(k + 1) % ring.size()];
    if (t % 5 == 1) {
      // A few tolerances from the next vertex, towards it.
      const double d = Point_2D::distance(ring[k], next);
      ring[k] = ring[k] + (next - ring[k]) * (1.0 - 3 * tolerance / d);
    } else if (t % 5 == 3) {
      // On the ray through the next vertex, short of it.
      const Point_2D centre(1e6, -1e6);
      ring[k] = centre + (next - centre) * 0.9;
    }
    cases.push_back({"seeded star", ring});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simplified_as_rebuilt(c.ring);
  }
}

TEST(Simplify, crossings_overlaps_and_orientation_are_mended_by_relinking)
{
  struct Case {
    const char* name;
    std::vector<Path> rings;
    double area;
    int rings_out;
  };
  const std::vector<Case> cases = {
      {"counterclockwise square", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 100, 1},
      {"bow tie", {{{0, 0}, {0, 10}, {10, 0}, {10, 10}}}, 50, 2},
      {"figure eight touching at a vertex",
       {{{0, 0}, {0, 5}, {5, 5}, {5, 10}, {10, 10}, {10, 5}, {5, 5}, {5, 0}}},
       50,
       -1},
      // Two squares sharing an edge: the shared edge cancels.
      {"squares sharing an edge", {square, {{10, 0}, {10, 10}, {20, 10}, {20, 0}}}, 200, 1},
      // The same edge run twice the same way in one ring.
      {"ring doubling back over an edge",
       {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {-10, 10}, {-10, 0}}},
       -1,
       -1},
      {"clockwise hole", {square, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}}, 64, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = make<Polygon>(c.rings);
    auto out = std::static_pointer_cast<Polygon>(simplify(in, true));
    ASSERT_TRUE(out);
    // -1: not checked.
    if (c.area >= 0) {
      EXPECT_DOUBLE_EQ(out->calculate_area_2D(), c.area);
    }
    if (c.rings_out >= 0) {
      EXPECT_EQ(out->get_path_count(), c.rings_out);
    }
    EXPECT_GE(Helper::is_simple_as_feature(*out, nullptr, true, nullptr, nullptr), 1);
  }
}

TEST(Simplify, operators_and_cursors)
{
  auto simplify_op = Operator_simplify::local();
  auto ogc_op = Operator_simplify_OGC::local();
  EXPECT_EQ(simplify_op->get_operator_type(), Operator::Type_simplify);
  EXPECT_EQ(ogc_op->get_operator_type(), Operator::Type_simplify_OGC);

  auto empty = std::make_shared<Polyline>();
  EXPECT_EQ(simplify_op->execute(empty, nullptr, false, nullptr), empty);
  EXPECT_EQ(ogc_op->execute(empty, nullptr, false, nullptr), empty);

  // Weakly simple counts as simple; not simple does not.
  Non_simple_result r;
  EXPECT_TRUE(simplify_op->is_simple_as_feature(
      *make<Polygon>({{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, square}), nullptr, false, &r, nullptr));
  EXPECT_EQ(r.m_reason, 7);
  EXPECT_FALSE(simplify_op->is_simple_as_feature(*make<Polygon>({{{0, 0}, {10, 0}, {10, 10}}}),
                                                 nullptr, nullptr));
  EXPECT_FALSE(ogc_op->is_simple(*make<Polygon>({{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, square}),
                                 nullptr, false, &r, nullptr));

  std::vector<std::shared_ptr<Geometry>> inputs = {std::make_shared<Point>(1, 1), empty,
                                                   std::make_shared<Line>(0, 0, 1, 1)};
  auto cursor = simplify_op->execute(std::make_shared<Simple_geometry_cursor>(std::move(inputs)),
                                     nullptr, false, nullptr);
  EXPECT_EQ(cursor->get_geometry_ID(), -1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(cursor->next(), nullptr);
    EXPECT_EQ(cursor->get_geometry_ID(), i);
  }
  EXPECT_EQ(cursor->next(), nullptr);
  EXPECT_EQ(cursor->next(), nullptr);

  EXPECT_THROW(simplify_op->execute(std::shared_ptr<Geometry_cursor>(), nullptr, false, nullptr),
               Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_THROW(ogc_op->execute(std::shared_ptr<Geometry_cursor>(), nullptr, false, nullptr),
               Wexo_ostrel::Common::Invalid_argument_exception);
}

namespace {

// Simplifies on a thread of its own and gives up on it after the deadline,
// so that a rebuild that never ends fails the test instead of hanging it
// (the thread is left to the end of the process).
std::shared_ptr<Geometry> simplify_within_deadline(const std::shared_ptr<Geometry>& g,
                                                   bool& returned)
{
  auto done = std::make_shared<std::promise<std::shared_ptr<Geometry>>>();
  std::future<std::shared_ptr<Geometry>> result = done->get_future();
  std::thread([g, done] {
    try {
      done->set_value(simplify(g));
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  }).detach();
  returned = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  return returned ? result.get() : nullptr;
}

} // namespace

TEST(Simplify, rings_through_nan_or_infinite_vertices_come_back_empty)
{
  const double nan = std::nan(""), inf = HUGE_VAL;
  // Each left a vertex at a NaN position for the rebuild, as given or as
  // clustering with an infinite tolerance makes it.
  const struct {
    const char* what;
    Path ring;
  } cases[] = {
      {"a NaN vertex", {{1, 0}, {-2, 1}, {nan, nan}}},
      {"an infinite spike and back", {{0, 0}, {0, -inf}, {0, 0}, {0, 0}, {0, inf}}},
      {"infinities either way", {{0, 0}, {1, 1}, {0, 0}, {inf, 0}, {-inf, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int start = 0;
    std::shared_ptr<Geometry> g =
        Polygon::make_shared_polygon(c.ring.data(), static_cast<int>(c.ring.size()), &start, 1);
    bool returned = false;
    std::shared_ptr<Geometry> out = simplify_within_deadline(g, returned);
    ASSERT_TRUE(returned);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_geometry_type(), Geometry::enum_polygon);
    EXPECT_TRUE(out->is_empty());
  }
}
