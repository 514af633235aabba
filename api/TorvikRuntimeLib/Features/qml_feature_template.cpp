// A copy of the value, so QML can keep it past the object it came from.
#include "qml_feature_template.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlFeatureTemplate::QmlFeatureTemplate(QObject* parent) : QmlObject(parent) {}

QmlFeatureTemplate::QmlFeatureTemplate(const Gavlin::FeatureTemplate& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

QString QmlFeatureTemplate::toJsonString() const { return value_.toJson(); }

void QmlFeatureTemplate::setJson(const QVariantMap& json) { value_ = fromVariantMap(json); }

Gavlin::FeatureTemplate QmlFeatureTemplate::fromVariantMap(const QVariantMap& map)
{
  Gavlin::FeatureTemplate value;
  value.fromJson(JsonUtility::toString(map));
  return value;
}

int QmlFeatureTemplate::listCount(QQmlListProperty<QmlFeatureTemplate>* list)
{
  return qml_value_list_count<QmlFeatureTemplate, Gavlin::FeatureTemplate>(list);
}

QmlFeatureTemplate* QmlFeatureTemplate::listAt(QQmlListProperty<QmlFeatureTemplate>* list, int index)
{
  return qml_value_list_at<QmlFeatureTemplate, Gavlin::FeatureTemplate>(list, index);
}
