// The display holds the QML source through its adapter and the compass
// through a QPointer: QML may delete either first. A new adapter is handed
// to the map's display before the old one goes, so the display never holds
// a deleted source.
#include "qml_position_display.h"

#include "qml_position_source.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_set_changed.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_value.h>

#include <qt_api/geometry/geometry_engine.h>
#include <qt_api/map.h>
#include <qt_api/position_display.h>

#include <QCompass>
#include <QGeoCoordinate>

QmlPositionDisplay::QmlPositionDisplay(Gavlin::Map* map, QObject* parent) : QmlObject(parent), map_(map) {}

QmlPositionDisplay::~QmlPositionDisplay() = default;

Gavlin::PositionDisplay* QmlPositionDisplay::display() const { return map_ ? map_->positionDisplay() : nullptr; }

QObject* QmlPositionDisplay::declarativePositionSource() const
{
  return adapter_ ? adapter_->declarativeSource() : nullptr;
}

void QmlPositionDisplay::connectSignals(QmlPositionSource* adapter)
{
  connect(adapter, &QmlPositionSource::activeChanged, this, &QmlPositionDisplay::onActiveChanged);
  connect(adapter, &QmlPositionSource::positionUpdated, this, &QmlPositionDisplay::onPositionUpdated);
  Gavlin::PositionDisplay* d = display();
  if (d && !mode_forwarded_) {
    connect(d, &Gavlin::PositionDisplay::modeChanged, this, &QmlPositionDisplay::modeChanged);
    mode_forwarded_ = true;
  }
}

void QmlPositionDisplay::setDeclarativePositionSource(QObject* source)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << source;
  const bool replaced = QmlPositionSource::replace(adapter_, source, this, QML_MAP(), [this](QmlPositionSource* made) {
    if (made)
      connectSignals(made);
    if (Gavlin::PositionDisplay* d = display())
      d->setPositionSource(made);
  });
  if (replaced)
    emit positionSourceChanged();
}

void QmlPositionDisplay::setCompass(QObject* compass)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << compass;
  if (compass_ && compass_ == compass)
    return;
  // The QML "Compass" keeps its sensor as a child.
  QCompass* sensor = nullptr;
  if (compass)
    for (QObject* child : compass->children())
      if ((sensor = qobject_cast<QCompass*>(child)))
        break;
  if (!sensor) {
    qCCritical(QML_MAP) << Q_FUNC_INFO << "Not a QML Compass";
    return;
  }
  if (Gavlin::PositionDisplay* d = display())
    d->setCompass(sensor);
  compass_ = compass;
  emit compassChanged();
}

QmlEnums::AutoPanMode QmlPositionDisplay::mode() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? static_cast<QmlEnums::AutoPanMode>(d->mode()) : QmlEnums::AutoPanModeOff;
}

void QmlPositionDisplay::setMode(QmlEnums::AutoPanMode mode)
{
  Gavlin::PositionDisplay* d = display();
  if (!d || this->mode() == mode)
    return;
  d->setMode(static_cast<Gavlin::AutoPanMode>(mode));
  // Once the display's own changes are forwarded, that forward is the one
  // signal of this change.
  if (!mode_forwarded_)
    emit modeChanged();
}

void QmlPositionDisplay::setShowAccuracy(bool show)
{
  show_accuracy_ = show;
  if (Gavlin::PositionDisplay* d = display())
    d->setShowAccuracy(show);
  emit showAccuracyChanged();
}

void QmlPositionDisplay::setShowPing(bool show)
{
  show_ping_ = show;
  if (Gavlin::PositionDisplay* d = display())
    d->setShowPing(show);
  emit showPingChanged();
}

void QmlPositionDisplay::setShowPosition(bool show)
{
  show_position_ = show;
  if (Gavlin::PositionDisplay* d = display())
    d->setShowPosition(show);
  emit showPositionChanged();
}

float QmlPositionDisplay::navigationPointHeightFactor() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? d->navigationPointHeightFactor() : 0.0f;
}

void QmlPositionDisplay::setNavigationPointHeightFactor(float factor)
{
  setChanged(this, display(), factor, &Gavlin::PositionDisplay::navigationPointHeightFactor,
             &Gavlin::PositionDisplay::setNavigationPointHeightFactor,
             &QmlPositionDisplay::navigationPointHeightFactorChanged);
}

float QmlPositionDisplay::opacity() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? d->opacity() : 0.0f;
}

void QmlPositionDisplay::setOpacity(float opacity)
{
  setChanged(this, display(), opacity, &Gavlin::PositionDisplay::opacity, &Gavlin::PositionDisplay::setOpacity,
             &QmlPositionDisplay::opacityChanged);
}

float QmlPositionDisplay::wanderExtentFactor() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? d->wanderExtentFactor() : 0.0f;
}

void QmlPositionDisplay::setWanderExtentFactor(float factor)
{
  setChanged(this, display(), factor, &Gavlin::PositionDisplay::wanderExtentFactor,
             &Gavlin::PositionDisplay::setWanderExtentFactor, &QmlPositionDisplay::wanderExtentFactorChanged);
}

float QmlPositionDisplay::zoomScale() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? d->zoomScale() : 0.0f;
}

void QmlPositionDisplay::setZoomScale(float scale)
{
  setChanged(this, display(), scale, &Gavlin::PositionDisplay::zoomScale, &Gavlin::PositionDisplay::setZoomScale,
             &QmlPositionDisplay::zoomScaleChanged);
}

QmlMarkerSymbol* QmlPositionDisplay::courseSymbol() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? QmlSymbolFactory::create(d->courseSymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionDisplay::defaultSymbol() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? QmlSymbolFactory::create(d->defaultSymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionDisplay::headingSymbol() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? QmlSymbolFactory::create(d->headingSymbol(), nullptr) : nullptr;
}

QmlFillSymbol* QmlPositionDisplay::accuracySymbol() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? QmlSymbolFactory::create(d->accuracySymbol(), nullptr) : nullptr;
}

QmlMarkerSymbol* QmlPositionDisplay::pingSymbol() const
{
  Gavlin::PositionDisplay* d = display();
  return d ? QmlSymbolFactory::create(d->pingSymbol(), nullptr) : nullptr;
}

void QmlPositionDisplay::setCourseSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "courseSymbol");
  if (Gavlin::PositionDisplay* d = display())
    d->setCourseSymbol(value);
  emit courseSymbolChanged();
}

void QmlPositionDisplay::setDefaultSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "defaultSymbol");
  if (Gavlin::PositionDisplay* d = display())
    d->setDefaultSymbol(value);
  emit defaultSymbolChanged();
}

void QmlPositionDisplay::setHeadingSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "headingSymbol");
  if (Gavlin::PositionDisplay* d = display())
    d->setHeadingSymbol(value);
  emit headingSymbolChanged();
}

void QmlPositionDisplay::setPingSymbol(QmlMarkerSymbol* symbol)
{
  const Gavlin::MarkerSymbol value = markerSymbolOf(this, symbol, "pingSymbol");
  if (Gavlin::PositionDisplay* d = display())
    d->setPingSymbol(value);
  emit pingSymbolChanged();
}

void QmlPositionDisplay::setAccuracySymbol(QmlFillSymbol* symbol)
{
  const Gavlin::FillSymbol value = fillSymbolOf(this, symbol, "accuracySymbol");
  if (Gavlin::PositionDisplay* d = display())
    d->setAccuracySymbol(value);
  emit accuracySymbolChanged();
}

void QmlPositionDisplay::onActiveChanged(bool active)
{
  Gavlin::PositionDisplay* d = display();
  if (!d)
    return;
  if (active) {
    // Only the parts switched on are shown; the others stay as they are.
    if (show_accuracy_)
      d->setShowAccuracy(true);
    if (show_position_)
      d->setShowPosition(true);
    if (show_ping_)
      d->setShowPing(true);
    return;
  }
  d->setShowAccuracy(false);
  d->setShowPosition(false);
  d->setShowPing(false);
  d->setMode(Gavlin::AutoPanMode::Off);
}

void QmlPositionDisplay::onPositionUpdated(const QGeoPositionInfo& update)
{
  if (!update.isValid() || !update.coordinate().isValid())
    return;
  last_ = update;
  emit geoPointChanged();
}

QmlPoint* QmlPositionDisplay::geoPoint()
{
  if (!adapter_) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null position source";
    return nullptr;
  }
  if (!last_.isValid() || !last_.coordinate().isValid()) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Invalid GeoPositionInfo";
    return nullptr;
  }
  if (!geo_point_) {
    geo_point_ = new QmlPoint(this);
    geo_point_->setSpatialReference(QmlSpatialReference::wgs84());
  }
  const QGeoCoordinate c = last_.coordinate();
  if (c.type() == QGeoCoordinate::Coordinate3D)
    geo_point_->setXYZ(c.longitude(), c.latitude(), c.altitude());
  else
    geo_point_->setXY(c.longitude(), c.latitude());
  return geo_point_;
}

QmlPoint* QmlPositionDisplay::mapPoint()
{
  if (!adapter_) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null position source";
    return nullptr;
  }
  QmlPoint* geo = geoPoint();
  if (!geo) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null geoPoint";
    return nullptr;
  }
  const Gavlin::SpatialReference target = map_ ? map_->spatialReference() : Gavlin::SpatialReference();
  const Gavlin::Geometry projected =
      target.isEmpty() ? Gavlin::Geometry() : Gavlin::GeometryEngine::project(geo->rtPoint(), target);
  if (projected.isEmpty()) {
    qCCritical(QML_MAP).noquote() << Q_FUNC_INFO << "Unable to reproject geoPoint" << geo->x() << geo->y()
                                  << "\"" + geo->rtPoint().spatialReference().text() + "\"";
    return nullptr;
  }
  if (!map_point_)
    map_point_ = new QmlPoint(this);
  // The map's reference of this moment: the map may have been given
  // another since the last read.
  const Gavlin::Point point(projected);
  map_point_->setSpatialReference(target);
  map_point_->setXYZ(point.x(), point.y(), point.z());
  return map_point_;
}
