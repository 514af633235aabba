// The answer of a feature query as the services send it: graphics with the
// fields, aliases, geometry type, spatial reference, display and object-id
// field names and the object ids. Graphics read from JSON belong to the set;
// graphics handed in through setGraphics stay their owner's.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "qt_api/field.h"
#include "qt_api/geometry.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Feature_set_impl;
class Graphic;

class FeatureSet : public Object {
  Q_OBJECT
public:
  explicit FeatureSet(QObject* parent = nullptr);
  ~FeatureSet() override;

  // Reads at most maximum non-empty features (negative: all of them).
  void fromJson(const QString& json, int maximum = -1);
  // "count" is never written.
  QString toJson() const;
  QString toString() const;

  QList<Graphic*> graphics() const;
  void setGraphics(const QList<Graphic*>& graphics);
  QList<Field> fields() const;
  // Re-sets the graphics' Double and Date attributes in the fields' types.
  void setFields(const QList<Field>& fields);
  // Built once from the graphics' object-id attribute when none were read.
  QList<qint64> objectIds() const;
  void setObjectIds(const QList<qint64>& objectIds);
  QString objectIdFieldName() const;
  void setObjectIdFieldName(const QString& name);
  SpatialReference spatialReference() const;
  void setSpatialReference(const SpatialReference& spatialReference);
  GeometryType geometryType() const;
  void setGeometryType(GeometryType type);
  QString displayFieldName() const;
  void setDisplayFieldName(const QString& name);
  QMap<QString, QVariant> fieldAliases() const;
  void setFieldAliases(const QMap<QString, QVariant>& aliases);
  // −1 until fromJson has run.
  int count() const;

private:
  Feature_set_impl* impl_;
};

} // namespace Gavlin
