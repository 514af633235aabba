// The core map: owns a map's layers, its view and everything it draws, and
// turns them into frames in two phases. A pulse (on the map's own "Pulse"
// thread or on the host's timer) advances animations, settles the spatial
// reference and wrap-around, prepares every drawable and publishes an
// immutable snapshot; the draw, on the render thread, replays the last
// snapshot through the device without taking map locks while it draws.
//
// Locks: the state mutex (layers, special layers, view settings, live view)
// before the draw mutex (the published snapshot and the draw's copy of the
// spatial reference). Group and canvas layer mutexes are taken under the
// state mutex; host callbacks run with it released.
//
// Screen points given as two floats have the origin at the top left, y
// down; display points at the bottom left, y up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/condition.h"
#include "common/mutex.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "hal/frame_buffer.h"
#include "hal/graphics_resource_disposer.h"
#include "map_renderer/color_rgba.h"
#include "map_renderer/grids/simple_grid.h"
#include "map_renderer/time_extent.h"

class SkPath;

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Multi_path;
} // namespace Geometry
namespace Labeling {
template <int D>
class Label_engine;
} // namespace Labeling
namespace HAL {
class Device;
class Graphics_hardware_resource;
class Magnifier;
class Offscreen_buffer;
} // namespace HAL
namespace Map_renderer {

class Display_properties;
class Drawable;
class Graphics_layer;
class Grid_layer;
class Label_layer;
class Layer;
class Location_display;
class Map_animator;
class Map_screen_overlay;
class Resource;
class Resource_request_callback;
class Resource_request_manager;
class Spatial_reference;
class Vector_pipeline;

class Map : public HAL::Graphics_resource_disposer, public std::enable_shared_from_this<Map> {
protected:
  // Only Map::create (and test doubles deriving from Map) construct a map.
  struct Private_key {};

public:
  class Layer_manager;
  class Pulse_thread;

  class Spatial_reference_initialized_callback {
  public:
    virtual ~Spatial_reference_initialized_callback() = default;
    virtual void notify_spatial_reference_initialized() = 0;
  };
  class Draw_request_callback {
  public:
    virtual ~Draw_request_callback() = default;
    virtual void request_draw() = 0;
  };
  class Track_drawing_callback {
  public:
    virtual ~Track_drawing_callback() = default;
    virtual void drawing_finished() = 0;
    virtual void drawing_started() = 0;
  };

  enum Wrap_around_state : std::int32_t {
    wrap_off = 0,
    wrap_pending = 1,
    wrap_not_possible = 2,
    wrap_in_force = 3
  };

  // Pixels per inch 0, negative or not a number selects 96; a points factor
  // not above 0 selects 72. The map starts paused. Null on failure.
  static std::shared_ptr<Map>
  create(std::shared_ptr<Spatial_reference_initialized_callback> sr_callback,
         std::shared_ptr<Draw_request_callback> draw_callback, float pixels_per_inch,
         float points_conversion_factor, bool unused, bool start_pulse_thread,
         HAL::Frame_buffer::Color_byte_order unused_byte_order,
         std::shared_ptr<Track_drawing_callback> track_callback,
         Cim_rasterizer::Color_RGBA offscreen_color);

  Map(Private_key, std::shared_ptr<Spatial_reference_initialized_callback> sr_callback,
      std::shared_ptr<Draw_request_callback> draw_callback, int pixels_per_inch,
      std::shared_ptr<Track_drawing_callback> track_callback);
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Any thread: the resource waits for the next draw to be destroyed.
  void
  dispose_gpresource(const std::shared_ptr<HAL::Graphics_hardware_resource>& resource) override;
  virtual ~Map();

  // --- Lifecycle, pulse and draw ---

  // True when a snapshot was published; while paused, whether GPU
  // resources wait for release.
  bool on_pulse_();
  void draw(const std::shared_ptr<HAL::Device>& device);
  // From the pulse thread itself the loop is told to stop, not waited for.
  void pause_(const std::shared_ptr<HAL::Device>& device, bool release_resources);
  void un_pause(const std::shared_ptr<HAL::Device>& device);
  // Blocks until the render thread released the GPU resources. On the
  // render thread it would wait for itself: Internal_error_exception.
  void finalize();
  bool is_paused() const { return paused_; }
  // A map with a pulse thread of its own needs no pulses from its view.
  bool has_pulse_thread() const { return m_p_pulse_thread != nullptr; }

  std::shared_ptr<Display_properties> display_properties() const;
  std::shared_ptr<Map_animator> map_animator() const { return map_animator_; }
  // Null when it could not be made.
  std::shared_ptr<Location_display> location_display() const { return location_display_; }
  // Render thread; made on first call.
  std::shared_ptr<HAL::Offscreen_buffer> offscreen_buffer();
  std::shared_ptr<HAL::Magnifier> magnifier() const { return magnifier_; }
  std::shared_ptr<Vector_pipeline> vector_pipeline() const { return m_vector_pipeline; }
  void initialize_resource_request_manager(std::shared_ptr<Resource_request_callback> callback);
  void on_resource_available(const std::string& key, const std::shared_ptr<Resource>& resource);
  void on_resource_unavailable(const std::string& key);
  static void set_selection_size(int pixels);
  static int selection_size();
  void set_background(const Cim_rasterizer::Color_RGBA& background,
                      const Cim_rasterizer::Color_RGBA& grid_color, float grid_size,
                      float grid_line_size, bool clear_background);
  // The next pulse rebuilds the drawables. Takes the state mutex, under
  // which it may lock group layers: callers must not hold a group's mutex.
  // Virtual for test doubles of the map.
  virtual void reset_drawables();
  // Entries the disposal list still holds (diagnostics and tests).
  std::size_t pending_disposals() const;

  // --- Layers ---

  // Before index (-1 or the count appends). Invalid_argument_exception for
  // a layer that is not two-dimensional; std::out_of_range for an index
  // above the count; both leave the list unchanged.
  bool insert_layer(const std::shared_ptr<Layer>& layer, int index);
  bool add_layer(const std::shared_ptr<Layer>& layer) { return insert_layer(layer, -1); }
  // std::out_of_range for an index outside the list, changing nothing.
  void remove_layer(int index);
  bool move_layer(int from, int to);
  int layer_count() const;
  std::shared_ptr<Layer> layer_at(int index) const;
  std::shared_ptr<Layer> find_layer_by_id(int id) const;
  std::map<int, std::shared_ptr<Layer>> find_layers_by_ids(const std::set<int>& ids) const;
  std::shared_ptr<Graphics_layer> GPS_layer();
  std::shared_ptr<Graphics_layer> sketch_layer();
  std::shared_ptr<Label_layer> label_layer();
  // The engine that labels this map's layers; empty until the label layer
  // installs one with set_label_engine_ (tests install a fake). Any thread;
  // takes only a lock of its own, so layers may ask while holding theirs.
  std::shared_ptr<Labeling::Label_engine<2>> label_engine() const;
  void set_label_engine_(std::shared_ptr<Labeling::Label_engine<2>> engine);
  void set_grid(const std::shared_ptr<Grid_layer>& grid);
  // The overlay's identifier, or 4294967295 for a null overlay.
  std::uint32_t add_screen_overlay(const std::shared_ptr<Map_screen_overlay>& overlay);
  std::shared_ptr<Map_screen_overlay> get_screen_overlay(std::uint32_t id) const;
  void remove_screen_overlay(std::uint32_t id);
  // The live drawables in drawing order (diagnostics and tests).
  std::vector<std::shared_ptr<Drawable>> drawables() const;

  // --- Navigation ---

  void set_size(int width, int height) { set_viewport(0, 0, width, height); }
  void set_viewport(int x, int y, int width, int height);
  int width() const;
  int height() const;
  int viewport_anchor_x() const;
  int viewport_anchor_y() const;
  void set_display_anchor(float x, float y);
  void query_display_anchor(float& x, float& y) const;
  // Public forms of the underscore operations, which expect the state
  // mutex held.
  void set_map_anchor(double x, double y);
  void query_map_anchor(double& x, double& y) const;
  void set_extent(const Geometry::Envelope_2D& extent);
  void set_time_extent(const Time_extent& t);
  // Scales and units per pixel that are 0, negative or not finite would
  // make the transform singular: refused (false, or no change).
  bool set_scale(double scale);
  bool set_scale(double scale, float x, float y);
  double get_scale() const;
  bool set_units_per_pixel(double units_per_pixel);
  bool set_units_per_pixel(double units_per_pixel, float x, float y);
  double units_per_pixel() const;
  bool zoom(double factor);
  bool zoom(double factor, float x, float y);
  // x, y are display coordinates (origin bottom left).
  bool zoom_to(double factor, float x, float y);
  bool pan(float dx, float dy);
  void set_orientation(double degrees);
  void set_orientation(double degrees, float x, float y);
  // Degrees in (-180, 180].
  double orientation() const;
  void set_maximum_scale(double scale);
  double maximum_scale() const;
  void set_minimum_scale(double scale);
  double minimum_scale() const;
  void set_maximum_units_per_pixel(double u);
  double maximum_units_per_pixel() const;
  void set_minimum_units_per_pixel(double u);
  double minimum_units_per_pixel() const;
  // False, with the limit and the view as they were, when the limit would
  // leave the window showing no area of the map.
  bool set_maximum_extent(const Geometry::Envelope_2D& extent);
  Time_extent time_extent() const;
  void set_animating(bool animating);
  bool animating() const;
  void set_interacting(bool interacting);
  bool interacting() const;
  std::shared_ptr<Display_properties> copy_display_properties() const;
  void query_world_origin(Geometry::Point_2D& origin) const;
  bool query_extent(Geometry::Envelope_2D& extent);
  bool display_to_map(double& x, double& y, float screen_x, float screen_y) const;
  bool map_to_display(float& screen_x, float& screen_y, double x, double y) const;
  // Contours become parts; the line that only closes a contour is left out
  // and the part stays open. Not_implemented_exception for curves. False
  // for an empty path, a result of fewer than two points, or no view.
  bool display_to_map(Geometry::Multi_path& out, const SkPath& screen) const;
  // Each non-empty part a contour, closed when the part is. False for an
  // empty multipath, fewer than two points, or no view.
  bool map_to_display(SkPath& out, const Geometry::Multi_path& path) const;
  void enable_wrap_around();
  void disable_wrap_around();
  std::int32_t wrap_around_state() const;
  double wrap_around_boundary();
  void normalize_extent(Geometry::Envelope_2D& extent);
  // False for a null or empty geometry, or without a window.
  bool calculate_resolution_and_center(const std::shared_ptr<Geometry::Geometry>& geometry,
                                       float margin, double& resolution, double& x, double& y);
  std::shared_ptr<Spatial_reference> spatial_reference() const;
  // The host's own choice of reference for a map without layers: null
  // forgets the current one (the next pulse adopts one from the layers
  // again); another replaces it and makes the view once the map has a size
  // and an extent. False when the view cannot be made yet.
  bool set_spatial_reference(const std::shared_ptr<Spatial_reference>& sr);

  // --- Under the state mutex (held by the caller) ---
  void set_map_anchor_(double x, double y);
  void query_map_anchor_(double& x, double& y) const;
  void set_extent_(const Geometry::Envelope_2D& extent);
  void set_time_extent_(const Time_extent& t);
  double orientation_() const;

  Common::Mutex& state_mutex() const { return state_mutex_; }

private:
  using State_lock = std::unique_lock<Common::Mutex>;

  bool initialize_(bool start_pulse_thread);
  bool check_finalize_(const std::shared_ptr<HAL::Device>& device);
  void release_resources_();
  void report_gpu_resource_leaks_();
  // Dropping a snapshot may run deferred layer unbinds (host code): callers
  // holding the state mutex take it and release it after the mutex.
  std::shared_ptr<Layer_manager> take_published_snapshot_();
  void drop_published_snapshot_();
  void bind_layer_(const std::shared_ptr<Layer>& layer);
  void for_all_layers_(const std::function<void(const std::shared_ptr<Layer>&)>& f);
  void stop_pulse_thread_(bool wait);
  // Under the state mutex: adopts a spatial reference from the first leaf
  // layer; false when none can be had yet.
  bool adopt_spatial_reference_();
  bool set_spatial_reference_(const std::shared_ptr<Spatial_reference>& sr);
  void settle_wrap_around_();

  // Navigation helpers, all under the state mutex. Creating the view
  // releases it around the host's callback.
  bool initialize_layer_manager_();
  // Stores a scale or units-per-pixel setting and applies it to the view,
  // or creates the view from it (and then applies it when it is about a
  // screen point). False for a value that is not positive and finite.
  bool set_zoom_setting_(double value, double& stored,
                         const std::function<void(Display_properties&)>& apply, bool about_point);
  // Stores a zoom limit and, with a view, applies it there; an infinite
  // limit is refused.
  void set_limit_(double value, double& stored,
                  const std::function<void(Display_properties&)>& apply);
  bool zoom_by_(double factor, const std::function<void(Display_properties&, double)>& apply);
  bool convert_initial_extent_();
  // The first view, from the stored settings as they stand; null when the
  // display properties cannot be made.
  std::shared_ptr<Display_properties> make_first_view_(double inches_per_unit) const;
  double calc_units_per_pixel_(const Geometry::Envelope_2D& e) const;
  double calc_inches_per_unit_() const;
  double wrap_around_boundary_();
  void rebuild_transform_(Display_properties& dp, const Geometry::Point_2D& map_anchor) const;
  std::shared_ptr<Display_properties> live_view_() const;
  // Takes the state mutex: the view's value when there is a view, else the
  // stored setting.
  template <typename Get, typename T>
  T from_view_or_(Get get, const T& stored) const;

  // Lifecycle.
  std::int32_t finalize_state_ = 0;
  Common::Mutex finalize_mutex_;
  Common::Condition finalized_condition_{false};
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t viewport_x_ = 0;
  std::int32_t viewport_y_ = 0;
  const std::int32_t pixels_per_inch_;
  std::unique_ptr<Pulse_thread> m_p_pulse_thread;
  std::shared_ptr<Spatial_reference> m_spatial_reference;
  std::shared_ptr<Spatial_reference_initialized_callback> sr_initialized_callback_;
  std::shared_ptr<Draw_request_callback> draw_request_callback_;
  std::shared_ptr<Track_drawing_callback> track_drawing_callback_;
  mutable Common::Mutex state_mutex_;
  mutable Common::Mutex draw_mutex_;
  std::shared_ptr<Layer_manager> layer_manager_;
  std::shared_ptr<Layer_manager> published_;
  std::shared_ptr<Grid_layer> grid_layer_;
  std::shared_ptr<Graphics_layer> gps_layer_;
  std::shared_ptr<Graphics_layer> sketch_layer_;
  std::shared_ptr<Label_layer> label_layer_;
  mutable std::mutex label_engine_mutex_;
  std::shared_ptr<Labeling::Label_engine<2>> label_engine_;
  std::shared_ptr<Vector_pipeline> m_vector_pipeline;
  std::shared_ptr<HAL::Offscreen_buffer> offscreen_buffer_;
  std::shared_ptr<Map_animator> map_animator_;
  Simple_grid background_grid_;
  Cim_rasterizer::Color_RGBA background_color_{0, 0, 47, 255};
  Cim_rasterizer::Color_RGBA offscreen_color_;
  bool clear_background_ = true;
  std::atomic<std::thread::id> render_thread_{};
  std::atomic<bool> first_draw_pending_{true};
  mutable Common::Mutex disposal_mutex_;
  std::vector<std::shared_ptr<HAL::Graphics_hardware_resource>> disposal_list_;
  std::shared_ptr<HAL::Magnifier> magnifier_;
  std::shared_ptr<Resource_request_manager> resource_request_manager_;
  bool redraw_requested_ = false;
  bool drawing_tracked_ = false;
  std::atomic<bool> paused_{true};
  std::shared_ptr<Location_display> location_display_;
  std::map<std::uint32_t, std::shared_ptr<Map_screen_overlay>> screen_overlays_;

  // View settings, kept before the view exists and for the getters.
  double rotation_ = 0.0;
  float display_anchor_x_;
  float display_anchor_y_;
  double scale_;
  double maximum_scale_;
  double minimum_scale_;
  double units_per_pixel_;
  double maximum_units_per_pixel_;
  double minimum_units_per_pixel_;
  Geometry::Point_2D map_anchor_;
  Geometry::Envelope_2D initial_extent_;
  Geometry::Envelope_2D maximum_extent_;
  Geometry::Envelope_2D visible_extent_cache_;
  Time_extent time_extent_;
  std::int32_t wrap_around_state_ = wrap_off;
  double wrap_around_boundary_value_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
