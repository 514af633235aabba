// QML's table of a feature service layer: its rows come from the service
// into a local cache, are edited there, and the edits go back by the apply
// operations. The service URL, credentials, spatial reference and symbology
// are set before `initialize` and fixed afterwards. Everything a local table
// wrapper does works on it too.
#pragma once

#include "qml_geodatabase_edit_error.h"
#include "qml_geodatabase_feature_table.h"

#include <qt_api/geodatabase_feature_service_table.h>

#include <QUrl>

class QmlUserCredentials;

class QmlGeodatabaseFeatureServiceTable : public QmlGeodatabaseFeatureTable {
  Q_OBJECT
  Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference WRITE setSpatialReference NOTIFY
                 spatialReferenceChanged)
  Q_PROPERTY(QString definitionExpression READ definitionExpression WRITE setDefinitionExpression NOTIFY
                 definitionExpressionChanged)
  Q_PROPERTY(double bufferFactor READ bufferFactor WRITE setBufferFactor NOTIFY bufferFactorChanged)
  Q_PROPERTY(bool useAdvancedSymbology READ useAdvancedSymbology WRITE setUseAdvancedSymbology NOTIFY
                 useAdvancedSymbologyChanged)
  Q_PROPERTY(QmlEnums::QueryFeaturesStatus queryServiceFeaturesStatus READ queryServiceFeaturesStatus NOTIFY
                 queryServiceFeaturesStatusChanged)
  Q_PROPERTY(QmlFeatureResult* queryServiceFeaturesResult READ queryServiceFeaturesResult NOTIFY
                 queryServiceFeaturesStatusChanged)
  Q_PROPERTY(QString queryServiceFeaturesError READ queryServiceFeaturesError NOTIFY queryServiceFeaturesStatusChanged)
  Q_PROPERTY(QmlEnums::ApplyEditsStatus applyFeatureEditsStatus READ applyFeatureEditsStatus NOTIFY
                 applyFeatureEditsStatusChanged)
  Q_PROPERTY(QQmlListProperty<QmlGeodatabaseEditError> applyFeatureEditsErrors READ applyFeatureEditsErrors NOTIFY
                 applyFeatureEditsStatusChanged)
  Q_PROPERTY(QmlEnums::ApplyEditsStatus applyAttachmentEditsStatus READ applyAttachmentEditsStatus NOTIFY
                 applyAttachmentEditsStatusChanged)
  Q_PROPERTY(QQmlListProperty<QmlGeodatabaseEditError> applyAttachmentEditsErrors READ applyAttachmentEditsErrors NOTIFY
                 applyAttachmentEditsStatusChanged)

public:
  // A new service table of its own.
  explicit QmlGeodatabaseFeatureServiceTable(QObject* parent = nullptr);
  // Wraps a table owned elsewhere.
  QmlGeodatabaseFeatureServiceTable(Gavlin::GeodatabaseFeatureServiceTable* table, QObject* parent);
  // Null for a table of another kind.
  QmlGeodatabaseFeatureServiceTable(Gavlin::FeatureTable* table, QObject* parent);
  // A table of its own for the map's "url"; other keys are not read.
  QmlGeodatabaseFeatureServiceTable(const QVariantMap& properties, QObject* parent);
  ~QmlGeodatabaseFeatureServiceTable() override;

  Gavlin::GeodatabaseFeatureServiceTable* rtServiceTable() const;
  // Null for a table of another kind.
  void setFeatureTable(Gavlin::FeatureTable* table) override;
  void connectSignals() override;
  void disconnectSignals() override;

  bool isValid() const;
  QUrl url() const;
  void setUrl(const QUrl& url);
  // A new wrapper per read, owned by the QML engine.
  QmlUserCredentials* credentials() const;
  void setCredentials(QmlUserCredentials* credentials);
  void setSpatialReference(QmlSpatialReference* spatialReference);
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  double bufferFactor() const;
  void setBufferFactor(double factor);
  bool useAdvancedSymbology() const;
  void setUseAdvancedSymbology(bool useAdvancedSymbology);
  QmlEnums::QueryFeaturesStatus queryServiceFeaturesStatus() const { return queryStatus_; }
  QmlFeatureResult* queryServiceFeaturesResult() const;
  QString queryServiceFeaturesError() const { return queryError_.message(); }
  QmlEnums::ApplyEditsStatus applyFeatureEditsStatus() const { return featureEdits_.status; }
  QQmlListProperty<QmlGeodatabaseEditError> applyFeatureEditsErrors();
  QmlEnums::ApplyEditsStatus applyAttachmentEditsStatus() const { return attachmentEdits_.status; }
  QQmlListProperty<QmlGeodatabaseEditError> applyAttachmentEditsErrors();

  Q_INVOKABLE void initialize();
  Q_INVOKABLE QString lookupObjectId(const QString& objectId) const;
  Q_INVOKABLE void refreshFeatures(bool preserveEdits = false);
  Q_INVOKABLE void queryServiceFeatures(const QVariant& query);
  Q_INVOKABLE void applyFeatureEdits();
  Q_INVOKABLE void applyAttachmentEdits();

signals:
  void validChanged();
  void urlChanged();
  void credentialsChanged();
  void spatialReferenceChanged();
  void definitionExpressionChanged();
  void bufferFactorChanged();
  void useAdvancedSymbologyChanged();
  void queryServiceFeaturesStatusChanged();
  void applyFeatureEditsStatusChanged();
  void applyAttachmentEditsStatusChanged();

private slots:
  void onQueryServiceFeaturesComplete(Gavlin::FeatureResult* result);
  void onQueryServiceFeaturesError(const Gavlin::ServiceError& error);
  void onApplyFeatureEditsComplete(const QList<Gavlin::GeodatabaseEditError>& errors, const QString& error);
  void onApplyAttachmentEditsComplete(const QList<Gavlin::GeodatabaseEditError>& errors, const QString& error);

private:
  // One apply operation: its status and the service's rejections.
  struct Apply_edits {
    QmlEnums::ApplyEditsStatus status = QmlEnums::ApplyEditsStatusReady;
    QList<Gavlin::GeodatabaseEditError> errors;
  };

  // True, after the message, when the table is initialised.
  bool frozen_(const char* function, const char* message) const;
  bool isInitialized_() const;
  void adopt_(Gavlin::GeodatabaseFeatureServiceTable* table);
  void startApply_(const char* function, Apply_edits& edits, const char* busyText,
                   void (Gavlin::GeodatabaseFeatureServiceTable::*apply)());
  static void finishApply_(Apply_edits& edits, const QList<Gavlin::GeodatabaseEditError>& errors, const QString& error);
  QQmlListProperty<QmlGeodatabaseEditError> errorList_(Apply_edits& edits);

  QmlEnums::QueryFeaturesStatus queryStatus_ = QmlEnums::QueryFeaturesStatusReady;
  std::shared_ptr<Gavlin::FeatureResult> queryResult_;
  Gavlin::ServiceError queryError_;
  Apply_edits featureEdits_;
  Apply_edits attachmentEdits_;
};
