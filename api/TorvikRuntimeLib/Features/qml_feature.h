// QML's face of a feature (attributes and geometry) and the conversions
// between public features and QML maps that tables and tasks share. Not
// cached: every look-up gives a new wrapper, owned by the QML engine. The
// feature is held through a guarded pointer: once it is gone, reads answer
// empty values and writes do nothing.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>

class QmlGeometry;

namespace Gavlin {
class FeatureTable;
class FeatureTableIterator;
} // namespace Gavlin

class QmlFeature : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString uniqueId READ uniqueIdText CONSTANT)
  Q_PROPERTY(QStringList attributeNames READ attributeNames NOTIFY attributesChanged)
  Q_PROPERTY(QVariantMap attributes READ attributes WRITE setAttributes NOTIFY attributesChanged)
  Q_PROPERTY(QVariantMap typedAttributes READ typedAttributes WRITE setTypedAttributes NOTIFY attributesChanged)
  Q_PROPERTY(QmlGeometry* geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // A new feature of its own (a child of the wrapper).
  explicit QmlFeature(QObject* parent = nullptr);
  QmlFeature(Gavlin::Feature* feature, QObject* parent);
  ~QmlFeature() override;

  // The feature's JSON in its own spatial reference; "" without a feature.
  QString toJsonString() const override;
  // Read in the feature's own spatial reference, then both signals.
  void setJson(const QVariantMap& json) override;
  QObject* rtObject() override { return rtFeature(); }
  const QObject* rtObject() const override { return rtFeature(); }

  Q_INVOKABLE virtual QVariant typedAttributeValue(const QString& fieldName) const;
  virtual Gavlin::Feature* rtFeature() const { return feature_; }
  virtual void emitAllChanged();
  virtual QVariantMap typedAttributes() const;
  virtual void setTypedAttributes(const QVariantMap& attributes);

  QString uniqueIdText() const;
  QStringList attributeNames() const;
  QVariantMap attributes() const;
  virtual void setAttributes(const QVariantMap& attributes);
  // A new wrapper at every read, owned by the QML engine; null without a feature.
  QmlGeometry* geometry() const;
  // Null gives the feature an empty geometry.
  virtual void setGeometry(QmlGeometry* geometry);

  Q_INVOKABLE QVariant attributeValue(const QString& fieldName) const;
  // Neither signals.
  Q_INVOKABLE void setAttributeValue(const QString& fieldName, const QVariant& value);
  Q_INVOKABLE void removeAttribute(const QString& fieldName);

  // Reads against the fields of a table (the feature's own when it has
  // one): a value comes back as the field's conversion leaves it; in the
  // map an entry changes only when its conversion succeeds. Without a
  // table the values are as they are.
  QVariant typedAttributeValue(const QString& fieldName, const Gavlin::FeatureTable* table) const;
  QVariantMap typedAttributes(const Gavlin::FeatureTable* table) const;

  static QVariantMap toVariantMap(const Gavlin::Feature* feature, const Gavlin::SpatialReference& spatialReference);
  // A new feature (child of parent) read from the map.
  static Gavlin::Feature* rtFeature(const QVariantMap& json, QObject* parent);
  static QVariantList toVariantList(const QList<Gavlin::Feature*>& features);
  // The features still ahead of the iterator; empty for null.
  static QVariantList toVariantList(Gavlin::FeatureTableIterator* iterator);
  // List properties over a QList<Gavlin::Feature*> held in the list's data.
  static int listCount(QQmlListProperty<QmlFeature>* list);
  static QmlFeature* listAt(QQmlListProperty<QmlFeature>* list, int index);

signals:
  void attributesChanged();
  void geometryChanged();

protected:
  // For the kinds that stand for one public object each (graphics).
  QmlFeature(Gavlin::Feature* feature, QObject* parent, WrapperCaching caching);
  void setFeature(Gavlin::Feature* feature) { feature_ = feature; }

private:
  QPointer<Gavlin::Feature> feature_;
};
