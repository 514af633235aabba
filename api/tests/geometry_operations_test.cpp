// The geometry engine's operations as QML calls them: results against GEOS
// (relations, overlays), GeographicLib (geodesic measures, moves, ellipses)
// and PROJ (projection) from committed fixtures, the spatial-reference
// checks raised before the engine runs, the failure values for null
// arguments, and the engine wrapper's helpers.
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_error.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_distance_result.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_ellipse_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_sector_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_engine.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_linear_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_polygon.h>
#include <TorvikRuntimeLib/Geometry/qml_polyline.h>
#include <TorvikRuntimeLib/Geometry/qml_proximity_2d_result.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/geometry_engine.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace Quenfel_test;

namespace {

// Runs the geometry wrappers' operations and compares the results with reference rows read from
// tab-separated files. Shapes are written as WKT, turned into JSON and wrapped through the
// geometry factory, and a result is boiled down to one area or length for the comparison. Wrong
// input is followed on two paths: the error signal of the wrapper that was called, and the
// engine's last error, which is shared and therefore cleared before a test relies on it. Most
// operations return a new object, which the test frees through a unique pointer.
QList<QStringList> read_rows(const char* name)
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/") + QString::fromLatin1(name));
  // An ASSERT cannot be used in a function that returns a value. If the file does not open, the
  // failure is recorded and the list comes back empty.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  QList<QStringList> rows;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Blank lines and lines starting with # are layout and remarks in the fixture files, so they
    // never become rows.
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
      rows.append(line.split(QLatin1Char('\t')));
  }
  return rows;
}

std::map<QString, double> reference_values()
{
  // The first column is the name and the second its number. Tests look names up with operator[],
  // which is why they keep a non-const copy, and a name that is not in the file would read as 0.
  std::map<QString, double> values;
  for (const QStringList& row : read_rows("geodesic_reference.tsv"))
    values[row[0]] = row[1].toDouble();
  return values;
}

// A coordinate list of WKT as JSON, rings turned the way the JSON form
// wants them: outer rings clockwise, holes counter-clockwise.
QString json_path(const QString& coordinates, bool ring, bool outer)
{
  QList<QPointF> points;
  for (const QString& pair : coordinates.split(QLatin1Char(','))) {
    // WKT puts a comma between points and a space between x and y. The trim drops the space after
    // the comma, which would otherwise become an empty first part.
    const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
    points.append(QPointF(xy[0].toDouble(), xy[1].toDouble()));
  }
  // Only rings have a direction to correct; a line's vertices keep their order.
  if (ring) {
    double twice_area = 0;
    // The shoelace sum, twice the signed area. The loop stops one short because a ring repeats its
    // first point at the end. For the 10 by 10 square written 0 0, 10 0, 10 10, 0 10, 0 0 the
    // terms are 0, 100, 100 and 0, so the sum is 200.
    for (int i = 0; i + 1 < points.size(); ++i)
      twice_area += points[i].x() * points[i + 1].y() - points[i + 1].x() * points[i].y();
    // A negative sum means clockwise. The square's 200 is positive, so as an outer ring it is
    // reversed and as a hole it would stay. Reversing keeps the ring closed, as its first and last
    // points are the same.
    const bool clockwise = twice_area < 0;
    if (clockwise != outer)
      std::reverse(points.begin(), points.end());
  }
  QStringList texts;
  for (const QPointF& p : points)
    texts.append(QStringLiteral("[%1,%2]").arg(p.x()).arg(p.y()));
  return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The JSON geometry of a WKT point, line string or polygon.
QVariantMap json_of_wkt(const QString& wkt, int wkid)
{
  // A wkid of 0 leaves the member out altogether, which is how tests get a shape without a spatial
  // reference. The text brings its own leading comma, so it can follow the coordinates directly or
  // be empty.
  const QString sr = wkid ? QStringLiteral(",\"spatialReference\":{\"wkid\":%1}").arg(wkid) : QString();
  // Drops the type word: "POLYGON ((0 0, ...))" becomes "((0 0, ...))", and the branches below
  // deal with the parentheses.
  const QString body = wkt.mid(wkt.indexOf(QLatin1Char('(')));
  QString json;
  if (wkt.startsWith(QLatin1String("POINT"))) {
    // Taking the middle without the first and last character removes the parentheses, so "(3 3)"
    // becomes "3 3" and splits into x and y.
    const QStringList xy = body.mid(1, body.size() - 2).trimmed().split(QLatin1Char(' '));
    json = QStringLiteral("{\"x\":%1,\"y\":%2%3}").arg(xy[0], xy[1], sr);
  } else if (wkt.startsWith(QLatin1String("LINESTRING"))) {
    json = QStringLiteral("{\"paths\":[%1]%2}").arg(json_path(body.mid(1, body.size() - 2), false, false), sr);
  } else {
    QStringList rings;
    // Matches only parentheses with no others inside, so the pair around the whole polygon is
    // skipped and each match is the coordinate list of one ring.
    const QRegularExpression ring(QStringLiteral("\\(([^()]*)\\)"));
    auto it = ring.globalMatch(body);
    // The first ring is the outer one and the later ones are holes. That is what the emptiness of
    // the list tells json_path before the ring is appended.
    while (it.hasNext())
      rings.append(json_path(it.next().captured(1), true, rings.isEmpty()));
    json = QStringLiteral("{\"rings\":[%1]%2}").arg(rings.join(QLatin1Char(',')), sr);
  }
  return JsonUtility::toVariantMap(json);
}

std::unique_ptr<QmlGeometry> wrap(const QString& wkt, int wkid = 3857)
{
  // Created without a parent, so the unique pointer is the only owner.
  return std::unique_ptr<QmlGeometry>(QmlGeometryFactory::create(json_of_wkt(wkt, wkid), nullptr));
}

// Area of areal results, length otherwise.
double measure(const QmlGeometry* geometry)
{
  // No area or length can be -1, so a null result never passes for an empty one.
  if (!geometry)
    return -1;
  // The sign of an area depends on the ring direction, which the comparison with the reference
  // should not depend on.
  return geometry->dimension() == 2 ? std::abs(geometry->calculateArea2D()) : geometry->calculateLength2D();
}

// The count covers all errors raised, while category and description are those of the latest. The
// starting values, 0 and -1, mean that nothing was raised.
struct Raised {
  int count = 0;
  int category = -1;
  QString description;
};

// The errors a wrapper raises while it lives.
class Error_record {
public:
  explicit Error_record(QmlObject* wrapper)
  {
    connection_ = QObject::connect(wrapper, &QmlObject::error, [this](QmlError* error) {
      // The needed fields are copied first, because the receiver owns the error and deletes it at
      // the end of the handler.
      ++raised_.count;
      raised_.category = error->category();
      raised_.description = error->description();
      delete error;
    });
  }
  // The handler holds a pointer to this record, and the wrapper usually outlives it. Without the
  // disconnect, a later error would write into a destroyed record.
  ~Error_record() { QObject::disconnect(connection_); }
  const Raised& raised() const { return raised_; }

private:
  QMetaObject::Connection connection_;
  Raised raised_;
};

const char square[] = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))";

} // namespace

class Quenfel_geometry_operations : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  // Logging is switched through a static call that is not bound to one engine, so it is turned off
  // again for the tests that follow.
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_geometry_operations, relations_and_overlays_agree_with_geos)
{
  // Keyed by case name, with the WKT of the first shape in column 1 and of the second in column 2.
  // The expected rows refer to the cases by that name, so the two files need not be in the same
  // order.
  std::map<QString, QStringList> cases;
  for (const QStringList& row : read_rows("geometry_operation_cases.tsv"))
    cases[row[0]] = row;
  const QList<QStringList> expected = read_rows("geometry_operations_geos.tsv");
  // Guards the loop below: with an unreadable fixture it would run zero times and the test would
  // pass without comparing anything.
  ASSERT_EQ(expected.size(), 7);
  for (const QStringList& row : expected) {
    const std::string name = row[0].toStdString();
    // Checked first, since operator[] would add an empty row for an unknown name and the column
    // access after it would be out of range.
    ASSERT_EQ(cases.count(row[0]), 1u) << name;
    auto a = wrap(cases[row[0]][1]);
    auto b = wrap(cases[row[0]][2]);
    ASSERT_TRUE(a && b) << name;
    // Columns 1 to 6 hold the six relations as 1 or another text, column 7 the distance, 8 and 9
    // the measure and dimension of the intersection, 10 the measure of the difference and 11 that
    // of the union.
    EXPECT_EQ(a->contains(b.get()), row[1] == "1") << name;
    EXPECT_EQ(a->crosses(b.get()), row[2] == "1") << name;
    EXPECT_EQ(a->disjoint(b.get()), row[3] == "1") << name;
    EXPECT_EQ(a->equals(b.get()), row[4] == "1") << name;
    EXPECT_EQ(a->touches(b.get()), row[5] == "1") << name;
    EXPECT_EQ(a->within(b.get()), row[6] == "1") << name;
    EXPECT_NEAR(a->distance(b.get()), row[7].toDouble(), 1e-9) << name;

    // The engine keeps the lower input dimension where GEOS may answer a
    // lower one (two squares sharing an edge): then the result is empty.
    std::unique_ptr<QmlGeometry> intersection(a->intersect(b.get()));
    // For two squares sharing an edge both dimensions are 2, so the lower is 2. GEOS answers with
    // the edge, dimension 1, and the row takes the branch that expects an empty result.
    const int lower = std::min(a->dimension(), b->dimension());
    if (row[9].toInt() == lower) {
      // A null intersection counts as measure 0 here, so shapes that do not meet may give either
      // null or an empty geometry.
      EXPECT_NEAR(intersection ? measure(intersection.get()) : 0.0, row[8].toDouble(), 1e-9) << name;
    } else {
      EXPECT_TRUE(!intersection || intersection->rtGeometry().isEmpty()) << name;
    }
    std::unique_ptr<QmlGeometry> difference(a->difference(b.get()));
    ASSERT_TRUE(difference) << name;
    EXPECT_NEAR(measure(difference.get()), row[10].toDouble(), 1e-9) << name;
    // The union is compared only for two areas, because the measure of a mixed result would not be
    // one comparable number.
    if (a->dimension() == 2 && b->dimension() == 2) {
      std::unique_ptr<QmlGeometry> both(a->join(b.get()));
      ASSERT_TRUE(both) << name;
      EXPECT_NEAR(measure(both.get()), row[11].toDouble(), 1e-9) << name;
    }
  }
}

TEST_F(Quenfel_geometry_operations, spatial_references_are_checked_before_the_engine_runs)
{
  // In the case names, "empty" means without a spatial reference, written as wkid 0; the shapes
  // themselves have coordinates in every case.
  struct Case {
    const char* name;
    const char* own;
    int own_wkid;
    const char* other;
    int other_wkid;
    bool expected;
    const char* error; // null: none raised
  } cases[] = {
      // Passed on: the engine answers (it wants a reference on the first).
      {"empty point, 4326 polygon", "POINT (3 3)", 0, square, 4326, false, nullptr},
      {"4326 point, empty polygon", "POINT (3 3)", 4326, square, 0, false,
       "wexoGeometryPoint:within:Spatial reference cannot be empty"},
      {"4326 point, 3857 polygon", "POINT (3 3)", 4326, square, 3857, false,
       "wexoGeometryPoint:within:Input contains a different spatial reference."},
      {"3857 polygon, 4326 point", square, 3857, "POINT (3 3)", 4326, false,
       "wexoGeometryPolygon:within:Input contains a different spatial reference."},
  };
  for (const Case& c : cases) {
    auto own = wrap(QString::fromLatin1(c.own), c.own_wkid);
    auto other = wrap(QString::fromLatin1(c.other), c.other_wkid);
    // The error is raised by the object the method is called on, so the record is attached to that
    // one and not to the argument.
    Error_record errors(own.get());
    // The last error is kept by the engine between calls, so without clearing it a message from an
    // earlier case could answer for this one.
    Gavlin::GeometryEngine::clearError();
    // In the first three cases the point (3, 3) does lie inside the square by its coordinates, so
    // false there is the value for a refused or failed call and not a geometric answer.
    EXPECT_EQ(own->within(other.get()), c.expected) << c.name;
    // The engine ran exactly when no error was raised.
    EXPECT_EQ(Gavlin::GeometryEngine::error().contains("within"), c.error == nullptr) << c.name;
    if (c.error) {
      EXPECT_EQ(errors.raised().count, 1) << c.name;
      EXPECT_EQ(errors.raised().category, QmlEnums::CategoryParameter) << c.name;
      EXPECT_EQ(errors.raised().description, QString::fromLatin1(c.error)) << c.name;
    } else {
      EXPECT_EQ(errors.raised().count, 0) << c.name;
    }
  }

  // Overlays stop at the same rules and give null.
  auto web = wrap(square, 3857);
  auto wgs = wrap(square, 4326);
  Error_record errors(web.get());
  EXPECT_EQ(web->intersect(wgs.get()), nullptr);
  // The distance has no null to give, so -1 marks the failure; a real distance cannot be negative.
  EXPECT_EQ(web->distance(wgs.get()), -1);
  // One error from the intersect and one from the distance; the description checked next is that
  // of the later call.
  EXPECT_EQ(errors.raised().count, 2);
  EXPECT_EQ(errors.raised().description, "wexoGeometryPolygon:distance:Input contains a different spatial reference.");
}

TEST_F(Quenfel_geometry_operations, null_arguments_give_the_failure_values)
{
  // The calls are made from QML, so that null, numbers and returned objects take the same
  // conversions as in an application.
  std::unique_ptr<QObject> holder(create(*engine_, QStringLiteral(R"(
    import QtQml 2.15
    import Torvik.Runtime 10.26
    QtObject {
      property Polygon area: Polygon { json: ({rings: [[[0,0],[0,10],[10,10],[10,0],[0,0]]], spatialReference: {wkid: 3857}}) }
      function results() {
        return [area.disjoint(null), area.contains(null), area.crosses(null), area.distance(null),
                area.intersect(null) === null, area.nearestVertex(null) === null,
                area.nearestVertices(null, 10, 3).length];
      }
      function copies() { return [area.clip(null), area.join(null), area.difference(null)]; }
    })")));
  ASSERT_TRUE(holder);
  QVariant results;
  QMetaObject::invokeMethod(holder.get(), "results", Q_RETURN_ARG(QVariant, results));
  // In the order of results(): nothing is disjoint from null's point of view but everything is,
  // hence true; contains and crosses are false, the distance is -1, both single results are null
  // and the list is empty.
  EXPECT_EQ(results.toList(), (QVariantList{true, false, false, -1, true, true, 0}));
  QVariant copies;
  QMetaObject::invokeMethod(holder.get(), "copies", Q_RETURN_ARG(QVariant, copies));
  auto* area = qobject_cast<QmlPolygon*>(holder->property("area").value<QObject*>());
  ASSERT_TRUE(area);
  // Clip, join and difference treat null as nothing to apply: each answers with a new wrapper of
  // an equal geometry, never with the object itself.
  for (const QVariant& copy : copies.toList()) {
    auto* polygon = qobject_cast<QmlPolygon*>(copy.value<QObject*>());
    ASSERT_TRUE(polygon);
    EXPECT_NE(polygon, area);
    EXPECT_TRUE(polygon->rtGeometry() == area->rtGeometry());
  }
}

TEST_F(Quenfel_geometry_operations, buffers_and_offsets_use_the_unit_of_the_reference)
{
  auto area = wrap(square, 3857);
  QmlLinearUnit meter(QmlEnums::LinearUnitCodeMeter, nullptr);
  QmlLinearUnit kilometer(QmlEnums::LinearUnitCodeKilometer, nullptr);
  // The unit of 3857 is the metre, so 10 without a unit, 10 metres and 0.01 kilometres all
  // describe the same buffer.
  std::unique_ptr<QmlGeometry> plain(area->buffer(10));
  std::unique_ptr<QmlGeometry> in_meters(area->buffer(10, &meter));
  std::unique_ptr<QmlGeometry> in_kilometers(area->buffer(0.01, &kilometer));
  ASSERT_TRUE(plain && in_meters && in_kilometers);
  EXPECT_STREQ(plain->metaObject()->className(), "QmlPolygon");
  // A 10 x 10 square grown by 10: 100 + 4 * 100 + a circle of radius 10.
  EXPECT_NEAR(plain->calculateArea2D(), 500 + 3.14159265358979 * 100, 5);
  EXPECT_NEAR(in_meters->calculateArea2D(), plain->calculateArea2D(), 1e-6);
  EXPECT_NEAR(in_kilometers->calculateArea2D(), plain->calculateArea2D(), 1e-6);

  // One side grows the square to 12 x 12, the other shrinks it to 8 x 8.
  std::unique_ptr<QmlGeometry> out(area->offset(1));
  std::unique_ptr<QmlGeometry> in(area->offset(-1));
  ASSERT_TRUE(out && in);
  // Checking the sum (208) and the difference (80) pins down both areas without saying which sign
  // grows the square: (208 + 80) / 2 is 144 and (208 - 80) / 2 is 64.
  EXPECT_NEAR(std::abs(out->calculateArea2D()) + std::abs(in->calculateArea2D()), 144 + 64, 1e-6);
  EXPECT_NEAR(std::abs(std::abs(out->calculateArea2D()) - std::abs(in->calculateArea2D())), 80, 1e-6);

  // Without a spatial reference there is no unit: the required error.
  auto bare = wrap(square, 0);
  Error_record errors(bare.get());
  // The same call that worked above fails here only because the square was made with wkid 0.
  EXPECT_EQ(bare->buffer(10), nullptr);
  EXPECT_EQ(errors.raised().description, "wexoGeometryPolygon:buffer:Spatial reference cannot be empty");
}

TEST_F(Quenfel_geometry_operations, constructions_need_the_own_spatial_reference)
{
  QmlLinearUnit meter(QmlEnums::LinearUnitCodeMeter, nullptr);
  // The name does double duty: it labels a failure and is inserted into the expected error text,
  // so it has to match the method name exactly.
  struct Case {
    const char* name;
    std::function<QmlGeometry*(QmlGeometry&)> call;
  } cases[] = {
      {"normalizeCentralMeridianOfGeometry", [](QmlGeometry& g) { return g.normalizeCentralMeridianOfGeometry(); }},
      {"simplify", [](QmlGeometry& g) { return g.simplify(); }},
      {"densify", [](QmlGeometry& g) { return g.densify(1); }},
      {"offset", [](QmlGeometry& g) { return g.offset(1); }},
      {"geodesicDensify", [&](QmlGeometry& g) { return g.geodesicDensify(10000, &meter); }},
  };
  for (const Case& c : cases) {
    auto bare = wrap(QStringLiteral("LINESTRING (10 50, 12 51)"), 0);
    Error_record errors(bare.get());
    // Nothing has to be freed here, as the expected answer is null.
    EXPECT_EQ(c.call(*bare), nullptr) << c.name;
    EXPECT_EQ(errors.raised().description,
              QStringLiteral("wexoGeometryPolyline:%1:Spatial reference cannot be empty").arg(c.name));
    // The same coordinates with a reference have to succeed, which shows that the missing
    // reference alone caused the refusal.
    auto placed = wrap(QStringLiteral("LINESTRING (10 50, 12 51)"), 4326);
    std::unique_ptr<QmlGeometry> result(c.call(*placed));
    ASSERT_TRUE(result) << c.name;
    EXPECT_STREQ(result->metaObject()->className(), "QmlPolyline") << c.name;
    // The result was returned to C++ here, yet it has to be marked for the QML engine to collect,
    // since a script calling the method has no way to delete it.
    EXPECT_EQ(QQmlEngine::objectOwnership(result.get()), QQmlEngine::JavaScriptOwnership) << c.name;
  }
  // Densified at half a degree and geodesically at 10 km: more vertices.
  auto placed = wrap(QStringLiteral("LINESTRING (10 50, 12 51)"), 4326);
  std::unique_ptr<QmlGeometry> dense(placed->densify(0.5));
  // The line is about 2.24 degrees long, the root of 2 squared plus 1 squared, so steps of half a
  // degree have to add vertices to the original two.
  EXPECT_GT(qobject_cast<QmlPolyline*>(dense.get())->pointCount(), 2);
  std::unique_ptr<QmlGeometry> geodesic(placed->geodesicDensify(10000, &meter));
  // The line is roughly 180 km long on the ground. Segments of at most 10 km therefore need at
  // least 18 pieces, which makes 19 vertices.
  EXPECT_GE(qobject_cast<QmlPolyline*>(geodesic.get())->pointCount(), 19);
}

TEST_F(Quenfel_geometry_operations, geodesic_measures_agree_with_geographiclib)
{
  std::map<QString, double> reference = reference_values();
  auto line = wrap(QStringLiteral("LINESTRING (10 50, 12 51, 15 49)"), 4326);
  QmlLinearUnit kilometer(QmlEnums::LinearUnitCodeKilometer, nullptr);
  // The line runs from a through b to c, so its length is the sum of the two separate geodesics.
  const double length = reference["distance_a_b"] + reference["distance_b_c"];
  EXPECT_NEAR(line->geodesicLength(), length, 1e-6);
  // A thousandth of the tolerance above, because the value is in kilometres: both allow the same
  // error on the ground.
  EXPECT_NEAR(line->geodesicLength(&kilometer), length / 1000, 1e-9);

  auto box = wrap(QStringLiteral("POLYGON ((10 50, 12 50, 12 51, 10 51, 10 50))"), 4326);
  // The tolerance is relative, as an absolute one would be hard to judge for an area of thousands
  // of square kilometres.
  EXPECT_NEAR(std::abs(box->geodesicArea()), reference["area_box"], reference["area_box"] * 1e-9);

  auto bare = wrap(QStringLiteral("LINESTRING (10 50, 12 51)"), 0);
  Error_record errors(bare.get());
  EXPECT_EQ(bare->geodesicLength(), -1);
  EXPECT_EQ(errors.raised().description, "wexoGeometryPolyline:geodesicLength:Spatial reference cannot be empty");

  // Between two points: in the unit of the other point's (projected)
  // reference when none is given.
  QmlPoint a(Gavlin::Point(reference["a_x"], reference["a_y"], Gavlin::SpatialReference(3857)), nullptr);
  QmlPoint b(Gavlin::Point(reference["b_x"], reference["b_y"], Gavlin::SpatialReference(3857)), nullptr);
  std::unique_ptr<QmlGeodesicDistanceResult> between(a.geodesicDistance(&b));
  ASSERT_TRUE(between);
  EXPECT_NEAR(between->distance(), reference["distance_a_b"], 1e-3);
  EXPECT_NEAR(between->azimuthFrom1To2(), reference["azimuth_a_b"], 1e-6);
  std::unique_ptr<QmlUnit> unit(between->unit());
  ASSERT_TRUE(unit);
  // 9001 is the EPSG code of the metre, the unit of 3857; no unit was passed in.
  EXPECT_EQ(unit->wkid(), 9001);
  std::unique_ptr<QmlGeodesicDistanceResult> in_kilometers(a.geodesicDistance(&b, &kilometer));
  EXPECT_NEAR(in_kilometers->distance(), reference["distance_a_b"] / 1000, 1e-6);
  EXPECT_EQ(a.geodesicDistance(nullptr), nullptr);

  QmlPoint wgs_a(Gavlin::Point(10, 50, Gavlin::SpatialReference(4326)), nullptr);
  QmlLinearUnit meter(QmlEnums::LinearUnitCodeMeter, nullptr);
  // A distance of 1000 m at azimuth 0, which is due north: the latitude grows and the longitude
  // has to stay that of the start.
  std::unique_ptr<QmlPoint> moved(wgs_a.geodesicMove(1000, 0, &meter));
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->y(), reference["north_of_a_lat"], 1e-9);
  EXPECT_NEAR(moved->x(), reference["north_of_a_lon"], 1e-9);
}

TEST_F(Quenfel_geometry_operations, projection_agrees_with_proj)
{
  std::map<QString, double> reference = reference_values();
  QmlGeometryEngine engine;
  QmlSpatialReference web(Gavlin::SpatialReference(3857), nullptr);
  // Takes the bare numbers as longitude and latitude in degrees; the reference passed in is the
  // target, and the result is compared with point a in 3857.
  std::unique_ptr<QmlPoint> projected(engine.project(10, 50, &web));
  ASSERT_TRUE(projected);
  EXPECT_NEAR(projected->x(), reference["a_x"], 1e-5);
  EXPECT_NEAR(projected->y(), reference["a_y"], 1e-5);
  EXPECT_EQ(engine.project(10, 50, nullptr), nullptr);

  auto line = wrap(QStringLiteral("LINESTRING (10 50, 12 51)"), 4326);
  std::unique_ptr<QmlGeometry> line_web(line->project(&web));
  auto* polyline = qobject_cast<QmlPolyline*>(line_web.get());
  ASSERT_TRUE(polyline);
  // Index 1 is the second vertex, 12 51, which is point b of the reference values.
  std::unique_ptr<QmlPoint> end(polyline->point(1));
  EXPECT_NEAR(end->x(), reference["b_x"], 1e-5);
  EXPECT_NEAR(end->y(), reference["b_y"], 1e-5);

  Error_record errors(line.get());
  EXPECT_EQ(line->project(nullptr), nullptr);
  // The text differs from the one a point gives below in capital letters and the full stop, and
  // both are compared exactly.
  EXPECT_EQ(errors.raised().description, "Spatial Reference cannot be empty.");
  // This point has no spatial reference of its own, so the projection fails on the source side
  // although the target is given.
  QmlPoint point(Gavlin::Point(1, 2), nullptr);
  Error_record point_errors(&point);
  EXPECT_EQ(point.project(&web), nullptr);
  EXPECT_EQ(point_errors.raised().description, "Spatial reference cannot be empty");
  EXPECT_EQ(point_errors.raised().category, QmlEnums::CategoryParameter);
}

TEST_F(Quenfel_geometry_operations, ellipse_and_sector_parameters)
{
  std::map<QString, double> reference = reference_values();
  QmlGeodesicEllipseParameters ellipse;
  QmlGeodesicSectorParameters sector;
  QSignalSpy axis(&ellipse, &QmlGeodesicEllipseParameters::semiAxis1LengthChanged);
  ellipse.setSemiAxis1Length(1000);
  // Written twice with the same value on purpose: only the first write is a change and signals.
  ellipse.setSemiAxis1Length(1000);
  EXPECT_EQ(axis.count(), 1);
  QSignalSpy angle(&sector, &QmlGeodesicSectorParameters::sectorAngleChanged);
  sector.setSectorAngle(90);
  sector.setSectorAngle(90);
  EXPECT_EQ(angle.count(), 1);

  QSignalSpy center(&ellipse, &QmlGeodesicEllipseParameters::centerChanged);
  {
    Log_capture log;
    // Null is accepted as a way to clear the center: it is logged and announced, and reading the
    // property afterwards gives a wrapper around an empty point, not null.
    ellipse.setCenter(nullptr);
    EXPECT_TRUE(log.contains("Null value assignment : objectType=GeodesicEllipseParameters propertyName=center"));
  }
  EXPECT_EQ(center.count(), 1);
  std::unique_ptr<QmlPoint> empty(ellipse.center());
  EXPECT_TRUE(empty->rtPoint().isEmpty());

  // A circle of 1000 m around a: every vertex is 1000 m away, and the
  // northernmost is GeodSolve's point 1000 m north, less the sag of half a
  // 10 m segment (1000 (1 - cos(0.005)) m, 1.2e-7 degrees).
  QmlPoint a(Gavlin::Point(10, 50, Gavlin::SpatialReference(4326)), nullptr);
  QmlGeometryEngine engine;
  // Replaces the center that was cleared above; the ellipse needs one before it can be created.
  ellipse.setCenter(&a);
  // With both half axes at 1000 the ellipse is a circle, so the axis direction has no influence on
  // its shape.
  ellipse.setSemiAxis2Length(1000);
  ellipse.setAxisDirection(0);
  ellipse.setMaxSegmentLength(10);
  ellipse.setGeometryType(QmlEnums::GeometryTypePolygon);
  {
    // The unit wrapper may go: the parameters keep their own copy.
    auto meter = std::make_unique<QmlLinearUnit>(QmlEnums::LinearUnitCodeMeter, nullptr);
    ellipse.setUnit(meter.get());
  }
  std::unique_ptr<QmlLinearUnit> unit(ellipse.unit());
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->wkid(), 9001);
  std::unique_ptr<QmlGeometry> circle(engine.createGeodesicEllipse(&ellipse));
  auto* polygon = qobject_cast<QmlPolygon*>(circle.get());
  ASSERT_TRUE(polygon) << engine.error().toStdString();
  // A circumference of about 6283 m in segments of at most 10 m takes more than 600 vertices; the
  // low bound only rules out a degenerate shape.
  ASSERT_GT(polygon->pointCount(), 20);
  // Starts at the lowest possible latitude, so the first vertex already replaces it.
  double north = -90;
  QmlLinearUnit meter(QmlEnums::LinearUnitCodeMeter, nullptr);
  for (int i = 0; i < polygon->pointCount(); ++i) {
    std::unique_ptr<QmlPoint> vertex(polygon->point(i));
    north = std::max(north, vertex->y());
    std::unique_ptr<QmlGeodesicDistanceResult> away(a.geodesicDistance(vertex.get(), &meter));
    EXPECT_NEAR(away->distance(), 1000, 1e-3) << i;
  }
  // The northernmost vertex cannot lie beyond the point 1000 m north. Below it, 2e-7 degrees leave
  // room for the sag of 1.2e-7 worked out above.
  EXPECT_LE(north, reference["north_of_a_lat"] + 1e-9);
  EXPECT_GE(north, reference["north_of_a_lat"] - 2e-7);

  // The sector angle of 90 written at the start of the test still applies, so these settings
  // describe a quarter of the same circle.
  sector.setCenter(&a);
  sector.setSemiAxis1Length(1000);
  sector.setSemiAxis2Length(1000);
  sector.setAxisDirection(0);
  sector.setStartDirection(0);
  sector.setMaxSegmentLength(50);
  sector.setUnit(&meter);
  std::unique_ptr<QmlGeometry> quarter(engine.createGeodesicSector(&sector));
  ASSERT_TRUE(quarter) << engine.error().toStdString();
  // 90 of 360 degrees is one quarter. The one per cent allows for the coarser segments of the
  // sector, 50 m against 10 m in the circle.
  EXPECT_NEAR(std::abs(quarter->geodesicArea()), std::abs(circle->geodesicArea()) / 4,
              std::abs(circle->geodesicArea()) * 0.01);
  EXPECT_EQ(engine.createGeodesicEllipse(nullptr), nullptr);
  EXPECT_EQ(engine.createGeodesicSector(nullptr), nullptr);
}

TEST_F(Quenfel_geometry_operations, nearest_vertices_are_proximity_results)
{
  auto area = wrap(square, 3857);
  QmlPoint near_origin(Gavlin::Point(1, 1, Gavlin::SpatialReference(3857)), nullptr);
  // Looks within 100 units and asks for at most 3 results. All four corners are in reach, the
  // farthest at about 12.7, so the limit on the count is what shortens the list.
  const QVariantList found = area->nearestVertices(&near_origin, 100, 3);
  ASSERT_GE(found.size(), 1);
  ASSERT_LE(found.size(), 3);
  double previous = 0;
  for (const QVariant& item : found) {
    auto* result = qobject_cast<QmlProximity2DResult*>(item.value<QObject*>());
    ASSERT_TRUE(result);
    EXPECT_EQ(QQmlEngine::objectOwnership(result), QQmlEngine::JavaScriptOwnership);
    // The list is sorted by distance, and equal neighbours are allowed: from (1, 1) the corners
    // (10, 0) and (0, 10) are both about 9.06 away.
    EXPECT_GE(result->distance(), previous);
    previous = result->distance();
  }
  // The variants hold plain pointers and free nothing, so the first result goes into a unique
  // pointer and the loop further down deletes the others.
  std::unique_ptr<QObject> closest_owner(found.first().value<QObject*>());
  auto* closest = qobject_cast<QmlProximity2DResult*>(closest_owner.get());
  EXPECT_NEAR(closest->distance(), std::sqrt(2.0), 1e-12);
  EXPECT_GE(closest->vertexIndex(), 0);
  std::unique_ptr<QmlPoint> at(closest->coordinate());
  EXPECT_EQ(at->x(), 0);
  EXPECT_EQ(at->y(), 0);
  for (int i = 1; i < found.size(); ++i)
    delete found[i].value<QObject*>();

  // With false the inside of the polygon does not count, and the nearest place is on an edge, 1
  // away. With true the point lies inside, so the distance is 0.
  std::unique_ptr<QmlProximity2DResult> on_edge(area->nearestCoordinate(&near_origin, false));
  ASSERT_TRUE(on_edge);
  EXPECT_NEAR(on_edge->distance(), 1, 1e-12);
  std::unique_ptr<QmlProximity2DResult> inside(area->nearestCoordinate(&near_origin, true));
  EXPECT_NEAR(inside->distance(), 0, 1e-12);
  std::unique_ptr<QmlProximity2DResult> vertex(area->nearestVertex(&near_origin));
  EXPECT_NEAR(vertex->distance(), std::sqrt(2.0), 1e-12);
}

TEST_F(Quenfel_geometry_operations, the_engine_wrapper_keeps_the_last_error_and_converts_codes)
{
  QmlGeometryEngine engine;
  // The last error may stem from an earlier test, so it is cleared before the first check.
  engine.clearError();
  EXPECT_TRUE(engine.error().isEmpty());
  QmlPolygon empty;
  auto area = wrap(square, 3857);
  // The empty polygon has nothing to intersect with. The call gives null and leaves a message in
  // the engine, which the separate wrapper object can then read.
  EXPECT_EQ(empty.intersect(area.get()), nullptr);
  EXPECT_FALSE(engine.error().isEmpty());
  EXPECT_FALSE(engine.error().isEmpty()); // reading does not clear
  engine.clearError();
  EXPECT_TRUE(engine.error().isEmpty());

  EXPECT_EQ(engine.stringToWexoUnit(QStringLiteral("wexoMeters")), QmlEnums::WexoUnitMeters);
  // Only the full name with its prefix is recognised; any other text falls back to the unknown
  // unit instead of failing.
  EXPECT_EQ(engine.stringToWexoUnit(QStringLiteral("meters")), QmlEnums::WexoUnitUnknown);
  EXPECT_EQ(engine.wexoUnitToString(QmlEnums::WexoUnitKilometers), "wexoKilometers");
  // Sends each mode from 0 to 4 to its integer and back, so the two conversions have to be each
  // other's inverse over that range.
  for (int mode = 0; mode <= 4; ++mode) {
    const auto qml_mode = static_cast<QmlEnums::MgrsConversionMode>(mode);
    EXPECT_EQ(engine.intToMgrsConversionMode(engine.mgrsConversionModeToInt(qml_mode)), qml_mode) << mode;
  }
}
