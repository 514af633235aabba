// An event along a direction: a plain value over its record.
#include "directions_event_impl.h"

namespace Gavlin {

DirectionsEvent::DirectionsEvent() = default;
DirectionsEvent::DirectionsEvent(const DirectionsEvent& other) = default;
DirectionsEvent::DirectionsEvent(DirectionsEvent&& other) noexcept = default;
DirectionsEvent& DirectionsEvent::operator=(const DirectionsEvent& other) = default;
DirectionsEvent& DirectionsEvent::operator=(DirectionsEvent&& other) noexcept = default;
DirectionsEvent::~DirectionsEvent() = default;

// The getters return by value, so changing what they return does not change the event.
qint64 DirectionsEvent::eta() const { return impl_.read().eta; }
Geometry DirectionsEvent::geometry() const { return impl_.read().geometry; }
QList<DirectionsString> DirectionsEvent::directionsStrings() const { return impl_.read().directions_strings; }

bool DirectionsEvent::operator==(const DirectionsEvent& other) const
{
  // References to both records, so comparing copies neither.
  const Directions_event_impl& a = impl_.read();
  const Directions_event_impl& b = other.impl_.read();
  // Two events whose geometry was never set are alike too.
  const bool same_geometry = (a.geometry.isNull() && b.geometry.isNull()) || a.geometry == b.geometry;
  // The lists are compared in order: the same strings in another order make the events differ.
  return a.eta == b.eta && same_geometry && a.directions_strings == b.directions_strings;
}

// Tests the geometry with isEmpty rather than isNull, so one that was set but holds nothing still
// counts as empty.
bool DirectionsEvent::isEmpty() const
{
  const Directions_event_impl& a = impl_.read();
  return a.eta == 0 && a.geometry.isEmpty() && a.directions_strings.isEmpty();
}

void DirectionsEvent::clear()
{
  // An event without a record has nothing to reset and is left untouched. Otherwise the whole
  // record is replaced by a default one, for which isEmpty holds.
  if (impl_.has_record())
    impl_.write() = Directions_event_impl();
}

} // namespace Gavlin
