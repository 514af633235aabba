// QML's copy of a spatial reference, as layers, the map and geometries
// take and give them.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/spatial_reference.h>

class QmlSpatialReference : public QmlObject {
  Q_OBJECT

public:
  explicit QmlSpatialReference(QObject* parent = nullptr);
  QmlSpatialReference(const Gavlin::SpatialReference& value, QObject* parent);

  QString toJsonString() const override;
  const Gavlin::SpatialReference& value() const { return value_; }
  void setValue(const Gavlin::SpatialReference& value) { value_ = value; }

  static Gavlin::SpatialReference wgs84();

private:
  Gavlin::SpatialReference value_;
};
