// What a view answers for attributes: parameter values, attribute values
// of junctions, edges and turns, and costs of elements and edge parts
// (also at a time), from the element's evaluator or the index's weights,
// with the solve's added costs and scale factors laid on junctions and
// edges. Turn costs are never adjusted.
#include "geodatabase/transportation_network_view.h"

#include "memory_mapped_network_index.h"
#include "transportation_network_evaluators.h"
#include "transportation_network_view_ids.h"

#include "common/exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Network_view_ids::index_edge;
using Network_view_ids::is_along;
using Edge_direction = Transportation_network_definition::Edge_direction;

// The macro joins adjacent string literals, so its argument must itself be a literal; the result
// can then initialise a constexpr pointer.
#define VIEW_OPERATION(name) "Transportation_network_view::" name

constexpr const char* invalid_parameter_value =
    "Transportation_network_view (invalid attribute parameter value)";

// Because this never returns, a function may end with a call to it after a switch and still need
// no return value there.
[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

// Both directions of an edge share one index edge, so the direction has to be taken from the
// directed eid before index_edge drops it.
Edge_direction direction_of(std::int64_t eid)
{
  return is_along(eid) ? Edge_direction::along : Edge_direction::against;
}

// A cost from an evaluator must be a double: another type's slot holds
// other bits.
double cost_of(const Transportation_network_definition::Attribute_value& value,
               const char* operation)
{
  // The type tag is tested before the float64 member is read. An evaluator that answers with an
  // integer, for instance, raises the caller's operation name instead of having its bits read as a
  // cost.
  if (value.type != Transportation_network_definition::Attribute_value_type::float64)
    invalid(operation);
  return value.value.float64;
}

} // namespace

// ---------------------------------------------------------------- parameters and values

Transportation_network_view::Attribute_value
Transportation_network_view::get_attribute_parameter_value(std::int32_t attribute_index,
                                                           const std::string& name) const
{
  constexpr const char* operation = VIEW_OPERATION("get_attribute_parameter_value");
  check_attribute_index_(attribute_index, operation);
  // One name-to-value map exists per attribute, so the same parameter name may hold different
  // values under two attributes. The index check above keeps the subscript in range.
  const auto& parameters = m_parameter_values[static_cast<std::size_t>(attribute_index)];
  const auto found = parameters.find(name);
  // An unknown name is an error here, not an empty value, so callers must know which parameters
  // the attribute has.
  if (found == parameters.end())
    invalid(operation);
  return found->second;
}

// The question is put to the evaluators per element type, because one attribute can vary with time
// on edges and yet be constant on junctions or turns.
bool Transportation_network_view::are_attribute_values_time_aware(
    Element_type type, std::int32_t attribute_index) const
{
  constexpr const char* operation = VIEW_OPERATION("are_attribute_values_time_aware");
  check_attribute_index_(attribute_index, operation);
  switch (type) {
  case Element_type::junction:
    return m_evaluators->are_junction_values_time_aware(attribute_index);
  case Element_type::edge:
    return m_evaluators->are_edge_values_time_aware(attribute_index);
  case Element_type::turn:
    return m_evaluators->are_turn_values_time_aware(attribute_index);
  }
  // Reached only when type holds a number outside the three enumerators, since each case above
  // returns.
  invalid(operation);
}

// Works in three stages: costs and hierarchy are answered at once, then an evaluator is asked if
// the element has one, and otherwise the weight is read from the index in the attribute's own
// value type.
Transportation_network_view::Attribute_value
Transportation_network_view::get_attribute_value(Element_type type, std::int64_t eid,
                                                 std::int32_t a) const
{
  constexpr const char* operation = VIEW_OPERATION("get_attribute_value");
  // The eid is checked before anything else because it is narrowed to 32 bits further down, where
  // a value out of range would turn into another element.
  check_element_type_and_eid_(type, eid, operation);
  check_attribute_index_(a, operation);
  const auto index = static_cast<std::size_t>(a);
  switch (m_attribute_types[index]) {
  // Costs go through the public cost getters so that the solve's adjustments are included. Reading
  // the evaluator or weight directly here would return the unadjusted figure.
  case Attribute_type::cost:
    switch (type) {
    case Element_type::junction:
      return Attribute_value::of_double(get_junction_cost(eid, a));
    case Element_type::edge:
      return Attribute_value::of_double(get_edge_cost(eid, a));
    // Leaves the inner switch only; the turn cost is returned right after it.
    case Element_type::turn:
      break;
    }
    return Attribute_value::of_double(get_turn_cost(eid, a));
  // Restrictions and descriptors are the two kinds that go on to the evaluator and weight lookup
  // below.
  case Attribute_type::restriction:
  case Attribute_type::descriptor:
    break;
  // Only edges carry a hierarchy value, and it is the same in both directions. Junctions and turns
  // answer 0, and an attribute type not listed here is treated like a hierarchy.
  case Attribute_type::hierarchy:
  default:
    return Attribute_value::of_int32(
        type == Element_type::edge ? m_index->get_edge_hierarchy_value(index_edge(eid)) : 0);
  }

  Transportation_network_evaluator* evaluator = nullptr;
  std::int32_t element = static_cast<std::int32_t>(eid);
  // Each attribute owns two neighbouring weight slots. Attribute 3 uses slot 6 for junctions,
  // turns and edges travelled along, and slot 7 for edges travelled against.
  std::int32_t weight = 2 * a;
  switch (type) {
  case Element_type::junction:
    evaluator = m_evaluators->get_junction_evaluator(a, eid);
    break;
  case Element_type::edge:
    // For edges the plain narrowing of the eid above is wrong, as the index numbers undirected
    // edges. The direction survives only in the weight slot and in the evaluator lookup.
    element = index_edge(eid);
    weight += is_along(eid) ? 0 : 1;
    evaluator = m_evaluators->get_edge_evaluator(a, element, direction_of(eid));
    break;
  case Element_type::turn:
    evaluator = m_evaluators->get_turn_evaluator(a, eid);
    break;
  }
  // An evaluator takes precedence over the stored weight. It is handed the directed eid, not the
  // index edge, so it can still tell the two directions apart.
  if (evaluator != nullptr)
    return evaluator->get_value(eid);

  // Takes one index getter per element kind and calls the one that fits. The three getters passed
  // together must return the same type, or the lambda's return type can't be deduced.
  const auto read = [&](auto junction, auto edge, auto turn) {
    auto& index = *m_index;
    switch (type) {
    case Element_type::junction:
      return (index.*junction)(element, weight);
    case Element_type::edge:
      return (index.*edge)(element, weight);
    case Element_type::turn:
      break;
    }
    // The turn read stands after the switch so that every path through the lambda returns a value.
    return (index.*turn)(element, weight);
  };
  using Index = Memory_mapped_network_index::Network_index;
  // The declared value type chooses both the family of index getters and the tag of the result,
  // and the two have to stay paired.
  switch (m_attribute_value_types[index]) {
  case Attribute_value_type::boolean:
    return Attribute_value::of_bool(read(&Index::get_junction_boolean_weight_value,
                                         &Index::get_edge_boolean_weight_value,
                                         &Index::get_turn_boolean_weight_value));
  case Attribute_value_type::integer:
    return Attribute_value::of_int32(read(&Index::get_junction_integer_weight_value,
                                          &Index::get_edge_integer_weight_value,
                                          &Index::get_turn_integer_weight_value));
  case Attribute_value_type::float32:
    return Attribute_value::of_float(read(&Index::get_junction_float_weight_value,
                                          &Index::get_edge_float_weight_value,
                                          &Index::get_turn_float_weight_value));
  case Attribute_value_type::float64:
    return Attribute_value::of_double(read(&Index::get_junction_double_weight_value,
                                           &Index::get_edge_double_weight_value,
                                           &Index::get_turn_double_weight_value));
  // An attribute without a value type has nothing to read and ends in the exception below.
  case Attribute_value_type::none:
    break;
  }
  invalid(operation);
}

// ---------------------------------------------------------------- stored or evaluated costs

double Transportation_network_view::junction_cost_(std::int64_t eid, std::int32_t a,
                                                   const Time_query* at_time,
                                                   const char* operation) const
{
  // A null at_time asks for the value without a time. With a time, the evaluator gets the moment
  // and the usage together.
  if (Transportation_network_evaluator* evaluator = m_evaluators->get_junction_evaluator(a, eid))
    return cost_of(at_time != nullptr
                       ? evaluator->get_value_at_time(eid, at_time->time, at_time->usage)
                       : evaluator->get_value(eid),
                   operation);
  // A stored weight does not depend on time, so at_time has no effect for a junction that has no
  // evaluator. The result is still unadjusted; the public getters add the adjustments.
  return m_index->get_junction_double_weight_value(static_cast<std::int32_t>(eid), 2 * a);
}

double Transportation_network_view::turn_cost_(std::int64_t eid, std::int32_t a,
                                               const Time_query* at_time,
                                               const char* operation) const
{
  // Same choice as in junction_cost_, but the callers return this result as it is, with no
  // adjustment step after it.
  if (Transportation_network_evaluator* evaluator = m_evaluators->get_turn_evaluator(a, eid))
    return cost_of(at_time != nullptr
                       ? evaluator->get_value_at_time(eid, at_time->time, at_time->usage)
                       : evaluator->get_value(eid),
                   operation);
  return m_index->get_turn_double_weight_value(static_cast<std::int32_t>(eid), 2 * a);
}

double Transportation_network_view::edge_range_cost_(const Edge_range& range, std::int32_t a,
                                                     const Time_query* at_time,
                                                     const char* operation) const
{
  const std::int32_t edge = index_edge(range.eid);
  // The exact comparison is intended: the whole-edge getters build their range from the literals
  // 0.0 and 1.0, so they match here without rounding.
  const bool whole = range.from_position == 0.0 && range.to_position == 1.0;
  const Edge_direction direction = direction_of(range.eid);
  // When all values of this attribute and direction are stored, the evaluator lookup for the
  // single edge is skipped and control goes straight to the index weight.
  if (Transportation_network_evaluator* evaluator =
          m_evaluators->all_edge_values_stored(a, direction)
              ? nullptr
              : m_evaluators->get_edge_evaluator(a, edge, direction)) {
    // A whole edge uses the evaluator's eid overload and a part uses its range overload. The
    // evaluator answers for the part itself, so its result must not be scaled by length again.
    if (whole)
      return cost_of(at_time != nullptr
                         ? evaluator->get_value_at_time(range.eid, at_time->time, at_time->usage)
                         : evaluator->get_value(range.eid),
                     operation);
    return cost_of(at_time != nullptr
                       ? evaluator->get_value_at_time(range, at_time->time, at_time->usage)
                       : evaluator->get_value(range),
                   operation);
  }
  const double stored =
      m_index->get_edge_double_weight_value(edge, 2 * a + (is_along(range.eid) ? 0 : 1));
  // A stored cost is spread evenly over the edge: with 8 stored, the part from 0.25 to 0.75 costs
  // 4, and a part of no length costs 0.
  return whole ? stored : (range.to_position - range.from_position) * stored;
}

// ---------------------------------------------------------------- costs

double Transportation_network_view::get_junction_cost(std::int64_t junction_eid,
                                                      std::int32_t a) const
{
  constexpr const char* operation = VIEW_OPERATION("get_junction_cost");
  check_junction_eid_(junction_eid, operation);
  check_cost_attribute_index_(a, operation);
  // The raw cost is found first and adjusted second, because a scale factor needs the raw cost to
  // work on. The edge getters below follow the same two steps.
  return get_adjusted_junction_cost_(junction_eid, a,
                                     junction_cost_(junction_eid, a, nullptr, operation));
}

double Transportation_network_view::get_junction_cost_at_time(std::int64_t junction_eid,
                                                              std::int32_t a,
                                                              const Common::Date_time& time,
                                                              Time_usage usage) const
{
  constexpr const char* operation = VIEW_OPERATION("get_junction_cost_at_time");
  check_junction_eid_(junction_eid, operation);
  check_cost_attribute_index_(a, operation);
  const Time_query at_time{time, usage};
  // Passing the address of at_time is what turns the lookup into a timed one; the adjustments
  // themselves don't depend on time.
  return get_adjusted_junction_cost_(junction_eid, a,
                                     junction_cost_(junction_eid, a, &at_time, operation));
}

double Transportation_network_view::get_edge_cost(std::int64_t edge_eid, std::int32_t a) const
{
  constexpr const char* operation = VIEW_OPERATION("get_edge_cost");
  check_edge_eid_(edge_eid, operation);
  check_cost_attribute_index_(a, operation);
  // A whole edge is expressed as the range from 0 to 1 so that it shares the lookup and adjustment
  // code with edge parts.
  const Edge_range whole{edge_eid, 0.0, 1.0};
  return get_adjusted_edge_range_cost_(whole, a, edge_range_cost_(whole, a, nullptr, operation));
}

double Transportation_network_view::get_edge_cost(const Edge_range& range, std::int32_t a) const
{
  constexpr const char* operation = VIEW_OPERATION("get_edge_cost");
  // The range is checked before its eid and positions are used, as the positions go into divisions
  // and products without further tests.
  check_edge_range_(range, operation);
  check_cost_attribute_index_(a, operation);
  return get_adjusted_edge_range_cost_(range, a, edge_range_cost_(range, a, nullptr, operation));
}

double Transportation_network_view::get_edge_cost_at_time(std::int64_t edge_eid, std::int32_t a,
                                                          const Common::Date_time& time,
                                                          Time_usage usage) const
{
  constexpr const char* operation = VIEW_OPERATION("get_edge_cost_at_time");
  check_edge_eid_(edge_eid, operation);
  check_cost_attribute_index_(a, operation);
  const Edge_range whole{edge_eid, 0.0, 1.0};
  const Time_query at_time{time, usage};
  return get_adjusted_edge_range_cost_(whole, a, edge_range_cost_(whole, a, &at_time, operation));
}

double Transportation_network_view::get_edge_cost_at_time(const Edge_range& range, std::int32_t a,
                                                          const Common::Date_time& time,
                                                          Time_usage usage) const
{
  constexpr const char* operation = VIEW_OPERATION("get_edge_cost_at_time");
  check_edge_range_(range, operation);
  check_cost_attribute_index_(a, operation);
  const Time_query at_time{time, usage};
  return get_adjusted_edge_range_cost_(range, a, edge_range_cost_(range, a, &at_time, operation));
}

double Transportation_network_view::get_turn_cost(std::int64_t turn_eid, std::int32_t a) const
{
  constexpr const char* operation = VIEW_OPERATION("get_turn_cost");
  check_turn_eid_(turn_eid, operation);
  check_cost_attribute_index_(a, operation);
  // Returned unadjusted: adjust_cost_ refuses turns, so there is no table to consult.
  return turn_cost_(turn_eid, a, nullptr, operation);
}

double Transportation_network_view::get_turn_cost_at_time(std::int64_t turn_eid, std::int32_t a,
                                                          const Common::Date_time& time,
                                                          Time_usage usage) const
{
  constexpr const char* operation = VIEW_OPERATION("get_turn_cost_at_time");
  check_turn_eid_(turn_eid, operation);
  check_cost_attribute_index_(a, operation);
  const Time_query at_time{time, usage};
  return turn_cost_(turn_eid, a, &at_time, operation);
}

// ---------------------------------------------------------------- adjusted costs

double Transportation_network_view::get_adjusted_junction_cost_(std::int64_t junction_eid,
                                                                std::int32_t a, double cost) const
{
  // The flag spares a map lookup for the junctions nobody adjusted. It is set per junction, not
  // per attribute, so the lookup below can still find nothing.
  if (!flagged_(m_junction_flags, junction_eid, has_adjustment))
    return cost;
  const auto& adjustments = m_junction_adjustments[static_cast<std::size_t>(a)];
  const auto found = adjustments.find(junction_eid);
  if (found == adjustments.end())
    return cost;
  // The added cost is not scaled: with cost 10, factor 2 and added cost 5 the result is 25,
  // whatever order the adjustments came in.
  return found->second.added_cost + cost * found->second.scale_factor;
}

double Transportation_network_view::get_adjusted_edge_range_cost_(const Edge_range& range,
                                                                  std::int32_t a, double cost) const
{
  // The flag and the table are keyed by directed eid, so adjusting an edge in one direction leaves
  // the other direction's cost alone.
  if (!flagged_(m_edge_flags, range.eid, has_adjustment))
    return cost;
  const auto& adjustments = m_edge_adjustments[static_cast<std::size_t>(a)];
  const auto found = adjustments.find(range.eid);
  if (found == adjustments.end())
    return cost;
  const double from = range.from_position;
  const double to = range.to_position;
  const double length = to - from;
  double result = 0.0;
  double cursor = from;
  // Walks entries that adjust_cost_ keeps sorted and free of overlap, charging plain cost for
  // gaps. For cost 10 over 0 to 1, with factor 2 on 0.2 to 0.6 and 3 added at 0.8, the sum is 2 +
  // 8 + 2 + 3 + 2 = 17.
  for (const Range_adjustment& entry : found->second) {
    // The comparison is strict so that a cost added exactly at the start of the range still
    // counts; the break below does the same for its end.
    if (entry.to_position < from)
      continue;
    if (entry.from_position > to)
      break;
    // For a range of no length this can't be true, because an entry starting past the cursor has
    // already ended the loop. That keeps the division away from zero.
    if (entry.from_position > cursor)
      result += (entry.from_position - cursor) / length * cost;
    // An entry may begin before the range, so only the part from the cursor on is charged.
    const double start = std::max(entry.from_position, cursor);
    if (entry.type == Cost_adjustment_type::scale_cost) {
      // In a range of no length a scaled stretch contributes nothing, and only the costs added at
      // that point remain.
      if (length > 0)
        result += (std::min(to, entry.to_position) - start) / length * cost * entry.value;
    } else {
      // An added cost sits at a point and counts in full, however small the range around it.
      result += entry.value;
    }
    cursor = std::min(to, entry.to_position);
  }
  // The stretch after the last entry is charged at the plain rate.
  if (length > 0)
    result += (to - cursor) / length * cost;
  return result;
}

// ---------------------------------------------------------------- adjusting

void Transportation_network_view::check_cost_adjustment_(const Cost_adjustment& adjustment) const
{
  // The tables are per attribute, and only the two types have a meaning.
  if (adjustment.attribute_index < 0 ||
      static_cast<std::size_t>(adjustment.attribute_index) >= m_attribute_types.size() ||
      (adjustment.type != Cost_adjustment_type::add_cost &&
       adjustment.type != Cost_adjustment_type::scale_cost))
    invalid(invalid_parameter_value);
}

void Transportation_network_view::adjust_cost_(Element_type type, std::int64_t eid,
                                               const Cost_adjustment& adjustment)
{
  switch (type) {
  case Element_type::junction: {
    check_cost_adjustment_(adjustment);
    if (eid < 1 || eid > m_junction_count)
      invalid(invalid_parameter_value);
    const bool add = adjustment.type == Cost_adjustment_type::add_cost;
    // Adding 0 or scaling by 1 changes nothing, so it returns before a flag is set or a table
    // entry is created.
    if ((add && adjustment.value == 0.0) || (!add && adjustment.value == 1.0))
      return;
    flag_junction_(eid, has_adjustment);
    // The subscript creates the entry on first use, and the updates below build on its initial
    // values, which therefore have to be neutral: nothing added and a factor of 1.
    Junction_adjustment& entry =
        m_junction_adjustments[static_cast<std::size_t>(adjustment.attribute_index)][eid];
    // Repeated adjustments combine: adding 2 and then 3 gives 5, and scaling by 2 and then 1.5
    // gives a factor of 3.
    if (add)
      entry.added_cost += adjustment.value;
    else
      entry.scale_factor *= adjustment.value;
    return;
  }
  case Element_type::edge:
    // Only scaling gets through this way, since the range overload accepts an added cost only
    // where both ends are equal.
    adjust_cost_(Edge_range{eid, 0.0, 1.0}, adjustment);
    return;
  case Element_type::turn:
    throw Common::Internal_error_exception("Adjustments can not be applied to turns.",
                                           Common::component_geodatabase);
  }
}

void Transportation_network_view::adjust_cost_(const Edge_position& position,
                                               const Cost_adjustment& adjustment)
{
  // A point is a range with equal ends, the one form in which an added cost is accepted. Scaling
  // at a point returns without effect.
  adjust_cost_(Edge_range{position.eid, position.position, position.position}, adjustment);
}

// Merges one adjustment into the edge's entry list, keeping it sorted by position and without
// overlap, which the cost walk relies on. Overlapped scale entries are split at the new range's
// ends and multiplied.
void Transportation_network_view::adjust_cost_(const Edge_range& range,
                                               const Cost_adjustment& adjustment)
{
  check_edge_range_(range, VIEW_OPERATION("adjust_cost_for_edge_range"));
  check_cost_adjustment_(adjustment);
  const double from = range.from_position;
  const double to = range.to_position;
  const double v = adjustment.value;
  const Cost_adjustment_type k = adjustment.type;
  if (k == Cost_adjustment_type::add_cost) {
    if (from != to)
      throw Common::Internal_error_exception("Cost_adjustment_type::add_cost can only be applied "
                                             "for an edge range with from_position == "
                                             "to_position.",
                                             Common::component_geodatabase);
    if (v == 0.0)
      return;
  } else if (v == 1.0 || from == to) {
    return;
  }

  // Without this flag get_adjusted_edge_range_cost_ would return the plain cost and never look at
  // the list.
  flag_edge_(range.eid, has_adjustment);
  std::vector<Range_adjustment>& list =
      m_edge_adjustments[static_cast<std::size_t>(adjustment.attribute_index)][range.eid];
  // s marks where the part not yet applied begins; it moves towards the end of the range as
  // entries are handled.
  double s = from;
  auto n = list.begin();
  // Entries that end exactly at s are kept in view, because one of them may be an added cost at
  // the same point, to be summed with the new one.
  while (n != list.end() && n->to_position < s)
    ++n;
  if (n == list.end()) {
    list.push_back({s, to, v, k});
    return;
  }
  // The new range fits wholly into the gap before n, so inserting it there keeps the order.
  if (n->from_position > to) {
    list.insert(n, {s, to, v, k});
    return;
  }
  // Splits the entry at n at the cursor; n is the part from the cursor on.
  const auto split_at_cursor = [&]() {
    // An entry that begins at the cursor needs no split. Otherwise 0.2 to 0.8 cut at 0.5 becomes
    // two entries with the same factor, and n is taken anew from insert, which invalidates
    // iterators.
    if (n->from_position < s) {
      Range_adjustment before = *n;
      before.to_position = s;
      n->from_position = s;
      n = list.insert(n, before) + 1;
    }
  };
  // The tests at the end of the body already ensure this condition, so the work ends through one
  // of the returns.
  while (n->from_position <= to) {
    // Only scaling comes here, as an added cost has no length. Scaling 0.1 to 0.5 over an entry at
    // 0.3 to 0.9 first stores 0.1 to 0.3 and then continues from 0.3.
    if (n->from_position > s) {
      // The gap before the entry takes the new adjustment.
      n = list.insert(n, {s, n->from_position, v, k}) + 1;
      s = n->from_position;
      if (s == to)
        return;
    }
    // An entry reaching past the cursor has length and is therefore a scale entry, since added
    // costs are points.
    if (n->to_position > s) {
      if (k == Cost_adjustment_type::add_cost) {
        split_at_cursor();
        // The point goes between the two halves: 0.2 to 0.8 with a cost added at 0.5 becomes 0.2
        // to 0.5, the point, and 0.5 to 0.8.
        list.insert(n, {s, to, v, Cost_adjustment_type::add_cost});
        return;
      }
      split_at_cursor();
      // The new range ends inside this entry. With factor 2 on 0.2 to 0.8 and a new factor 3 on
      // 0.4 to 0.6, the list ends up with 2, 6 and 2 on the three parts.
      if (to < n->to_position) {
        Range_adjustment head{n->from_position, to, n->value * v, n->type};
        n->from_position = to;
        list.insert(n, head);
        return;
      }
      // The entry from the cursor on is fully covered, so it takes the product, and the cursor
      // jumps to its end.
      n->value *= v;
      s = n->to_position;
      if (s == to)
        return;
    } else if (k == Cost_adjustment_type::add_cost && n->type == Cost_adjustment_type::add_cost) {
      // Added costs at one point add up.
      n->value += v;
      return;
    }
    // The current entry has nothing left beyond the cursor. An added cost met while scaling is
    // passed over here, so it keeps its value and the scaling resumes behind it.
    ++n;
    // No entry follows, so the rest of the range becomes the last one.
    if (n == list.end()) {
      list.push_back({s, to, v, k});
      return;
    }
    // The rest ends before the next entry begins and goes in front of it.
    if (n->from_position > to) {
      list.insert(n, {s, to, v, k});
      return;
    }
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
