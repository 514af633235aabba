// QML's feature of a local table: a feature that knows its table, the symbol
// the table's renderer gives it, and the conversions of QML values into
// local features for the table wrappers. Not cached: every wrapping is a new
// wrapper. Once the public feature is gone the wrapper forgets it and its
// table, and reads as empty.
#pragma once

#include <TorvikRuntimeLib/Features/qml_feature.h>

#include <qt_api/geodatabase_feature.h>

#include <QMetaObject>
#include <QPointer>

class QmlGeodatabaseAttachmentModel;
class QmlGeodatabaseFeatureTable;
class QmlSymbol;

class QmlGeodatabaseFeature : public QmlFeature {
  Q_OBJECT
  Q_PROPERTY(QmlSymbol* symbol READ symbol CONSTANT)
  Q_PROPERTY(QmlGeodatabaseFeatureTable* table READ table CONSTANT)
  Q_PROPERTY(QmlGeodatabaseAttachmentModel* attachmentModel READ attachmentModel CONSTANT)

public:
  // A new feature of no table, a child of the wrapper.
  explicit QmlGeodatabaseFeature(QObject* parent = nullptr);
  QmlGeodatabaseFeature(Gavlin::GeodatabaseFeature* feature, QObject* parent);
  // Null for a feature of another kind.
  QmlGeodatabaseFeature(Gavlin::Feature* feature, QObject* parent);
  ~QmlGeodatabaseFeature() override;

  QObject* rtObject() override { return feature_; }
  const QObject* rtObject() const override { return feature_; }
  Gavlin::Feature* rtFeature() const override { return feature_; }
  Gavlin::GeodatabaseFeature* rtGeodatabaseFeature() const { return feature_; }

  // Against the fields of the feature's table.
  QVariant typedAttributeValue(const QString& fieldName) const override;
  QVariantMap typedAttributes() const override;

  // A new wrapper at every read, owned by the QML engine; null without a feature.
  QmlSymbol* symbol() const;
  // The one wrapper of the feature's table; null without a feature.
  QmlGeodatabaseFeatureTable* table() const;
  // Made on first read, a child of the wrapper; null without a feature.
  QmlGeodatabaseAttachmentModel* attachmentModel();

  // A new feature (child of parent) read from the map as feature JSON.
  static Gavlin::GeodatabaseFeature* rtGeodatabaseFeature(const QVariantMap& json, QObject* parent);
  // A wrapper's own feature; a new one for a map; null for anything else.
  static Gavlin::GeodatabaseFeature* rtGeodatabaseFeature(const QVariant& value, QObject* parent);
  static QVariantMap toVariantMap(const Gavlin::GeodatabaseFeature* feature,
                                  const Gavlin::SpatialReference& spatialReference);

private:
  void watch_();
  void forget_();

  QPointer<Gavlin::GeodatabaseFeature> feature_;
  mutable QPointer<QmlGeodatabaseFeatureTable> table_;
  QPointer<QmlGeodatabaseAttachmentModel> attachmentModel_;
  QMetaObject::Connection watch_connection_;
};
