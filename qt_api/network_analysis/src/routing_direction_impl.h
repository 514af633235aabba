// The record behind a routing direction. The routing result fills it from
// an answer (with the route's spatial reference) and rescales its time;
// on-device results fill it field by field.
#pragma once

#include "qt_api/routing_direction.h"
#include "qt_api/spatial_reference.h"

#include <QVariantMap>

namespace Gavlin {

struct Routing_direction_impl {
  double length = 0;
  double time = 0;
  QString text;
  qint64 eta = 0;
  RoutingManeuver maneuver = RoutingManeuver::Unknown;
  QString compressed_geometry;
  SpatialReference spatial_reference;
  // Null until decoded; geometry() stores what it decodes.
  mutable Geometry geometry;
  QList<DirectionsString> directions_strings;
  QList<DirectionsEvent> directions_events;

  // One "directions" feature already parsed; the geometry is decoded in
  // sr. Without "attributes" the five attribute fields stay.
  void read(const QVariantMap& feature, const SpatialReference& sr);
};

// The library's write access to a direction's record.
struct Routing_direction_fields {
  static Routing_direction_impl& of(RoutingDirection& direction) { return direction.impl_.write(); }
};

} // namespace Gavlin
