// A copy of the value, so QML can keep it past the object it came from.
#include "qml_feature_type.h"

#include "qml_domain.h"
#include "qml_domain_factory.h"
#include "qml_feature_template.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlFeatureType::QmlFeatureType(QObject* parent) : QmlObject(parent) {}

QmlFeatureType::QmlFeatureType(const Gavlin::FeatureType& value, QObject* parent) : QmlObject(parent), value_(value) {}

QString QmlFeatureType::toJsonString() const { return value_.toJson(); }

void QmlFeatureType::setJson(const QVariantMap& json) { value_.fromJson(JsonUtility::toString(json)); }

QVariantMap QmlFeatureType::domains()
{
  if (domains_.isEmpty()) {
    const QMap<QString, Gavlin::Domain*> domains = value_.domains();
    for (auto it = domains.begin(); it != domains.end(); ++it)
      if (QmlDomain* wrapper = QmlDomainFactory::create(it.value(), this))
        domains_.insert(it.key(), QVariant::fromValue(wrapper));
  }
  return domains_;
}

QQmlListProperty<QmlFeatureTemplate> QmlFeatureType::templates()
{
  if (templates_.isEmpty())
    templates_ = value_.templates();
  return QQmlListProperty<QmlFeatureTemplate>(this, &templates_, &QmlFeatureTemplate::listCount,
                                              &QmlFeatureTemplate::listAt);
}

int QmlFeatureType::listCount(QQmlListProperty<QmlFeatureType>* list)
{
  return qml_value_list_count<QmlFeatureType, Gavlin::FeatureType>(list);
}

QmlFeatureType* QmlFeatureType::listAt(QQmlListProperty<QmlFeatureType>* list, int index)
{
  return qml_value_list_at<QmlFeatureType, Gavlin::FeatureType>(list, index);
}
