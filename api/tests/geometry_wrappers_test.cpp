// The geometry wrappers other wrappers exchange: the factory gives the
// wrapper of each geometry's own type holding an equal copy, QML values read
// back as geometries, envelopes declared coordinate by coordinate, change
// signals only where a value changed, typed wrappers refusing JSON of
// another type, and vertex reads that never throw into QML.
#include "declaring_test.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>

#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_line.h>
#include <TorvikRuntimeLib/Geometry/qml_multi_point.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_polygon.h>
#include <TorvikRuntimeLib/Geometry/qml_polyline.h>
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/geometry_engine.h>

#include <QJSValue>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Quenfel_test;

namespace {

const char square_json[] = R"({"rings":[[[0,0],[0,10],[10,10],[10,0],[0,0]]],"spatialReference":{"wkid":3857}})";

QVariantMap map_of(const char* json) { return JsonUtility::toVariantMap(QString::fromLatin1(json)); }

} // namespace

class Quenfel_geometry_wrappers : public Quenfel_test::Declaring_test {
protected:
  Quenfel_geometry_wrappers() { imports_ = QStringLiteral("import QtQml 2.15\nimport Torvik.Runtime 10.26\n"); }
};

TEST_F(Quenfel_geometry_wrappers, the_factory_wraps_each_type_in_its_own_class)
{
  const Gavlin::SpatialReference wgs(4326);
  Gavlin::Polyline line(wgs);
  line.startPath(0, 0);
  line.lineTo(1, 1);
  Gavlin::Polygon area(wgs);
  area.startPath(0, 0);
  area.lineTo(0, 1);
  area.lineTo(1, 1);
  area.closePathWithLine();
  Gavlin::MultiPoint points(wgs);
  points.add(Gavlin::Point(1, 2, wgs));
  struct Case {
    Gavlin::Geometry geometry;
    const char* class_name;
  } cases[] = {
      {Gavlin::Point(1, 2, wgs), "QmlPoint"},
      {Gavlin::Envelope(0, 0, 2, 1, wgs), "QmlEnvelope"},
      {points, "QmlMultiPoint"},
      {line, "QmlPolyline"},
      {area, "QmlPolygon"},
      {Gavlin::Line(wgs), "QmlLine"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QmlGeometry> wrapper(QmlGeometryFactory::create(c.geometry, nullptr));
    ASSERT_TRUE(wrapper) << c.class_name;
    EXPECT_STREQ(wrapper->metaObject()->className(), c.class_name);
    EXPECT_EQ(wrapper->rtGeometry().type(), c.geometry.type()) << c.class_name;
    // Compared as plain geometries: cores and spatial references.
    EXPECT_TRUE(Gavlin::Geometry(wrapper->rtGeometry()) == c.geometry) << c.class_name;
    EXPECT_EQ(QQmlEngine::objectOwnership(wrapper.get()), QQmlEngine::JavaScriptOwnership);
    EXPECT_TRUE(QmlGeometry::rtGeometry(QVariant::fromValue<QObject*>(wrapper.get())) == c.geometry);
    // clone() makes the same class again, with no parent.
    std::unique_ptr<QmlGeometry> copy(wrapper->clone());
    ASSERT_TRUE(copy) << c.class_name;
    EXPECT_STREQ(copy->metaObject()->className(), c.class_name);
    EXPECT_EQ(copy->parent(), nullptr);
  }
  Log_capture log;
  EXPECT_EQ(QmlGeometryFactory::create(Gavlin::Geometry(), nullptr), nullptr);
  EXPECT_TRUE(log.contains("Torvik.Runtime.Geometry|"));
  EXPECT_TRUE(log.contains("Unhandled geometry type: 0"));
  // A plain wrapper over nothing clones to nothing, with the same message.
  QmlGeometry plain;
  EXPECT_EQ(plain.clone(), nullptr);

  // The JSON forms: the class follows the JSON, the type name only gates.
  std::unique_ptr<QmlGeometry> polygon(QmlGeometryFactory::create(map_of(square_json), nullptr));
  ASSERT_TRUE(polygon);
  EXPECT_STREQ(polygon->metaObject()->className(), "QmlPolygon");
  std::unique_ptr<QmlGeometry> gated(QmlGeometryFactory::create(QStringLiteral("Point"), map_of(square_json), nullptr));
  ASSERT_TRUE(gated);
  EXPECT_STREQ(gated->metaObject()->className(), "QmlPolygon");
  EXPECT_EQ(QmlGeometryFactory::create(QStringLiteral("point"), map_of(square_json), nullptr), nullptr);
}

TEST_F(Quenfel_geometry_wrappers, geometry_type_names_are_case_sensitive)
{
  EXPECT_EQ(QmlGeometryFactory::geometryTypes(),
            (QStringList{"Point", "Line", "Polyline", "Polygon", "MultiPoint", "Envelope"}));
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {{"Point", true}, {"point", false}, {"Envelope", true}, {"Geometry", false}, {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(QmlGeometryFactory::isGeometry(QString::fromLatin1(c.name)), c.accepted) << c.name;
}

TEST_F(Quenfel_geometry_wrappers, qml_values_read_as_geometries)
{
  Gavlin::Polyline line(Gavlin::SpatialReference(4326));
  line.startPath(0, 0);
  line.lineTo(3, 4);
  QmlPolyline polyline(line, nullptr);
  QmlPolygon polygon(Gavlin::Polygon(Gavlin::GeometryEngine::fromJsonToGeometry(QString::fromLatin1(square_json))),
                     nullptr);

  EXPECT_TRUE(QmlGeometry::rtGeometry(QVariant(QStringLiteral("{\"x\":1,\"y\":2}"))).isNull());
  EXPECT_TRUE(QmlGeometry::rtGeometry(QVariant(42)).isNull());
  EXPECT_TRUE(QmlGeometry::rtGeometry(QVariant()).isNull());

  const Gavlin::Geometry from_map = QmlGeometry::rtGeometry(QVariantMap{{"x", 1}, {"y", 2}});
  ASSERT_EQ(from_map.geometryType(), Gavlin::GeometryType::Point);
  EXPECT_EQ(Gavlin::Point(from_map).x(), 1);
  EXPECT_EQ(Gavlin::Point(from_map).y(), 2);

  // A JavaScript object reaches C++ as a script value.
  const QJSValue script = engine_->evaluate(QStringLiteral("({x: 5, y: 6, spatialReference: {wkid: 4326}})"));
  const Gavlin::Point from_script = QmlPoint::rtPoint(QVariant::fromValue(script));
  EXPECT_EQ(from_script.x(), 5);
  EXPECT_EQ(from_script.spatialReference().wkid(), 4326);

  // A copy of the wrapper's polyline: changing it leaves the wrapper alone.
  Gavlin::Geometry copy = QmlGeometry::rtGeometry(QVariant::fromValue<QObject*>(&polyline));
  EXPECT_TRUE(copy == line);
  Gavlin::Polyline(copy).lineTo(9, 9);
  EXPECT_EQ(polyline.pointCount(), 2);

  EXPECT_TRUE(QmlPoint::rtPoint(QVariant::fromValue<QObject*>(&polygon)).isEmpty());
  EXPECT_EQ(QmlPoint::rtPoint(QVariant::fromValue<QObject*>(&polygon)).geometryType(), Gavlin::GeometryType::Point);
  // A map of another type is no point either.
  EXPECT_EQ(QmlPoint::rtPoint(map_of(square_json)).geometryType(), Gavlin::GeometryType::Point);
  EXPECT_TRUE(QmlPoint::rtPoint(map_of(square_json)).isEmpty());
}

// A script's plain point may give a well-known id that no int holds: it
// reads as the JSON reader reads the point's text, with no reference,
// where the id was cast to an int, which is undefined, and a fraction was
// truncated to a whole id the JSON reader does not take. A whole id, the
// last row, keeps its reference.
TEST_F(Quenfel_geometry_wrappers, a_plain_point_whose_wkid_no_int_holds_reads_as_its_json)
{
  for (const char* wkid :
       {"NaN", "Infinity", "-Infinity", "1e300", "-1e300", "2147483648", "-2147483649", "4326.5", "3857.9", "4326"}) {
    const QJSValue script =
        engine_->evaluate(QStringLiteral("({x: 5, y: 6, spatialReference: {wkid: %1}})").arg(QLatin1String(wkid)));
    ASSERT_FALSE(script.isError()) << wkid;
    const Gavlin::Point read = QmlPoint::rtPoint(QVariant::fromValue(script));
    const Gavlin::Point as_json(
        Gavlin::GeometryEngine::fromJsonToGeometry(JsonUtility::toString(script.toVariant().toMap())));
    EXPECT_EQ(read.x(), 5) << wkid;
    EXPECT_EQ(read.y(), 6) << wkid;
    EXPECT_EQ(read.spatialReference().isEmpty(), qstrcmp(wkid, "4326") != 0) << wkid;
    EXPECT_TRUE(read.spatialReference() == as_json.spatialReference()) << wkid;
  }
}

TEST_F(Quenfel_geometry_wrappers, a_declared_envelope_ends_with_its_four_coordinates_in_any_order)
{
  struct Case {
    const char* name;
    const char* start; // JSON written first, or null
    std::vector<std::pair<const char*, double>> writes;
    double xmin, ymin, xmax, ymax;
  } cases[] = {
      {"in order", nullptr, {{"xMin", 1}, {"yMin", 2}, {"xMax", 3}, {"yMax", 4}}, 1, 2, 3, 4},
      {"maxima first", nullptr, {{"yMax", 4}, {"xMax", 3}, {"yMin", 2}, {"xMin", 1}}, 1, 2, 3, 4},
      {"mixed", nullptr, {{"xMax", 30}, {"yMin", -20}, {"xMin", -10}, {"yMax", 40}}, -10, -20, 30, 40},
      // Past the old maxima: the envelope is crossed in between.
      {"moving past a set envelope",
       R"({"xmin":0,"ymin":0,"xmax":1,"ymax":1})",
       {{"xMin", 5}, {"yMin", 5}, {"xMax", 10}, {"yMax", 10}},
       5,
       5,
       10,
       10},
      // After JSON one write keeps the other three.
      {"one write after json", R"({"xmin":1,"ymin":2,"xmax":3,"ymax":4})", {{"xMax", 8}}, 1, 2, 8, 4},
  };
  for (const Case& c : cases) {
    auto envelope = declare<QmlEnvelope>(QStringLiteral("Envelope {}"));
    ASSERT_TRUE(envelope);
    if (c.start)
      envelope->setJson(map_of(c.start));
    for (const auto& write : c.writes)
      ASSERT_TRUE(envelope->setProperty(write.first, write.second)) << c.name;
    EXPECT_EQ(envelope->xMin(), c.xmin) << c.name;
    EXPECT_EQ(envelope->yMin(), c.ymin) << c.name;
    EXPECT_EQ(envelope->xMax(), c.xmax) << c.name;
    EXPECT_EQ(envelope->yMax(), c.ymax) << c.name;
  }

  // The same from QML itself, the maxima declared first.
  auto declared = declare<QmlEnvelope>(QStringLiteral("Envelope { yMax: 4; xMax: 3; yMin: 2; xMin: 1 }"));
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->rtEnvelope().xMin(), 1);
  EXPECT_EQ(declared->rtEnvelope().yMax(), 4);
  EXPECT_EQ(declared->rect(), QRectF(1, 4, 2, 2));
  // The rectangle written back is the same envelope.
  declared->setRect(QRectF(10, 40, 5, 20));
  EXPECT_EQ(declared->xMin(), 10);
  EXPECT_EQ(declared->yMin(), 20);
  EXPECT_EQ(declared->xMax(), 15);
  EXPECT_EQ(declared->yMax(), 40);
}

TEST_F(Quenfel_geometry_wrappers, change_signals_only_where_a_value_changed)
{
  QmlPoint point(Gavlin::Point(1, 2), nullptr);
  QSignalSpy x(&point, &QmlPoint::xChanged);
  QSignalSpy y(&point, &QmlPoint::yChanged);
  QSignalSpy geometry(&point, &QmlGeometry::geometryChanged);
  QSignalSpy object(&point, &QmlObject::objectChanged);
  point.setX(1);
  EXPECT_EQ(x.count() + geometry.count() + object.count(), 0);
  point.setXY(1, 2); // unchanged values: announced all the same
  EXPECT_EQ(x.count(), 1);
  EXPECT_EQ(y.count(), 1);
  EXPECT_EQ(geometry.count(), 1);
  EXPECT_EQ(object.count(), 1);
  point.setX(7);
  EXPECT_EQ(x.count(), 2);
  EXPECT_EQ(y.count(), 1);
  EXPECT_EQ(point.x(), 7);

  QmlEnvelope envelope(Gavlin::Envelope(0, 0, 1, 1), nullptr);
  QSignalSpy x_min(&envelope, &QmlEnvelope::xMinChanged);
  QSignalSpy whole(&envelope, &QmlGeometry::geometryChanged);
  envelope.setXMin(0);
  envelope.setYMax(1);
  EXPECT_EQ(x_min.count() + whole.count(), 0);
  envelope.setXMin(-1);
  EXPECT_EQ(x_min.count(), 1);
  EXPECT_EQ(whole.count(), 1);
}

TEST_F(Quenfel_geometry_wrappers, every_geometry_change_is_followed_by_object_changed)
{
  auto point = std::make_unique<QmlPoint>(Gavlin::Point(1, 2), nullptr);
  auto envelope = std::make_unique<QmlEnvelope>(Gavlin::Envelope(0, 0, 1, 1), nullptr);
  auto polygon = std::make_unique<QmlPolygon>();
  auto points = std::make_unique<QmlMultiPoint>();
  struct Case {
    const char* name;
    QmlGeometry* wrapper;
    std::function<void()> change;
  } cases[] = {
      {"point setXY", point.get(), [&] { point->setXY(3, 4); }},
      {"envelope offset", envelope.get(), [&] { envelope->offset(1, 1); }},
      {"polygon startPath", polygon.get(), [&] { polygon->startPath(1, 1); }},
      {"multipoint add", points.get(), [&] { points->add(1, 1); }},
      {"json", point.get(),
       [&] {
         point->setJson(QVariantMap{{"x", 8}, {"y", 9}});
       }},
  };
  for (const Case& c : cases) {
    // Each geometryChanged emission emits objectChanged once.
    int geometry_changes = 0;
    int object_changes = 0;
    auto g = QObject::connect(c.wrapper, &QmlGeometry::geometryChanged, [&] { ++geometry_changes; });
    auto o = QObject::connect(c.wrapper, &QmlObject::objectChanged, [&] { ++object_changes; });
    c.change();
    QObject::disconnect(g);
    QObject::disconnect(o);
    EXPECT_GE(geometry_changes, 1) << c.name;
    EXPECT_EQ(object_changes, geometry_changes) << c.name;
  }
}

TEST_F(Quenfel_geometry_wrappers, json_of_another_type_leaves_a_typed_wrapper_alone)
{
  QmlPoint point(Gavlin::Point(1, 2), nullptr);
  QSignalSpy changed(&point, &QmlGeometry::geometryChanged);
  {
    Log_capture log;
    point.setJson(map_of(square_json));
    EXPECT_TRUE(log.contains("Incompatible geometry for Point type wexoGeometryPoint from type wexoGeometryPolygon"));
    // The refused map is not written at warning level: it can be huge.
    for (const QString& line : log.messages()) {
      if (line.contains("Incompatible")) {
        EXPECT_FALSE(line.contains("rings")) << line.toStdString();
      }
    }
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(point.x(), 1);

  QmlGeometry plain;
  QSignalSpy valid(&plain, &QmlGeometry::validChanged);
  QSignalSpy has_z(&plain, &QmlGeometry::hasZChanged);
  plain.setJson(map_of(square_json));
  EXPECT_EQ(plain.geometryType(), QmlEnums::GeometryTypePolygon);
  EXPECT_EQ(plain.property("geometryType").toInt(), 6);
  EXPECT_EQ(plain.geometryTypeString(), "wexoGeometryPolygon");
  EXPECT_EQ(plain.calculateArea2D(), 100);
  EXPECT_EQ(has_z.count(), 1);
  EXPECT_EQ(valid.count(), plain.isValid() ? 1 : 0);
  // The JSON read back is the geometry's.
  EXPECT_EQ(plain.json(), QmlGeometry::toVariantMap(plain.rtGeometry()));
  EXPECT_EQ(plain.json().value("rings").toList().size(), 1);
}

TEST_F(Quenfel_geometry_wrappers, writing_end_xy_makes_qml_read_end_x_and_end_y_again)
{
  auto item = declare<QObject>(QStringLiteral(R"(
    QtObject {
      property Line line: Line {}
      property real ex: line.endX
      property real ey: line.endY
      property real sx: line.startX
      function move() { line.endXY = Qt.createQmlObject('import Torvik.Runtime 10.26; Point { x: 3; y: 4 }', line); }
      function clear() { line.endXY = null; }
    })"));
  ASSERT_TRUE(item);
  QMetaObject::invokeMethod(item.get(), "move");
  EXPECT_EQ(item->property("ex").toDouble(), 3);
  EXPECT_EQ(item->property("ey").toDouble(), 4);
  auto* line = qobject_cast<QmlLine*>(item->property("line").value<QObject*>());
  ASSERT_TRUE(line);
  QSignalSpy end(line, &QmlSegment::endXYChanged);
  Log_capture log;
  QMetaObject::invokeMethod(item.get(), "clear");
  EXPECT_EQ(end.count(), 1);
  EXPECT_TRUE(log.contains("Null value assignment : objectType=Line propertyName=endXY"));
}

TEST_F(Quenfel_geometry_wrappers, texts_name_the_type_coordinates_and_wkid)
{
  const Gavlin::SpatialReference wgs(4326);
  struct Case {
    std::function<QString()> text;
    const char* expected;
  } cases[] = {
      {[&] { return QmlPoint(Gavlin::Point(1.5, 2.25, wgs), nullptr).toText(); }, "Point(1.5, 2.25) WKID:4326"},
      {[&] { return QmlPoint(Gavlin::Point(1, 2, 3, wgs), nullptr).toText(); }, "PointZ(1, 2, 3) WKID:4326"},
      {[&] { return QmlPoint(Gavlin::Point(1.23456789, 2), nullptr).toText(); }, "Point(1.23457, 2) WKID:-1"},
      {[&] { return QmlEnvelope(Gavlin::Envelope(0.1, 0.2, 1.123456789012345, 2, wgs), nullptr).toText(); },
       "Envelope(0.1, 0.2, 1.12345678901235, 2) WKID:4326"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text(), QString::fromLatin1(c.expected));
  QmlGeometry plain(map_of(square_json), nullptr);
  EXPECT_EQ(plain.toText(), "Geometry=wexoGeometryPolygon Envelope(0, 0, 10, 10) WKID:3857");
}

TEST_F(Quenfel_geometry_wrappers, values_handed_out_are_independent_copies)
{
  QmlEnvelope envelope(Gavlin::Envelope(0, 0, 4, 2), nullptr);
  std::unique_ptr<QmlPoint> center(envelope.center());
  ASSERT_TRUE(center);
  EXPECT_EQ(QQmlEngine::objectOwnership(center.get()), QQmlEngine::JavaScriptOwnership);
  center->setXY(100, 100);
  EXPECT_EQ(envelope.centerX(), 2);
  envelope.offset(10, 0);
  EXPECT_EQ(center->x(), 100);
  EXPECT_EQ(envelope.xMin(), 10);
  // An operation on the whole envelope keeps the stored coordinates in step.
  envelope.setYMax(5);
  EXPECT_EQ(envelope.xMin(), 10);
  EXPECT_EQ(envelope.xMax(), 14);
  envelope.scale(2);
  EXPECT_EQ(envelope.width(), 8);
  EXPECT_EQ(envelope.height(), 10);
  std::unique_ptr<QmlPolygon> polygon(envelope.toPolygon());
  EXPECT_EQ(polygon->calculateArea2D(), 80);

  // Out of range corners, the corners of an empty envelope and closing an
  // empty path must not throw into QML.
  std::unique_ptr<QmlPoint> corner(envelope.queryCornerByVal(7));
  EXPECT_TRUE(corner->rtPoint().isEmpty());
  QmlEnvelope nothing;
  for (int index : {0, 3}) {
    std::unique_ptr<QmlPoint> none(nothing.queryCornerByVal(index));
    EXPECT_TRUE(none->rtPoint().isEmpty()) << index;
  }
  QmlPolygon empty;
  QSignalSpy changed(&empty, &QmlGeometry::geometryChanged);
  empty.closePathWithLine();
  std::unique_ptr<QmlPoint> negative(empty.point(-1));
  EXPECT_TRUE(negative->rtPoint().isEmpty());
}

TEST_F(Quenfel_geometry_wrappers, paths_and_points_are_built_from_qml)
{
  auto polygon = declare<QmlPolygon>(QStringLiteral(R"(
    Polygon {
      json: ({spatialReference: {wkid: 3857}})
      Component.onCompleted: { startPath(0, 0); lineTo(0, 2); lineTo(3, 2); lineTo(3, 0); closePathWithLine(); }
    })"));
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->pathCount(), 1);
  EXPECT_DOUBLE_EQ(std::abs(polygon->calculateArea2D()), 6);
  auto points = declare<QmlMultiPoint>(
      QStringLiteral("MultiPoint { Component.onCompleted: { add(1, 2); add(3, 4, 5); add(Qt.createQmlObject("
                     "'import Torvik.Runtime 10.26; Point { x: 6; y: 7 }', this)); removePoint(0) } }"));
  ASSERT_TRUE(points);
  EXPECT_EQ(points->pointCount(), 2);
  std::unique_ptr<QmlPoint> last(points->point(1));
  EXPECT_EQ(last->x(), 6);
  // A null wrapper argument changes nothing.
  points->add(static_cast<QmlPoint*>(nullptr));
  EXPECT_EQ(points->pointCount(), 2);
}

// Each kind of geometry wrapper declared inside a graphic reaches a
// graphics layer and comes back as a wrapper of its own kind with the same
// vertices (the drawing itself is checked with the graphics layer).
TEST_F(Quenfel_geometry_wrappers, wrappers_go_into_a_graphics_layer_and_come_back_as_their_kind)
{
  std::unique_ptr<QmlGraphicsLayer> layer = declare<QmlGraphicsLayer>(
      QStringLiteral("GraphicsLayer {\n"
                     "  Graphic { geometry: Point { x: 1; y: 2 } }\n"
                     "  Graphic { geometry: Polyline { Component.onCompleted: { startPath(0, 0); lineTo(3, 4) } } }\n"
                     "  Graphic { geometry: Envelope { xMin: 0; yMin: 0; xMax: 2; yMax: 1 } }\n"
                     "}"));
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->numberOfGraphics(), 3);
  const QStringList ids = layer->graphicIds();
  const char* kinds[] = {"QmlPoint", "QmlPolyline", "QmlEnvelope"};
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<QmlGraphic> graphic(layer->graphic(ids.at(i)));
    std::unique_ptr<QmlGeometry> geometry(graphic->geometry());
    ASSERT_TRUE(geometry) << i;
    EXPECT_STREQ(geometry->metaObject()->className(), kinds[i]);
  }
  std::unique_ptr<QmlGraphic> first(layer->graphic(ids.at(0)));
  std::unique_ptr<QmlGeometry> point(first->geometry());
  EXPECT_EQ(static_cast<QmlPoint*>(point.get())->y(), 2);
}

TEST_F(Quenfel_geometry_wrappers, point_vectors_are_single_precision_views)
{
  QmlPoint point;
  QSignalSpy geometry(&point, &QmlGeometry::geometryChanged);
  QSignalSpy has_m(&point, &QmlGeometry::hasMChanged);
  point.setVector4D(QVector4D(1.5f, 2.5f, 3.5f, 4.5f));
  EXPECT_EQ(geometry.count(), 1);
  EXPECT_EQ(has_m.count(), 1);
  EXPECT_TRUE(point.hasZ());
  EXPECT_TRUE(point.hasM());
  EXPECT_EQ(point.toText(), "Point(1.5, 2.5, 3.5, 4.5) WKID:-1");
  // Doubles are narrowed on read.
  point.setXY(0.1, 0.2);
  EXPECT_EQ(point.vector2D(), QVector2D(0.1f, 0.2f));
  EXPECT_EQ(point.x(), 0.1);
  ASSERT_TRUE(point.setProperty("point", QPointF(7, 8)));
  EXPECT_EQ(point.vector3D(), QVector3D(7, 8, 3.5f));
}

TEST_F(Quenfel_geometry_wrappers, a_path_added_to_itself_reads_what_it_had)
{
  QmlPolyline line;
  line.startPath(0, 0);
  line.lineTo(1, 1);
  line.add(&line, false);
  EXPECT_EQ(line.pathCount(), 2);
  EXPECT_EQ(line.pointCount(), 4);
  line.insertPath(0, &line, 1, true);
  EXPECT_EQ(line.pathCount(), 3);
  QmlMultiPoint points;
  points.add(1, 1);
  points.add(2, 2);
  points.addMultipoint(&points, 0, -1);
  EXPECT_EQ(points.pointCount(), 4);
}

// Vertex reads never throw into QML. A vertex the core holds as an empty
// point (a NaN coordinate a script wrote) made the public multipath throw;
// it reads as a negative index, an emptied path or one past the end do: an
// empty point, or the origin for the plain points, with a warning.
TEST_F(Quenfel_geometry_wrappers, vertex_reads_answer_empty_for_any_vertex_the_core_has_not)
{
  const double nan = std::nan("");
  const char line_json[] = R"({"paths":[[[0,0],[5,5],[9,0]]],"spatialReference":{"wkid":3857}})";
  struct Case {
    const char* what;
    bool polygon;
    std::function<void(QmlMultiPath&)> change;
    int index;
    bool nan_vertex;
  } cases[] = {
      {"a vertex written NaN", true, [&](QmlMultiPath& p) { static_cast<QmlPolygon&>(p).setXY(0, nan, nan); }, 0, true},
      {"a vertex written NaN in x only", true, [&](QmlMultiPath& p) { static_cast<QmlPolygon&>(p).setXY(2, nan, 5); },
       2, true},
      {"an emptied polygon", true, [](QmlMultiPath& p) { p.removePath(0); }, 0, false},
      {"an emptied polyline", false, [](QmlMultiPath& p) { p.removePath(0); }, 0, false},
      {"past the end", true, nullptr, 4, false},
      {"the largest index", false, nullptr, INT_MAX, false},
      {"a negative index", true, nullptr, -1, false},
      {"the lowest index", false, nullptr, INT_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QmlMultiPath> path;
    if (c.polygon)
      path = std::make_unique<QmlPolygon>();
    else
      path = std::make_unique<QmlPolyline>();
    path->setJson(map_of(c.polygon ? square_json : line_json));
    if (c.change)
      c.change(*path);
    ASSERT_EQ(path->pointCount() > 0, c.nan_vertex || c.index != 0);
    Log_capture log;
    for (QmlPoint* (QmlMultiPath::*read)(int) const : {&QmlMultiPath::point, &QmlMultiPath::xy, &QmlMultiPath::xyz}) {
      std::unique_ptr<QmlPoint> point;
      EXPECT_NO_THROW(point.reset((path.get()->*read)(c.index)));
      ASSERT_TRUE(point);
      EXPECT_TRUE(point->rtPoint().isEmpty());
    }
    QPointF at(1, 1);
    EXPECT_NO_THROW(at = path->qpoint(c.index));
    EXPECT_EQ(at, QPointF());
    // The plain x and y are read as the core holds them.
    EXPECT_NO_THROW(at = path->qxy(c.index));
    if (c.nan_vertex)
      EXPECT_TRUE(std::isnan(at.x()));
    else
      EXPECT_EQ(at, QPointF());
    EXPECT_EQ(log.contains(QStringLiteral("refused")), c.nan_vertex);
  }
  // The vertices the core still has read as before.
  QmlPolygon written;
  written.setJson(map_of(square_json));
  written.setXY(0, nan, nan);
  std::unique_ptr<QmlPoint> next(written.point(1));
  EXPECT_EQ(next->x(), 0);
  EXPECT_EQ(next->y(), 10);
  EXPECT_EQ(written.qpoint(1), QPointF(0, 10));
}
