// The answer of a nearest-coordinate or nearest-vertex query, read-only.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/proximity_2d_result.h>

class QmlPoint;

class QmlProximity2DResult : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlPoint* coordinate READ coordinate CONSTANT)
  Q_PROPERTY(int vertexIndex READ vertexIndex CONSTANT)
  Q_PROPERTY(double distance READ distance CONSTANT)

public:
  explicit QmlProximity2DResult(QObject* parent = nullptr);
  QmlProximity2DResult(const Gavlin::Proximity2DResult& value, QObject* parent);

  const Gavlin::Proximity2DResult& value() const { return value_; }
  // A new point wrapper on each read.
  QmlPoint* coordinate() const;
  int vertexIndex() const { return value_.vertexIndex(); }
  double distance() const { return value_.distance(); }

private:
  Gavlin::Proximity2DResult value_;
};
