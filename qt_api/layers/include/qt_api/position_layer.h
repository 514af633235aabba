// A graphics layer that shows the device's positions from a Qt position
// source: a location symbol at the latest position (a course symbol turned
// along the direction of travel while moving), a trail joining successive
// positions and track points at the earlier ones. The application starts
// and stops the source; the layer does not own it.
#pragma once

#include <QGeoPositionInfoSource>

#include "qt_api/graphics_layer.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Position_layer_impl;

class PositionLayer : public GraphicsLayer {
  Q_OBJECT
public:
  explicit PositionLayer(QObject* parent = nullptr);
  PositionLayer(QGeoPositionInfoSource* source, QObject* parent = nullptr);

  void initConnections();

  QGeoPositionInfoSource* positionSource() const;
  // A null source is ignored.
  void setPositionSource(QGeoPositionInfoSource* source);

  // The symbols apply to graphics added from then on.
  MarkerSymbol defaultSymbol() const;
  void setDefaultSymbol(const MarkerSymbol& symbol);
  MarkerSymbol courseSymbol() const;
  void setCourseSymbol(const MarkerSymbol& symbol);
  MarkerSymbol trackPointSymbol() const;
  void setTrackPointSymbol(const MarkerSymbol& symbol);
  LineSymbol trailSymbol() const;
  void setTrailSymbol(const LineSymbol& symbol);

  bool showTrail() const;
  void setShowTrail(const bool& show);
  bool showTrackPoints() const;
  void setShowTrackPoints(const bool& show);
  bool showCourseSymbol() const;
  void setShowCourseSymbol(const bool& show);

signals:
  void positionSourceChanged();

protected:
  PositionLayer(Position_layer_impl* impl, QObject* parent);
  Position_layer_impl* position_impl() const;
};

} // namespace Gavlin
