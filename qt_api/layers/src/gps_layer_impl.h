// The private side of the GPS layers: one GPS driver reached through the
// driver bridge, whose callbacks post to a message queue; a worker thread
// of the layer's own that reads the driver and emits the values; and, on
// the application's thread, the graphics (location, trail, track points,
// status text) and the core map's location display.
//
// Threads: the library's threads call the three callbacks, which only
// post. The worker is a thread of this layer alone (a pool slot would be
// held for the layer's whole life, and layers beyond the pool's size would
// never see a message). Everything else runs on the application's thread.
// The driver lock guards the handle and every call into the driver; it is
// never held while the worker is started, stopped or waits for a message.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "graphics_layer_impl.h"
#include "gps_message_queue.h"
#include "qt_api/geo_position.h"
#include "qt_api/gps_layer.h"
#include "qt_api/internal/gps_driver_bridge.h"
#include "qt_api/internal/point_projection.h"
#include "qt_api/point.h"
#include "qt_api/satellite.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/symbols.h"
#include "qt_api/symbols/text_symbol.h"

namespace Gavlin {

class Gps_layer_impl : public Graphics_layer_impl, public GpsCallbacksInterface {
  Q_OBJECT
public:
  // Starts the worker at once: it waits for the driver's first message.
  explicit Gps_layer_impl(QObject* parent = nullptr);
  // Ends the worker and deletes the driver before any member goes.
  ~Gps_layer_impl() override;

  virtual void start();
  virtual void stop();
  // The concrete layers make their driver here (the status is
  // Not_Connected when it is called).
  virtual void create_driver() {}
  void disconnect_gps();

  GpsStatus gps_status() const;
  int timeout();
  void set_timeout(int milliseconds);

  float auto_focus_boundary();
  void set_auto_focus_boundary(float boundary);
  GpsMode mode();
  void set_mode(GpsMode mode);
  float navigation_point_height_factor();
  void set_navigation_point_height_factor(float factor);
  void set_manual_control();

  int maximum_track_points() const { return maximum_track_points_; }
  // Drops the oldest track points and trail segments beyond the new count.
  void set_maximum_track_points(int count);

  // Plain values, read at the next status or position.
  MarkerSymbol location_symbol;
  TextSymbol status_symbol;
  MarkerSymbol track_point_symbol;
  LineSymbol trail_symbol;
  bool show_status = true;
  bool show_trail = true;
  bool show_track_points = true;
  bool show_location_symbol = true;

  // The graphics shown: -1 when there is none.
  qint64 location_graphic_id() const { return location_graphic_id_; }
  qint64 status_graphic_id() const { return status_graphic_id_; }
  // Oldest first.
  const std::deque<qint64>& track_point_ids() const { return track_point_ids_; }
  const std::deque<qint64>& trail_ids() const { return trail_ids_; }
  bool location_display_bound() const { return location_display_ != nullptr; }

  // The library's threads: each only posts a message.
  void onStatusChanged() override;
  void onDataUpdated(int changedMask) override;
  void onNMEASentence(const char* sentence) override;

  // The status a driver code stands for.
  static GpsStatus status_of_driver_code(int code);
  // What the status graphic shows for a status.
  static QString status_text(GpsStatus status);

signals:
  void gps_layer_error(const QString& error_message);
  void gps_status_changed(const Gavlin::GpsStatus& new_status);
  void gps_position_changed(const Gavlin::GeoPosition& new_geo_position);
  void gps_nmea_sentence_received(const QString& new_sentence);
  void gps_satellites_in_view_changed(const QMap<int, Gavlin::Satellite>& satellites_in_view);
  void gps_status_changed_internal(const Gavlin::GpsStatus& new_status);
  void gps_position_changed_internal(const Gavlin::GeoPosition& new_position);

protected slots:
  void on_status_changed(const Gavlin::GpsStatus& new_status);
  void on_position_changed(const Gavlin::GeoPosition& new_position);

protected:
  // Added to a map (again): the map's reference is taken anew at the next
  // position.
  void create_core_layer() override;
  // Stores the status; with notify, emits gps_status_changed after the
  // status lock is released (a receiver may read the status at once).
  void set_status(GpsStatus status, bool notify);
  // Runs create_driver while the status is Not_Connected, then Stopped.
  void connect_on_first_use();
  // Ends a worker still running, then starts a new one; never call either
  // with the driver lock held (the worker may be waiting for it).
  void start_message_loop();
  void stop_message_loop();
  // Under the driver lock: deletes the driver there is, then makes the new
  // one; false, with no driver, when making it throws.
  bool replace_driver(const std::function<CGPSDriverWrp*()>& make);

  std::mutex driver_mutex_;
  CGPSDriverWrp* driver_ = nullptr;
  Gps_message_queue queue_;

private:
  void process_messages_();
  void process_data_update_(int changed_mask);
  // Leaves both untouched when the driver gives no location.
  void read_location_(GpsGeoCoordinate& coordinate, QDateTime& date_time);
  bool read_satellites_(QMap<int, Satellite>& satellites, QList<int>& in_view);
  bool bind_location_display_();
  // Takes the map's reference again when it may have changed since the
  // last position; the previous position follows it into the new one.
  void follow_map_reference_(Layer_map_host& host);
  qint64 add_(const Geometry& geometry, const Symbol& symbol);
  void remove_(qint64& id);
  // Appends id, then removes the oldest beyond the cap.
  void keep_(std::deque<qint64>& ids, qint64 id);
  void trim_(std::deque<qint64>& ids);

  mutable std::mutex status_mutex_;
  GpsStatus status_ = GpsStatus::Not_Connected;
  std::mutex position_mutex_;
  std::thread worker_;

  GpsMode mode_ = GpsModeAutoFocus;
  float auto_focus_boundary_ = 0.5f;
  float navigation_point_height_factor_ = 0.5f;
  bool show_ping_ = false;
  SpatialReference gps_spatial_reference_{4326};
  // The map's reference and the projection into it, taken at the first
  // position and kept (not asked of the map per position) until the layer
  // is added to a map again or its map is ready again (which it becomes in
  // a new reference).
  const Layer_map_host* ready_host_ = nullptr;
  std::atomic<bool> map_reference_stale_{true};
  QMetaObject::Connection map_ready_connection_;
  SpatialReference map_spatial_reference_;
  bool needs_projection_ = false;
  Point_projection projection_;
  qint64 location_graphic_id_ = -1;
  qint64 status_graphic_id_ = -1;
  Point current_point_;
  Point previous_point_;
  int timeout_ = -1;
  int maximum_track_points_ = 1000;
  std::deque<qint64> track_point_ids_;
  std::deque<qint64> trail_ids_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> location_display_;
};

} // namespace Gavlin
