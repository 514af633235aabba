// Values cross as new copies; layer descriptions as wrappers of the ones
// the held description owns.
#include "qml_feature_service_info.h"

#include "qml_editor_tracking_info.h"
#include "qml_sync_capabilities.h"

#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

// Hands a feature service's description to QML from one held value. Composite parts such as the
// extents become fresh objects on each read, while layers and tables go through list properties
// whose static callbacks get the object back from the list's data pointer and read its caches. A
// cache fills from value_ on first use and is emptied by setJson, so the next read sees the new
// description.
QmlFeatureServiceInfo::QmlFeatureServiceInfo(QObject* parent) : QmlObject(parent) {}

QmlFeatureServiceInfo::QmlFeatureServiceInfo(const Gavlin::FeatureServiceInfo& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

void QmlFeatureServiceInfo::setJson(const QVariantMap& json)
{
  // The check comes before anything is touched: without a URL the value and both caches stay as
  // they are and changed is not emitted.
  if (value_.url().isEmpty()) {
    raiseError(QmlEnums::CategoryProperty, S_FROM_JSON_PROPERTY_REQUIRED.arg(QStringLiteral("url")));
    return;
  }
  // The cached layer pointers belong to the description about to be read
  // over: drop them first.
  layers_.clear();
  tables_.clear();
  // The URL comes from the held description, not from the json argument, hence the check above.
  value_.fromVariantMap(json, value_.url());
  // Emitted last, so handlers that read layers or tables refill the caches from the new
  // description.
  emit changed();
}

QmlSpatialReference* QmlFeatureServiceInfo::spatialReference() const
{
  return engineOwned(new QmlSpatialReference(value_.spatialReference(), nullptr));
}

QmlEnvelope* QmlFeatureServiceInfo::fullExtent() const
{
  return engineOwned(new QmlEnvelope(value_.fullExtent(), nullptr));
}

QmlEnvelope* QmlFeatureServiceInfo::initialExtent() const
{
  return engineOwned(new QmlEnvelope(value_.initialExtent(), nullptr));
}

QmlSyncCapabilities* QmlFeatureServiceInfo::syncCapabilities() const
{
  return engineOwned(new QmlSyncCapabilities(value_.syncCapabilities(), nullptr));
}

QmlEditorTrackingInfo* QmlFeatureServiceInfo::editorTrackingInfo() const
{
  return engineOwned(new QmlEditorTrackingInfo(value_.editorTrackingInfo(), nullptr));
}

QQmlListProperty<QmlFeatureLayerInfo> QmlFeatureServiceInfo::layers()
{
  return QQmlListProperty<QmlFeatureLayerInfo>(this, this, &layerCount_, &layerAt_);
}

QQmlListProperty<QmlTable> QmlFeatureServiceInfo::tables()
{
  return QQmlListProperty<QmlTable>(this, this, &tableCount_, &tableAt_);
}

const QList<Gavlin::FeatureLayerInfo*>& QmlFeatureServiceInfo::cachedLayers_()
{
  // Empty also stands for not yet read, so a description without layers is asked again on each
  // call.
  if (layers_.isEmpty())
    layers_ = value_.layers();
  return layers_;
}

const QList<Gavlin::Table>& QmlFeatureServiceInfo::cachedTables_()
{
  if (tables_.isEmpty())
    tables_ = value_.tables();
  return tables_;
}

int QmlFeatureServiceInfo::layerCount_(QQmlListProperty<QmlFeatureLayerInfo>* list)
{
  return static_cast<QmlFeatureServiceInfo*>(list->data)->cachedLayers_().size();
}

QmlFeatureLayerInfo* QmlFeatureServiceInfo::layerAt_(QQmlListProperty<QmlFeatureLayerInfo>* list, int index)
{
  const QList<Gavlin::FeatureLayerInfo*>& layers = static_cast<QmlFeatureServiceInfo*>(list->data)->cachedLayers_();
  // With 3 layers, indexes 0 to 2 pass; -1 and 3 give null.
  if (index < 0 || index >= layers.size())
    return nullptr;
  return getWrapper<Gavlin::FeatureLayerInfo, QmlFeatureLayerInfo>(layers.at(index), nullptr);
}

int QmlFeatureServiceInfo::tableCount_(QQmlListProperty<QmlTable>* list)
{
  return static_cast<QmlFeatureServiceInfo*>(list->data)->cachedTables_().size();
}

QmlTable* QmlFeatureServiceInfo::tableAt_(QQmlListProperty<QmlTable>* list, int index)
{
  const QList<Gavlin::Table>& tables = static_cast<QmlFeatureServiceInfo*>(list->data)->cachedTables_();
  const bool inside = index >= 0 && index < tables.size();
  // Unlike layerAt_, an index outside the list gives a wrapper of a default table, not null: with
  // 2 tables, index 2 does so.
  return engineOwned(new QmlTable(inside ? tables.at(index) : Gavlin::Table(), nullptr));
}
