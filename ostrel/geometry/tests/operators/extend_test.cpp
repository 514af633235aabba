// Extending polyline ends to an extender, checked against line crossings
// worked out in closed form here.
#include "geometry/cubic_bezier.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/operators/operator_extend.h"
#include "geometry/polyline.h"
#include "construct/extender.h"
#include "../path_vertices.h"
#include "../polyline_paths.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

using Paths = std::vector<std::vector<Point_2D>>;
using O = Operator_extend;

// The lines come first and the extender second, and they are not interchangeable: ends of the
// first grow toward segments of the second. The result is null when no end moved, so a caller must
// test it before reading vertices.
std::shared_ptr<Polyline> extend(const Paths& lines, const Paths& extender, int options = 0)
{
  return Extender::extend(polyline(lines), polyline(extender), nullptr, options, nullptr);
}

// The paths of a result, vertex by vertex.
Paths paths_of(const Polyline& p)
{
  Paths out;
  for (int i = 0; i < p.get_path_count(); ++i) {
    std::vector<Point_2D> v;
    // Vertex indices run through the whole polyline, not from zero in each path, so k goes from
    // the path's start up to, but not including, its end.
    for (int k = p.get_path_start(i); k < p.get_path_end(i); ++k)
      v.push_back(p.get_xy(k));
    out.push_back(v);
  }
  return out;
}

// Lying on the x axis makes the expected crossing with wall(x) exactly (x, 0), which lets the
// tables compare whole vertices without a tolerance.
const Paths unit_line = {{{0, 0}, {1, 0}}};
// Vertical extender segments at a given x, spanning y from -1 to 1.
std::vector<Point_2D> wall(double x)
{
  return {{x, -1}, {x, 1}};
}

} // namespace

TEST(Extender, ends_meet_the_nearest_reachable_extender_segment)
{
  struct Case {
    const char* name;
    Paths lines;
    Paths extender;
    int options;
    Paths expected; // empty: nothing extended, a null result
  };
  // In the shared-ends row, (1, 0) belongs to both paths and stays put although the extender at x
  // = 3 lies ahead of the first path. The second path's free end runs from (1, 0) to (2, 1), so
  // following that slope to x = 3 gives (3, 2), within the extender's y range of -5 to 5.
  const std::vector<Case> cases = {
      {"end reaches a wall ahead", unit_line, {wall(3)}, 0, {{{0, 0}, {1, 0}, {3, 0}}}},
      {"start reaches a wall behind", unit_line, {wall(-2)}, 0, {{{-2, 0}, {0, 0}, {1, 0}}}},
      {"both ends", unit_line, {wall(-2), wall(3)}, 0, {{{-2, 0}, {0, 0}, {1, 0}, {3, 0}}}},
      {"nearer of two crossings", unit_line, {wall(5), wall(3)}, 0, {{{0, 0}, {1, 0}, {3, 0}}}},
      {"nearer of two behind", unit_line, {wall(-5), wall(-2)}, 0, {{{-2, 0}, {0, 0}, {1, 0}}}},
      {"one extender path of two segments",
       unit_line,
       {{{5, -1}, {5, 1}, {3, 1}, {3, -1}}},
       0,
       {{{0, 0}, {1, 0}, {3, 0}}}},
      {"crossing past the extender's own end", unit_line, {{{3, 1}, {3, 2}}}, 0, {}},
      {"parallel extender", unit_line, {{{-5, 1}, {5, 1}}}, 0, {}},
      {"end already on the extender, a farther one ignored",
       {{{0, 0}, {3, 0}}},
       {wall(3), wall(5)},
       0,
       {}},
      {"start already on the extender, a farther one ignored",
       unit_line,
       {wall(0), wall(-4)},
       0,
       {}},
      {"relocated end", unit_line, {wall(3)}, O::relocate_ends, {{{0, 0}, {3, 0}}}},
      {"relocated both ends",
       unit_line,
       {wall(-2), wall(3)},
       O::relocate_ends,
       {{{-2, 0}, {3, 0}}}},
      {"no extend at from",
       unit_line,
       {wall(-2), wall(3)},
       O::no_extend_at_from,
       {{{0, 0}, {1, 0}, {3, 0}}}},
      {"no extend at to",
       unit_line,
       {wall(-2), wall(3)},
       O::no_extend_at_to,
       {{{-2, 0}, {0, 0}, {1, 0}}}},
      {"both directions off",
       unit_line,
       {wall(-2), wall(3)},
       O::no_extend_at_from | O::no_extend_at_to,
       {}},
      {"ends shared by two paths stay",
       {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}},
       {wall(-2), {{3, -5}, {3, 5}}},
       0,
       {{{-2, 0}, {0, 0}, {1, 0}}, {{1, 0}, {2, 1}, {3, 2}}}},
      {"a ring is never extended",
       {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
       {wall(-2), {{3, -5}, {3, 5}}},
       0,
       {}},
      {"untouched paths are copied in order",
       {{{0, 5}, {1, 5}}, {{0, 0}, {1, 0}}, {{0, 7}, {1, 7}}},
       {wall(3)},
       0,
       {{{0, 5}, {1, 5}}, {{0, 0}, {1, 0}, {3, 0}}, {{0, 7}, {1, 7}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<Polyline> r = extend(c.lines, c.extender, c.options);
    // A null result has no paths to read, so these cases end here, before the result is
    // dereferenced.
    if (c.expected.empty()) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(paths_of(*r), c.expected);
  }
}

TEST(Extender, random_ends_land_where_the_lines_cross)
{
  // The fixed seed repeats the sequence from run to run. The order in which a point's two
  // coordinates are drawn is up to the compiler, so expectations are computed from the points
  // themselves, never written down as constants.
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  int extended = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const Point_2D a(u(rng), u(rng)), b(u(rng), u(rng)), c(u(rng), u(rng)), d(u(rng), u(rng));
    // a + t (b - a) = c + s (d - c), by Cramer's rule.
    const double det = (b.x - a.x) * (c.y - d.y) - (b.y - a.y) * (c.x - d.x);
    // Near-parallel lines have a determinant close to zero, and dividing by it would make t and s
    // meaningless.
    if (std::fabs(det) < 1e-3)
      continue;
    // t places the crossing on the line being extended, 0 at a and 1 at b. For a = (0, 0), b = (1,
    // 0), c = (3, -1), d = (3, 1), det is -2, t is -6 / -2 = 3 and s is -1 / -2 = 0.5, so the
    // crossing is at (3, 0), ahead of b.
    const double t = ((c.x - a.x) * (c.y - d.y) - (c.y - a.y) * (c.x - d.x)) / det;
    const double s = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / det;
    // Keep clear of the tolerance band around the ends.
    if (std::fabs(s) < 1e-6 || std::fabs(s - 1) < 1e-6 || std::fabs(t) < 1e-6 ||
        std::fabs(t - 1) < 1e-6)
      continue;
    SCOPED_TRACE(trial);
    const std::shared_ptr<Polyline> r = extend({{a, b}}, {{c, d}});
    // The crossing must fall inside the extender segment but outside the line's own segment. With
    // t between 0 and 1 the two already cross, and neither end has anything to reach.
    const bool reachable = s > 0 && s < 1 && (t < 0 || t > 1);
    if (!reachable) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->get_point_count(), 3);
    const Point_2D x(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    // A negative t puts the crossing behind a, so the new vertex is prepended at index 0 and a
    // moves to index 1. Otherwise it is appended at index 2.
    const Point_2D got = t < 0 ? r->get_xy(0) : r->get_xy(2);
    // The crossing lies on the extender segment, so its coordinates stay within 10 and the
    // tolerance ranges from 1e-9 to 1.1e-8.
    EXPECT_NEAR(got.x, x.x, 1e-9 * (1 + std::fabs(x.x)));
    EXPECT_NEAR(got.y, x.y, 1e-9 * (1 + std::fabs(x.y)));
    EXPECT_EQ(t < 0 ? r->get_xy(1) : r->get_xy(0), a);
    ++extended;
  }
  // Skipped and unreachable trials prove nothing about where ends land, so a minimum of real
  // extensions keeps the loop from passing vacuously.
  EXPECT_GT(extended, 50);
}

TEST(Extender, new_vertex_attributes_follow_the_options)
{
  Polyline line;
  line.add_attribute(Vertex_description::enum_z);
  line.start_path(0, 0);
  line.line_to(1, 0);
  line.set_attribute(Vertex_description::enum_z, 0, 0, 2.0);
  line.set_attribute(Vertex_description::enum_z, 1, 0, 10.0);
  const Polyline extender = polyline({wall(3)});
  struct Case {
    int options;
    // With options 0 the z is extrapolated: 10 at x = 1 plus 8 for each of the 2 units to x = 3
    // gives 26.
    double z; // of the new end vertex at (3, 0)
  };
  // Along the end segment's line z grows by 8 per unit of x.
  for (const Case& c :
       {Case{0, 26.0}, Case{O::keep_end_attributes, 10.0}, Case{O::no_end_attributes, 0.0},
        Case{O::relocate_ends | O::keep_end_attributes, 10.0}}) {
    SCOPED_TRACE(c.options);
    const std::shared_ptr<Polyline> r =
        Extender::extend(line, extender, nullptr, c.options, nullptr);
    ASSERT_NE(r, nullptr);
    // The last index depends on the options: 2 when a vertex is appended, 1 when the old end is
    // relocated.
    const int last = r->get_point_count() - 1;
    EXPECT_EQ(r->get_xy(last), Point_2D(3, 0));
    EXPECT_DOUBLE_EQ(r->get_attribute_as_dbl(Vertex_description::enum_z, last, 0), c.z);
    // The start has no extender behind it, so its z must survive whatever the options do to the
    // other end.
    EXPECT_DOUBLE_EQ(r->get_attribute_as_dbl(Vertex_description::enum_z, 0, 0), 2.0);
  }
}

TEST(Extender, refusals_and_empty_inputs)
{
  const Polyline line = polyline(unit_line);
  const Polyline extender = polyline({wall(3)});
  const Polyline empty;
  EXPECT_EQ(Extender::extend(empty, extender, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(Extender::extend(line, empty, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(thrown_message([&] {
              Extender::extend(line, extender, nullptr,
                               O::keep_end_attributes | O::no_end_attributes, nullptr);
            }),
            "");
  // The two flags contradict each other, one keeping the end's attributes and the other leaving
  // them out, so the pair is refused rather than given a precedence.
  EXPECT_THROW(Extender::extend(line, extender, nullptr,
                                O::keep_end_attributes | O::no_end_attributes, nullptr),
               Common::Invalid_argument_exception);

  Polyline curved;
  curved.add_segment(
      Cubic_bezier(Point_2D(0, 0), Point_2D(0.3, 1), Point_2D(0.6, 1), Point_2D(1, 0)), true);
  // A curve is refused on either side, as the line to extend here and as the extender below.
  EXPECT_THROW(Extender::extend(curved, extender, nullptr, 0, nullptr),
               Common::Not_implemented_exception);
  EXPECT_THROW(Extender::extend(line, curved, nullptr, 0, nullptr),
               Common::Not_implemented_exception);
}

TEST(Extender, lone_vertex_paths_are_copied_and_never_extended)
{
  // A path of one vertex has no end segment to follow; it used to be read
  // as if it had one.
  EXPECT_EQ(extend({{{5, 5}}}, {wall(3)}), nullptr);
  // The last path's lone vertex sits on (1, 0), the end of the middle path. Two real paths meeting
  // there would hold that end in place, but here it still extends to (3, 0).
  const std::shared_ptr<Polyline> r = extend({{{5, 5}}, {{0, 0}, {1, 0}}, {{1, 0}}}, {wall(3)});
  ASSERT_NE(r, nullptr);
  // The lone vertex on the other path's end connects nothing.
  EXPECT_EQ(paths_of(*r), (Paths{{{5, 5}}, {{0, 0}, {1, 0}, {3, 0}}, {{1, 0}}}));
}

TEST(Extender, operator_passes_through_to_the_engine)
{
  const std::shared_ptr<Operator_extend> op = Operator_extend::local();
  ASSERT_NE(op, nullptr);
  const std::shared_ptr<Polyline> r = op->execute(
      polyline(unit_line), polyline({wall(-2), wall(3)}), nullptr, O::relocate_ends, nullptr);
  ASSERT_NE(r, nullptr);
  // Relocation moves both ends instead of adding vertices, so two remain; getting this through the
  // operator shows that the options reach the engine.
  EXPECT_EQ(vertices(*r), (std::vector<Point_2D>{{-2, 0}, {3, 0}}));
  EXPECT_EQ(op->execute(Polyline(), polyline({wall(3)}), nullptr, 0, nullptr), nullptr);
}
