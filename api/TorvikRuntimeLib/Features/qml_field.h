// QML's copy of a field of a service table or layer: its name, alias, type and domain.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/field.h>

#include <QQmlListProperty>

class QmlField : public QmlObject {
  Q_OBJECT

public:
  explicit QmlField(QObject* parent = nullptr);
  QmlField(const Gavlin::Field& value, QObject* parent);

  QString toJsonString() const override;

  const Gavlin::Field& value() const { return value_; }
  Gavlin::Field& value() { return value_; }

  // List properties over a QList<Gavlin::Field> held in the list's data:
  // an element gives a new wrapper of a copy, owned by the QML engine (a
  // default value outside the list).
  static int listCount(QQmlListProperty<QmlField>* list);
  static QmlField* listAt(QQmlListProperty<QmlField>* list, int index);

private:
  Gavlin::Field value_;
};
