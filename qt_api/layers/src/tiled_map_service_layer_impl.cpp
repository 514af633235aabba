// The tile relay: core request → private object (counted) → pool task →
// whoever serves tiles → answer → pool task → the core's set_tile. Each
// sent tile counts once when sent and once when it is answered or
// cancelled, so the progress reaches 100 exactly when all are settled.
#include "tiled_map_service_layer_impl.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "qt_api/file_utility.h"
#include "qt_api/internal/reply_size_limit.h"
#include "qt_api/tile_handler.h"
#include "scratch_cache_files.h"
#include "tile_handler_impl.h"

namespace mr = Wexo_ostrel::Map_renderer;

namespace Gavlin {

// Relays tiles between the core layer and their source while keeping the progress, the size limits
// and the failure log. Two ways of counting meet here: where counts_core_requests() holds,
// on_request_tile() counts the core's requests, and otherwise send_tile_once() counts what it
// sends and remembers it by key. Answers of both kinds pass through set_tile_now(), which checks
// the bytes, gives them to the core and then moves the progress. The relay mutex guards the two
// counters and the table of URL downloads, while the limits and the shutdown flag are atomics
// because pool tasks read them.
Q_LOGGING_CATEGORY(tiled_layer_log, "gavlin.layers.tiled")

Tiled_map_service_layer_impl::Tiled_map_service_layer_impl(QObject* parent) : Layer_impl(parent)
{
  register_request_records();
  create_core_layer();
}

Tiled_map_service_layer_impl::~Tiled_map_service_layer_impl()
{
  // Set before the wait, so tasks that have not started their work yet return at once instead of
  // asking for tiles or delivering them.
  shutting_down_ = true;
  wait_for_background_tasks();
  {
    QMutexLocker lock(&relay_mutex_);
    for (QNetworkReply* reply : qAsConst(tile_downloads_)) {
      reply->abort();
      reply->deleteLater();
    }
    tile_downloads_.clear();
  }
  // The core layer holds the cache file open: it goes first.
  core_layer_.reset();
  // The callbacks go after the core layer, which was created with them and may call them while it
  // lives.
  tile_request_callback_.reset();
  sr_callback_.reset();
  Scratch_cache_files::release(cache_path_);
}

std::shared_ptr<mr::Service_tile_layer> Tiled_map_service_layer_impl::service_layer() const
{
  // Null when there is no core layer or it is of another kind, so callers test the result.
  return std::dynamic_pointer_cast<mr::Service_tile_layer>(core_layer_);
}

void Tiled_map_service_layer_impl::create_core_layer()
{
  // The constructor calls this too, and there the call reaches this class's version even for a
  // derived object.
  tile_request_callback_ = std::make_shared<Tile_request_callback>();
  // The core emits from its own threads, so these connections queue the call to the private
  // object's thread.
  connect(tile_request_callback_.get(), &Tile_request_callback::process_request_tile, this,
          &Tiled_map_service_layer_impl::on_request_tile);
  connect(tile_request_callback_.get(), &Tile_request_callback::process_cancel_request, this,
          &Tiled_map_service_layer_impl::on_cancel_request);
  sr_callback_ = std::make_shared<Layer_spatial_reference_status_callback>();
  connect(sr_callback_.get(), &Layer_spatial_reference_status_callback::spatial_reference_status, this,
          &Tiled_map_service_layer_impl::on_spatial_reference_status);
  auto layer = mr::Service_tile_layer::create(sr_callback_, tile_request_callback_);
  core_layer_ = layer;
  Layer_impl::create_core_layer();
}

void Tiled_map_service_layer_impl::set_url(const QString& url)
{
  // The address is fixed once initialization starts. It is part of every key tile_key() builds
  // here, so a later change would leave pending tiles that their answers no longer match.
  if (status() == LayerStatusUninitialized)
    url_ = url;
}

TileInfo Tiled_map_service_layer_impl::tile_info() const
{
  // The handler's scheme comes before the layer's own. The pointer clears itself when the handler
  // is destroyed, and tile_info_ then applies again.
  if (tile_handler_)
    return tile_handler_->tileInfo();
  return tile_info_;
}

void Tiled_map_service_layer_impl::set_tile_info(const TileInfo& info)
{
  const LayerStatus s = status();
  if (s == LayerStatusUninitialized || s == LayerStatusErrored)
    tile_info_ = info;
}

void Tiled_map_service_layer_impl::init(bool visible, const QList<int>&, const QString& name, double opacity)
{
  set_visible(visible);
  set_name(name);
  set_opacity(opacity);
}

bool Tiled_map_service_layer_impl::check_tile_info(const TileInfo& info)
{
  if (info.isUsable())
    return true;
  // The status changes before the signal, so a directly connected receiver already sees the layer
  // as errored.
  set_status(LayerStatusErrored);
  emit layer_create_error(QStringLiteral("Layer does not have a valid tile information."));
  return false;
}

void Tiled_map_service_layer_impl::internal_init()
{
  if (!core_layer_)
    create_core_layer();
  if (status() != LayerStatusUninitialized) {
    emit layer_create_error(QStringLiteral("Layer already initialized"));
    return;
  }
  // A scheme the core cannot tile by never reaches it.
  if (!check_tile_info(tile_info()))
    return;
  set_status(LayerStatusInitialized);
  initialize_native_layer();
  emit layer_create_complete();
}

void Tiled_map_service_layer_impl::initialize_native_layer()
{
  auto layer = service_layer();
  if (!layer)
    return;
  const TileInfo scheme = tile_info();
  // The two lists are filled together, one entry per level of detail, and the core gets a single
  // count for both. Without the clearing, a second run would append the levels again.
  scales_.clear();
  core_resolutions_.clear();
  for (const LOD& lod : scheme.lods()) {
    scales_.push_back(lod.scale());
    core_resolutions_.push_back(lod.resolution());
  }
  const Envelope full = full_extent();
  const Wexo_ostrel::Geometry::Envelope_2D extent(full.xMin(), full.yMin(), full.xMax(), full.yMax());
  const Point origin = scheme.origin();
  const Wexo_ostrel::Geometry::Point_2D core_origin(origin.x(), origin.y());
  bool accepted = false;
  try {
    accepted = layer->initialize(to_core_reference(default_spatial_reference()), core_origin, extent, scales_.data(),
                                 core_resolutions_.data(), static_cast<int>(scales_.size()), scheme.dpi(),
                                 scheme.cols(), scheme.rows());
  } catch (const std::exception& e) {
    qWarning("Tiled layer: the core refused the tiling scheme: %s", e.what());
  }
  // A refusal and an exception both end here, before the core layer gets a cache file or the
  // handler is linked.
  if (!accepted)
    return;
  apply_scale_range(service_info_.minScale(), service_info_.maxScale());
  // Each layer its own cache file, which goes with the layer; without a
  // writable temporary folder the layer fetches every tile it shows.
  Scratch_cache_files::release(cache_path_);
  cache_path_ = Scratch_cache_files::acquire();
  layer->set_cache_size_limit(maximum_cache_bytes_);
  if (!cache_path_.isEmpty())
    layer->set_cache_path(cache_path_.toStdString());
  if (tile_handler_) {
    // Unlinked first, so that a repeated run does not ask the handler twice for one tile.
    disconnect(this, &Tiled_map_service_layer_impl::request_tile_async, tile_handler_, &TileHandler::requestTile);
    connect(this, &Tiled_map_service_layer_impl::request_tile_async, tile_handler_, &TileHandler::requestTile);
    // The cast relies on getImpl() returning the handler's Tile_handler_impl.
    auto* handler_impl = static_cast<Tile_handler_impl*>(tile_handler_->getImpl());
    disconnect(handler_impl, &Tile_handler_impl::set_tile, this, &Tiled_map_service_layer_impl::on_set_tile);
    connect(handler_impl, &Tile_handler_impl::set_tile, this, &Tiled_map_service_layer_impl::on_set_tile);
  }
}

// --- Requests ---

void Tiled_map_service_layer_impl::on_request_tile(int level, int col, int row)
{
  // Counted before the task starts: an answer that arrived ahead of its request could find the
  // count at zero and be ignored by count_answered().
  if (counts_core_requests())
    count_sent();
  add_background_task(QtConcurrent::run([this, level, col, row] {
    if (!shutting_down_)
      request_tile(level, col, row);
  }));
}

void Tiled_map_service_layer_impl::request_tile(int level, int col, int row)
{
  emit request_tile_async(level, col, row);
}

QString Tiled_map_service_layer_impl::tile_key(int level, int col, int row) const
{
  // Level 3, column 5, row 7 gives the address followed by ",3.5.7". The column comes before the
  // row here, while Tile_id holds the row first.
  return url_ + QLatin1Char(',') + QString::number(level) + QLatin1Char('.') + QString::number(col) + QLatin1Char('.') +
         QString::number(row);
}

void Tiled_map_service_layer_impl::on_cancel_request(int level, int col, int row)
{
  {
    QMutexLocker lock(&relay_mutex_);
    // The fields are layer, level, row, column, so row and col change places against the
    // parameters.
    const Tile_id id{-1, level, row, col};
    if (QNetworkReply* reply = tile_downloads_.take(id)) {
      reply->abort();
      reply->deleteLater();
    }
  }
  // Emitted after the lock is released, so a directly connected receiver may call methods that
  // take the mutex.
  emit cancel_tile_async(level, col, row);
}

// --- Answers ---

void Tiled_map_service_layer_impl::on_receive_tile_response(const Tile_request_message& message)
{
  if (message.no_data) {
    // This answer describes the service's placeholder tile and fills no place on the map, so it is
    // kept aside and touches neither the pending tiles nor the progress.
    no_data_answer_ = message;
    emit no_data_tile_etag_ready();
    return;
  }
  // A failed answer (status 6 or no bytes) settles a pending tile as well:
  // the core hears of it as an empty tile, may ask again, and the progress
  // moves on.
  const bool counted = take_pending(tile_key(message.level, message.column, message.row));
  // An answer with an HTTP error status is a failed tile whatever its body
  // (an error page is no tile), told with the server's status.
  const bool http_error = message.http_status >= 400;
  // Status 4 with HTTP 404 and an error page of 500 bytes becomes an empty tile here, as does any
  // status other than 4.
  QByteArray bytes = message.status == 4 && !http_error ? message.bytes : QByteArray();
  // Failures are reported for tiles that were still pending; a late answer to a cancelled tile is
  // not logged.
  if (counted && http_error)
    report_tile_failure(Tile_failure::http_error, message.http_status);
  else if (counted && bytes.isEmpty())
    report_tile_failure(message.too_large     ? Tile_failure::too_large
                        : message.status == 4 ? Tile_failure::empty_answer
                                              : Tile_failure::download_failed);
  // Nobody waits for this answer and it brings nothing. Bytes that come without a pending entry
  // still go to the core, but uncounted.
  if (bytes.isEmpty() && !counted)
    return;
  // A placeholder tile is emptied after the failure report, so hiding it is not logged as a
  // failure.
  if (hide_no_data_tiles_ && !no_data_etag_.isEmpty() && message.etag == no_data_etag_)
    bytes = QByteArray();
  start_set_tile(message.level, message.column, message.row, bytes, counted);
}

// The key is removed by the same call that tests it, so a second answer for one tile gets false
// and cannot be counted again.
bool Tiled_map_service_layer_impl::take_pending(const QString& key) { return pending_tiles_.remove(key) > 0; }

void Tiled_map_service_layer_impl::send_tile_once(const QString& key, const Tile_request_message& message)
{
  if (status() != LayerStatusInitialized || pending_tiles_.contains(key))
    return;
  // The key is stored before the signal goes out, so even an answer given during the emit finds
  // its tile pending.
  pending_tiles_.insert(key, 1);
  count_sent();
  Tile_request_message limited = message;
  // The limit is written into a copy, so each request carries the value that held when it was
  // sent.
  limited.maximum_bytes = maximum_tile_bytes_;
  emit signal_tile_request(limited);
}

void Tiled_map_service_layer_impl::cancel_sent_tile(const QString& key, const Tile_request_message& cancel)
{
  // Taking the key first settles the tile: a late answer is then uncounted, and dropped if it is
  // empty.
  if (status() != LayerStatusInitialized || !take_pending(key))
    return;
  emit signal_tile_request(cancel);
  set_tile_now(cancel.level, cancel.column, cancel.row, QByteArray(), true);
}

void Tiled_map_service_layer_impl::on_set_tile(int level, int col, int row, QByteArray data)
{
  set_tile_bytes(level, col, row, data);
}

void Tiled_map_service_layer_impl::set_tile_bytes(int level, int col, int row, const QByteArray& data)
{
  // For layers that count what they send themselves, a tile supplied this way reaches the core
  // without moving the progress.
  start_set_tile(level, col, row, data, counts_core_requests());
}

void Tiled_map_service_layer_impl::set_tile_device(int level, int col, int row, QIODevice* device)
{
  if (!device)
    return;
  if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
    return;
  // Reading starts at the device's current position, so a device handed over already open should
  // stand at the start of the tile.
  set_tile_bytes(level, col, row, device->readAll());
}

void Tiled_map_service_layer_impl::set_tile_url(int level, int col, int row, const QUrl& url)
{
  if (url.isEmpty()) {
    // An empty address is an answer too: the core gets an empty tile.
    set_tile_bytes(level, col, row, QByteArray());
    return;
  }
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (!network_access_manager_)
      network_access_manager_ = new QNetworkAccessManager(this);
    QNetworkReply* reply = network_access_manager_->get(QNetworkRequest(url));
    limit_reply_size(reply, maximum_tile_bytes_);
    const Tile_id id{-1, level, row, col};
    {
      QMutexLocker lock(&relay_mutex_);
      // A newer address for the same tile replaces the download still running, so an older answer
      // cannot overwrite the newer one.
      if (QNetworkReply* earlier = tile_downloads_.value(id)) {
        earlier->abort();
        earlier->deleteLater();
      }
      tile_downloads_.insert(id, reply);
    }
    // The id is captured by value because it is needed after this method has returned.
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { finish_url_download_(id, reply); });
    return;
  }
  QFile file(FileUtility::resolvedPath(url, true));
  // The local file may be used because the device is read completely before the call returns.
  set_tile_device(level, col, row, &file);
}

void Tiled_map_service_layer_impl::finish_url_download_(const Tile_id& id, QNetworkReply* reply)
{
  const bool too_large = reply_too_large(reply);
  // abort() emits finished at once, in places where the caller holds the relay mutex. A reply
  // cancelled that way leaves here, before the lock below is tried; whoever aborted it also
  // schedules its deletion.
  if (reply->error() == QNetworkReply::OperationCanceledError && !too_large)
    return;
  bool current = false;
  {
    QMutexLocker lock(&relay_mutex_);
    // The reply must still be the one registered for its tile; one that was replaced or cancelled
    // delivers nothing.
    if (tile_downloads_.value(id) == reply) {
      tile_downloads_.remove(id);
      current = true;
    }
  }
  if (current && too_large) {
    // Stopped at the limit: the tile is settled as refused.
    report_tile_failure(Tile_failure::too_large);
    set_tile_bytes(id.level, id.col, id.row, QByteArray());
  } else if (current && reply->error() == QNetworkReply::NoError) {
    // An answer cut off early is a failed download, as Qt's own errors are.
    const QByteArray bytes = reply->readAll();
    // An empty shortfall text means the body is complete.
    if (reply_body_shortfall(reply, bytes.size()).isEmpty())
      set_tile_bytes(id.level, id.col, id.row, bytes);
  }
  // Deletion waits for the event loop, since the reply's own finished signal is still being
  // handled.
  reply->deleteLater();
}

void Tiled_map_service_layer_impl::start_set_tile(int level, int col, int row, const QByteArray& data, bool counted)
{
  QMutexLocker lock(&relay_mutex_);
  add_background_task(
      QtConcurrent::run([this, level, col, row, data, counted] { set_tile_now(level, col, row, data, counted); }));
}

void Tiled_map_service_layer_impl::set_tile_now(int level, int col, int row, const QByteArray& data, bool counted)
{
  // Tested again here because the layer may have begun to shut down after the task was queued.
  if (shutting_down_)
    return;
  // The core gets the tile before the progress moves, so at 100 percent the last tile has already
  // been handed over.
  deliver_to_core(level, col, row, data);
  if (counted)
    count_answered();
}

void Tiled_map_service_layer_impl::deliver_to_core(int level, int col, int row, const QByteArray& data)
{
  // A refused tile reaches the core empty: it counts as failed there.
  const QByteArray checked = checked_tile(data);
  if (auto layer = service_layer())
    layer->set_tile(level, col, row, checked.constData(), checked.size());
}

void Tiled_map_service_layer_impl::report_tile_failure(Tile_failure kind, int http_status)
{
  // The Layer signals are for its creation; a failing tile is told to the
  // log, once per kind, so that a view of failing tiles does not flood it.
  const unsigned bit = 1u << static_cast<unsigned>(kind);
  // fetch_or returns the bits as they were before. For too_large (2) the bit is 4: the first
  // report finds it clear and logs, later ones find it set and return. Being one atomic step, it
  // lets a single thread through.
  if (reported_failures_.fetch_or(bit) & bit)
    return;
  // The texts are picked by the enum's value, so their order must follow Tile_failure and a new
  // kind needs its text here.
  static const char* const texts[] = {
      "a tile download failed (no answer or a refused connection)",
      "a tile answer held no bytes",
      "a tile was larger than the layer accepts (maximumTileBytes, maximumTileSize)",
      "a tile answer was no image (an HTTP error page or damaged bytes)",
      "a tile request failed with HTTP status",
  };
  if (kind == Tile_failure::http_error) {
    qCWarning(tiled_layer_log, "%s: %s %d; later failures of this kind are not logged", qPrintable(url_),
              texts[static_cast<unsigned>(kind)], http_status);
    return;
  }
  qCWarning(tiled_layer_log, "%s: %s; later failures of this kind are not logged", qPrintable(url_),
            texts[static_cast<unsigned>(kind)]);
}

// --- Limits ---

void Tiled_map_service_layer_impl::set_maximum_tile_bytes(qint64 bytes)
{
  // Zero and negative values are ignored and the earlier limit stays.
  if (bytes > 0)
    maximum_tile_bytes_ = bytes;
}

QSize Tiled_map_service_layer_impl::maximum_tile_size() const
{
  return QSize(maximum_tile_width_, maximum_tile_height_);
}

void Tiled_map_service_layer_impl::set_maximum_tile_size(const QSize& pixels)
{
  // Both sides must be positive; 512 by 0 changes neither of them.
  if (pixels.width() <= 0 || pixels.height() <= 0)
    return;
  maximum_tile_width_ = pixels.width();
  maximum_tile_height_ = pixels.height();
}

void Tiled_map_service_layer_impl::set_maximum_cache_bytes(qint64 bytes)
{
  if (bytes <= 0)
    return;
  maximum_cache_bytes_ = bytes;
  // An existing core layer hears of the limit at once. The stored value is also passed on when the
  // native layer is initialized.
  if (auto layer = service_layer())
    layer->set_cache_size_limit(bytes);
}

QByteArray Tiled_map_service_layer_impl::checked_tile(const QByteArray& data)
{
  // An empty tile is an answer in itself and passes without a failure report.
  if (data.isEmpty())
    return data;
  // The cheap test on length comes first. With the initial limit, 4194304 bytes still pass and one
  // more is refused.
  if (data.size() > maximum_tile_bytes_) {
    report_tile_failure(Tile_failure::too_large);
    return QByteArray();
  }
  // The header alone tells the format and the size: nothing is decoded.
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!reader.canRead()) {
    report_tile_failure(Tile_failure::not_an_image);
    return QByteArray();
  }
  const QSize size = reader.size();
  // Each side is compared with its own limit: with the initial 4096 by 4096, a tile of exactly
  // that size passes and one of 4097 by 256 is refused.
  if (size.width() > maximum_tile_width_ || size.height() > maximum_tile_height_) {
    report_tile_failure(Tile_failure::too_large);
    return QByteArray();
  }
  return data;
}

// --- Progress ---

void Tiled_map_service_layer_impl::count_sent()
{
  QMutexLocker lock(&relay_mutex_);
  tiles_requested_ += 1;
}

void Tiled_map_service_layer_impl::count_answered()
{
  // Emitted under the lock, so that receivers see the values in order.
  QMutexLocker lock(&relay_mutex_);
  // Tiles the application supplies without a request find no open count and leave the progress
  // alone.
  if (tiles_requested_ <= 0)
    return;
  tiles_done_ = std::min(tiles_done_ + 1, tiles_requested_);
  int percent = 100;
  // Once everything is settled both counters start again at zero, so the next batch has its own
  // run up to 100.
  if (tiles_done_ >= tiles_requested_) {
    tiles_done_ = 0;
    tiles_requested_ = 0;
  } else {
    // The counters are doubles, so the division keeps its fraction: 1 of 3 gives 33 and 2 of 3
    // gives 66, cut and not rounded. The third answer takes the branch above and gives 100.
    percent = static_cast<int>(tiles_done_ / tiles_requested_ * 100.0);
  }
  if (!shutting_down_)
    emit layer_progress(percent);
}

double Tiled_map_service_layer_impl::tiles_requested() const
{
  // Taken under the same lock as the changes. The mutex is not recursive, so a slot connected
  // directly to layer_progress must not call this or tiles_done().
  QMutexLocker lock(&relay_mutex_);
  return tiles_requested_;
}

double Tiled_map_service_layer_impl::tiles_done() const
{
  QMutexLocker lock(&relay_mutex_);
  return tiles_done_;
}

} // namespace Gavlin
