// The map element. Settings go straight to the public map and are written
// only when they change; layer indexes are checked here before they reach
// the map; screen coordinates are truncated to the whole pixels the map
// converts.
#include "qml_map.h"

#include "qml_grid.h"
#include "qml_position_display.h"
#include "qml_resolution_list.h"

#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_numbers.h>
#include <TorvikRuntimeLib/Layers/qml_layer.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>

#include <qt_api/geometry_engine.h>
#include <qt_api/resolution_list.h>
#include <qt_api/service_error.h>

#include <QJSValue>
#include <QMetaMethod>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <QQmlEngine>
#include <QVariantMap>

namespace {

// Puts a runtime map and the quick item that draws it behind one QML element, passing calls inward
// and the map's signals outward. Map and item are made as a pair and torn down as a pair; a reset
// swaps them while the element itself stays. When no item could be made the map pointer is null,
// and the code tests for that before using it. Layers reaching the default property during the
// declaration wait until it ends, then take the same path as layers added by a script. Some
// results are fresh wrappers owned by the JavaScript engine, others are cached on the element
// until the map or their value is replaced.
const char* const map_property = "QmlMap";

// Cuts toward zero, so 10.9 gives 10 and -0.5 gives 0. The value must have passed has_pixel()
// first.
int truncated(double value) { return static_cast<int>(value); }

// Whether a script's number falls in a whole pixel an int can name: NaN,
// the infinities and numbers past an int have none, and converting them
// would be undefined.
bool has_pixel(double value) { return truncatesToInt(value); }

// JavaScript objects reach invokables as script values; their plain form
// is what the conversions read.
QVariant plain(const QVariant& value)
{
  // Only a value that really wraps a QJSValue is unpacked. Anything else passes unchanged, so C++
  // callers and scripts can share the same conversions.
  return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// Unset scales read as NaN: NaN written over NaN is no change.
template <typename T>
bool unchanged(const T& current, const T& value)
{
  return current == value;
}
// The double settings need their own version because NaN never equals itself: with a plain == an
// unset scale written back as unset would reach the map and emit its change signal on every write.
template <>
bool unchanged(const double& current, const double& value)
{
  return current == value || (std::isnan(current) && std::isnan(value));
}

} // namespace

// Returns a reference to the one function object that all elements share, so assigning to it
// changes how later create() calls build their item. Until then it holds the stock MapQuickItem
// factory.
QmlMap::MapItemMaker& QmlMap::mapItemMaker()
{
  static MapItemMaker maker = &Gavlin::MapQuickItem::create;
  return maker;
}

QmlMap::QmlMap(QQuickItem* parent) : QQuickItem(parent)
{
  setFlag(QQuickItem::ItemHasContents);
  // A scope of its own: the focus the element passes on to its map item
  // stays inside it instead of being taken back from the element, so keys
  // reach the map item while the element has focus.
  setFlag(QQuickItem::ItemIsFocusScope);
  // Connected once, to the element itself and not in connectSignals(), so it survives every reset.
  // The handler looks up whichever item is current.
  connect(this, &QQuickItem::focusChanged, this, &QmlMap::onFocusChanged);
  create();
}

QmlMap::~QmlMap()
{
  // No signal from here: a QML handler on statusChanged would run against an element whose
  // destructor has already begun.
  destroy(false);
  pendingLayers_.clear();
}

// Builds map and item and stores them in map_ and item_ only once both exist, so a failure leaves
// both pointers null. It overwrites the pointers without freeing anything, which is why reset()
// must call destroy() first.
void QmlMap::create()
{
  auto* map = new Gavlin::Map();
  // Gives the map a way back to its element. Set before the item is made, so the factory can
  // already read it, and emptied again in destroy() before the map is deleted.
  map->setProperty(map_property, QVariant::fromValue<QObject*>(this));
  Gavlin::MapQuickItem* item = nullptr;
  try {
    item = mapItemMaker()(map, this);
  } catch (...) {
    // A factory that throws is treated like one that returns null: both end in the branch below,
    // and the exception does not escape into the QML engine that is creating the element.
    item = nullptr;
  }
  if (!item) {
    // Without an item the map cannot bind: every call answers neutrally.
    qCCritical(QML_MAP) << Q_FUNC_INFO << "The map item could not be made";
    // The map is still held by the local pointer alone at this point, so it has to be deleted by
    // hand.
    delete map;
    setStatus(QmlEnums::MapStatusUninitialized);
    return;
  }
  map_ = map;
  item_ = item;
  // After a reset the element may already have child items, and the new map item, added last,
  // would be painted over them. Stacking it before the first sibling puts it at the bottom again:
  // children a, b, map become map, a, b.
  for (QQuickItem* child : childItems()) {
    // stackBefore() works only between items with the same parent item, so the loop looks for a
    // true sibling and stops at the first one.
    if (child != item && child->parentItem() == item->parentItem()) {
      item->stackBefore(child);
      break;
    }
  }
  connectSignals();
  // A new item knows nothing of the element's size, and after a reset no geometry change need
  // follow to tell it.
  resize();
  setStatus(QmlEnums::MapStatusUninitialized);
}

// Takes down the pair and what was derived from it, in an order that matters. It can run when some
// or all of it is already gone, as after a failed create(), because deleting null does nothing and
// map_ is tested.
void QmlMap::destroy(bool announce)
{
  // The item goes first: it draws the map until it is gone.
  delete item_.data();
  // The cached reference was read from the old map. With it gone, the next read of the property
  // builds one from the new map.
  delete spatialReference_.data();
  // These three wrappers are children of the element and are only forgotten here, not deleted. A
  // script that still holds one keeps a live object, while the next read makes a wrapper for the
  // new map.
  grid_.clear();
  resolutionList_.clear();
  positionDisplay_.clear();
  if (map_) {
    map_->setProperty(map_property, QVariant());
    delete map_.data();
  }
  // The map was given this very pointer in setTimeInterval(), so the interval has to outlive the
  // map and is deleted after it.
  delete timeInterval_.data();
  status_ = QmlEnums::MapStatusUninitialized;
  if (announce)
    emit statusChanged();
}

// Only the size is passed on. The item's position is relative to the element, so moving the
// element moves the map with it.
void QmlMap::resize()
{
  if (item_) {
    item_->setWidth(width());
    item_->setHeight(height());
  }
}

// These connections are matched by the text of their signatures at run time. A slot renamed or
// given other arguments still compiles; the connection then fails with a logged warning and its
// events no longer arrive.
void QmlMap::connectSignals()
{
  if (!map_)
    return;
  connect(map_, SIGNAL(mapReady()), this, SLOT(onMapReady()));
  connect(map_, SIGNAL(extentChanged()), this, SLOT(onExtentChanged()));
  // Events travel as non-const references, so the connections must stay direct: a queued one could
  // not carry the argument, and the accepted flag a handler sets has to be on the event before the
  // map's emit returns.
  connect(map_, SIGNAL(mousePress(QMouseEvent&)), this, SLOT(onMousePress(QMouseEvent&)));
  connect(map_, SIGNAL(mouseMove(QMouseEvent&)), this, SLOT(onMouseMove(QMouseEvent&)));
  connect(map_, SIGNAL(mouseRelease(QMouseEvent&)), this, SLOT(onMouseRelease(QMouseEvent&)));
  connect(map_, SIGNAL(mousePressRelease(QMouseEvent&)), this, SLOT(onMousePressRelease(QMouseEvent&)));
  connect(map_, SIGNAL(mouseDoubleClick(QMouseEvent&)), this, SLOT(onMouseDoubleClick(QMouseEvent&)));
  connect(map_, SIGNAL(mousePressAndHold(QMouseEvent&)), this, SLOT(onMousePressAndHold(QMouseEvent&)));
  connect(map_, SIGNAL(mouseWheel(QWheelEvent&)), this, SLOT(onMouseWheel(QWheelEvent&)));
  connect(map_, SIGNAL(keyPress(QKeyEvent&)), this, SLOT(onKeyPress(QKeyEvent&)));
  connect(map_, SIGNAL(keyRelease(QKeyEvent&)), this, SLOT(onKeyRelease(QKeyEvent&)));
}

void QmlMap::disconnectSignals()
{
  if (map_)
    map_->disconnect(this);
}

// Emits even when the status stays the same. During a reset, destroy() announces the uninitialized
// status and create() announces it again.
void QmlMap::setStatus(QmlEnums::MapStatus status)
{
  status_ = status;
  emit statusChanged();
}

void QmlMap::setOwnership(QObject* object) const
{
  // Qt hands parentless objects returned by invokable methods to the script engine by itself, but
  // not those read through a property. Without this call each read of a property such as extent
  // would leave a wrapper that nobody frees.
  if (object)
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
}

// Remakes map and item inside the same element. Scale, rotation, extent, spatial reference, time
// interval and layers are not carried over. A further setting needs only its name in the list, but
// the name must match a declared property exactly: a misspelt one reads as invalid and is written
// back as a new dynamic property, without an error.
void QmlMap::reset()
{
  // The element's own settings (declared in QML or written since) belong
  // to the element, not to the runtime map it remakes: they are read from
  // the old map and given to the new one, so a reset before adding layers
  // keeps what the application declared.
  static const char* const settings[] = {"minMapScale",
                                         "maxMapScale",
                                         "wrapAroundEnabled",
                                         "wexoLogoVisible",
                                         "hidingNoDataTiles",
                                         "panAnimationEnabled",
                                         "animationDuration",
                                         "animationMode",
                                         "panTolerance",
                                         "panToleranceEnabled",
                                         "zoomSnapEnabled",
                                         "rotationByPinchingEnabled",
                                         "zoomByPinchingEnabled",
                                         "wheelZoomDirection",
                                         "magnifierOnPressAndHoldEnabled",
                                         "mapPanningByMagnifierEnabled",
                                         "keyboardEnabled"};
  // Stays empty when there was no old map. The getters would then give their neutral answers, and
  // writing those back would replace the new map's defaults with zeros and false.
  QVariantList values;
  if (map_)
    for (const char* name : settings)
      values.append(property(name));
  destroy();
  create();
  if (!map_)
    return;
  // values runs parallel to settings, index for index. Writing goes through the ordinary setters,
  // so only a value that differs from the new map's default is passed on and signalled.
  for (int i = 0; i < values.size(); ++i)
    setProperty(settings[i], values[i]);
}

void QmlMap::refresh()
{
  if (map_)
    map_->refresh();
}

void QmlMap::onMapReady()
{
  // A script may have read the reference before the map had one, which cached an empty wrapper. It
  // has to go before the signals below, or their handlers would read the old value.
  delete spatialReference_.data();
  status_ = QmlEnums::MapStatusReady;
  emit statusChanged();
  emit spatialReferenceChanged();
  emit extentChanged();
  emit mapScaleChanged();
}

// The map's single signal is spread over three properties without asking which of them changed, so
// bindings on scale and rotation are evaluated again after a mere pan too.
void QmlMap::onExtentChanged()
{
  emit extentChanged();
  emit mapScaleChanged();
  emit mapRotationChanged();
}

void QmlMap::onFocusChanged(bool focus)
{
  if (item_)
    item_->setFocus(focus);
}

void QmlMap::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
  if (!qFuzzyCompare(newGeometry.x(), oldGeometry.x()) || !qFuzzyCompare(newGeometry.y(), oldGeometry.y()) ||
      !qFuzzyCompare(newGeometry.width(), oldGeometry.width()) ||
      !qFuzzyCompare(newGeometry.height(), oldGeometry.height()))
    resize();
  // The base class emits the signals for x, y, width and height and updates anchors, so leaving
  // this call out would stop bindings on the element's size.
  QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

// Settings: the write rule compares with the map first.
#define QML_MAP_SETTING(type, getter, setter, apiGetter, apiSetter, signal, neutral)                                   \
  type QmlMap::getter() const { return map_ ? map_->apiGetter() : neutral; }                                           \
  void QmlMap::setter(type value)                                                                                      \
  {                                                                                                                    \
    if (!map_ || unchanged<type>(map_->apiGetter(), value))                                                            \
      return;                                                                                                          \
    map_->apiSetter(value);                                                                                            \
    emit signal();                                                                                                     \
  }

// Each use defines one getter and setter pair. After the type come the element's getter and
// setter, the map's getter and setter, the signal, and the answer given without a map. If
// panTolerance is 5, writing 5 stops before the map is touched, while writing 6 is passed on and
// signalled, whatever the map then makes of the value.
QML_MAP_SETTING(double, mapScale, setMapScale, scale, setScale, mapScaleChanged, 0.0)
QML_MAP_SETTING(double, minMapScale, setMinMapScale, minScale, setMinScale, minMapScaleChanged, 0.0)
QML_MAP_SETTING(double, maxMapScale, setMaxMapScale, maxScale, setMaxScale, maxMapScaleChanged, 0.0)
QML_MAP_SETTING(bool, wrapAroundEnabled, setWrapAroundEnabled, isWrapAroundEnabled, setWrapAroundEnabled,
                wrapAroundEnabledChanged, false)
QML_MAP_SETTING(bool, wexoLogoVisible, setWexoLogoVisible, isWexoLogoVisible, setWexoLogoVisible,
                wexoLogoVisibleChanged, false)
QML_MAP_SETTING(bool, hidingNoDataTiles, setHidingNoDataTiles, isHidingNoDataTiles, setHidingNoDataTiles,
                hidingNoDataTilesChanged, false)
QML_MAP_SETTING(double, mapRotation, setMapRotation, rotation, setRotation, mapRotationChanged, 0.0)
QML_MAP_SETTING(bool, panAnimationEnabled, setPanAnimationEnabled, isPanAnimationEnabled, setPanAnimationEnabled,
                panAnimationEnabledChanged, false)
QML_MAP_SETTING(double, animationDuration, setAnimationDuration, animationDuration, setAnimationDuration,
                animationDurationChanged, 0.0)
QML_MAP_SETTING(int, panTolerance, setPanTolerance, panTolerance, setPanTolerance, panToleranceChanged, 0)
QML_MAP_SETTING(bool, panToleranceEnabled, setPanToleranceEnabled, isPanToleranceEnabled, setPanToleranceEnabled,
                panToleranceEnabledChanged, false)
QML_MAP_SETTING(bool, zoomSnapEnabled, setZoomSnapEnabled, isZoomSnapEnabled, setZoomSnapEnabled,
                zoomSnapEnabledChanged, false)
QML_MAP_SETTING(bool, rotationByPinchingEnabled, setRotationByPinchingEnabled, isRotationByPinchingEnabled,
                setRotationByPinchingEnabled, rotationByPinchingEnabledChanged, false)
QML_MAP_SETTING(bool, zoomByPinchingEnabled, setZoomByPinchingEnabled, zoomByPinchingEnabled, enableZoomByPinching,
                zoomByPinchingEnabledChanged, false)
QML_MAP_SETTING(bool, magnifierOnPressAndHoldEnabled, setMagnifierOnPressAndHoldEnabled, magnifierOnPressAndHoldEnabled,
                enableMagnifierOnPressAndHold, magnifierOnPressAndHoldEnabledChanged, false)
QML_MAP_SETTING(bool, mapPanningByMagnifierEnabled, setMapPanningByMagnifierEnabled, mapPanningByMagnifierEnabled,
                enableMapPanningByMagnifier, mapPanningByMagnifierEnabledChanged, false)
QML_MAP_SETTING(bool, keyboardEnabled, setKeyboardEnabled, isKeyboardEnabled, setKeyboardEnabled,
                keyboardEnabledChanged, false)

#undef QML_MAP_SETTING

QmlEnums::AnimationMode QmlMap::animationMode() const
{
  // The enums are matched by number through int, so their values have to stay in step. Without a
  // map the answer is the enumerator numbered 0.
  return static_cast<QmlEnums::AnimationMode>(map_ ? static_cast<int>(map_->animationMode()) : 0);
}

void QmlMap::setAnimationMode(QmlEnums::AnimationMode mode)
{
  if (!map_ || animationMode() == mode)
    return;
  map_->setAnimationMode(static_cast<Gavlin::AnimationMode>(mode));
  emit animationModeChanged();
}

QmlEnums::MouseWheelZoomDirection QmlMap::wheelZoomDirection() const
{
  // Matched by number as well: reordering either enum would change the meaning of a direction
  // without any compile error.
  return static_cast<QmlEnums::MouseWheelZoomDirection>(map_ ? static_cast<int>(map_->mouseWheelZoomDirection()) : 0);
}

void QmlMap::setWheelZoomDirection(QmlEnums::MouseWheelZoomDirection direction)
{
  if (!map_ || wheelZoomDirection() == direction)
    return;
  map_->setMouseWheelZoomDirection(static_cast<Gavlin::MouseWheelZoomDirection>(direction));
  emit wheelZoomDirectionChanged();
}

// Unlike the one-argument setter, this one does not compare first and emits on every call that
// finds a map.
void QmlMap::setMapRotation(double degrees, float x, float y)
{
  if (!map_)
    return;
  map_->setRotation(degrees, x, y);
  emit mapRotationChanged();
}

// Each read makes a new wrapper for the garbage collector to free, so two reads are never the same
// object even when the map has not moved.
QmlEnvelope* QmlMap::extent() const
{
  auto* envelope = new QmlEnvelope(map_ ? map_->extent() : Gavlin::Envelope(), nullptr);
  setOwnership(envelope);
  return envelope;
}

void QmlMap::setExtent(QmlEnvelope* extent)
{
  // Null is ignored without a warning and leaves the map where it is; it does not clear the
  // extent.
  if (!extent || !map_)
    return;
  map_->setExtent(projectedExtent(extent));
  emit extentChanged();
}

QmlEnvelope* QmlMap::fullExtent() const
{
  auto* envelope = new QmlEnvelope(map_ ? map_->fullExtent() : Gavlin::Envelope(), nullptr);
  setOwnership(envelope);
  return envelope;
}

void QmlMap::setFullExtent(QmlEnvelope* extent)
{
  if (!extent || !map_)
    return;
  map_->setFullExtent(projectedExtent(extent));
  emit fullExtentChanged();
}

// Lets a script write bounds in another spatial reference than the map's, for example WGS84
// degrees to a Web Mercator map. Projection is skipped when either reference is empty or when both
// amount to the same one; two different Web Mercator references count as the same.
Gavlin::Envelope QmlMap::projectedExtent(QmlEnvelope* envelope) const
{
  if (!envelope)
    return Gavlin::Envelope();
  const Gavlin::Envelope& given = envelope->rtEnvelope();
  const Gavlin::SpatialReference from = given.spatialReference();
  const Gavlin::SpatialReference to = map_ ? map_->spatialReference() : Gavlin::SpatialReference();
  // A map without a spatial reference yet has nothing to project to.
  if (from.isEmpty() || to.isEmpty() || (from.isAnyWebMercator() && to.isAnyWebMercator()) ||
      (from.isWGS84() && to.isWGS84()) || from == to)
    return given;
  // Projecting gives back a geometry, while the map's setters take an envelope, so the bounding
  // envelope of the result is used.
  return Gavlin::GeometryEngine::project(given, to).queryEnvelope();
}

// Converts the four corners of the element one by one, so the result is a polygon that can follow
// a rotated map, which an upright envelope cannot.
QmlPolygon* QmlMap::visibleExtent() const { return toMapPolygon(0, 0, width(), height()); }

int QmlMap::layerCount() const { return map_ ? map_->layerCount() : 0; }

QStringList QmlMap::layerNames() const { return map_ ? map_->layerNames() : QStringList(); }

QString QmlMap::mapUnits() const { return map_ ? map_->mapUnits() : QString(); }

void QmlMap::setSpatialReference(QmlSpatialReference* spatialReference)
{
  if (!map_)
    return;
  try {
    // Null stands for an empty reference here and is passed on, unlike a null extent, which is
    // ignored.
    map_->setSpatialReference(spatialReference ? spatialReference->value() : Gavlin::SpatialReference());
  } catch (const Gavlin::Exception& e) {
    // The map refuses a reference by throwing. Returning here leaves the cached wrapper in place
    // and sends no signal, so a refused write does not look like a change.
    qCWarning(QML_MAP) << Q_FUNC_INFO << e.what();
    return;
  }
  // The wrapper handed out before is dropped so that the next read shows
  // the new reference, unless it is the one given (a script writing back
  // what it read): that one already holds it, and the script holds it too.
  if (spatialReference_ != spatialReference)
    delete spatialReference_.data();
  emit spatialReferenceChanged();
}

// Cached, unlike extent(): repeated reads give the same object until the map becomes ready,
// another reference is written or the element is reset. Each of these deletes the wrapper, so C++
// code must not keep the raw pointer across them.
QmlSpatialReference* QmlMap::spatialReference()
{
  if (!spatialReference_)
    spatialReference_ = new QmlSpatialReference(map_ ? map_->spatialReference() : Gavlin::SpatialReference(), this);
  return spatialReference_;
}

// Made on the first read and kept until destroy(). A wrapper is returned even without a map, so an
// expression such as map.grid.visible does not fail on null.
QmlGrid* QmlMap::grid()
{
  if (!grid_)
    grid_ = new QmlGrid(map_, this);
  return grid_;
}

QmlPositionDisplay* QmlMap::positionDisplay()
{
  if (!positionDisplay_)
    positionDisplay_ = new QmlPositionDisplay(map_, this);
  return positionDisplay_;
}

double QmlMap::resolution() const { return map_ ? map_->resolution() : 0.0; }

QmlResolutionList* QmlMap::resolutionList()
{
  if (!resolutionList_) {
    // A null list from the map becomes an empty one, so scripts get an object without entries and
    // need no null test.
    Gavlin::ResolutionList* values = map_ ? map_->resolutionList() : nullptr;
    resolutionList_ = new QmlResolutionList(values ? *values : Gavlin::ResolutionList(), this);
  }
  return resolutionList_;
}

// Answers null when the map has no interval, so scripts must test the result, unlike that of
// extent().
QmlTimeExtent* QmlMap::timeInterval() const
{
  const Gavlin::TimeExtent* interval = map_ ? map_->timeInterval() : nullptr;
  if (!interval)
    return nullptr;
  auto* wrapper = new QmlTimeExtent(interval, nullptr);
  setOwnership(wrapper);
  return wrapper;
}

// Null is a valid way to clear the interval: it is logged, but the method carries on and passes
// null to the map.
void QmlMap::setTimeInterval(QmlTimeExtent* interval)
{
  if (!interval)
    setPropertyNullWarning(QStringLiteral("timeInterval"));
  // The map gets a copy of its own because the given wrapper may belong to a script and be
  // collected at any time after this call.
  Gavlin::TimeExtent* own = interval && interval->rtTimeExtent() ? interval->rtTimeExtent()->clone(this) : nullptr;
  if (map_)
    map_->setTimeInterval(own);
  // The old copy goes only after the map has been given the new pointer; the other way round the
  // map would for a moment refer to a deleted object.
  delete timeInterval_.data();
  timeInterval_ = own;
  emit timeIntervalChanged();
}

// Layers.

QmlLayer* QmlMap::layer(Gavlin::Layer* layer) const { return QmlLayerFactory::create(layer, nullptr); }

int QmlMap::layerIndex(Gavlin::Layer* layer) const
{
  if (!layer) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null layer";
    return -1;
  }
  if (!map_)
    return -1;
  const QList<Gavlin::Layer*> layers = map_->layers();
  for (int i = 0; i < layers.size(); ++i) {
    // Layers are compared by id and not by address, so another object with the same id matches
    // too, and the lowest index wins. An answer of -1 means not found, a null layer or no map.
    if (layers.at(i) && layers.at(i)->layerId() == layer->layerId())
      return i;
  }
  return -1;
}

// Refuses a null layer and a missing map before anything changes. On success the element becomes
// the layer's parent, which also keeps the script engine from collecting a layer that the map
// still uses.
bool QmlMap::addLayer(QmlLayer* layer)
{
  if (!layer) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null layer";
    return false;
  }
  if (!map_)
    return false;
  const bool added = map_->addLayer(layer->rtLayer());
  // A refused layer keeps the parent it had.
  if (added)
    layer->setParent(this);
  // This signal and the status change below come before the test of the result, so they happen for
  // a refused layer too; the two layer list signals do not.
  emit layer->statusChanged();
  // Only the first attempt after a create or reset moves the status. A map that is ready stays
  // ready when more layers are added.
  if (status_ == QmlEnums::MapStatusUninitialized)
    setStatus(QmlEnums::MapStatusInitializing);
  if (!added)
    return false;
  emit layersChanged();
  emit layerCountChanged();
  return true;
}

bool QmlMap::insertLayer(QmlLayer* layer, int index)
{
  if (!layer) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null layer";
    return false;
  }
  if (!map_)
    return false;
  // An index equal to the count is allowed and means the end of the list: with 3 layers 0 to 3 are
  // valid here, while layerByIndex() takes only 0 to 2.
  if (index < 0 || index > map_->layerCount()) {
    qCWarning(QML_MAP).nospace() << Q_FUNC_INFO << " Invalid layer index: " << index;
    return false;
  }
  qCDebug(QML_MAP) << Q_FUNC_INFO << "index=" << index << layer << layer->property("url");
  if (!map_->insertLayer(layer->rtLayer(), index))
    return false;
  layer->setParent(this);
  emit layersChanged();
  emit layerCountChanged();
  return true;
}

bool QmlMap::containsLayer(QmlLayer* layer) const
{
  if (!layer) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null layer";
    return false;
  }
  return map_ && map_->containsLayer(layer->rtLayer());
}

// Without a map the answer is null and nothing is logged; only a bad index on an existing map is
// worth a warning.
QmlLayer* QmlMap::layerByIndex(int index) const
{
  if (!map_ || index < 0 || index >= map_->layerCount()) {
    if (map_)
      qCWarning(QML_MAP).nospace() << Q_FUNC_INFO << " Invalid layer index: " << index;
    return nullptr;
  }
  return layer(map_->layer(index));
}

QmlLayer* QmlMap::layerByName(const QString& layerName) const { return map_ ? layer(map_->layer(layerName)) : nullptr; }

// The map's answer is not looked at, so both signals are emitted even if the layer was not on the
// map. The wrapper keeps its parent, so it stays alive and can be added again.
void QmlMap::removeLayer(QmlLayer* layer)
{
  if (!layer) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Null layer";
    return;
  }
  if (!map_)
    return;
  map_->removeLayer(layer->rtLayer());
  emit layersChanged();
  emit layerCountChanged();
}

void QmlMap::removeLayerByIndex(int index)
{
  if (!map_ || index < 0 || index >= map_->layerCount()) {
    qCWarning(QML_MAP).nospace() << Q_FUNC_INFO << " Invalid layer index: " << index;
    return;
  }
  map_->removeLayer(index);
  emit layersChanged();
  emit layerCountChanged();
}

void QmlMap::removeAll()
{
  if (!map_)
    return;
  map_->removeAll();
  emit layersChanged();
  emit layerCountChanged();
}

bool QmlMap::moveLayer(int currentIndex, int newIndex)
{
  if (!map_)
    return false;
  const int count = map_->layerCount();
  // Both indexes must name existing layers, so newIndex may not equal the count as it may in
  // insertLayer(). With 3 layers, moving 0 to 3 is refused and the warning names 3; if both are
  // wrong it names currentIndex.
  if (currentIndex < 0 || currentIndex >= count || newIndex < 0 || newIndex >= count) {
    qCWarning(QML_MAP).nospace() << Q_FUNC_INFO << " Invalid layer index: "
                                 << (currentIndex < 0 || currentIndex >= count ? currentIndex : newIndex);
    return false;
  }
  if (!map_->moveLayer(currentIndex, newIndex))
    return false;
  // The number of layers is the same after a move, so layerCountChanged is left out.
  emit layersChanged();
  return true;
}

QQmlListProperty<QmlLayer> QmlMap::layers()
{
  return QQmlListProperty<QmlLayer>(this, nullptr, &QmlMap::layerAppend, &QmlMap::layersCount, &QmlMap::layerAt,
                                    &QmlMap::layersClear);
}

// Adds the layer at once, even during the declaration. Only the default property holds layers
// back.
void QmlMap::layerAppend(QQmlListProperty<QmlLayer>* list, QmlLayer* layer)
{
  static_cast<QmlMap*>(list->object)->addLayer(layer);
}

int QmlMap::layersCount(QQmlListProperty<QmlLayer>* list) { return static_cast<QmlMap*>(list->object)->layerCount(); }

QmlLayer* QmlMap::layerAt(QQmlListProperty<QmlLayer>* list, int index)
{
  auto* element = static_cast<QmlMap*>(list->object);
  QmlLayer* layer = element->layerByIndex(index);
  // Set on every access, because layerByIndex() goes through the layer factory each time and the
  // wrapper it returns may not have a provider yet.
  if (layer)
    layer->setImageProvider(QmlImageSource::imageProvider(element));
  return layer;
}

void QmlMap::layersClear(QQmlListProperty<QmlLayer>* list) { static_cast<QmlMap*>(list->object)->removeAll(); }

// The default property: declared layers wait for the end of the
// declaration, items are drawn above the map, other objects become Qt
// children.

QQmlListProperty<QObject> QmlMap::objects()
{
  return QQmlListProperty<QObject>(this, nullptr, &QmlMap::objectAppend, &QmlMap::objectsCount, &QmlMap::objectAt,
                                   &QmlMap::objectsClear);
}

void QmlMap::objectAppend(QQmlListProperty<QObject>* list, QObject* object)
{
  auto* element = static_cast<QmlMap*>(list->object);
  if (!object)
    return;
  // inherits() compares class names while qobject_cast compares the class data itself. They can
  // disagree when two libraries each carry a copy of the class; such an object is logged and
  // dropped instead of falling through to setParent() below.
  if (object->inherits("QmlLayer")) {
    auto* layer = qobject_cast<QmlLayer*>(object);
    if (!layer) {
      qCCritical(QML_MAP) << Q_FUNC_INFO << "qobject_cast<QmlLayer*>() failed";
      return;
    }
    // While the declaration is running, properties of the element and of the layer may still be
    // unset, so the layer waits for componentComplete(). After that, layers are added directly.
    if (element->declaring_)
      element->pendingLayers_.append(layer);
    else
      element->addLayer(layer);
    return;
  }
  if (object->inherits("QQuickItem")) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
      qCCritical(QML_MAP) << Q_FUNC_INFO << "qobject_cast<QuickItem*>() failed";
      return;
    }
    // Sets the visual parent only, so the item is drawn inside the element while its QObject
    // parent, and with it its ownership, stays as it was.
    item->setParentItem(element);
    return;
  }
  object->setParent(element);
}

// The default property can be appended to but not read back. Appended objects go to different
// places and no common list is kept, so the count is 0, no index finds an object and clearing
// removes nothing.
int QmlMap::objectsCount(QQmlListProperty<QObject>*)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO;
  return 0;
}

QObject* QmlMap::objectAt(QQmlListProperty<QObject>*, int index)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << index;
  return nullptr;
}

void QmlMap::objectsClear(QQmlListProperty<QObject>*) { qCDebug(QML_MAP) << Q_FUNC_INFO; }

void QmlMap::classBegin()
{
  // QML calls classBegin() before it assigns properties and componentComplete() once they are set,
  // so the flag covers everything objectAppend() receives from the declaration.
  declaring_ = true;
  QQuickItem::classBegin();
  qCDebug(QML_MAP) << Q_FUNC_INFO;
}

void QmlMap::componentComplete()
{
  // Cleared before anything else: a layer appended by a handler while this method runs is then
  // added at once, and not queued in a list that nobody reads again.
  declaring_ = false;
  QQuickItem::componentComplete();
  qCDebug(QML_MAP) << Q_FUNC_INFO;
  // The loop works on a copy, since addLayer() emits signals and the handlers they run must not be
  // able to disturb the list being walked.
  const QList<QPointer<QmlLayer>> pending = pendingLayers_;
  pendingLayers_.clear();
  if (!pending.isEmpty())
    qCDebug(QML_MAP) << Q_FUNC_INFO << "Adding" << pending.size() << "declared layer(s)";
  for (const QPointer<QmlLayer>& layer : pending) {
    // A waiting layer may have been deleted in the meantime. Its guarded pointer then reads null
    // and the layer is skipped.
    if (layer)
      addLayer(layer);
  }
}

// Conversions.

QmlPoint* QmlMap::newPoint(double x, double y) const
{
  // A screen position with no pixel has no map position either: an empty
  // point, as a map element without a map gives.
  const bool placed = map_ && has_pixel(x) && has_pixel(y);
  // A position of 120.7, -3.2 asks the map for pixel 120, -3, while 1e12 in either coordinate
  // gives the empty point without asking the map at all.
  auto* point = new QmlPoint(placed ? map_->toMapPoint(truncated(x), truncated(y)) : Gavlin::Point(), nullptr);
  setOwnership(point);
  return point;
}

QmlPoint* QmlMap::toMapPoint(double x, double y) const { return newPoint(x, y); }

// Takes a point value or any object with numeric x and y properties, such as an Item. Null means
// that no position could be read; a position that was read but has no pixel gives an empty point
// instead, so callers have two cases to test.
QmlPoint* QmlMap::toMapPoint(const QVariant& given) const
{
  const QVariant object = plain(given);
  if (object.userType() == QMetaType::QPoint) {
    const QPoint p = object.toPoint();
    return newPoint(p.x(), p.y());
  }
  if (object.canConvert<QPointF>()) {
    const QPointF p = object.toPointF();
    return newPoint(p.x(), p.y());
  }
  if (object.canConvert<QObject*>()) {
    QObject* source = object.value<QObject*>();
    // A variant can hold an object type and still carry a null pointer, which must be caught
    // before its properties are read.
    if (!source) {
      qCDebug(QML_MAP) << Q_FUNC_INFO << "Unable to convert QObject:" << object;
      return nullptr;
    }
    // Read as the numbers themselves are: truncated to a whole pixel, and
    // none for a number no pixel holds. Not as ints: an int read rounds an
    // item's real coordinates, and answers ok with pixel 0 or a wrapped
    // pixel for NaN, the infinities and numbers past an int.
    double xy[2] = {0, 0};
    const char* names[2] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
      const QVariant value = source->property(names[i]);
      if (!value.isValid()) {
        qCDebug(QML_MAP).noquote() << Q_FUNC_INFO << QStringLiteral("Invalid %1 property").arg(names[i]);
        return nullptr;
      }
      bool ok = false;
      // Numeric text passes too: "12" is parsed as 12, while "abc" clears ok. NaN counts as a
      // number here and becomes an empty point in newPoint().
      xy[i] = value.toDouble(&ok);
      if (!ok) {
        qCDebug(QML_MAP).noquote() << Q_FUNC_INFO << QStringLiteral("%1 property is not a number").arg(names[i])
                                   << value.toString();
        return nullptr;
      }
    }
    return newPoint(xy[0], xy[1]);
  }
  qCDebug(QML_MAP) << Q_FUNC_INFO << "Unable to convert:" << object;
  return nullptr;
}

QPointF QmlMap::toScreenPoint(const QVariant& point) const
{
  const Gavlin::Point rt = QmlPoint::rtPoint(point);
  if (rt.isEmpty() || !map_) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Empty or invalid point:" << point;
    // The answer for a point that cannot be converted is 0,0, which is also a valid screen
    // position. Where the difference matters, the caller has to check the point first.
    return QPointF(0, 0);
  }
  const Gavlin::Point screen = map_->toScreenPoint(rt);
  return QPointF(screen.x(), screen.y());
}

QVariantList QmlMap::placedLabels() const { return map_ ? map_->placedLabels() : QVariantList(); }

QmlGeometry* QmlMap::toMapGeometry(const QVariant& given) const
{
  const QVariant geometry = plain(given);
  // Text is kept out even if it could be converted to a point, so it ends at the warning below.
  if (geometry.canConvert<QPointF>() && geometry.userType() != QMetaType::QString) {
    const QPointF p = geometry.toPointF();
    return toMapPoint(p.x(), p.y());
  }
  if (geometry.userType() == QMetaType::QRectF || geometry.userType() == QMetaType::QRect) {
    const QRectF r = geometry.toRectF();
    // Turns a size into an opposite corner: a rectangle at 10,20 that is 100 wide and 50 high
    // gives the corners 10,20 and 110,70.
    return toMapPolygon(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
  }
  if (geometry.userType() == QMetaType::QVariantMap) {
    const QVariantMap map = geometry.toMap();
    bool okX = false, okY = false, okW = false, okH = false;
    const double x = map.value(QStringLiteral("x")).toDouble(&okX);
    const double y = map.value(QStringLiteral("y")).toDouble(&okY);
    if (okX && okY) {
      const double w = map.value(QStringLiteral("width")).toDouble(&okW);
      const double h = map.value(QStringLiteral("height")).toDouble(&okH);
      // Both sizes are needed for a polygon. An object with x 5, y 6 and width 10 but no height is
      // taken as the point 5,6 and not refused.
      if (okW && okH)
        return toMapPolygon(x, y, x + w, y + h);
      return toMapPoint(x, y);
    }
  }
  qCWarning(QML_MAP) << Q_FUNC_INFO << "Unhandled geometry:" << geometry;
  return nullptr;
}

// Converts points only. Any other geometry, or a missing map, gives an invalid variant, which a
// script sees as undefined and can tell from a real position.
QVariant QmlMap::fromMapGeometry(const QVariant& geometry) const
{
  auto* point = qobject_cast<QmlPoint*>(geometry.value<QObject*>());
  if (!point || !map_) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "Unhandled geometry:" << geometry;
    return QVariant();
  }
  const Gavlin::Point screen = map_->toScreenPoint(point->rtPoint());
  return QVariant(QPointF(screen.x(), screen.y()));
}

QmlPolygon* QmlMap::toMapPolygon(double x1, double y1, double x2, double y2) const
{
  Gavlin::Polygon polygon;
  if (map_ && has_pixel(x1) && has_pixel(y1) && has_pixel(x2) && has_pixel(y2)) {
    // A map not drawn yet has no extent to convert into, and its corners
    // come back empty; a path refuses an empty point, so such a map gives
    // an empty polygon, as one without a map does, and so does an area
    // whose corners have no pixel.
    const Gavlin::Point corners[] = {
        map_->toMapPoint(truncated(x1), truncated(y1)), map_->toMapPoint(truncated(x2), truncated(y1)),
        map_->toMapPoint(truncated(x2), truncated(y2)), map_->toMapPoint(truncated(x1), truncated(y2))};
    if (std::none_of(std::begin(corners), std::end(corners), [](const Gavlin::Point& p) { return p.isEmpty(); })) {
      // The corners go round the rectangle and not across it, so the outline does not cross
      // itself. For 0,0 to 100,50 the order is 0,0, then 100,0, then 100,50, then 0,50, and the
      // closing line returns to the start.
      polygon.startPath(corners[0]);
      for (int i = 1; i < 4; ++i)
        polygon.lineTo(corners[i]);
      polygon.closePathWithLine();
    }
  }
  auto* wrapper = new QmlPolygon(polygon, nullptr);
  setOwnership(wrapper);
  return wrapper;
}

// Navigation.

void QmlMap::zoom(double factor)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << factor;
  if (map_)
    map_->zoom(factor);
}

void QmlMap::zoom(double factor, const QVariant& point)
{
  const Gavlin::Point rt = QmlPoint::rtPoint(point);
  // An empty point stops the call. It does not fall back to zooming without an anchor, which would
  // move the view somewhere the script did not ask for. The scale and resolution overloads follow
  // the same rule.
  if (rt.isEmpty()) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "factor" << factor << "Empty or invalid point:" << point;
    return;
  }
  if (map_)
    map_->zoom(factor, rt);
}

void QmlMap::zoomToScale(double scale)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << scale;
  if (map_)
    map_->zoomToScale(scale);
}

void QmlMap::zoomToScale(double scale, const QVariant& point)
{
  const Gavlin::Point rt = QmlPoint::rtPoint(point);
  if (rt.isEmpty()) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "scale" << scale << "Empty or invalid point:" << point;
    return;
  }
  if (map_)
    map_->zoomToScale(scale, rt);
}

void QmlMap::zoomToResolution(double resolution)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << resolution;
  if (map_)
    map_->zoomToResolution(resolution);
}

void QmlMap::zoomToResolution(double resolution, const QVariant& point)
{
  const Gavlin::Point rt = QmlPoint::rtPoint(point);
  if (rt.isEmpty()) {
    qCWarning(QML_MAP) << Q_FUNC_INFO << "resolution" << resolution << "Empty or invalid point:" << point;
    return;
  }
  if (map_)
    map_->zoomToResolution(resolution, rt);
}

void QmlMap::zoomTo(const QVariant& geometry)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << geometry;
  const Gavlin::Geometry rt = QmlGeometry::rtGeometry(geometry);
  // An empty geometry is ignored without a warning. The geometry is passed on as given: unlike
  // setExtent(), nothing here projects it to the map's spatial reference.
  if (map_ && !rt.isEmpty())
    map_->zoomTo(rt);
}

void QmlMap::panTo(const QVariant& geometry)
{
  qCDebug(QML_MAP) << Q_FUNC_INFO << geometry;
  const Gavlin::Geometry rt = QmlGeometry::rtGeometry(geometry);
  if (map_ && !rt.isEmpty())
    map_->panTo(rt);
}

void QmlMap::setPropertyNullWarning(const QString& propertyName) const
{
  // declaring_ tells whether the null came from the QML declaration or from a later assignment,
  // which helps to find the line at fault in the application.
  qCWarning(QML_MAP).noquote() << Q_FUNC_INFO << "Null value" << (declaring_ ? "declaration" : "assignment")
                               << ": objectType=\"Map\""
                               << "propertyName=" + propertyName;
}

// Input: each event object lives while the QML handlers run.

void QmlMap::onMousePress(QMouseEvent& event)
{
  // The wrapper sits on the stack, so the signal has to be handled directly. A queued connection,
  // or a handler that keeps the pointer, would reach an object that no longer exists.
  QmlMouseEvent mouse(event, this);
  emit mousePressed(&mouse);
}

void QmlMap::onMouseMove(QMouseEvent& event)
{
  QmlMouseEvent mouse(event, this);
  emit mousePositionChanged(&mouse);
}

void QmlMap::onMouseRelease(QMouseEvent& event)
{
  QmlMouseEvent mouse(event, this);
  emit mouseReleased(&mouse);
}

void QmlMap::onMousePressRelease(QMouseEvent& event)
{
  QmlMouseEvent mouse(event, this);
  emit mouseClicked(&mouse);
}

void QmlMap::onMouseDoubleClick(QMouseEvent& event)
{
  QmlMouseEvent mouse(event, this);
  emit mouseDoubleClicked(&mouse);
}

void QmlMap::onMousePressAndHold(QMouseEvent& event)
{
  QmlMouseEvent mouse(event, this);
  emit mousePressAndHold(&mouse);
}

void QmlMap::onMouseWheel(QWheelEvent& event)
{
  QmlWheelEvent wheel(event, this);
  emit mouseWheel(&wheel);
}

void QmlMap::onKeyPress(QKeyEvent& event)
{
  QmlKeyEvent key(event);
  emit keyPressed(&key);
}

void QmlMap::onKeyRelease(QKeyEvent& event)
{
  QmlKeyEvent key(event);
  emit keyReleased(&key);
}

// Attaching a key handler turns the keyboard on, so an application need not set keyboardEnabled
// itself. This also overrides an earlier false; whichever comes last wins.
void QmlMap::connectNotify(const QMetaMethod& signal)
{
  if (signal == QMetaMethod::fromSignal(&QmlMap::keyPressed) ||
      signal == QMetaMethod::fromSignal(&QmlMap::keyReleased)) {
    qCDebug(QML_MAP) << Q_FUNC_INFO << "Signal connect:" << signal.name();
    setKeyboardEnabled(true);
  }
  QQuickItem::connectNotify(signal);
}

void QmlMap::disconnectNotify(const QMetaMethod& signal)
{
  if (signal == QMetaMethod::fromSignal(&QmlMap::keyPressed) ||
      signal == QMetaMethod::fromSignal(&QmlMap::keyReleased)) {
    // Qt calls this with its connection lock held, where asking whether a
    // signal is still connected would wait for that lock forever: the
    // question is asked once the disconnection has finished.
    const QByteArray name = signal.name();
    // Passing this as the context drops the queued call if the element is deleted first. The name
    // is copied into the lambda because the signal parameter is a reference that may be gone by
    // then.
    QMetaObject::invokeMethod(
        this,
        [this, name] {
          // The keyboard stays on while either signal has a listener, so removing a release
          // handler leaves a press handler working. A handler attached before the queued call runs
          // counts as well.
          const bool still = isSignalConnected(QMetaMethod::fromSignal(&QmlMap::keyPressed)) ||
                             isSignalConnected(QMetaMethod::fromSignal(&QmlMap::keyReleased));
          setKeyboardEnabled(still);
          qCDebug(QML_MAP) << Q_FUNC_INFO << "Signal disconnect:" << name << still;
        },
        Qt::QueuedConnection);
  }
  QQuickItem::disconnectNotify(signal);
}
