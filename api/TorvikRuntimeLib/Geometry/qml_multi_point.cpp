// Every edit goes to the held multipoint and is announced; the public
// multipoint refuses bad indexes itself, so nothing here checks them.
#include "qml_multi_point.h"

#include "qml_point.h"

QmlMultiPoint::QmlMultiPoint(QObject* parent) : QmlGeometry(parent) {}

QmlMultiPoint::QmlMultiPoint(const Gavlin::MultiPoint& points, QObject* parent) : QmlGeometry(parent), points_(points)
{
}

QmlPoint* QmlMultiPoint::point(int index) const { return engineOwned(new QmlPoint(points_.point(index), nullptr)); }

void QmlMultiPoint::setPoint(int index, QmlPoint* point)
{
  if (isNullArgument_(point, "setPoint"))
    return;
  points_.setPoint(index, point->rtPoint());
  emit geometryChanged();
}

void QmlMultiPoint::setXY(int index, double x, double y)
{
  points_.setXY(index, x, y);
  emit geometryChanged();
}

void QmlMultiPoint::add(QmlPoint* point)
{
  if (isNullArgument_(point, "add"))
    return;
  points_.add(point->rtPoint());
  emit geometryChanged();
}

void QmlMultiPoint::add(double x, double y)
{
  points_.add(x, y);
  emit geometryChanged();
}

void QmlMultiPoint::add(double x, double y, double z)
{
  points_.add(x, y, z);
  emit geometryChanged();
}

void QmlMultiPoint::addMultipoint(QmlMultiPoint* multiPoint, int fromPointIndex, int toPointIndex)
{
  if (isNullArgument_(multiPoint, "addMultipoint"))
    return;
  // A copy: adding a multipoint to itself must not read what it writes.
  const Gavlin::MultiPoint source = multiPoint->points_;
  points_.add(source, fromPointIndex, toPointIndex);
  emit geometryChanged();
}

void QmlMultiPoint::insertPoint(int beforePointIndex, QmlPoint* point)
{
  if (isNullArgument_(point, "insertPoint"))
    return;
  points_.insertPoint(beforePointIndex, point->rtPoint());
  emit geometryChanged();
}

void QmlMultiPoint::removePoint(int pointIndex)
{
  points_.removePoint(pointIndex);
  emit geometryChanged();
}
