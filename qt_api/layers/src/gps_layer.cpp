// The public GPS layer forwards every operation to its implementation and
// re-emits the implementation's signals under the public names.
#include "qt_api/gps_layer.h"

#include "gps_layer_impl.h"

namespace Gavlin {

// Connects nothing by itself. The constructor of a concrete layer calls initConnections()
// afterwards, as FileGPSLayer does; without that call the implementation's signals do not reach
// the public ones.
GPSLayer::GPSLayer(Gps_layer_impl* impl, QObject* parent) : GraphicsLayer(impl, parent) {}

// Ends the worker and deletes the driver while the implementation still exists. The
// implementation's own destructor repeats the call, which then finds no thread to join and no
// driver.
GPSLayer::~GPSLayer() { gps_impl()->disconnect_gps(); }

Gps_layer_impl* GPSLayer::gps_impl() const { return static_cast<Gps_layer_impl*>(impl_); }

void GPSLayer::initConnections()
{
  // Some of these signals are emitted on the worker thread. Qt then queues them for this object's
  // thread and has to copy the arguments, which it can do only for registered types. The
  // registration also serves the implementation's internal status and position signals.
  qRegisterMetaType<GpsStatus>("Gavlin::GpsStatus");
  qRegisterMetaType<GeoPosition>("Gavlin::GeoPosition");
  qRegisterMetaType<QMap<int, Satellite>>("QMap<int,Gavlin::Satellite>");
  Gps_layer_impl* impl = gps_impl();
  connect(impl, &Gps_layer_impl::gps_layer_error, this, &GPSLayer::gpsLayerError);
  connect(impl, &Gps_layer_impl::gps_status_changed, this, &GPSLayer::gpsStatusChanged);
  connect(impl, &Gps_layer_impl::gps_position_changed, this, &GPSLayer::gpsPositionChanged);
  connect(impl, &Gps_layer_impl::gps_nmea_sentence_received, this, &GPSLayer::gpsNMEASentenceReceived);
  connect(impl, &Gps_layer_impl::gps_satellites_in_view_changed, this, &GPSLayer::gpsSatellitesInViewChanged);
}

void GPSLayer::start() { gps_impl()->start(); }
void GPSLayer::stop() { gps_impl()->stop(); }
void GPSLayer::disconnectGPS() { gps_impl()->disconnect_gps(); }

GpsStatus GPSLayer::GPSStatus() const { return gps_impl()->gps_status(); }
// Not const, because asking for the time-out creates the driver if that has not happened yet;
// setTimeout() and start() do the same.
int GPSLayer::timeout() { return gps_impl()->timeout(); }
void GPSLayer::setTimeout(const int& milliseconds) { gps_impl()->set_timeout(milliseconds); }

// The show flags are plain fields that the drawing code reads when a status or position arrives.
// Setting one draws nothing by itself and takes effect at the next such event.
bool GPSLayer::showStatus() const { return gps_impl()->show_status; }
void GPSLayer::setShowStatus(const bool& show) { gps_impl()->show_status = show; }
bool GPSLayer::showTrackPoints() const { return gps_impl()->show_track_points; }
void GPSLayer::setShowTrackPoints(const bool& show) { gps_impl()->show_track_points = show; }
bool GPSLayer::showTrail() const { return gps_impl()->show_trail; }
void GPSLayer::setShowTrail(const bool& show) { gps_impl()->show_trail = show; }
bool GPSLayer::showLocationSymbol() const { return gps_impl()->show_location_symbol; }
void GPSLayer::setShowLocationSymbol(const bool& show) { gps_impl()->show_location_symbol = show; }
int GPSLayer::maximumTrackPoints() const { return gps_impl()->maximum_track_points(); }
void GPSLayer::setMaximumTrackPoints(const int& count) { gps_impl()->set_maximum_track_points(count); }

// Not const, because reading the value may first bind the map's location display, which then
// answers instead of the stored setting. The same holds for mode() and
// navigationPointHeightFactor().
float GPSLayer::autoFocusBoundary() { return gps_impl()->auto_focus_boundary(); }
void GPSLayer::setAutoFocusBoundary(const float& boundary) { gps_impl()->set_auto_focus_boundary(boundary); }
GpsMode GPSLayer::mode() { return gps_impl()->mode(); }
void GPSLayer::setMode(const GpsMode& mode) { gps_impl()->set_mode(mode); }
float GPSLayer::navigationPointHeightFactor() { return gps_impl()->navigation_point_height_factor(); }
void GPSLayer::setNavigationPointHeightFactor(const float& factor)
{
  gps_impl()->set_navigation_point_height_factor(factor);
}

// Symbols are handed out by value, so changing the returned one has no effect until it is passed
// back through its setter. Later graphics are then made with it.
MarkerSymbol GPSLayer::locationSymbol() const { return gps_impl()->location_symbol; }
void GPSLayer::setLocationSymbol(const MarkerSymbol& symbol) { gps_impl()->location_symbol = symbol; }
TextSymbol GPSLayer::statusSymbol() const { return gps_impl()->status_symbol; }
void GPSLayer::setStatusSymbol(const TextSymbol& symbol) { gps_impl()->status_symbol = symbol; }
MarkerSymbol GPSLayer::trackPointSymbol() const { return gps_impl()->track_point_symbol; }
void GPSLayer::setTrackPointSymbol(const MarkerSymbol& symbol) { gps_impl()->track_point_symbol = symbol; }
LineSymbol GPSLayer::trailSymbol() const { return gps_impl()->trail_symbol; }
void GPSLayer::setTrailSymbol(const LineSymbol& symbol) { gps_impl()->trail_symbol = symbol; }

void GPSLayer::setManualControl() { gps_impl()->set_manual_control(); }

} // namespace Gavlin
