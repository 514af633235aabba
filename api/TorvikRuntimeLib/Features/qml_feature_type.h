// QML's copy of a feature type of a service layer: its id, name, domains and templates.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_type.h>

#include <QQmlListProperty>

class QmlFeatureType : public QmlObject {
  Q_OBJECT

public:
  explicit QmlFeatureType(QObject* parent = nullptr);
  QmlFeatureType(const Gavlin::FeatureType& value, QObject* parent);

  QString toJsonString() const override;

  const Gavlin::FeatureType& value() const { return value_; }
  Gavlin::FeatureType& value() { return value_; }

  // List properties over a QList<Gavlin::FeatureType> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlFeatureType>* list);
  static QmlFeatureType* listAt(QQmlListProperty<QmlFeatureType>* list, int index);

private:
  Gavlin::FeatureType value_;
};
