// Conversions between QML values and geometries go through the public JSON
// form, so a JavaScript object QML builds ({x: 1, y: 2, spatialReference:
// {...}}) and a geometry wrapper are accepted alike. The constructor ties
// geometryChanged to objectChanged, which graphics listen to while QML
// builds them.
#include "qml_geometry.h"

#include "qml_envelope.h"
#include "qml_geometry_factory.h"
#include "qml_spatial_reference.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/envelope.h>
#include <qt_api/geometry/geometry_engine.h>

QmlGeometry::QmlGeometry(QObject* parent) : QmlObject(parent) {
  connect(this, &QmlGeometry::geometryChanged, this, &QmlObject::objectChanged);
}

QmlGeometry::QmlGeometry(const QVariantMap& json, QObject* parent) : QmlGeometry(parent) {
  geometry_ = toRtGeometry(json);
}

QString QmlGeometry::toText() const {
  const Gavlin::Envelope extent = rtGeometry().queryEnvelope();
  return QStringLiteral("Geometry=%1 Envelope(%2, %3, %4, %5) WKID:%6")
      .arg(geometryTypeString())
      .arg(extent.xMin(), 0, 'g', 15)
      .arg(extent.yMin(), 0, 'g', 15)
      .arg(extent.xMax(), 0, 'g', 15)
      .arg(extent.yMax(), 0, 'g', 15)
      .arg(extent.spatialReference().wkid());
}

QString QmlGeometry::toJsonString() const { return Gavlin::GeometryEngine::geometryToJson(rtGeometry()); }

void QmlGeometry::setJson(const QVariantMap& json) {
  const bool wasValid = isValid();
  const Gavlin::Geometry read = toRtGeometry(json);
  const Gavlin::GeometryType current = rtGeometry().geometryType();
  if (current != Gavlin::GeometryType::Geometry && current != read.geometryType()) {
    // The map itself only at debug level: geometry JSON can be megabytes.
    qCWarning(QML_GEOMETRY).noquote() << Q_FUNC_INFO << "Incompatible geometry for" << objectType(this) << "type"
                                      << geometryTypeString() << "from type"
                                      << Gavlin::GeometryEngine::toStringfromGeometryType(read.geometryType());
    qCDebug(QML_GEOMETRY) << Q_FUNC_INFO << "Refused JSON:" << json;
    return;
  }
  rtGeometry() = read;
  geometryReplaced();
  emit geometryChanged();
  emit hasZChanged();
  emit hasMChanged();
  if (!wasValid && isValid())
    emit validChanged();
}

QVariantMap QmlGeometry::toVariantMap() const { return toVariantMap(rtGeometry()); }

QmlEnums::GeometryType QmlGeometry::geometryType() const {
  return static_cast<QmlEnums::GeometryType>(rtGeometry().geometryType());
}

QString QmlGeometry::geometryTypeString() const {
  return Gavlin::GeometryEngine::toStringfromGeometryType(rtGeometry().geometryType());
}

int QmlGeometry::dimension() const { return rtGeometry().dimension(); }

bool QmlGeometry::isValid() const { return rtGeometry().isValid(); }

QmlSpatialReference* QmlGeometry::spatialReference() const {
  return engineOwned(new QmlSpatialReference(rtGeometry().spatialReference(), nullptr));
}

void QmlGeometry::setSpatialReference(QmlSpatialReference* spatialReference) {
  if (spatialReference)
    setSpatialReference(spatialReference->value());
}

void QmlGeometry::setSpatialReference(const Gavlin::SpatialReference& spatialReference) {
  const bool wasValid = isValid();
  rtGeometry().setSpatialReference(spatialReference);
  emit spatialReferenceChanged();
  if (!wasValid && isValid())
    emit validChanged();
}

QmlGeometry* QmlGeometry::clone() const { return QmlGeometryFactory::create(rtGeometry(), nullptr); }

QmlEnvelope* QmlGeometry::queryEnvelope() const {
  return engineOwned(new QmlEnvelope(rtGeometry().queryEnvelope(), nullptr));
}

double QmlGeometry::calculateArea2D() const { return rtGeometry().calculateArea2D(); }

double QmlGeometry::calculateLength2D() const { return rtGeometry().calculateLength2D(); }

Gavlin::Geometry QmlGeometry::rtGeometry(const QVariant& value) {
  if (auto* wrapper = qobject_cast<QmlGeometry*>(value.value<QObject*>()))
    return wrapper->rtGeometry();
  if (value.userType() == QMetaType::QVariantMap)
    return toRtGeometry(*static_cast<const QVariantMap*>(value.constData()));
  // A JavaScript object reaches C++ as a QJSValue, which converts to a map.
  if (value.userType() != QMetaType::QString && value.canConvert<QVariantMap>())
    return toRtGeometry(value.toMap());
  return Gavlin::Geometry();
}

QVariantMap QmlGeometry::toVariantMap(const Gavlin::Geometry& geometry) {
  return JsonUtility::toVariantMap(Gavlin::GeometryEngine::geometryToJson(geometry));
}

Gavlin::Geometry QmlGeometry::toRtGeometry(const QVariantMap& json) {
  return Gavlin::GeometryEngine::fromJsonToGeometry(JsonUtility::toString(json));
}

bool QmlGeometry::isNullArgument_(const QObject* argument, const char* operation) const {
  if (argument)
    return false;
  qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << objectType(this) << operation << "Null value: nothing changed";
  return true;
}
