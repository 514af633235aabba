// A copy of the value, so QML can keep it past the object it came from.
#include "qml_out_statistics.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>

QmlOutStatistics::QmlOutStatistics(QObject* parent) : QmlObject(parent) {}

QmlOutStatistics::QmlOutStatistics(const Gavlin::OutStatistics& value, QObject* parent) : QmlObject(parent), value_(value) {}

QString QmlOutStatistics::toJsonString() const { return value_.toJson(); }

int QmlOutStatistics::listCount(QQmlListProperty<QmlOutStatistics>* list) { return qml_value_list_count<QmlOutStatistics, Gavlin::OutStatistics>(list); }

QmlOutStatistics* QmlOutStatistics::listAt(QQmlListProperty<QmlOutStatistics>* list, int index) {
  return qml_value_list_at<QmlOutStatistics, Gavlin::OutStatistics>(list, index);
}
