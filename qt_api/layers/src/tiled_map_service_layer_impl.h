// The tile relay between a core service tile layer and wherever its tiles
// come from. Core threads only emit signals; the bookkeeping runs on the
// private object's thread; the request hook and the hand-over to the core
// run as pool tasks that destruction waits for.
#pragma once

#include <QHash>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <atomic>
#include <vector>

#include "qt_api/internal/layer_impl.h"
#include "map_renderer/service_tile_layer.h"
#include "qt_api/tile_handler.h"
#include "qt_api/tile_info.h"

namespace Gavlin {

// Emits the core's tile requests and cancels as Qt signals.
class Tile_request_callback : public QObject,
                              public Wexo_ostrel::Map_renderer::Service_tile_layer::Tile_request_callback {
  Q_OBJECT
public:
  void request_tile(std::int32_t level, std::int32_t col, std::int32_t row) override
  {
    emit process_request_tile(level, col, row);
  }
  void cancel_tile(std::int32_t level, std::int32_t col, std::int32_t row) override
  {
    emit process_cancel_request(level, col, row);
  }
signals:
  void process_request_tile(int level, int col, int row);
  void process_cancel_request(int level, int col, int row);
};

// Key of the downloads started by setTile with a URL.
struct Tile_id {
  int layer = -1;
  int level = 0;
  int row = 0;
  int col = 0;
  bool operator==(const Tile_id& o) const
  {
    return layer == o.layer && level == o.level && row == o.row && col == o.col;
  }
};

inline uint qHash(const Tile_id& id, uint seed = 0)
{
  return ::qHash(QStringLiteral("%1,%2,%3").arg(id.level).arg(id.row).arg(id.col), seed);
}

class Tiled_map_service_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  explicit Tiled_map_service_layer_impl(QObject* parent = nullptr);
  // Shutting down first, then the tasks are waited for, then the core
  // layer goes and its cache file with it.
  ~Tiled_map_service_layer_impl() override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Service_tile_layer> service_layer() const;

  virtual void set_url(const QString& url);
  TileInfo tile_info() const;
  void set_tile_info(const TileInfo& info);
  TileHandler* tile_handler() const { return tile_handler_; }
  void set_tile_handler(TileHandler* handler) { tile_handler_ = handler; }

  // Bytes for a tile; the task's future joins the background tasks.
  void set_tile_bytes(int level, int col, int row, const QByteArray& data);
  void set_tile_device(int level, int col, int row, QIODevice* device);
  void set_tile_url(int level, int col, int row, const QUrl& url);

  // The SQLite cache file the core layer was given (empty before).
  QString cache_path() const { return cache_path_; }
  // Tiles sent and not yet settled.
  int pending_count() const { return pending_tiles_.size(); }
  // Progress counters, for the tests.
  double tiles_requested() const;
  double tiles_done() const;

  void init(bool visible, const QList<int>& ids, const QString& name, double opacity) override;

  // Why a tile reached the core empty; each kind is logged once per layer
  // (category "gavlin.layers.tiled").
  enum class Tile_failure : unsigned {
    download_failed = 0,
    empty_answer = 1,
    too_large = 2,
    not_an_image = 3,
    http_error = 4
  };
  // http_status: the server's status for an http_error, named in the log.
  void report_tile_failure(Tile_failure kind, int http_status = 0);

  // Limits of the tiles the layer takes (any thread).
  qint64 maximum_tile_bytes() const { return maximum_tile_bytes_; }
  void set_maximum_tile_bytes(qint64 bytes);
  QSize maximum_tile_size() const;
  void set_maximum_tile_size(const QSize& pixels);
  qint64 maximum_cache_bytes() const { return maximum_cache_bytes_; }
  void set_maximum_cache_bytes(qint64 bytes);
  // The bytes unchanged when the tile is within the limits and reads as an
  // image; empty (and the failure logged) otherwise.
  QByteArray checked_tile(const QByteArray& data);

signals:
  void no_data_tile_etag_ready();
  void request_tile_async(int level, int col, int row);
  void cancel_tile_async(int level, int col, int row);

public slots:
  void on_request_tile(int level, int col, int row);
  void on_cancel_request(int level, int col, int row);
  void on_receive_tile_response(const Tile_request_message& message) override;
  void on_set_tile(int level, int col, int row, QByteArray data);

protected:
  virtual void request_tile(int level, int col, int row);
  virtual QString tile_key(int level, int col, int row) const;
  // Whether the relay counts each core request itself (tiles supplied by
  // the application); the service kinds count what they send.
  virtual bool counts_core_requests() const { return true; }

  void internal_init() override;
  void initialize_native_layer() override;
  void create_core_layer() override;

  // The scheme a core layer can use, or the error text.
  bool check_tile_info(const TileInfo& info);
  // Starts the task that hands the bytes to the core; `counted` answers
  // a request the progress counts.
  void start_set_tile(int level, int col, int row, const QByteArray& data, bool counted);
  // The task's work: the core's set_tile, then the progress.
  void set_tile_now(int level, int col, int row, const QByteArray& data, bool counted);
  // The core's set_tile (a seam for the relay's tests).
  virtual void deliver_to_core(int level, int col, int row, const QByteArray& data);
  void count_sent();
  void count_answered();
  // The pending key was sent and is now answered or dropped.
  bool take_pending(const QString& key);
  // The service kinds' download of one tile: sent and counted once per
  // pending key, and only once initialised.
  void send_tile_once(const QString& key, const Tile_request_message& message);
  // A sent tile the core gave up: the cancel goes out, the core hears of
  // an empty tile and the progress counts it once.
  void cancel_sent_tile(const QString& key, const Tile_request_message& cancel);

  // Used on the private object's thread only.
  QMap<QString, int> pending_tiles_;
  QPointer<TileHandler> tile_handler_;
  TileInfo tile_info_;
  Tile_request_message no_data_answer_;
  QString no_data_etag_;
  bool hide_no_data_tiles_ = true;
  std::atomic<bool> shutting_down_{false};
  std::shared_ptr<Tile_request_callback> tile_request_callback_;
  std::shared_ptr<Layer_spatial_reference_status_callback> sr_callback_;
  std::vector<double> scales_;
  std::vector<double> core_resolutions_;

private:
  void finish_url_download_(const Tile_id& id, QNetworkReply* reply);

  mutable QMutex relay_mutex_;
  double tiles_done_ = 0;
  double tiles_requested_ = 0;
  QHash<Tile_id, QNetworkReply*> tile_downloads_;
  QNetworkAccessManager* network_access_manager_ = nullptr;
  QString cache_path_;
  std::atomic<unsigned> reported_failures_{0};
  std::atomic<qint64> maximum_tile_bytes_{4 * 1024 * 1024};
  std::atomic<int> maximum_tile_width_{4096};
  std::atomic<int> maximum_tile_height_{4096};
  std::atomic<qint64> maximum_cache_bytes_{256 * 1024 * 1024};
};

} // namespace Gavlin
