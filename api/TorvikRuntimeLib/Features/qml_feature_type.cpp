// A copy of the value, so QML can keep it past the object it came from.
#include "qml_feature_type.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>

QmlFeatureType::QmlFeatureType(QObject* parent) : QmlObject(parent) {}

QmlFeatureType::QmlFeatureType(const Gavlin::FeatureType& value, QObject* parent) : QmlObject(parent), value_(value) {}

QString QmlFeatureType::toJsonString() const { return value_.toJson(); }

int QmlFeatureType::listCount(QQmlListProperty<QmlFeatureType>* list) { return qml_value_list_count<QmlFeatureType, Gavlin::FeatureType>(list); }

QmlFeatureType* QmlFeatureType::listAt(QQmlListProperty<QmlFeatureType>* list, int index) {
  return qml_value_list_at<QmlFeatureType, Gavlin::FeatureType>(list, index);
}
