// The layer list writes itself back to the parameters on every append and
// clear, so the request the task sends always matches what QML sees.
#include "qml_sync_geodatabase_parameters.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

using Parameters = Gavlin::SyncGeodatabaseParameters;
using Self = QmlSyncGeodatabaseParameters;

// Holds the parameters of a sync request for QML, with the layer list edited through a separate
// list helper. The helper hands each edited list to a callback, which stores it in the parameters
// and notifies QML. The sync task gets its request from any QML value through the static
// rtSyncGeodatabaseParameters.
QmlSyncGeodatabaseParameters::QmlSyncGeodatabaseParameters(QObject* parent)
    : QmlSyncGeodatabaseParameters(Parameters(), parent)
{
}

QmlSyncGeodatabaseParameters::QmlSyncGeodatabaseParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters), layerSyncInfos_([this](const QList<Gavlin::LayerSyncInfo>& infos) {
        // Stored before the signal, so a handler reading the parameters finds the new list. The
        // callback captures this, which ties the helper to this one object.
        parameters_.setLayerSyncInfos(infos);
        emit layerSyncInfosChanged();
      })
{
}

Parameters QmlSyncGeodatabaseParameters::rtSyncGeodatabaseParameters(const QVariant& value)
{
  // The accessor is passed along so that the shared helper can read the parameters out of a
  // wrapper of this type.
  return QmlTaskSupport::parametersFrom(value, &Self::rtParameters);
}

void QmlSyncGeodatabaseParameters::setJson(const QVariantMap& json)
{
  parameters_.fromJson(JsonUtility::toString(json));
  emit syncDirectionChanged();
  emit layerSyncInfosChanged();
}

QmlEnums::SyncDirection QmlSyncGeodatabaseParameters::syncDirection() const
{
  return static_cast<QmlEnums::SyncDirection>(parameters_.syncDirection());
}

void QmlSyncGeodatabaseParameters::setSyncDirection(QmlEnums::SyncDirection direction)
{
  setChanged(this, &parameters_, static_cast<Gavlin::SyncDirection>(direction), &Parameters::syncDirection,
             &Parameters::setSyncDirection, &Self::syncDirectionChanged);
}

QQmlListProperty<QmlLayerSyncInfo> QmlSyncGeodatabaseParameters::layerSyncInfos()
{
  // Passes the parameters' current list along with the owner on each read.
  return layerSyncInfos_.property(this, parameters_.layerSyncInfos());
}
