// The planar operations of the public geometry engine: the error text, the
// failure of each operation with its message, the neutral cases, and the
// results on integer-grid polygon pairs against GEOS (tests/data/
// engine_cases.csv, made by make_engine_cases.c beside it).

#include <gtest/gtest.h>

#include "geometry_engine_planar_fixture.h"
#include "qt_api/internal/point_projection.h"
#include "test_data_dir.h"

using namespace Gavlin;

namespace {

Polyline segment_line(double x0, double y0, double x1, double y1, const SpatialReference& sr = web())
{
  Polyline line(sr);
  line.startPath(x0, y0);
  line.lineTo(x1, y1);
  return line;
}

// "POLYGON ((x y, x y, ...))" of the fixture, one ring.
Polygon polygon_of(const QString& wkt)
{
  // The text wanted lies between the two double brackets. In "POLYGON ((0 0, 1 0, 1 1, 0 0))" open
  // is 8 and close is 28, so mid takes 18 characters from position 10.
  const int open = wkt.indexOf(QLatin1String("((")), close = wkt.indexOf(QLatin1String("))"));
  const QStringList pairs = wkt.mid(open + 2, close - open - 2).split(QLatin1Char(','));
  Polygon p(web());
  // WKT repeats the first vertex at the end. Four pairs therefore give three vertices, and
  // closePathWithLine draws the last edge.
  for (int i = 0; i + 1 < pairs.size(); ++i) { // the closing vertex is implied
    const QStringList xy = pairs[i].trimmed().split(QLatin1Char(' '));
    if (i == 0)
      p.startPath(xy[0].toDouble(), xy[1].toDouble());
    else
      p.lineTo(xy[0].toDouble(), xy[1].toDouble());
  }
  p.closePathWithLine();
  return p;
}

class Geometry_engine_planar : public ::testing::Test {
protected:
  // The text is shared by all calls of the engine and survives success, so each test has to start
  // by emptying it.
  void SetUp() override { GeometryEngine::clearError(); }
};

} // namespace

TEST_F(Geometry_engine_planar, error_text_is_kept_until_read_with_the_flag_or_cleared)
{
  // An empty list is the simplest way to set a known message.
  EXPECT_TRUE(GeometryEngine::join({}).isNull());
  const QString message = QStringLiteral("join:Input geometries cannot be empty.");
  EXPECT_EQ(GeometryEngine::error(false), message);
  EXPECT_EQ(GeometryEngine::error(), message) << "reading without the flag keeps the text";
  // The squares end at x = 1 and begin at x = 3, so the distance is 2. What matters is that the
  // call succeeds while a message is waiting.
  EXPECT_GT(GeometryEngine::distance(square(0, 0, 1), square(3, 0, 1)), 1.9);
  EXPECT_EQ(GeometryEngine::error(true), message) << "a successful call leaves the text";
  // The read with the flag just above returned the text and then dropped it, so a second read
  // finds nothing.
  EXPECT_TRUE(GeometryEngine::error(true).isEmpty());
  // Sets the message once more, so that clearError has something to remove.
  GeometryEngine::join({});
  GeometryEngine::clearError();
  EXPECT_TRUE(GeometryEngine::error().isEmpty());
}

TEST_F(Geometry_engine_planar, failures_give_their_result_and_message)
{
  const Polygon a = square(0, 0, 10);
  // A square of one degree, a valid shape in its own reference, so that the rows using it can fail
  // only through the difference of references.
  const Polygon in_wgs84 = square(0, 0, 1, SpatialReference(4326));
  // The empty reference has to be passed explicitly, because square() falls back on web().
  const Polygon no_reference = square(0, 0, 10, SpatialReference());
  LinearUnit meters(9001);
  MultiPoint points(web());
  points.add(Point(1, 1, web()));
  // For some operations the failure result is also an ordinary answer: contains returns false in
  // both cases. The message is then the only thing that tells a failure from a plain no, so each
  // row checks both.
  const struct {
    const char* what;
    std::function<bool()> failed; // the operation's failure result came back
    const char* message;
  } rows[] = {
      {"join of nothing", [] { return GeometryEngine::join({}).isNull(); }, "join:Input geometries cannot be empty."},
      {"difference across references", [&] { return GeometryEngine::difference(in_wgs84, a).isNull(); },
       "difference:Input geometries contain a different spatial reference."},
      {"contains without reference", [&] { return !GeometryEngine::contains(no_reference, a); },
       "containsSpatial Reference cannot be empty"},
      {"distance to an empty geometry", [&] { return GeometryEngine::distance(a, Polygon(web())) == -1.0; },
       "Input geometries cannot be empty."},
      {"densify by 0", [&] { return GeometryEngine::densifyGeometry(a, 0.0).isNull(); },
       "maxSegmentLength cannot be negative."},
      {"densify by NaN",
       [&] { return GeometryEngine::densifyGeometry(a, std::numeric_limits<double>::quiet_NaN()).isNull(); },
       "maxSegmentLength cannot be negative."},
      {"densify nothing", [&] { return GeometryEngine::densifyGeometry(Polygon(web()), 1.0).isNull(); },
       "The input geometry cannot be empty."},
      {"JSON that is no JSON", [] { return GeometryEngine::fromJsonToGeometry(QStringLiteral("{x:")).isNull(); },
       "The Geometry JSON is invalid."},
      {"buffer in a unit without reference",
       [&] { return GeometryEngine::buffer(no_reference, 1.0, &meters).isEmpty(); },
       "Spatial Reference cannot be empty"},
      {"buffer in an angular unit",
       [&] {
         // The square is in a system measured in metres, so a distance in degrees cannot be
         // converted to its unit.
         AngularUnit degrees(9102);
         return GeometryEngine::buffer(a, 1.0, &degrees).isEmpty();
       },
       "The input unit and the spatial reference unit are not of the same unit type."},
      {"offset of points",
       [&] {
         // Offset does not answer this failure with an empty list: the input comes back unchanged,
         // in a list of one, and only the message shows that nothing was offset.
         const QList<Geometry> out = GeometryEngine::offset(QList<Geometry>{points}, nullptr, 2.0);
         return out.size() == 1 && out.first() == Geometry(points);
       },
       "Failed to create offset geometries. Point and Multipoint geometries are not supported."},
      {"intersect with an empty geometry", [&] { return GeometryEngine::intersect(a, Polygon(web())).isNull(); },
       "Input geometries cannot be empty."},
      {"simplify nothing", [] { return GeometryEngine::simplify(Polygon(web())).isNull(); },
       "Input geometries cannot be empty."},
      {"nearest vertex across references",
       [&] { return GeometryEngine::nearestVertex(a, Point(1, 1, SpatialReference(4326))).isEmpty(); },
       "nearestVertex:Input geometries contain a different spatial reference."},
      {"project without reference", [&] { return GeometryEngine::project(no_reference, web()).isNull(); },
       "Spatial Reference cannot be empty"},
      {"clip across references",
       [&] { return GeometryEngine::clip(a, Envelope(0, 0, 1, 1, SpatialReference(4326))).isNull(); },
       "clip:Input geometries contain a different spatial reference."},
  };
  for (const auto& row : rows) {
    // Keeps the message of one row from standing in for a message that the next one fails to set.
    GeometryEngine::clearError();
    EXPECT_TRUE(row.failed()) << row.what;
    EXPECT_EQ(GeometryEngine::error(true), QLatin1String(row.message)) << row.what;
  }
}

TEST_F(Geometry_engine_planar, neutral_and_unit_cases)
{
  const Polygon a = square(0, 0, 10);
  // An empty clip rectangle hands the geometry back, with no message.
  EXPECT_EQ(GeometryEngine::clip(a, Envelope()), Geometry(a));
  // A second geometry without reference is taken in the first one's.
  const Geometry rest = GeometryEngine::difference(a, square(5, 0, 10, SpatialReference()));
  // The second square covers x from 5 to 15, so the left half of the first remains: 5 * 10 = 50.
  EXPECT_DOUBLE_EQ(rest.calculateArea2D(), 50.0);
  EXPECT_EQ(rest.spatialReference(), web());
  // Points read loosely: missing members are 0, null ones make it empty.
  const Point origin = GeometryEngine::fromJsonToPoint(QStringLiteral("{}"));
  // A point read from an object without members lies at 0, 0 and has no reference; it is not an
  // empty point.
  EXPECT_FALSE(origin.isEmpty());
  EXPECT_EQ(origin.x(), 0.0);
  EXPECT_TRUE(origin.spatialReference().isEmpty());
  // A member that is present but null is not treated like a missing one, which would read as 0.
  EXPECT_TRUE(GeometryEngine::fromJsonToPoint(QStringLiteral("{\"x\":null,\"y\":1}")).isEmpty());
  EXPECT_TRUE(
      GeometryEngine::fromJsonToEnvelope(QStringLiteral("{\"xmin\":0,\"ymin\":null,\"xmax\":1,\"ymax\":1}")).isEmpty());
  // A buffer without unit and reference buffers by the distance as given.
  const Polygon loose = GeometryEngine::buffer(square(0, 0, 10, SpatialReference()), 1.0, nullptr);
  // A square of side 10 grown by 1 has its own 100, four strips of 10 * 1 and four quarter circles
  // that add up to pi, about 143.14. The tolerance is wide because the buffer draws its arcs as
  // short straight segments.
  EXPECT_NEAR(loose.calculateArea2D(), 100 + 40 + M_PI, 0.05);
  EXPECT_TRUE(GeometryEngine::error().isEmpty());

  // Offsets: 0 hands the inputs back, kilometres of a meter system are a
  // thousand meters, no unit is the coordinates' units, joins are square.
  const Polyline line = segment_line(0, 0, 10000, 0);
  // Compared as a whole geometry, so not even the vertices may change for a distance of 0.
  EXPECT_EQ(GeometryEngine::offset(line, nullptr, 0.0), Geometry(line));
  LinearUnit kilometres(9036);
  // The line runs east and a positive distance puts the result on its right, to the south: 2 km
  // become y = -2000, while the same 2 without a unit give y = -2 below.
  EXPECT_NEAR(GeometryEngine::offset(line, &kilometres, 2.0).queryEnvelope().yMin(), -2000.0, 1e-6);
  EXPECT_NEAR(GeometryEngine::offset(line, nullptr, 2.0).queryEnvelope().yMin(), -2.0, 1e-9);
  // The lambda is called on the spot, so the line can be const although it is built in steps.
  const Polyline bend = [] {
    Polyline l(web());
    l.startPath(0, 0);
    l.lineTo(10, 0);
    l.lineTo(10, 10);
    return l;
  }();
  const Geometry outer = GeometryEngine::offset(bend, nullptr, 1.0);
  // The line goes east and then north, so its right side is the outside of the bend. An offset of
  // 1 moves the vertical part to x = 11 and the horizontal part to y = -1.
  EXPECT_NEAR(outer.queryEnvelope().xMax(), 11.0, 1e-9);
  EXPECT_NEAR(outer.queryEnvelope().yMin(), -1.0, 1e-9) << "a square join reaches the corner's box";

  const Point projected = GeometryEngine::project(10.0, 50.0, web());
  EXPECT_NEAR(projected.x(), 1113194.907933, 1e-3) << "x and y are longitude and latitude";
  EXPECT_EQ(projected.spatialReference(), web());

  EXPECT_TRUE(GeometryEngine::nearestVertices(a, Point(1, 1, web()), 100.0, -1).isEmpty())
      << "a negative count asks for nothing";
  // All four vertices lie within the search radius, the farthest at about 12.7, so it is the count
  // of 2 that limits the answer.
  EXPECT_EQ(GeometryEngine::nearestVertices(a, Point(1, 1, web()), 100.0, 2).size(), 2);
  const Proximity2DResult nearest = GeometryEngine::nearestCoordinate(a, Point(12, 5, web()), false);
  // The point at x = 12 is nearest to the edge at x = 10, so the distance is 2.
  EXPECT_DOUBLE_EQ(nearest.distance(), 2.0);
  EXPECT_EQ(nearest.coordinate().spatialReference(), web());
  // The point is the centre of the square, 5 from every edge; only the test of the interior makes
  // the distance 0.
  EXPECT_DOUBLE_EQ(GeometryEngine::nearestCoordinate(a, Point(5, 5, web()), true).distance(), 0.0)
      << "inside a polygon, with the interior tested";
}

TEST_F(Geometry_engine_planar, buffer_lists_take_one_distance_per_geometry)
{
  // The squares are 100 apart, so buffers of 1 or 2 never meet, and the sum of areas below holds
  // for the union.
  const QList<Geometry> three{square(0, 0, 1), square(100, 0, 1), square(200, 0, 1)};
  // Fewer distances than geometries: the last one serves the rest.
  const QList<Polygon> buffers = GeometryEngine::buffer(three, {1.0, 2.0}, nullptr, false);
  ASSERT_EQ(buffers.size(), 3);
  // A buffer widens the square on both sides: 1 + 2 * 1 = 3 for the first and 1 + 2 * 2 = 5 for
  // the second. The third also gets 5, because it takes over the distance of the second.
  EXPECT_NEAR(buffers[0].queryEnvelope().width(), 3.0, 1e-9);
  EXPECT_NEAR(buffers[1].queryEnvelope().width(), 5.0, 1e-9);
  EXPECT_NEAR(buffers[2].queryEnvelope().width(), 5.0, 1e-9);
  // With no distance at all there is no last one to repeat, and the result is an empty list.
  EXPECT_TRUE(GeometryEngine::buffer(three, {}, nullptr, false).isEmpty());
  const QList<Polygon> united = GeometryEngine::buffer(three, {1.0, 1.0, 1.0}, nullptr, true);
  // Uniting gives a single polygon even though its parts do not touch. Its area is three times
  // that of the first buffer, as all three distances are 1 here.
  ASSERT_EQ(united.size(), 1);
  EXPECT_NEAR(united.first().calculateArea2D(), buffers[0].calculateArea2D() * 3.0, 1e-6);
  // Results equal the core operator called directly.
  const auto core =
      Wexo_ostrel::Geometry::Operator_buffer::local()->execute(three[1].core(), web().core(), 2.0, nullptr);
  // The core is given the same square and the same distance of 2 as buffers[1], so the areas must
  // agree to within rounding in the last places and no wider tolerance is needed.
  EXPECT_DOUBLE_EQ(buffers[1].calculateArea2D(), core->calculate_area_2D());
}

TEST_F(Geometry_engine_planar, grid_pairs_agree_with_geos)
{
  QFile file(QStringLiteral(GAVLIN_GEOMETRY_TEST_DATA "/engine_cases.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int rows = 0;
  while (!file.atEnd()) {
    const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(';'));
    // Two polygons, six yes-or-no answers and four measures make twelve fields. The test stops on
    // any other number, because the fields are read by index below.
    ASSERT_EQ(f.size(), 12);
    const Polygon a = polygon_of(f[0]), b = polygon_of(f[1]);
    // Both polygons go into each failure text, so a failing pair can be rebuilt without searching
    // the file.
    const std::string where = (f[0] + QLatin1String(" / ") + f[1]).toStdString();
    EXPECT_EQ(GeometryEngine::contains(a, b), f[2] == QLatin1String("1")) << "contains " << where;
    EXPECT_EQ(GeometryEngine::crosses(a, b), f[3] == QLatin1String("1")) << "crosses " << where;
    EXPECT_EQ(GeometryEngine::disjoint(a, b), f[4] == QLatin1String("1")) << "disjoint " << where;
    EXPECT_EQ(GeometryEngine::equals(a, b), f[5] == QLatin1String("1")) << "equals " << where;
    EXPECT_EQ(GeometryEngine::touches(a, b), f[6] == QLatin1String("1")) << "touches " << where;
    EXPECT_EQ(GeometryEngine::within(a, b), f[7] == QLatin1String("1")) << "within " << where;
    // A null result counts as area 0, and the sign is dropped so that the direction of a ring does
    // not matter.
    const auto area = [](const Geometry& g) { return g.isNull() ? 0.0 : std::fabs(g.calculateArea2D()); };
    EXPECT_NEAR(area(GeometryEngine::intersect(a, b)), f[8].toDouble(), 1e-9) << "intersect " << where;
    EXPECT_NEAR(area(GeometryEngine::difference(a, b)), f[9].toDouble(), 1e-9) << "difference " << where;
    EXPECT_NEAR(area(GeometryEngine::join({a, b})), f[10].toDouble(), 1e-9) << "join " << where;
    // The distance is compared as it is, without the helper: overlapping pairs have to give 0, and
    // the failure value of -1 would not match.
    EXPECT_NEAR(GeometryEngine::distance(a, b), f[11].toDouble(), 1e-12) << "distance " << where;
    ++rows;
  }
  // The count shows that the file was read to its end; a shortened or empty file would otherwise
  // pass with fewer comparisons.
  EXPECT_EQ(rows, 300);
  EXPECT_TRUE(GeometryEngine::error().isEmpty()) << GeometryEngine::error().toStdString();
}

TEST_F(Geometry_engine_planar, projected_points_stay_on_the_edge_of_the_world_they_name)
{
  // Longitude 180 and -180 are one meridian, but a point named on the east
  // edge is drawn there, not a world's width away on the west edge.
  const SpatialReference wgs84(4326);
  // Half the width of the Web Mercator world in metres, pi times the radius 6378137, and so the x
  // of longitude 180.
  const double half = 20037508.342789244;
  struct Case {
    double x;
    const SpatialReference* from;
    const SpatialReference* to;
    double expected;
  };
  // The first four rows go from degrees to metres and the last two go back, so both directions
  // have to keep the edge. Longitude 179.5 shows that a point near the edge is scaled in the
  // ordinary way and not pulled onto it.
  const Case cases[] = {
      {180, &wgs84, &web(), half}, {-180, &wgs84, &web(), -half}, {179.5, &wgs84, &web(), half * 179.5 / 180},
      {0, &wgs84, &web(), 0},      {half, &web(), &wgs84, 180},   {-half, &web(), &wgs84, -180},
  };
  // The y is 10 in each row, which is degrees or metres depending on the source; only x is of
  // interest here.
  for (const Case& c : cases) {
    const Point p = Point(GeometryEngine::project(Point(c.x, 10, *c.from), *c.to));
    // The relative part allows about 20 m at the edge, while landing on the opposite edge would be
    // off by some 40,000 km. The fixed 1e-6 gives the row that expects 0 a tolerance.
    EXPECT_NEAR(p.x(), c.expected, 1e-6 * std::fabs(c.expected) + 1e-6) << c.x << " in " << c.from->wkid();
    // A transformation made once for the pair (a GPS layer's) keeps the edge too.
    const Point once = Point_projection(*c.from, *c.to).project(Point(c.x, 10, *c.from));
    EXPECT_NEAR(once.x(), c.expected, 1e-6 * std::fabs(c.expected) + 1e-6) << c.x << " once in " << c.from->wkid();
    EXPECT_EQ(once.spatialReference().wkid(), c.to->wkid());
  }
  // A transformation without a target, or one made with no references at all, gives an empty point
  // and not the input coordinates.
  EXPECT_TRUE(Point_projection(wgs84, SpatialReference()).project(Point(1, 2, wgs84)).isEmpty());
  EXPECT_TRUE(Point_projection().project(Point(1, 2, wgs84)).isEmpty());

  // The points alternate between the two edges, so the side has to be decided for each point; one
  // decision for the whole geometry would misplace at least one of them.
  MultiPoint along(wgs84);
  along.add(180, 10);
  along.add(-180, 10);
  along.add(180, -10);
  const MultiPoint drawn(GeometryEngine::project(along, web()));
  // Stops the test if a point was lost, since the three are then read by index in the order they
  // were added.
  ASSERT_EQ(drawn.pointCount(), 3);
  EXPECT_NEAR(drawn.point(0).x(), half, 1e-6);
  EXPECT_NEAR(drawn.point(1).x(), -half, 1e-6);
  EXPECT_NEAR(drawn.point(2).x(), half, 1e-6);
}
