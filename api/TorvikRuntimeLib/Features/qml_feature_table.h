// The common QML face of the feature tables: their description and fields,
// the asynchronous queries of ids and of features (each with a status, a
// result and an error), and the synchronous adds, updates, deletes and
// look-ups, with the conversions between QML values and public features.
// The local and the service table wrappers derive from it. The table is
// borrowed: only one this wrapper was made with as its Qt child goes with it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_table.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QmlFeature;
class QmlFeatureResult;
class QmlField;

namespace Gavlin {
class Feature;
class FeatureResult;
} // namespace Gavlin

class QmlFeatureTable : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlEnums::FeatureTableStatus featureTableStatus READ featureTableStatus NOTIFY featureTableStatusChanged)
  Q_PROPERTY(QString initializationError READ initializationError NOTIFY initializationErrorChanged)
  Q_PROPERTY(QmlEnums::FeatureTableType featureTableType READ featureTableType CONSTANT)
  Q_PROPERTY(QString tableName READ tableName CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QString copyright READ copyright CONSTANT)
  Q_PROPERTY(QString serviceDescription READ serviceDescription CONSTANT)
  Q_PROPERTY(bool hasGeometry READ hasGeometry CONSTANT)
  Q_PROPERTY(bool isEditable READ isEditable CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlField> fields READ fields CONSTANT)
  Q_PROPERTY(QVariantList queryIdsResults READ queryIdsResults NOTIFY queryIdsStatusChanged)
  Q_PROPERTY(QmlEnums::QueryIdsStatus queryIdsStatus READ queryIdsStatus NOTIFY queryIdsStatusChanged)
  Q_PROPERTY(QString queryIdsError READ queryIdsError NOTIFY queryIdsStatusChanged)
  Q_PROPERTY(QmlFeatureResult* queryFeaturesResult READ queryFeaturesResult NOTIFY queryFeaturesStatusChanged)
  Q_PROPERTY(
      QmlEnums::QueryFeaturesStatus queryFeaturesStatus READ queryFeaturesStatus NOTIFY queryFeaturesStatusChanged)
  Q_PROPERTY(QString queryFeaturesError READ queryFeaturesError NOTIFY queryFeaturesStatusChanged)

public:
  explicit QmlFeatureTable(QObject* parent = nullptr, WrapperCaching caching = WrapperCachingOff);
  QmlFeatureTable(Gavlin::FeatureTable* table, QObject* parent, WrapperCaching caching = WrapperCachingOff);
  ~QmlFeatureTable() override;

  const QObject* rtObject() const override { return rtFeatureTable(); }
  QObject* rtObject() override { return rtFeatureTable(); }

  // Ids cross QML as decimal texts; a text that is no number reads as 0.
  Q_INVOKABLE virtual QString addFeature(const QVariant& feature);
  Q_INVOKABLE virtual QStringList addFeatures(const QVariantList& features);
  Q_INVOKABLE virtual bool deleteFeature(const QString& featureId);
  Q_INVOKABLE virtual bool deleteFeatures(const QStringList& featureIds);
  Q_INVOKABLE virtual bool updateFeature(const QString& featureId, const QVariant& feature);
  Q_INVOKABLE virtual bool updateFeatures(const QStringList& featureIds, const QVariantList& features);

  virtual const Gavlin::FeatureTable* rtFeatureTable() const { return table_; }
  virtual Gavlin::FeatureTable* rtFeatureTable() { return table_; }
  // Takes the table in place of the current one (deleted later when it was
  // this wrapper's child); always tells featureTableStatusChanged.
  virtual void setFeatureTable(Gavlin::FeatureTable* table);
  virtual void connectSignals();
  virtual void disconnectSignals();
  // A new feature read from the map, a child of this wrapper.
  virtual Gavlin::Feature* toFeature(const QVariantMap& feature);
  // Each element read as a map: an element holding a feature wrapper gives
  // a feature made from an empty map.
  virtual QList<Gavlin::Feature*> toFeatures(const QVariantList& features);
  virtual QVariantMap toFeature(Gavlin::Feature* feature, const Gavlin::SpatialReference& spatialReference) const;

  // A feature wrapper's own feature (no copy); a new feature read from a
  // map, a child of parent; null after a warning otherwise.
  static Gavlin::Feature* rtFeature(const QVariant& feature, QObject* parent);

  QmlEnums::FeatureTableStatus featureTableStatus() const { return status_; }
  QString initializationError() const { return initializationError_; }
  QmlEnums::FeatureTableType featureTableType() const;
  QString tableName() const;
  QString description() const;
  QString copyright() const;
  QString serviceDescription() const;
  bool hasGeometry() const;
  bool isEditable() const;
  QQmlListProperty<QmlField> fields();
  QVariantList queryIdsResults() const { return queryIdsResults_; }
  QmlEnums::QueryIdsStatus queryIdsStatus() const { return queryIdsStatus_; }
  QString queryIdsError() const { return queryIdsError_; }
  // A new wrapper over the held result at every read; null without one.
  QmlFeatureResult* queryFeaturesResult() const;
  QmlEnums::QueryFeaturesStatus queryFeaturesStatus() const { return queryFeaturesStatus_; }
  QString queryFeaturesError() const { return queryFeaturesError_; }

  Q_INVOKABLE QmlField* field(const QString& fieldName) const;
  Q_INVOKABLE void queryIds(const QVariant& query);
  Q_INVOKABLE void queryFeatures(const QVariant& query);
  Q_INVOKABLE QmlFeature* feature(const QString& featureId) const;
  Q_INVOKABLE QVariantList features(const QStringList& featureIds) const;

public slots:
  // Errored for a text; otherwise what the table says of itself.
  void onInitializeComplete(const QString& error);

signals:
  void featureTableStatusChanged();
  void initializationErrorChanged();
  void queryIdsStatusChanged();
  void queryFeaturesStatusChanged();

protected:
  void setInitializationError(const QString& error);
  // The held table itself, for subclasses whose rtFeatureTable answers
  // through their own kind of table.
  Gavlin::FeatureTable* heldTable() const { return table_; }

private slots:
  void onQueryIdsComplete(const QList<qint64>& ids);
  void onQueryFeaturesComplete(Gavlin::FeatureResult* result);
  void onQueryIdsError(const QString& error);
  void onQueryFeaturesError(const QString& error);

private:
  Gavlin::Feature* featureOf_(const QVariant& feature);
  void reclaim_(Gavlin::Feature* feature);
  void warnFailed_(const char* function, const Gavlin::Feature* feature) const;

  QPointer<Gavlin::FeatureTable> table_;
  QmlEnums::FeatureTableStatus status_ = QmlEnums::FeatureTableStatusUninitialized;
  QString initializationError_;
  QList<Gavlin::Field> fields_;
  QVariantList queryIdsResults_;
  QString queryIdsError_;
  QmlEnums::QueryIdsStatus queryIdsStatus_ = QmlEnums::QueryIdsStatusReady;
  std::shared_ptr<Gavlin::FeatureResult> queryFeaturesResult_;
  QString queryFeaturesError_;
  QmlEnums::QueryFeaturesStatus queryFeaturesStatus_ = QmlEnums::QueryFeaturesStatusReady;
};

// Picks the table wrapper of a public table's kind, or makes one by name.
// The local and the service table wrappers are cached: one wrapper per table.
class QmlFeatureTableFactory {
public:
  QmlFeatureTableFactory() = delete;

  // "GeodatabaseFeatureServiceTable", "GeodatabaseFeatureTable".
  static const QStringList& featureTableTypes();
  static bool isFeatureTable(const QString& typeName) { return featureTableTypes().contains(typeName); }
  // Null, after a warning, for a name it does not make.
  static QmlFeatureTable* create(const QString& typeName, const QVariantMap& properties, QObject* parent);
  // Null for null.
  static QmlFeatureTable* create(Gavlin::FeatureTable* table, QObject* parent);
};
