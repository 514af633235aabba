// The application's handle on one map: its spatial reference and extent,
// navigation with or without animation and snapping, conversions between
// the map item's logical pixels and map coordinates, and the signals by
// which input reaches the application. The core map exists once a map item
// binds the map; until then navigation does nothing and extents are empty.
//
// Ownership: the application owns its Map (on the stack, or by a QObject
// parent it chooses). A map item deletes the map only when the map is the
// item's Qt child (map->setParent(item)): then with the item, or when the
// item's OpenGL context goes. Layers stay the application's: the map holds
// them without owning them; a layer that is deleted leaves its map first,
// and a map that goes removes its layers (it does not delete them).
#pragma once

#include "qt_api/envelope.h"
// The whole class, not a declaration: moc then registers Layer* for the
// queued delivery of layerAddError.
#include "qt_api/layer.h"
#include "qt_api/object.h"
#include "qt_api/point.h"
#include "qt_api/spatial_reference.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRectF>
#include <QStringList>
#include <QTouchEvent>
#include <QVariant>
#include <QWheelEvent>

namespace Gavlin {

class Map_impl;
class Grid;
class PositionDisplay;
class ResolutionList;
class TimeExtent;

enum class AnimationMode { NoAnimation = 0, Animate = 1 };
enum class MouseWheelZoomDirection { ForwardZoomsIn = 0, ForwardZoomsOut = 1 };

class Map : public Object {
  Q_OBJECT

public:
  explicit Map(QObject* parent = nullptr);
  ~Map() override;

  int width() const;
  int height() const;
  bool isInitialized() const;
  bool isReady() const;
  void refresh();

  Envelope extent() const;
  // An empty geometry, or one whose envelope has a corner that is not
  // finite, is ignored.
  void setExtent(const Geometry& geometry);
  Envelope fullExtent() const;
  void setFullExtent(const Envelope& envelope);
  double scale() const;
  void setScale(double scale);
  void setScale(double scale, float x, float y);
  double minScale() const;
  double maxScale() const;
  void setMinScale(double scale);
  void setMaxScale(double scale);
  double resolution() const;
  ResolutionList* resolutionList();

  AnimationMode animationMode() const;
  void setAnimationMode(AnimationMode mode);
  double animationDuration() const;
  void setAnimationDuration(double seconds);
  bool isPanAnimationEnabled() const;
  void setPanAnimationEnabled(bool enabled);
  bool isWrapAroundEnabled() const;
  void setWrapAroundEnabled(bool enabled);
  void setWexoLogoVisible(bool visible);
  bool isWexoLogoVisible() const;
  bool isHidingNoDataTiles() const;
  void setHidingNoDataTiles(bool hide);
  bool isZoomSnapEnabled() const;
  void setZoomSnapEnabled(bool enabled);

  // Multiplies the resolution (map units per pixel) by factor about the
  // point (the centre without one): a factor above 1 zooms out, below 1
  // zooms in (0.5 shows half the width). Snaps to the known resolutions
  // when zoom snapping is on; values that are not finite and positive are
  // ignored.
  void zoom(double factor);
  void zoom(double factor, const Point& point);
  void zoomTo(const Geometry& geometry);
  void zoomToResolution(double resolution);
  void zoomToResolution(double resolution, const Point& point);
  void zoomToScale(double scale);
  void zoomToScale(double scale, const Point& point);
  void panTo(const Geometry& geometry);
  double rotation() const;
  void setRotation(double degrees);
  void setRotation(double degrees, float x, float y);

  MouseWheelZoomDirection mouseWheelZoomDirection() const;
  void setMouseWheelZoomDirection(MouseWheelZoomDirection direction);
  bool zoomByPinchingEnabled() const;
  void enableZoomByPinching(bool enabled);
  bool isRotationByPinchingEnabled() const;
  void setRotationByPinchingEnabled(bool enabled);
  bool isPanToleranceEnabled() const;
  void setPanToleranceEnabled(bool enabled);
  int panTolerance() const;
  void setPanTolerance(int pixels);
  bool isKeyboardEnabled() const;
  void setKeyboardEnabled(bool enabled);
  bool magnifierOnPressAndHoldEnabled() const;
  void enableMagnifierOnPressAndHold(bool enabled);
  bool mapPanningByMagnifierEnabled() const;
  void enableMapPanningByMagnifier(bool enabled);

  Point toMapPoint(int x, int y) const;
  Point toScreenPoint(const Point& point) const;
  // The labels the map's label engine has placed and shows now, one map
  // each: "text", and the box the text covers on the screen, "x", "y",
  // "width" and "height" in device-independent pixels (the bounds of the
  // turned text). For checks of what the labelling did; empty while
  // nothing is labelled.
  QVariantList placedLabels() const;
  SpatialReference spatialReference() const;
  // Exception "Cannot change spatial reference of map containing layers".
  void setSpatialReference(const SpatialReference& sr);
  QString mapUnits() const;
  // Layers in drawing order (index 0 first). A layer belongs to at most one
  // map; without a map item the calls refuse (false) but the layer starts
  // initialising.
  bool addLayer(Layer* layer);
  bool insertLayer(Layer* layer, int index);
  bool moveLayer(int from, int to);
  bool setLayers(const QList<Layer*>& layers);
  int layerCount() const;
  QStringList layerNames() const;
  bool containsLayer(Layer* layer) const;
  Layer* layer(int index) const;
  // The first whose name equals this one ignoring case.
  Layer* layer(const QString& name) const;
  QList<Layer*> layers() const;
  void removeLayer(Layer* layer);
  void removeLayer(int index);
  // Every layer whose name equals this one ignoring case.
  void removeLayer(const QString& name);
  void removeAll();

  // Made on first request once a map item has bound the map; null before.
  PositionDisplay* positionDisplay();
  // Made on first call once a map item has bound the map; null before.
  Grid* grid();

  // The time window time-aware layers draw for. The application keeps
  // ownership: an extent it deletes reads as null here. Null (or deleted)
  // means no window: the map draws everything.
  TimeExtent* timeInterval() const;
  void setTimeInterval(TimeExtent* interval);

  void initConnections();
  Map_impl* impl() const { return impl_; }

signals:
  void extentChanged();
  void mapReady();
  void layerProgress(int progress);
  // Qualified: applications connect by this signature.
  void layerAddError(Gavlin::Layer* layer, QString error);
  void rectChanged(QRectF rect);
  void mousePress(QMouseEvent& mouseEvent);
  void mouseMove(QMouseEvent& mouseEvent);
  void mouseRelease(QMouseEvent& mouseEvent);
  void mousePressRelease(QMouseEvent& mouseEvent);
  void mousePressAndHold(QMouseEvent& mouseEvent);
  void mouseDoubleClick(QMouseEvent& mouseEvent);
  void mouseWheel(QWheelEvent& wheelEvent);
  void keyPress(QKeyEvent& keyEvent);
  void keyRelease(QKeyEvent& keyEvent);
  void touch(QTouchEvent& event);

private:
  Map_impl* impl_;
};

} // namespace Gavlin
