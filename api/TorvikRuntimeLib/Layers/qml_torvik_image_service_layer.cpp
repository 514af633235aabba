// Made with its URL when a property map gives one; QML sets it later
// otherwise.
#include "qml_torvik_image_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>

QmlTorvikImageServiceLayer::QmlTorvikImageServiceLayer(QObject* parent) : QmlDynamicLayer(parent)
{
  // The new layer gets this wrapper as its QObject parent, so it is destroyed with the wrapper
  // unless something reparents it.
  adoptLayer(new Gavlin::TorvikImageServiceLayer(this));
}

QmlTorvikImageServiceLayer::QmlTorvikImageServiceLayer(Gavlin::TorvikImageServiceLayer* layer, QObject* parent)
    : QmlDynamicLayer(parent)
{
  wrapLayer(layer);
}

// For a layer of another kind qobject_cast gives null, and that null is what the delegated
// constructor hands to wrapLayer.
QmlTorvikImageServiceLayer::QmlTorvikImageServiceLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTorvikImageServiceLayer(qobject_cast<Gavlin::TorvikImageServiceLayer*>(layer), parent)
{
}

QmlTorvikImageServiceLayer::QmlTorvikImageServiceLayer(const QVariantMap& properties, QObject* parent)
    : QmlDynamicLayer(parent)
{
  const QString url = properties.value(QStringLiteral("url")).toString();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << url;
  // A map without "url" yields an empty string here, so the layer is still made. It has to exist
  // before initializeProperties applies the map.
  adoptLayer(new Gavlin::TorvikImageServiceLayer(url, this));
  initializeProperties(properties);
}

void QmlTorvikImageServiceLayer::setUrl(const QString& url)
{
  setChanged(this, rtTorvikImageServiceLayer(), url, &Gavlin::Layer::url, &Gavlin::TorvikImageServiceLayer::setUrl,
             &QmlTorvikImageServiceLayer::urlChanged);
}
