// The position layer: each accepted position replaces the location graphic
// and, from the second on, adds a trail segment and a track point.
#include "qt_api/position_layer.h"

#include <QMutexLocker>

#include "position_layer_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/polyline.h"
#include "qt_api/internal/resource_image_loader.h"

namespace Gavlin {

namespace {

// Turns position updates into graphics on the owning GraphicsLayer. The source's positionUpdated
// signal drives on_position_changed, which projects the WGS 84 point to the map's reference,
// removes the old location graphic, draws the trail back to the previous position and adds the new
// marker through add_. The private side reaches its layer as parent(), so nothing is drawn while
// that is not a GraphicsLayer. PositionLayer forwards to the symbols and switches, which the next
// position reads.
PictureMarkerSymbol gps_picture(const char* name)
{
  return PictureMarkerSymbol(
      load_resource_image(QString::fromLatin1(name), QStringLiteral("png"), QStringLiteral("gps"), true));
}

} // namespace

// Only construction without a source sets North alignment here; a source given later through
// set_position_source leaves the alignment as it is.
Position_layer_impl::Position_layer_impl(QGeoPositionInfoSource* source, QObject* parent)
    : Graphics_layer_impl(true, RenderingModeDynamic, parent), course_symbol(gps_picture("sdk_gps_navigation")),
      default_symbol(gps_picture("sdk_gps_location")),
      track_point_symbol(SimpleMarkerSymbol(Qt::green, 10, SimpleMarkerSymbolStyle::Circle)),
      trail_symbol(SimpleLineSymbol(Qt::red, 2, SimpleLineSymbolStyle::Solid)), position_source_(source)
{
  layer_type_ = LayerTypePosition;
  if (source)
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &Position_layer_impl::on_position_changed);
  else
    course_symbol.setAlignment(MarkerAngleAlignment::North);
}

void Position_layer_impl::set_position_source(QGeoPositionInfoSource* source)
{
  // Null is ignored, so a source can be replaced but not removed this way.
  if (!source)
    return;
  // Without this the old source would go on feeding the layer beside the new one. It also keeps a
  // source that is set twice down to one connection. The guarded pointer reads null once the old
  // source is deleted, and Qt has then dropped the connection itself.
  if (position_source_)
    disconnect(position_source_, &QGeoPositionInfoSource::positionUpdated, this,
               &Position_layer_impl::on_position_changed);
  position_source_ = source;
  connect(source, &QGeoPositionInfoSource::positionUpdated, this, &Position_layer_impl::on_position_changed);
  emit position_source_changed();
}

qint64 Position_layer_impl::add_(const Geometry& geometry, const Symbol& symbol)
{
  auto* layer = qobject_cast<GraphicsLayer*>(parent());
  if (!layer)
    return -1;
  auto* graphic = new Graphic(geometry, symbol, this);
  const qint64 id = layer->addGraphic(graphic);
  // A refused graphic is deleted at once; otherwise it would linger as a child of this object.
  // Callers get -1 both here and when there is no layer.
  if (id == -1)
    delete graphic;
  return id;
}

void Position_layer_impl::on_position_changed(const QGeoPositionInfo& new_position)
{
  QMutexLocker lock(&position_mutex_);
  const Layer_map_host* host = map_host();
  // An update that comes before the map is ready is dropped, not queued.
  if (!new_position.isValid() || !host || !host->host_is_ready())
    return;
  const SpatialReference map_sr = host->host_spatial_reference();
  // A point is x then y, so longitude goes first: latitude 48, longitude 11 gives (11, 48).
  const Point point(new_position.coordinate().longitude(), new_position.coordinate().latitude(),
                    position_spatial_reference_);
  // The references are compared once, at the first accepted update, and the answer is reused. A
  // map in 4326 takes points as they are; one in 102100 has each point projected.
  if (!projection_checked_) {
    needs_projection_ = !(map_sr == position_spatial_reference_);
    projection_checked_ = true;
  }
  current_position_ = needs_projection_ ? Point(GeometryEngine::project(point, map_sr)) : point;
  // Leaving before the removal below keeps the last marker on the map, and previous_position_
  // still holds the place where it stands.
  if (current_position_.isEmpty())
    return;

  auto* layer = qobject_cast<GraphicsLayer*>(parent());
  if (layer && location_graphic_id_ > 0)
    layer->removeGraphic(location_graphic_id_);
  // Empty until one position has been shown, so the first draws a marker alone. After A and B,
  // position C adds the segment B to C and a track point at B; C itself carries only the location
  // marker.
  if (!previous_position_.isEmpty()) {
    if (show_trail) {
      Polyline trail(map_sr);
      trail.startPath(previous_position_);
      trail.lineTo(current_position_);
      add_(trail, trail_symbol);
    }
    if (show_track_points)
      add_(previous_position_, track_point_symbol);
  }
  Symbol symbol = default_symbol;
  // Direction is used only while moving: a speed of 0, or a missing speed or direction, keeps the
  // default symbol.
  if (show_course_symbol && new_position.hasAttribute(QGeoPositionInfo::GroundSpeed) &&
      new_position.attribute(QGeoPositionInfo::GroundSpeed) > 0 &&
      new_position.hasAttribute(QGeoPositionInfo::Direction)) {
    // The angle is set before the copy so that the copy carries it. It also stays in
    // course_symbol, where courseSymbol() shows the last heading used.
    course_symbol.setAngle(new_position.attribute(QGeoPositionInfo::Direction));
    symbol = course_symbol;
  }
  location_graphic_id_ = static_cast<int>(add_(current_position_, symbol));
  previous_position_ = current_position_;
}

PositionLayer::PositionLayer(QObject* parent) : PositionLayer(new Position_layer_impl(), parent) {}

PositionLayer::PositionLayer(QGeoPositionInfoSource* source, QObject* parent)
    : PositionLayer(new Position_layer_impl(source, nullptr), parent)
{
}

PositionLayer::PositionLayer(Position_layer_impl* impl, QObject* parent) : GraphicsLayer(impl, parent)
{
  initConnections();
}

// The cast holds because the constructors here hand the base a Position_layer_impl; a new
// constructor must do the same.
Position_layer_impl* PositionLayer::position_impl() const { return static_cast<Position_layer_impl*>(impl_); }

void PositionLayer::initConnections()
{
  // Disconnecting first lets this run again without positionSourceChanged being emitted twice for
  // one change.
  disconnect(position_impl(), &Position_layer_impl::position_source_changed, this,
             &PositionLayer::positionSourceChanged);
  connect(position_impl(), &Position_layer_impl::position_source_changed, this, &PositionLayer::positionSourceChanged);
}

QGeoPositionInfoSource* PositionLayer::positionSource() const { return position_impl()->position_source(); }
void PositionLayer::setPositionSource(QGeoPositionInfoSource* source) { position_impl()->set_position_source(source); }

MarkerSymbol PositionLayer::defaultSymbol() const { return position_impl()->default_symbol; }
void PositionLayer::setDefaultSymbol(const MarkerSymbol& symbol) { position_impl()->default_symbol = symbol; }
MarkerSymbol PositionLayer::courseSymbol() const { return position_impl()->course_symbol; }
void PositionLayer::setCourseSymbol(const MarkerSymbol& symbol) { position_impl()->course_symbol = symbol; }
MarkerSymbol PositionLayer::trackPointSymbol() const { return position_impl()->track_point_symbol; }
void PositionLayer::setTrackPointSymbol(const MarkerSymbol& symbol) { position_impl()->track_point_symbol = symbol; }
LineSymbol PositionLayer::trailSymbol() const { return position_impl()->trail_symbol; }
void PositionLayer::setTrailSymbol(const LineSymbol& symbol) { position_impl()->trail_symbol = symbol; }

bool PositionLayer::showTrail() const { return position_impl()->show_trail; }
void PositionLayer::setShowTrail(const bool& show) { position_impl()->show_trail = show; }
bool PositionLayer::showTrackPoints() const { return position_impl()->show_track_points; }
void PositionLayer::setShowTrackPoints(const bool& show) { position_impl()->show_track_points = show; }
bool PositionLayer::showCourseSymbol() const { return position_impl()->show_course_symbol; }
void PositionLayer::setShowCourseSymbol(const bool& show) { position_impl()->show_course_symbol = show; }

} // namespace Gavlin
