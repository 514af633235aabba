// The public map forwards to its implementation and relays its signals.
#include "qt_api/map.h"

#include "map_impl.h"
#include "qt_api/map_view.h"
#include "qt_api/unit.h"

#include "map_renderer/map.h"

#include <cmath>
#include <limits>

namespace Gavlin {

// Gives applications the public face of a map while the private object holds the state. Most calls
// go straight to it; sizes and scale limits are asked of the core map, which is tested for null
// each time. Some settings are plain fields of the private object, read and written here with no
// further effect at the call, while others pass through a setter there. Events travel the other
// way: the private object emits a signal and the connections made at construction re-emit it from
// the map.
Map::Map(QObject* parent) : Object(parent), impl_(new Map_impl(this)) { initConnections(); }

// The private object goes as a child, when the QObject base is destroyed. That base emits
// destroyed before it deletes children, so a scene listening for it drops its pointer while the
// private object still exists.
Map::~Map() = default;

void Map::initConnections()
{
  // The input signals carry their events by reference so that a receiver
  // can accept them; such arguments cannot be queued. The pair therefore
  // stays on one thread (the private object is a child of the map, so it
  // moves with it) and the input signals are always delivered directly.
  Q_ASSERT_X(impl_->thread() == thread(), "Map::initConnections", "the map and its private object live apart");
  // Drops every connection from the private object to this map first, so a repeated call does not
  // relay each signal twice. A connection between the two made elsewhere would be lost as well.
  disconnect(impl_, nullptr, this, nullptr);
  // These five keep the automatic connection type: emitted on the map's thread they arrive at
  // once, from another thread they are queued, which is possible because none is an input signal.
  connect(impl_, &Map_impl::extent_changed, this, &Map::extentChanged);
  connect(impl_, &Map_impl::map_ready, this, &Map::mapReady);
  connect(impl_, &Map_impl::layer_progress, this, &Map::layerProgress);
  connect(impl_, &Map_impl::layer_add_error, this, &Map::layerAddError);
  connect(impl_, &Map_impl::rect_changed, this, &Map::rectChanged);
  // Direct delivery runs the receivers before the emit returns, so the private object can then
  // read whether the event was accepted.
  connect(impl_, &Map_impl::mouse_press, this, &Map::mousePress, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_move, this, &Map::mouseMove, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_release, this, &Map::mouseRelease, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_press_release, this, &Map::mousePressRelease, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_press_and_hold, this, &Map::mousePressAndHold, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_double_click, this, &Map::mouseDoubleClick, Qt::DirectConnection);
  connect(impl_, &Map_impl::mouse_wheel, this, &Map::mouseWheel, Qt::DirectConnection);
  connect(impl_, &Map_impl::key_press, this, &Map::keyPress, Qt::DirectConnection);
  connect(impl_, &Map_impl::key_release, this, &Map::keyRelease, Qt::DirectConnection);
  connect(impl_, &Map_impl::touch, this, &Map::touch, Qt::DirectConnection);
}

// Zero means that there is no core map, not that the map has an empty view.
int Map::width() const { return impl_->core_map() ? impl_->core_map()->width() : 0; }

int Map::height() const { return impl_->core_map() ? impl_->core_map()->height() : 0; }

// True while a view is bound, which the scene does in its constructor. Being ready is a separate
// state: a bound map that is not ready gets its overlays painted but no core frame.
bool Map::isInitialized() const { return impl_->view() != nullptr; }
bool Map::isReady() const { return impl_->is_ready(); }

void Map::refresh()
{
  // Only asks for a frame. The graphics scene queues the drawing, so nothing is painted before
  // this returns, and several calls in a row can end in one frame. Without a view the request is
  // dropped.
  if (impl_->view())
    impl_->view()->draw_requested();
}

Envelope Map::extent() const { return impl_->extent(); }
void Map::setExtent(const Geometry& geometry) { impl_->set_extent(geometry); }
Envelope Map::fullExtent() const { return impl_->full_extent(); }
void Map::setFullExtent(const Envelope& envelope) { impl_->set_full_extent(envelope); }
double Map::scale() const { return impl_->scale(); }
void Map::setScale(double scale) { impl_->set_scale(scale); }
void Map::setScale(double scale, float x, float y) { impl_->set_scale(scale, x, y); }

double Map::minScale() const
{
  // NaN stands for no core map. It compares unequal even to itself, so callers have to test with
  // std::isnan.
  return impl_->core_map() ? impl_->core_map()->minimum_scale() : std::numeric_limits<double>::quiet_NaN();
}

double Map::maxScale() const
{
  return impl_->core_map() ? impl_->core_map()->maximum_scale() : std::numeric_limits<double>::quiet_NaN();
}

void Map::setMinScale(double scale)
{
  // Without a core map the value is dropped, not kept for later, and minScale() goes on returning
  // NaN.
  if (impl_->core_map())
    impl_->core_map()->set_minimum_scale(scale);
}

void Map::setMaxScale(double scale)
{
  if (impl_->core_map())
    impl_->core_map()->set_maximum_scale(scale);
}

double Map::resolution() const { return impl_->resolution(); }
// Hands out the live list inside the private object, so edits act on the map directly and the
// pointer must not outlive it. Edit it as a ResolutionList: its append and insert hide those of
// QList without overriding them, so calls through a QList reference skip the sorting.
ResolutionList* Map::resolutionList() { return &impl_->resolutions; }
AnimationMode Map::animationMode() const { return impl_->animation_mode; }
void Map::setAnimationMode(AnimationMode mode) { impl_->animation_mode = mode; }
double Map::animationDuration() const { return impl_->animation_duration; }
void Map::setAnimationDuration(double seconds) { impl_->set_animation_duration(seconds); }
bool Map::isPanAnimationEnabled() const { return impl_->pan_animation_enabled; }
void Map::setPanAnimationEnabled(bool enabled) { impl_->pan_animation_enabled = enabled; }
bool Map::isWrapAroundEnabled() const { return impl_->wrap_around; }
void Map::setWrapAroundEnabled(bool enabled) { impl_->set_wrap_around(enabled); }
void Map::setWexoLogoVisible(bool visible) { impl_->set_logo_visible(visible); }
bool Map::isWexoLogoVisible() const { return impl_->is_logo_visible(); }
bool Map::isHidingNoDataTiles() const { return impl_->hiding_no_data_tiles; }
void Map::setHidingNoDataTiles(bool hide) { impl_->set_hiding_no_data_tiles(hide); }
bool Map::isZoomSnapEnabled() const { return impl_->zoom_snap; }
void Map::setZoomSnapEnabled(bool enabled) { impl_->zoom_snap = enabled; }

// With no point given, the centre of the extent at the time of the call is used; zoomToResolution
// and zoomToScale do the same.
void Map::zoom(double factor) { impl_->zoom(factor, extent().center()); }
void Map::zoom(double factor, const Point& point) { impl_->zoom(factor, point); }
void Map::zoomTo(const Geometry& geometry) { impl_->zoom_to(geometry); }
void Map::zoomToResolution(double resolution) { impl_->zoom_to_resolution(resolution, extent().center()); }
void Map::zoomToResolution(double resolution, const Point& point) { impl_->zoom_to_resolution(resolution, point); }
void Map::zoomToScale(double scale) { impl_->zoom_to_scale(scale, extent().center()); }
void Map::zoomToScale(double scale, const Point& point) { impl_->zoom_to_scale(scale, point); }
void Map::panTo(const Geometry& geometry) { impl_->pan_to(geometry); }
double Map::rotation() const { return impl_->rotation(); }
void Map::setRotation(double degrees) { impl_->set_rotation(degrees); }
void Map::setRotation(double degrees, float x, float y) { impl_->set_rotation(degrees, x, y); }

MouseWheelZoomDirection Map::mouseWheelZoomDirection() const { return impl_->wheel_zoom_direction; }
void Map::setMouseWheelZoomDirection(MouseWheelZoomDirection direction) { impl_->wheel_zoom_direction = direction; }
bool Map::zoomByPinchingEnabled() const { return impl_->zoom_by_pinching; }
// Stores the flag as given, so passing false turns pinch zooming off.
void Map::enableZoomByPinching(bool enabled) { impl_->zoom_by_pinching = enabled; }
bool Map::isRotationByPinchingEnabled() const { return impl_->rotation_by_pinching; }
void Map::setRotationByPinchingEnabled(bool enabled) { impl_->rotation_by_pinching = enabled; }
bool Map::isPanToleranceEnabled() const { return impl_->pan_tolerance_enabled; }
void Map::setPanToleranceEnabled(bool enabled) { impl_->pan_tolerance_enabled = enabled; }
int Map::panTolerance() const { return impl_->pan_tolerance; }
// Independent of the enabled flag: setting a distance does not switch the tolerance on, and
// switching it off keeps the number.
void Map::setPanTolerance(int pixels) { impl_->pan_tolerance = pixels; }
bool Map::isKeyboardEnabled() const { return impl_->keyboard_enabled; }
void Map::setKeyboardEnabled(bool enabled) { impl_->keyboard_enabled = enabled; }
bool Map::magnifierOnPressAndHoldEnabled() const { return impl_->magnifier_on_press_and_hold; }
void Map::enableMagnifierOnPressAndHold(bool enabled) { impl_->magnifier_on_press_and_hold = enabled; }
bool Map::mapPanningByMagnifierEnabled() const { return impl_->map_panning_by_magnifier; }
void Map::enableMapPanningByMagnifier(bool enabled) { impl_->map_panning_by_magnifier = enabled; }

Point Map::toMapPoint(int x, int y) const { return impl_->to_map_point(x, y); }
Point Map::toScreenPoint(const Point& point) const { return impl_->to_screen_point(point); }
QVariantList Map::placedLabels() const { return impl_->placed_labels(); }
SpatialReference Map::spatialReference() const { return impl_->spatial_reference(); }
void Map::setSpatialReference(const SpatialReference& sr) { impl_->set_spatial_reference(sr); }

QString Map::mapUnits() const
{
  // The local keeps the spatial reference alive while the unit pointer taken from it is in use.
  const SpatialReference sr = spatialReference();
  Unit* unit = sr.unit();
  // A reference without a unit gives a null string, which also tests as empty.
  return unit ? unit->displayName() : QString();
}

PositionDisplay* Map::positionDisplay() { return impl_->position_display(); }
Grid* Map::grid() { return impl_->grid(); }
TimeExtent* Map::timeInterval() const { return impl_->time_interval(); }
void Map::setTimeInterval(TimeExtent* interval) { impl_->set_time_interval(interval); }

} // namespace Gavlin
