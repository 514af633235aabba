// Tiled layer settings and the tile answers of QML code. Object-valued
// settings always set and emit; a null one takes the neutral default.
#include "qml_tiled_map_service_layer.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QFile>

QmlTiledMapServiceLayer::QmlTiledMapServiceLayer(QObject* parent) : QmlLayer(parent)
{
  // Used when this class itself is made; derived kinds go through the NoLayer constructor and
  // adopt their own layer.
  adoptLayer(new Gavlin::TiledMapServiceLayer(this));
}

// An existing layer is stored and listened to but not set up as a new one, and its Qt parent is
// left alone.
QmlTiledMapServiceLayer::QmlTiledMapServiceLayer(Gavlin::TiledMapServiceLayer* layer, QObject* parent)
    : QmlLayer(parent), layer_(layer)
{
  // Inside a constructor this call runs the version of this class, not an override further down.
  connectSignals();
}

// A layer of another kind becomes null here; reads then give defaults and writes reach no layer.
QmlTiledMapServiceLayer::QmlTiledMapServiceLayer(Gavlin::Layer* layer, QObject* parent)
    : QmlTiledMapServiceLayer(qobject_cast<Gavlin::TiledMapServiceLayer*>(layer), parent)
{
}

void QmlTiledMapServiceLayer::adoptLayer(Gavlin::TiledMapServiceLayer* layer)
{
  // The pointer must be stored before connectSignals(), which reads it: with a null layer the tile
  // signals would not be relayed.
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
}

void QmlTiledMapServiceLayer::connectSignals()
{
  QmlLayer::connectSignals();
  if (Gavlin::TiledMapServiceLayer* layer = rtTiledMapServiceLayer()) {
    // The layer's tile signals are passed straight on as this wrapper's own, which is how QML code
    // learns which tile to answer with setTile(). The connections go by text, so the signatures
    // must match on both sides and in disconnectSignals().
    connect(layer, SIGNAL(requestTile(int, int, int)), this, SIGNAL(requestTile(int, int, int)));
    connect(layer, SIGNAL(cancelTile(int, int, int)), this, SIGNAL(cancelTile(int, int, int)));
  }
}

void QmlTiledMapServiceLayer::disconnectSignals()
{
  QmlLayer::disconnectSignals();
  if (Gavlin::TiledMapServiceLayer* layer = rtTiledMapServiceLayer()) {
    disconnect(layer, SIGNAL(requestTile(int, int, int)), this, SIGNAL(requestTile(int, int, int)));
    disconnect(layer, SIGNAL(cancelTile(int, int, int)), this, SIGNAL(cancelTile(int, int, int)));
  }
}

void QmlTiledMapServiceLayer::setUrl(const QString& url)
{
  // The address is read through the general layer class but set through the tiled one.
  setChanged(this, rtTiledMapServiceLayer(), url, &Gavlin::Layer::url, &Gavlin::TiledMapServiceLayer::setUrl,
             &QmlTiledMapServiceLayer::urlChanged);
}

// The three image adjustments read 0 when there is no public layer, which cannot be told apart
// from a layer whose value is 0.
float QmlTiledMapServiceLayer::brightness() const
{
  const auto* layer = rtTiledMapServiceLayer();
  return layer ? layer->brightness() : 0.0f;
}

float QmlTiledMapServiceLayer::contrast() const
{
  const auto* layer = rtTiledMapServiceLayer();
  return layer ? layer->contrast() : 0.0f;
}

float QmlTiledMapServiceLayer::gamma() const
{
  const auto* layer = rtTiledMapServiceLayer();
  return layer ? layer->gamma() : 0.0f;
}

void QmlTiledMapServiceLayer::setBrightness(float value)
{
  setChanged(this, rtTiledMapServiceLayer(), value, &Gavlin::TiledMapServiceLayer::brightness,
             &Gavlin::TiledMapServiceLayer::setBrightness, &QmlTiledMapServiceLayer::brightnessChanged);
}

void QmlTiledMapServiceLayer::setContrast(float value)
{
  setChanged(this, rtTiledMapServiceLayer(), value, &Gavlin::TiledMapServiceLayer::contrast,
             &Gavlin::TiledMapServiceLayer::setContrast, &QmlTiledMapServiceLayer::contrastChanged);
}

void QmlTiledMapServiceLayer::setGamma(float value)
{
  setChanged(this, rtTiledMapServiceLayer(), value, &Gavlin::TiledMapServiceLayer::gamma,
             &Gavlin::TiledMapServiceLayer::setGamma, &QmlTiledMapServiceLayer::gammaChanged);
}

QmlTileInfo* QmlTiledMapServiceLayer::tileInfo() const
{
  const auto* layer = rtTiledMapServiceLayer();
  // Each read makes a new wrapper. With no layer it holds a default TileInfo, so QML code gets an
  // object rather than null.
  return engineOwned(new QmlTileInfo(layer ? layer->tileInfo() : Gavlin::TileInfo(), nullptr));
}

void QmlTiledMapServiceLayer::setTileInfo(QmlTileInfo* tileInfo)
{
  // The warning does not end the call: null goes on to reset the layer's value to a default one.
  // The warning and the signal come even with no layer. The extent and spatial reference setters
  // work the same way.
  if (!tileInfo)
    setPropertyNullWarning(QStringLiteral("tileInfo"));
  if (auto* layer = rtTiledMapServiceLayer())
    layer->setTileInfo(tileInfo ? tileInfo->rtTileInfo() : Gavlin::TileInfo());
  emit tileInfoChanged();
}

// Only the setter is here; fullExtent and defaultSpatialReference are read through getters
// inherited from QmlLayer.
void QmlTiledMapServiceLayer::setFullExtent(QmlEnvelope* extent)
{
  if (!extent)
    setPropertyNullWarning(QStringLiteral("fullExtent"));
  if (auto* layer = rtTiledMapServiceLayer())
    layer->setFullExtent(extent ? extent->rtEnvelope() : Gavlin::Envelope());
  emit fullExtentChanged();
}

QmlEnvelope* QmlTiledMapServiceLayer::initialExtent() const
{
  const auto* layer = rtTiledMapServiceLayer();
  // As with tileInfo(), a missing layer gives a wrapper of a default envelope.
  return engineOwned(new QmlEnvelope(layer ? layer->initialExtent() : Gavlin::Envelope(), nullptr));
}

void QmlTiledMapServiceLayer::setInitialExtent(QmlEnvelope* extent)
{
  if (!extent)
    setPropertyNullWarning(QStringLiteral("initialExtent"));
  if (auto* layer = rtTiledMapServiceLayer())
    layer->setInitialExtent(extent ? extent->rtEnvelope() : Gavlin::Envelope());
  emit initialExtentChanged();
}

void QmlTiledMapServiceLayer::setDefaultSpatialReference(QmlSpatialReference* spatialReference)
{
  if (!spatialReference)
    setPropertyNullWarning(QStringLiteral("defaultSpatialReference"));
  if (auto* layer = rtTiledMapServiceLayer())
    layer->setDefaultSpatialReference(spatialReference ? spatialReference->value() : Gavlin::SpatialReference());
  emit defaultSpatialReferenceChanged();
}

void QmlTiledMapServiceLayer::clearTiles()
{
  if (auto* layer = rtTiledMapServiceLayer())
    layer->clearTiles();
}

// Past the null check, each path makes exactly one setTile() call on the layer, so a request is
// not left open by a bad address.
void QmlTiledMapServiceLayer::setTile(int level, int col, int row, const QUrl& url)
{
  Gavlin::TiledMapServiceLayer* layer = rtTiledMapServiceLayer();
  if (!layer)
    return;
  const QString scheme = url.scheme();
  // An empty address is tested first, because its scheme is empty too and it would otherwise be
  // taken for a local path.
  if (url.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    layer->setTile(level, col, row, url);
    return;
  }
  if (scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) {
    // An address such as "tiles/3/2/1.png" has no scheme, so it is resolved to a path and its
    // bytes are given to the layer. The whole file is read within this call, which holds up the
    // caller meanwhile.
    QFile file(FileUtility::resolvedPath(url, true));
    if (file.open(QIODevice::ReadOnly)) {
      layer->setTile(level, col, row, file.readAll());
      return;
    }
    // A file that cannot be opened falls through to the empty tile below.
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Tile not readable" << url;
  } else {
    // For example, an "ftp" or "data" address ends here, with a warning and then the empty tile.
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Tile address refused" << url;
  }
  // The request still ends, with an empty tile.
  layer->setTile(level, col, row, QUrl());
}
