// The private side of every layer: the state common to all layer kinds,
// the core layer that draws, the initialisation protocol, the layer's
// dispatcher thread and its background tasks. Layer kinds derive from it
// and override the private virtuals; the public Layer only forwards.
#pragma once

#include <atomic>
#include <functional>

#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "map_renderer/layer.h"
#include "qt_api/envelope.h"
#include "qt_api/layer.h"
#include "qt_api/layer_legend_info.h"
#include "qt_api/map_service_info.h"
#include "qt_api/object.h"
#include "qt_api/request_records.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/user_credentials.h"

Q_DECLARE_METATYPE(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status)

namespace Wexo_ostrel {
namespace Map_renderer {
class Location_display;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Dispatcher_thread;
class Geometry;
class Map;
class TimeExtent;
class UserCredentials;

// What a layer asks of the map it is in. The map implements it, so layers
// need only this header and not the map module.
class Layer_map_host {
public:
  virtual ~Layer_map_host() = default;
  virtual double host_resolution() const = 0;
  virtual Envelope host_extent() const = 0;
  virtual SpatialReference host_spatial_reference() const = 0;
  virtual bool host_is_ready() const = 0;
  virtual bool host_hides_no_data_tiles() const = 0;
  // Whether the map shows the world repeated across the antimeridian.
  virtual bool host_wraps_around() const { return false; }
  virtual void host_remove_layer(Layer* layer) = 0;
  virtual int host_layer_count() const = 0;
  // Whether the map has been given a size to draw.
  virtual bool host_has_size() const = 0;
  // Calls `call` on `receiver`'s thread each time the map becomes ready, or
  // its extent changes, until the connection is broken or either side goes.
  virtual QMetaObject::Connection host_on_ready(QObject* receiver, std::function<void()> call) = 0;
  virtual QMetaObject::Connection host_on_extent_changed(QObject* receiver, std::function<void()> call) = 0;
  // What a layer that follows the device's position drives: the core map's
  // one location display (null while the map has no core map), navigation
  // to a geometry, the animation mode (0 none, 1 animated) and the rotation
  // in degrees. A host that does not navigate keeps these defaults.
  virtual std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> host_location_display() const { return nullptr; }
  virtual void host_zoom_to(const Geometry&) {}
  virtual int host_animation_mode() const { return 1; }
  virtual void host_set_animation_mode(int) {}
  virtual void host_set_rotation(double) {}
};

// Hands the core's verdict on the layer's spatial reference to the layer's
// thread as a signal.
class Layer_spatial_reference_status_callback
    : public QObject,
      public Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status_callback {
  Q_OBJECT
public:
  void report_status(std::int32_t status) override
  {
    emit spatial_reference_status(static_cast<Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status>(status));
  }
signals:
  void spatial_reference_status(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status status);
};

class Layer_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Layer_impl(QObject* parent = nullptr);
  // Waits for the background tasks before anything they use goes.
  ~Layer_impl() override;

  int layer_id() const { return layer_id_; }
  LayerStatus status() const;
  void set_status(LayerStatus status);

  UserCredentials* credentials() const { return credentials_; }
  void set_credentials(UserCredentials* credentials);

  Map* map() const { return map_; }
  void set_map(Map* map) { map_ = map; }
  // The map binds a layer with both: the public map and what it offers.
  void set_map_host(Map* map, Layer_map_host* host);
  Layer_map_host* map_host() const;
  // The map removed the layer: no map, no core layer, uninitialised.
  void reset_map_binding();

  std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer() const { return core_layer_; }

  QString name() const;
  void set_name(const QString& name);
  bool visible() const;
  void set_visible(bool visible);
  double opacity() const;
  void set_opacity(double opacity);

  QList<double> resolutions() const { return resolutions_; }
  SpatialReference spatial_reference() const;
  void set_default_spatial_reference(const SpatialReference& sr) { default_spatial_reference_ = sr; }
  Envelope extent() const;
  Envelope full_extent() const;
  void set_full_extent(const Envelope& extent) { full_extent_ = extent; }
  Envelope initial_extent() const;
  void set_initial_extent(const Envelope& extent);
  int layer_type();
  QString url() const { return url_; }

  QString description;
  QString copyright_text;
  QString service_description;

  // Blocking: the service's "/legend" answer, read into the cached
  // collection when that is empty. A non-empty `dynamic_layers` (a JSON
  // array) goes with the request.
  LayerLegendInfoCollection fetch_legend(const QString& service_url, const QString& dynamic_layers = QString());

  // Keeps the future so that destruction waits for it.
  void add_background_task(const QFuture<void>& future);
  void wait_for_background_tasks();

  virtual SpatialReference default_spatial_reference() const;
  virtual double max_scale() const;
  virtual void set_max_scale(double scale);
  virtual double min_scale() const;
  virtual void set_min_scale(double scale);
  virtual double resolution() const;
  virtual void initialize();
  virtual void init(bool visible, const QList<int>& ids, const QString& name, double opacity);
  virtual LayerLegendInfoCollection legend();
  virtual QImage thumbnail() const;
  virtual void set_thumbnail(const QImage& image);
  // The map's time interval, handed to every layer it holds; kinds that
  // draw for a time override it.
  virtual void set_time_interval(TimeExtent*) {}

  // The render pixels per inch for a screen of this dpi and this kind.
  static int capped_render_dpi(int screen_dpi, int layer_type, bool dynamic_kind);

  // Between the core's references and the public ones.
  static SpatialReference from_core_reference(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr);
  static std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference> to_core_reference(const SpatialReference& sr);

signals:
  void layer_progress(const int& progress);
  void layer_create_complete();
  void layer_create_error(const QString& error);
  void signal_connect_message(Connect_message message);
  void signal_tile_request(const Tile_request_message& message);
  void map_service_info_ready();

public slots:
  virtual void on_spatial_reference_status(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status status);
  virtual void on_receive_connect_response(Connect_message message);
  virtual void on_receive_tile_response(const Tile_request_message& message);

protected:
  virtual void internal_init();
  virtual void initialize_native_layer();
  // The base part, run by each kind right after it made its core layer:
  // pending visibility and opacity, then the render resolution.
  virtual void create_core_layer();

  // The core layer the name, visibility and opacity are read from and
  // written to: the bound one, none out of a map. A kind that keeps its
  // core layer while out of a map answers that one, so that what is
  // written meanwhile is kept there and drawn once it joins a map again.
  virtual Wexo_ostrel::Map_renderer::Layer* drawing_layer_() const { return core_layer_.get(); }

  void ensure_dispatcher_thread();
  // Own scale limits where set, else the service's; NaN is not passed on.
  void apply_scale_range(double service_min, double service_max);
  // The scale limits set on this layer itself (NaN: none set).
  double own_min_scale() const { return min_scale_; }
  double own_max_scale() const { return max_scale_; }
  // A kind that needs no service answer completes at once.
  void complete_without_service();

  std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer_;
  QList<double> resolutions_;
  MapServiceInfo service_info_;
  SpatialReference default_spatial_reference_;
  QString url_;
  int layer_type_ = 0;
  // Whether the kind draws per view (capped lower than the tiled kinds).
  bool dynamic_kind_ = false;
  QMutex layer_mutex_;

private:
  Envelope full_extent_;
  // Made at construction; guarded, for the application may delete the
  // credentials it handed over.
  QPointer<UserCredentials> credentials_;
  Dispatcher_thread* dispatcher_thread_ = nullptr;
  Map* map_ = nullptr;
  Layer_map_host* map_host_ = nullptr;
  LayerStatus status_ = LayerStatusUninitialized;
  QMutex tasks_mutex_;
  QList<QFuture<void>> background_tasks_;
  const int layer_id_;
  QVariant pending_visibility_;
  double opacity_ = 1.0;
  double min_scale_;
  double max_scale_;
  LayerLegendInfoCollection legend_;
  // The last progress the layer reported, 0 to 100; written on whichever
  // thread reports it.
  std::atomic<int> last_progress_{0};

public:
  int last_progress() const { return last_progress_.load(); }
};

} // namespace Gavlin
