// Shows the device's position on a map: fixes from a position source and
// headings from a compass are put into the map's spatial reference and
// handed to the core map's location display, which draws them and keeps
// the map on the position in its auto-pan modes. The map makes one on
// request (Map::positionDisplay); until then, and on a map without a core
// map, settings are kept and applied when the display attaches.
#pragma once

#include "qt_api/object.h"
#include "qt_api/symbols/symbols.h"

#include <QString>

class QCompass;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace Gavlin {

class Position_display_impl;

enum class AutoPanMode { Off = 0, Default = 1, Navigation = 2, Compass = 3 };

class PositionDisplay : public Object {
  Q_OBJECT

public:
  explicit PositionDisplay(QObject* parent = nullptr);
  // The implementation becomes a child of the display.
  PositionDisplay(Position_display_impl* impl, QObject* parent);
  explicit PositionDisplay(QGeoPositionInfoSource* source, QObject* parent = nullptr);
  ~PositionDisplay() override;

  // Neither the source nor the compass is owned; a null one is ignored.
  QGeoPositionInfoSource* positionSource() const;
  void setPositionSource(QGeoPositionInfoSource* source);
  QCompass* compass() const;
  void setCompass(QCompass* compass);

  AutoPanMode mode() const;
  void setMode(AutoPanMode mode);
  float zoomScale() const;
  void setZoomScale(float scale);
  // In [0, 1]; values outside are held to it.
  float opacity() const;
  void setOpacity(float opacity);
  float wanderExtentFactor() const;
  void setWanderExtentFactor(float factor);
  float navigationPointHeightFactor() const;
  void setNavigationPointHeightFactor(float factor);
  bool showAccuracy() const;
  void setShowAccuracy(bool show);
  bool showPing() const;
  void setShowPing(bool show);
  bool showPosition() const;
  void setShowPosition(bool show);

  MarkerSymbol courseSymbol() const;
  void setCourseSymbol(const MarkerSymbol& symbol);
  // Empty until the display is attached to a map.
  MarkerSymbol defaultSymbol() const;
  void setDefaultSymbol(const MarkerSymbol& symbol);
  MarkerSymbol headingSymbol() const;
  void setHeadingSymbol(const MarkerSymbol& symbol);
  MarkerSymbol pingSymbol() const;
  void setPingSymbol(const MarkerSymbol& symbol);
  FillSymbol accuracySymbol() const;
  void setAccuracySymbol(const FillSymbol& symbol);

  void initConnections();
  Position_display_impl* impl() const { return impl_; }

signals:
  void positionSourceChanged();
  void compassSensorChanged();
  void positionDisplayError(QString error);
  void modeChanged();

private:
  Position_display_impl* impl_;
};

} // namespace Gavlin
