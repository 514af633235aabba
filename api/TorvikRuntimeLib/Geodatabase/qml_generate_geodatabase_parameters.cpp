// The layer-query list writes itself back to the parameters on every append
// and clear; the geometry and spatial reference arrive as new QML objects
// each time and so always notify.
#include "qml_generate_geodatabase_parameters.h"

#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

#include <qt_api/feature_layer_info.h>
#include <qt_api/feature_service_info.h>

using Parameters = Gavlin::GenerateGeodatabaseParameters;
using Self = QmlGenerateGeodatabaseParameters;

// Keeps one request by value and lets QML read and edit it through properties. Layer ids, the
// attachment flag and the sync model go through setChanged, which is handed the getter, setter and
// signal; the other setters write and emit by themselves. setJson and initialize change several
// parts in one call and emit one signal per part. Layer-query edits come back through a callback
// into the same stored request, so rtParameters() shows them too.
QmlGenerateGeodatabaseParameters::QmlGenerateGeodatabaseParameters(QObject* parent)
    : QmlGenerateGeodatabaseParameters(Parameters(), parent)
{
}

// The callback uses parameters_ through the captured this. That holds because parameters_ is
// declared before layerQueries_, so it is built first and destroyed last; keep that order in the
// class. The wrapper is a QObject and cannot be copied, so the captured pointer cannot end up
// naming another instance.
QmlGenerateGeodatabaseParameters::QmlGenerateGeodatabaseParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters), layerQueries_([this](const QList<Gavlin::LayerQuery>& queries) {
        parameters_.setLayerQueries(queries);
        emit layerQueriesChanged();
      })
{
}

Parameters QmlGenerateGeodatabaseParameters::rtGenerateGeodatabaseParameters(const QVariant& value)
{
  return QmlTaskSupport::parametersFrom(value, &Self::rtParameters);
}

void QmlGenerateGeodatabaseParameters::setJson(const QVariantMap& json)
{
  parameters_.fromJson(JsonUtility::toString(json));
  // The new values are not compared with the old ones, so each of the six notifying properties is
  // announced, even if the map changed just one. A property added to the class needs its signal
  // here as well, or bindings to it keep showing the old value after a JSON assignment.
  emit layerIdsChanged();
  emit layerQueriesChanged();
  emit extentChanged();
  emit outSpatialReferenceChanged();
  emit returnAttachmentsChanged();
  emit syncModelChanged();
}

void QmlGenerateGeodatabaseParameters::setLayerIds(const QList<int>& ids)
{
  setChanged(this, &parameters_, ids, &Parameters::layerIds, &Parameters::setLayerIds, &Self::layerIdsChanged);
}

QQmlListProperty<QmlLayerQuery> QmlGenerateGeodatabaseParameters::layerQueries()
{
  return layerQueries_.property(this, parameters_.layerQueries());
}

QmlGeometry* QmlGenerateGeodatabaseParameters::extent() const
{
  return QmlGeometryFactory::create(parameters_.extent(), nullptr);
}

void QmlGenerateGeodatabaseParameters::setExtent(QmlGeometry* extent)
{
  parameters_.setExtent(extent ? extent->rtGeometry() : Gavlin::Geometry());
  emit extentChanged();
}

QmlSpatialReference* QmlGenerateGeodatabaseParameters::outSpatialReference() const
{
  return engineOwned(new QmlSpatialReference(parameters_.outSpatialReference(), nullptr));
}

void QmlGenerateGeodatabaseParameters::setOutSpatialReference(QmlSpatialReference* reference)
{
  if (reference) {
    parameters_.setOutSpatialReference(reference->value());
  } else {
    setPropertyNullWarning(QStringLiteral("outSpatialReference"));
    parameters_.setOutSpatialReference(Gavlin::SpatialReference());
  }
  emit outSpatialReferenceChanged();
}

void QmlGenerateGeodatabaseParameters::setReturnAttachments(bool returnAttachments)
{
  setChanged(this, &parameters_, returnAttachments, &Parameters::isReturnAttachments,
             &Parameters::setIsReturnAttachments, &Self::returnAttachmentsChanged);
}

QmlEnums::SyncModel QmlGenerateGeodatabaseParameters::syncModel() const
{
  // The cast carries the number over unchanged, so the QML enum and the runtime's enum must give
  // each model the same value. Nothing checks this at run time.
  return static_cast<QmlEnums::SyncModel>(parameters_.syncModel());
}

void QmlGenerateGeodatabaseParameters::setSyncModel(QmlEnums::SyncModel model)
{
  // Converted before the call, so that the value has the same type as the one
  // Parameters::syncModel returns and setSyncModel takes.
  setChanged(this, &parameters_, static_cast<Gavlin::SyncModel>(model), &Parameters::syncModel,
             &Parameters::setSyncModel, &Self::syncModelChanged);
}

void QmlGenerateGeodatabaseParameters::initialize(QmlFeatureServiceInfo* featureServiceInfo)
{
  // The null test has to come first, since the second test reads through the pointer. Returning
  // here, before the first write, leaves an earlier request whole instead of half replaced.
  if (!featureServiceInfo || featureServiceInfo->rtFeatureServiceInfo().isEmpty())
    return;
  const Gavlin::FeatureServiceInfo& info = featureServiceInfo->rtFeatureServiceInfo();
  QList<int> ids;
  for (const Gavlin::FeatureLayerInfo* layer : info.layers()) {
    // Null entries are skipped, so layers with ids 0 and 3 and a null between them give the list
    // 0, 3.
    if (layer)
      ids.append(layer->featureLayerId());
  }
  parameters_.setLayerIds(ids);
  emit layerIdsChanged();
  parameters_.setExtent(info.fullExtent());
  emit extentChanged();
  const Gavlin::SyncCapabilities capabilities = info.syncCapabilities();
  // Per-layer sync is tested first and so wins when the service offers both kinds. With neither,
  // no branch runs and the model set earlier stays.
  if (capabilities.supportsPerLayerSync())
    setSyncModel(QmlEnums::SyncModelLayer);
  else if (capabilities.supportsPerGeodatabaseSync())
    setSyncModel(QmlEnums::SyncModelGeodatabase);
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << parameters_.toJson();
}
