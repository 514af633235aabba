// A copy of the value, so QML can keep it past the object it came from.
#include "qml_out_statistics.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

using Value = Gavlin::OutStatistics;
using Self = QmlOutStatistics;

QmlOutStatistics::QmlOutStatistics(QObject* parent) : QmlObject(parent) {}

QmlOutStatistics::QmlOutStatistics(const Gavlin::OutStatistics& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

QString QmlOutStatistics::toJsonString() const { return value_.toJson(); }

QVariantMap QmlOutStatistics::json() const { return JsonUtility::toVariantMap(value_.toJson()); }

void QmlOutStatistics::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  emit statisticsTypeChanged();
  emit onStatisticFieldChanged();
  emit outStatisticFieldNameChanged();
}

QmlEnums::StatisticsType QmlOutStatistics::statisticsType() const
{
  return static_cast<QmlEnums::StatisticsType>(value_.statisticsType());
}

void QmlOutStatistics::setStatisticsType(QmlEnums::StatisticsType type)
{
  setChanged(this, &value_, static_cast<Gavlin::StatisticsType>(type), &Value::statisticsType,
             &Value::setStatisticsType, &Self::statisticsTypeChanged);
}

QString QmlOutStatistics::statisticsTypeString() const
{
  return Value::statisticsTypeToString(value_.statisticsType());
}

void QmlOutStatistics::setOnStatisticField(const QString& field)
{
  setChanged(this, &value_, field, &Value::onStatisticField, &Value::setOnStatisticField,
             &Self::onStatisticFieldChanged);
}

void QmlOutStatistics::setOutStatisticFieldName(const QString& name)
{
  setChanged(this, &value_, name, &Value::outStatisticFieldName, &Value::setOutStatisticFieldName,
             &Self::outStatisticFieldNameChanged);
}

int QmlOutStatistics::listCount(QQmlListProperty<QmlOutStatistics>* list)
{
  return qml_value_list_count<QmlOutStatistics, Gavlin::OutStatistics>(list);
}

QmlOutStatistics* QmlOutStatistics::listAt(QQmlListProperty<QmlOutStatistics>* list, int index)
{
  return qml_value_list_at<QmlOutStatistics, Gavlin::OutStatistics>(list, index);
}
