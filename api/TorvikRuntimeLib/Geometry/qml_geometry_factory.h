// Picks the QML wrapper class of a geometry's own type: every geometry the
// plug-in hands to QML (operation results, layer extents, feature shapes)
// is made here, owned by the QML engine.
#pragma once

#include <qt_api/geometry/geometry.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QObject;
class QmlGeometry;

class QmlGeometryFactory {
public:
  QmlGeometryFactory() = delete;
  // Null, with a critical message, for a geometry of no wrapped type.
  static QmlGeometry* create(const Gavlin::Geometry& geometry, QObject* parent);
  // The geometry the JSON map describes.
  static QmlGeometry* create(const QVariantMap& json, QObject* parent);
  // The type name only gates (isGeometry); the class made follows the JSON.
  static QmlGeometry* create(const QString& typeName, const QVariantMap& json, QObject* parent);
  // Case-sensitive: the QML type names of the concrete geometry wrappers.
  static bool isGeometry(const QString& typeName);
  static const QStringList& geometryTypes();
};
