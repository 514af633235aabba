// Spatial reference and unit wrappers: writes notify only on a change,
// every read of an object-valued property is a new wrapper, the shared unit
// lists are the same read-only lists on every read, conversions answer 0
// where no conversion exists, and unit wrappers never reach a freed unit.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_torvik_runtime.h>
#include <TorvikRuntimeLib/Geometry/qml_angular_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_area_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_engine.h>
#include <TorvikRuntimeLib/Geometry/qml_linear_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Geometry/qml_unit_factory.h>

#include <QQmlEngine>
#include <QQmlListReference>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Quenfel_test;

class Quenfel_spatial_references_and_units : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_spatial_references_and_units, wkid_writes_notify_once_and_the_rest_follows)
{
  QmlSpatialReference sr(Gavlin::SpatialReference(4326), nullptr);
  QSignalSpy changed(&sr, &QmlSpatialReference::spatialReferenceChanged);
  QSignalSpy object(&sr, &QmlObject::objectChanged);
  sr.setWkid(4326);
  EXPECT_EQ(changed.count(), 0);
  ASSERT_TRUE(sr.setProperty("wkid", 3857));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(object.count(), 1);
  EXPECT_EQ(sr.wkt(), Gavlin::SpatialReference(3857).text());
  EXPECT_EQ(sr.coordinateSystemType(), QmlEnums::SpatialReferenceTypeProjected);
  EXPECT_TRUE(sr.isAnyWebMercator());
  std::unique_ptr<QmlUnit> unit(sr.unit());
  ASSERT_TRUE(unit);
  EXPECT_STREQ(unit->metaObject()->className(), "QmlLinearUnit");
  EXPECT_EQ(unit->wkid(), 9001);

  // The same wkt written again is no change; another one is.
  sr.setWkt(sr.wkt());
  EXPECT_EQ(changed.count(), 1);
  sr.setWkt(Gavlin::SpatialReference(4326).text());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(sr.wkid(), 4326);
  std::unique_ptr<QmlUnit> angular(sr.unit());
  ASSERT_TRUE(angular);
  EXPECT_STREQ(angular->metaObject()->className(), "QmlAngularUnit");
  EXPECT_EQ(angular->unitType(), QmlEnums::UnitTypeAngular);

  // A null unit empties the reference and still notifies.
  sr.setUnit(nullptr);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(sr.value().isEmpty());
  EXPECT_EQ(sr.unit(), nullptr);

  // A unit gives an unknown system in that unit.
  QmlLinearUnit foot(QmlEnums::LinearUnitCodeFoot, nullptr);
  sr.setUnit(&foot);
  EXPECT_EQ(changed.count(), 4);
  std::unique_ptr<QmlUnit> feet(sr.unit());
  ASSERT_TRUE(feet);
  EXPECT_EQ(feet->wkid(), 9002);
}

TEST_F(Quenfel_spatial_references_and_units, object_valued_reads_are_new_wrappers_owned_by_qml)
{
  QmlSpatialReference sr(Gavlin::SpatialReference(3857), nullptr);
  std::unique_ptr<QmlSpatialReference> first(sr.gcs());
  std::unique_ptr<QmlSpatialReference> second(sr.gcs());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->wkid(), 4326);
  EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(first->parent(), nullptr);
  std::unique_ptr<QmlEnvelope> extent(sr.pannableExtent());
  EXPECT_TRUE(sr.isPannable());
  EXPECT_GT(extent->width(), 0);

  // JSON in and out.
  QmlSpatialReference from_json(QVariantMap{{"wkid", 4326}}, nullptr);
  EXPECT_EQ(from_json.wkid(), 4326);
  EXPECT_TRUE(from_json.isWgs84());
  EXPECT_EQ(from_json.json().value("wkid").toInt(), 4326);
}

TEST_F(Quenfel_spatial_references_and_units, unit_wrappers_outlive_what_they_came_from)
{
  // The unit of a spatial reference wrapper QML has dropped.
  auto sr = std::make_unique<QmlSpatialReference>(Gavlin::SpatialReference(3857), nullptr);
  std::unique_ptr<QmlUnit> unit(sr->unit());
  sr.reset();
  EXPECT_EQ(unit->wkid(), 9001);
  EXPECT_EQ(unit->convertUnits(1, unit.get()), 1);

  // A reference made from a unit wrapper QML has dropped since.
  QmlSpatialReference local;
  {
    QmlLinearUnit foot(QmlEnums::LinearUnitCodeFoot, nullptr);
    local.setUnit(&foot);
  }
  std::unique_ptr<QmlUnit> local_unit(local.unit());
  ASSERT_TRUE(local_unit);
  EXPECT_EQ(local_unit->wkid(), 9002);

  // A given unit deleted by its owner: the wrapper holds no unit any more.
  auto given = std::make_unique<Gavlin::LinearUnit>(9036);
  QmlLinearUnit wrapper(given.get(), nullptr);
  EXPECT_EQ(wrapper.wkid(), 9036);
  // A wkid write replaces the unit but never deletes one it was given.
  wrapper.setWkid(9001);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(given->wkid(), 9036);
  QmlLinearUnit watching(given.get(), nullptr);
  given.reset();
  EXPECT_EQ(watching.rtUnit(), nullptr);
  EXPECT_EQ(watching.wkid(), -1);
  EXPECT_EQ(watching.convertToMeters(1), 0);

  // A unit the wrapper made goes when it is replaced.
  QmlAngularUnit own(nullptr);
  QPointer<Gavlin::Unit> radian = own.rtUnit();
  QSignalSpy changed(&own, &QmlUnit::wkidChanged);
  own.setWkid(9101);
  EXPECT_EQ(changed.count(), 0);
  own.setWkid(9102);
  EXPECT_EQ(changed.count(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(radian.isNull());
  EXPECT_NEAR(own.convertToRadians(180), 3.14159265358979323846, 1e-12);
}

TEST_F(Quenfel_spatial_references_and_units, unit_lists_are_shared_and_read_only)
{
  std::unique_ptr<QObject> holder(create(*engine_, QStringLiteral(R"(
    import QtQml 2.15
    import Torvik.Runtime 10.26
    QtObject {
      property var engine: TorvikRuntime.geometryEngine
      function counts() { return [engine.linearUnits.length, engine.angularUnits.length, engine.areaUnits.length] }
      function fortieth() { return engine.linearUnits[39].wkid }
      function same() { return engine.linearUnits[3] === engine.linearUnits[3] }
      function replace() { engine.linearUnits = []; }
    })")));
  ASSERT_TRUE(holder);
  QVariant counts;
  QMetaObject::invokeMethod(holder.get(), "counts", Q_RETURN_ARG(QVariant, counts));
  EXPECT_EQ(counts.toList(), (QVariantList{57, 10, 61}));
  QVariant fortieth;
  QMetaObject::invokeMethod(holder.get(), "fortieth", Q_RETURN_ARG(QVariant, fortieth));
  EXPECT_EQ(fortieth.toInt(), 109002);
  QVariant same;
  QMetaObject::invokeMethod(holder.get(), "same", Q_RETURN_ARG(QVariant, same));
  EXPECT_TRUE(same.toBool());

  // Assigning to the list itself fails; the list stays.
  {
    Log_capture log;
    QMetaObject::invokeMethod(holder.get(), "replace");
  }
  QMetaObject::invokeMethod(holder.get(), "counts", Q_RETURN_ARG(QVariant, counts));
  EXPECT_EQ(counts.toList(), (QVariantList{57, 10, 61}));

  QmlGeometryEngine engine;
  QQmlListProperty<QmlLinearUnit> list = engine.linearUnits();
  ASSERT_EQ(list.count(&list), 57);
  EXPECT_EQ(list.append, nullptr);
  EXPECT_EQ(list.clear, nullptr);
  QmlLinearUnit* yard = list.at(&list, 39);
  EXPECT_EQ(yard, engine.linearUnits().at(&list, 39));
  EXPECT_EQ(QQmlEngine::objectOwnership(yard), QQmlEngine::CppOwnership);
  EXPECT_EQ(list.at(&list, 57), nullptr);
  // An entry is shared: a wkid written to it is what every later reader
  // sees (kept so, as applications may rely on it), so put it back.
  yard->setWkid(9001);
  QQmlListProperty<QmlLinearUnit> again = engine.linearUnits();
  EXPECT_EQ(again.at(&again, 39)->wkid(), 9001);
  yard->setWkid(109002);
}

TEST_F(Quenfel_spatial_references_and_units, conversions_answer_zero_where_none_exists)
{
  QmlLinearUnit meter(QmlEnums::LinearUnitCodeMeter, nullptr);
  QmlLinearUnit kilometer(QmlEnums::LinearUnitCodeKilometer, nullptr);
  QmlAngularUnit degree(QmlEnums::AngularUnitCodeDegree, nullptr);
  QmlAreaUnit hectare(QmlEnums::AreaUnitCodeHectare, nullptr);
  struct Case {
    const char* name;
    double value;
    double expected;
  } cases[] = {
      {"km to m", meter.convertUnits(1, &kilometer), 1000},
      {"m to km", kilometer.convertUnits(250, &meter), 0.25},
      {"null from", meter.convertUnits(1, nullptr), 0},
      {"linear to angular", degree.convertUnits(1, &meter), 0},
      {"factor km to m", kilometer.conversionFactor(&meter), 1000},
      {"factor to null", kilometer.conversionFactor(nullptr), 0},
      {"factor area to linear", hectare.conversionFactor(&meter), 0},
      {"hectare in m2", hectare.convertToSquareMeters(1), 10000},
      {"m in km", kilometer.convertFromMeters(1500), 1.5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.value, c.expected, 1e-12) << c.name;
  EXPECT_EQ(kilometer.property("baseFactor").toDouble(), 1000);
  EXPECT_FALSE(kilometer.name().isEmpty());
}

TEST_F(Quenfel_spatial_references_and_units, the_factory_picks_the_wrapper_by_unit_type)
{
  struct Case {
    int wkid;
    const char* class_name;
  } cases[] = {{9001, "QmlLinearUnit"}, {9102, "QmlAngularUnit"}, {109404, "QmlAreaUnit"}};
  for (const Case& c : cases) {
    std::unique_ptr<QmlUnit> made(QmlUnitFactory::create(QStringLiteral("Unit"), {{"wkid", c.wkid}}, nullptr));
    ASSERT_TRUE(made) << c.wkid;
    EXPECT_STREQ(made->metaObject()->className(), c.class_name);
    EXPECT_EQ(made->wkid(), c.wkid);
    EXPECT_EQ(QQmlEngine::objectOwnership(made.get()), QQmlEngine::JavaScriptOwnership);
  }
  EXPECT_EQ(QmlUnitFactory::create(QStringLiteral("Unit"), {{"name", "meter"}}, nullptr), nullptr);
  EXPECT_EQ(QmlUnitFactory::create(QStringLiteral("Unit"), {{"wkid", 123}}, nullptr), nullptr);
  EXPECT_EQ(QmlUnitFactory::create(nullptr, nullptr), nullptr);

  // A spatial reference's angular unit.
  Gavlin::SpatialReference wgs(4326);
  std::unique_ptr<QmlUnit> angular(QmlUnitFactory::create(wgs.unit(), nullptr));
  ASSERT_TRUE(angular);
  EXPECT_STREQ(angular->metaObject()->className(), "QmlAngularUnit");

  EXPECT_EQ(QmlUnitFactory::unitTypes(), (QStringList{"Unit", "AngularUnit", "AreaUnit", "LinearUnit"}));
  struct Name {
    const char* name;
    bool accepted;
  } names[] = {{"LinearUnit", true}, {"linearUnit", false}, {"Unit", true}, {"unit", false}, {"Point", false}};
  for (const Name& n : names)
    EXPECT_EQ(QmlUnitFactory::isUnit(QString::fromLatin1(n.name)), n.accepted) << n.name;
}

// The factory reads a script's wkid as the wkid property takes it:
// truncated, where it was rounded (9001.6 made the foot 9002), and a number
// no int holds makes no unit, with a warning, where it was read as 0 or a
// wrapped code.
TEST_F(Quenfel_spatial_references_and_units, the_factory_truncates_a_wkid_and_refuses_one_no_int_holds)
{
  const struct {
    double wkid;
    int expected; // 0: no unit
  } cases[] = {
      {9001.6, 9001},
      {9102.5, 9102},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {4294976297.0, 0}, // 9001 past two to the 32nd
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wkid);
    Log_capture log;
    std::unique_ptr<QmlUnit> made(QmlUnitFactory::create(QStringLiteral("Unit"), {{"wkid", c.wkid}}, nullptr));
    if (c.expected == 0) {
      EXPECT_EQ(made, nullptr);
      EXPECT_TRUE(log.contains(QStringLiteral("Invalid wkid")));
      continue;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->wkid(), c.expected);
    // The same number written to the property.
    std::unique_ptr<QObject> declared(
        create(*engine_, QStringLiteral("import Torvik.Runtime 10.26\n%1 { property real n: %2; wkid: n }")
                             .arg(QString::fromLatin1(made->metaObject()->className() + 3))
                             .arg(c.wkid, 0, 'g', 17)));
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->property("wkid").toInt(), c.expected);
  }
}

TEST_F(Quenfel_spatial_references_and_units, units_and_references_declared_in_qml)
{
  std::unique_ptr<QObject> holder(create(*engine_, QStringLiteral(R"(
    import QtQml 2.15
    import Torvik.Runtime 10.26
    QtObject {
      property LinearUnit km: LinearUnit { wkid: Enums.LinearUnitCodeKilometer }
      property SpatialReference sr: SpatialReference { wkid: 3857 }
      property LinearUnit meter: LinearUnit {}
      property real thousand: meter.convertUnits(1, km)
      property int gcsWkid: sr.gcs.wkid
    })")));
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->property("thousand").toDouble(), 1000);
  EXPECT_EQ(holder->property("gcsWkid").toInt(), 4326);
}
