// The feature table over one layer or table of a local geodatabase: its
// description is the layer JSON stored with the rows, its rows live in the
// core feature cache. Queries run on Qt's global thread pool, or on the
// caller's thread in their AndWait form, and report through the signals.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/edit_capabilities.h"
#include "qt_api/edit_info.h"
#include "qt_api/editor_tracking_info.h"
#include "qt_api/feature_table.h"
#include "qt_api/feature_type.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/relationship.h"

namespace Gavlin {

class Geodatabase;
class GeodatabaseFeature;
class Geodatabase_feature_table_impl;

class GeodatabaseFeatureTable : public FeatureTable {
  Q_OBJECT
public:
  // Unbound until setGeodatabaseWithLayerId or ...WithLayerName.
  explicit GeodatabaseFeatureTable(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  GeodatabaseFeatureTable(Feature_table_impl* impl, QObject* parent);
  ~GeodatabaseFeatureTable() override;

  FeatureTableType featureTableType() const override;
  QString tableName() const override;
  QString description() const override;
  QString copyright() const override;
  QString serviceDescription() const override;
  bool hasGeometry() const override;
  bool isEditable() const override;
  Field field(const QString& name) const override;
  QList<Field> fields() const override;
  void queryIds(const Query& query) override;
  QList<qint64> queryIdsAndWait(const Query& query) const override;
  // Statistics come as an attribute-only result, distinct values as a
  // result over their rows, features as a result over their ids; the
  // receiver owns the result.
  void queryFeatures(const Query& query) override;
  // The same on the caller's thread: the signals are emitted before it
  // returns.
  void queryFeaturesAndWait(const Query& query);
  QString toString() const override;

  // An initialised table, or a geodatabase without such a layer, is left
  // as it is.
  void setGeodatabaseWithLayerId(Geodatabase* geodatabase, int layerId);
  void setGeodatabaseWithLayerName(Geodatabase* geodatabase, const QString& layerName);
  Geodatabase* geodatabase() const;

  QString capabilities() const;
  QString defaultDefinitionExpression() const;
  QString displayField() const;
  EditFieldsInfo editFieldsInfo() const;
  int featureServiceLayerId() const;
  QString featureServiceLayerName() const;
  QString objectIdField() const;
  OwnershipBasedAccessControlForFeatures ownershipBasedAccessControlForFeatures() const;
  QList<FeatureTemplate> featureTemplates() const;
  QList<FeatureType> featureTypes() const;
  FeatureType featureType(const QString& typeId) const;
  QString typeIdField() const;
  bool hasAttachments() const;
  GeometryType geometryType() const;
  bool isAllowGeometryUpdates() const;
  QList<Relationship> relationships() const;
  // What may be done with the feature (with the table when null).
  EditCapabilities editCapabilities(GeodatabaseFeature* feature) const;
  QString globalIdField() const;
  bool isTable() const { return true; }
  bool isTimeAware() const { return false; }

private:
  Geodatabase_feature_table_impl* table_impl_() const;
};

}  // namespace Gavlin
