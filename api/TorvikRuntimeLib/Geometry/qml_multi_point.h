// QML's multipoint: an ordered set of points edited in place; every edit is
// announced with geometryChanged.
#pragma once

#include "qml_geometry.h"

#include <qt_api/geometry/multi_point.h>

// Keeps a multipoint by value and edits it in place. Each editing method writes to that value and
// then emits geometryChanged, without testing whether anything really changed. Methods that take a
// wrapper return early on null, and then no signal is sent.
class QmlMultiPoint : public QmlGeometry {
  Q_OBJECT
  Q_PROPERTY(int pointCount READ pointCount)

public:
  explicit QmlMultiPoint(QObject* parent = nullptr);
  QmlMultiPoint(const Gavlin::MultiPoint& points, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return points_; }
  Gavlin::Geometry& rtGeometry() override { return points_; }
  bool hasZ() const override { return points_.hasZ(); }
  bool hasM() const override { return points_.hasM(); }

  int pointCount() const { return points_.pointCount(); }
  Q_INVOKABLE QmlPoint* point(int index) const;
  // Null wrappers change nothing.
  Q_INVOKABLE void setPoint(int index, QmlPoint* point);
  Q_INVOKABLE void setXY(int index, double x, double y);
  Q_INVOKABLE void add(QmlPoint* point);
  Q_INVOKABLE void add(double x, double y);
  Q_INVOKABLE void add(double x, double y, double z);
  Q_INVOKABLE void addMultipoint(QmlMultiPoint* multiPoint, int fromPointIndex, int toPointIndex);
  Q_INVOKABLE void insertPoint(int beforePointIndex, QmlPoint* point);
  Q_INVOKABLE void removePoint(int pointIndex);

private:
  // rtGeometry() also gives this out by mutable reference, and a change made that way emits no
  // geometryChanged by itself.
  Gavlin::MultiPoint points_;
};
