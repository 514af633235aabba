// Simplified polygons against GEOS (only built when GEOS is found): random
// self-crossing rings on an integer grid come back simple, covering the
// even-odd area that GEOS's linework repair gives the same rings. Rings with
// collinear overlapping edges are left out: the repair merges doubled edges
// where the even-odd rule cancels them. The OGC simplification must cover
// the same area; the feature rules accept rings that touch themselves.
#include "overlay/operator_simplify_local_helper.h"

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

// Simplifies one ring by the feature and the OGC rules and holds both
// results against GEOS: the even-odd area that GEOS's linework repair gives,
// the feature result simple by its own test, the OGC result valid for GEOS.
class Ring_check {
public:
  Ring_check()
      : reader_(GEOSWKTReader_create_r(geos_.h)), params_(GEOSMakeValidParams_create_r(geos_.h))
  {
    GEOSMakeValidParams_setMethod_r(geos_.h, params_, GEOS_MAKE_VALID_LINEWORK);
  }
  ~Ring_check()
  {
    GEOSMakeValidParams_destroy_r(geos_.h, params_);
    GEOSWKTReader_destroy_r(geos_.h, reader_);
  }
  Ring_check(const Ring_check&) = delete;
  Ring_check& operator=(const Ring_check&) = delete;

  void check(const std::vector<Grid_point>& ring)
  {
    auto polygon = std::make_shared<Polygon>();
    for (std::size_t i = 0; i < ring.size(); ++i) {
      if (i == 0)
        polygon->start_path(ring[i].x, ring[i].y);
      else
        polygon->line_to(ring[i].x, ring[i].y);
    }
    const std::string in = Operator_export_to_WKT::local()->execute(0, *polygon, nullptr);
    SCOPED_TRACE(in);
    Geos_geometry g{geos_.h, read(in)};
    ASSERT_NE(g.g, nullptr);
    Geos_geometry repaired{geos_.h, GEOSMakeValidWithParams_r(geos_.h, g.g, params_)};
    double expected = 0;
    GEOSArea_r(geos_.h, repaired.g, &expected);

    std::shared_ptr<Geometry> out;
    ASSERT_NO_THROW(
        out = OperatorSimplifyLocalHelper::SimplifyAsFeature(polygon, nullptr, true, nullptr));
    const std::string text = Operator_export_to_WKT::local()->execute(0, *out, nullptr);
    SCOPED_TRACE(text);
    Geos_geometry result{geos_.h, read(text)};
    ASSERT_NE(result.g, nullptr);
    double area = 0;
    GEOSArea_r(geos_.h, result.g, &area);
    EXPECT_NEAR(area, expected, 1e-9);
    EXPECT_GE(
        OperatorSimplifyLocalHelper::is_simple_as_feature(*out, nullptr, true, nullptr, nullptr),
        1);

    // The OGC simplification covers the same area, and GEOS takes it as
    // valid: no ring touches itself, a hole meets its shell in points only.
    std::shared_ptr<Geometry> ogc;
    ASSERT_NO_THROW(ogc = Operator_simplify_OGC::local()->execute(polygon, nullptr, true, nullptr));
    const std::string ogc_text = Operator_export_to_WKT::local()->execute(0, *ogc, nullptr);
    SCOPED_TRACE(ogc_text);
    Geos_geometry ogc_result{geos_.h, read(ogc_text)};
    ASSERT_NE(ogc_result.g, nullptr);
    double ogc_area = 0;
    GEOSArea_r(geos_.h, ogc_result.g, &ogc_area);
    EXPECT_NEAR(ogc_area, expected, 1e-9);
    EXPECT_EQ(GEOSisValid_r(geos_.h, ogc_result.g), 1) << why_invalid(ogc_result.g);
    EXPECT_EQ(Operator_simplify_OGC::local()->is_simple(*ogc, nullptr, true, nullptr, nullptr),
              true);
  }

private:
  GEOSGeometry* read(const std::string& text)
  {
    return GEOSWKTReader_read_r(geos_.h, reader_, text.c_str());
  }
  std::string why_invalid(const GEOSGeometry* g)
  {
    char* reason = GEOSisValidReason_r(geos_.h, g);
    std::string out = reason != nullptr ? reason : "";
    GEOSFree_r(geos_.h, reason);
    return out;
  }

  Geos_context geos_;
  GEOSWKTReader* reader_;
  GEOSMakeValidParams* params_;
};

} // namespace

TEST(Simplify_geos, known_rings_become_valid_with_the_even_odd_area)
{
  // Rings whose faces come out of the graph as one ring through a point
  // twice: the OGC result must cut them there.
  const std::vector<std::vector<Grid_point>> rings = {
      // Lobes meeting at (3.2 3.4), which is no input vertex.
      {{3, 4}, {3, 3}, {4, 5}, {2, 6}, {0, 2}, {4, 3}, {5, 6}, {4, 1}},
      // A bow tie: two lobes at a crossing.
      {{0, 0}, {4, 4}, {4, 0}, {0, 4}},
      // A shell that folds back round a hole touching it at (2 2).
      {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 2}, {3, 1}, {1, 1}, {2, 2}},
  };
  Ring_check check;
  for (const auto& ring : rings)
    check.check(ring);
}

TEST(Simplify_geos, random_rings_become_valid_with_the_even_odd_area)
{
  Ring_check check;
  int tested = 0;
  for (unsigned seed : {43u, 44u, 45u, 46u}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coordinate(0, 6), count(4, 8);
    for (int k = 0; k < 150; ++k) {
      std::vector<Grid_point> ring;
      for (int i = 0, n = count(rng); i < n; ++i)
        ring.push_back({coordinate(rng), coordinate(rng)});
      if (has_collinear_overlap(ring))
        continue;
      check.check(ring);
      ++tested;
    }
  }
  EXPECT_GT(tested, 200);
}

#endif
