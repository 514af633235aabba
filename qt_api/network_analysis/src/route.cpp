// A route and its record: deep copies, graphic ownership and the totals.
#include "route_impl.h"

#include "routing_direction_impl.h"

#include "qt_api/graphic.h"
#include "qt_api/route.h"

namespace Gavlin {

// Makes Route a value type over a Route_impl that may be absent: getters then answer defaults,
// while setters go through getImpl(), which makes the record first. Copying a Route copies the
// record and clones its graphic; moving hands the record over and leaves the source without one.
// The graphic is a raw pointer that its destroyed signal sets back to null, and destroying or
// clearing the record releases it by the rule in release_route(). Solve results arrive in the
// units of their attributes until apply_unit_factors() rescales them.
Route_impl::~Route_impl() { release_route(); }

Route_impl* Route_impl::copy() const
{
  // The caller owns the new record; Route puts it into impl_ at once.
  auto* other = new Route_impl();
  if (route) {
    Feature* clone = route->clone(nullptr);
    Graphic* graphic = qobject_cast<Graphic*>(clone);
    // A clone that is no Graphic has no other holder, so it is deleted here, and the copy is left
    // without a graphic. Deleting a null clone does nothing.
    if (!graphic)
      delete clone;
    other->set_route(graphic);
  }
  // The fields are copied one by one: a field added to the record needs a line here, or copies of
  // a Route lose it.
  other->route_id = route_id;
  other->route_name = route_name;
  other->total_minutes = total_minutes;
  other->total_drive_minutes = total_drive_minutes;
  other->total_miles = total_miles;
  other->total_kilometers = total_kilometers;
  other->total_wait_minutes = total_wait_minutes;
  other->total_violation_minutes = total_violation_minutes;
  other->total_stop_minutes = total_stop_minutes;
  other->envelope = envelope;
  other->routing_directions = routing_directions;
  return other;
}

// Lets go of the graphic held before without deleting it; a caller that wants it gone uses
// release_route() first.
void Route_impl::set_route(Graphic* graphic)
{
  // Setting the same graphic again must not connect a second time; one connection per held graphic
  // is the rule.
  if (graphic == route)
    return;
  // Only the graphic held now may clear the field when it goes.
  if (route)
    disconnect(route, &QObject::destroyed, this, &Route_impl::on_route_deleted_);
  route = graphic;
  if (route)
    connect(route, &QObject::destroyed, this, &Route_impl::on_route_deleted_);
}

void Route_impl::release_route()
{
  // The pointer is saved and the field cleared before the delete. set_route(nullptr) also
  // disconnects the signal, so the deletion does not call back into this record.
  Graphic* graphic = route;
  set_route(nullptr);
  // A parent or a graphics layer means that something else holds the graphic, and it is left
  // alone. A clone made by copy() starts with no parent, so it goes with its record unless it is
  // given a holder.
  if (graphic && !graphic->parent() && !graphic->graphicsLayer())
    delete graphic;
}

// Only clears the field: destroyed is emitted from the QObject destructor, when the Graphic part
// is already gone and must not be used.
void Route_impl::on_route_deleted_() { route = nullptr; }

double Route_impl::total_cost(const QString& attribute_name) const
{
  if (!route)
    return 0;
  // For the attribute name "Time" this reads "Total_Time". A value that does not convert to a
  // number gives 0, which a caller cannot tell from a real total of zero.
  const QVariant value = route->attributeValue(QStringLiteral("Total_") + attribute_name);
  bool ok = false;
  const double cost = value.toDouble(&ok);
  return ok ? cost : 0;
}

void Route_impl::apply_unit_factors(const QString& time_attribute_name, const QString& length_attribute_name,
                                    const double& time_factor, const double& miles_factor,
                                    const double& kilometers_factor)
{
  if (time_attribute_name.isEmpty() || length_attribute_name.isEmpty())
    return;
  // With a time total of 2 and a factor of 60, total_minutes becomes 120; a length of 10 with
  // factors 1 and 1.609344 gives 10 miles and 16.09344 kilometres. Without a graphic both totals
  // are 0, and so are these three results.
  const double time = total_cost(time_attribute_name);
  const double length = total_cost(length_attribute_name);
  total_minutes = time * time_factor;
  total_miles = length * miles_factor;
  total_kilometers = length * kilometers_factor;
  // These are scaled in place, not derived from the graphic, so a second call would multiply them
  // again. Call this once for each set of solved values.
  total_drive_minutes *= time_factor;
  total_violation_minutes *= time_factor;
  total_wait_minutes *= time_factor;
  // Iterating by non-const reference reaches the list's own elements; a list still shared with
  // another QList detaches first.
  for (RoutingDirection& direction : routing_directions)
    Routing_direction_fields::of(direction).time *= time_factor;
}

Route::Route() : impl_(std::make_unique<Route_impl>()) {}

// A source that was moved from has no record, so its copy starts with a fresh default one.
Route::Route(const Route& other) : impl_(other.impl_ ? other.impl_->copy() : new Route_impl()) {}

Route::Route(Route&& other) noexcept = default;

Route& Route::operator=(const Route& other)
{
  // The new record is complete before reset() deletes the old one, and self-assignment skips a
  // needless clone.
  if (this != &other)
    impl_.reset(other.impl_ ? other.impl_->copy() : new Route_impl());
  return *this;
}

Route& Route::operator=(Route&& other) noexcept = default;

Route::~Route() = default;

Route_impl* Route::getImpl()
{
  // Gives a moved-from Route a usable record again. The pointer stays owned by the Route and is
  // valid until that Route is assigned to, moved from or destroyed.
  if (!impl_)
    impl_ = std::make_unique<Route_impl>();
  return impl_.get();
}

// Compares through the getters, so a missing record counts with its defaults. The graphic and the
// directions are not compared, and the doubles must match exactly.
bool Route::operator==(const Route& other) const
{
  return routeId() == other.routeId() && routeName() == other.routeName() && totalMinutes() == other.totalMinutes() &&
         totalDriveMinutes() == other.totalDriveMinutes() && totalMiles() == other.totalMiles() &&
         totalKilometers() == other.totalKilometers() && totalWaitMinutes() == other.totalWaitMinutes() &&
         totalViolationMinutes() == other.totalViolationMinutes() && totalStopMinutes() == other.totalStopMinutes() &&
         envelope() == other.envelope();
}

bool Route::isEmpty() const
{
  if (!impl_)
    return true;
  // The id and the directions are not looked at: a route with only an id of 7 counts as empty.
  // clear() leaves the same two in place.
  const Route_impl& r = *impl_;
  return !r.route && r.route_name.isEmpty() && r.total_minutes == 0 && r.total_drive_minutes == 0 &&
         r.total_miles == 0 && r.total_kilometers == 0 && r.total_wait_minutes == 0 && r.total_violation_minutes == 0 &&
         r.total_stop_minutes == 0 && r.envelope.isEmpty();
}

void Route::clear()
{
  if (!impl_)
    return;
  Route_impl& r = *impl_;
  r.release_route();
  r.route_name.clear();
  r.total_minutes = r.total_drive_minutes = r.total_miles = r.total_kilometers = 0;
  r.total_wait_minutes = r.total_violation_minutes = r.total_stop_minutes = 0;
  r.envelope.clear();
}

// From here on the record deletes the graphic on clearing or destruction if it then has neither
// parent nor layer. The caller may still delete it earlier, as the record watches for that.
void Route::setRoute(Graphic* route) { getImpl()->set_route(route); }
Graphic* Route::route() const { return impl_ ? impl_->route : nullptr; }
void Route::setRouteId(const int& id) { getImpl()->route_id = id; }
int Route::routeId() const { return impl_ ? impl_->route_id : 0; }
void Route::setRouteName(QString name) { getImpl()->route_name = std::move(name); }
QString Route::routeName() const { return impl_ ? impl_->route_name : QString(); }

void Route::setTotalMinutes(const double& value) { getImpl()->total_minutes = value; }
void Route::setTotalDriveMinutes(const double& value) { getImpl()->total_drive_minutes = value; }
void Route::setTotalMiles(const double& value) { getImpl()->total_miles = value; }
void Route::setTotalKilometers(const double& value) { getImpl()->total_kilometers = value; }
void Route::setTotalWaitMinutes(const double& value) { getImpl()->total_wait_minutes = value; }
void Route::setTotalViolationMinutes(const double& value) { getImpl()->total_violation_minutes = value; }
void Route::setTotalStopMinutes(const double& value) { getImpl()->total_stop_minutes = value; }
double Route::totalMinutes() const { return impl_ ? impl_->total_minutes : 0; }
double Route::totalDriveMinutes() const { return impl_ ? impl_->total_drive_minutes : 0; }
double Route::totalMiles() const { return impl_ ? impl_->total_miles : 0; }
double Route::totalKilometers() const { return impl_ ? impl_->total_kilometers : 0; }
double Route::totalWaitMinutes() const { return impl_ ? impl_->total_wait_minutes : 0; }
double Route::totalViolationMinutes() const { return impl_ ? impl_->total_violation_minutes : 0; }
double Route::totalStopMinutes() const { return impl_ ? impl_->total_stop_minutes : 0; }

void Route::setEnvelope(const Envelope& envelope) { getImpl()->envelope = envelope; }
Envelope Route::envelope() const { return impl_ ? impl_->envelope : Envelope(); }
void Route::setRoutingDirections(QList<RoutingDirection> directions)
{
  getImpl()->routing_directions = std::move(directions);
}
QList<RoutingDirection> Route::routingDirections() const
{
  return impl_ ? impl_->routing_directions : QList<RoutingDirection>();
}

double Route::totalCost(const QString& attributeName) const { return impl_ ? impl_->total_cost(attributeName) : 0; }

} // namespace Gavlin
