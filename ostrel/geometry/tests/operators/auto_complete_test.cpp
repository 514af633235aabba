// The auto-complete operator: polygons closed off by polylines outside the
// existing polygons, and a failure in the first call that stays a failure.
#include "geometry/operators/operator_auto_complete.h"

#include "geometry/geometry_exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "../geos_handles.h"
#include "../polygon_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

using Path = std::vector<Point_2D>;

std::shared_ptr<Polyline> polyline(const std::vector<Path>& paths)
{
  auto g = std::make_shared<Polyline>();
  for (const Path& p : paths)
    g->add_path(p.data(), static_cast<int>(p.size()), true);
  return g;
}

std::shared_ptr<Geometry_cursor> cursor(std::vector<std::shared_ptr<Geom>> geometries)
{
  return std::make_shared<Simple_geometry_cursor>(std::move(geometries));
}

struct Face {
  double area;
  int rings;
  bool operator<(const Face& o) const { return area < o.area; }
};

std::vector<Face> complete(std::vector<std::shared_ptr<Geom>> polygons,
                           std::vector<std::shared_ptr<Geom>> lines)
{
  const auto c = Operator_auto_complete::local()->execute(
      cursor(std::move(polygons)), cursor(std::move(lines)), nullptr, nullptr);
  std::vector<Face> out;
  while (auto g = c->next())
    out.push_back({g->calculate_area_2D(), static_cast<const Polygon&>(*g).get_path_count()});
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<Polygon> square(double x0, double y0, double x1, double y1)
{
  return polygon({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}});
}

// Fails on its first next(); counts the calls.
class Failing_cursor final : public Geometry_cursor {
public:
  std::shared_ptr<Geom> next() override
  {
    ++calls;
    throw std::runtime_error("read failed");
  }
  int get_geometry_ID() override { return -1; }
  int calls = 0;
};

} // namespace

TEST(Operator_auto_complete, faces_closed_off_outside_the_polygons)
{
  const auto ring = polyline({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<Geom>> polygons, lines;
    std::vector<Face> faces;
  } cases[] = {
      {"no polyline", {square(0, 0, 1, 1)}, {square(5, 5, 6, 6)}, {}},
      {"a ring in empty space", {}, {ring}, {{100, 1}}},
      {"a ring around a polygon", {square(4, 4, 6, 6)}, {ring}, {{96, 2}}},
      {"a line that closes nothing", {}, {polyline({{{0, 0}, {5, 5}}})}, {}},
      // Two squares side by side with a gap; two lines across the gap close
      // off the gap between them and nothing else.
      {"lines across a gap",
       {square(0, 0, 4, 10), square(6, 0, 10, 10)},
       {polyline({{{3, 2}, {7, 2}}}), polyline({{{3, 8}, {7, 8}}})},
       {{12, 1}}},
      {"a ring inside a polygon",
       {square(0, 0, 10, 10)},
       {polyline({{{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}})},
       {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Face> got = complete(c.polygons, c.lines);
    ASSERT_EQ(got.size(), c.faces.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].area, c.faces[i].area, 1e-9);
      EXPECT_EQ(got[i].rings, c.faces[i].rings);
    }
  }
}

// The first call reads the inputs; when it fails, later calls report the
// same failure rather than answering from consumed inputs.
TEST(Operator_auto_complete, a_failed_first_call_is_not_rerun)
{
  auto failing = std::make_shared<Failing_cursor>();
  const auto c = Operator_auto_complete::local()->execute(cursor({}), failing, nullptr, nullptr);
  EXPECT_THROW(c->next(), std::runtime_error);
  EXPECT_THROW(c->next(), std::runtime_error);
  EXPECT_EQ(failing->calls, 1);
  EXPECT_EQ(c->get_geometry_ID(), -1);
}

#if GAVLIN_HAVE_GEOS
// Random segments on a small grid drawn against two squares: the faces must
// be those GEOS's polygonizer finds in the noded linework of the segments
// and the squares' rings, less the faces inside the squares, compared by
// their sorted areas.
TEST(Operator_auto_complete, random_lines_close_the_faces_geos_polygonizes)
{
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  const char* squares_text =
      "MULTIPOLYGON (((2 2, 2 5, 5 5, 5 2, 2 2)), ((7 6, 7 8, 9 8, 9 6, 7 6)))";
  Geos_geometry squares{geos.h, GEOSWKTReader_read_r(geos.h, reader, squares_text)};
  const auto ours_squares = [] {
    return std::vector<std::shared_ptr<Geom>>{square(2, 2, 5, 5), square(7, 6, 9, 8)};
  };
  std::mt19937 rng(47);
  std::uniform_int_distribution<int> coordinate(0, 10), count(3, 7);
  int with_faces = 0;
  for (int k = 0; k < 60; ++k) {
    std::vector<std::shared_ptr<Geom>> lines;
    std::string text = "MULTILINESTRING ((2 2, 2 5, 5 5, 5 2, 2 2), (7 6, 7 8, 9 8, 9 6, 7 6)";
    for (int i = 0, n = count(rng); i < n; ++i) {
      const double x0 = coordinate(rng), y0 = coordinate(rng), x1 = coordinate(rng),
                   y1 = coordinate(rng);
      if (x0 == x1 && y0 == y1)
        continue;
      lines.push_back(polyline({{{x0, y0}, {x1, y1}}}));
      text += ", (" + std::to_string(x0) + " " + std::to_string(y0) + ", " + std::to_string(x1) +
              " " + std::to_string(y1) + ")";
    }
    text += ")";
    SCOPED_TRACE(text);
    Geos_geometry linework{geos.h, GEOSWKTReader_read_r(geos.h, reader, text.c_str())};
    Geos_geometry noded{geos.h, GEOSNode_r(geos.h, linework.g)};
    const GEOSGeometry* parts[] = {noded.g};
    Geos_geometry faces{geos.h, GEOSPolygonize_r(geos.h, parts, 1)};
    std::vector<double> expected;
    for (int i = 0, n = GEOSGetNumGeometries_r(geos.h, faces.g); i < n; ++i) {
      const GEOSGeometry* face = GEOSGetGeometryN_r(geos.h, faces.g, i);
      Geos_geometry inner{geos.h, GEOSPointOnSurface_r(geos.h, face)};
      if (GEOSIntersects_r(geos.h, inner.g, squares.g) == 1)
        continue;
      double area = 0;
      GEOSArea_r(geos.h, face, &area);
      expected.push_back(area);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<Face> got;
    ASSERT_NO_THROW(got = complete(ours_squares(), lines));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i].area, expected[i], 1e-9);
    with_faces += expected.empty() ? 0 : 1;
  }
  // Enough of the sets close something for the comparison to mean much.
  EXPECT_GT(with_faces, 10);
  GEOSWKTReader_destroy_r(geos.h, reader);
}
#endif
