// The "Map" element of QML: it makes its own public map and the Qt Quick
// item that draws it, offers the map's settings, layers, navigation and
// screen-to-map conversions, and passes the user's input to QML handlers
// synchronously, so that a handler can stop the map's own reaction.
//
// Ownership: the element owns its public map and map item and deletes both
// (the item first) on reset and with itself. Companions it hands out (grid,
// resolution list) are its Qt children and reach the map through guarded
// pointers, so one QML still holds after a reset answers neutral values.
// A bad argument never throws: it is logged and answered neutrally.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_polygon.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Map/qml_key_event.h>
#include <TorvikRuntimeLib/Map/qml_mouse_event.h>
#include <TorvikRuntimeLib/Map/qml_wheel_event.h>

#include <qt_api/map.h>
#include <qt_api/map_quick_item.h>

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QStringList>

class QmlGrid;
class QmlPositionDisplay;
class QmlLayer;
class QmlResolutionList;
class QmlTimeExtent;

namespace Gavlin {
class TimeExtent;
}

class QmlMap : public QQuickItem {
  Q_OBJECT
  Q_CLASSINFO("DefaultProperty", "objects")
  Q_PROPERTY(QString objectType READ objectType CONSTANT)
  Q_PROPERTY(QmlEnums::MapStatus status READ status NOTIFY statusChanged)
  Q_PROPERTY(QmlEnvelope* extent READ extent WRITE setExtent NOTIFY extentChanged)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent WRITE setFullExtent NOTIFY fullExtentChanged)
  Q_PROPERTY(double mapScale READ mapScale WRITE setMapScale NOTIFY mapScaleChanged)
  Q_PROPERTY(double minMapScale READ minMapScale WRITE setMinMapScale NOTIFY minMapScaleChanged)
  Q_PROPERTY(double maxMapScale READ maxMapScale WRITE setMaxMapScale NOTIFY maxMapScaleChanged)
  Q_PROPERTY(QmlPolygon* visibleExtent READ visibleExtent NOTIFY extentChanged)
  Q_PROPERTY(bool wrapAroundEnabled READ wrapAroundEnabled WRITE setWrapAroundEnabled NOTIFY wrapAroundEnabledChanged)
  Q_PROPERTY(bool wexoLogoVisible READ wexoLogoVisible WRITE setWexoLogoVisible NOTIFY wexoLogoVisibleChanged)
  Q_PROPERTY(bool hidingNoDataTiles READ hidingNoDataTiles WRITE setHidingNoDataTiles NOTIFY hidingNoDataTilesChanged)
  Q_PROPERTY(double mapRotation READ mapRotation WRITE setMapRotation NOTIFY mapRotationChanged)
  Q_PROPERTY(
      bool panAnimationEnabled READ panAnimationEnabled WRITE setPanAnimationEnabled NOTIFY panAnimationEnabledChanged)
  Q_PROPERTY(double animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY animationDurationChanged)
  Q_PROPERTY(
      QmlEnums::AnimationMode animationMode READ animationMode WRITE setAnimationMode NOTIFY animationModeChanged)
  Q_PROPERTY(int panTolerance READ panTolerance WRITE setPanTolerance NOTIFY panToleranceChanged)
  Q_PROPERTY(
      bool panToleranceEnabled READ panToleranceEnabled WRITE setPanToleranceEnabled NOTIFY panToleranceEnabledChanged)
  Q_PROPERTY(bool zoomSnapEnabled READ zoomSnapEnabled WRITE setZoomSnapEnabled NOTIFY zoomSnapEnabledChanged)
  Q_PROPERTY(bool rotationByPinchingEnabled READ rotationByPinchingEnabled WRITE setRotationByPinchingEnabled NOTIFY
                 rotationByPinchingEnabledChanged)
  Q_PROPERTY(bool zoomByPinchingEnabled READ zoomByPinchingEnabled WRITE setZoomByPinchingEnabled NOTIFY
                 zoomByPinchingEnabledChanged)
  Q_PROPERTY(QmlEnums::MouseWheelZoomDirection wheelZoomDirection READ wheelZoomDirection WRITE setWheelZoomDirection
                 NOTIFY wheelZoomDirectionChanged)
  Q_PROPERTY(bool magnifierOnPressAndHoldEnabled READ magnifierOnPressAndHoldEnabled WRITE
                 setMagnifierOnPressAndHoldEnabled NOTIFY magnifierOnPressAndHoldEnabledChanged)
  Q_PROPERTY(bool mapPanningByMagnifierEnabled READ mapPanningByMagnifierEnabled WRITE setMapPanningByMagnifierEnabled
                 NOTIFY mapPanningByMagnifierEnabledChanged)
  Q_PROPERTY(int layerCount READ layerCount NOTIFY layerCountChanged)
  Q_PROPERTY(QStringList layerNames READ layerNames)
  Q_PROPERTY(QQmlListProperty<QmlLayer> layers READ layers NOTIFY layersChanged)
  Q_PROPERTY(bool keyboardEnabled READ keyboardEnabled WRITE setKeyboardEnabled NOTIFY keyboardEnabledChanged)
  Q_PROPERTY(QString mapUnits READ mapUnits NOTIFY statusChanged)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference WRITE setSpatialReference NOTIFY
                 spatialReferenceChanged)
  Q_PROPERTY(QmlGrid* grid READ grid CONSTANT)
  Q_PROPERTY(double resolution READ resolution NOTIFY extentChanged)
  Q_PROPERTY(QmlResolutionList* resolutionList READ resolutionList CONSTANT)
  Q_PROPERTY(QmlTimeExtent* timeInterval READ timeInterval WRITE setTimeInterval NOTIFY timeIntervalChanged)
  Q_PROPERTY(QmlPositionDisplay* positionDisplay READ positionDisplay CONSTANT)
  Q_PROPERTY(QQmlListProperty<QObject> objects READ objects DESIGNABLE false)

public:
  explicit QmlMap(QQuickItem* parent = nullptr);
  ~QmlMap() override;

  // Makes the map item; replaceable so tests can see a failed item.
  using MapItemMaker = Gavlin::MapQuickItem* (*)(Gavlin::Map*, QQuickItem*);
  static MapItemMaker& mapItemMaker();

  QString objectType() const { return QStringLiteral("Map"); }
  QmlEnums::MapStatus status() const { return status_; }
  // Null when the map item could not be made.
  Gavlin::Map* rtMap() const { return map_; }
  Gavlin::MapQuickItem* mapItem() const { return item_; }

  QmlEnvelope* extent() const;
  void setExtent(QmlEnvelope* extent);
  QmlEnvelope* fullExtent() const;
  void setFullExtent(QmlEnvelope* extent);
  double mapScale() const;
  void setMapScale(double scale);
  double minMapScale() const;
  void setMinMapScale(double scale);
  double maxMapScale() const;
  void setMaxMapScale(double scale);
  QmlPolygon* visibleExtent() const;
  bool wrapAroundEnabled() const;
  void setWrapAroundEnabled(bool enabled);
  bool wexoLogoVisible() const;
  void setWexoLogoVisible(bool visible);
  bool hidingNoDataTiles() const;
  void setHidingNoDataTiles(bool hide);
  double mapRotation() const;
  void setMapRotation(double degrees);
  bool panAnimationEnabled() const;
  void setPanAnimationEnabled(bool enabled);
  double animationDuration() const;
  void setAnimationDuration(double seconds);
  QmlEnums::AnimationMode animationMode() const;
  void setAnimationMode(QmlEnums::AnimationMode mode);
  int panTolerance() const;
  void setPanTolerance(int pixels);
  bool panToleranceEnabled() const;
  void setPanToleranceEnabled(bool enabled);
  bool zoomSnapEnabled() const;
  void setZoomSnapEnabled(bool enabled);
  bool rotationByPinchingEnabled() const;
  void setRotationByPinchingEnabled(bool enabled);
  bool zoomByPinchingEnabled() const;
  void setZoomByPinchingEnabled(bool enabled);
  QmlEnums::MouseWheelZoomDirection wheelZoomDirection() const;
  void setWheelZoomDirection(QmlEnums::MouseWheelZoomDirection direction);
  bool magnifierOnPressAndHoldEnabled() const;
  void setMagnifierOnPressAndHoldEnabled(bool enabled);
  bool mapPanningByMagnifierEnabled() const;
  void setMapPanningByMagnifierEnabled(bool enabled);
  int layerCount() const;
  QStringList layerNames() const;
  QQmlListProperty<QmlLayer> layers();
  bool keyboardEnabled() const;
  void setKeyboardEnabled(bool enabled);
  QString mapUnits() const;
  QmlSpatialReference* spatialReference();
  // The map's own spatial reference, for maps whose first layer brings none
  // (graphics, feature tables in another system). Only while the map holds
  // no layers: afterwards the map keeps its reference and warns.
  void setSpatialReference(QmlSpatialReference* spatialReference);
  QmlGrid* grid();
  double resolution() const;
  QmlResolutionList* resolutionList();
  QmlPositionDisplay* positionDisplay();
  // A new wrapper over a copy of the map's window; null for none.
  QmlTimeExtent* timeInterval() const;
  // The element keeps its own copy of the window it gives the map, so
  // QML collecting the value it wrote leaves the map's window intact.
  void setTimeInterval(QmlTimeExtent* interval);
  QQmlListProperty<QObject> objects();

  // A new runtime map and map item in place of the old ones, with the
  // element's settings (not its layers, extent or spatial reference).
  Q_INVOKABLE void reset();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void setMapRotation(double degrees, float x, float y);
  Q_INVOKABLE bool addLayer(QmlLayer* layer);
  Q_INVOKABLE bool insertLayer(QmlLayer* layer, int index);
  Q_INVOKABLE bool containsLayer(QmlLayer* layer) const;
  Q_INVOKABLE QmlLayer* layerByIndex(int index) const;
  Q_INVOKABLE QmlLayer* layerByName(const QString& layerName) const;
  Q_INVOKABLE void removeLayer(QmlLayer* layer);
  Q_INVOKABLE void removeLayerByIndex(int index);
  Q_INVOKABLE void removeAll();
  Q_INVOKABLE bool moveLayer(int currentIndex, int newIndex);
  Q_INVOKABLE QmlPoint* toMapPoint(double x, double y) const;
  Q_INVOKABLE QmlPoint* toMapPoint(const QVariant& object) const;
  Q_INVOKABLE QPointF toScreenPoint(const QVariant& point) const;
  // The labels placed and shown now: "text" and the screen box "x", "y",
  // "width", "height" of each (the public map's placedLabels).
  Q_INVOKABLE QVariantList placedLabels() const;
  Q_INVOKABLE QmlGeometry* toMapGeometry(const QVariant& geometry) const;
  Q_INVOKABLE QVariant fromMapGeometry(const QVariant& geometry) const;
  Q_INVOKABLE void zoom(double factor);
  Q_INVOKABLE void zoom(double factor, const QVariant& point);
  Q_INVOKABLE void zoomToScale(double scale);
  Q_INVOKABLE void zoomToScale(double scale, const QVariant& point);
  Q_INVOKABLE void zoomToResolution(double resolution);
  Q_INVOKABLE void zoomToResolution(double resolution, const QVariant& point);
  Q_INVOKABLE void zoomTo(const QVariant& geometry);
  Q_INVOKABLE void panTo(const QVariant& geometry);

  // For the layer wrappers.
  QmlLayer* layer(Gavlin::Layer* layer) const;
  int layerIndex(Gavlin::Layer* layer) const;
  // The envelope in the map's spatial reference; empty for null.
  Gavlin::Envelope projectedExtent(QmlEnvelope* envelope) const;
  QmlPolygon* toMapPolygon(double x1, double y1, double x2, double y2) const;
  void setPropertyNullWarning(const QString& propertyName) const;

  void classBegin() override;
  void componentComplete() override;

signals:
  void progressChanged();
  void statusChanged();
  void extentChanged();
  void fullExtentChanged();
  void layersChanged();
  void spatialReferenceChanged();
  void mousePressed(QmlMouseEvent* mouse);
  void mousePositionChanged(QmlMouseEvent* mouse);
  void mouseReleased(QmlMouseEvent* mouse);
  void mouseClicked(QmlMouseEvent* mouse);
  void mouseDoubleClicked(QmlMouseEvent* mouse);
  void mousePressAndHold(QmlMouseEvent* mouse);
  void mouseWheel(QmlWheelEvent* wheel);
  void keyPressed(QmlKeyEvent* key);
  void keyReleased(QmlKeyEvent* key);
  void mapScaleChanged();
  void minMapScaleChanged();
  void maxMapScaleChanged();
  void layerCountChanged();
  void mapRotationChanged();
  void wexoLogoVisibleChanged();
  void wrapAroundEnabledChanged();
  void hidingNoDataTilesChanged();
  void panAnimationEnabledChanged();
  void animationDurationChanged();
  void animationModeChanged();
  void keyboardEnabledChanged();
  void panToleranceChanged();
  void panToleranceEnabledChanged();
  void zoomSnapEnabledChanged();
  void rotationByPinchingEnabledChanged();
  void zoomByPinchingEnabledChanged();
  void wheelZoomDirectionChanged();
  void magnifierOnPressAndHoldEnabledChanged();
  void mapPanningByMagnifierEnabledChanged();
  void timeIntervalChanged();

private slots:
  void onMapReady();
  void onExtentChanged();
  void onMousePress(QMouseEvent& event);
  void onMouseMove(QMouseEvent& event);
  void onMouseRelease(QMouseEvent& event);
  void onMousePressRelease(QMouseEvent& event);
  void onMouseDoubleClick(QMouseEvent& event);
  void onMousePressAndHold(QMouseEvent& event);
  void onMouseWheel(QWheelEvent& event);
  void onKeyPress(QKeyEvent& event);
  void onKeyRelease(QKeyEvent& event);
  void onFocusChanged(bool focus);

protected:
  void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

private:
  void create();
  // With announce false (the destructor) no signal is emitted.
  void destroy(bool announce = true);
  void resize();
  void connectSignals();
  void disconnectSignals();
  void setStatus(QmlEnums::MapStatus status);
  void setOwnership(QObject* object) const;
  QmlPoint* newPoint(double x, double y) const;

  static void layerAppend(QQmlListProperty<QmlLayer>* list, QmlLayer* layer);
  static int layersCount(QQmlListProperty<QmlLayer>* list);
  static QmlLayer* layerAt(QQmlListProperty<QmlLayer>* list, int index);
  static void layersClear(QQmlListProperty<QmlLayer>* list);
  static void objectAppend(QQmlListProperty<QObject>* list, QObject* object);
  static int objectsCount(QQmlListProperty<QObject>* list);
  static QObject* objectAt(QQmlListProperty<QObject>* list, int index);
  static void objectsClear(QQmlListProperty<QObject>* list);

  bool declaring_ = false;
  QPointer<Gavlin::Map> map_;
  QPointer<Gavlin::MapQuickItem> item_;
  QPointer<QmlSpatialReference> spatialReference_;
  QPointer<QmlGrid> grid_;
  QPointer<QmlResolutionList> resolutionList_;
  QPointer<QmlPositionDisplay> positionDisplay_;
  // The map's time window, owned here (a Qt child of the element).
  QPointer<Gavlin::TimeExtent> timeInterval_;
  QmlEnums::MapStatus status_ = QmlEnums::MapStatusUninitialized;
  QList<QPointer<QmlLayer>> pendingLayers_;
};
