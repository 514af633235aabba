// The public tiled layers over the relay: tiles supplied by the
// application or a tile handler, and the scheme and image adjustments.
#include "qt_api/tiled_map_service_layer.h"

#include "image_adjustments.h"
#include "qt_api/service_error.h"
#include "qt_api/tile_handler.h"
#include "tiled_map_service_layer_impl.h"

namespace Gavlin {

// Passes the public calls of a tiled layer on to its private object, which does the work and owns
// the limits, the tile scheme and the core layer. The constructors all end in the one that takes
// the private object, and that one makes the connections. Requests and cancels come back as
// signals and land in requestTile() and cancelTile(), and tiles go in through the setTile()
// overloads. The image adjustments and clearTiles() act directly on the core layer.
TiledMapServiceLayer::TiledMapServiceLayer(QObject* parent)
    : TiledMapServiceLayer(new Tiled_map_service_layer_impl(), parent)
{
}

TiledMapServiceLayer::TiledMapServiceLayer(const QString& url, QObject* parent)
    : TiledMapServiceLayer(new Tiled_map_service_layer_impl(), parent)
{
  // The delegated constructor has finished by now, so the private object exists and is connected.
  tiled_impl()->set_url(url);
}

TiledMapServiceLayer::TiledMapServiceLayer(const QString& url, UserCredentials* credentials, QObject* parent)
    : TiledMapServiceLayer(url, parent)
{
  // Null credentials leave the layer as the URL constructor made it.
  if (credentials)
    tiled_impl()->set_credentials(credentials);
}

TiledMapServiceLayer::TiledMapServiceLayer(Tiled_map_service_layer_impl* impl, QObject* parent) : Layer(impl, parent)
{
  initConnections();
}

// The map hears of the removal while this class's slots still exist.
TiledMapServiceLayer::~TiledMapServiceLayer() { leave_map_(); }

Tiled_map_service_layer_impl* TiledMapServiceLayer::tiled_impl() const
{
  // The cast is unchecked: it relies on the constructor above, which accepts no other kind of
  // private object.
  return static_cast<Tiled_map_service_layer_impl*>(impl_);
}

void TiledMapServiceLayer::initConnections()
{
  // The base class makes its own links first; the ones below are those a tiled layer adds.
  Layer::initConnections();
  auto* impl = tiled_impl();
  // Disconnecting first keeps a repeated call from linking twice, which would run requestTile()
  // twice for one request.
  disconnect(impl, &Tiled_map_service_layer_impl::request_tile_async, this, &TiledMapServiceLayer::requestTile);
  connect(impl, &Tiled_map_service_layer_impl::request_tile_async, this, &TiledMapServiceLayer::requestTile);
  disconnect(impl, &Tiled_map_service_layer_impl::cancel_tile_async, this, &TiledMapServiceLayer::cancelTile);
  connect(impl, &Tiled_map_service_layer_impl::cancel_tile_async, this, &TiledMapServiceLayer::cancelTile);
}

void TiledMapServiceLayer::initialize() { impl_->initialize(); }
qint64 TiledMapServiceLayer::maximumTileBytes() const { return tiled_impl()->maximum_tile_bytes(); }
void TiledMapServiceLayer::setMaximumTileBytes(qint64 bytes) { tiled_impl()->set_maximum_tile_bytes(bytes); }
QSize TiledMapServiceLayer::maximumTileSize() const { return tiled_impl()->maximum_tile_size(); }
void TiledMapServiceLayer::setMaximumTileSize(const QSize& pixels) { tiled_impl()->set_maximum_tile_size(pixels); }
qint64 TiledMapServiceLayer::maximumCacheBytes() const { return tiled_impl()->maximum_cache_bytes(); }
void TiledMapServiceLayer::setMaximumCacheBytes(qint64 bytes) { tiled_impl()->set_maximum_cache_bytes(bytes); }
void TiledMapServiceLayer::setUrl(const QString& url) { tiled_impl()->set_url(url); }
TileInfo TiledMapServiceLayer::tileInfo() const { return tiled_impl()->tile_info(); }
void TiledMapServiceLayer::setTileInfo(const TileInfo& tileInfo) { tiled_impl()->set_tile_info(tileInfo); }
TileHandler* TiledMapServiceLayer::tileHandler() const { return tiled_impl()->tile_handler(); }

void TiledMapServiceLayer::setTileHandler(TileHandler* handler)
{
  // The private object links the handler's signals while it initializes, so a handler set after
  // that would get no requests.
  if (status() == LayerStatusInitialized)
    throw Exception(QStringLiteral("TileHandler can only be set before layer initialization."));
  tiled_impl()->set_tile_handler(handler);
}

void TiledMapServiceLayer::setTile(int level, int col, int row, const QByteArray& data)
{
  tiled_impl()->set_tile_bytes(level, col, row, data);
}

void TiledMapServiceLayer::setTile(int level, int col, int row, QIODevice* device)
{
  // The device is read to its end before this returns, so the caller may close or delete it
  // afterwards.
  tiled_impl()->set_tile_device(level, col, row, device);
}

void TiledMapServiceLayer::setTile(int level, int col, int row, const QUrl& url)
{
  tiled_impl()->set_tile_url(level, col, row, url);
}

void TiledMapServiceLayer::clearTiles() const
{
  // Without a core service layer there is nothing to clear and the call does nothing.
  if (auto layer = tiled_impl()->service_layer())
    layer->request_clear_tiles();
}

float TiledMapServiceLayer::brightness() const
{
  // The temporary shared pointer lives until the end of the statement, so the raw pointer stays
  // valid during the call. Do not store it. It is null when there is no core service layer.
  return Image_adjustments::get(tiled_impl()->service_layer().get(), Image_adjustments::brightness);
}
void TiledMapServiceLayer::setBrightness(const float& value)
{
  Image_adjustments::set(tiled_impl()->service_layer().get(), Image_adjustments::brightness, value);
}
float TiledMapServiceLayer::contrast() const
{
  return Image_adjustments::get(tiled_impl()->service_layer().get(), Image_adjustments::contrast);
}
void TiledMapServiceLayer::setContrast(const float& value)
{
  Image_adjustments::set(tiled_impl()->service_layer().get(), Image_adjustments::contrast, value);
}
float TiledMapServiceLayer::gamma() const
{
  return Image_adjustments::get(tiled_impl()->service_layer().get(), Image_adjustments::gamma);
}
void TiledMapServiceLayer::setGamma(const float& value)
{
  Image_adjustments::set(tiled_impl()->service_layer().get(), Image_adjustments::gamma, value);
}

} // namespace Gavlin
