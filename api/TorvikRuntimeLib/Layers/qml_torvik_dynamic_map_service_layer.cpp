// The list items wrap the layer's own entries (changes through them change
// the layer); they are looked up afresh at each access instead of being
// kept, since the layer fills its collections when it initialises and may
// have them replaced.
#include "qml_torvik_dynamic_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>

namespace {

// The pointer must be the `this` that the list getters below store as list data: cast from void to
// any other class, it could give a wrong address. The result is null while the wrapper has no
// layer, so the callbacks test it.
Gavlin::TorvikDynamicMapServiceLayer* service_of(void* data)
{
  return static_cast<QmlTorvikDynamicMapServiceLayer*>(data)->rtTorvikDynamicMapServiceLayer();
}

} // namespace

QmlTorvikDynamicMapServiceLayer::QmlTorvikDynamicMapServiceLayer(QObject* parent) : QmlDynamicLayer(parent)
{
  adoptLayer(new Gavlin::TorvikDynamicMapServiceLayer(this));
}

QmlTorvikDynamicMapServiceLayer::QmlTorvikDynamicMapServiceLayer(Gavlin::TorvikDynamicMapServiceLayer* layer,
                                                                 QObject* parent)
    : QmlDynamicLayer(parent)
{
  wrapLayer(layer);
}

// qobject_cast gives null for a layer of another class, so the wrapper then starts without a layer
// and the accessors below answer false, 0 or null.
QmlTorvikDynamicMapServiceLayer::QmlTorvikDynamicMapServiceLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTorvikDynamicMapServiceLayer(qobject_cast<Gavlin::TorvikDynamicMapServiceLayer*>(layer), parent)
{
}

QmlTorvikDynamicMapServiceLayer::QmlTorvikDynamicMapServiceLayer(const QVariantMap& properties, QObject* parent)
    : QmlDynamicLayer(parent)
{
  // A map without "url" gives an empty string here and the layer is still built. The whole map,
  // url included, is applied afterwards, once there is a layer to receive it.
  const QString url = properties.value(QStringLiteral("url")).toString();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << url;
  adoptLayer(new Gavlin::TorvikDynamicMapServiceLayer(url, this));
  initializeProperties(properties);
}

void QmlTorvikDynamicMapServiceLayer::setUrl(const QString& url)
{
  setChanged(this, rtTorvikDynamicMapServiceLayer(), url, &Gavlin::Layer::url,
             &Gavlin::TorvikDynamicMapServiceLayer::setUrl, &QmlTorvikDynamicMapServiceLayer::urlChanged);
}

bool QmlTorvikDynamicMapServiceLayer::dynamicLayersSupported() const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  return layer && layer->isDynamicLayersSupported();
}

bool QmlTorvikDynamicMapServiceLayer::isTimeAware() const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  return layer && layer->isTimeAware();
}

QQmlListProperty<QmlMapServiceLayerInfo> QmlTorvikDynamicMapServiceLayer::layers()
{
  // The second argument is the data pointer that service_of reads back in the callbacks. No append
  // or clear function is given, so QML can read the list but not add to it or empty it.
  return QQmlListProperty<QmlMapServiceLayerInfo>(this, this, &layerCount_, &layerAt_);
}

int QmlTorvikDynamicMapServiceLayer::layerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list)
{
  const auto* layer = service_of(list->data);
  return layer ? layer->layers().size() : 0;
}

QmlMapServiceLayerInfo* QmlTorvikDynamicMapServiceLayer::layerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list,
                                                                  int index)
{
  const auto* layer = service_of(list->data);
  if (!layer)
    return nullptr;
  const QList<Gavlin::MapServiceLayerInfo*> infos = layer->layers();
  // Count and entry are asked for in separate calls, and both read the layer anew, so an index
  // that fitted the earlier count may be past the end by now.
  if (index < 0 || index >= infos.size())
    return nullptr;
  return getWrapper<Gavlin::MapServiceLayerInfo, QmlMapServiceLayerInfo>(infos.at(index), nullptr);
}

QQmlListProperty<QmlDynamicLayerInfo> QmlTorvikDynamicMapServiceLayer::dynamicLayerInfos()
{
  return QQmlListProperty<QmlDynamicLayerInfo>(this, this, &dynamicLayerInfoCount_, &dynamicLayerInfoAt_);
}

int QmlTorvikDynamicMapServiceLayer::dynamicLayerInfoCount_(QQmlListProperty<QmlDynamicLayerInfo>* list)
{
  auto* layer = service_of(list->data);
  // The count is the collection's size() while dynamicLayerInfoAt_ indexes layerIds(); the two
  // must agree, or the last positions would read as null.
  return layer ? layer->dynamicLayerInfos().size() : 0;
}

QmlDynamicLayerInfo* QmlTorvikDynamicMapServiceLayer::dynamicLayerInfoAt_(QQmlListProperty<QmlDynamicLayerInfo>* list,
                                                                          int index)
{
  auto* layer = service_of(list->data);
  if (!layer)
    return nullptr;
  Gavlin::DynamicLayerInfoCollection& infos = layer->dynamicLayerInfos();
  // The collection is keyed by sub-layer id, whereas QML counts positions. With ids 2, 5 and 9,
  // index 1 looks up id 5, and index 3 gives null without a look-up.
  const QList<int> ids = infos.layerIds();
  Gavlin::DynamicLayerInfo* info = index >= 0 && index < ids.size() ? infos.get(ids.at(index)) : nullptr;
  return info ? getWrapper<Gavlin::DynamicLayerInfo, QmlDynamicLayerInfo>(info, nullptr) : nullptr;
}

QQmlListProperty<QmlLayerTimeOptions> QmlTorvikDynamicMapServiceLayer::layerTimeOptions()
{
  return QQmlListProperty<QmlLayerTimeOptions>(this, this, &timeOptionsCount_, &timeOptionsAt_);
}

int QmlTorvikDynamicMapServiceLayer::timeOptionsCount_(QQmlListProperty<QmlLayerTimeOptions>* list)
{
  auto* layer = service_of(list->data);
  return layer ? layer->layerTimeOptionsCollection().size() : 0;
}

QmlLayerTimeOptions* QmlTorvikDynamicMapServiceLayer::timeOptionsAt_(QQmlListProperty<QmlLayerTimeOptions>* list,
                                                                     int index)
{
  auto* layer = service_of(list->data);
  if (!layer)
    return nullptr;
  Gavlin::LayerTimeOptionsCollection& options = layer->layerTimeOptionsCollection();
  // Position again becomes id here: with ids 0 and 4, index 1 yields the options of sub-layer 4,
  // not of sub-layer 1.
  const QList<int> ids = options.layerIds();
  Gavlin::LayerTimeOptions* entry = index >= 0 && index < ids.size() ? options.get(ids.at(index)) : nullptr;
  return entry ? getWrapper<Gavlin::LayerTimeOptions, QmlLayerTimeOptions>(entry, nullptr) : nullptr;
}

QmlTimeInfo* QmlTorvikDynamicMapServiceLayer::timeInfo() const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  Gavlin::TimeInfo* info = layer ? layer->timeInfo() : nullptr;
  return info ? getWrapper<Gavlin::TimeInfo, QmlTimeInfo>(info, nullptr) : nullptr;
}

QmlTimeExtent* QmlTorvikDynamicMapServiceLayer::timeExtent() const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  const Gavlin::TimeExtent* extent = layer ? layer->timeExtent() : nullptr;
  // Each read makes a new wrapper, so two reads in QML give different objects even for the same
  // extent.
  return extent ? engineOwned(new QmlTimeExtent(extent, nullptr)) : nullptr;
}

QmlTimeExtent* QmlTorvikDynamicMapServiceLayer::timeInterval() const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  const Gavlin::TimeExtent* interval = layer ? layer->timeInterval() : nullptr;
  return interval ? engineOwned(new QmlTimeExtent(interval, nullptr)) : nullptr;
}

void QmlTorvikDynamicMapServiceLayer::setTimeInterval(QmlTimeExtent* interval)
{
  if (!interval)
    setPropertyNullWarning(QStringLiteral("timeInterval"));
  // Null both when QML assigns null and when the assigned wrapper holds no extent. The warning
  // above does not end the call: null goes on to the layer.
  Gavlin::TimeExtent* own = interval && interval->rtTimeExtent() ? interval->rtTimeExtent()->clone(this) : nullptr;
  if (auto* layer = rtTorvikDynamicMapServiceLayer())
    layer->setTimeInterval(own);
  // The layer gets the new interval before the old copy is deleted, so it is not left pointing at
  // a destroyed extent. A copy already destroyed elsewhere reads as null through the QPointer, and
  // deleting null does nothing.
  delete interval_.data();
  interval_ = own;
  emit timeIntervalChanged();
}

QmlMapServiceLayerInfo* QmlTorvikDynamicMapServiceLayer::subLayerById(int layerId) const
{
  // The argument is the sub-layer's id, not its position in layers(). A null answer from the layer
  // is passed on as null instead of being wrapped.
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  Gavlin::MapServiceLayerInfo* info = layer ? layer->subLayer(layerId) : nullptr;
  return info ? getWrapper<Gavlin::MapServiceLayerInfo, QmlMapServiceLayerInfo>(info, nullptr) : nullptr;
}

QmlMapServiceLayerInfo* QmlTorvikDynamicMapServiceLayer::subLayerByName(const QString& layerName) const
{
  const auto* layer = rtTorvikDynamicMapServiceLayer();
  Gavlin::MapServiceLayerInfo* info = layer ? layer->subLayer(layerName) : nullptr;
  return info ? getWrapper<Gavlin::MapServiceLayerInfo, QmlMapServiceLayerInfo>(info, nullptr) : nullptr;
}
