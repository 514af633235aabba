// The description's lists are cached on the first read that finds them
// filled; the elements are copies.
#include "qml_network_description.h"

#include "qml_value_lists.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Gives QML its lists of attributes and parameters. Each getter hands QmlValueLists a member list
// and a lambda that fetches the values from value_, and the resulting list property makes wrappers
// through the element type's listCount and listAt. setJson replaces value_, so it also has to
// empty the lists taken from it.
int QmlAttributeParameter::listCount(QQmlListProperty<QmlAttributeParameter>* list)
{
  return QmlValueLists::count<QmlAttributeParameter, Gavlin::AttributeParameter>(list);
}

QmlAttributeParameter* QmlAttributeParameter::listAt(QQmlListProperty<QmlAttributeParameter>* list, int index)
{
  return QmlValueLists::at<QmlAttributeParameter, Gavlin::AttributeParameter>(list, index);
}

QQmlListProperty<QmlAttributeParameter> QmlCostAttribute::parameters()
{
  return QmlValueLists::over<QmlAttributeParameter>(
      this, QmlValueLists::cached(parameters_, [this] { return value_.parameters(); }));
}

QQmlListProperty<QmlAttributeParameter> QmlRestrictionAttribute::parameters()
{
  return QmlValueLists::over<QmlAttributeParameter>(
      this, QmlValueLists::cached(parameters_, [this] { return value_.parameters(); }));
}

void QmlNetworkDescription::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  // Without these clears a list filled from the previous description would still be handed out
  // after the new one was read.
  costAttributes_.clear();
  restrictionAttributes_.clear();
}

QQmlListProperty<QmlCostAttribute> QmlNetworkDescription::costAttributes()
{
  return QmlValueLists::over<QmlCostAttribute>(
      this, QmlValueLists::cached(costAttributes_, [this] { return value_.costAttributes(); }));
}

QQmlListProperty<QmlRestrictionAttribute> QmlNetworkDescription::restrictionAttributes()
{
  return QmlValueLists::over<QmlRestrictionAttribute>(
      this, QmlValueLists::cached(restrictionAttributes_, [this] { return value_.restrictionAttributes(); }));
}

QStringList QmlNetworkDescription::restrictionUsageParameterValues()
{
  // An empty answer is not remembered as final: the next read asks again.
  if (restrictionUsageValues_.isEmpty())
    restrictionUsageValues_ = Gavlin::NetworkDescription::restrictionUsageParameterValues();
  return restrictionUsageValues_;
}
