// An event along a direction (crossing a time zone, passing a toll...):
// its arrival time, geometry and typed texts. On-device results fill it;
// a value whose copies never share.
#pragma once

#include "qt_api/directions_string.h"
#include "qt_api/geometry/geometry.h"

#include <QList>

namespace Gavlin {

struct Directions_event_impl;
struct Directions_event_fields;

class DirectionsEvent {
public:
  DirectionsEvent();
  DirectionsEvent(const DirectionsEvent& other);
  DirectionsEvent(DirectionsEvent&& other) noexcept;
  DirectionsEvent& operator=(const DirectionsEvent& other);
  DirectionsEvent& operator=(DirectionsEvent&& other) noexcept;
  ~DirectionsEvent();

  qint64 eta() const;
  Geometry geometry() const;
  QList<DirectionsString> directionsStrings() const;

  bool operator==(const DirectionsEvent& other) const;
  bool operator!=(const DirectionsEvent& other) const { return !(*this == other); }
  // Eta 0, an empty geometry and no texts.
  bool isEmpty() const;
  // Also clears the geometry.
  void clear();

private:
  friend struct Directions_event_fields;
  Value_record<Directions_event_impl> impl_;
};

} // namespace Gavlin
