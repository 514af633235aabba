// The service layer is made with its URL when a factory gives one; QML
// sets the URL later through the tiled base.
#include "qml_torvik_tiled_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

QmlTorvikTiledMapServiceLayer::QmlTorvikTiledMapServiceLayer(QObject* parent)
    : QmlTiledMapServiceLayer(NoLayer{}, parent)
{
  adoptLayer(new Gavlin::TorvikTiledMapServiceLayer(this));
}

QmlTorvikTiledMapServiceLayer::QmlTorvikTiledMapServiceLayer(Gavlin::TorvikTiledMapServiceLayer* layer, QObject* parent)
    : QmlTiledMapServiceLayer(NoLayer{}, parent)
{
  layer_ = layer;
  connectSignals();
}

QmlTorvikTiledMapServiceLayer::QmlTorvikTiledMapServiceLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTorvikTiledMapServiceLayer(qobject_cast<Gavlin::TorvikTiledMapServiceLayer*>(layer), parent)
{
}

QmlTorvikTiledMapServiceLayer::QmlTorvikTiledMapServiceLayer(const QVariantMap& properties, QObject* parent)
    : QmlTiledMapServiceLayer(NoLayer{}, parent)
{
  const QString url = properties.value(QStringLiteral("url")).toString();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << url;
  adoptLayer(new Gavlin::TorvikTiledMapServiceLayer(url, this));
  initializeProperties(properties);
}
