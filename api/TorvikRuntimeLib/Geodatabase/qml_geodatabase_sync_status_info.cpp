// The report is a plain value: reads copy nothing out that could change.
#include "qml_geodatabase_sync_status_info.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlGeodatabaseSyncStatusInfo::QmlGeodatabaseSyncStatusInfo(QObject* parent) : QmlObject(parent) {}

QmlGeodatabaseSyncStatusInfo::QmlGeodatabaseSyncStatusInfo(const Gavlin::GeodatabaseSyncStatusInfo& info,
                                                           QObject* parent)
    : QmlObject(parent), info_(info)
{
}

QVariantMap QmlGeodatabaseSyncStatusInfo::json() const { return JsonUtility::toVariantMap(info_.toJson()); }

void QmlGeodatabaseSyncStatusInfo::setJson(const QVariantMap& json) { info_.fromJson(JsonUtility::toString(json)); }
