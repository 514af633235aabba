// Each setting rewrites all four through the public layer, the other three
// as they stand.
#include "qml_open_street_map_layer.h"

// The NoLayer tag keeps the base from making a plain tiled layer, so layer_ is null until
// adoptLayer() stores the OpenStreetMap one.
QmlOpenStreetMapLayer::QmlOpenStreetMapLayer(QObject* parent) : QmlTiledMapServiceLayer(NoLayer{}, parent)
{
  adoptLayer(new Gavlin::OpenStreetMapLayer(this));
}

QmlOpenStreetMapLayer::QmlOpenStreetMapLayer(Gavlin::OpenStreetMapLayer* layer, QObject* parent)
    : QmlTiledMapServiceLayer(NoLayer{}, parent)
{
  layer_ = layer;
  connectSignals();
}

// A public layer of another kind casts to null. The wrapper then reads empty lists, empty text and
// zero levels, and its setters do nothing.
QmlOpenStreetMapLayer::QmlOpenStreetMapLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlOpenStreetMapLayer(qobject_cast<Gavlin::OpenStreetMapLayer*>(layer), parent)
{
}

// Guards the four setters: a write while this is false is dropped without a warning or a signal.
bool QmlOpenStreetMapLayer::settingsOpen() const
{
  const QmlEnums::LayerStatus s = status();
  return layer_ && s != QmlEnums::LayerStatusInitialized && s != QmlEnums::LayerStatusInitializing;
}

QStringList QmlOpenStreetMapLayer::tileServerUrls() const
{
  return layer_ ? rtOpenStreetMapLayer()->tileServerUrls() : QStringList();
}

QString QmlOpenStreetMapLayer::attributionText() const
{
  return layer_ ? rtOpenStreetMapLayer()->attributionText() : QString();
}

int QmlOpenStreetMapLayer::minZoomLevel() const { return layer_ ? rtOpenStreetMapLayer()->minZoomLevel() : 0; }

int QmlOpenStreetMapLayer::maxZoomLevel() const { return layer_ ? rtOpenStreetMapLayer()->maxZoomLevel() : 0; }

void QmlOpenStreetMapLayer::setTileServerUrls(const QStringList& urls)
{
  if (!settingsOpen())
    return;
  // The current levels and text are read back and passed along, since the public call takes all
  // four values at once. Setting the minimum to 3 and then the maximum to 17 makes two calls, the
  // second passing the 3 read back from the layer. Equal values are not filtered out, so each
  // accepted write signals.
  rtOpenStreetMapLayer()->setTileServerUrls(urls, minZoomLevel(), maxZoomLevel(), attributionText());
  emit tileServerUrlsChanged();
}

void QmlOpenStreetMapLayer::setAttributionText(const QString& text)
{
  if (!settingsOpen())
    return;
  rtOpenStreetMapLayer()->setTileServerUrls(tileServerUrls(), minZoomLevel(), maxZoomLevel(), text);
  emit attributionTextChanged();
}

void QmlOpenStreetMapLayer::setMinZoomLevel(int level)
{
  if (!settingsOpen())
    return;
  rtOpenStreetMapLayer()->setTileServerUrls(tileServerUrls(), level, maxZoomLevel(), attributionText());
  emit minZoomLevelChanged();
}

void QmlOpenStreetMapLayer::setMaxZoomLevel(int level)
{
  if (!settingsOpen())
    return;
  rtOpenStreetMapLayer()->setTileServerUrls(tileServerUrls(), minZoomLevel(), level, attributionText());
  emit maxZoomLevelChanged();
}

void QmlOpenStreetMapLayer::refresh()
{
  if (layer_)
    rtOpenStreetMapLayer()->refresh();
}

// Unlike the four settings, the key and refresh() pass through whatever the layer's status.
void QmlOpenStreetMapLayer::setKey(const QString& key)
{
  if (layer_)
    rtOpenStreetMapLayer()->setKey(key);
}
