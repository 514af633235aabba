// The geodesic operations of the public geometry engine against
// GeographicLib's Planimeter and GeodSolve (tests/data/geodesic_cases.txt,
// made by make_geodesic_cases.py beside it), their units, and the messages
// of each failure.
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/multi_path.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/geometry/unit.h"
#include "test_data_dir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Gavlin;

namespace {

// Made on first use: a spatial reference at namespace scope would be built
// before the projection engine's own statics.
const SpatialReference& wgs84()
{
  // Every caller shares this one object, so the returned reference stays valid until the program
  // ends.
  static const SpatialReference sr(4326);
  return sr;
}

QList<Point> points_of(const QString& text)
{
  QList<Point> points;
  for (const QString& pair : text.split(QLatin1Char(','))) {
    const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
    points.append(Point(xy[0].toDouble(), xy[1].toDouble(), wgs84()));
  }
  return points;
}

// Kind must offer startPath, lineTo and closePathWithLine, even for a call that passes close as
// false, because the test on close runs at run time and both branches are compiled. The list must
// not be empty, since first() is taken unchecked. The result is in wgs84() whatever reference the
// points carry.
template <class Kind>
Kind path_of(const QList<Point>& points, bool close)
{
  Kind k(wgs84());
  k.startPath(points.first().x(), points.first().y());
  // Vertex 0 already went into startPath, so the loop begins at 1.
  for (int i = 1; i < points.size(); ++i)
    k.lineTo(points[i].x(), points[i].y());
  if (close)
    k.closePathWithLine();
  return k;
}

// Reads the whole file on each call and keeps the lines whose first field equals kind. That field
// is cut off, so a line "length;A;B" comes back as {A, B} and row[0] is the first field after the
// kind.
QList<QStringList> rows_of(const char* kind)
{
  QFile file(QStringLiteral(GAVLIN_GEOMETRY_TEST_DATA "/geodesic_cases.txt"));
  // The ASSERT macros return without a value, so they cannot stand in a function that returns a
  // list; EXPECT records the failure and goes on.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QList<QStringList> rows;
  while (!file.atEnd()) {
    const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(';'));
    if (f.value(0) == QLatin1String(kind))
      rows.append(f.mid(1));
  }
  // Without this check a missing or misspelt kind would give no rows, and the loops of the tests
  // would pass without comparing anything.
  EXPECT_FALSE(rows.isEmpty()) << kind;
  return rows;
}

// Brings an angle into the range above -180 up to and including 180, so that a difference of
// nearly a full turn counts as nearly none: 359.5 becomes -0.5. std::fmod keeps the sign of its
// argument, which is why both ends need a correction: -190 stays -190 and then becomes 170.
double wrapped_degrees(double d)
{
  d = std::fmod(d, 360.0);
  if (d > 180.0)
    d -= 360.0;
  if (d <= -180.0)
    d += 360.0;
  return d;
}

class Geometry_engine_geodesic : public ::testing::Test {
protected:
  // The error text outlives the call that set it, so a message left by an earlier test would
  // otherwise reach the checks for an empty text.
  void SetUp() override { GeometryEngine::clearError(); }
};

} // namespace

TEST_F(Geometry_engine_geodesic, lengths_and_areas_match_planimeter)
{
  LinearUnit kilometres(9036);
  for (const QStringList& row : rows_of("length")) {
    const Polyline line = path_of<Polyline>(points_of(row[0]), false);
    const double expected = row[1].toDouble();
    EXPECT_NEAR(GeometryEngine::geodesicLength(line, nullptr), expected, expected * 1e-9) << row[0].toStdString();
    // The tolerance is the same relative 1e-9 as above: the expected value shrinks by 1000, and so
    // does the allowance.
    EXPECT_NEAR(GeometryEngine::geodesicLength(line, &kilometres), expected / 1000.0, expected * 1e-12);
  }
  for (const QStringList& row : rows_of("area")) {
    const Polygon ring = path_of<Polygon>(points_of(row[0]), true);
    const double expected = row[1].toDouble();
    // Only the size of the area is compared, so a sign that depends on the direction of the ring
    // does not matter.
    EXPECT_NEAR(std::fabs(GeometryEngine::geodesicArea(ring, nullptr)), expected, expected * 1e-7)
        << row[0].toStdString();
  }
  // A successful call does not wipe the text, so a message set by any row above would still be
  // here.
  EXPECT_TRUE(GeometryEngine::error().isEmpty()) << GeometryEngine::error().toStdString();
}

TEST_F(Geometry_engine_geodesic, areas_come_in_the_units_asked_for)
{
  // A square kilometre or so in California, in state plane feet (US survey).
  const SpatialReference feet(2227);
  // Each side is 3280 feet, and 3280 * 1200 / 3937 is about 999.75 m, so the area in the plane is
  // about 999,492 square metres. The lower bound of 0.9e6 at the end leaves room for the
  // difference between plane and spheroid.
  Polygon ring(feet);
  ring.startPath(6000000, 2000000);
  ring.lineTo(6000000, 2003280);
  ring.lineTo(6003280, 2003280);
  ring.lineTo(6003280, 2000000);
  ring.closePathWithLine();
  AreaUnit square_meters(109404);
  const double m2 = std::fabs(GeometryEngine::geodesicArea(ring, &square_meters));
  const double ft2 = std::fabs(GeometryEngine::geodesicArea(ring, nullptr));
  // The factor is metres per foot, about 0.3048006. An area therefore needs it squared, which
  // makes the number of square feet about 10.76 times the number of square metres.
  const double foot = feet.unit()->unitToBaseFactor();
  EXPECT_NEAR(foot, 1200.0 / 3937.0, 1e-15);
  EXPECT_NEAR(ft2, m2 / (foot * foot), m2 * 1e-12) << "square feet of the coordinate system without a unit";
  EXPECT_GT(m2, 0.9e6);
}

TEST_F(Geometry_engine_geodesic, moved_points_and_distances_match_geodsolve)
{
  for (const QStringList& row : rows_of("direct")) {
    const QList<Point> start = points_of(row[0]);
    // The row holds the azimuth before the distance, while the call takes the distance first,
    // hence row[2] before row[1].
    const QList<Point> moved = GeometryEngine::geodesicMovePoints(start, row[2].toDouble(), row[1].toDouble(), nullptr);
    // This has to stop the test, because first() below needs an element.
    ASSERT_EQ(moved.size(), 1);
    const Point expected = points_of(row[3]).first();
    // 1e-9 degrees is at most 0.1 mm: the engine's direct solution agrees
    // with GeographicLib to about 1e-12 of the distance.
    EXPECT_NEAR(wrapped_degrees(moved.first().x() - expected.x()), 0.0, 1e-9) << row.join(';').toStdString();
    EXPECT_NEAR(moved.first().y(), expected.y(), 1e-9) << row.join(';').toStdString();
  }
  for (const QStringList& row : rows_of("inverse")) {
    const Point p1 = points_of(row[0]).first(), p2 = points_of(row[1]).first();
    // The azimuths are compared through wrapped_degrees, so it does not matter whether a direction
    // is given as -150 or 210. The fixed 1e-6 in the distance check keeps the tolerance above zero
    // when the expected distance is 0.
    const GeodesicDistanceResult r = GeometryEngine::geodesicDistanceBetweenPoints(p1, p2, nullptr);
    // Within 5e-12 of the distance (41 micrometres over 14,000 km).
    EXPECT_NEAR(r.distance(), row[2].toDouble(), 5e-12 * row[2].toDouble() + 1e-6) << row.join(';').toStdString();
    EXPECT_NEAR(wrapped_degrees(r.azimuthFrom1To2() - row[3].toDouble()), 0.0, 1e-9);
    // The file gives the azimuth at the second point in the direction of travel. Looking back to
    // the first point is the opposite direction, so 180 is added: 30 in the file means 210 here.
    EXPECT_NEAR(wrapped_degrees(r.azimuthFrom2To1() - (row[4].toDouble() + 180.0)), 0.0, 1e-9);
    // With no unit asked for, the distance is in metres and the result names no unit.
    EXPECT_EQ(r.unit(), nullptr);
  }
  // In another unit, held but not owned by the result; z is not kept.
  LinearUnit kilometres(9036);
  const Point a(10, 50, wgs84()), b(11, 50, wgs84());
  const double meters = GeometryEngine::geodesicDistanceBetweenPoints(a, b, nullptr).distance();
  const GeodesicDistanceResult in_km = GeometryEngine::geodesicDistanceBetweenPoints(a, b, &kilometres);
  EXPECT_NEAR(in_km.distance(), meters / 1000.0, 1e-9);
  // The comparison is by address, so a caller's unit has to outlive the result. Here kilometres is
  // declared before in_km and is destroyed after it.
  EXPECT_EQ(in_km.unit(), &kilometres);
  // A distance of 0 must still give one point at the same place, whatever the azimuth.
  const QList<Point> same = GeometryEngine::geodesicMovePoints({Point(10, 50, 7, wgs84())}, 0.0, 30.0, nullptr);
  ASSERT_EQ(same.size(), 1);
  EXPECT_NEAR(same.first().x(), 10.0, 1e-12);
  EXPECT_FALSE(same.first().hasZ());
}

TEST_F(Geometry_engine_geodesic, failures_give_their_result_and_message)
{
  LinearUnit meters(9001);
  AngularUnit degrees(9102);
  AreaUnit square_meters(109404);
  // A sound line with a reference, so that the densify rows can fail only through their unit or
  // their segment length.
  const Polyline line = path_of<Polyline>({Point(0, 0, wgs84()), Point(1, 1, wgs84())}, false);
  // Each lambda returns true when the operation gave its failure result: -1 for a measure, a null
  // geometry, or an empty list or result. Those that capture do so by reference, so the units and
  // the line must be declared before the table. The messages are compared whole, including the
  // method name that some begin with.
  const struct {
    const char* what;
    std::function<bool()> failed;
    const char* message;
  } rows[] = {
      {"length of nothing", [] { return GeometryEngine::geodesicLength(Polyline(wgs84()), nullptr) == -1.0; },
       "Input geometries cannot be empty."},
      {"area of nothing", [] { return GeometryEngine::geodesicArea(Polygon(wgs84()), nullptr) == -1.0; },
       "The input geometry cannot be empty."},
      {"length without reference",
       [] {
         // Two vertices make the line non-empty, so the missing reference is what stops the call
         // and not the check for an empty geometry.
         Polyline bare;
         bare.startPath(0, 0);
         bare.lineTo(1, 1);
         return GeometryEngine::geodesicLength(bare, nullptr) == -1.0;
       },
       "geodesicLengthSpatial Reference cannot be empty"},
      {"densify in degrees without unit",
       [&] { return GeometryEngine::geodesicDensifyGeometry(line, 1000.0, nullptr).isNull(); },
       "Unable to determine the unit for maxSegmentLength."},
      {"densify in an angular unit",
       [&] { return GeometryEngine::geodesicDensifyGeometry(line, 1000.0, &degrees).isNull(); },
       "unit for maxSegmentLength has to be a LinearUnit."},
      {"densify by 0", [&] { return GeometryEngine::geodesicDensifyGeometry(line, 0.0, &meters).isNull(); },
       "maxSegmentLength cannot be negative."},
      {"move by an angular distance",
       [&] { return GeometryEngine::geodesicMovePoints({Point(0, 0, wgs84())}, 1.0, 0.0, &degrees).isEmpty(); },
       "Distance must be specified in Linear Units."},
      {"move nothing", [] { return GeometryEngine::geodesicMovePoints({}, 1.0, 0.0, nullptr).isEmpty(); },
       "geodesicMovePoints:Input geometries cannot be empty."},
      {"distance across references",
       [] {
         // The coordinates are equal, so only the references differ.
         return GeometryEngine::geodesicDistanceBetweenPoints(Point(0, 0, wgs84()), Point(0, 0, SpatialReference(3857)),
                                                              nullptr)
             .isEmpty();
       },
       "geodesicDistanceBetweenPoints:Input geometries contain a different spatial reference."},
      {"distance in an area unit",
       [&] {
         return GeometryEngine::geodesicDistanceBetweenPoints(Point(0, 0, wgs84()), Point(1, 1, wgs84()),
                                                              &square_meters)
             .isEmpty();
       },
       "Unit for return distance should be in Linear units."},
      {"distance of an empty point",
       [] { return GeometryEngine::geodesicDistanceBetweenPoints(Point(), Point(1, 1, wgs84()), nullptr).isEmpty(); },
       "Input points cannot be empty."},
      {"ellipse of nothing", [] { return GeometryEngine::createGeodesicEllipse(GeodesicEllipseParameters()).isNull(); },
       "Input parameters cannot be empty."},
      {"ellipse as a point",
       [] {
         return GeometryEngine::createGeodesicEllipse(
                    GeodesicEllipseParameters(Point(0, 0, wgs84()), 1000, 500, 0, 10, GeometryType::Point, nullptr))
             .isNull();
       },
       "Output geometry type must be polygon, polyline or multipoint"},
      {"ellipse in an angular unit",
       [] {
         // The C++ type alone would let this unit through. The row passes only if the engine looks
         // at what the id 9102 denotes, the same id that AngularUnit takes above.
         LinearUnit degree(9102); // made for a linear slot, yet an angle
         GeodesicEllipseParameters p(Point(0, 0, wgs84()), 1000, 500, 0, 10, GeometryType::Polygon, nullptr);
         p.setUnit(&degree);
         return GeometryEngine::createGeodesicEllipse(p).isNull();
       },
       "Unit for axis length should be in Linear units."},
      {"ellipse without a segment length",
       [] {
         // Centre and first semi-axis are set, so the segment length is what is wanting. Its
         // default draws the same message as a segment length of 0 does in densify.
         GeodesicEllipseParameters p;
         p.setCenter(Point(0, 0, wgs84()));
         p.setSemiAxis1Length(1000);
         return GeometryEngine::createGeodesicEllipse(p).isNull();
       },
       "maxSegmentLength cannot be negative."},
      {"sector without a centre reference",
       [] {
         // The centre has coordinates but no reference. An empty centre would not do here, since
         // for an ellipse that gives no message at all.
         return GeometryEngine::createGeodesicSector(
                    GeodesicSectorParameters(Point(0, 0), 1000, 500, 0, 0, 90, 10, GeometryType::Polygon, nullptr))
             .isNull();
       },
       "createGeodesicSectorSpatial Reference cannot be empty"},
  };
  for (const auto& row : rows) {
    // Cleared before each row, so that a row which sets no message cannot pass on the text of the
    // one before.
    GeometryEngine::clearError();
    EXPECT_TRUE(row.failed()) << row.what;
    EXPECT_EQ(GeometryEngine::error(true), QLatin1String(row.message)) << row.what;
  }
  // An empty centre gives nothing and leaves the text as it was.
  GeometryEngine::geodesicLength(Polyline(wgs84()), nullptr);
  // The failed call just above put a known text in place, so the last check can tell a text left
  // alone from one cleared or replaced. Axis and segment length are valid, which leaves the empty
  // centre as the only cause.
  GeodesicEllipseParameters no_centre;
  no_centre.setSemiAxis1Length(1000);
  no_centre.setMaxSegmentLength(10);
  EXPECT_TRUE(GeometryEngine::createGeodesicEllipse(no_centre).isNull());
  EXPECT_EQ(GeometryEngine::error(), QLatin1String("Input geometries cannot be empty."));
}

TEST_F(Geometry_engine_geodesic, ellipses_and_sectors)
{
  LinearUnit kilometres(9036);
  const Point centre(10, 50, wgs84());
  // Semi-axis 2 of 0 (and the NaN default) make a circle: every vertex one
  // radius from the centre.
  for (double second : {0.0, std::nan("")}) {
    const GeodesicEllipseParameters p(centre, 20, second, 0, 1, GeometryType::Polygon, &kilometres);
    const Geometry circle = GeometryEngine::createGeodesicEllipse(p);
    ASSERT_EQ(circle.type(), GeometryType::Polygon);
    const MultiPath ring(circle);
    // A circle of 20 km radius is about 125.7 km round, so segments of at most 1 km need well over
    // 60 vertices. A coarse ring would fail here before its vertices are measured.
    ASSERT_GT(ring.pointCount(), 60);
    // Every seventh vertex is enough of a sample. Both sides are in kilometres, so the tolerance
    // of 1e-6 is one millimetre.
    for (int i = 0; i < ring.pointCount(); i += 7)
      EXPECT_NEAR(GeometryEngine::geodesicDistanceBetweenPoints(centre, ring.point(i), &kilometres).distance(), 20.0,
                  1e-6);
  }
  const GeodesicEllipseParameters as_points(centre, 20, 10, 45, 1, GeometryType::MultiPoint, &kilometres);
  EXPECT_EQ(GeometryEngine::createGeodesicEllipse(as_points).type(), GeometryType::MultiPoint);
  // A sector angle past a full turn is a full turn.
  const auto sector = [&](double angle) {
    return GeometryEngine::createGeodesicSector(
        GeodesicSectorParameters(centre, 20, 10, 0, 30, angle, 1, GeometryType::Polygon, &kilometres));
  };
  EXPECT_NEAR(sector(400).calculateArea2D(), sector(360).calculateArea2D(), 1e-12);
  // A sector narrower than 180 degrees at the centre covers less than half of an ellipse whatever
  // its starting direction, so this bound does not depend on the axes or on the 30 degrees.
  EXPECT_LT(sector(90).calculateArea2D(), sector(360).calculateArea2D() / 2.0);
  EXPECT_TRUE(GeometryEngine::error().isEmpty()) << GeometryEngine::error().toStdString();
}

TEST_F(Geometry_engine_geodesic, core_failures_become_the_failure_result_and_a_message)
{
  // A local reference has no spheroid: the core refuses to measure on it.
  LinearUnit meters(9001);
  const SpatialReference local(&meters);
  // With an empty reference the calls would end at the engine's own check for one and never reach
  // the core, so the test stops here if the reference is empty.
  ASSERT_FALSE(local.isEmpty());
  Polyline line(local);
  line.startPath(0, 0);
  line.lineTo(100, 100);
  Polygon ring(local);
  ring.startPath(0, 0);
  ring.lineTo(0, 100);
  ring.lineTo(100, 100);
  ring.closePathWithLine();
  // This table has no messages: the test asks only that some text was set, not which.
  const struct {
    const char* what;
    std::function<bool()> failed;
  } rows[] = {
      {"length", [&] { return GeometryEngine::geodesicLength(line, nullptr) == -1.0; }},
      {"area", [&] { return GeometryEngine::geodesicArea(ring, nullptr) == -1.0; }},
      {"move", [&] { return GeometryEngine::geodesicMovePoints({Point(1, 1, local)}, 10.0, 0.0, nullptr).isEmpty(); }},
      {"distance",
       [&] {
         return GeometryEngine::geodesicDistanceBetweenPoints(Point(1, 1, local), Point(2, 2, local), nullptr)
             .isEmpty();
       }},
      {"densify", [&] { return GeometryEngine::geodesicDensifyGeometry(line, 10.0, &meters).isNull(); }},
  };
  for (const auto& row : rows) {
    GeometryEngine::clearError();
    EXPECT_TRUE(row.failed()) << row.what;
    // Turning the label into a std::string compares the characters; two plain char pointers would
    // be compared by address.
    if (std::string(row.what) != "densify") { // densify fails quietly, as it always has
      EXPECT_FALSE(GeometryEngine::error(true).isEmpty()) << row.what;
    }
  }
}
