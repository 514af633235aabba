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
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/envelope.h>
#include <qt_api/geometry/geometry_engine.h>
#include <qt_api/geometry/point.h>

#include <cmath>
#include <optional>

QmlGeometry::QmlGeometry(QObject* parent) : QmlObject(parent)
{
  connect(this, &QmlGeometry::geometryChanged, this, &QmlObject::objectChanged);
}

QmlGeometry::QmlGeometry(const QVariantMap& json, QObject* parent) : QmlGeometry(parent)
{
  geometry_ = toRtGeometry(json);
}

QString QmlGeometry::toText() const
{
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

void QmlGeometry::setJson(const QVariantMap& json)
{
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

QmlEnums::GeometryType QmlGeometry::geometryType() const
{
  return static_cast<QmlEnums::GeometryType>(rtGeometry().geometryType());
}

QString QmlGeometry::geometryTypeString() const
{
  return Gavlin::GeometryEngine::toStringfromGeometryType(rtGeometry().geometryType());
}

int QmlGeometry::dimension() const { return rtGeometry().dimension(); }

bool QmlGeometry::isValid() const { return rtGeometry().isValid(); }

QmlSpatialReference* QmlGeometry::spatialReference() const
{
  return engineOwned(new QmlSpatialReference(rtGeometry().spatialReference(), nullptr));
}

void QmlGeometry::setSpatialReference(QmlSpatialReference* spatialReference)
{
  if (spatialReference)
    setSpatialReference(spatialReference->value());
}

void QmlGeometry::setSpatialReference(const Gavlin::SpatialReference& spatialReference)
{
  const bool wasValid = isValid();
  rtGeometry().setSpatialReference(spatialReference);
  emit spatialReferenceChanged();
  if (!wasValid && isValid())
    emit validChanged();
}

QmlGeometry* QmlGeometry::clone() const { return QmlGeometryFactory::create(rtGeometry(), nullptr); }

QmlEnvelope* QmlGeometry::queryEnvelope() const
{
  return engineOwned(new QmlEnvelope(rtGeometry().queryEnvelope(), nullptr));
}

double QmlGeometry::calculateArea2D() const { return rtGeometry().calculateArea2D(); }

double QmlGeometry::calculateLength2D() const { return rtGeometry().calculateLength2D(); }

Gavlin::Geometry QmlGeometry::rtGeometry(const QVariant& value)
{
  if (auto* wrapper = qobject_cast<QmlGeometry*>(value.value<QObject*>()))
    return wrapper->rtGeometry();
  if (value.userType() == QMetaType::QVariantMap)
    return toRtGeometry(*static_cast<const QVariantMap*>(value.constData()));
  // A JavaScript object reaches C++ as a QJSValue, which converts to a map.
  if (value.userType() != QMetaType::QString && value.canConvert<QVariantMap>())
    return toRtGeometry(value.toMap());
  return Gavlin::Geometry();
}

QVariantMap QmlGeometry::toVariantMap(const Gavlin::Geometry& geometry)
{
  return JsonUtility::toVariantMap(Gavlin::GeometryEngine::geometryToJson(geometry));
}

namespace {

// The value of a number as JSON maps hold them, read without QVariant's
// conversions; false for anything else.
bool number_of(const QVariant& value, double& number)
{
  switch (value.userType()) {
  case QMetaType::Double:
    number = *static_cast<const double*>(value.constData());
    return true;
  case QMetaType::Int:
    number = *static_cast<const int*>(value.constData());
    return true;
  case QMetaType::LongLong:
    number = static_cast<double>(*static_cast<const qlonglong*>(value.constData()));
    return true;
  default:
    return false;
  }
}

// A two-dimensional point with at most a well-known id as its reference,
// the common case of maps made by scripts, read without JSON text; none
// for anything else.
std::optional<Gavlin::Point> read_plain_point(const QVariantMap& json, QmlGeometry::SpatialReferenceCache* cache)
{
  if (json.size() < 2 || json.size() > 3)
    return std::nullopt;
  const QVariant* x = nullptr;
  const QVariant* y = nullptr;
  const QVariant* reference = nullptr;
  static const QString x_key = QStringLiteral("x");
  static const QString y_key = QStringLiteral("y");
  static const QString reference_key = QStringLiteral("spatialReference");
  static const QString wkid_key = QStringLiteral("wkid");
  for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
    const QString& key = it.key();
    if (key.size() == 1 && key == x_key)
      x = &*it;
    else if (key.size() == 1 && key == y_key)
      y = &*it;
    else if (key.size() == reference_key.size() && key == reference_key)
      reference = &*it;
    else
      return std::nullopt;
  }
  double px = 0;
  double py = 0;
  if (!x || !y || !number_of(*x, px) || !number_of(*y, py) || !std::isfinite(px) || !std::isfinite(py))
    return std::nullopt;
  if (!reference) {
    return Gavlin::Point(px, py);
  }
  if (reference->userType() != QMetaType::QVariantMap)
    return std::nullopt;
  const auto& keys = *static_cast<const QVariantMap*>(reference->constData());
  double wkid = 0;
  // A well-known id no int holds, a fraction among them, is left to the
  // JSON reader, which reads only whole ids: truncated here, 4326.5 gave
  // the point a reference its JSON does not.
  if (keys.size() != 1 || keys.constBegin().key() != wkid_key || !number_of(*keys.constBegin(), wkid) ||
      !truncatesToInt(wkid) || std::trunc(wkid) != wkid)
    return std::nullopt;
  // References copy deeply: the cached one is handed straight to the point.
  const int id = static_cast<int>(wkid);
  if (!cache) {
    return Gavlin::Point(px, py, Gavlin::SpatialReference(id));
  }
  if (cache->wkid != id || cache->spatialReference.isEmpty())
    *cache = {id, Gavlin::SpatialReference(id)};
  return Gavlin::Point(px, py, cache->spatialReference);
}

} // namespace

Gavlin::Geometry QmlGeometry::toRtGeometry(const QVariantMap& json) { return toRtGeometry(json, nullptr); }

Gavlin::Geometry QmlGeometry::toRtGeometry(const QVariantMap& json, SpatialReferenceCache* cache)
{
  // Moved, not copied: a copy would copy the reference deeply.
  if (std::optional<Gavlin::Point> point = read_plain_point(json, cache))
    return std::move(*point);
  return Gavlin::GeometryEngine::fromJsonToGeometry(JsonUtility::toString(json));
}

bool QmlGeometry::isNullArgument_(const QObject* argument, const char* operation) const
{
  if (argument)
    return false;
  qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << objectType(this) << operation << "Null value: nothing changed";
  return true;
}
