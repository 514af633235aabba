// QML's table of a local geodatabase: bound to a geodatabase by layer id or
// name, it reads the layer's schema, makes features, and runs the table's
// attachment and related-records operations, each with its own status,
// result and error. One wrapper stands for one public table (the wrapper
// cache); a table this wrapper made itself is its Qt child.
#pragma once

#include <TorvikRuntimeLib/Features/qml_feature_table.h>

#include <qt_api/attachment_info.h>
#include <qt_api/geodatabase_edit_error.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/service_error.h>

#include <QMap>
#include <QPointer>

#include <memory>

class QmlAttachmentEditResult;
class QmlEditCapabilities;
class QmlEditFieldsInfo;
class QmlEditInfo;
class QmlEnvelope;
class QmlFeatureTemplate;
class QmlFeatureType;
class QmlGeodatabase;
class QmlGeodatabaseAttachment;
class QmlGeodatabaseFeature;
class QmlOwnershipBasedAccessControlForFeatures;
class QmlRelationship;
class QmlSpatialReference;

namespace Gavlin {
class GeodatabaseAttachment;
}

class QmlGeodatabaseFeatureTable : public QmlFeatureTable {
  Q_OBJECT
  Q_PROPERTY(QmlGeodatabase* geodatabase READ geodatabase WRITE setGeodatabase NOTIFY geodatabaseChanged)
  Q_PROPERTY(int featureServiceLayerId READ featureServiceLayerId WRITE setFeatureServiceLayerId NOTIFY
                 featureServiceLayerIdChanged)
  Q_PROPERTY(QString featureServiceLayerName READ featureServiceLayerName WRITE setFeatureServiceLayerName NOTIFY
                 featureServiceLayerNameChanged)
  Q_PROPERTY(QmlEnvelope* extent READ extent CONSTANT)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType CONSTANT)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString CONSTANT)
  Q_PROPERTY(QString numberOfFeatures READ numberOfFeatures)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference CONSTANT)
  Q_PROPERTY(bool isTable READ isTable CONSTANT)
  Q_PROPERTY(bool isTimeAware READ isTimeAware CONSTANT)
  Q_PROPERTY(bool isAllowGeometryUpdates READ isAllowGeometryUpdates CONSTANT)
  Q_PROPERTY(QString defaultDefinitionExpression READ defaultDefinitionExpression CONSTANT)
  Q_PROPERTY(QString objectIdField READ objectIdField CONSTANT)
  Q_PROPERTY(QString displayField READ displayField CONSTANT)
  Q_PROPERTY(QString globalIdField READ globalIdField CONSTANT)
  Q_PROPERTY(QString typeIdField READ typeIdField CONSTANT)
  Q_PROPERTY(QString capabilities READ capabilities CONSTANT)
  Q_PROPERTY(QmlEditFieldsInfo* editFieldsInfo READ editFieldsInfo CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlField> editableAttributeFields READ editableAttributeFields CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlFeatureType> featureTypes READ featureTypes CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlRelationship> relationships READ relationships CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlFeatureTemplate> featureTemplates READ featureTemplates CONSTANT)
  Q_PROPERTY(QVariantList addedFeatures READ addedFeatures)
  Q_PROPERTY(QVariantList updatedFeatures READ updatedFeatures)
  Q_PROPERTY(QStringList deletedFeatures READ deletedFeatures)
  Q_PROPERTY(bool hasAttachments READ hasAttachments)
  Q_PROPERTY(QVariantList attachmentInfos READ attachmentInfos NOTIFY queryAttachmentInfosStatusChanged)
  Q_PROPERTY(QString queryAttachmentInfosError READ queryAttachmentInfosError NOTIFY queryAttachmentInfosStatusChanged)
  Q_PROPERTY(QmlEnums::QueryAttachmentInfosStatus queryAttachmentInfosStatus READ queryAttachmentInfosStatus NOTIFY
                 queryAttachmentInfosStatusChanged)
  Q_PROPERTY(QmlAttachmentEditResult* addAttachmentResult READ addAttachmentResult NOTIFY addAttachmentStatusChanged)
  Q_PROPERTY(
      QmlAttachmentEditResult* updateAttachmentResult READ updateAttachmentResult NOTIFY updateAttachmentStatusChanged)
  Q_PROPERTY(
      QmlAttachmentEditResult* deleteAttachmentResult READ deleteAttachmentResult NOTIFY deleteAttachmentStatusChanged)
  Q_PROPERTY(
      QmlEnums::AttachmentEditStatus addAttachmentStatus READ addAttachmentStatus NOTIFY addAttachmentStatusChanged)
  Q_PROPERTY(QmlEnums::AttachmentEditStatus updateAttachmentStatus READ updateAttachmentStatus NOTIFY
                 updateAttachmentStatusChanged)
  Q_PROPERTY(QmlEnums::AttachmentEditStatus deleteAttachmentStatus READ deleteAttachmentStatus NOTIFY
                 deleteAttachmentStatusChanged)
  Q_PROPERTY(QmlGeodatabaseAttachment* retrieveAttachmentResult READ retrieveAttachmentResult NOTIFY
                 retrieveAttachmentStatusChanged)
  Q_PROPERTY(QString retrieveAttachmentError READ retrieveAttachmentError NOTIFY retrieveAttachmentStatusChanged)
  Q_PROPERTY(QmlEnums::RetrieveAttachmentStatus retrieveAttachmentStatus READ retrieveAttachmentStatus NOTIFY
                 retrieveAttachmentStatusChanged)
  Q_PROPERTY(QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures READ
                 ownershipBasedAccessControlForFeatures CONSTANT)
  Q_PROPERTY(QVariantMap relatedResults READ relatedResults NOTIFY queryRelatedStatusChanged)
  Q_PROPERTY(QString relatedError READ relatedError NOTIFY queryRelatedStatusChanged)
  Q_PROPERTY(QmlEnums::QueryRelatedStatus queryRelatedStatus READ queryRelatedStatus NOTIFY queryRelatedStatusChanged)
  Q_PROPERTY(
      bool geodatabaseFeatureTableValid READ geodatabaseFeatureTableValid NOTIFY geodatabaseFeatureTableValidChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // A new, unbound table of its own.
  explicit QmlGeodatabaseFeatureTable(QObject* parent = nullptr);
  QmlGeodatabaseFeatureTable(Gavlin::GeodatabaseFeatureTable* table, QObject* parent);
  // Null for a table of another kind.
  QmlGeodatabaseFeatureTable(Gavlin::FeatureTable* table, QObject* parent);
  // A table of its own, bound as a json write binds it.
  QmlGeodatabaseFeatureTable(const QVariantMap& json, QObject* parent);
  ~QmlGeodatabaseFeatureTable() override;

  // Always empty: the table is described by its properties.
  QVariantMap json() const override;
  // "geodatabase", "layerId" (0 when absent) and "layerName": looks the
  // table up in the geodatabase (by name only with layer id -1) and shows it.
  void setJson(const QVariantMap& json) override;
  const QObject* rtObject() const override { return rtGeodatabaseFeatureTable(); }
  QObject* rtObject() override { return rtGeodatabaseFeatureTable(); }
  const Gavlin::FeatureTable* rtFeatureTable() const override { return rtGeodatabaseFeatureTable(); }
  Gavlin::FeatureTable* rtFeatureTable() override { return rtGeodatabaseFeatureTable(); }
  void setFeatureTable(Gavlin::FeatureTable* table) override;
  void connectSignals() override;
  void disconnectSignals() override;
  // A new local feature read from the map, a child of this wrapper.
  Gavlin::Feature* toFeature(const QVariantMap& feature) override;
  QVariantMap toFeature(Gavlin::Feature* feature, const Gavlin::SpatialReference& spatialReference) const override;
  virtual Gavlin::GeodatabaseFeatureTable* rtGeodatabaseFeatureTable() const;

  // Made on first read over the table's own geodatabase when none was set.
  QmlGeodatabase* geodatabase();
  void setGeodatabase(QmlGeodatabase* geodatabase);
  int featureServiceLayerId() const;
  void setFeatureServiceLayerId(int layerId);
  QString featureServiceLayerName() const;
  void setFeatureServiceLayerName(const QString& layerName);

  QmlEnvelope* extent() const;
  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;
  QString numberOfFeatures() const;
  QmlSpatialReference* spatialReference();
  bool isTable() const;
  bool isTimeAware() const;
  bool isAllowGeometryUpdates() const;
  QString defaultDefinitionExpression() const;
  QString objectIdField() const;
  QString displayField() const;
  QString globalIdField() const;
  QString typeIdField() const;
  QString capabilities() const;
  QmlEditFieldsInfo* editFieldsInfo() const;
  QQmlListProperty<QmlField> editableAttributeFields();
  QQmlListProperty<QmlFeatureType> featureTypes();
  QQmlListProperty<QmlRelationship> relationships();
  QQmlListProperty<QmlFeatureTemplate> featureTemplates();
  QVariantList addedFeatures() const;
  QVariantList updatedFeatures() const;
  QStringList deletedFeatures() const;
  bool hasAttachments() const;
  QVariantList attachmentInfos() const { return attachmentInfos_; }
  QString queryAttachmentInfosError() const { return queryAttachmentInfosError_.message(); }
  QmlEnums::QueryAttachmentInfosStatus queryAttachmentInfosStatus() const { return queryAttachmentInfosStatus_; }
  QmlAttachmentEditResult* addAttachmentResult() const;
  QmlAttachmentEditResult* updateAttachmentResult() const;
  QmlAttachmentEditResult* deleteAttachmentResult() const;
  QmlEnums::AttachmentEditStatus addAttachmentStatus() const { return add_.status; }
  QmlEnums::AttachmentEditStatus updateAttachmentStatus() const { return update_.status; }
  QmlEnums::AttachmentEditStatus deleteAttachmentStatus() const { return delete_.status; }
  QmlGeodatabaseAttachment* retrieveAttachmentResult() const;
  QString retrieveAttachmentError() const { return retrieveAttachmentError_.message(); }
  QmlEnums::RetrieveAttachmentStatus retrieveAttachmentStatus() const { return retrieveAttachmentStatus_; }
  QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures() const;
  QVariantMap relatedResults() const { return relatedResults_; }
  QString relatedError() const { return relatedError_; }
  QmlEnums::QueryRelatedStatus queryRelatedStatus() const { return queryRelatedStatus_; }
  bool geodatabaseFeatureTableValid() const { return bound_; }

  Q_INVOKABLE bool checkFeatureExists(qulonglong featureId) const;
  Q_INVOKABLE QmlFeatureType* featureType(const QString& type) const;
  Q_INVOKABLE QmlGeodatabaseFeature* createFeatureWithTemplate(QmlFeatureTemplate* featureTemplate,
                                                               const QVariant& geometry) const;
  Q_INVOKABLE QmlGeodatabaseFeature* createFeatureWithType(QmlFeatureType* featureType, const QVariant& geometry) const;
  Q_INVOKABLE QmlEditInfo* editInfo(const QVariant& geodatabaseFeature, QmlEnums::ActionType action);
  Q_INVOKABLE void clearEdits();
  Q_INVOKABLE void queryAttachmentInfos(const QString& featureId);
  Q_INVOKABLE void addAttachment(const QString& featureId, QmlGeodatabaseAttachment* attachment);
  Q_INVOKABLE void updateAttachment(const QString& featureId, const QString& attachmentId,
                                    QmlGeodatabaseAttachment* attachment);
  Q_INVOKABLE void deleteAttachment(const QString& featureId, const QString& attachmentId);
  Q_INVOKABLE void retrieveAttachment(const QString& featureId, const QString& attachmentId);
  Q_INVOKABLE QmlEditCapabilities* editCapabilities(const QVariant& geodatabaseFeature);
  Q_INVOKABLE void queryRelated(const QVariant& query);
  Q_INVOKABLE QmlGeodatabaseFeature* createNewFeature(QObject* parent = nullptr) const;
  Q_INVOKABLE QmlGeodatabaseFeature* createNewFeature(const QVariantMap& attributes, const QVariant& geometry,
                                                      QObject* parent = nullptr) const;

signals:
  void queryAttachmentInfosStatusChanged();
  void addAttachmentStatusChanged();
  void updateAttachmentStatusChanged();
  void deleteAttachmentStatusChanged();
  void retrieveAttachmentStatusChanged();
  void queryRelatedStatusChanged();
  void geodatabaseFeatureTableValidChanged();
  void geodatabaseChanged();
  void featureServiceLayerIdChanged();
  void featureServiceLayerNameChanged();

private slots:
  void onQueryAttachmentInfosComplete(const QList<Gavlin::AttachmentInfo>& infos);
  void onQueryAttachmentInfosError(const Gavlin::ServiceError& error);
  void onAddAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onUpdateAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onDeleteAttachmentComplete(const Gavlin::AttachmentEditResult& result);
  void onRetrieveAttachmentComplete(Gavlin::GeodatabaseAttachment* attachment, const qint64& attachmentId);
  void onRetrieveAttachmentError(const Gavlin::ServiceError& error, const qint64& attachmentId);
  void onQueryRelatedComplete(const QMap<qint64, Gavlin::FeatureResult*>& results);
  void onQueryRelatedError(const QString& error);

protected:
  // The wrapper the spatialReference property reads from now on.
  void holdSpatialReference(QmlSpatialReference* reference);

private:
  // One attachment edit: its status and last result.
  struct Attachment_edit {
    QmlEnums::AttachmentEditStatus status = QmlEnums::AttachmentEditStatusReady;
    Gavlin::AttachmentEditResult result;
  };

  void markBound_();
  void updateInitializationStatus_();
  // False, after the busy message, while the operation runs.
  bool startAttachmentOperation_(const char* function, int& status, const char* operation) const;
  void finishAttachmentEdit_(Attachment_edit& edit, const Gavlin::AttachmentEditResult& result);
  QmlGeodatabaseFeature* wrapNewFeature_(Gavlin::Feature* feature) const;

  QPointer<QmlGeodatabase> geodatabase_;
  QPointer<QmlSpatialReference> spatialReference_;
  QList<Gavlin::FeatureType> featureTypes_;
  QList<Gavlin::Relationship> relationships_;
  QList<Gavlin::Field> editableAttributeFields_;
  QList<Gavlin::FeatureTemplate> featureTemplates_;
  QVariantMap relatedResults_;
  QString relatedError_;
  QmlEnums::QueryRelatedStatus queryRelatedStatus_ = QmlEnums::QueryRelatedStatusReady;
  QmlEnums::QueryAttachmentInfosStatus queryAttachmentInfosStatus_ = QmlEnums::QueryAttachmentInfosStatusReady;
  QVariantList attachmentInfos_;
  Gavlin::ServiceError queryAttachmentInfosError_;
  Attachment_edit add_;
  Attachment_edit update_;
  Attachment_edit delete_;
  QmlEnums::RetrieveAttachmentStatus retrieveAttachmentStatus_ = QmlEnums::RetrieveAttachmentStatusReady;
  std::shared_ptr<Gavlin::GeodatabaseAttachment> retrievedAttachment_;
  Gavlin::ServiceError retrieveAttachmentError_;
  QString layerName_;
  int layerId_ = -1;
  bool bound_ = false;
};
