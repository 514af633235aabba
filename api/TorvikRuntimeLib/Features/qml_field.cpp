// A copy of the value, so QML can keep it past the object it came from.
#include "qml_field.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>

QmlField::QmlField(QObject* parent) : QmlObject(parent) {}

QmlField::QmlField(const Gavlin::Field& value, QObject* parent) : QmlObject(parent), value_(value) {}

QString QmlField::toJsonString() const { return value_.toJson(); }

int QmlField::listCount(QQmlListProperty<QmlField>* list) { return qml_value_list_count<QmlField, Gavlin::Field>(list); }

QmlField* QmlField::listAt(QQmlListProperty<QmlField>* list, int index) {
  return qml_value_list_at<QmlField, Gavlin::Field>(list, index);
}
