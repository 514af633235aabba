// The GPS layer's behaviour: connecting on first use, start and stop, the
// worker's loop over the driver's messages, and the drawing of statuses
// and positions on the application's thread. Every bridge call throws on
// failure; each is caught where it is made and becomes a fixed error text.
#include "gps_layer_impl.h"

#include <QSet>

#include <cmath>
#include <utility>

#include "map_renderer/location_display.h"
#include "qt_api/envelope.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/gps_geo_coordinate.h"
#include "qt_api/internal/resource_image_loader.h"
#include "qt_api/polyline.h"
#include "qt_api/symbols/picture_marker_symbol.h"
#include "qt_api/symbols/simple_symbols.h"

namespace Gavlin {

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Core_mode = mr::Location_display::Auto_pan_mode;

// Pi divided by 180. Dividing an angle in radians by it gives degrees: 1.5708 / 0.0174533 is about
// 90.
constexpr double radians_per_degree = 0.017453292519943295;
// Statute miles per hour to kilometres per hour.
constexpr double metres_per_mile = 1609.33;

const QString start_failed = QStringLiteral("Error: Failed to start GPS driver.");
const QString stop_failed = QStringLiteral("Error: Failed to stop GPS driver.");
const QString get_timeout_failed = QStringLiteral("Error: Failed to get the timeout for the driver.");
const QString set_timeout_failed = QStringLiteral("Error: Failed to set the timeout for the driver.");
const QString status_failed = QStringLiteral("Error: Failed to get updated status from the GPS driver.");
const QString satellites_failed = QStringLiteral("Error: Failed to get location satellites.");

// The image is shown at 72 percent of its own size, so one 50 wide becomes 36. North alignment
// ties its angle to the map's north instead of the screen, which suits the course set on it for
// each position.
MarkerSymbol default_location_symbol()
{
  PictureMarkerSymbol picture(
      load_resource_image(QStringLiteral("sdk_gps_navigation"), QStringLiteral("png"), QStringLiteral("gps"), true));
  picture.setAlignment(MarkerAngleAlignment::North);
  picture.setWidth(picture.width() * 0.72f);
  picture.setHeight(picture.height() * 0.72f);
  return picture;
}

TextSymbol default_status_symbol()
{
  // The text is empty here because on_status_changed fills it in for each status. The offset keeps
  // the words clear of the position they are anchored to.
  TextSymbol text(Qt::red, 10.0f, QString());
  text.setOffset(16.0f, 16.0f);
  return text;
}

Core_mode core_mode_of(GpsMode mode)
{
  switch (mode) {
  case GpsModeManual:
    return Core_mode::auto_pan_off;
  case GpsModeNavigation:
    return Core_mode::auto_pan_navigation;
  default:
    return Core_mode::auto_pan_default;
  }
}

// Not an exact inverse of core_mode_of: a core mode other than off and default reads as
// navigation.
GpsMode gps_mode_of(Core_mode mode)
{
  switch (mode) {
  case Core_mode::auto_pan_off:
    return GpsModeManual;
  case Core_mode::auto_pan_default:
    return GpsModeAutoFocus;
  default:
    return GpsModeNavigation;
  }
}

// Timeout and Parse_Failure count as started, because the driver was started and can still be
// stopped. For these start() does nothing, while stop() acts; for the remaining statuses it is the
// other way round.
bool is_started(GpsStatus status)
{
  return status == GpsStatus::Running || status == GpsStatus::Timeout || status == GpsStatus::Parse_Failure;
}

// Whole degrees of an angle in radians.
int whole_degrees(double radians) { return static_cast<int>(std::lround(radians / radians_per_degree)); }

} // namespace

Gps_layer_impl::Gps_layer_impl(QObject* parent)
    : Graphics_layer_impl(true, RenderingModeDynamic, parent), location_symbol(default_location_symbol()),
      status_symbol(default_status_symbol()),
      track_point_symbol(SimpleMarkerSymbol(Qt::green, 10, SimpleMarkerSymbolStyle::Circle)),
      trail_symbol(SimpleLineSymbol(Qt::red, 2.0f, SimpleLineSymbolStyle::Solid))
{
  // The worker emits these two signals, but this object is the receiver, so Qt queues the calls to
  // the layer's own thread. This keeps the graphics work off the worker.
  connect(this, &Gps_layer_impl::gps_status_changed_internal, this, &Gps_layer_impl::on_status_changed);
  connect(this, &Gps_layer_impl::gps_position_changed_internal, this, &Gps_layer_impl::on_position_changed);
  start_message_loop();
}

Gps_layer_impl::~Gps_layer_impl() { disconnect_gps(); }

GpsStatus Gps_layer_impl::status_of_driver_code(int code)
{
  switch (code) {
  case Wexogps::GPS_STATUS_OK:
    return GpsStatus::Running;
  case Wexogps::GPS_STATUS_TIMEOUT:
    return GpsStatus::Timeout;
  case Wexogps::GPS_STATUS_NOT_STARTED:
    return GpsStatus::Not_Connected;
  case Wexogps::GPS_STATUS_NO_DATA:
    return GpsStatus::Parse_Failure;
  case Wexogps::GPS_STATUS_PARSE_ERROR:
    return GpsStatus::Critical_Failure;
  default:
    return GpsStatus::Invalid;
  }
}

QString Gps_layer_impl::status_text(GpsStatus status)
{
  switch (status) {
  case GpsStatus::Critical_Failure:
    return QStringLiteral("Critical_Failure");
  case GpsStatus::Parse_Failure:
    return QStringLiteral("Parse_Failure");
  case GpsStatus::Not_Connected:
    return QStringLiteral("Not_Connected");
  case GpsStatus::Timeout:
    return QStringLiteral("Timeout");
  case GpsStatus::Running:
    return QStringLiteral("Running");
  case GpsStatus::Stopped:
    return QStringLiteral("Stopped");
  default:
    return QStringLiteral("Invalid");
  }
}

GpsStatus Gps_layer_impl::gps_status() const
{
  std::lock_guard<std::mutex> lock(status_mutex_);
  return status_;
}

// The emit comes after the block on purpose. A slot that is called directly may ask for
// gps_status(), which takes the same non-recursive mutex and would block if it were still held.
void Gps_layer_impl::set_status(GpsStatus status, bool notify)
{
  {
    std::lock_guard<std::mutex> lock(status_mutex_);
    status_ = status;
  }
  if (notify)
    emit gps_status_changed(status);
}

// Must be called before driver_mutex_ is taken: create_driver() joins the worker, which may be
// waiting for that mutex, and replace_driver() locks it itself. Once the status has left
// Not_Connected, later calls return at once.
void Gps_layer_impl::connect_on_first_use()
{
  if (gps_status() != GpsStatus::Not_Connected)
    return;
  create_driver();
  set_status(GpsStatus::Stopped, true);
}

void Gps_layer_impl::start()
{
  connect_on_first_use();
  if (is_started(gps_status()))
    return;
  // Success sets no status here. Running is announced when the driver reports a change and the
  // worker reads its code, so gps_status() can still say Stopped right after start() returns.
  std::lock_guard<std::mutex> lock(driver_mutex_);
  try {
    StartGPSDriver(driver_);
  } catch (...) {
    emit gps_layer_error(start_failed);
  }
}

void Gps_layer_impl::stop()
{
  if (!is_started(gps_status()))
    return;
  {
    std::lock_guard<std::mutex> lock(driver_mutex_);
    try {
      StopGPSDriver(driver_);
    } catch (...) {
      emit gps_layer_error(stop_failed);
      set_status(GpsStatus::Invalid, true);
      return;
    }
  }
  // Reached only when the driver accepted the stop; a refusal has already set Invalid and
  // returned. The driver lock is released by now.
  set_status(GpsStatus::Stopped, true);
}

void Gps_layer_impl::disconnect_gps()
{
  // The order matters. The worker goes first, since it takes driver_mutex_ for each read and
  // joining it under that lock could wait for ever. Then the driver is stopped, the messages it
  // may still have posted are dropped because nobody takes them any more, and the driver is
  // deleted last.
  stop_message_loop();
  bool has_driver = false;
  {
    std::lock_guard<std::mutex> lock(driver_mutex_);
    has_driver = driver_ != nullptr;
  }
  // Without a driver there is nothing to stop (a second disconnect, or the
  // destructor after one, would only report a failed stop). Not virtual
  // here: the destructor runs it once the derived parts are gone.
  if (has_driver)
    Gps_layer_impl::stop();
  // The worker has been joined, so no quit message is needed this time.
  queue_.clear(false);
  std::lock_guard<std::mutex> lock(driver_mutex_);
  if (driver_) {
    DeleteGPSDriver(driver_);
    driver_ = nullptr;
  }
}

// When the driver cannot be asked, the error is emitted and the last known value is returned.
int Gps_layer_impl::timeout()
{
  connect_on_first_use();
  std::lock_guard<std::mutex> lock(driver_mutex_);
  try {
    timeout_ = GetGPSDriverTimeout(driver_);
  } catch (...) {
    emit gps_layer_error(get_timeout_failed);
  }
  return timeout_;
}

void Gps_layer_impl::set_timeout(int milliseconds)
{
  connect_on_first_use();
  std::lock_guard<std::mutex> lock(driver_mutex_);
  try {
    SetGPSDriverTimeout(driver_, milliseconds);
    // Only a value the driver took: a refused one would make timeout()
    // answer a time-out the driver does not apply.
    timeout_ = milliseconds;
  } catch (...) {
    emit gps_layer_error(set_timeout_failed);
  }
}

void Gps_layer_impl::start_message_loop()
{
  // Assigning to a std::thread that is still joinable ends the program, so a running worker is
  // joined first. Calling this twice therefore restarts the loop instead of running two.
  stop_message_loop();
  worker_ = std::thread([this] { process_messages_(); });
}

void Gps_layer_impl::stop_message_loop()
{
  if (!worker_.joinable())
    return;
  // The loop returns only on a quit message, so the worker has to be woken before the join. After
  // the join the thread is no longer joinable, and a repeated call returns at the first test.
  queue_.clear(true);
  worker_.join();
}

// The caller must have stopped the worker before this takes the lock. The old driver is deleted
// before the new one is made, so a failing make() leaves the layer with no driver, and driver_
// stays null.
bool Gps_layer_impl::replace_driver(const std::function<CGPSDriverWrp*()>& make)
{
  std::lock_guard<std::mutex> lock(driver_mutex_);
  if (driver_) {
    DeleteGPSDriver(driver_);
    driver_ = nullptr;
  }
  try {
    driver_ = make();
  } catch (...) {
    return false;
  }
  return true;
}

// The driver's callbacks only queue a message. Several driver calls are made with driver_mutex_
// held, so a callback that took the lock itself could block against the very call that caused it.
void Gps_layer_impl::onStatusChanged()
{
  Gps_message message;
  message.kind = Gps_message::status_changed;
  queue_.post(std::move(message));
}

void Gps_layer_impl::onDataUpdated(int changedMask)
{
  Gps_message message;
  message.kind = Gps_message::data_updated;
  message.changed_mask = changedMask;
  queue_.post(std::move(message));
}

void Gps_layer_impl::onNMEASentence(const char* sentence)
{
  Gps_message message;
  message.kind = Gps_message::nmea_sentence;
  // The text is copied into the message, so the worker does not depend on the driver's buffer
  // after the callback has returned.
  message.sentence = QString::fromLatin1(sentence);
  queue_.post(std::move(message));
}

void Gps_layer_impl::process_messages_()
{
  for (;;) {
    Gps_message message = queue_.take();
    switch (message.kind) {
    case Gps_message::status_changed: {
      GpsStatus status = GpsStatus::Invalid;
      try {
        // The guard lives inside the try block, so the lock is already released when the signals
        // below are emitted, on failure as well.
        std::lock_guard<std::mutex> lock(driver_mutex_);
        status = status_of_driver_code(GetGPSDriverStatus(driver_));
      } catch (...) {
        emit gps_layer_error(status_failed);
        set_status(GpsStatus::Invalid, true);
        break;
      }
      set_status(status, true);
      // The status is read again rather than passed on, so the drawing follows a change that
      // another thread, for example through stop(), made in the meantime.
      emit gps_status_changed_internal(gps_status());
      break;
    }
    case Gps_message::data_updated:
      if (message.changed_mask != 0)
        process_data_update_(message.changed_mask);
      break;
    case Gps_message::nmea_sentence:
      emit gps_nmea_sentence_received(message.sentence);
      break;
    case Gps_message::quit:
      return;
    default:
      break;
    }
  }
}

// Satellites are handled first and the position after them, because the position carries the list
// of satellites used. If the satellites cannot be read, the whole update ends with an error and no
// position is published for this message.
void Gps_layer_impl::process_data_update_(int changed_mask)
{
  QList<int> used_in_fix;
  if (changed_mask & Wexogps::GPS_CHANGED_SATELLITES) {
    QMap<int, Satellite> satellites;
    QList<int> in_view;
    if (!read_satellites_(satellites, in_view)) {
      emit gps_layer_error(satellites_failed);
      return;
    }
    emit gps_satellites_in_view_changed(satellites);
    int count = 0;
    int* ids = nullptr;
    try {
      std::lock_guard<std::mutex> lock(driver_mutex_);
      ids = GetGPSDriverSatellitesIDs(driver_, &count);
    } catch (...) {
      emit gps_layer_error(satellites_failed);
      return;
    }
    // A null array with a count of 0 means that no satellite is used, which is not an error. Null
    // with any other count is a failed read.
    if (!ids && count != 0) {
      emit gps_layer_error(satellites_failed);
      return;
    }
    if (ids) {
      // Keeps the satellites in view that the driver also names as used, in the order of in_view.
      // With 3, 7 and 12 in view and 12, 3 and 40 used, the result is 3 and 12; 40 is dropped
      // because it is not in view.
      QSet<int> used;
      for (int i = 0; i < count; ++i)
        used.insert(ids[i]);
      FreeGPSSatellitesIDs(ids);
      for (int id : in_view)
        if (used.contains(id))
          used_in_fix.append(id);
    }
  }
  // An equality test, not a bit test: an update of satellites alone ends here, while one that also
  // carries another change goes on to read the location.
  if (changed_mask == Wexogps::GPS_CHANGED_SATELLITES)
    return;
  GpsGeoCoordinate coordinate;
  QDateTime date_time;
  read_location_(coordinate, date_time);
  // The mask travels with the coordinate, because on_position_changed uses it to decide whether
  // the position moved at all.
  coordinate.setPositionChangeType(changed_mask);
  coordinate.setSatellitesUsedInFix(used_in_fix);
  // The public signal is not emitted here but by on_position_changed, after the layer has drawn
  // the position on its own thread.
  emit gps_position_changed_internal(GeoPosition(coordinate, date_time));
}

void Gps_layer_impl::read_location_(GpsGeoCoordinate& coordinate, QDateTime& date_time)
{
  Wexogps::GPSLocationInfo info{};
  try {
    std::lock_guard<std::mutex> lock(driver_mutex_);
    if (!GetGPSDriverLocation(driver_, &info))
      return;
  } catch (...) {
    return;
  }
  // Each bit tells whether its field was filled. A field without its bit is skipped and the
  // coordinate keeps its default there, so a missing value is not mistaken for a measured 0.
  const int valid = info.validFields;
  if (valid & Wexogps::GPS_VALID_Y)
    coordinate.setLatitude(info.y);
  if (valid & Wexogps::GPS_VALID_X)
    coordinate.setLongitude(info.x);
  if (valid & Wexogps::GPS_VALID_ALTITUDE)
    coordinate.setAltitude(info.altitude);
  if (valid & Wexogps::GPS_VALID_GEOID_HEIGHT)
    coordinate.setGeoidHeight(info.geoidHeight);
  // The library gives courses in radians and speeds in statute miles per
  // hour; the public values are degrees and kilometres per hour.
  if (valid & Wexogps::GPS_VALID_COURSE)
    coordinate.setCourse(info.course / radians_per_degree);
  if (valid & Wexogps::GPS_VALID_MAGNETIC_COURSE)
    coordinate.setCourseMagnetic(info.magneticCourse / radians_per_degree);
  // A speed of 60 becomes 60 * 1609.33 / 1000, about 96.56 kilometres per hour.
  if (valid & Wexogps::GPS_VALID_SPEED)
    coordinate.setSpeed(info.speed * metres_per_mile / 1000.0);
  coordinate.setFixStatus(static_cast<GPSFixStatus>(info.fixQuality));
  if (valid & Wexogps::GPS_VALID_SATELLITES_USED)
    coordinate.setFixSatelliteCount(info.satellitesUsed);
  if (valid & Wexogps::GPS_VALID_PDOP)
    coordinate.setPositionDilutionOfPrecision(info.pdop);
  if (valid & Wexogps::GPS_VALID_HDOP)
    coordinate.setHorizontalDilutionOfPrecision(info.hdop);
  if (valid & Wexogps::GPS_VALID_VDOP)
    coordinate.setVerticalDilutionOfPrecision(info.vdop);
  // Set only when the driver has both date and time; otherwise the caller's value stays. The
  // seconds pass through an unsigned 32-bit type, so counts from 2147483648 on give dates after
  // January 2038 instead of negative times.
  if (info.timeType == Wexogps::GPS_TIME_DATE_AND_TIME)
    date_time = QDateTime::fromSecsSinceEpoch(static_cast<quint32>(info.time), Qt::UTC);
}

// False means that the record could not be fetched or read to its end. The two outputs may then be
// partly filled, and the caller discards them.
bool Gps_layer_impl::read_satellites_(QMap<int, Satellite>& satellites, QList<int>& in_view)
{
  Wexogps::GPSSatellitesState* state = nullptr;
  try {
    std::lock_guard<std::mutex> lock(driver_mutex_);
    if (!driver_)
      return false;
    // The lock covers only the fetch. The record is walked without it and belongs to this method
    // from here on, so every later path must reach the call that frees it.
    state = GetGPSDriverSatellitesState(driver_);
  } catch (...) {
    return false;
  }
  if (!state)
    return false;
  bool read = true;
  try {
    const int count = GetSatelliteCount(state);
    const int glonass_count = GetGlonassSatelliteCount(state);
    // Adds one satellite to both outputs. The angles arrive in radians and are rounded to whole
    // degrees, so 0.7854 becomes 45. The map holds one entry per id and a later record with the
    // same id replaces the earlier one, while in_view lists both.
    const auto take = [&](const Wexogps::SGPSSatellite& record, SatelliteSystem system) {
      in_view.append(record.id);
      satellites.insert(record.id, Satellite(record.id, whole_degrees(record.elevation), whole_degrees(record.azimuth),
                                             record.snr, system));
    };
    // This list mixes two systems, told apart by number: ids 1 to 32 are Gpg and others Sbas, so
    // 32 gives Gpg and 33 gives Sbas. A record that cannot be read is skipped.
    for (int i = 0; i < count; ++i) {
      Wexogps::SGPSSatellite record{};
      if (GetSatellite(state, i, &record))
        take(record, record.id >= 1 && record.id <= 32 ? SatelliteSystem::Gpg : SatelliteSystem::Sbas);
    }
    for (int i = 0; i < glonass_count; ++i) {
      Wexogps::SGPSSatellite record{};
      if (GetGlonassSatellite(state, i, &record))
        take(record, SatelliteSystem::Glonass);
    }
  } catch (...) {
    read = false;
  }
  try {
    FreeGPSSatellitesState(state);
  } catch (...) {
    // Freeing a record the bridge made cannot fail in a way the layer could mend.
    (void)0;
  }
  return read;
}

// The display comes from the map, so it cannot be bound before the layer has a host. Until then
// the settings are kept in this object's fields, and the methods that need the display try again
// on each call.
bool Gps_layer_impl::bind_location_display_()
{
  if (location_display_)
    return true;
  const Layer_map_host* host = map_host();
  if (!host)
    return false;
  auto display = host->host_location_display();
  if (!display)
    return false;
  // Stored before set_mode() runs, because set_mode() calls this method again. It now returns at
  // the first test; otherwise the two would call each other without end. The calls that follow
  // hand over the settings collected so far.
  location_display_ = std::move(display);
  set_mode(mode_);
  location_display_->set_wander_extent_factor(auto_focus_boundary_);
  location_display_->set_navigation_point_height_factor(navigation_point_height_factor_);
  location_display_->set_shows_ping(show_ping_);
  return true;
}

// Once bound, the display is the authority. It is asked each time, so a mode changed on the
// display itself is seen here.
GpsMode Gps_layer_impl::mode()
{
  return bind_location_display_() ? gps_mode_of(location_display_->auto_pan_mode()) : mode_;
}

void Gps_layer_impl::set_mode(GpsMode mode)
{
  if (!bind_location_display_()) {
    mode_ = mode;
    return;
  }
  if (mode != GpsModeManual && mode != GpsModeAutoFocus && mode != GpsModeNavigation)
    return;
  // Leaving navigation turns the map back to rotation 0. A change between manual and auto focus
  // leaves the rotation alone. The old mode has to be read before the new one is set below.
  if (location_display_->auto_pan_mode() == Core_mode::auto_pan_navigation && mode != GpsModeNavigation) {
    if (Layer_map_host* host = map_host())
      host->host_set_rotation(0.0);
  }
  location_display_->set_auto_pan_mode(core_mode_of(mode));
}

float Gps_layer_impl::auto_focus_boundary()
{
  return bind_location_display_() ? location_display_->wander_extent_factor() : auto_focus_boundary_;
}

void Gps_layer_impl::set_auto_focus_boundary(float boundary)
{
  if (bind_location_display_())
    location_display_->set_wander_extent_factor(boundary);
  else
    auto_focus_boundary_ = boundary;
}

float Gps_layer_impl::navigation_point_height_factor()
{
  return bind_location_display_() ? location_display_->navigation_point_height_factor()
                                  : navigation_point_height_factor_;
}

void Gps_layer_impl::set_navigation_point_height_factor(float factor)
{
  if (bind_location_display_())
    location_display_->set_navigation_point_height_factor(factor);
  else
    navigation_point_height_factor_ = factor;
}

void Gps_layer_impl::set_manual_control()
{
  set_mode(GpsModeManual);
  show_status = false;
  show_track_points = false;
  show_trail = false;
  show_location_symbol = false;
  // Kept in the field as well, so that a display bound later is also told not to show the ping.
  show_ping_ = false;
  if (location_display_)
    location_display_->set_shows_ping(false);
}

void Gps_layer_impl::set_maximum_track_points(int count)
{
  // A negative count is raised to 0 because trim_ converts it to an unsigned size, where -1 would
  // become a huge limit. Lowering the limit trims at once: going from 10 to 3 removes the 7 oldest
  // track points, and likewise the 7 oldest trail pieces.
  maximum_track_points_ = count < 0 ? 0 : count;
  trim_(track_point_ids_);
  trim_(trail_ids_);
}

qint64 Gps_layer_impl::add_(const Geometry& geometry, const Symbol& symbol)
{
  auto* graphic = new Graphic(geometry, symbol, this);
  // An id of -1 means that the layer did not take the graphic, so it is deleted here. The caller
  // gets the -1 and can pass it to remove_ or keep_, which ignore it.
  const qint64 id = add_graphic(graphic);
  if (id == -1)
    delete graphic;
  return id;
}

// The id is taken by reference and reset to -1, so removing the same graphic twice does nothing
// the second time.
void Gps_layer_impl::remove_(qint64& id)
{
  if (id == -1)
    return;
  remove_graphic(id, true);
  id = -1;
}

// Failed adds are left out, so the limit counts only graphics that exist. With a limit of 0 the
// graphic just added is removed again by the trim.
void Gps_layer_impl::keep_(std::deque<qint64>& ids, qint64 id)
{
  if (id == -1)
    return;
  ids.push_back(id);
  trim_(ids);
}

void Gps_layer_impl::trim_(std::deque<qint64>& ids)
{
  while (ids.size() > static_cast<std::size_t>(maximum_track_points_)) {
    remove_graphic(ids.front(), true);
    ids.pop_front();
  }
}

void Gps_layer_impl::on_status_changed(const GpsStatus& new_status)
{
  if (!show_status)
    return;
  const Layer_map_host* host = map_host();
  if (!host)
    return;
  // The old text goes first, also when the new status is Running, which is shown by having no text
  // at all.
  remove_(status_graphic_id_);
  if (new_status == GpsStatus::Running)
    return;
  status_symbol.setText(status_text(new_status));
  // Before the first position there is no place to tie the text to, so it goes to the centre of
  // the visible extent.
  const Point anchor = current_point_.isEmpty() ? host->host_extent().center() : current_point_;
  status_graphic_id_ = add_(anchor, status_symbol);
}

void Gps_layer_impl::create_core_layer()
{
  Graphics_layer_impl::create_core_layer();
  // Makes the next position read the map's spatial reference again, since a new core layer may
  // belong to a map with another one.
  map_reference_stale_ = true;
}

// Call only after bind_location_display_() has succeeded, because the display is used here without
// a test. Positions arrive in gps_spatial_reference_, and this keeps the projection into the map's
// reference up to date without rebuilding it for each position.
void Gps_layer_impl::follow_map_reference_(Layer_map_host& host)
{
  if (&host != ready_host_) {
    // The old host's ready signal is disconnected first, so that a map the layer has left can no
    // longer mark the reference as stale.
    QObject::disconnect(map_ready_connection_);
    map_ready_connection_ = host.host_on_ready(this, [this] { map_reference_stale_ = true; });
    ready_host_ = &host;
    map_reference_stale_ = true;
  }
  // Tests and clears the flag in one step before the reference is read. If the map becomes ready
  // again during the reading, the flag is set anew and the next position repeats the work.
  if (!map_reference_stale_.exchange(false))
    return;
  map_spatial_reference_ = host.host_spatial_reference();
  needs_projection_ = map_spatial_reference_ != gps_spatial_reference_;
  projection_ =
      needs_projection_ ? Point_projection(gps_spatial_reference_, map_spatial_reference_) : Point_projection();
  location_display_->set_locations_spatial_reference(to_core_reference(map_spatial_reference_));
  // The next trail piece starts at this point and is built in the map's reference, so both of its
  // ends must use that one.
  if (!previous_point_.isEmpty() && previous_point_.spatialReference() != map_spatial_reference_)
    previous_point_ = Point(GeometryEngine::project(previous_point_, map_spatial_reference_));
}

void Gps_layer_impl::on_position_changed(const GeoPosition& new_position)
{
  std::lock_guard<std::mutex> lock(position_mutex_);
  Layer_map_host* host = map_host();
  if (!host)
    return;
  const GpsGeoCoordinate location = new_position.location();
  if (!GpsGeoCoordinate::hasPositionChanged(static_cast<PositionChangeType>(location.positionChangeType())))
    return;
  // Without a display nothing is drawn, but listeners still receive the position.
  if (!bind_location_display_()) {
    emit gps_position_changed(new_position);
    return;
  }
  follow_map_reference_(*host);
  // A point takes x first, so longitude comes before latitude.
  const Point point(location.longitude(), location.latitude(), gps_spatial_reference_);
  current_point_ = needs_projection_ ? projection_.project(point) : point;
  if (current_point_.isEmpty())
    return;

  // The magnetic course is preferred, and a value of 0 or NaN counts as not given. With magnetic 0
  // and course 87.5 the result is 87.5; with magnetic 12 it is 12.
  double course = location.courseMagnetic();
  if (course == 0.0 || std::isnan(course))
    course = location.course();
  mr::Location_display::Location core_location;
  core_location.x = current_point_.x();
  core_location.y = current_point_.y();
  core_location.accuracy = location.horizontalAccuracy();
  core_location.course = course;
  core_location.speed = location.speed();
  location_display_->update_location(core_location);
  location_display_->update_heading(course);

  // Applies to the first drawn position only, while no previous point exists. The host's animation
  // mode is set to 0 for the zoom and restored afterwards; in manual mode the map is left where it
  // is.
  if (previous_point_.isEmpty() && mode() != GpsModeManual) {
    const int animation = host->host_animation_mode();
    host->host_set_animation_mode(0);
    host->host_zoom_to(current_point_);
    host->host_set_animation_mode(animation);
  }
  remove_(location_graphic_id_);
  // The first position has nothing behind it. After positions A, B and C the trail has the pieces
  // A to B and B to C, the track points are A and B, and the location symbol stands at C.
  if (!previous_point_.isEmpty()) {
    if (show_trail) {
      Polyline trail(map_spatial_reference_);
      trail.startPath(previous_point_);
      trail.lineTo(current_point_);
      keep_(trail_ids_, add_(trail, trail_symbol));
    }
    if (show_track_points)
      keep_(track_point_ids_, add_(previous_point_, track_point_symbol));
  }
  if (show_location_symbol) {
    // Without a usable course the symbol keeps its last angle.
    if (!std::isnan(course))
      location_symbol.setAngle(static_cast<float>(course));
    location_graphic_id_ = add_(current_point_, location_symbol);
  }
  // Updated only after the trail and the track point have used the old value. The public signal
  // comes last, when the layer's graphics already show the new position.
  previous_point_ = current_point_;
  emit gps_position_changed(new_position);
}

} // namespace Gavlin
