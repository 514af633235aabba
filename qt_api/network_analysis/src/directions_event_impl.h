// The record behind a directions event, which on-device results fill
// directly (the public class has no setters).
#pragma once

#include "qt_api/directions_event.h"

namespace Gavlin {

struct Directions_event_impl {
  qint64 eta = 0;
  Geometry geometry;
  QList<DirectionsString> directions_strings;
};

// The library's write access to an event's record.
struct Directions_event_fields {
  static Directions_event_impl& of(DirectionsEvent& event) { return event.impl_.write(); }
};

} // namespace Gavlin
