// QML's copy of a spatial filter: the geometry features are compared with
// and the relationship they must stand in, as network-analysis layers ask.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/spatial_filter.h>

class QmlGeometry;

class QmlSpatialFilter : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlGeometry* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
  Q_PROPERTY(QmlEnums::SpatialRelationship spatialRelationship READ spatialRelationship WRITE setSpatialRelationship
                 NOTIFY spatialRelationshipChanged)
  Q_PROPERTY(QString spatialRelationshipString READ spatialRelationshipString NOTIFY spatialRelationshipChanged)

public:
  explicit QmlSpatialFilter(QObject* parent = nullptr);
  QmlSpatialFilter(const Gavlin::SpatialFilter& filter, QObject* parent);

  const Gavlin::SpatialFilter& rtSpatialFilter() const { return filter_; }

  // A new wrapper of the filter's geometry, owned by the QML engine; null
  // while the filter has none.
  QmlGeometry* geometry() const;
  // Null stores an empty geometry. Always announced.
  void setGeometry(QmlGeometry* geometry);
  QmlEnums::SpatialRelationship spatialRelationship() const;
  void setSpatialRelationship(QmlEnums::SpatialRelationship relationship);
  // The name services give the relationship.
  QString spatialRelationshipString() const;

signals:
  void geometryChanged();
  void spatialRelationshipChanged();

private:
  Gavlin::SpatialFilter filter_;
};
