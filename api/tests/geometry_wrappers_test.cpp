// The geometry wrappers other wrappers exchange: the factory gives the
// wrapper of each geometry's own type holding an equal copy, values read
// back from QML variants, and changes to a wrapper stay in its copy.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Geometry/qml_geometry.h>

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

class Quenfel_geometry_wrappers : public ::testing::Test {
protected:
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_geometry_wrappers, the_factory_wraps_each_type_in_its_own_class) {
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
  }
  Log_capture log;
  EXPECT_EQ(QmlGeometryFactory::create(Gavlin::Geometry(), nullptr), nullptr);
  EXPECT_TRUE(log.contains("Unhandled geometry type:"));
}

TEST_F(Quenfel_geometry_wrappers, values_from_variants_and_changes_stay_in_the_copy) {
  const Gavlin::Point source(3, 4, Gavlin::SpatialReference(4326));
  QmlPoint wrapper(source, nullptr);
  wrapper.setXY(5, 6);
  EXPECT_EQ(source.x(), 3);
  EXPECT_EQ(QmlPoint::rtPoint(QVariant::fromValue<QObject*>(&wrapper)).x(), 5);
  wrapper.setXYZ(7, 8, 9);
  EXPECT_TRUE(wrapper.hasZ());
  EXPECT_EQ(wrapper.rtPoint().z(), 9);

  QObject other;
  EXPECT_TRUE(QmlPoint::rtPoint(QVariant::fromValue<QObject*>(&other)).isEmpty());
  EXPECT_TRUE(QmlGeometry::rtGeometry(QVariant(42)).isNull());

  QmlEnvelope extent(Gavlin::Envelope(0, 0, 1, 1), nullptr);
  extent.setSpatialReference(Gavlin::SpatialReference(3857));
  EXPECT_EQ(extent.rtEnvelope().spatialReference().wkid(), 3857);
}
