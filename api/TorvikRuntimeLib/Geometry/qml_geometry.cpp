// Wrappers hold copies (the public geometries share their core until one
// copy changes), so a wrapper handed to QML never changes what it came from.
#include "qml_geometry.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <QQmlEngine>

QmlGeometry::QmlGeometry(QObject* parent) : QmlObject(parent) {}

void QmlGeometry::setSpatialReference(const Gavlin::SpatialReference& spatialReference) {
  rtGeometry().setSpatialReference(spatialReference);
}

Gavlin::Geometry QmlGeometry::rtGeometry(const QVariant& value) {
  if (auto* wrapper = qobject_cast<QmlGeometry*>(value.value<QObject*>()))
    return wrapper->rtGeometry();
  return Gavlin::Geometry();
}

QmlPoint::QmlPoint(QObject* parent) : QmlGeometry(parent) {}

QmlPoint::QmlPoint(const Gavlin::Point& point, QObject* parent) : QmlGeometry(parent), point_(point) {}

void QmlPoint::setXY(double x, double y) { point_.setXY(x, y); }

void QmlPoint::setXYZ(double x, double y, double z) { point_.setXYZ(x, y, z); }

Gavlin::Point QmlPoint::rtPoint(const QVariant& value) {
  if (auto* wrapper = qobject_cast<QmlPoint*>(value.value<QObject*>()))
    return wrapper->rtPoint();
  return Gavlin::Point();
}

QmlEnvelope::QmlEnvelope(QObject* parent) : QmlGeometry(parent) {}

QmlEnvelope::QmlEnvelope(const Gavlin::Envelope& envelope, QObject* parent)
    : QmlGeometry(parent), envelope_(envelope) {}

QmlMultiPoint::QmlMultiPoint(QObject* parent) : QmlGeometry(parent) {}

QmlMultiPoint::QmlMultiPoint(const Gavlin::MultiPoint& points, QObject* parent)
    : QmlGeometry(parent), points_(points) {}

QmlMultiPath::QmlMultiPath(QObject* parent) : QmlGeometry(parent) {}

QmlPolyline::QmlPolyline(QObject* parent) : QmlMultiPath(parent) {}

QmlPolyline::QmlPolyline(const Gavlin::Polyline& polyline, QObject* parent)
    : QmlMultiPath(parent), polyline_(polyline) {}

QmlPolygon::QmlPolygon(QObject* parent) : QmlMultiPath(parent) {}

QmlPolygon::QmlPolygon(const Gavlin::Polygon& polygon, QObject* parent) : QmlMultiPath(parent), polygon_(polygon) {}

QmlSegment::QmlSegment(QObject* parent) : QmlGeometry(parent) {}

QmlLine::QmlLine(QObject* parent) : QmlSegment(parent) {}

QmlLine::QmlLine(const Gavlin::Line& line, QObject* parent) : QmlSegment(parent), line_(line) {}

QmlGeometry* QmlGeometryFactory::create(const Gavlin::Geometry& geometry, QObject* parent) {
  QmlGeometry* wrapper = nullptr;
  switch (geometry.type()) {
  case Gavlin::GeometryType::Point:
    wrapper = new QmlPoint(Gavlin::Point(geometry), parent);
    break;
  case Gavlin::GeometryType::Line:
    wrapper = new QmlLine(Gavlin::Line(geometry), parent);
    break;
  case Gavlin::GeometryType::Envelope:
    wrapper = new QmlEnvelope(Gavlin::Envelope(geometry), parent);
    break;
  case Gavlin::GeometryType::MultiPoint:
    wrapper = new QmlMultiPoint(Gavlin::MultiPoint(geometry), parent);
    break;
  case Gavlin::GeometryType::Polyline:
    wrapper = new QmlPolyline(Gavlin::Polyline(geometry), parent);
    break;
  case Gavlin::GeometryType::Polygon:
    wrapper = new QmlPolygon(Gavlin::Polygon(geometry), parent);
    break;
  default:
    qCCritical(QML_GEOMETRY) << Q_FUNC_INFO << "Unhandled geometry type:" << static_cast<int>(geometry.type());
    return nullptr;
  }
  QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::JavaScriptOwnership);
  return wrapper;
}
