// Fixes and headings into the core location display, and the display's
// settings kept until it can be attached to a core map.
#include "position_display_impl.h"

#include "map_impl.h"
#include "qt_api/internal/resource_image_loader.h"
#include "qt_api/internal/symbol_impl.h"
#include "qt_api/geometry_engine.h"

#include "map_renderer/animation.h"
#include "map_renderer/location_display.h"
#include "map_renderer/map.h"
#include "map_renderer/map_animator.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

using Core_mode = mr::Location_display::Auto_pan_mode;

bool is_core_mode(int mode) { return mode >= 0 && mode <= 3; }
bool turns_map(int mode) { return mode == 2 || mode == 3; }

PictureMarkerSymbol gps_picture(const char* name)
{
  return PictureMarkerSymbol(
      load_resource_image(QString::fromLatin1(name), QStringLiteral("png"), QStringLiteral("gps"), true));
}

double attribute_or_zero(const QGeoPositionInfo& p, QGeoPositionInfo::Attribute a)
{
  return p.hasAttribute(a) ? p.attribute(a) : 0.0;
}

} // namespace

Position_display_impl::Position_display_impl(QObject* parent) : Object_impl(parent) { make_default_symbols_(); }

Position_display_impl::Position_display_impl(QGeoPositionInfoSource* source, QObject* parent)
    : Position_display_impl(parent)
{
  set_position_source(source);
}

void Position_display_impl::make_default_symbols_()
{
  course_symbol_ = gps_picture("sdk_gps_navigation");
  heading_symbol_ = gps_picture("sdk_gps_compass");
  default_symbol_ = gps_picture("sdk_gps_location");
  const QColor blue_line(0, 127, 255, 229);
  SimpleMarkerSymbol ping(QColor(255, 255, 255, 51), 80, SimpleMarkerSymbolStyle::Circle);
  ping.setOutline(SimpleLineSymbol(blue_line, 2, SimpleLineSymbolStyle::Solid));
  ping_symbol_ = ping;
  accuracy_symbol_ = SimpleFillSymbol(QColor(0, 127, 255, 80), SimpleFillSymbolStyle::Solid,
                                      SimpleLineSymbol(blue_line, 0, SimpleLineSymbolStyle::Solid));
}

void Position_display_impl::set_map(Map_impl* map)
{
  if (!map)
    emit position_display_error(QStringLiteral("Could not initialize position display."));
  map_ = map;
}

Map_impl* Position_display_impl::map() const { return map_; }

bool Position_display_impl::attach()
{
  if (location_display_)
    return true;
  if (!map_ || !map_->core_map())
    return false;
  auto display = map_->core_map()->location_display();
  if (!display)
    return false;
  location_display_ = display;
  if (is_core_mode(static_cast<int>(mode_)))
    display->set_auto_pan_mode(static_cast<Core_mode>(mode_));
  if (const auto s = core_marker_of(course_symbol_))
    display->set_course_symbol(s);
  if (const auto s = core_marker_of(default_symbol_))
    display->set_default_symbol(s);
  if (const auto s = core_fill_of(accuracy_symbol_))
    display->set_accuracy_symbol(s);
  if (const auto s = core_marker_of(heading_symbol_))
    display->set_heading_symbol(s);
  if (const auto s = core_marker_of(ping_symbol_))
    display->set_ping_symbol(s);
  display->set_wander_extent_factor(wander_extent_factor_);
  display->set_navigation_point_height_factor(navigation_point_height_factor_);
  display->set_alpha(static_cast<std::uint8_t>(opacity_ * 255.0f));
  // Nothing to show before the first fix.
  display->set_shows_location(false);
  display->set_shows_accuracy(false);
  display->set_shows_ping(false);
  return true;
}

void Position_display_impl::set_position_source(QGeoPositionInfoSource* source)
{
  if (!source)
    return;
  if (position_source_)
    disconnect(position_source_, &QGeoPositionInfoSource::positionUpdated, this,
               &Position_display_impl::on_position_changed);
  position_source_ = source;
  connect(source, &QGeoPositionInfoSource::positionUpdated, this, &Position_display_impl::on_position_changed);
  emit position_source_changed();
}

void Position_display_impl::set_compass(QCompass* compass)
{
  if (!compass)
    return;
  if (compass_)
    disconnect(compass_, &QCompass::readingChanged, this, &Position_display_impl::on_compass_reading_changed);
  compass_ = compass;
  connect(compass, &QCompass::readingChanged, this, &Position_display_impl::on_compass_reading_changed);
  emit compass_sensor_changed();
}

AutoPanMode Position_display_impl::mode()
{
  if (!attach())
    return mode_;
  const int core = static_cast<int>(location_display_->auto_pan_mode());
  return core >= 1 && core <= 3 ? static_cast<AutoPanMode>(core) : AutoPanMode::Off;
}

void Position_display_impl::set_mode(AutoPanMode mode)
{
  if (!attach()) {
    mode_ = mode;
    emit mode_changed();
    return;
  }
  mode_ = mode;
  const int value = static_cast<int>(mode);
  if (value == 0)
    zoomed_ = false;
  const int previous = static_cast<int>(location_display_->auto_pan_mode());
  if (is_core_mode(value))
    location_display_->set_auto_pan_mode(static_cast<Core_mode>(value));
  // Navigation and compass turn the map; leaving them brings north back up.
  if (turns_map(previous) && !turns_map(value) && map_)
    map_->set_rotation(0);
  emit mode_changed();
}

float Position_display_impl::opacity()
{
  if (attach())
    return location_display_->alpha() / 255.0f;
  return opacity_;
}

void Position_display_impl::set_opacity(float opacity)
{
  // Beyond [0, 1] the byte would wrap (1.5 would be nearly transparent).
  if (std::isnan(opacity))
    return;
  opacity_ = std::clamp(opacity, 0.0f, 1.0f);
  if (attach())
    location_display_->set_alpha(static_cast<std::uint8_t>(opacity_ * 255.0f));
}

float Position_display_impl::wander_extent_factor()
{
  return attach() ? location_display_->wander_extent_factor() : wander_extent_factor_;
}

void Position_display_impl::set_wander_extent_factor(float factor)
{
  wander_extent_factor_ = factor;
  if (attach())
    location_display_->set_wander_extent_factor(factor);
}

float Position_display_impl::navigation_point_height_factor()
{
  return attach() ? location_display_->navigation_point_height_factor() : navigation_point_height_factor_;
}

void Position_display_impl::set_navigation_point_height_factor(float factor)
{
  navigation_point_height_factor_ = factor;
  if (attach())
    location_display_->set_navigation_point_height_factor(factor);
}

bool Position_display_impl::show_accuracy() { return attach() ? location_display_->shows_accuracy() : show_accuracy_; }
bool Position_display_impl::show_ping() { return attach() ? location_display_->shows_ping() : show_ping_; }
bool Position_display_impl::show_position() { return attach() ? location_display_->shows_location() : show_position_; }

void Position_display_impl::set_show_accuracy(bool show)
{
  show_accuracy_ = show;
  if (attach())
    location_display_->set_shows_accuracy(show);
}

void Position_display_impl::set_show_ping(bool show)
{
  show_ping_ = show;
  if (attach())
    location_display_->set_shows_ping(show);
}

void Position_display_impl::set_show_position(bool show)
{
  show_position_ = show;
  if (attach())
    location_display_->set_shows_location(show);
}

void Position_display_impl::apply_show_flags_()
{
  location_display_->set_shows_location(show_position_);
  location_display_->set_shows_accuracy(show_accuracy_);
  location_display_->set_shows_ping(show_ping_);
}

MarkerSymbol Position_display_impl::course_symbol()
{
  return attach() ? MarkerSymbol(create_symbol_from_core(location_display_->course_symbol())) : course_symbol_;
}

MarkerSymbol Position_display_impl::default_symbol()
{
  return attach() ? MarkerSymbol(create_symbol_from_core(location_display_->default_symbol())) : MarkerSymbol();
}

MarkerSymbol Position_display_impl::heading_symbol()
{
  return attach() ? MarkerSymbol(create_symbol_from_core(location_display_->heading_symbol())) : heading_symbol_;
}

MarkerSymbol Position_display_impl::ping_symbol()
{
  return attach() ? MarkerSymbol(create_symbol_from_core(location_display_->ping_symbol())) : ping_symbol_;
}

FillSymbol Position_display_impl::accuracy_symbol()
{
  return attach() ? FillSymbol(create_symbol_from_core(location_display_->accuracy_symbol())) : accuracy_symbol_;
}

template <typename Public, typename Setter>
void Position_display_impl::set_symbol_(Public& stored, const Public& symbol, Setter core_setter)
{
  if (!attach()) {
    stored = symbol;
    return;
  }
  if (symbol.isNull())
    return;
  stored = symbol;
  core_setter(*location_display_);
}

void Position_display_impl::set_course_symbol(const MarkerSymbol& symbol)
{
  set_symbol_(course_symbol_, symbol, [&](mr::Location_display& d) { d.set_course_symbol(core_marker_of(symbol)); });
}

void Position_display_impl::set_default_symbol(const MarkerSymbol& symbol)
{
  set_symbol_(default_symbol_, symbol, [&](mr::Location_display& d) { d.set_default_symbol(core_marker_of(symbol)); });
}

void Position_display_impl::set_heading_symbol(const MarkerSymbol& symbol)
{
  set_symbol_(heading_symbol_, symbol, [&](mr::Location_display& d) { d.set_heading_symbol(core_marker_of(symbol)); });
}

void Position_display_impl::set_ping_symbol(const MarkerSymbol& symbol)
{
  set_symbol_(ping_symbol_, symbol, [&](mr::Location_display& d) { d.set_ping_symbol(core_marker_of(symbol)); });
}

void Position_display_impl::set_accuracy_symbol(const FillSymbol& symbol)
{
  set_symbol_(accuracy_symbol_, symbol, [&](mr::Location_display& d) { d.set_accuracy_symbol(core_fill_of(symbol)); });
}

void Position_display_impl::on_position_changed(const QGeoPositionInfo& position)
{
  QMutexLocker lock(&mutex_);
  if (!position.isValid() || !attach())
    return;
  if (!map_->is_ready()) {
    qDebug() << "Map not ready";
    return;
  }
  // Sources repeat the last fix, and after a moving fix some send a stale
  // one without speed: neither should move the symbol.
  const bool carries_motion =
      position.hasAttribute(QGeoPositionInfo::GroundSpeed) || position.hasAttribute(QGeoPositionInfo::Direction);
  if (carries_motion) {
    moving_ = true;
  } else {
    const bool repeated = last_position_.isValid() && position.coordinate() == last_position_.coordinate() &&
                          position.timestamp() == last_position_.timestamp();
    const bool after_moving = moving_;
    moving_ = false;
    if (repeated || after_moving) {
      last_position_ = position;
      return;
    }
  }
  last_position_ = position;
  const Point fix(position.coordinate().longitude(), position.coordinate().latitude(), position_spatial_reference_);
  const SpatialReference map_sr = map_->spatial_reference();
  if (!projection_decided_) {
    needs_projection_ = map_sr != position_spatial_reference_;
    projection_decided_ = true;
  }
  // Without a projection to the map the fix is not shown: an unprojected
  // one would land in the wrong place.
  location_ = needs_projection_ ? Point(GeometryEngine::project(fix, map_sr)) : fix;
  if (location_.isEmpty())
    return;

  apply_show_flags_();
  mr::Location_display::Location core_location;
  core_location.x = location_.x();
  core_location.y = location_.y();
  core_location.accuracy = attribute_or_zero(position, QGeoPositionInfo::HorizontalAccuracy);
  core_location.course = attribute_or_zero(position, QGeoPositionInfo::Direction);
  core_location.speed = attribute_or_zero(position, QGeoPositionInfo::GroundSpeed);
  location_display_->update_location(core_location);

  if (!zoomed_ && mode_ != AutoPanMode::Off && zoom_scale > 0 && map_->scale() > zoom_scale) {
    mr::Animation::Animation_properties properties;
    properties.delay = 0.0f;
    properties.duration = 1.0f;
    properties.curve = mr::Animation::Curve::ease_in_out_quad;
    properties.add_mode = mr::Animation::Add_mode::replace_all;
    map_->core_map()->map_animator()->zoom_to_scale(zoom_scale, location_display_->current_map_location(), properties);
    zoomed_ = true;
  }
}

void Position_display_impl::on_compass_reading_changed()
{
  if (compass_)
    compass_reading_ = compass_->reading();
  if (compass_ && compass_reading_ && attach())
    location_display_->update_heading(compass_reading_->azimuth());
}

} // namespace Gavlin
