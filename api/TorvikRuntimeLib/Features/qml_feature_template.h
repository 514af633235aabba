// QML's copy of a feature template: the prototype attributes new features start from.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_type.h>

#include <QQmlListProperty>

class QmlFeatureTemplate : public QmlObject {
  Q_OBJECT

public:
  explicit QmlFeatureTemplate(QObject* parent = nullptr);
  QmlFeatureTemplate(const Gavlin::FeatureTemplate& value, QObject* parent);

  QString toJsonString() const override;

  const Gavlin::FeatureTemplate& value() const { return value_; }
  Gavlin::FeatureTemplate& value() { return value_; }

  // List properties over a QList<Gavlin::FeatureTemplate> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlFeatureTemplate>* list);
  static QmlFeatureTemplate* listAt(QQmlListProperty<QmlFeatureTemplate>* list, int index);

private:
  Gavlin::FeatureTemplate value_;
};
