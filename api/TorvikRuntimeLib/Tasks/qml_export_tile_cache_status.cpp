// Export job reports for QML, held by value.
#include "qml_export_tile_cache_status.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/gp_job_resource.h>

QmlExportTileCacheStatus::QmlExportTileCacheStatus(const Gavlin::ExportTileCacheStatus& status, QObject* parent)
    : QmlObject(parent), status_(status)
{
}

void QmlExportTileCacheStatus::setJson(const QVariantMap& json) { status_.fromJson(JsonUtility::toString(json)); }

QString QmlExportTileCacheStatus::statusString() const
{
  return Gavlin::GPJobResource::statusToString(status_.status());
}
