// Made with its URL when a property map gives one; QML sets it later
// otherwise.
#include "qml_wms_dynamic_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>

QmlWmsDynamicMapServiceLayer::QmlWmsDynamicMapServiceLayer(QObject* parent) : QmlDynamicLayer(parent)
{
  adoptLayer(new Gavlin::WmsDynamicMapServiceLayer(this));
}

// Takes a layer made elsewhere; unlike the other constructors it neither creates one nor gives it
// a parent here.
QmlWmsDynamicMapServiceLayer::QmlWmsDynamicMapServiceLayer(Gavlin::WmsDynamicMapServiceLayer* layer, QObject* parent)
    : QmlDynamicLayer(parent)
{
  wrapLayer(layer);
}

// A layer that is not a WMS layer is turned into null by qobject_cast, and wrapLayer receives that
// null.
QmlWmsDynamicMapServiceLayer::QmlWmsDynamicMapServiceLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlWmsDynamicMapServiceLayer(qobject_cast<Gavlin::WmsDynamicMapServiceLayer*>(layer), parent)
{
}

QmlWmsDynamicMapServiceLayer::QmlWmsDynamicMapServiceLayer(const QVariantMap& properties, QObject* parent)
    : QmlDynamicLayer(parent)
{
  // A missing "url" key gives an empty string, and the layer is made all the same; setUrl can
  // supply the address later.
  const QString url = properties.value(QStringLiteral("url")).toString();
  qCDebug(QML_LAYER) << Q_FUNC_INFO << url;
  adoptLayer(new Gavlin::WmsDynamicMapServiceLayer(url, this));
  initializeProperties(properties);
}

void QmlWmsDynamicMapServiceLayer::setUrl(const QString& url)
{
  // The getter is named on the base Gavlin::Layer and the setter on the WMS layer, since
  // setChanged needs both to compare before it writes.
  setChanged(this, rtWmsDynamicMapServiceLayer(), url, &Gavlin::Layer::url, &Gavlin::WmsDynamicMapServiceLayer::setUrl,
             &QmlWmsDynamicMapServiceLayer::urlChanged);
}
