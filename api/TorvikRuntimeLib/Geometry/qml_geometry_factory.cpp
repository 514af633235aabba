// The wrapper class follows the geometry's own type, never the caller's
// expectation, so QML can test geometryType of whatever it gets back.
#include "qml_geometry_factory.h"

#include "qml_envelope.h"
#include "qml_line.h"
#include "qml_multi_point.h"
#include "qml_point.h"
#include "qml_polygon.h"
#include "qml_polyline.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_object_factory.h>

#include <QQmlEngine>

// Chooses the wrapper by the geometry's runtime type and gives it to the JavaScript engine.
// Callers must be ready for null.
QmlGeometry* QmlGeometryFactory::create(const Gavlin::Geometry& geometry, QObject* parent)
{
  QmlGeometry* wrapper = nullptr;
  switch (geometry.geometryType()) {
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
  // Takes in the general type Geometry, which no case lists, so cloning a wrapper that holds such
  // a geometry ends here with a logged error and null.
  default:
    qCCritical(QML_GEOMETRY) << Q_FUNC_INFO << "Unhandled geometry type:" << static_cast<int>(geometry.geometryType());
    return nullptr;
  }
  // Set explicitly so that the wrapper can be collected even if it does not reach QML as a
  // method's return value. A wrapper with a parent is not collected while it has that parent.
  QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::JavaScriptOwnership);
  return wrapper;
}

QmlGeometry* QmlGeometryFactory::create(const QVariantMap& json, QObject* parent)
{
  // The map's content decides the class: {x: 1, y: 2} is read as a point and so becomes a
  // QmlPoint.
  return create(QmlGeometry::toRtGeometry(json), parent);
}

QmlGeometry* QmlGeometryFactory::create(const QString& typeName, const QVariantMap& json, QObject* parent)
{
  // The name is only a gate, tested before the map is read. The name of the polyline wrapper with
  // a point's map still gives a QmlPoint.
  return isGeometry(typeName) ? create(json, parent) : nullptr;
}

// An exact, case-sensitive match against the list below.
bool QmlGeometryFactory::isGeometry(const QString& typeName) { return geometryTypes().contains(typeName); }

const QStringList& QmlGeometryFactory::geometryTypes()
{
  // Built once, on the first call, from the classes' meta-objects, so renaming a class needs no
  // edit to a string here. A new geometry wrapper needs an entry here as well as a case in create.
  static const QStringList types = {
      QmlObjectFactory::typeName(QmlPoint::staticMetaObject),
      QmlObjectFactory::typeName(QmlLine::staticMetaObject),
      QmlObjectFactory::typeName(QmlPolyline::staticMetaObject),
      QmlObjectFactory::typeName(QmlPolygon::staticMetaObject),
      QmlObjectFactory::typeName(QmlMultiPoint::staticMetaObject),
      QmlObjectFactory::typeName(QmlEnvelope::staticMetaObject),
  };
  return types;
}
