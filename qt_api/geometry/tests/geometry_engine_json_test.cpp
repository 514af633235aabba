// Public geometry values, and the JSON, type names and projection of the
// geometry engine.
#include "qt_api/envelope.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/point.h"
#include "qt_api/polyline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;

TEST(Geometry_values, empty_values_and_copies_that_do_not_share_changes)
{
  const Point empty;
  EXPECT_TRUE(empty.isEmpty());
  // Empty and null differ: an empty point still has its type, while a null geometry is what a
  // failed operation returns.
  EXPECT_FALSE(empty.isNull());
  // An unset coordinate reads as NaN, which equals nothing, itself included, so it has to be
  // tested with std::isnan.
  EXPECT_TRUE(std::isnan(empty.x()));
  EXPECT_EQ(empty.type(), GeometryType::Point);
  const Envelope none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none, Envelope()) << "two empty envelopes are one value";
  EXPECT_EQ(Envelope(Point(1, 2)).calculateArea2D(), 0.0) << "a point gives its degenerate envelope";

  Envelope a(0, 0, 10, 20, SpatialReference(3857));
  Envelope b = a;
  // Changing the copy must leave the source alone: b moves from 0 to 5 while a stays at 0.
  b.offset(5, 5);
  EXPECT_DOUBLE_EQ(a.xMin(), 0.0);
  EXPECT_DOUBLE_EQ(b.xMin(), 5.0);
  EXPECT_NE(a, b);
  // The corners are given in reverse, (10, 20) before (0, 0), and come out as 0, 0, 10, 20. The
  // equality below also shows that setCoords keeps the reference, because the same box in 4326
  // counts as different.
  b.setCoords(10, 20, 0, 0);
  EXPECT_EQ(a, b) << "corners are normalised";
  EXPECT_NE(a, Envelope(0, 0, 10, 20, SpatialReference(4326)));
  EXPECT_DOUBLE_EQ(a.width(), 10.0);
  EXPECT_DOUBLE_EQ(a.center().y(), 10.0);
  EXPECT_EQ(a.center().spatialReference().wkid(), 3857);
  // Clearing the copy must not empty a, just as moving it did not.
  b.clear();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_FALSE(a.isEmpty());

  Polyline line(SpatialReference(4326));
  line.startPath(Point(0, 0));
  line.lineTo(Point(3, 4));
  // A second startPath opens a new path and keeps the first, so two paths of two vertices give
  // four points.
  line.startPath(Point(10, 10));
  line.lineTo(Point(11, 10));
  EXPECT_EQ(line.type(), GeometryType::Polyline);
  EXPECT_EQ(line.pathCount(), 2);
  EXPECT_EQ(line.pointCount(), 4);
  // The box spans both paths: x runs from 0 to the 11 of the second path, y from 0 to its 10. It
  // takes over the reference of the line, although the points were added without one.
  const Envelope box = line.queryEnvelope();
  EXPECT_EQ(box, Envelope(0, 0, 11, 10, SpatialReference(4326)));
}

TEST(Geometry_engine, json_geometries_round_trip_with_their_reference)
{
  // The text names no type; the reader has to recognise an envelope by its members.
  const Geometry g = GeometryEngine::fromJsonToGeometry(
      QStringLiteral("{\"xmin\":1,\"ymin\":2,\"xmax\":3,\"ymax\":4,\"spatialReference\":{\"wkid\":4326}}"));
  ASSERT_EQ(g.type(), GeometryType::Envelope);
  EXPECT_EQ(g.spatialReference().wkid(), 4326);
  EXPECT_EQ(Envelope(g), Envelope(1, 2, 3, 4, SpatialReference(4326)));
  const QString json = GeometryEngine::geometryToJson(Point(5, 6, SpatialReference(3857)));
  const Geometry back = GeometryEngine::fromJsonToGeometry(json);
  // The type is checked before the value is turned into a Point, and the JSON is printed if it did
  // not read back as one.
  ASSERT_EQ(back.type(), GeometryType::Point) << json.toStdString();
  EXPECT_DOUBLE_EQ(Point(back).x(), 5.0);
  EXPECT_EQ(back.spatialReference().wkid(), 3857);
  // Text that cannot be read gives a null geometry, and a null geometry gives an empty string, so
  // neither direction throws.
  EXPECT_TRUE(GeometryEngine::fromJsonToGeometry(QStringLiteral("not json")).isNull());
  EXPECT_TRUE(GeometryEngine::geometryToJson(Geometry()).isEmpty());
}

TEST(Geometry_engine, loose_envelope_and_point_readers)
{
  // xmin is a number in quotes and must still read as 1.5. With ymin 2 and ymax taken as 0, the
  // normalised box runs from 0 to 2, which is why yMax is 2.
  const Envelope e = GeometryEngine::fromJsonToEnvelope(
      QStringLiteral("{\"xmin\":\"1.5\",\"ymin\":2,\"xmax\":3,\"spatialReference\":{\"wkid\":3857}}"));
  EXPECT_DOUBLE_EQ(e.xMin(), 1.5);
  EXPECT_DOUBLE_EQ(e.yMax(), 2.0) << "a missing ymax reads as 0, and the corners are normalised";
  EXPECT_EQ(e.spatialReference().wkid(), 3857);
  // One coordinate given as "NaN" empties the whole envelope, whereas a missing one counts as 0.
  EXPECT_TRUE(GeometryEngine::fromJsonToEnvelope(QStringLiteral("{\"xmin\":\"NaN\",\"ymin\":0,\"xmax\":1,\"ymax\":1}"))
                  .isEmpty());
  // The missing y reads as 0 and the point is not empty, unlike the one below whose x is "NaN".
  const Point p = GeometryEngine::fromJsonToPoint(QStringLiteral("{\"x\":7,\"spatialReference\":{\"wkid\":4326}}"));
  EXPECT_DOUBLE_EQ(p.x(), 7.0);
  EXPECT_DOUBLE_EQ(p.y(), 0.0);
  EXPECT_TRUE(p.spatialReference().isWGS84());
  EXPECT_TRUE(GeometryEngine::fromJsonToPoint(QStringLiteral("{\"x\":\"NaN\",\"y\":1}")).isEmpty());
}

TEST(Geometry_engine, geometry_type_names)
{
  // Each pair is checked both ways, so a name and its type have to stay in step in both
  // conversions.
  const std::pair<GeometryType, const char*> rows[] = {
      {GeometryType::Point, "wexoGeometryPoint"},       {GeometryType::Line, "wexoGeometryLine"},
      {GeometryType::Envelope, "wexoGeometryEnvelope"}, {GeometryType::MultiPoint, "wexoGeometryMultipoint"},
      {GeometryType::Polyline, "wexoGeometryPolyline"}, {GeometryType::Polygon, "wexoGeometryPolygon"},
  };
  for (const auto& [type, name] : rows) {
    EXPECT_EQ(GeometryEngine::toStringfromGeometryType(type), QLatin1String(name));
    EXPECT_EQ(GeometryEngine::toGeometryTypefromString(QLatin1String(name)), type);
  }
  // The general Geometry type has no name, and neither has a value outside the listed types; both
  // give an empty string.
  EXPECT_TRUE(GeometryEngine::toStringfromGeometryType(GeometryType::Geometry).isEmpty());
  EXPECT_TRUE(GeometryEngine::toStringfromGeometryType(static_cast<GeometryType>(9)).isEmpty());
  // Names are matched with their case. One that is not recognised gives GeometryType::Geometry, so
  // callers have to test for that value.
  EXPECT_EQ(GeometryEngine::toGeometryTypefromString(QStringLiteral("wexogeometrypoint")), GeometryType::Geometry);
}

// Expected values: cs2cs EPSG:4326 EPSG:3857 and EPSG:4326 EPSG:32632 (PROJ),
// input "50 10" and "-60 -179.5" (latitude first).
TEST(Geometry_engine, project_moves_geometries_between_references)
{
  // Longitude stands first here, the reverse of the cs2cs input quoted above.
  const struct {
    double lon, lat;
    int to;
    double x, y;
  } cases[] = {{10, 50, 3857, 1113194.907933, 6446275.841017},
               {-179.5, -60, 3857, -19981848.597393, -8399737.889818},
               {10, 50, 32632, 571666.447503, 5539109.815299}};
  // The target systems are in metres, so the tolerance of 1e-3 is one millimetre.
  for (const auto& c : cases) {
    const Geometry projected =
        GeometryEngine::project(Point(c.lon, c.lat, SpatialReference(4326)), SpatialReference(c.to));
    ASSERT_EQ(projected.type(), GeometryType::Point) << c.to;
    const Point p(projected);
    EXPECT_NEAR(p.x(), c.x, 1e-3) << c.to;
    EXPECT_NEAR(p.y(), c.y, 1e-3) << c.to;
    EXPECT_EQ(p.spatialReference().wkid(), c.to);
  }
  // A path keeps its vertices in order.
  Polyline line(SpatialReference(4326));
  line.startPath(Point(10, 50));
  line.lineTo(Point(-179.5, -60));
  // The two limits come from different vertices: the smallest x from the second, the largest y
  // from the first. Both vertices must therefore have been projected.
  const Envelope box = GeometryEngine::project(line, SpatialReference(3857)).queryEnvelope();
  EXPECT_NEAR(box.xMin(), -19981848.597393, 1e-3);
  EXPECT_NEAR(box.yMax(), 6446275.841017, 1e-3);

  // No reference on either side: no geometry, never an unprojected one.
  EXPECT_TRUE(GeometryEngine::project(Point(10, 50), SpatialReference(3857)).isNull());
  // The source has its reference here and the target has none, the reverse of the check above.
  EXPECT_TRUE(GeometryEngine::project(Point(10, 50, SpatialReference(4326)), SpatialReference()).isNull());
}
