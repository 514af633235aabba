// The value classes of the geometry engine: geodesic parameters and
// distance results (copies independent once one changes), proximity
// results.
#include "qt_api/geometry/geodesic_distance_result.h"
#include "qt_api/geometry/geodesic_ellipse_parameters.h"
#include "qt_api/geometry/geodesic_sector_parameters.h"
#include "qt_api/geometry/proximity_2d_result.h"
#include "qt_api/geometry/unit.h"
#include "qt_api/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

// Checks what the value classes report when new, after clear(), and after one of two copies
// changes. The ellipse and sector parameters differ in what clear() leaves behind, so each is
// tested separately. The copy tests change or clear one object and then read the other, which
// would show any state still shared between them.
TEST(Geodesic_parameters, defaults_emptiness_and_clear)
{
  GeodesicEllipseParameters ellipse;
  EXPECT_TRUE(ellipse.isEmpty());
  EXPECT_EQ(ellipse.geometryType(), GeometryType::Polygon);
  // ASSERT stops the test here on a null unit, since the next line dereferences it.
  ASSERT_NE(ellipse.unit(), nullptr);
  EXPECT_EQ(ellipse.unit()->wkid(), 9001);
  ellipse.setSemiAxis1Length(1000.0);
  EXPECT_FALSE(ellipse.isEmpty());
  // Set to a value before clear(), so that finding 5.0 afterwards shows it was kept.
  ellipse.setMaxSegmentLength(5.0);
  ellipse.clear();
  EXPECT_TRUE(ellipse.isEmpty());
  EXPECT_EQ(ellipse.unit()->wkid(), 9001) << "the unit stays";
  EXPECT_EQ(ellipse.maxSegmentLength(), 5.0) << "and the segment length";

  GeodesicSectorParameters sector;
  EXPECT_FALSE(sector.isEmpty()) << "a new sector has its meter unit";
  sector.setSectorAngle(90.0);
  sector.clear();
  EXPECT_TRUE(sector.isEmpty());
  // The reverse of the ellipse: here clear() drops the unit, and the sector counts as empty only
  // once that is gone. The angle survives without making it non-empty.
  EXPECT_EQ(sector.unit(), nullptr);
  EXPECT_EQ(sector.sectorAngle(), 90.0);
}

TEST(Geodesic_parameters, copies_and_the_callers_objects_stay_apart)
{
  const Point centre(10, 50, SpatialReference(4326));
  GeodesicEllipseParameters source;
  source.setCenter(centre);
  source.setAxisDirection(30.0);
  GeodesicEllipseParameters copy = source;
  copy.setAxisDirection(60.0);
  EXPECT_EQ(source.axisDirection(), 30.0);
  EXPECT_EQ(copy.axisDirection(), 60.0);
  ASSERT_NE(copy.unit(), nullptr);
  // Pointers are compared here and ids on the next line: two separate objects that describe the
  // same unit.
  EXPECT_NE(copy.unit(), source.unit()) << "a changed copy holds its own unit";
  EXPECT_EQ(copy.unit()->wkid(), source.unit()->wkid());

  // Clearing empties the parameters' centre only, not the caller's point
  // nor another copy's.
  GeodesicSectorParameters sector(centre, 1, 2, 3, 4, 5, 6, GeometryType::Polyline, nullptr);
  // Copied before the clear, so the checks on it show whether clearing reached through to shared
  // data.
  GeodesicSectorParameters kept = sector;
  sector.clear();
  EXPECT_TRUE(sector.center().isEmpty());
  EXPECT_FALSE(centre.isEmpty());
  EXPECT_FALSE(kept.center().isEmpty());
  EXPECT_EQ(kept.semiAxis1Length(), 1.0);
  ASSERT_NE(kept.unit(), nullptr) << "a null unit at construction is meters";
  EXPECT_EQ(kept.unit()->wkid(), 9001);

  // A unit given by the caller is held, not copied.
  LinearUnit feet(9002);
  // Only the pointer is held, so feet has to outlive the parameters; being declared first, it is
  // destroyed after them.
  GeodesicEllipseParameters in_feet(centre, 1, 1, 0, 1, GeometryType::Polygon, &feet);
  EXPECT_EQ(in_feet.unit(), &feet);
}

TEST(Geodesic_distance_result, empty_values_and_independent_clears)
{
  const GeodesicDistanceResult empty;
  EXPECT_TRUE(empty.isEmpty());
  // NaN is unequal to itself, so comparing with EXPECT_EQ could not pass.
  EXPECT_TRUE(std::isnan(empty.distance()));
  LinearUnit km(9036);
  GeodesicDistanceResult a(12.5, &km, 10.0, -170.0);
  EXPECT_FALSE(a.isEmpty());
  GeodesicDistanceResult b = a;
  b.clear();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_FALSE(a.isEmpty()) << "clearing one copy leaves the other";
  EXPECT_EQ(a.unit(), &km);
  // The two azimuths given are different, so a mix-up of the directions would show.
  EXPECT_EQ(a.azimuthFrom2To1(), -170.0);
}

TEST(Proximity_result, empty_and_referenced_results)
{
  const Proximity2DResult empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.vertexIndex(), -1);
  // An empty result has distance 0.0, not NaN as the geodesic one has, so the distance alone does
  // not tell it from a real hit; isEmpty() does.
  EXPECT_EQ(empty.distance(), 0.0);
  EXPECT_TRUE(empty.coordinate().isEmpty());
  // All four numbers differ, so swapped arguments would fail a check below.
  const Proximity2DResult r(Point(3, 4, SpatialReference(3857)), 2, 1.5);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_EQ(r.coordinate().spatialReference().wkid(), 3857);
  EXPECT_EQ(r.coordinate().x(), 3.0);
  EXPECT_EQ(r.coordinate().y(), 4.0);
  EXPECT_EQ(r.vertexIndex(), 2);
  EXPECT_EQ(r.distance(), 1.5);
}
