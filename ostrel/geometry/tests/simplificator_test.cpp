// Polygons that hold one ring more than once, the same way round or
// reversed: the coincident edges cancel pairwise, and relinking them must
// leave closed rings behind. Each call runs under a watchdog, so that a ring
// walk that never closes fails the test instead of hanging the run. The
// simplify, relate and intersection answers are held against GEOS, given
// the valid polygon that each input means under its fill rule.
#include "overlay/operator_simplify_local_helper.h"
#include "relate/relational_operations_matrix.h"
#include "overlay/topological_operations.h"

#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "geos_handles.h"
#include "polygon_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Ring = std::vector<Point_2D>;

namespace {

// Runs f on its own thread and gives up after a while. A call that never
// returns is left running detached (its thread owns everything it uses), so
// the test fails and the run goes on.
template <class F>
auto within_watchdog(F f) -> std::optional<decltype(f())>
{
  using Result = decltype(f());
  auto task = std::make_shared<std::packaged_task<Result()>>(std::move(f));
  std::future<Result> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return std::nullopt;
  return done.get();
}

std::string to_wkt(const Geom& g)
{
  return Operator_export_to_WKT::local()->execute(0, g, nullptr);
}

Ring reversed(Ring r)
{
  return Ring(r.rbegin(), r.rend());
}

// The same ring entered at another vertex.
Ring rotated(Ring r, std::size_t by)
{
  std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(by), r.end());
  return r;
}

struct Case {
  const char* name;
  std::vector<Ring> rings;
  Polygon_fill_rule rule;
  bool filled; // whether the rings mean the square (0 0, 4 4) or nothing
};

const Ring square_ring = cw(0, 0, 4, 4);

const std::vector<Case>& cases()
{
  static const std::vector<Case> all = {
      {"twice, even-odd", {square_ring, square_ring}, enum_fill_rule_odd_even, false},
      {"twice, winding", {square_ring, square_ring}, enum_fill_rule_winding, true},
      {"twice from another vertex, even-odd",
       {square_ring, rotated(square_ring, 2)},
       enum_fill_rule_odd_even,
       false},
      {"with its reverse, even-odd",
       {square_ring, ccw(0, 0, 4, 4)},
       enum_fill_rule_odd_even,
       false},
      {"with its reverse, winding", {square_ring, ccw(0, 0, 4, 4)}, enum_fill_rule_winding, false},
      {"with its reverse from another vertex, even-odd",
       {square_ring, rotated(reversed(square_ring), 1)},
       enum_fill_rule_odd_even,
       false},
      {"three times, even-odd",
       {square_ring, square_ring, square_ring},
       enum_fill_rule_odd_even,
       true},
      {"three times, winding",
       {square_ring, square_ring, square_ring},
       enum_fill_rule_winding,
       true},
      {"twice and a reverse, even-odd",
       {square_ring, ccw(0, 0, 4, 4), square_ring},
       enum_fill_rule_odd_even,
       true},
  };
  return all;
}

std::shared_ptr<Polygon> input(const Case& c)
{
  auto g = polygon(c.rings);
  g->set_fill_rule(c.rule);
  return g;
}

} // namespace

TEST(Simplificator_repeated_rings, simplify_leaves_the_area_the_fill_rule_gives)
{
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto g = input(c);
    const auto out = within_watchdog([g] {
      const auto s = OperatorSimplifyLocalHelper::SimplifyAsFeature(g, nullptr, true, nullptr);
      return std::make_pair(
          s->calculate_area_2D(),
          OperatorSimplifyLocalHelper::is_simple_as_feature(*s, nullptr, true, nullptr, nullptr));
    });
    ASSERT_TRUE(out) << "simplify did not return";
    EXPECT_DOUBLE_EQ(out->first, c.filled ? 16.0 : 0.0);
    EXPECT_GE(out->second, 1);
  }
}

#if GAVLIN_HAVE_GEOS
namespace {

class Geos_oracle {
public:
  Geos_oracle() : reader_(GEOSWKTReader_create_r(geos_.h)) {}
  ~Geos_oracle() { GEOSWKTReader_destroy_r(geos_.h, reader_); }
  Geos_oracle(const Geos_oracle&) = delete;
  Geos_oracle& operator=(const Geos_oracle&) = delete;

  Geos_geometry read(const std::string& text)
  {
    return {geos_.h, GEOSWKTReader_read_r(geos_.h, reader_, text.c_str())};
  }
  GEOSContextHandle_t h() const { return geos_.h; }

  double area(const GEOSGeometry* g)
  {
    double a = 0;
    GEOSArea_r(geos_.h, g, &a);
    return a;
  }
  std::string matrix(const GEOSGeometry* a, const GEOSGeometry* b)
  {
    char* m = GEOSRelate_r(geos_.h, a, b);
    std::string out = m;
    GEOSFree_r(geos_.h, m);
    return out;
  }

private:
  Geos_context geos_;
  GEOSWKTReader* reader_;
};

// The overlay and relation engines take every input polygon by the even-odd
// rule, whatever its fill rule: the square when it is there an odd number of
// times, either way round.
bool filled_even_odd(const Case& c)
{
  return c.rings.size() % 2 == 1;
}

} // namespace

TEST(Simplificator_repeated_rings, relate_and_intersection_agree_with_geos)
{
  Geos_oracle geos;
  const auto overlapping = polygon({cw(2, 2, 6, 6)});
  const auto covering = polygon({cw(-1, -1, 7, 8)});
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto a = input(c);
    const bool filled = filled_even_odd(c);
    const Geos_geometry meaning =
        geos.read(filled ? "POLYGON ((0 0, 0 4, 4 4, 4 0, 0 0))" : "POLYGON EMPTY");
    for (const auto& other : {overlapping, covering}) {
      SCOPED_TRACE(to_wkt(*other));
      const Geos_geometry b = geos.read(to_wkt(*other));

      // The relation with a covering square is settled before the rings are
      // simplified, from the rings as they stand, so only the overlapping
      // square tells whether the cancelled rings leave the right matrix.
      if (other == overlapping) {
        const std::string matrix = geos.matrix(meaning.g, b.g);
        const auto related = within_watchdog([a, other, matrix] {
          const std::shared_ptr<Spatial_reference> no_sr;
          return std::make_pair(
              Relational_operations_matrix::relate(*a, *other, no_sr, "T********", nullptr),
              Relational_operations_matrix::relate(*a, *other, no_sr, matrix, nullptr));
        });
        ASSERT_TRUE(related) << "relate did not return";
        EXPECT_EQ(related->first, filled);
        EXPECT_TRUE(related->second) << matrix;
      }

      const auto clipped = within_watchdog([a, other] {
        return to_wkt(*Topological_operations::intersection(a, other, nullptr, nullptr));
      });
      ASSERT_TRUE(clipped) << "intersection did not return";
      SCOPED_TRACE(*clipped);
      const Geos_geometry ours = geos.read(*clipped);
      ASSERT_NE(ours.g, nullptr);
      EXPECT_EQ(GEOSisValid_r(geos.h(), ours.g), 1);
      const Geos_geometry expected{geos.h(), GEOSIntersection_r(geos.h(), meaning.g, b.g)};
      EXPECT_NEAR(geos.area(ours.g), geos.area(expected.g), 1e-9);
    }
  }
}
#endif
