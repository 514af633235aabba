// Start and end points in and out as new point wrappers; writes always
// notify, so QML re-reads startX/startY or endX/endY after each.
#include "qml_segment.h"

#include "qml_point.h"

QmlSegment::QmlSegment(QObject* parent) : QmlGeometry(parent) {}

// Each setter passes the name of its QML property, so the warning tells a script which write was
// null: setEnd passes "endXY", not its own method name.
Gavlin::Point QmlSegment::pointOf_(QmlPoint* point, const char* propertyName)
{
  if (point)
    return point->rtPoint();
  setPropertyNullWarning(QString::fromLatin1(propertyName));
  return Gavlin::Point();
}

// The wrapper has no Qt parent; engineOwned leaves its lifetime to the QML engine, so the segment
// keeps no pointer to it.
QmlPoint* QmlSegment::startXY() const { return engineOwned(new QmlPoint(rtSegment().startXY(), nullptr)); }

void QmlSegment::setStartXY(QmlPoint* point)
{
  rtSegment().setStartXY(pointOf_(point, "startXY"));
  emit startXYChanged();
}

QmlPoint* QmlSegment::startXYZ() const { return engineOwned(new QmlPoint(rtSegment().startXYZ(), nullptr)); }

void QmlSegment::setStartXYZ(QmlPoint* point)
{
  rtSegment().setStartXYZ(pointOf_(point, "startXYZ"));
  emit startXYZChanged();
}

QmlPoint* QmlSegment::endXY() const { return engineOwned(new QmlPoint(rtSegment().endXY(), nullptr)); }

void QmlSegment::setEnd(QmlPoint* point)
{
  rtSegment().setEnd(pointOf_(point, "endXY"));
  emit endXYChanged();
}

// An invokable, not a property: no change signal belongs to it, so QML must call it again to see a
// later start point.
QmlPoint* QmlSegment::queryStart() const { return engineOwned(new QmlPoint(rtSegment().queryStart(), nullptr)); }

QmlPoint* QmlSegment::queryEnd() const { return engineOwned(new QmlPoint(rtSegment().queryEnd(), nullptr)); }
