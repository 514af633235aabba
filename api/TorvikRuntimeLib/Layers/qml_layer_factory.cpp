// Kinds are told apart by their class, not by the type code alone, so a
// layer whose class does not match never gets a wrapper around nothing.
#include "qml_layer_factory.h"

#include "qml_feature_layer.h"
#include "qml_graphics_layer.h"
#include "qml_group_layer.h"
#include "qml_message_group_layer.h"
#include "qml_open_street_map_layer.h"
#include "qml_position_layer.h"
#include "qml_torvik_dynamic_map_service_layer.h"
#include "qml_torvik_feature_layer.h"
#include "qml_torvik_image_service_layer.h"
#include "qml_torvik_local_tiled_layer.h"
#include "qml_torvik_tiled_map_service_layer.h"
#include "qml_wms_dynamic_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

namespace {

// Checks the class before wrapping. A layer of another class gives null, which lets create() go on
// to its fallback. R is the public class and W the QML class made for it.
template <typename R, typename W>
QmlLayer* wrap(Gavlin::Layer* layer, QObject* parent)
{
  auto* typed = qobject_cast<R*>(layer);
  return typed ? QmlObject::getWrapper<R, W>(typed, parent) : nullptr;
}

} // namespace

// Finds or makes the wrapper of a public layer in three steps: the wrapper already recorded, then
// the kind its type code names, then the general tiled kind. Null comes back for a null layer or
// one that no step matches.
QmlLayer* QmlLayerFactory::create(Gavlin::Layer* layer, QObject* parent)
{
  if (!layer)
    return nullptr;
  // This comes first so that a layer keeps one identity in QML. The parent argument has no effect
  // on a wrapper that already exists.
  if (auto* recorded = qobject_cast<QmlLayer*>(QmlObject::qmlObject(layer)))
    return recorded;
  QmlLayer* wrapper = nullptr;
  // The code only picks which class to try; the cast in wrap() confirms it. A layer that reports
  // the group code but is no Gavlin::GroupLayer leaves the wrapper null, is tried as a tiled layer
  // and, failing that too, ends in the critical message.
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
  case Gavlin::LayerTypePosition:
    wrapper = wrap<Gavlin::PositionLayer, QmlPositionLayer>(layer, parent);
    break;
  case Gavlin::LayerTypeTorvikFeatureService:
    wrapper = wrap<Gavlin::TorvikFeatureLayer, QmlTorvikFeatureLayer>(layer, parent);
    break;
  case Gavlin::LayerTypeFeature:
    wrapper = wrap<Gavlin::FeatureLayer, QmlFeatureLayer>(layer, parent);
    break;
  case Gavlin::LayerTypeGraphics:
    wrapper = wrap<Gavlin::GraphicsLayer, QmlGraphicsLayer>(layer, parent);
    break;
  case Gavlin::LayerTypeGroup:
    wrapper = wrap<Gavlin::GroupLayer, QmlGroupLayer>(layer, parent);
    break;
  case Gavlin::LayerTypeMessageGroup:
    wrapper = wrap<Gavlin::MessageGroupLayer, QmlMessageGroupLayer>(layer, parent);
    break;
  // An unknown code is not yet an error, because the tiled fallback below still gets its turn.
  default:
    break;
  }
  // The custom tiled layer (whatever type code it reports) and any other
  // tiled kind.
  if (!wrapper)
    wrapper = wrap<Gavlin::TiledMapServiceLayer, QmlTiledMapServiceLayer>(layer, parent);
  if (wrapper)
    return wrapper;
  qCCritical(QML_LAYER) << Q_FUNC_INFO << "Unhandled layer type" << layer->layerType();
  return nullptr;
}

// These are the ten names the create() overload for type names accepts. A name added here needs a
// row in its table as well, and the reverse; the order does not matter to the lookup. Open street
// map and message group layers can be wrapped but not made by name.
const QStringList& QmlLayerFactory::layerTypes()
{
  static const QStringList types{QStringLiteral("TorvikDynamicMapServiceLayer"),
                                 QStringLiteral("TorvikImageServiceLayer"),
                                 QStringLiteral("TorvikLocalTiledLayer"),
                                 QStringLiteral("TorvikTiledMapServiceLayer"),
                                 QStringLiteral("FeatureLayer"),
                                 QStringLiteral("GraphicsLayer"),
                                 QStringLiteral("GroupLayer"),
                                 QStringLiteral("PositionLayer"),
                                 QStringLiteral("TorvikFeatureLayer"),
                                 QStringLiteral("WmsDynamicMapServiceLayer")};
  return types;
}

namespace {

// Constructors have no address to store, so this gives each wrapper class a plain function of one
// common signature for the table below. W needs a constructor taking the property map and the
// parent.
template <typename W>
QmlLayer* make(const QVariantMap& properties, QObject* parent)
{
  return new W(properties, parent);
}

} // namespace

// Makes a new layer from its type name. "GroupLayer" finds make<QmlGroupLayer>, whose constructor
// creates the public group, connects it and applies the properties; the result is then handed to
// engineOwned().
QmlLayer* QmlLayerFactory::create(const QString& typeName, const QVariantMap& properties, QObject* parent)
{
  using Maker = QmlLayer* (*)(const QVariantMap&, QObject*);
  static const struct {
    const char* name;
    Maker make;
  } makers[] = {
      {"TorvikDynamicMapServiceLayer", &make<QmlTorvikDynamicMapServiceLayer>},
      {"TorvikImageServiceLayer", &make<QmlTorvikImageServiceLayer>},
      {"TorvikLocalTiledLayer", &make<QmlTorvikLocalTiledLayer>},
      {"TorvikTiledMapServiceLayer", &make<QmlTorvikTiledMapServiceLayer>},
      {"FeatureLayer", &make<QmlFeatureLayer>},
      {"GraphicsLayer", &make<QmlGraphicsLayer>},
      {"GroupLayer", &make<QmlGroupLayer>},
      {"TorvikFeatureLayer", &make<QmlTorvikFeatureLayer>},
      {"PositionLayer", &make<QmlPositionLayer>},
      {"WmsDynamicMapServiceLayer", &make<QmlWmsDynamicMapServiceLayer>},
  };
  // The comparison is exact and case-sensitive: "groupLayer" matches no row, so a warning is
  // logged and null returned, with nothing created.
  for (const auto& maker : makers)
    if (typeName == QLatin1String(maker.name))
      return QmlObject::engineOwned(maker.make(properties, parent));
  qCWarning(QML_LAYER) << Q_FUNC_INFO << "Unhandled layer type:" << typeName << properties;
  return nullptr;
}
