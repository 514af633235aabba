// Setters notify only on a change; a JSON write announces both properties.
#include "qml_layer_sync_info.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

using Info = Gavlin::LayerSyncInfo;
using Self = QmlLayerSyncInfo;

// Adapts one core layer sync info to QML. The typed setter passes setChanged the getter, setter
// and signal to use, while JSON travels as a variant map on the QML side and as text on the core
// side.
QmlLayerSyncInfo::QmlLayerSyncInfo(QObject* parent) : QmlObject(parent) {}

QmlLayerSyncInfo::QmlLayerSyncInfo(const Info& info, QObject* parent) : QmlObject(parent), info_(info) {}

QVariantMap QmlLayerSyncInfo::json() const { return JsonUtility::toVariantMap(info_.toJson()); }

void QmlLayerSyncInfo::setJson(const QVariantMap& json)
{
  // The value is replaced before either signal, so a handler that reads layerId or syncDirection
  // already gets the new state.
  info_.fromJson(JsonUtility::toString(json));
  emit layerIdChanged();
  emit syncDirectionChanged();
}

void QmlLayerSyncInfo::setLayerId(int id)
{
  setChanged(this, &info_, id, &Info::layerId, &Info::setLayerId, &Self::layerIdChanged);
}

QmlEnums::SyncDirection QmlLayerSyncInfo::syncDirection() const
{
  // The cast carries the bare number across, so both enumerations must give each direction the
  // same value.
  return static_cast<QmlEnums::SyncDirection>(info_.syncDirection());
}

void QmlLayerSyncInfo::setSyncDirection(QmlEnums::SyncDirection direction)
{
  setChanged(this, &info_, static_cast<Gavlin::SyncDirection>(direction), &Info::syncDirection, &Info::setSyncDirection,
             &Self::syncDirectionChanged);
}
