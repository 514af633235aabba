// Values cross as new copies; layers as wrappers of the layer infos the
// held description owns.
#include "qml_map_service_info.h"

#include "qml_tile_info.h"
#include "qml_time_info.h"

#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Turns the held service description into QML objects on demand. Each read of an extent, the
// tiling scheme or the spatial reference builds a new wrapper, while layers and tables go through
// list properties whose static callbacks find this object in the list's data pointer and read a
// cache filled on first use. A JSON write empties both caches, reads the description over and
// signals once for all properties.
QmlMapServiceInfo::QmlMapServiceInfo(QObject* parent) : QmlObject(parent) {}

QmlMapServiceInfo::QmlMapServiceInfo(const Gavlin::MapServiceInfo& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

void QmlMapServiceInfo::setJson(const QVariantMap& json)
{
  // The URL is taken from the description already held and handed to fromJson() beside the text,
  // so one in the JSON does not make up for a missing one here.
  if (value_.url().isEmpty()) {
    raiseError(QmlEnums::CategoryProperty, S_FROM_JSON_PROPERTY_REQUIRED.arg(QStringLiteral("url")));
    return;
  }
  // The cached layer pointers belong to the description about to be read
  // over: drop them first.
  layers_.clear();
  tables_.clear();
  value_.fromJson(JsonUtility::toString(json), value_.url());
  // Comes after the read, so bindings that run on the signal see the new values and refill the
  // caches from the new description.
  emit changed();
}

QmlEnvelope* QmlMapServiceInfo::fullExtent() const
{
  return engineOwned(new QmlEnvelope(value_.fullExtent(), nullptr));
}

QmlEnvelope* QmlMapServiceInfo::initialExtent() const
{
  return engineOwned(new QmlEnvelope(value_.initialExtent(), nullptr));
}

QmlTileInfo* QmlMapServiceInfo::tileInfo() const { return engineOwned(new QmlTileInfo(value_.tileInfo(), nullptr)); }

QmlTimeInfo* QmlMapServiceInfo::timeInfo() const
{
  Gavlin::TimeInfo* info = value_.timeInfo();
  return info ? getWrapper<Gavlin::TimeInfo, QmlTimeInfo>(info, nullptr) : nullptr;
}

QmlSpatialReference* QmlMapServiceInfo::spatialReference() const
{
  return engineOwned(new QmlSpatialReference(value_.spatialReference(), nullptr));
}

QQmlListProperty<QmlMapServiceLayerInfo> QmlMapServiceInfo::layers()
{
  // The first argument is the list's owner, the second the data pointer that the callbacks cast
  // back.
  return QQmlListProperty<QmlMapServiceLayerInfo>(this, this, &layerCount_, &layerAt_);
}

QQmlListProperty<QmlTable> QmlMapServiceInfo::tables()
{
  return QQmlListProperty<QmlTable>(this, this, &tableCount_, &tableAt_);
}

const QList<Gavlin::MapServiceLayerInfo*>& QmlMapServiceInfo::cachedLayers_()
{
  // Empty doubles as "not yet read": a service without layers is asked again on each call, while a
  // filled list stays until setJson() clears it.
  if (layers_.isEmpty())
    layers_ = value_.layers();
  return layers_;
}

const QList<Gavlin::Table>& QmlMapServiceInfo::cachedTables_()
{
  if (tables_.isEmpty())
    tables_ = value_.tables();
  return tables_;
}

int QmlMapServiceInfo::layerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list)
{
  return static_cast<QmlMapServiceInfo*>(list->data)->cachedLayers_().size();
}

QmlMapServiceLayerInfo* QmlMapServiceInfo::layerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list, int index)
{
  const auto& layers = static_cast<QmlMapServiceInfo*>(list->data)->cachedLayers_();
  if (index < 0 || index >= layers.size())
    return nullptr;
  return getWrapper<Gavlin::MapServiceLayerInfo, QmlMapServiceLayerInfo>(layers.at(index), nullptr);
}

int QmlMapServiceInfo::tableCount_(QQmlListProperty<QmlTable>* list)
{
  return static_cast<QmlMapServiceInfo*>(list->data)->cachedTables_().size();
}

QmlTable* QmlMapServiceInfo::tableAt_(QQmlListProperty<QmlTable>* list, int index)
{
  const QList<Gavlin::Table>& tables = static_cast<QmlMapServiceInfo*>(list->data)->cachedTables_();
  // Outside the list the result wraps a default table, where layerAt_() gives null: with two
  // tables, index 2 yields an empty QmlTable.
  const bool inside = index >= 0 && index < tables.size();
  return engineOwned(new QmlTable(inside ? tables.at(index) : Gavlin::Table(), nullptr));
}
