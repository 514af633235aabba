// The view's element numbering and what it knows of each element: directed
// edge arithmetic, the mapping between elements and source features (with
// positions along both), coordinates, azimuths, end junctions, turn
// participation, hierarchy, free-flow times and local times. Every
// identifier is checked before the index sees it: the index trusts its
// callers and would read past its sections otherwise.
#include "geodatabase/transportation_network_view.h"

#include "memory_mapped_network_index.h"
#include "transportation_network_view_ids.h"

#include "common/exception.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Network_index = Memory_mapped_network_index::Network_index;

// The argument has to be a string literal, as it is joined to the prefix at compile time.
#define VIEW_OPERATION(name) "Transportation_network_view::" name

// Declared as not returning, so that switches can end in it without a return value behind them.
[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

using Network_view_ids::directed_eid;
using Network_view_ids::index_edge;
using Network_view_ids::is_along;

// The larger share is the quotient, the smaller its complement, so the two
// add up to exactly 1.
double share_at(double numerator, double length, double complement_numerator)
{
  // Numerator and complement must add up to a length above zero. With length 0.4, the pair 0.3 and
  // 0.1 gives 0.75, and the swapped pair gives 1 - 0.75 = 0.25.
  const double share = numerator / length;
  return share >= 0.5 ? share : 1 - complement_numerator / length;
}

} // namespace

// ---------------------------------------------------------------- checks

void Transportation_network_view::invalid_argument_(const char* operation)
{
  invalid(operation);
}

void Transportation_network_view::check_turn_eid_(std::int64_t eid, const char* operation) const
{
  // Ids start at 1 and the count itself is the last valid id, so 0 and negative numbers are
  // refused.
  if (eid < 1 || eid > m_turn_count)
    invalid(operation);
}

// Each element kind has its own range of ids, so the same number can be valid for one type and out
// of range for another.
void Transportation_network_view::check_element_type_and_eid_(Element_type type, std::int64_t eid,
                                                              const char* operation) const
{
  switch (type) {
  case Element_type::junction:
    check_junction_eid_(eid, operation);
    return;
  case Element_type::edge:
    check_edge_eid_(eid, operation);
    return;
  case Element_type::turn:
    check_turn_eid_(eid, operation);
    return;
  }
  // Reached only with a type outside the three enumerators.
  invalid(operation);
}

void Transportation_network_view::check_edge_position_(const Edge_position& position,
                                                       const char* operation) const
{
  check_edge_eid_(position.eid, operation);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too. A plain test for below 0 or above 1 would let it through.
  if (!(position.position >= 0.0 && position.position <= 1.0))
    invalid(operation);
}

// Once this has passed, the narrowing of object ids to 32 bits in the lookups below loses nothing.
void Transportation_network_view::check_source_object_(const Source_object& source_object,
                                                       const char* operation) const
{
  // The index keys features by 32-bit object ids: a larger id would reach
  // another feature.
  if (source_object.source_index < 0 || source_object.source_index >= m_source_count ||
      source_object.object_id < 0 ||
      source_object.object_id > std::numeric_limits<std::int32_t>::max())
    invalid(operation);
}

void Transportation_network_view::check_source_object_position_(
    const Source_object_position& position, const char* operation) const
{
  check_source_object_(position.source_object, operation);
  // Same negated form as for edge positions, again to catch NaN.
  if (!(position.position >= 0.0 && position.position <= 1.0))
    invalid(operation);
}

void Transportation_network_view::check_source_object_range_(const Source_object_range& range,
                                                             const char* operation) const
{
  check_source_object_(range.source_object, operation);
  // The two ends aren't compared with each other: a range whose start lies beyond its end is valid
  // and means travel against the feature's direction.
  if (!(range.from_position >= 0.0 && range.from_position <= 1.0 && range.to_position >= 0.0 &&
        range.to_position <= 1.0))
    invalid(operation);
}

// ---------------------------------------------------------------- counts and directions

std::int64_t Transportation_network_view::get_element_count(Element_type type) const
{
  switch (type) {
  case Element_type::junction:
    return m_junction_count;
  case Element_type::edge:
    return m_edge_count;
  case Element_type::turn:
    return m_turn_count;
  }
  invalid(VIEW_OPERATION("get_element_count"));
}

std::int32_t Transportation_network_view::get_max_valence() const
{
  // Taken from the network's index schema, not counted from the junctions.
  return m_network->get_index_schema_().max_valence;
}

std::int32_t Transportation_network_view::get_max_edge_hierarchy_value() const
{
  return m_index->get_max_edge_hierarchy_value();
}

Transportation_network_view::Edge_direction
Transportation_network_view::get_edge_direction(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_direction"));
  // The lowest bit of the eid is the direction: 5 gives 0 and 6 gives 1. The cast needs
  // Edge_direction to number its values to match.
  return static_cast<Edge_direction>((~edge_eid) & 1);
}

std::int64_t Transportation_network_view::get_edge_in_other_direction(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_in_other_direction"));
  // Directions pair up as 1 with 2, 3 with 4 and so on. Subtracting 1 makes the pair differ in the
  // lowest bit only: 5 becomes 4, flips to 5 and returns as 6, and 6 goes back to 5.
  return ((edge_eid - 1) ^ 1) + 1;
}

// ---------------------------------------------------------------- source objects

std::int64_t Transportation_network_view::get_junction_for_source_object(
    const Source_object& source_object) const
{
  check_source_object_(source_object, VIEW_OPERATION("get_junction_for_source_object"));
  // The cast is lossless because the check above bounds object_id by the largest 32-bit value.
  return m_index->get_eid_for_junction_source_oid(
      source_object.source_index, static_cast<std::int32_t>(source_object.object_id));
}

std::vector<std::int64_t>
Transportation_network_view::get_turns_for_source_object(const Source_object& source_object) const
{
  check_source_object_(source_object, VIEW_OPERATION("get_turns_for_source_object"));
  // One feature can stand for several turns, hence a list. The index returns 32-bit ids, which are
  // widened to the view's 64-bit eids on return.
  const std::vector<std::int32_t> turns = m_index->get_eids_for_turn_source_oid(
      source_object.source_index, static_cast<std::int32_t>(source_object.object_id));
  return std::vector<std::int64_t>(turns.begin(), turns.end());
}

Transportation_network_view::Source_object
Transportation_network_view::get_source_object_for_junction(std::int64_t junction_eid) const
{
  check_junction_eid_(junction_eid, VIEW_OPERATION("get_source_object_for_junction"));
  // Both values start at -1, so a source the index does not fill in shows as a negative number and
  // not as feature 0.
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  m_index->get_junction_source_oid(static_cast<std::int32_t>(junction_eid), source_index,
                                   object_id);
  return {source_index, object_id};
}

Transportation_network_view::Source_object
Transportation_network_view::get_source_object_for_turn(std::int64_t turn_eid) const
{
  check_turn_eid_(turn_eid, VIEW_OPERATION("get_source_object_for_turn"));
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  // Turn ids need no conversion beyond narrowing, as turns have no directed numbering.
  m_index->get_turn_source_oid(static_cast<std::int32_t>(turn_eid), source_index, object_id);
  return {source_index, object_id};
}

Transportation_network_view::Source_object
Transportation_network_view::get_source_object_for_edge(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_source_object_for_edge"));
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  // The directed eid is reduced to the index edge first, so both directions of an edge name the
  // same feature.
  m_index->get_edge_source_oid(index_edge(edge_eid), source_index, object_id);
  return {source_index, object_id};
}

std::int32_t Transportation_network_view::get_source_key_for_edge(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_source_key_for_edge"));
  // The key belongs to the index edge and is therefore equal for both directions.
  return m_index->get_edge_source_handle(index_edge(edge_eid));
}

// Goes from the edge to its feature and back: it lists the feature's edges and searches them for
// this one. The effort grows with the number of edges on the feature. The positions and junctions
// are written only when it returns true.
bool Transportation_network_view::find_edge_info_(std::int32_t edge, std::int32_t& source_index,
                                                  std::int32_t& object_id, double& from_position,
                                                  double& to_position, std::int32_t& from_junction,
                                                  std::int32_t& to_junction) const
{
  m_index->get_edge_source_oid(edge, source_index, object_id);
  // A negative source index means the edge has no source feature to search.
  if (source_index < 0)
    return false;
  std::vector<Network_index::Edge_info> infos;
  // Hyperedges are asked for as well, since the caller may be looking for one.
  m_index->get_edge_infos_for_source_oid(source_index, object_id, true, infos);
  for (const Network_index::Edge_info& info : infos)
    if (info.edge_eid == edge) {
      from_position = info.from_position;
      to_position = info.to_position;
      from_junction = info.from_junction_eid;
      to_junction = info.to_junction_eid;
      return true;
    }
  return false;
}

Transportation_network_view::Source_object_position
Transportation_network_view::get_source_object_for_edge(const Edge_position& position) const
{
  check_edge_position_(position, VIEW_OPERATION("get_source_object_for_edge"));
  const std::int32_t edge = index_edge(position.eid);
  const bool along = is_along(position.eid);
  // This stored flag decides whether the edge's own extent on the feature has to be looked up. If
  // it is not set, the edge is taken to span the feature from 0 to 1, and the costlier search is
  // avoided.
  if (m_index->get_edge_boolean_weight_value(edge, m_builtin_weights[4])) {
    std::int32_t source_index, object_id, from_junction, to_junction;
    double from, to;
    // A flagged edge that can't be found among its feature's edges has no known extent, so the
    // call fails instead of returning a guess.
    if (!find_edge_info_(edge, source_index, object_id, from, to, from_junction, to_junction))
      invalid(VIEW_OPERATION("get_source_object_position_for_edge"));
    // The stored extent runs along the feature. Against it the edge starts at the far end, so an
    // extent of 0.2 to 0.6 is used as 0.6 to 0.2.
    if (!along)
      std::swap(from, to);
    return {{source_index, object_id}, interpolate_value_(from, to, position.position)};
  }
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  m_index->get_edge_source_oid(edge, source_index, object_id);
  // On an edge that spans its feature, position 0.3 against the direction lies at 0.7 of the
  // feature.
  return {{source_index, object_id}, along ? position.position : 1 - position.position};
}

Transportation_network_view::Source_object_range
Transportation_network_view::get_source_object_for_edge(const Edge_range& range) const
{
  check_edge_range_(range, VIEW_OPERATION("get_source_object_for_edge"));
  const std::int32_t edge = index_edge(range.eid);
  const bool along = is_along(range.eid);
  if (m_index->get_edge_boolean_weight_value(edge, m_builtin_weights[4])) {
    std::int32_t source_index, object_id, from_junction, to_junction;
    double from, to;
    if (!find_edge_info_(edge, source_index, object_id, from, to, from_junction, to_junction))
      invalid(VIEW_OPERATION("get_source_object_range_for_edge"));
    // Swapping the extent once turns both ends of the range, so the two interpolations below need
    // no case for the direction.
    if (!along)
      std::swap(from, to);
    return {{source_index, object_id},
            interpolate_value_(from, to, range.from_position),
            interpolate_value_(from, to, range.to_position)};
  }
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  m_index->get_edge_source_oid(edge, source_index, object_id);
  if (along)
    return {{source_index, object_id}, range.from_position, range.to_position};
  // Travel against the feature yields a falling range, 0.2 to 0.5 becoming 0.8 to 0.5.
  // get_edges_for_source_object reads that order as the against direction.
  return {{source_index, object_id}, 1 - range.from_position, 1 - range.to_position};
}

std::vector<Transportation_network_view::Edge_position>
Transportation_network_view::get_edges_for_source_object(const Source_object_position& position,
                                                         bool include_hyperedges) const
{
  check_source_object_position_(position, VIEW_OPERATION("get_edges_for_source_object"));
  std::vector<Network_index::Edge_info> infos;
  m_index->get_edge_infos_for_source_oid(
      position.source_object.source_index,
      static_cast<std::int32_t>(position.source_object.object_id), include_hyperedges, infos);
  std::vector<Edge_position> edges;
  const double p = position.position;
  for (const Network_index::Edge_info& info : infos) {
    const double f = info.from_position;
    const double t = info.to_position;
    // Both ends are inclusive, so a position where two edges of the feature meet is reported on
    // both. A feature with no edge there gives an empty list.
    if (!(f <= p && p <= t))
      continue;
    // Both shares are measured within the edge's extent: for an edge over 0.2 to 0.6, position 0.3
    // lies at 0.25 along and 0.75 against.
    double along = (p - f) / (t - f);
    double against = (t - p) / (t - f);
    // The smaller share is recomputed from the larger so that the two add up to exactly 1, the
    // same rule share_at keeps for ranges.
    if (along >= 0.5)
      against = 1 - along;
    else
      along = 1 - against;
    // Each edge found adds two results, first the along direction and then the against direction.
    edges.push_back({directed_eid(info.edge_eid, false), along});
    edges.push_back({directed_eid(info.edge_eid, true), against});
  }
  return edges;
}

std::vector<Transportation_network_view::Edge_range>
Transportation_network_view::get_edges_for_source_object(const Source_object_range& range,
                                                         bool include_hyperedges) const
{
  check_source_object_range_(range, VIEW_OPERATION("get_edges_for_source_object"));
  std::vector<Network_index::Edge_info> infos;
  m_index->get_edge_infos_for_source_oid(range.source_object.source_index,
                                         static_cast<std::int32_t>(range.source_object.object_id),
                                         include_hyperedges, infos);
  std::vector<Edge_range> edges;
  const double from = range.from_position;
  const double to = range.to_position;
  for (const Network_index::Edge_info& info : infos) {
    const double f = info.from_position;
    const double t = info.to_position;
    const double length = t - f;
    // The order of the ends chooses the direction. A range with equal ends counts as along, so it
    // gives no against edges.
    if (from <= to) {
      // The test includes touching ends, so an edge that merely meets the range is returned with a
      // part of no length.
      if (t >= from && f <= to) {
        // Clips the range to the edge. For an edge over 0.2 to 0.6 and a range of 0.3 to 1, the
        // clipped part is 0.3 to 0.6, which is 0.25 to 1 of the edge.
        const double s = std::max(f, from);
        const double e = std::min(t, to);
        edges.push_back({directed_eid(info.edge_eid, false), share_at(s - f, length, t - s),
                         share_at(e - f, length, t - e)});
      }
    } else if (t >= to && f <= from) {
      // The range falls here, so the start is clipped by the edge's far end and the finish by its
      // near one. Shares are measured from the far end: edge 0.2 to 0.6 with range 0.5 to 0 gives
      // 0.25 to 1.
      const double s = std::min(t, from);
      const double e = std::max(f, to);
      edges.push_back({directed_eid(info.edge_eid, true), share_at(t - s, length, s - f),
                       share_at(t - e, length, e - f)});
    }
  }
  return edges;
}

// ---------------------------------------------------------------- stored facts

std::pair<double, double>
Transportation_network_view::get_junction_coordinates(std::int64_t junction_eid) const
{
  check_junction_eid_(junction_eid, VIEW_OPERATION("get_junction_coordinates"));
  const auto eid = static_cast<std::int32_t>(junction_eid);
  // The first two built-in weights hold the coordinates, returned as a pair in that order.
  return {m_index->get_junction_double_weight_value(eid, m_builtin_weights[0]),
          m_index->get_junction_double_weight_value(eid, m_builtin_weights[1])};
}

std::pair<double, double>
Transportation_network_view::get_from_to_azimuths(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_from_to_azimuths"));
  // 256 steps to a full turn.
  constexpr double degrees_per_step = 360.0 / 256.0;
  // Azimuths are stored once per index edge, for travel along it; the against direction is derived
  // from them.
  const std::int32_t edge = index_edge(edge_eid);
  const std::int32_t from = m_index->get_edge_integer_weight_value(edge, m_builtin_weights[2]);
  const std::int32_t to = m_index->get_edge_integer_weight_value(edge, m_builtin_weights[3]);
  if (is_along(edge_eid))
    return {from * degrees_per_step, to * degrees_per_step};
  // Turns a step by half a circle while staying within 0 to 255: step 64, which is 90 degrees,
  // becomes 192, which is 270 degrees, and step 128 becomes 0.
  const auto reversed = [](std::int32_t step) { return step < 128 ? step + 128 : step - 128; };
  // Against the edge, travel starts at its to end, so the two values change places as well as
  // being reversed.
  return {reversed(to) * degrees_per_step, reversed(from) * degrees_per_step};
}

std::pair<std::int64_t, std::int64_t>
Transportation_network_view::get_from_to_junctions(std::int64_t edge_eid) const
{
  constexpr const char* operation = VIEW_OPERATION("get_from_to_junctions");
  check_edge_eid_(edge_eid, operation);
  std::int32_t source_index, object_id, from_junction, to_junction;
  double from, to;
  // End junctions come only with the feature's edge list, so an edge without a source feature or
  // missing from that list raises an exception. The positions are filled in too but not needed
  // here.
  if (!find_edge_info_(index_edge(edge_eid), source_index, object_id, from, to, from_junction,
                       to_junction))
    invalid(operation);
  if (is_along(edge_eid))
    return {from_junction, to_junction};
  return {to_junction, from_junction};
}

std::int32_t Transportation_network_view::get_turn_participation_type(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_turn_participation_type"));
  const std::int32_t edge = index_edge(edge_eid);
  // Two flags encode three answers: 0 if the first is not set, otherwise 1 or 2 depending on the
  // second. The second flag is not consulted when the first is off.
  if (!m_index->get_edge_boolean_weight_value(edge, m_builtin_weights[6]))
    return 0;
  return m_index->get_edge_boolean_weight_value(edge, m_builtin_weights[7]) ? 2 : 1;
}

bool Transportation_network_view::get_edge_is_hyperedge(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_is_hyperedge"));
  // The flag is kept per index edge, so both directions give the same answer.
  return m_index->get_edge_boolean_weight_value(index_edge(edge_eid), m_builtin_weights[5]);
}

std::int32_t Transportation_network_view::get_edge_hierarchy_value(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_hierarchy_value"));
  return m_index->get_edge_hierarchy_value(index_edge(edge_eid));
}

double
Transportation_network_view::get_edge_freeflow_travel_time_in_minutes(std::int64_t edge_eid) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_freeflow_travel_time_in_minutes"));
  // The lowest double marks the absence of a free-flow time. It stays in place when the index has
  // no traffic profiles.
  double seconds = std::numeric_limits<double>::lowest();
  std::int32_t profile_id = -1;
  // An index without traffic has no profile sections to read.
  if (m_network->get_index_schema_().max_historical_profile_id >= 0)
    m_index->get_historical_profile(index_edge(edge_eid), is_along(edge_eid), 0, seconds,
                                    profile_id);
  // Only real times are converted, so 90 seconds become 1.5 minutes. A negative value is passed on
  // undivided, and callers must test for it before using the result as a time.
  return seconds >= 0 ? seconds / 60 : seconds;
}

std::int32_t
Transportation_network_view::get_edge_traffic_profile_id(std::int64_t edge_eid,
                                                         std::int32_t day_of_week) const
{
  check_edge_eid_(edge_eid, VIEW_OPERATION("get_edge_traffic_profile_id"));
  // The profile call also fills in a time, which is dropped here.
  double seconds = 0;
  std::int32_t profile_id = -1;
  if (m_network->get_index_schema_().max_historical_profile_id >= 0)
    m_index->get_historical_profile(index_edge(edge_eid), is_along(edge_eid), day_of_week, seconds,
                                    profile_id);
  // Remains -1 when the index holds no historical profiles.
  return profile_id;
}

// ---------------------------------------------------------------- local time

std::int32_t Transportation_network_view::time_zone_of_(Element_type type, std::int64_t eid) const
{
  // The callers make sure that m_time_zone_weight is not negative before coming here, as it is
  // used directly as a weight number. Edges have one time zone for both directions, unlike the
  // paired slots of cost attributes.
  switch (type) {
  case Element_type::junction:
    return m_index->get_junction_integer_weight_value(static_cast<std::int32_t>(eid),
                                                      m_time_zone_weight);
  case Element_type::edge:
    return m_index->get_edge_integer_weight_value(index_edge(eid), m_time_zone_weight);
  case Element_type::turn:
    break;
  }
  // The turn read stands outside the switch so that the function returns on every path; the
  // callers have already checked the type.
  return m_index->get_turn_integer_weight_value(static_cast<std::int32_t>(eid), m_time_zone_weight);
}

Common::Date_time
Transportation_network_view::convert_local_time_to_utc_time(Element_type type, std::int64_t eid,
                                                            const Common::Date_time& local) const
{
  check_element_type_and_eid_(type, eid, VIEW_OPERATION("convert_local_time_to_utc_time"));
  // A negative weight means that the network has no time zone per element. The time is then
  // returned unchanged, but only after the element has been checked.
  if (m_time_zone_weight < 0)
    return local;
  // The element supplies just its time zone number; the network does the conversion.
  return m_network->convert_local_time_to_utc_time(time_zone_of_(type, eid), local);
}

Common::Date_time
Transportation_network_view::convert_utc_time_to_local_time(Element_type type, std::int64_t eid,
                                                            const Common::Date_time& utc) const
{
  check_element_type_and_eid_(type, eid, VIEW_OPERATION("convert_utc_time_to_local_time"));
  // The same condition as in the opposite conversion, so that without time zones both leave a time
  // as it is.
  if (m_time_zone_weight < 0)
    return utc;
  return m_network->convert_utc_time_to_local_time(time_zone_of_(type, eid), utc);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
