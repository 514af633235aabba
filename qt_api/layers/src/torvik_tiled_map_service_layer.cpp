// The online tiled service layer: its description is read once, the
// service's "no data" tile learnt, then every tile the core misses is
// fetched once per key on the layer's network thread.
#include "qt_api/torvik_tiled_map_service_layer.h"

#include <QImage>

#include "qt_api/service_error.h"
#include "torvik_tiled_map_service_layer_impl.h"

namespace Gavlin {

// Brings an online tiled layer up in two round trips and then passes on tile requests. The first
// answer, the description, must give a spatial reference, a full extent and usable tile
// information. The second answer is the "no data" tile, and its arrival marks the layer
// initialized and sets up the native layer. Tile requests and cancellations then become messages
// that the base class tracks by a key of level, column and row.
Torvik_tiled_map_service_layer_impl::Torvik_tiled_map_service_layer_impl(QObject* parent)
    : Tiled_map_service_layer_impl(parent)
{
}

Torvik_tiled_map_service_layer_impl::~Torvik_tiled_map_service_layer_impl() = default;

// Stays empty until initialization ends, although the description with the reference is read one
// round trip earlier.
SpatialReference Torvik_tiled_map_service_layer_impl::default_spatial_reference() const
{
  return status() == LayerStatusInitialized ? service_info_.spatialReference() : SpatialReference();
}

double Torvik_tiled_map_service_layer_impl::resolution() const
{
  return status() == LayerStatusInitialized ? Layer_impl::resolution() : 0.0;
}

LayerLegendInfoCollection Torvik_tiled_map_service_layer_impl::legend() { return fetch_legend(url_); }

// Fetches and the "no data" request pass status 1, cancellations pass 5. The column comes before
// the row in the arguments, as in the tile slots, so swapping two integers here would go unnoticed
// by the compiler.
Tile_request_message Torvik_tiled_map_service_layer_impl::tile_message(int level, int col, int row, int status) const
{
  Tile_request_message message;
  message.service_url = url_;
  message.status = status;
  message.request_type = 1;
  message.id = layer_id();
  message.level = level;
  message.row = row;
  message.column = col;
  message.credentials = credentials();
  return message;
}

void Torvik_tiled_map_service_layer_impl::internal_init()
{
  if (!core_layer_)
    create_core_layer();
  // The thread is ensured before the first message is emitted.
  ensure_dispatcher_thread();
  if (status() != LayerStatusUninitialized) {
    emit layer_create_error(QStringLiteral("Layer already initialized"));
    return;
  }
  set_status(LayerStatusInitializing);
  emit signal_connect_message(
      Connect_message(layer_id(), QUrl(url_, QUrl::TolerantMode), credentials(), 1, QByteArray(), QString()));
}

void Torvik_tiled_map_service_layer_impl::fail_(const QString& error)
{
  set_status(LayerStatusErrored);
  emit layer_create_error(error);
}

void Torvik_tiled_map_service_layer_impl::on_receive_connect_response(Connect_message message)
{
  // The text ends at the first zero byte or at the end of the answer, whichever comes first: ten
  // bytes with a zero at index 7 give seven bytes of text.
  const QString text = QString::fromUtf8(
      message.response.constData(),
      static_cast<int>(qstrnlen(message.response.constData(), static_cast<uint>(message.response.size()))));
  ServiceError error;
  error.fromJson(text);
  if (!error.isEmpty())
    fail_(error.message());

  service_info_ = MapServiceInfo();
  service_info_.fromJson(text, url_);
  copyright_text = service_info_.copyrightText();
  description = service_info_.description();
  service_description = service_info_.serviceDescription();
  if (core_layer_ && core_layer_->name().empty())
    set_name(service_info_.mapName());

  // The tile slots are disconnected first and connected again once the description has content.
  // Without this a second answer would connect them twice and each tile request would run its slot
  // twice; after an empty description they stay disconnected.
  disconnect(this, &Tiled_map_service_layer_impl::request_tile_async, this,
             &Torvik_tiled_map_service_layer_impl::on_request_tile_async);
  disconnect(this, &Tiled_map_service_layer_impl::cancel_tile_async, this,
             &Torvik_tiled_map_service_layer_impl::on_cancel_tile_async);
  if (service_info_.isEmpty() || !error.isEmpty()) {
    fail_(QStringLiteral("Layer could not obtain service info."));
    return;
  }
  connect(this, &Tiled_map_service_layer_impl::request_tile_async, this,
          &Torvik_tiled_map_service_layer_impl::on_request_tile_async);
  connect(this, &Tiled_map_service_layer_impl::cancel_tile_async, this,
          &Torvik_tiled_map_service_layer_impl::on_cancel_tile_async);

  // Each of the next three checks returns before the "no data" request goes out, so a description
  // that fails one cannot go on to the second round trip.
  if (service_info_.spatialReference().isEmpty()) {
    fail_(QStringLiteral("Layer does not have a valid spatial reference."));
    return;
  }
  if (service_info_.fullExtent().isEmpty()) {
    fail_(QStringLiteral("Layer does not have a valid full extent."));
    return;
  }
  tile_info_ = service_info_.tileInfo();
  if (tile_info_.isEmpty() || !tile_info_.isUsable()) {
    fail_(QStringLiteral("Layer does not have a valid tile information."));
    return;
  }
  for (const LOD& lod : tile_info_.lods())
    resolutions_.append(lod.resolution());
  set_initial_extent(service_info_.initialExtent());
  set_full_extent(service_info_.fullExtent());
  default_spatial_reference_ = service_info_.spatialReference();

  disconnect(this, &Tiled_map_service_layer_impl::no_data_tile_etag_ready, this,
             &Torvik_tiled_map_service_layer_impl::on_no_data_tile_etag_ready);
  connect(this, &Tiled_map_service_layer_impl::no_data_tile_etag_ready, this,
          &Torvik_tiled_map_service_layer_impl::on_no_data_tile_etag_ready);
  // Built by the same helper as ordinary tiles; the no_data flag and level -1 tell this request
  // apart from them.
  Tile_request_message no_data = tile_message(-1, 0, 0, 1);
  no_data.no_data = true;
  emit signal_tile_request(no_data);
}

void Torvik_tiled_map_service_layer_impl::on_no_data_tile_etag_ready()
{
  // An answer that arrives after a failure, or a second one after success, is ignored here, so
  // completion is not reported twice.
  if (status() != LayerStatusInitializing)
    return;
  // Bytes that are no image give a null image of width 0. The scan then does nothing, no ETag is
  // stored and the layer still initializes.
  const QImage image = QImage::fromData(no_data_answer_.bytes);
  // A tile any of whose pixels is not of alpha 19 shows something: its
  // ETag marks the service's "no data" answer.
  bool visible = false;
  // The break leaves just the inner loop; the flag in this condition ends the scan over the
  // columns.
  for (int x = 0; x < image.width() && !visible; ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qAlpha(image.pixel(x, y)) != 19) {
        visible = true;
        break;
      }
    }
  }
  if (visible)
    no_data_etag_ = no_data_answer_.etag;
  // Set before the native layer is initialized and completion is signalled, because
  // default_spatial_reference() and resolution() give real values in this status alone.
  set_status(LayerStatusInitialized);
  const Layer_map_host* host = map_host();
  // The host's wish is read at this moment; a layer without a map gets false.
  hide_no_data_tiles_ = host && host->host_hides_no_data_tiles();
  initialize_native_layer();
  emit layer_create_complete();
}

void Torvik_tiled_map_service_layer_impl::on_request_tile_async(int level, int col, int row)
{
  // Fetching and cancelling must build the key from the same three values in the same order, or a
  // cancellation would not find the request it is meant for.
  send_tile_once(tile_key(level, col, row), tile_message(level, col, row, 1));
}

void Torvik_tiled_map_service_layer_impl::on_cancel_tile_async(int level, int col, int row)
{
  cancel_sent_tile(tile_key(level, col, row), tile_message(level, col, row, 5));
}

TorvikTiledMapServiceLayer::TorvikTiledMapServiceLayer(QObject* parent)
    : TiledMapServiceLayer(new Torvik_tiled_map_service_layer_impl(), parent)
{
}

TorvikTiledMapServiceLayer::TorvikTiledMapServiceLayer(const QString& url, QObject* parent)
    : TorvikTiledMapServiceLayer(parent)
{
  setUrl(url);
}

TorvikTiledMapServiceLayer::TorvikTiledMapServiceLayer(const QString& url, UserCredentials* credentials,
                                                       QObject* parent)
    : TorvikTiledMapServiceLayer(url, parent)
{
  // Null credentials leave those of the implementation as they are.
  if (credentials)
    impl_->set_credentials(credentials);
}

// The map hears of the removal while this class's slots still exist.
TorvikTiledMapServiceLayer::~TorvikTiledMapServiceLayer() { leave_map_(); }

SpatialReference TorvikTiledMapServiceLayer::defaultSpatialReference() const
{
  return impl_->default_spatial_reference();
}

double TorvikTiledMapServiceLayer::resolution() const { return impl_->resolution(); }
LayerLegendInfoCollection TorvikTiledMapServiceLayer::legend() { return impl_->legend(); }

} // namespace Gavlin
