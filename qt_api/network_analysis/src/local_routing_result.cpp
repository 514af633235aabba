// The routing result of an on-device solve, made from the core's route
// result so that it reads like an online one: one route whose graphic
// carries a "Total_" attribute per accumulated cost, its directions with
// strings and events, the solve conditions as messages of type 50, and the
// solved stops and barriers when the parameters ask for them.
#include "routing_result_impl.h"

#include "core_enumerations.h"
#include "directions_event_impl.h"
#include "local_route_output.h"
#include "local_route_task_parameters_impl.h"
#include "route_impl.h"
#include "routing_direction_impl.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/graphic.h"
#include "qt_api/solve_condition.h"
#include "qt_api/symbols/symbol.h"
#include "qt_api/internal/utf8_text.h"

#include "trevan/route_settings.h"

#include "geometry/polyline.h"

#include <stdexcept>

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;

namespace {

// The constructor turns one solved core result into public values in a single pass: conditions
// become messages, maneuvers become directions, and the route's drive time and length are summed
// from those directions. The parameters supply the output spatial reference and the names of the
// costs to report, so they have to be alive during the call. Stops and barriers are taken from the
// parameters' own record, not from the core result, and only when that record is an on-device one.
QList<DirectionsString> directions_strings(const trevan::Route_result::Direction_strings& strings)
{
  QList<DirectionsString> list;
  list.reserve(static_cast<int>(strings.size()));
  for (const auto& string : strings)
    list.append(DirectionsString(to_directions_string_type(static_cast<int>(string.second)), utf8_text(string.first)));
  return list;
}

RoutingManeuver to_routing_maneuver(int core_code)
{
  // The cast relies on both enumerations using the same numbers from 1 to 31. Codes outside that
  // range, such as 0 or 32, become Unknown, so the cast yields no value the public side does not
  // name.
  return core_code >= 1 && core_code <= 31 ? static_cast<RoutingManeuver>(core_code) : RoutingManeuver::Unknown;
}

QList<RoutingDirection> make_routing_directions(const trevan::Route_result& core, const SpatialReference& sr)
{
  QList<RoutingDirection> directions;
  directions.reserve(static_cast<int>(core.m_directions.size()));
  // Values are filled in place: a QList appends by copy.
  for (const trevan::Route_result::Direction_maneuver& maneuver : core.m_directions) {
    directions.append(RoutingDirection());
    // The reference stays good because directions is not appended to again until the next pass.
    // The same holds for event_fields and the inner list.
    Routing_direction_impl& fields = Routing_direction_fields::of(directions.last());
    for (const trevan::Route_result::Direction_event& core_event : maneuver.m_events) {
      fields.directions_events.append(DirectionsEvent());
      Directions_event_impl& event_fields = Directions_event_fields::of(fields.directions_events.last());
      event_fields.geometry = create_geometry_from_core(core_event.m_geometry, sr);
      event_fields.eta = core_event.m_eta.to_unix_milliseconds();
      event_fields.directions_strings = directions_strings(core_event.m_strings);
    }
    fields.directions_strings = directions_strings(maneuver.m_strings);
    fields.maneuver = to_routing_maneuver(static_cast<int>(maneuver.m_maneuver_type));
    fields.time = maneuver.m_time;
    fields.length = maneuver.m_length;
    fields.eta = maneuver.m_eta.to_unix_milliseconds();
    // The plain text is the first string, which also stays in the full list. The check is needed
    // because front() on an empty vector is undefined.
    fields.text = maneuver.m_strings.empty() ? QString() : utf8_text(maneuver.m_strings.front().first);
    fields.geometry = create_geometry_from_core(maneuver.m_geometry, sr);
    fields.spatial_reference = sr;
  }
  return directions;
}

QVariantMap route_attributes(const trevan::Route_result& core, const RouteTaskParameters& parameters)
{
  QVariantMap attributes;
  QStringList names = parameters.accumulateAttributeNames();
  // The impedance is added so that its total appears even if it is not accumulated. If it is
  // already listed, the second insert overwrites the same key: Time and Length with impedance Time
  // give two totals, not three.
  names.append(parameters.impedanceAttributeName());
  for (const QString& name : names) {
    // The try sits inside the loop, so a name that throws loses its own total and the remaining
    // names are still looked up.
    try {
      attributes.insert(QStringLiteral("Total_") + name, core.get_total_cost(name.toStdString()));
    } catch (const std::exception&) {
      // A name the solve accumulated no cost for gets no total.
      continue;
    }
  }
  // Each time is optional and its key is left out when the core has none, so readers have to test
  // for the key. The cast makes the variant hold a 64-bit count of milliseconds.
  if (core.m_local_start_time)
    attributes.insert(QStringLiteral("StartTime"),
                      static_cast<qint64>(core.m_local_start_time->to_unix_milliseconds()));
  if (core.m_local_end_time)
    attributes.insert(QStringLiteral("EndTime"), static_cast<qint64>(core.m_local_end_time->to_unix_milliseconds()));
  return attributes;
}

} // namespace

Routing_result_impl::Routing_result_impl(const trevan::Route_result& core, RouteTaskParameters* parameters,
                                         QObject* parent)
    : TN_result_impl(parent)
{
  // Leaves routes empty, so a result made without parameters has no route at all.
  if (!parameters)
    return;
  const SpatialReference sr = parameters->outSpatialReference();
  const Geometry line = create_geometry_from_core(core.m_shape, sr);

  for (const trevan::Solve_condition& condition : core.m_conditions) {
    auto* solve_condition = new SolveCondition(to_solve_code(static_cast<int>(condition.m_code)), this);
    // The indexes are set before the texts are asked for, so the condition is complete by then.
    // One condition may add several messages.
    solve_condition->setDetails(QList<int>(condition.m_indexes.begin(), condition.m_indexes.end()));
    for (const QString& text : solve_condition->messagesForCondition(parameters))
      messages.append(TNMessage(50, text));
  }

  // In place: a Route appended by copy would clone its graphic.
  routes.append(Route());
  Route& route = routes.last();
  QList<RoutingDirection> directions = make_routing_directions(core, sr);
  double drive_minutes = 0.0;
  double length = 0.0;
  for (const RoutingDirection& direction : directions) {
    drive_minutes += direction.time();
    length += direction.length();
  }
  route.setTotalDriveMinutes(drive_minutes);
  route.setTotalMiles(length);
  route.setTotalKilometers(length);
  route.setTotalWaitMinutes(core.m_total_wait_time);
  route.setTotalViolationMinutes(core.m_total_violation_time);
  // Directions of 3 and 4.5 minutes with 2 minutes of waiting and 1 of violation give 7.5 drive
  // minutes and 10.5 in total. With no directions, only the waiting and violation times count.
  route.setTotalMinutes(drive_minutes + core.m_total_wait_time + core.m_total_violation_time);
  if (!line.isNull())
    route.setEnvelope(line.queryEnvelope());
  route.setRoute(new Graphic(line, Symbol(), route_attributes(core, *parameters)));
  // Moved last, since the sums above still read the list.
  route.setRoutingDirections(std::move(directions));

  // The cast gives null for any other kind of record, and the result then carries no stops or
  // barriers.
  if (const auto* local = qobject_cast<Local_route_task_parameters_impl*>(parameters->getImpl())) {
    const auto feature_set = [this](const QList<Graphic*>& graphics) -> FeatureSet* {
      // An empty list gives null and not an empty set, so a null member means either that the set
      // was not asked for or that there was nothing to put in it.
      if (graphics.isEmpty())
        return nullptr;
      auto* set = new FeatureSet(this);
      set->setGraphics(graphics);
      return set;
    };
    if (parameters->isReturnStops())
      stops = feature_set(local_route_stops(*local, this));
    if (parameters->isReturnPointBarriers())
      point_barriers = feature_set(local_route_point_barriers(*local, this));
    if (parameters->isReturnPolylineBarriers())
      polyline_barriers = feature_set(local_route_polyline_barriers(*local, this));
    if (parameters->isReturnPolygonBarriers())
      polygon_barriers = feature_set(local_route_polygon_barriers(*local, this));
  }
}

} // namespace Gavlin
