// The description of one layer or table of a feature service, read from
// the layer's JSON: identity, schema, sub-types and templates,
// relationships, drawing info, scale range, extent, capabilities and the
// flags that say what the service supports. Only read, never written back.
//
// The drawing info and time info that reading creates are children of the
// description's private object and die with the description; a clone
// holds clones of both.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/edit_info.h"
#include "qt_api/editor_tracking_info.h"
#include "qt_api/feature_type.h"
#include "qt_api/field.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/layer_relationship.h"
#include "qt_api/object.h"

namespace Gavlin {

class DrawingInfo;
class Renderer;
class TimeInfo;
class Feature_layer_info_impl;

class FeatureLayerInfo : public Object {
  Q_OBJECT
public:
  explicit FeatureLayerInfo(QObject* parent = nullptr);
  ~FeatureLayerInfo() override;

  // Reads every key the text names; a text that is no JSON object reads
  // as "{}". An empty url keeps the stored one.
  void fromJson(const QString& json, const QString& url);
  FeatureLayerInfo* clone(QObject* parent) const;
  // Nothing is written: the description is read-only.
  QString toString() const;

  QString url() const;
  void setUrl(const QString& url);
  int featureLayerId() const;
  QString name() const;
  bool isDefaultVisibility() const;
  int parentLayerId() const;
  QList<int> subLayerIds() const;
  Geometry extent() const;
  double minScale() const;
  double maxScale() const;
  QString displayField() const;
  // Owned by the description.
  DrawingInfo* drawingInfo() const;
  Renderer* renderer() const;
  GeometryType geometryType() const;
  QString objectIdField() const;
  QString globalIdField() const;
  QString typeIdField() const;
  bool isHasAttachments() const;
  QList<Field> fields() const;
  // Names compare without case; an empty Field for an unknown name.
  Field field(const QString& name) const;
  // In ascending order of the id text ("10" before "2").
  QList<FeatureType> subTypes() const;
  FeatureType subType(const QString& id) const;
  QString definitionExpression() const;
  QList<FeatureTemplate> templates() const;
  QList<LayerRelationship> relationships() const;
  QString type() const;
  QString capabilities() const;
  bool isAllowGeometryUpdates() const;
  bool isDataVersioned() const;
  // Owned by the description.
  TimeInfo* timeInfo() const;
  EditFieldsInfo editFieldInfo() const;
  bool isSupportsRollbackOnFailureParameter() const;
  bool isSupportsStatistics() const;
  bool isSupportsAdvancedQueries() const;
  OwnershipBasedAccessControlForFeatures ownershipBasedAccessControlForFeatures() const;
  bool isDefaultZEnabled() const;
  double defaultZ() const;
  bool hasZ() const;
  bool hasM() const;

private:
  friend class Feature_layer_info_access;
  // Adopts impl as a Qt child.
  FeatureLayerInfo(Feature_layer_info_impl* impl, QObject* parent);
  Feature_layer_info_impl* getImpl() const { return impl_; }

  Feature_layer_info_impl* impl_;
};

} // namespace Gavlin
