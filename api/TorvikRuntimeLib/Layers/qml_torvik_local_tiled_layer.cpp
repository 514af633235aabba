// The local cache's path goes through the plug-in's path resolution
// ("$variable", "~") before the public layer sees it.
#include "qml_torvik_local_tiled_layer.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

namespace {
// Key under which url() and setUrl() keep their text on the public layer; both must use the same
// name or a written url would not read back.
const char* const service_url_property = "serviceUrl";
}

// layer_ is set in the initialiser list, so rtLayer() and rtObject() already return it when the
// calls in the body run.
QmlTorvikLocalTiledLayer::QmlTorvikLocalTiledLayer(QObject* parent)
    : QmlLayer(parent), layer_(new Gavlin::TorvikLocalTiledLayer(this))
{
  setupNewRtPtr(layer_);
  connectSignals();
}

QmlTorvikLocalTiledLayer::QmlTorvikLocalTiledLayer(Gavlin::TorvikLocalTiledLayer* layer, QObject* parent)
    : QmlLayer(parent), layer_(layer)
{
  connectSignals();
}

// A layer of another kind becomes null through qobject_cast. The wrapper then exists without a
// layer: its getters give an empty string or 0, and its setters do nothing.
QmlTorvikLocalTiledLayer::QmlTorvikLocalTiledLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTorvikLocalTiledLayer(qobject_cast<Gavlin::TorvikLocalTiledLayer*>(layer), parent)
{
}

// Delegating first means the layer is made and connected before the map's values are applied.
QmlTorvikLocalTiledLayer::QmlTorvikLocalTiledLayer(const QVariantMap& properties, QObject* parent)
    : QmlTorvikLocalTiledLayer(parent)
{
  initializeProperties(properties);
}

QString QmlTorvikLocalTiledLayer::path() const { return layer_ ? layer_->path() : QString(); }

void QmlTorvikLocalTiledLayer::setPath(const QString& path)
{
  if (!layer_)
    return;
  // The resolved path is what the layer stores, so path() can read back different text from what
  // was assigned, for instance with a leading "~".
  layer_->setPath(FileUtility::resolvedPath(path, true));
  qCDebug(QML_LAYER) << Q_FUNC_INFO << path << ">>" << layer_->path();
  // The restart comes after setPath so that it works with the new path, and the signal comes last
  // so that handlers read the new value.
  layer_->reinitialize(nullptr);
  emit pathChanged();
}

QString QmlTorvikLocalTiledLayer::url() const
{
  return layer_ ? layer_->property(service_url_property).toString() : QString();
}

// Writing the url neither restarts the layer nor compares with the old text, so assigning the same
// url signals again.
void QmlTorvikLocalTiledLayer::setUrl(const QString& url)
{
  if (!layer_)
    return;
  layer_->setProperty(service_url_property, url);
  emit urlChanged();
}

// Generates one getter and setter pair. The comparison is exact: with a value of 10, writing 10 is
// dropped silently, while 10.5 is set and signalled. Without a layer the getter gives 0 and the
// setter emits nothing.
#define QML_LOCAL_ADJUSTMENT(getter, setter, signal)                                                                   \
  float QmlTorvikLocalTiledLayer::getter() const { return layer_ ? layer_->getter() : 0.0f; }                          \
  void QmlTorvikLocalTiledLayer::setter(float value)                                                                   \
  {                                                                                                                    \
    if (!layer_ || layer_->getter() == value)                                                                          \
      return;                                                                                                          \
    layer_->setter(value);                                                                                             \
    emit signal();                                                                                                     \
  }

QML_LOCAL_ADJUSTMENT(brightness, setBrightness, brightnessChanged)
QML_LOCAL_ADJUSTMENT(contrast, setContrast, contrastChanged)
QML_LOCAL_ADJUSTMENT(gamma, setGamma, gammaChanged)

#undef QML_LOCAL_ADJUSTMENT
