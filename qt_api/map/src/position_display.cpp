// The public position display forwards to its implementation and relays
// its signals.
#include "qt_api/position_display.h"

#include "position_display_impl.h"

namespace Gavlin {

PositionDisplay::PositionDisplay(QObject* parent) : PositionDisplay(new Position_display_impl(), parent) {}

PositionDisplay::PositionDisplay(Position_display_impl* impl, QObject* parent)
    : Object(parent), impl_(impl ? impl : new Position_display_impl())
{
  impl_->setParent(this);
  initConnections();
}

PositionDisplay::PositionDisplay(QGeoPositionInfoSource* source, QObject* parent)
    : PositionDisplay(new Position_display_impl(source, nullptr), parent)
{
}

PositionDisplay::~PositionDisplay() = default;

// Only connects, unlike most classes: a second call doubles the relays.
void PositionDisplay::initConnections()
{
  connect(impl_, &Position_display_impl::position_source_changed, this, &PositionDisplay::positionSourceChanged);
  connect(impl_, &Position_display_impl::compass_sensor_changed, this, &PositionDisplay::compassSensorChanged);
  connect(impl_, &Position_display_impl::position_display_error, this, &PositionDisplay::positionDisplayError);
  connect(impl_, &Position_display_impl::mode_changed, this, &PositionDisplay::modeChanged);
}

QGeoPositionInfoSource* PositionDisplay::positionSource() const { return impl_->position_source(); }
void PositionDisplay::setPositionSource(QGeoPositionInfoSource* source) { impl_->set_position_source(source); }
QCompass* PositionDisplay::compass() const { return impl_->compass(); }
void PositionDisplay::setCompass(QCompass* compass) { impl_->set_compass(compass); }

AutoPanMode PositionDisplay::mode() const { return impl_->mode(); }
void PositionDisplay::setMode(AutoPanMode mode) { impl_->set_mode(mode); }
float PositionDisplay::zoomScale() const { return impl_->zoom_scale; }
void PositionDisplay::setZoomScale(float scale) { impl_->zoom_scale = scale; }
float PositionDisplay::opacity() const { return impl_->opacity(); }
void PositionDisplay::setOpacity(float opacity) { impl_->set_opacity(opacity); }
float PositionDisplay::wanderExtentFactor() const { return impl_->wander_extent_factor(); }
void PositionDisplay::setWanderExtentFactor(float factor) { impl_->set_wander_extent_factor(factor); }
float PositionDisplay::navigationPointHeightFactor() const { return impl_->navigation_point_height_factor(); }
void PositionDisplay::setNavigationPointHeightFactor(float factor)
{
  impl_->set_navigation_point_height_factor(factor);
}
bool PositionDisplay::showAccuracy() const { return impl_->show_accuracy(); }
void PositionDisplay::setShowAccuracy(bool show) { impl_->set_show_accuracy(show); }
bool PositionDisplay::showPing() const { return impl_->show_ping(); }
void PositionDisplay::setShowPing(bool show) { impl_->set_show_ping(show); }
bool PositionDisplay::showPosition() const { return impl_->show_position(); }
void PositionDisplay::setShowPosition(bool show) { impl_->set_show_position(show); }

MarkerSymbol PositionDisplay::courseSymbol() const { return impl_->course_symbol(); }
void PositionDisplay::setCourseSymbol(const MarkerSymbol& symbol) { impl_->set_course_symbol(symbol); }
MarkerSymbol PositionDisplay::defaultSymbol() const { return impl_->default_symbol(); }
void PositionDisplay::setDefaultSymbol(const MarkerSymbol& symbol) { impl_->set_default_symbol(symbol); }
MarkerSymbol PositionDisplay::headingSymbol() const { return impl_->heading_symbol(); }
void PositionDisplay::setHeadingSymbol(const MarkerSymbol& symbol) { impl_->set_heading_symbol(symbol); }
MarkerSymbol PositionDisplay::pingSymbol() const { return impl_->ping_symbol(); }
void PositionDisplay::setPingSymbol(const MarkerSymbol& symbol) { impl_->set_ping_symbol(symbol); }
FillSymbol PositionDisplay::accuracySymbol() const { return impl_->accuracy_symbol(); }
void PositionDisplay::setAccuracySymbol(const FillSymbol& symbol) { impl_->set_accuracy_symbol(symbol); }

} // namespace Gavlin
