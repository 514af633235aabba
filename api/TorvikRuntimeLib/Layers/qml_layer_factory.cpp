// Kinds are told apart by their class, not by the type code alone, so a
// layer whose class does not match never gets a wrapper around nothing.
#include "qml_layer_factory.h"

#include "qml_group_layer.h"
#include "qml_message_group_layer.h"
#include "qml_open_street_map_layer.h"
#include "qml_torvik_dynamic_map_service_layer.h"
#include "qml_torvik_image_service_layer.h"
#include "qml_torvik_local_tiled_layer.h"
#include "qml_torvik_tiled_map_service_layer.h"
#include "qml_wms_dynamic_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

namespace {

template <typename R, typename W>
QmlLayer* wrap(Gavlin::Layer* layer, QObject* parent) {
  auto* typed = qobject_cast<R*>(layer);
  return typed ? QmlObject::getWrapper<R, W>(typed, parent) : nullptr;
}

}  // namespace

QmlLayer* QmlLayerFactory::create(Gavlin::Layer* layer, QObject* parent) {
  if (!layer)
    return nullptr;
  if (auto* recorded = qobject_cast<QmlLayer*>(QmlObject::qmlObject(layer)))
    return recorded;
  QmlLayer* wrapper = nullptr;
  switch (layer->layerType()) {
    case Gavlin::LayerTypeTorvikTiledMapService:
      wrapper = wrap<Gavlin::TorvikTiledMapServiceLayer, QmlTorvikTiledMapServiceLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeOpenStreetMap:
      wrapper = wrap<Gavlin::OpenStreetMapLayer, QmlOpenStreetMapLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeTorvikLocalTiled:
      wrapper = wrap<Gavlin::TorvikLocalTiledLayer, QmlTorvikLocalTiledLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeTorvikDynamicMapService:
      wrapper = wrap<Gavlin::TorvikDynamicMapServiceLayer, QmlTorvikDynamicMapServiceLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeTorvikImageService:
      wrapper = wrap<Gavlin::TorvikImageServiceLayer, QmlTorvikImageServiceLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeWmsDynamicMapService:
      wrapper = wrap<Gavlin::WmsDynamicMapServiceLayer, QmlWmsDynamicMapServiceLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeGroup:
      wrapper = wrap<Gavlin::GroupLayer, QmlGroupLayer>(layer, parent);
      break;
    case Gavlin::LayerTypeMessageGroup:
      wrapper = wrap<Gavlin::MessageGroupLayer, QmlMessageGroupLayer>(layer, parent);
      break;
    default:
      break;
  }
  // The custom tiled layer (whatever type code it reports) and any other
  // tiled kind.
  if (!wrapper)
    wrapper = wrap<Gavlin::TiledMapServiceLayer, QmlTiledMapServiceLayer>(layer, parent);
  if (wrapper)
    return wrapper;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "No wrapper for layer type" << layer->layerType();
  return nullptr;
}
