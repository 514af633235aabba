// The position display's state and its link to the core location display.
// Settings are kept here and mirrored into the core display once it can be
// taken from the map (attaching); fixes are filtered (invalid, duplicate,
// a speed-less fix right after a moving one), put into the map's spatial
// reference and handed on, with one automatic zoom per auto-pan mode.
// Sources, compass, reading and map are guarded: the application may
// delete any of them while the display lives.
#pragma once

#include "qt_api/object.h"
#include "qt_api/point.h"
#include "qt_api/position_display.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/symbols/symbols.h"

#include <QCompass>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QMutex>
#include <QPointer>

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {
class Location_display;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Map_impl;

class Position_display_impl : public Object_impl {
  Q_OBJECT

public:
  explicit Position_display_impl(QObject* parent = nullptr);
  Position_display_impl(QGeoPositionInfoSource* source, QObject* parent);

  // By the map that made the display; a null map reports an error.
  void set_map(Map_impl* map);
  Map_impl* map() const;
  // Takes the core location display when none is held and the map has
  // one, and hands it the stored settings. False when there is none.
  bool attach();
  std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> location_display() const { return location_display_; }

  QGeoPositionInfoSource* position_source() const { return position_source_; }
  void set_position_source(QGeoPositionInfoSource* source);
  QCompass* compass() const { return compass_; }
  void set_compass(QCompass* compass);

  AutoPanMode mode();
  void set_mode(AutoPanMode mode);
  float zoom_scale = 10000.0f;
  float opacity();
  void set_opacity(float opacity);
  float wander_extent_factor();
  void set_wander_extent_factor(float factor);
  float navigation_point_height_factor();
  void set_navigation_point_height_factor(float factor);
  bool show_accuracy();
  void set_show_accuracy(bool show);
  bool show_ping();
  void set_show_ping(bool show);
  bool show_position();
  void set_show_position(bool show);

  MarkerSymbol course_symbol();
  void set_course_symbol(const MarkerSymbol& symbol);
  MarkerSymbol default_symbol();
  void set_default_symbol(const MarkerSymbol& symbol);
  MarkerSymbol heading_symbol();
  void set_heading_symbol(const MarkerSymbol& symbol);
  MarkerSymbol ping_symbol();
  void set_ping_symbol(const MarkerSymbol& symbol);
  FillSymbol accuracy_symbol();
  void set_accuracy_symbol(const FillSymbol& symbol);

  // The last fix shown, in the map's spatial reference.
  Point location() const { return location_; }

signals:
  void position_display_error(QString error_message);
  void position_source_changed();
  void compass_sensor_changed();
  void mode_changed();

protected slots:
  void on_position_changed(const QGeoPositionInfo& position);
  void on_compass_reading_changed();

private:
  void make_default_symbols_();
  void apply_show_flags_();
  // Attached: a non-null symbol replaces the stored one and the core's.
  template <typename Public, typename Setter>
  void set_symbol_(Public& stored, const Public& symbol, Setter core_setter);

  QPointer<QGeoPositionInfoSource> position_source_;
  QPointer<QCompass> compass_;
  QPointer<QCompassReading> compass_reading_;
  AutoPanMode mode_ = AutoPanMode::Off;
  SpatialReference position_spatial_reference_{4326};
  bool needs_projection_ = false;
  bool projection_decided_ = false;
  Point location_;
  QMutex mutex_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Location_display> location_display_;
  QPointer<Map_impl> map_;
  MarkerSymbol course_symbol_;
  MarkerSymbol default_symbol_;
  MarkerSymbol heading_symbol_;
  FillSymbol accuracy_symbol_;
  MarkerSymbol ping_symbol_;
  float opacity_ = 1.0f;
  float wander_extent_factor_ = 0.5f;
  float navigation_point_height_factor_ = 0.125f;
  bool show_ping_ = true;
  bool show_accuracy_ = true;
  bool show_position_ = true;
  bool zoomed_ = false;
  QGeoPositionInfo last_position_;
  bool moving_ = false;
};

} // namespace Gavlin
