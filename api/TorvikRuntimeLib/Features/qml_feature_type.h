// QML's copy of a feature type of a service layer: its id, name, domains and templates.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_type.h>

#include <QQmlListProperty>

class QmlFeatureTemplate;

class QmlFeatureType : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QString featureTypeId READ featureTypeId CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QVariantMap domains READ domains CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlFeatureTemplate> templates READ templates CONSTANT)

public:
  explicit QmlFeatureType(QObject* parent = nullptr);
  QmlFeatureType(const Gavlin::FeatureType& value, QObject* parent);

  QString toJsonString() const override;
  // Reads the value again; the domain and template lists stay as read.
  void setJson(const QVariantMap& json) override;

  QString featureTypeId() const { return value_.featureTypeId(); }
  QString name() const { return value_.name(); }
  // Field name to domain wrapper; the same wrappers at every read (children
  // of this wrapper, so they live as long as the list refers to them).
  QVariantMap domains();
  QQmlListProperty<QmlFeatureTemplate> templates();

  const Gavlin::FeatureType& value() const { return value_; }
  Gavlin::FeatureType& value() { return value_; }

  // List properties over a QList<Gavlin::FeatureType> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlFeatureType>* list);
  static QmlFeatureType* listAt(QQmlListProperty<QmlFeatureType>* list, int index);

private:
  Gavlin::FeatureType value_;
  QVariantMap domains_;
  QList<Gavlin::FeatureTemplate> templates_;
};
