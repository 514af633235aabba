// The answer of a geodesic distance between two points, read-only. The
// engine's result names the unit it was asked for without owning it (the
// unit of a wrapper or spatial reference that may go first), so this wrapper
// keeps a copy of the unit and its value refers to that copy.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/geodesic_distance_result.h>

class QmlUnit;

class QmlGeodesicDistanceResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(double distance READ distance CONSTANT)
  Q_PROPERTY(QmlUnit* unit READ unit CONSTANT)
  Q_PROPERTY(double azimuthFrom1To2 READ azimuthFrom1To2 CONSTANT)
  Q_PROPERTY(double azimuthFrom2To1 READ azimuthFrom2To1 CONSTANT)

public:
  explicit QmlGeodesicDistanceResult(QObject* parent = nullptr);
  QmlGeodesicDistanceResult(const Gavlin::GeodesicDistanceResult& value, QObject* parent);

  const Gavlin::GeodesicDistanceResult& value() const { return value_; }
  double distance() const { return value_.distance(); }
  // A new wrapper holding its own copy of the unit; null without a unit.
  QmlUnit* unit() const;
  double azimuthFrom1To2() const { return value_.azimuthFrom1To2(); }
  double azimuthFrom2To1() const { return value_.azimuthFrom2To1(); }

private:
  Gavlin::GeodesicDistanceResult value_;
};
