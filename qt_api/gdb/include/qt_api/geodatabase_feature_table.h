// The feature table over one layer or table of a local geodatabase: its
// description is the layer JSON stored with the rows, its rows live in the
// core feature cache. Queries run on Qt's global thread pool, or on the
// caller's thread in their AndWait form, and report through the signals.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "qt_api/attachment_info.h"
#include "qt_api/edit_capabilities.h"
#include "qt_api/edit_info.h"
#include "qt_api/editor_tracking_info.h"
#include "qt_api/feature_table.h"
#include "qt_api/feature_type.h"
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/query_related_records_parameters.h"
#include "qt_api/relationship.h"
#include "qt_api/service_error.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Geodatabase;
class GeodatabaseAttachment;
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
  // The features inserted or changed since the last upload; null when
  // there are none. The table owns the iterators.
  FeatureTableIterator* addedFeatures() const;
  FeatureTableIterator* updatedFeatures() const;
  QList<qint64> deletedFeatures() const;
  qint64 addedFeaturesCount() const;
  qint64 updatedFeaturesCount() const;
  qint64 deletedFeaturesCount() const;
  // Reverts every local edit since the last upload; layers redraw. A revert
  // the file refuses leaves the edits, and error() says why.
  void clearEdits();

  // Who created or last edited the feature and when; empty when the layer
  // names no such fields or the feature holds none of them.
  EditInfo editInfo(GeodatabaseFeature* feature, const ActionType& action) const;
  QList<Field> editableAttributeFields() const;
  // New features of this table, owned by the given parent.
  GeodatabaseFeature* createNewFeature(QObject* parent = nullptr) const;
  GeodatabaseFeature* createNewFeature(const QVariantMap& attributes, const Geometry& geometry,
                                       QObject* parent = nullptr) const;
  // Null for an empty template or an empty prototype.
  GeodatabaseFeature* createFeatureWithTemplate(const FeatureTemplate& featureTemplate, const Geometry& geometry,
                                                QObject* parent = nullptr) const;
  // The prototype of the type's first template; null without templates.
  GeodatabaseFeature* createFeatureWithType(const FeatureType& featureType, const Geometry& geometry,
                                            QObject* parent = nullptr) const;

  // The symbol the layer's renderer gives the feature; empty without
  // drawing info or renderer.
  Symbol feature_symbol(GeodatabaseFeature* feature) const;

  // What may be done with the feature (with the table when null).
  EditCapabilities editCapabilities(GeodatabaseFeature* feature) const;
  QString globalIdField() const;
  // The table has a row with that object id.
  bool checkFeatureExists(const qint64& id) const;

  // Why the table's last add, update or delete of features or its last
  // query failed: the message names the feature (by id, or by its place in
  // an add call) and the reason, the details the table, the code is the
  // engine's (1005: another connection holds the file's write lock, 1008:
  // the file is read-only, 1013: the disk is full; -1 for the rest). Empty
  // after one that succeeded. A stored geometry that cannot be read leaves
  // its feature without geometry and its reason here. addFeatures takes
  // ownership of each feature it stores (its id is no longer -1): the
  // table deletes it when it goes or when the feature is deleted.
  // addFeatures and updateFeatures store a geometry given in another
  // spatial reference projected into the table's (the caller's feature keeps
  // its own), and refuse one that cannot be projected as they refuse a value
  // a field cannot take; a geometry without a reference is taken as the
  // table's.
  ServiceError error() const;
  bool isTable() const { return true; }
  bool isTimeAware() const { return false; }

  // Attachments of the feature with the id, on Qt's global thread pool.
  // The attachment given to addAttachment or updateAttachment must stay
  // alive and unchanged until the completion signal; the receiver of
  // retrieveAttachmentComplete owns the attachment (null when the feature
  // has no such attachment).
  void queryAttachmentInfos(const qint64& featureId);
  void retrieveAttachment(const qint64& featureId, const qint64& attachmentId);
  void addAttachment(const qint64& featureId, GeodatabaseAttachment* attachment);
  void updateAttachment(const qint64& featureId, const qint64& attachmentId, GeodatabaseAttachment* attachment);
  void deleteAttachment(const qint64& featureId, const qint64& attachmentId);

  // The features of the relationship's related table that belong to
  // each of the parameters' object ids, on Qt's global thread pool; only
  // the ids, the relationship and the definition expression are used.
  void queryRelated(const QueryRelatedRecordsParameters& parameters);

signals:
  // Keyed by origin object id; ids without related rows have no entry.
  // The receiver owns the results.
  void queryRelatedComplete(const QMap<qint64, Gavlin::FeatureResult*>& results);
  void queryRelatedError(const QString& error);
  void queryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos);
  void queryAttachmentInfosError(const Gavlin::ServiceError& error);
  void retrieveAttachmentComplete(Gavlin::GeodatabaseAttachment* attachment, const qint64& attachmentId);
  void retrieveAttachmentError(const Gavlin::ServiceError& error, const qint64& attachmentId);
  void addAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void updateAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void deleteAttachmentComplete(const Gavlin::AttachmentEditResult& result);

private:
  void connect_attachment_signals_();
  void connect_related_signals_();
  Geodatabase_feature_table_impl* table_impl_() const;
};

} // namespace Gavlin
