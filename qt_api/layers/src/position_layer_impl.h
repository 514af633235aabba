// The private side of the position layer: the guarded position source, the
// symbols and switches, and the last position shown. Positions arrive on
// the layer's thread; the position lock keeps one update at a time.
#pragma once

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QMutex>
#include <QPointer>

#include "graphics_layer_impl.h"
#include "qt_api/point.h"
#include "qt_api/symbols/symbols.h"

namespace Gavlin {

class Position_layer_impl : public Graphics_layer_impl {
  Q_OBJECT
public:
  // The default course symbol keeps north-up alignment unless a source is
  // given at construction.
  explicit Position_layer_impl(QGeoPositionInfoSource* source = nullptr, QObject* parent = nullptr);

  QGeoPositionInfoSource* position_source() const { return position_source_; }
  void set_position_source(QGeoPositionInfoSource* source);

  MarkerSymbol course_symbol;
  MarkerSymbol default_symbol;
  MarkerSymbol track_point_symbol;
  LineSymbol trail_symbol;
  bool show_trail = true;
  bool show_track_points = true;
  bool show_course_symbol = true;

  int location_graphic_id() const { return location_graphic_id_; }

signals:
  // Declared for position errors; no path reports one yet.
  void position_layer_error(const QString& error_message);
  void position_source_changed();

protected slots:
  void on_position_changed(const QGeoPositionInfo& new_position);

private:
  qint64 add_(const Geometry& geometry, const Symbol& symbol);

  // Guarded: the application may delete its source first.
  QPointer<QGeoPositionInfoSource> position_source_;
  SpatialReference position_spatial_reference_{4326};
  bool needs_projection_ = false;
  bool projection_checked_ = false;
  int location_graphic_id_ = -1;
  Point current_position_;
  Point previous_position_;
  QMutex position_mutex_;
};

} // namespace Gavlin
