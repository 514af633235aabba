// The text and binary readers tell a ring's role by the exact orientation
// test, as the writers and the polygon's own exterior-ring flags do: nearly
// flat triangles, whose rounded area may have either sign, read as the only
// ring of a polygon stay its exterior ring in either orientation, and read
// after a shell stay its hole.
#include "common/exception.h"
#include "geometry/byte_buffer.h"
#include "geometry/map_geometry.h"
#include "geometry/operators/operator_geojson.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Ring = std::vector<Point_2D>;

namespace {

std::string number(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The rings closed, as the formats write them.
std::string wkt_of(const std::vector<Ring>& rings)
{
  std::string s = "POLYGON (";
  for (std::size_t r = 0; r < rings.size(); ++r) {
    s += r ? ", (" : "(";
    for (std::size_t i = 0; i <= rings[r].size(); ++i) {
      const Point_2D& p = rings[r][i % rings[r].size()];
      s += (i ? ", " : "") + number(p.x) + " " + number(p.y);
    }
    s += ")";
  }
  return s + ")";
}

std::string geojson_of(const std::vector<Ring>& rings)
{
  std::string s = R"({"type":"Polygon","coordinates":[)";
  for (std::size_t r = 0; r < rings.size(); ++r) {
    s += r ? ",[" : "[";
    for (std::size_t i = 0; i <= rings[r].size(); ++i) {
      const Point_2D& p = rings[r][i % rings[r].size()];
      s += (i ? ",[" : "[") + number(p.x) + "," + number(p.y) + "]";
    }
    s += "]";
  }
  return s + "]}";
}

std::vector<char> wkb_of(const std::vector<Ring>& rings)
{
  std::vector<char> bytes;
  const auto put = [&](const void* v, std::size_t n) {
    bytes.insert(bytes.end(), static_cast<const char*>(v), static_cast<const char*>(v) + n);
  };
  const auto put_int = [&](std::uint32_t v) {
    put(&v, 4);
  }; // little-endian hosts, as the buffer's native order
  bytes.push_back(1);
  put_int(3);
  put_int(static_cast<std::uint32_t>(rings.size()));
  for (const Ring& ring : rings) {
    put_int(static_cast<std::uint32_t>(ring.size() + 1));
    for (std::size_t i = 0; i <= ring.size(); ++i) {
      const Point_2D& p = ring[i % ring.size()];
      put(&p.x, 8);
      put(&p.y, 8);
    }
  }
  return bytes;
}

using Reader = std::function<std::shared_ptr<Geom>(const std::vector<Ring>&)>;

const std::vector<std::pair<const char*, Reader>>& readers()
{
  static const std::vector<std::pair<const char*, Reader>> all = {
      {"WKT",
       [](const std::vector<Ring>& rings) {
         return Operator_import_from_WKT::local()->execute(0, Geom::enum_polygon, wkt_of(rings),
                                                           nullptr);
       }},
      {"WKB",
       [](const std::vector<Ring>& rings) {
         std::vector<char> bytes = wkb_of(rings);
         Byte_buffer b(static_cast<int>(bytes.size()), bytes.data());
         return Operator_import_from_WKB::local()->execute(0, Geom::enum_polygon, b, nullptr);
       }},
      {"GeoJSON",
       [](const std::vector<Ring>& rings) {
         return Operator_import_from_GeoJSON::local()
             ->execute(0, Geom::enum_polygon, geojson_of(rings), nullptr)
             ->get_geometry();
       }},
  };
  return all;
}

const Multi_path_impl& storage(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_path_impl&>(*static_cast<const Polygon&>(*g).get_impl_());
}

} // namespace

TEST(Reader_ring_roles, nearly_flat_rings_keep_their_role)
{
  int disagreeing = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      const Point_2D p(std::nextafter(0.5, 1.0) + i * std::ldexp(1.0, -53),
                       0.5 + j * std::ldexp(1.0, -53));
      const Point_2D q(12, 12), r(24, 24);
      const int turn = Point_2D::orientation_robust(p, q, r);
      if (turn == 0)
        continue;
      // Only the triangles whose rounded area has the wrong sign.
      Polygon probe;
      probe.start_path(p.x, p.y);
      probe.line_to(q.x, q.y);
      probe.line_to(r.x, r.y);
      if ((probe.calculate_ring_area_2D(0) > 0) == (turn < 0))
        continue;
      ++disagreeing;
      const Ring forward = {p, q, r}, backward = {p, r, q};
      const Ring shell = {{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
      for (const auto& reader : readers()) {
        SCOPED_TRACE(std::string(reader.first) + " " + std::to_string(i) + " " + std::to_string(j));
        for (const Ring& ring : {forward, backward}) {
          const auto alone = reader.second({ring});
          EXPECT_EQ(storage(alone).get_OGC_polygon_count(), 1);
          EXPECT_TRUE(storage(alone).is_exterior_ring(0));
          const auto holed = reader.second({shell, ring});
          EXPECT_EQ(storage(holed).get_OGC_polygon_count(), 1);
          EXPECT_FALSE(storage(holed).is_exterior_ring(1));
          // What is written back is what was read.
          EXPECT_EQ(Operator_export_to_WKT::local()->execute(0, *holed, nullptr).find(")), (("),
                    std::string::npos);
        }
      }
    }
  }
  EXPECT_GT(disagreeing, 0) << "the grid no longer holds a ring whose area sign is wrong";
}

// Every reader stores a ring clockwise by the exact sign of the turn at its
// top, however close to flat the turn and whatever the coordinates'
// magnitude: on many of these triangles the rounded determinant at the top
// has the opposite sign, and a shortcut that trusts it there stores the
// ring the wrong way round. Each ring starts at two of its vertices.
TEST(Reader_ring_roles, rings_are_stored_clockwise_by_the_exact_turn_at_their_top)
{
  struct Family {
    const char* what;
    Point_2D a, b, c; // c is the top; a is moved by multiples of step
    double step;
  };
  const double u = std::ldexp(1.0, -53), tiny = std::ldexp(1.0, -540);
  const Family families[] = {
      {"near the origin", {0.5, 0.5}, {17.3, 17.3}, {24.00000000000005, 24.00000000000005}, u},
      {"far from the origin",
       {1e15 + 0.5, 1e15 + 0.5},
       {1e15 + 12, 1e15 + 12},
       {1e15 + 24, 1e15 + 24},
       0.125},
      // The first family scaled by 2^-540: the same turns, with products
      // in the subnormal range, where their rounding is absolute.
      {"products subnormal",
       {0.5 * tiny, 0.5 * tiny},
       {17.3 * tiny, 17.3 * tiny},
       {24.00000000000005 * tiny, 24.00000000000005 * tiny},
       u * tiny},
      {"differences that overflow", {-1.5e308, -1.5e308}, {0, 0}, {1.5e308, 1.5e308}, 1e292},
  };
  int rounded_sign_wrong = 0;
  for (const Family& f : families) {
    for (int i = -32; i <= 32; i += 2) {
      for (int j = -32; j <= 32; ++j) {
        const Point_2D a(f.a.x + i * f.step, f.a.y + j * f.step);
        // The top c turns from a, the vertex before it, to b.
        const int turn = Point_2D::orientation_robust(a, f.c, f.b);
        if (turn == 0)
          continue; // flat: the area decides
        const double rounded = (f.c.x - a.x) * (f.b.y - a.y) - (f.c.y - a.y) * (f.b.x - a.x);
        if (rounded * turn < 0)
          ++rounded_sign_wrong;
        for (const auto& reader : readers()) {
          SCOPED_TRACE(testing::Message()
                       << f.what << ", " << reader.first << " " << i << " " << j);
          for (const Ring& ring : {Ring{f.b, a, f.c}, Ring{a, f.c, f.b}}) {
            const auto read = reader.second({ring});
            const Multi_path_impl& stored = storage(read);
            ASSERT_EQ(stored.get_point_count(), 3);
            EXPECT_LT(
                Point_2D::orientation_robust(stored.get_xy(0), stored.get_xy(1), stored.get_xy(2)),
                0);
          }
        }
      }
    }
  }
  EXPECT_GT(rounded_sign_wrong, 0) << "the grid no longer holds a turn whose rounded sign is wrong";
}

// A reader finds a ring's top vertex in the same pass that looks for
// infinite coordinates, so its choice must stay the one the engine's own
// orientation test makes: with the top first, last or between, tied in y,
// repeated, beside NaN, and in rings too small or too flat to turn. A ring
// is stored as read, or reversed after its first vertex, exactly when that
// test says it runs against its role.
TEST(Reader_ring_roles, every_ring_is_oriented_as_the_engines_own_test_says)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Ring shell = {{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
  struct Case {
    const char* what;
    Ring ring;
    bool finite_only; // every reader takes it; otherwise the binary one alone
  };
  const std::vector<Case> cases = {
      // The vertex beside each top turns the other way from the ring, so a
      // turn taken anywhere but at the top gives the wrong role.
      {"top first", {{0, 9}, {-3, 0}, {4, 0}, {1, 5}}, true},
      {"top last", {{-3, 0}, {4, 0}, {1, 5}, {0, 9}}, true},
      {"top between", {{4, 0}, {1, 5}, {0, 9}, {-3, 0}}, true},
      {"top tied in y, greater x last", {{-3, 0}, {1, 5}, {4, 1}, {6, 5}}, true},
      {"top tied in y, greater x first", {{6, 5}, {-3, 0}, {1, 5}, {4, 1}}, true},
      {"top repeated across the start", {{2, 8}, {-1, 0}, {5, 0}, {2, 8}}, true},
      {"top repeated in the middle", {{-1, 0}, {2, 8}, {2, 8}, {5, 0}}, true},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, true},
      {"one point three times", {{3, 3}, {3, 3}, {3, 3}}, true},
      {"two vertices", {{0, 0}, {1, 5}}, true},
      {"NaN first", {{nan, nan}, {-3, 0}, {0, 9}, {4, 1}}, false},
      {"NaN y at the top", {{-3, 0}, {0, nan}, {0, 9}, {4, 1}}, false},
      {"NaN x beside the top", {{-3, 0}, {nan, 9}, {0, 9}, {4, 1}}, false},
      {"NaN last", {{-3, 0}, {0, 9}, {4, 1}, {nan, 2}}, false},
  };
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const Case& c : cases) {
    for (bool hole : {false, true}) {
      const std::vector<Ring> rings =
          hole ? std::vector<Ring>{shell, c.ring} : std::vector<Ring>{c.ring};
      const Ring& input = c.ring;
      const bool turn_needed = input.size() >= 3 && hole == Internal_utils::is_clockwise_ring(
                                                                static_cast<int>(input.size()),
                                                                [&](int i) { return input[i]; });
      Ring expected = input;
      if (turn_needed)
        std::reverse(expected.begin() + 1, expected.end());
      for (const auto& reader : readers()) {
        if (!c.finite_only && std::string(reader.first) != "WKB")
          continue;
        SCOPED_TRACE(testing::Message()
                     << c.what << (hole ? " as a hole" : "") << ", " << reader.first);
        const auto read = reader.second(rings);
        const Multi_path_impl& stored = storage(read);
        const int path = hole ? 1 : 0;
        ASSERT_EQ(stored.get_path_size(path), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
          const Point_2D p = stored.get_xy(stored.get_path_start(path) + static_cast<int>(i));
          EXPECT_TRUE(same(p.x, expected[i].x) && same(p.y, expected[i].y))
              << "vertex " << i << ": " << p.x << " " << p.y;
        }
      }
    }
  }
  // An infinite coordinate is refused wherever it lies, the top included,
  // and however few vertices the ring has.
  const std::vector<Ring> infinite = {
      {{inf, 9}, {-3, 0}, {4, 1}},  {{-3, 0}, {4, 1}, {0, inf}}, {{-3, 0}, {0, -inf}, {4, 1}},
      {{-3, 0}, {0, 9}, {-inf, 1}}, {{0, 0}, {inf, inf}},        {{nan, 0}, {1, inf}, {2, 2}},
  };
  for (const Ring& ring : infinite) {
    for (bool hole : {false, true}) {
      std::vector<char> bytes =
          wkb_of(hole ? std::vector<Ring>{shell, ring} : std::vector<Ring>{ring});
      Byte_buffer b(static_cast<int>(bytes.size()), bytes.data());
      EXPECT_THROW(Operator_import_from_WKB::local()->execute(0, Geom::enum_polygon, b, nullptr),
                   Wexo_ostrel::Common::Invalid_argument_exception)
          << ring[0].x << " " << ring[0].y << (hole ? " as a hole" : "");
    }
  }
}
