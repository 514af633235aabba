// Find request values for QML. Plain values store and notify on a change;
// the spatial reference always notifies; the layer definitions notify only
// through a JSON assignment.
#include "qml_find_parameters.h"

#include "qml_task_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <qt_api/dynamic_layer_info.h>

using QmlTaskSupport::setChanged;
using Parameters = Gavlin::FindParameters;
using Self = QmlFindParameters;

QmlFindParameters::QmlFindParameters(QObject* parent) : QmlObject(parent) {}

QmlFindParameters::QmlFindParameters(const Parameters& parameters, QObject* parent)
    : QmlObject(parent), parameters_(parameters)
{
}

QmlFindParameters::QmlFindParameters(const QVariantMap& properties, QObject* parent) : QmlObject(parent)
{
  setProperties(properties);
}

Parameters QmlFindParameters::rtFindParameters(const QVariant& value)
{
  return QmlTaskSupport::parametersFrom(value, &Self::rtParameters);
}

void QmlFindParameters::setJson(const QVariantMap& json)
{
  parameters_.fromJson(JsonUtility::toString(json));
  dynamicLayers_.clear();
  emit searchTextChanged();
  emit containsSearchTextChanged();
  emit searchFieldsChanged();
  emit outputSpatialRefChanged();
  emit layerDefinitionsChanged();
  emit layerIdsChanged();
  emit returnGeometryChanged();
  emit maxAllowableOffsetChanged();
  emit geometryPrecisionChanged();
  emit dynamicLayersChanged();
  emit returnZChanged();
  emit returnMChanged();
  emit geodatabaseVersionChanged();
}

void QmlFindParameters::setSearchText(const QString& text)
{
  setChanged(this, &parameters_, text, &Parameters::searchText, &Parameters::setSearchText, &Self::searchTextChanged);
}

void QmlFindParameters::setContainsSearchText(bool contains)
{
  setChanged(this, &parameters_, contains, &Parameters::isContainsSearchText, &Parameters::setContainsSearchText,
             &Self::containsSearchTextChanged);
}

void QmlFindParameters::setSearchFields(const QStringList& fields)
{
  setChanged(this, &parameters_, fields, &Parameters::searchFields, &Parameters::setSearchFields,
             &Self::searchFieldsChanged);
}

QmlSpatialReference* QmlFindParameters::outputSpatialRef() const
{
  return engineOwned(new QmlSpatialReference(parameters_.outputSpatialRef(), nullptr));
}

void QmlFindParameters::setOutputSpatialRef(QmlSpatialReference* reference)
{
  if (!reference)
    setPropertyNullWarning(QStringLiteral("outputSpatialRef"));
  parameters_.setOutputSpatialRef(reference ? reference->value() : Gavlin::SpatialReference());
  emit outputSpatialRefChanged();
}

QVariantMap QmlFindParameters::layerDefinitions() const
{
  return QmlTaskSupport::layerDefinitionsToMap(parameters_.layerDefs());
}

void QmlFindParameters::setLayerDefinitions(const QVariantMap& definitions)
{
  parameters_.setLayerDefs(QmlTaskSupport::layerDefinitionsFromMap(definitions));
}

void QmlFindParameters::setLayerIds(const QList<int>& ids)
{
  setChanged(this, &parameters_, ids, &Parameters::layerIds, &Parameters::setLayerIds, &Self::layerIdsChanged);
}

void QmlFindParameters::setReturnGeometry(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnGeometry, &Parameters::setReturnGeometry,
             &Self::returnGeometryChanged);
}

void QmlFindParameters::setMaxAllowableOffset(double offset)
{
  setChanged(this, &parameters_, offset, &Parameters::maxAllowableOffset, &Parameters::setMaxAllowableOffset,
             &Self::maxAllowableOffsetChanged);
}

void QmlFindParameters::setGeometryPrecision(int precision)
{
  setChanged(this, &parameters_, precision, &Parameters::geometryPrecision, &Parameters::setGeometryPrecision,
             &Self::geometryPrecisionChanged);
}

QQmlListProperty<QmlLayerInfo> QmlFindParameters::dynamicLayers()
{
  if (dynamicLayers_.isEmpty())
    dynamicLayers_ = parameters_.dynamicLayers();
  return QQmlListProperty<QmlLayerInfo>(this, this, &Self::appendLayer_, &Self::layerCount_, &Self::layerAt_,
                                        &Self::clearLayers_);
}

void QmlFindParameters::appendLayer_(QQmlListProperty<QmlLayerInfo>* list, QmlLayerInfo* layer)
{
  auto* self = static_cast<Self*>(list->data);
  // A null element or one without a record adds nothing.
  if (!layer || !layer->rtLayerInfo())
    return;
  self->dynamicLayers_.append(layer->rtLayerInfo());
  self->parameters_.setDynamicLayers(self->dynamicLayers_);
  emit self->dynamicLayersChanged();
}

int QmlFindParameters::layerCount_(QQmlListProperty<QmlLayerInfo>* list)
{
  return static_cast<Self*>(list->data)->dynamicLayers_.size();
}

QmlLayerInfo* QmlFindParameters::layerAt_(QQmlListProperty<QmlLayerInfo>* list, int index)
{
  const auto& layers = static_cast<Self*>(list->data)->dynamicLayers_;
  Gavlin::LayerInfo* info = index >= 0 && index < layers.size() ? layers.at(index) : nullptr;
  return engineOwned(new QmlLayerInfo(info, nullptr));
}

void QmlFindParameters::clearLayers_(QQmlListProperty<QmlLayerInfo>* list)
{
  auto* self = static_cast<Self*>(list->data);
  self->dynamicLayers_.clear();
  self->parameters_.setDynamicLayers(self->dynamicLayers_);
  emit self->dynamicLayersChanged();
}

void QmlFindParameters::setReturnZ(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnZ, &Parameters::setReturnZ, &Self::returnZChanged);
}

void QmlFindParameters::setReturnM(bool value)
{
  setChanged(this, &parameters_, value, &Parameters::isReturnM, &Parameters::setReturnM, &Self::returnMChanged);
}

void QmlFindParameters::setGeodatabaseVersion(const QString& version)
{
  setChanged(this, &parameters_, version, &Parameters::geodatabaseVersion, &Parameters::setGeodatabaseVersion,
             &Self::geodatabaseVersionChanged);
}
