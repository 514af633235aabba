// The public map's implementation: owns the core map once a view binds it,
// converts between the API's logical pixels and the core's device pixels,
// navigates (with the animator, snapping to the tiled layers' resolutions)
// and turns the item's input into signals and navigation. Everything runs
// on the GUI thread except paint_overlays_, which the item calls on the
// render thread while the GUI thread is blocked.
#pragma once

#include "qt_api/envelope.h"
#include "qt_api/map.h"
#include "qt_api/internal/layer_impl.h"
#include "qt_api/object.h"
#include "qt_api/resolution_list.h"
#include "qt_api/spatial_reference.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QTimer>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

class QPainter;

namespace Wexo_ostrel {
namespace HAL {
class Magnifier;
}
namespace Map_renderer {
class Map;
class Map_animator;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

class Draw_request_callback;
class Callback_spatial_reference_initialized;
class MapView;
class Grid;
class PositionDisplay;
class Resource_download_callback;
class Resource_downloads;
class UserCredentials;

// An image painted over every frame at one corner of the view.
struct Overlay_image {
  MapView* view = nullptr;
  QImage image;
  // 0 bottom-left, 1 bottom-right, 3 top-right, anything else top-left.
  int anchor = 2;
  double inset_x = 0;
  double inset_y = 0;
};

class Map_impl : public Object_impl, public Layer_map_host {
  Q_OBJECT

public:
  explicit Map_impl(QObject* parent = nullptr);
  ~Map_impl() override;

  // Called by the map item's constructor: creates the core map.
  void bind_view(MapView* view);
  MapView* view() const { return view_; }
  // The view is going away before the map.
  void forget_view(MapView* view)
  {
    if (view_ == view) {
      view_ = nullptr;
      logo_.view = nullptr;
    }
  }
  std::shared_ptr<Wexo_ostrel::Map_renderer::Map> core_map() const { return core_map_; }
  // The adapter the core map calls on its own thread to ask for a draw; it
  // hands the request to this object's thread.
  Draw_request_callback* draw_request_callback() const { return draw_callback_.get(); }
  float pixel_ratio() const { return pixel_ratio_; }
  bool is_ready() const { return ready_; }

  // Render thread, between the item's QPainter begin and end.
  void paint_overlays(QPainter& painter);
  // The item's geometry changed.
  void record_extent();
  void emit_rect_changed(const QRectF& rect) { emit rect_changed(rect); }
  UserCredentials* credentials() const { return credentials_; }
  Resource_downloads& downloads() { return *downloads_; }

  // Input from the map item (copies of the events and whether they came
  // accepted).
  void mouse_press_event(QMouseEvent& event, bool accepted);
  void mouse_move_event(QMouseEvent& event, bool accepted);
  void mouse_release_event(QMouseEvent& event, bool accepted);
  void mouse_double_click_event(QMouseEvent& event, bool accepted);
  void wheel_event(QWheelEvent& event, bool accepted);
  void key_press_event(QKeyEvent& event, bool accepted);
  void key_release_event(QKeyEvent& event, bool accepted);
  // Whether the view takes the touch event.
  bool touch_event(QTouchEvent& event, bool accepted);

  // Navigation in logical pixels.
  Envelope extent() const;
  void set_extent(const Geometry& geometry);
  Envelope full_extent() const;
  void set_full_extent(const Envelope& envelope);
  double scale() const;
  void set_scale(double scale);
  void set_scale(double scale, float x, float y);
  double resolution() const;
  void zoom(double factor, const Point& point);
  void zoom_to(const Geometry& geometry);
  void zoom_to_resolution(double resolution, const Point& point);
  void zoom_to_scale(double scale, const Point& point);
  void pan_to(const Geometry& geometry);
  double rotation() const;
  void set_rotation(double degrees);
  void set_rotation(double degrees, float x, float y);
  void step_zoom(bool zoom_in, double x, double y);
  void pan_logical(double dx, double dy);
  Point to_map_point(double x, double y) const;
  Point to_screen_point(const Point& point) const;
  // See Map::placedLabels.
  QVariantList placed_labels() const;
  SpatialReference spatial_reference() const;
  void set_spatial_reference(const SpatialReference& sr);
  void set_wrap_around(bool enabled);
  void set_logo_visible(bool visible);
  bool is_logo_visible() const;
  void set_hiding_no_data_tiles(bool hide);
  void set_animation_duration(double seconds);
  PositionDisplay* position_display();
  // Made on first call once the core map exists, a child of this object.
  Grid* grid();
  TimeExtent* time_interval() const { return time_interval_; }
  void set_time_interval(TimeExtent* interval);

  // Layers (map_layers.cpp).
  bool insert_layer(Layer* layer, int index);
  bool set_layers(const QList<Layer*>& layers);
  bool move_layer(int from, int to);
  void remove_layer(int index);
  void remove_layer(const QString& name);
  void remove_all();
  const QList<Layer*>& layers() const { return layers_; }

  // What the layers ask of their map.
  double host_resolution() const override { return resolution(); }
  Envelope host_extent() const override { return extent(); }
  SpatialReference host_spatial_reference() const override { return spatial_reference(); }
  bool host_is_ready() const override { return ready_; }
  bool host_hides_no_data_tiles() const override { return hiding_no_data_tiles; }
  bool host_wraps_around() const override { return wrap_around; }
  void host_remove_layer(Layer* layer) override;
  int host_layer_count() const override { return layers_.size(); }
  bool host_has_size() const override;
  QMetaObject::Connection host_on_ready(QObject* receiver, std::function<void()> call) override;
  QMetaObject::Connection host_on_extent_changed(QObject* receiver, std::function<void()> call) override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> host_location_display() const override;
  // A point has no extent to zoom to: the map is centred on it.
  void host_zoom_to(const Geometry& geometry) override;
  int host_animation_mode() const override { return static_cast<int>(animation_mode); }
  void host_set_animation_mode(int mode) override
  {
    animation_mode = mode == 0 ? AnimationMode::NoAnimation : AnimationMode::Animate;
  }
  void host_set_rotation(double degrees) override { set_rotation(degrees); }

  // Plain options.
  AnimationMode animation_mode = AnimationMode::Animate;
  MouseWheelZoomDirection wheel_zoom_direction = MouseWheelZoomDirection::ForwardZoomsIn;
  bool wrap_around = false;
  bool zoom_snap = false;
  bool pan_tolerance_enabled = false;
  bool keyboard_enabled = true;
  bool pan_animation_enabled = true;
  bool hiding_no_data_tiles = true;
  bool zoom_by_pinching = true;
  double animation_duration = 0.5;
  int pan_tolerance = 5;
  bool magnifier_on_press_and_hold = false;
  bool map_panning_by_magnifier = true;
  bool rotation_by_pinching = false;
  ResolutionList resolutions;

  // Where a touch point (or the middle of two) is, in the three frames of
  // a mouse event.
  struct Touch_spot {
    QPointF pos, scene_pos, screen_pos;
  };

  // Input state the frame check reads.
  bool panning = false;
  bool pinching = false;
  bool rotating = false;

signals:
  void extent_changed();
  void map_ready();
  void layer_progress(int progress);
  void layer_add_error(Gavlin::Layer* layer, QString error);
  void rect_changed(QRectF rect);
  void mouse_press(QMouseEvent& mouseEvent);
  void mouse_move(QMouseEvent& mouseEvent);
  void mouse_release(QMouseEvent& mouseEvent);
  void mouse_press_release(QMouseEvent& mouseEvent);
  void mouse_press_and_hold(QMouseEvent& mouseEvent);
  void mouse_double_click(QMouseEvent& mouseEvent);
  void mouse_wheel(QWheelEvent& wheelEvent);
  void key_press(QKeyEvent& keyEvent);
  void key_release(QKeyEvent& keyEvent);
  void touch(QTouchEvent& event);

public slots:
  void on_draw_requested();
  void on_get_resource(QString url);
  void on_layer_initialize_complete();
  void on_layer_stream_progress();
  void on_spatial_reference_initialized();
  void on_press_and_hold_timer();
  void on_double_click_timer();

private:
  // The target resolution with snapping; NaN means no zoom.
  double snapped_(double target) const;
  void zoom_to_resolution_about_(double target, double x, double y);
  void store_last_extent_() { last_extent_ = extent(); }
  // About a device-pixel point, or the view's anchor without one.
  void rotate_(double degrees, const QPointF* about);
  // Offers an input event to the application, not accepted; true when it
  // came accepted or a receiver accepted it (the map then leaves it alone).
  template <typename Event>
  bool offer_(Event& event, bool accepted, void (Map_impl::*signal)(Event&))
  {
    event.setAccepted(false);
    emit(this->*signal)(event);
    return accepted || event.isAccepted();
  }
  void cancel_press_and_hold_();
  void readd_group_sub_layers_();
  // Connects, initialises and binds one layer; false when it cannot be
  // bound yet.
  bool bind_layer_(Layer* layer, int index);
  void unbind_refused_(Layer_impl* impl);
  // The core map draws for the held interval, or for all time without one.
  void apply_time_interval_();
  // Time-aware layers take the interval for their requests; none of the
  // layer types that do is built yet, so no layer takes it.
  void hand_time_interval_(Layer* layer);
  // The position display stops following the position when the user or
  // the application navigates (for a rotation only in the modes that
  // turn the map themselves).
  void switch_auto_pan_off_(bool for_rotation);
  void key_pan_(double dx, double dy);
  void show_magnifier_(const QPointF& p);
  void hide_magnifier_();
  // Whether the magnifier was active.
  bool end_magnifier_interaction_(QMouseEvent& release);

  std::shared_ptr<Wexo_ostrel::Map_renderer::Map_animator> animator_;
  std::shared_ptr<Wexo_ostrel::HAL::Magnifier> magnifier_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Map> core_map_;
  MapView* view_ = nullptr;
  float pixel_ratio_ = 1.0f;
  float inverse_pixel_ratio_ = 1.0f;
  float magnifier_margin_ = 0.0f;
  Envelope last_extent_;
  Envelope full_extent_;
  QList<Overlay_image*> overlays_;
  Overlay_image logo_;
  // Guarded: the application may delete the display it was handed.
  QPointer<PositionDisplay> position_display_;
  QPointer<Grid> grid_;
  // Guarded: owned by the application, which may delete it.
  QPointer<TimeExtent> time_interval_;
  QMetaObject::Connection time_interval_destroyed_;
  // Layers in drawing order, mirroring the core map's list.
  QList<Layer*> layers_;
  // Layers told of the map but not bound yet (no map item or no core
  // layer): they forget the map when it goes.
  bool ready_ = false;
  bool interacting_ = false;

  std::shared_ptr<Draw_request_callback> draw_callback_;
  std::shared_ptr<Callback_spatial_reference_initialized> sr_callback_;
  std::shared_ptr<Resource_download_callback> resource_callback_;
  UserCredentials* credentials_;

  // Mouse input.
  QPoint last_drag_point_;
  QPoint press_point_;
  bool panned_ = false;
  bool touch_active_ = false;
  QTimer press_and_hold_timer_;
  QPointF pending_hold_point_;
  bool has_pending_hold_point_ = false;
  bool magnifier_active_ = false;
  QTimer double_click_timer_;
  bool double_click_armed_ = true;
  bool double_clicked_ = false;
  QMouseEvent pending_click_{QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};

  // Touch gestures (map_touch.cpp).
  void touch_begin_(QTouchEvent& event);
  void touch_update_(QTouchEvent& event);
  void touch_end_(QTouchEvent& event);
  void touch_pinch_and_rotate_(const QList<QTouchEvent::TouchPoint>& active);
  void touch_pan_(QTouchEvent& event, const QList<QTouchEvent::TouchPoint>& active);
  void touch_two_finger_candidates_(const QList<QTouchEvent::TouchPoint>& points);
  void touch_reset_();
  void sample_velocity_(double dx, double dy);
  void arm_double_click_();

  QElapsedTimer touch_start_;
  QElapsedTimer last_tap_;
  QPointF last_tap_point_;
  std::optional<Touch_spot> first_tap_candidate_;
  std::optional<Touch_spot> second_tap_candidate_;
  Touch_spot pending_touch_click_;
  bool touch_click_pending_ = false;
  int pan_fingers_ = 0;
  QPointF one_finger_reference_;
  QPointF two_finger_reference_;
  QElapsedTimer velocity_sample_;
  double velocity_x_ = 0;
  double velocity_y_ = 0;
  double pinch_base_ = 0;
  std::optional<std::pair<QPointF, QPointF>> pinch_press_;
  double pinch_ratio_ = -1;
  double rotation_reference_ = std::numeric_limits<double>::quiet_NaN();

  // Last, so that destruction waits for the downloads before anything else
  // of the map goes.
  std::unique_ptr<Resource_downloads> downloads_;
};

} // namespace Gavlin
