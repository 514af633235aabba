// Simplified polygons against GEOS (only built when GEOS is found): random
// self-crossing rings on an integer grid come back simple, covering the
// even-odd area that GEOS's linework repair gives the same rings. Rings with
// collinear overlapping edges are left out: the repair merges doubled edges
// where the even-odd rule cancels them. The OGC simplification must cover
// the same area; the feature rules accept rings that touch themselves.
#include "operator_simplify_local_helper.h"

#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "geos_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <string>

using namespace Wexo_ostrel::Geometry;

#if GAVLIN_HAVE_GEOS

namespace {

struct Grid_point {
  long x, y;
};

// Two edges on one line sharing more than a point.
bool has_collinear_overlap(const std::vector<Grid_point>& ring)
{
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const Grid_point a = ring[i], b = ring[(i + 1) % n], c = ring[j], d = ring[(j + 1) % n];
      const long dx = b.x - a.x, dy = b.y - a.y;
      if (dx * (c.y - a.y) - dy * (c.x - a.x) != 0 || dx * (d.y - a.y) - dy * (d.x - a.x) != 0)
        continue;
      // Positions along a-b, in units of its squared length.
      const long len = dx * dx + dy * dy;
      const long pc = (c.x - a.x) * dx + (c.y - a.y) * dy, pd = (d.x - a.x) * dx + (d.y - a.y) * dy;
      if (len == 0)
        continue;
      if (std::min(std::max(pc, pd), len) > std::max(std::min(pc, pd), 0L))
        return true;
    }
  return false;
}

}  // namespace

TEST(Simplify_geos, random_rings_become_valid_with_the_even_odd_area)
{
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  GEOSMakeValidParams* params = GEOSMakeValidParams_create_r(geos.h);
  GEOSMakeValidParams_setMethod_r(geos.h, params, GEOS_MAKE_VALID_LINEWORK);
  std::mt19937 rng(43);
  int tested = 0;
  std::uniform_int_distribution<int> coordinate(0, 6), count(4, 8);
  for (int k = 0; k < 150; ++k) {
    std::vector<Grid_point> ring;
    for (int i = 0, n = count(rng); i < n; ++i)
      ring.push_back({coordinate(rng), coordinate(rng)});
    if (has_collinear_overlap(ring))
      continue;
    auto polygon = std::make_shared<Polygon>();
    for (std::size_t i = 0; i < ring.size(); ++i) {
      if (i == 0)
        polygon->start_path(ring[i].x, ring[i].y);
      else
        polygon->line_to(ring[i].x, ring[i].y);
    }
    const std::string in = Operator_export_to_WKT::local()->execute(0, *polygon, nullptr);
    SCOPED_TRACE(in);
    Geos_geometry g{geos.h, GEOSWKTReader_read_r(geos.h, reader, in.c_str())};
    ASSERT_NE(g.g, nullptr);
    Geos_geometry repaired{geos.h, GEOSMakeValidWithParams_r(geos.h, g.g, params)};
    double expected = 0;
    GEOSArea_r(geos.h, repaired.g, &expected);

    std::shared_ptr<Geometry> out;
    ASSERT_NO_THROW(out = OperatorSimplifyLocalHelper::SimplifyAsFeature(polygon, nullptr, true, nullptr));
    const std::string text = Operator_export_to_WKT::local()->execute(0, *out, nullptr);
    SCOPED_TRACE(text);
    Geos_geometry result{geos.h, GEOSWKTReader_read_r(geos.h, reader, text.c_str())};
    ASSERT_NE(result.g, nullptr);
    double area = 0;
    GEOSArea_r(geos.h, result.g, &area);
    EXPECT_NEAR(area, expected, 1e-9);
    EXPECT_GE(OperatorSimplifyLocalHelper::is_simple_as_feature(*out, nullptr, true, nullptr, nullptr), 1);

    // The OGC simplification covers the same area.
    std::shared_ptr<Geometry> ogc;
    ASSERT_NO_THROW(ogc = Operator_simplify_OGC::local()->execute(polygon, nullptr, true, nullptr));
    const std::string ogc_text = Operator_export_to_WKT::local()->execute(0, *ogc, nullptr);
    SCOPED_TRACE(ogc_text);
    Geos_geometry ogc_result{geos.h, GEOSWKTReader_read_r(geos.h, reader, ogc_text.c_str())};
    ASSERT_NE(ogc_result.g, nullptr);
    double ogc_area = 0;
    GEOSArea_r(geos.h, ogc_result.g, &ogc_area);
    EXPECT_NEAR(ogc_area, expected, 1e-9);
    ++tested;
  }
  EXPECT_GT(tested, 50);
  GEOSMakeValidParams_destroy_r(geos.h, params);
  GEOSWKTReader_destroy_r(geos.h, reader);
}

#endif
