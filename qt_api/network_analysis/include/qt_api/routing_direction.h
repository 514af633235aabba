// One maneuver of a solved route: its length, time, arrival, kind,
// instruction, typed texts, events and polyline. Read from a "/solve"
// answer, the polyline is decoded from the service's compressed text on
// first use. A value whose copies never share.
#pragma once

#include "qt_api/directions_event.h"
#include "qt_api/directions_string.h"
#include "qt_api/geometry/geometry.h"

#include <QList>
#include <QString>

namespace Gavlin {

enum class RoutingManeuver : int {
  Unknown = 0,
  Stop = 1,
  Straight = 2,
  BearLeft = 3,
  BearRight = 4,
  TurnLeft = 5,
  TurnRight = 6,
  SharpLeft = 7,
  SharpRight = 8,
  UTurn = 9,
  Ferry = 10,
  Roundabout = 11,
  HighwayMerge = 12,
  HighwayExit = 13,
  HighwayChange = 14,
  ForkCenter = 15,
  ForkLeft = 16,
  ForkRight = 17,
  Depart = 18,
  TripItem = 19,
  EndOfFerry = 20,
  RampRight = 21,
  RampLeft = 22,
  TurnLeftRight = 23,
  TurnRightLeft = 24,
  TurnRightRight = 25,
  TurnLeftLeft = 26,
  PedestrianRamp = 27,
  Elevator = 28,
  Escalator = 29,
  Stairs = 30,
  DoorPassage = 31
};

struct Routing_direction_impl;
struct Routing_direction_fields;

class RoutingDirection {
public:
  RoutingDirection();
  RoutingDirection(const RoutingDirection& other);
  RoutingDirection(RoutingDirection&& other) noexcept;
  RoutingDirection& operator=(const RoutingDirection& other);
  RoutingDirection& operator=(RoutingDirection&& other) noexcept;
  ~RoutingDirection();

  double length() const;
  double time() const;
  QString text() const;
  qint64 eta() const;
  RoutingManeuver maneuver() const;
  QList<DirectionsString> directionsStrings() const;
  QList<DirectionsEvent> directionsEvents() const;
  // Decoded from the compressed text on the first call and kept; a
  // malformed text gives an empty polyline.
  Geometry geometry() const;

  bool operator==(const RoutingDirection& other) const;
  bool operator!=(const RoutingDirection& other) const { return !(*this == other); }
  // The geometry plays no part.
  bool isEmpty() const;
  // Keeps the geometry, its compressed text and spatial reference.
  void clear();

  // One "directions" feature of a "/solve" answer; its geometry is read
  // in an empty spatial reference. Without "attributes" the length, time,
  // eta, maneuver and text stay; the texts list is always read again.
  void fromJson(const QString& json);

  // A null text outside the enumeration.
  static QString RoutingManeuverToString(const RoutingManeuver& maneuver);
  // Case-sensitive; Unknown for any other text.
  static RoutingManeuver StringToRoutingManeuver(const QString& text);

private:
  friend struct Routing_direction_fields;
  Value_record<Routing_direction_impl> impl_;
};

} // namespace Gavlin
