// QML's layer of an online feature service (or of a feature collection
// given as a layer definition with a feature set): a graphics layer whose
// graphics are the service's features. The settings the public layer takes
// when it is made (URL, definition, credentials, collection, rendering
// mode) are held here, and assigning one while the layer is not yet in use
// builds a new public layer from all of them. Selecting, querying and
// querying related records each have a status, a result and an error QML
// can bind to; a second start of one while it runs is refused.
#pragma once

#include "qml_graphics_layer.h"

#include <qt_api/feature_set.h>
#include <qt_api/related_record_set.h>
#include <qt_api/service_error.h>
#include <qt_api/torvik_feature_layer.h>

#include <QList>
#include <QQmlListProperty>
#include <QStringList>

#include <cmath>
#include <memory>

class QmlDynamicLayerInfo;
class QmlEditCapabilities;
class QmlEditFieldsInfo;
class QmlEditInfo;
class QmlFeatureSet;
class QmlFeatureTemplate;
class QmlFeatureType;
class QmlField;
class QmlGeometry;
class QmlLayerRelationship;
class QmlOwnershipBasedAccessControlForFeatures;
class QmlRelatedRecordSet;
class QmlServiceError;
class QmlTimeExtent;
class QmlTimeInfo;

class QmlTorvikFeatureLayer : public QmlGraphicsLayer {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QString layerDefinition READ layerDefinition WRITE setLayerDefinition NOTIFY layerDefinitionChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlFeatureSet* featureCollection READ featureCollection WRITE setFeatureCollection NOTIFY
                 featureCollectionChanged)
  Q_PROPERTY(
      QmlEnums::RenderingMode renderingMode READ renderingMode WRITE setRenderingMode NOTIFY renderingModeChanged)
  Q_PROPERTY(bool useAdvancedSymbology READ useAdvancedSymbology WRITE setUseAdvancedSymbology NOTIFY
                 useAdvancedSymbologyChanged)
  Q_PROPERTY(int bufferFactor READ bufferFactor WRITE setBufferFactor NOTIFY bufferFactorChanged)
  Q_PROPERTY(QString definitionExpression READ definitionExpression WRITE setDefinitionExpression NOTIFY
                 definitionExpressionChanged)
  Q_PROPERTY(bool isDefaultZEnabled READ isDefaultZEnabled)
  Q_PROPERTY(bool hasM READ hasM)
  Q_PROPERTY(double defaultZ READ defaultZ)
  Q_PROPERTY(bool isTable READ isTable)
  Q_PROPERTY(bool isEditable READ isEditable)
  Q_PROPERTY(bool isAllowGeometryUpdates READ isAllowGeometryUpdates)
  Q_PROPERTY(bool isTimeAware READ isTimeAware)
  Q_PROPERTY(
      double maxAllowableOffset READ maxAllowableOffset WRITE setMaxAllowableOffset NOTIFY maxAllowableOffsetChanged)
  Q_PROPERTY(QmlTimeExtent* timeInterval READ timeInterval WRITE setTimeInterval NOTIFY timeIntervalChanged)
  Q_PROPERTY(QmlTimeExtent* timeExtent READ timeExtent)
  Q_PROPERTY(QmlTimeInfo* timeInfo READ timeInfo)
  Q_PROPERTY(QStringList outFields READ outFields WRITE setOutFields NOTIFY outFieldsChanged)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType)
  Q_PROPERTY(QmlEnums::QueryMode operationMode READ operationMode WRITE setOperationMode NOTIFY operationModeChanged)
  Q_PROPERTY(QString displayField READ displayField NOTIFY displayFieldChanged)
  Q_PROPERTY(QString objectIdField READ objectIdField NOTIFY objectIdFieldChanged)
  Q_PROPERTY(QString typeIdField READ typeIdField NOTIFY typeIdFieldChanged)
  Q_PROPERTY(QString capabilities READ capabilities NOTIFY capabilitiesChanged)
  Q_PROPERTY(QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures READ
                 ownershipBasedAccessControlForFeatures)
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields)
  Q_PROPERTY(QQmlListProperty<QmlFeatureType> types READ types)
  Q_PROPERTY(QQmlListProperty<QmlFeatureTemplate> templates READ templates)
  Q_PROPERTY(QQmlListProperty<QmlLayerRelationship> relationships READ relationships)
  Q_PROPERTY(
      QmlEnums::SelectFeaturesStatus selectFeaturesStatus READ selectFeaturesStatus NOTIFY selectFeaturesStatusChanged)
  Q_PROPERTY(
      QmlEnums::QueryFeaturesStatus queryFeaturesStatus READ queryFeaturesStatus NOTIFY queryFeaturesStatusChanged)
  Q_PROPERTY(QmlEnums::QueryRelatedRecordsStatus queryRelatedRecordsStatus READ queryRelatedRecordsStatus NOTIFY
                 queryRelatedRecordsStatusChanged)
  Q_PROPERTY(QmlFeatureSet* selectFeaturesResult READ selectFeaturesResult NOTIFY selectFeaturesStatusChanged)
  Q_PROPERTY(QmlFeatureSet* queryFeaturesResult READ queryFeaturesResult NOTIFY queryFeaturesStatusChanged)
  Q_PROPERTY(QmlRelatedRecordSet* queryRelatedRecordsResult READ queryRelatedRecordsResult NOTIFY
                 queryRelatedRecordsStatusChanged)
  Q_PROPERTY(QmlServiceError* selectFeaturesError READ selectFeaturesError NOTIFY selectFeaturesStatusChanged)
  Q_PROPERTY(QmlServiceError* queryFeaturesError READ queryFeaturesError NOTIFY queryFeaturesStatusChanged)
  Q_PROPERTY(
      QmlServiceError* queryRelatedRecordsError READ queryRelatedRecordsError NOTIFY queryRelatedRecordsStatusChanged)

public:
  explicit QmlTorvikFeatureLayer(QObject* parent = nullptr);
  QmlTorvikFeatureLayer(Gavlin::TorvikFeatureLayer* layer, QObject* parent);
  QmlTorvikFeatureLayer(Gavlin::Layer* layer, QObject* parent);
  QmlTorvikFeatureLayer(const QVariantMap& properties, QObject* parent);

  const QObject* rtObject() const override { return rtTorvikFeatureLayer(); }
  QObject* rtObject() override { return rtTorvikFeatureLayer(); }
  const Gavlin::TorvikFeatureLayer* rtTorvikFeatureLayer() const
  {
    return static_cast<const Gavlin::TorvikFeatureLayer*>(layer_);
  }
  Gavlin::TorvikFeatureLayer* rtTorvikFeatureLayer() { return static_cast<Gavlin::TorvikFeatureLayer*>(layer_); }
  void connectSignals() override;
  void disconnectSignals() override;

  // False once the public layer is in a map, initialising or initialised.
  bool canRecreate() const;
  // A new public layer from the held settings in place of the current one;
  // the statuses go back to Ready, results and errors stay, the service's
  // description is read again.
  void reCreate();
  void resetStatus();

  QString url() const { return url_; }
  void setUrl(const QString& url);
  QString layerDefinition() const { return layerDefinition_; }
  void setLayerDefinition(const QString& definition);
  // The wrapper keeps its own copies of the credentials and the feature
  // set; the assigned objects stay their owners'.
  QmlUserCredentials* credentials() const;
  void setCredentials(QmlUserCredentials* credentials);
  QmlFeatureSet* featureCollection() const;
  void setFeatureCollection(QmlFeatureSet* featureSet);
  QmlEnums::RenderingMode renderingMode() const { return renderingMode_; }
  void setRenderingMode(QmlEnums::RenderingMode mode);

  bool useAdvancedSymbology() const;
  void setUseAdvancedSymbology(bool value);
  int bufferFactor() const;
  void setBufferFactor(int factor);
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  bool isDefaultZEnabled() const;
  bool hasM() const;
  double defaultZ() const;
  bool isTable() const;
  bool isEditable() const;
  bool isAllowGeometryUpdates() const;
  bool isTimeAware() const;
  double maxAllowableOffset() const;
  void setMaxAllowableOffset(double offset);
  QmlTimeExtent* timeInterval() const;
  void setTimeInterval(QmlTimeExtent* interval);
  // The service's published time, null before initialisation and for a
  // layer without time.
  QmlTimeExtent* timeExtent() const;
  QmlTimeInfo* timeInfo() const;
  QStringList outFields() const;
  void setOutFields(const QStringList& fields);
  QmlEnums::GeometryType geometryType() const;
  QmlEnums::QueryMode operationMode() const;
  void setOperationMode(QmlEnums::QueryMode mode);
  QString displayField() const;
  QString objectIdField() const;
  QString typeIdField() const;
  QString capabilities() const;
  QmlOwnershipBasedAccessControlForFeatures* ownershipBasedAccessControlForFeatures() const;
  // Read from the layer on the first read after each rebuild; entries are
  // new wrappers of copies, owned by the QML engine.
  QQmlListProperty<QmlField> fields();
  QQmlListProperty<QmlFeatureType> types();
  QQmlListProperty<QmlFeatureTemplate> templates();
  QQmlListProperty<QmlLayerRelationship> relationships();

  QmlEnums::SelectFeaturesStatus selectFeaturesStatus() const { return selectStatus_; }
  QmlEnums::QueryFeaturesStatus queryFeaturesStatus() const { return queryStatus_; }
  QmlEnums::QueryRelatedRecordsStatus queryRelatedRecordsStatus() const { return relatedStatus_; }
  // New wrappers sharing the last result of each kind; null before one.
  QmlFeatureSet* selectFeaturesResult() const;
  QmlFeatureSet* queryFeaturesResult() const;
  QmlRelatedRecordSet* queryRelatedRecordsResult() const;
  QmlServiceError* selectFeaturesError() const;
  QmlServiceError* queryFeaturesError() const;
  QmlServiceError* queryRelatedRecordsError() const;

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void requery();
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void clearFeatures();
  Q_INVOKABLE void setDynamicLayerInfo(QmlDynamicLayerInfo* info);
  // A new graphic not in the layer, owned by the QML engine; null without
  // a template (or type) or a geometry.
  Q_INVOKABLE QmlGraphic* createFeatureWithTemplate(QmlFeatureTemplate* featureTemplate, QmlGeometry* geometry);
  Q_INVOKABLE QmlGraphic* createFeatureWithType(QmlFeatureType* featureType, QmlGeometry* geometry);
  Q_INVOKABLE QmlEditCapabilities* editCapabilities(const QVariant& graphic);
  Q_INVOKABLE QmlEditFieldsInfo* editFieldsInfo();
  Q_INVOKABLE QmlEditInfo* editInfo(const QVariant& graphic, QmlEnums::ActionType action);
  Q_INVOKABLE QQmlListProperty<QmlGraphic> selectedFeatures();
  // The answers come through the status properties.
  Q_INVOKABLE void selectFeatures(const QVariant& query, QmlEnums::SelectionMethod method);
  Q_INVOKABLE void queryFeatures(const QVariant& query);
  Q_INVOKABLE void queryRelatedRecords(const QList<int>& objectIds, int relationshipId, const QStringList& outFields,
                                       bool returnGeometry);
  Q_INVOKABLE int addSelectedGraphic(const QVariant& graphic);

  // urlChanged, credentialsChanged and renderingModeChanged are the bases'.
signals:
  void layerDefinitionChanged();
  void featureCollectionChanged();
  void useAdvancedSymbologyChanged();
  void bufferFactorChanged();
  void definitionExpressionChanged();
  void maxAllowableOffsetChanged();
  void timeIntervalChanged();
  void outFieldsChanged();
  void displayFieldChanged();
  void objectIdFieldChanged();
  void typeIdFieldChanged();
  void operationModeChanged();
  void capabilitiesChanged();
  void selectFeaturesStatusChanged();
  void queryFeaturesStatusChanged();
  void queryRelatedRecordsStatusChanged();

private slots:
  void onQueryFeaturesComplete(Gavlin::FeatureSet* result);
  void onQueryRelatedRecordsComplete(Gavlin::RelatedRecordSet* result);
  void onSelectFeaturesComplete(Gavlin::FeatureSet* result);
  void onQueryFeaturesError(const Gavlin::ServiceError& error);
  void onQueryRelatedRecordsError(const Gavlin::ServiceError& error);
  void onSelectFeaturesError(const Gavlin::ServiceError& error);

private:
  void adoptLayer(Gavlin::TorvikFeatureLayer* layer);
  // The write rule of the settings a new public layer is made from.
  bool refuseRecreate(const char* function, const QString& text) const;
  static QmlGraphic* engineOwnedGraphic(Gavlin::Graphic* graphic);
  static QmlGraphic* selectedAt(QQmlListProperty<QmlGraphic>* list, int index);

  QString url_;
  QString layerDefinition_;
  Gavlin::UserCredentials* credentials_ = nullptr;
  Gavlin::FeatureSet* featureCollection_ = nullptr;
  QmlEnums::RenderingMode renderingMode_ = QmlEnums::RenderingModeDynamic;
  bool useAdvancedSymbology_ = false;
  double maxAllowableOffset_ = std::nan("");
  QmlEnums::QueryMode operationMode_ = QmlEnums::QueryModeOnDemand;

  QmlEnums::SelectFeaturesStatus selectStatus_ = QmlEnums::SelectFeaturesStatusReady;
  QmlEnums::QueryFeaturesStatus queryStatus_ = QmlEnums::QueryFeaturesStatusReady;
  QmlEnums::QueryRelatedRecordsStatus relatedStatus_ = QmlEnums::QueryRelatedRecordsStatusReady;
  std::shared_ptr<Gavlin::FeatureSet> selectResult_;
  std::shared_ptr<Gavlin::FeatureSet> queryResult_;
  std::shared_ptr<Gavlin::RelatedRecordSet> relatedResult_;
  Gavlin::ServiceError selectError_;
  Gavlin::ServiceError queryError_;
  Gavlin::ServiceError relatedError_;

  QList<Gavlin::Field> fields_;
  QList<Gavlin::FeatureType> types_;
  QList<Gavlin::FeatureTemplate> templates_;
  QList<Gavlin::LayerRelationship> relationships_;
  QList<Gavlin::Graphic*> selection_;
};
