// Attribute evaluators: function evaluators, the historical traffic walk
// over time slices (and over a hyperedge's children), and the table of
// which evaluator serves which element, built once per view from the
// definition's assignments.
#include "transportation_network_evaluators.h"

#include "memory_mapped_network_index.h"
#include "transportation_network_view_ids.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/string_utils.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Definition = Transportation_network_definition;
using Attribute_value = Definition::Attribute_value;
using Attribute_value_type = Definition::Attribute_value_type;
using Element_type = Definition::Element_type;
using Edge_direction = Definition::Edge_direction;
using Time_usage = Transportation_network_view::Time_usage;
using Network_view_ids::index_edge;
using Network_view_ids::is_along;

// Matched as exact text here and in create_evaluator. The constructor below puts just these two
// ids in its tables, so a source assignment with another id leaves the default of its element type
// in place.
constexpr const char* function_evaluator_clsid = "{92B433F5-556E-4A39-B674-D02213634CC4}";
constexpr const char* traffic_evaluator_clsid = "{848AA108-2899-4830-9405-4B02AD3CD312}";
// 24 * 60 * 60 * 1000. Days are counted with this fixed length, in whatever time the walk is
// given.
constexpr std::int64_t ms_per_day = 86400000;

// Used where the stored definition cannot be evaluated. Being noreturn, it lets the checks below
// go on to use a pointer or index right after the test that refused it.
[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}
// Used where the caller's argument is at fault rather than the stored network, such as a range
// asked of a turn.
[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

// Booleans count 1 or 0; false for a value without a number.
bool to_double(const Attribute_value& value, double& out)
{
  // With none, out is left as it was, so a caller must test the result before it trusts out.
  // set_parameter_value relies on this to keep its old value when it throws.
  switch (value.type) {
  case Attribute_value_type::boolean:
    out = value.value.boolean ? 1.0 : 0.0;
    return true;
  case Attribute_value_type::integer:
    out = value.value.integer;
    return true;
  case Attribute_value_type::float32:
    out = value.value.float32;
    return true;
  case Attribute_value_type::float64:
    out = value.value.float64;
    return true;
  case Attribute_value_type::none:
    break;
  }
  return false;
}

// The result is typed boolean, and range_value_ goes by that type to return it unscaled.
template <typename Compare>
class Comparison : public Function_evaluator::Function {
public:
  Attribute_value operator()(double x, double y) const override
  {
    return Attribute_value::of_bool(Compare()(x, y));
  }
};
// Like Divide, this yields a float64, the one numeric type that range_value_ scales. A function
// returning integer or float32 would need its own case there.
class Multiply : public Function_evaluator::Function {
public:
  Attribute_value operator()(double x, double y) const override
  {
    return Attribute_value::of_double(x * y);
  }
};
class Divide : public Function_evaluator::Function {
public:
  Attribute_value operator()(double x, double y) const override
  {
    return Attribute_value::of_double(x / y);
  }
};

// Returns null for an unknown operator, which the constructor of Function_evaluator refuses as
// corrupt, so get_value can call the function without a test.
std::unique_ptr<Function_evaluator::Function> make_function(const std::string& text)
{
  if (text == "<")
    return std::make_unique<Comparison<std::less<double>>>();
  if (text == "<=")
    return std::make_unique<Comparison<std::less_equal<double>>>();
  if (text == ">")
    return std::make_unique<Comparison<std::greater<double>>>();
  if (text == ">=")
    return std::make_unique<Comparison<std::greater_equal<double>>>();
  if (text == "==")
    return std::make_unique<Comparison<std::equal_to<double>>>();
  if (text == "!=")
    return std::make_unique<Comparison<std::not_equal_to<double>>>();
  if (text == "*")
    return std::make_unique<Multiply>();
  if (text == "/")
    return std::make_unique<Divide>();
  return nullptr;
}

// A constant property: "true" for a boolean, else a number (0 when it is
// none). Numbers are read from at most 99 characters; a longer text would
// be read cut, so it is refused.
double constant_of(const Definition::Evaluator_property& property, const char* operation)
{
  // The match is exact and case-sensitive: "True" or "1" counts as 0.
  if (property.type == "boolean")
    return property.value == "true" ? 1.0 : 0.0;
  if (property.value.size() > 99)
    corrupt(operation);
  double value = 0.0;
  if (Common::String_utils::str_to_double(property.value.c_str(), property.value.size(), value) ==
      0)
    value = 0.0;
  return value;
}

} // namespace

// ---------------------------------------------------------------- function evaluator

Function_evaluator::Function_evaluator(const Attribute& attribute, const Assignment& assignment,
                                       const Transportation_network_view& view)
    : m_view(view), m_element_type(assignment.element_type),
      m_is_restriction(attribute.type == Definition::Attribute_type::restriction)
{
  constexpr const char* operation = "Function_evaluator::Function_evaluator";
  std::string arg1_name;
  bool has_arg2_constant = false;
  // The properties may come in any order, as nothing is resolved until the loop is done. Unknown
  // keys are passed over, and of two properties with the same key and type the later one wins.
  for (const Definition::Evaluator_property& property : assignment.evaluator_properties) {
    if (property.key == "Arg1AttributeNameOrConstantValue") {
      if (property.type == "string")
        arg1_name = property.value;
      else
        m_arg1_constant = constant_of(property, operation);
    } else if (property.key == "Arg2ParameterNameOrConstantValue") {
      // The type alone tells a name from a constant: a "string" is a parameter name even if it
      // reads like a number.
      if (property.type == "string") {
        m_arg2_parameter_name = property.value;
      } else {
        m_arg2_value = constant_of(property, operation);
        has_arg2_constant = true;
      }
    } else if (property.key == "Operator") {
      m_function = make_function(property.value);
      if (!m_function)
        corrupt(operation);
    }
  }
  // Without an operator there is nothing to evaluate.
  if (!m_function)
    corrupt(operation);
  // The view must already have its network here, as the names are resolved against its definition.
  const Definition& definition = m_view.m_network->get_definition();
  if (!arg1_name.empty()) {
    m_arg1_attribute = definition.find_attribute(arg1_name);
    // An attribute computed from itself would never finish evaluating.
    if (m_arg1_attribute < 0 || m_arg1_attribute == definition.find_attribute(attribute.name))
      corrupt(operation);
  }
  // A named parameter takes precedence over a constant, as its default overwrites m_arg2_value.
  // The name must be one of the attribute's own parameters.
  if (!m_arg2_parameter_name.empty()) {
    const Attribute::Parameter* found = nullptr;
    for (const Attribute::Parameter& parameter : attribute.parameters)
      if (parameter.name == m_arg2_parameter_name) {
        found = &parameter;
        break;
      }
    // A default without a number is refused here as corrupt. Left to set_parameter_value it would
    // be reported as an invalid argument, though the definition is at fault and not the caller.
    if (found == nullptr || found->value.type == Attribute_value_type::none)
      corrupt(operation);
    // The name equals m_arg2_parameter_name by now, so this stores the default as a number in
    // m_arg2_value. It stands until a caller sets the parameter.
    set_parameter_value(found->name, found->value);
  } else if (!has_arg2_constant) {
    corrupt(operation);
  }
}

// Applies the operator to the first argument, read for this element or constant, and the second.
// With an attribute value of 12, "*" and 0.5 the result is 6.0. For a restriction a first argument
// of 0 skips the operator: 0 "<" 3.5 would be true, yet false is returned.
Attribute_value Function_evaluator::get_value(std::int64_t eid)
{
  double x = m_arg1_constant;
  // The attribute is read through the view with this evaluator's own element type, so eid must be
  // an element of that type.
  if (m_arg1_attribute >= 0 &&
      !to_double(m_view.get_attribute_value(m_element_type, eid, m_arg1_attribute), x))
    corrupt("Function_evaluator::get_value");
  // A restriction whose first argument is 0 never holds.
  if (m_is_restriction && x == 0.0)
    return Attribute_value::of_bool(false);
  return (*m_function)(x, m_arg2_value);
}

// Scales the whole edge's number by the share of the edge covered: 8.0 over 0.25 to 0.75 gives
// 4.0. A boolean holds for any part of the edge and is returned as it is.
Attribute_value Function_evaluator::range_value_(const Edge_range& range, const char* operation)
{
  // Junctions and turns have no length to take a part of. They are refused before anything is
  // evaluated.
  if (m_element_type != Element_type::edge)
    invalid(operation);
  Attribute_value value = get_value(range.eid);
  if (value.type != Attribute_value_type::boolean)
    value.value.float64 *= range.to_position - range.from_position;
  return value;
}

Attribute_value Function_evaluator::get_value(const Edge_range& range)
{
  return range_value_(range, "Function_evaluator::get_value(const Edge_range&)");
}

// Neither the time nor its usage has a part in the result, so this equals the value without a
// time.
Attribute_value Function_evaluator::get_value_at_time(std::int64_t eid, const Common::Date_time&,
                                                      Time_usage)
{
  return get_value(eid);
}

Attribute_value Function_evaluator::get_value_at_time(const Edge_range& range,
                                                      const Common::Date_time&, Time_usage)
{
  return range_value_(range, "Function_evaluator::get_value_at_time(const Edge_range&)");
}

// Other names are ignored rather than refused, because set_attribute_parameter_value hands each
// parameter to all evaluators of an attribute, whichever name they use.
void Function_evaluator::set_parameter_value(const std::string& name, const Attribute_value& value)
{
  if (name != m_arg2_parameter_name)
    return;
  if (!to_double(value, m_arg2_value))
    invalid("Function_evaluator::set_parameter_value");
}

// ---------------------------------------------------------------- traffic evaluator

Traffic_edge_evaluator::Traffic_edge_evaluator(const Attribute& attribute,
                                               const Assignment& assignment,
                                               const Transportation_network_view& view,
                                               std::int32_t hyperedge_weight)
    : m_view(view), m_network(view.m_network),
      m_has_time_zone(!view.m_network->get_definition().get_time_zone_attribute_name().empty()),
      m_index(*view.m_index), m_hyperedge_weight(hyperedge_weight)
{
  constexpr const char* operation = "Function_evaluator";
  const Definition& definition = m_network->get_definition();
  std::string weekday, weekend, time_neutral;
  // All three attributes must resolve, along with the evaluated one. They are checked once here,
  // so the lookups per edge can use the indexes without a test.
  for (const Definition::Evaluator_property& property : assignment.evaluator_properties) {
    if (property.key == "WeekdayFallbackAttributeName")
      weekday = property.value;
    else if (property.key == "WeekendFallbackAttributeName")
      weekend = property.value;
    else if (property.key == "TimeNeutralAttributeName")
      time_neutral = property.value;
  }
  const int evaluated = definition.find_attribute(attribute.name);
  m_weekday_fallback_attribute = definition.find_attribute(weekday);
  m_weekend_fallback_attribute = definition.find_attribute(weekend);
  m_time_neutral_attribute = definition.find_attribute(time_neutral);
  if (evaluated < 0 || m_weekday_fallback_attribute < 0 || m_weekend_fallback_attribute < 0 ||
      m_time_neutral_attribute < 0)
    corrupt(operation);
  const auto seconds_per_unit = [&](std::int32_t a) {
    return Definition::convert_units_to_seconds(
        definition.get_attributes()[static_cast<std::size_t>(a)].units);
  };
  // The walk works in seconds and its result is multiplied by this. With minutes as the evaluated
  // unit it is 1 / 60, so 90 seconds become 1.5.
  m_units_per_second = 1.0 / seconds_per_unit(evaluated);
  m_weekday_seconds_per_unit = seconds_per_unit(m_weekday_fallback_attribute);
  m_weekend_seconds_per_unit = seconds_per_unit(m_weekend_fallback_attribute);
  // Goes from the time neutral attribute's unit straight to the evaluated one: from hours to
  // minutes it is 3600 / 60 = 60.
  m_time_neutral_factor = m_units_per_second * seconds_per_unit(m_time_neutral_attribute);
}

double Traffic_edge_evaluator::time_neutral_value_(std::int64_t eid) const
{
  // Each attribute has two weights, along at the even number and against at the odd one: attribute
  // 3 uses weights 6 and 7. The fallback lookup in the slice walk uses the same layout.
  const std::int32_t weight = 2 * m_time_neutral_attribute + (is_along(eid) ? 0 : 1);
  return m_index.get_edge_double_weight_value(index_edge(eid), weight) * m_time_neutral_factor;
}

Attribute_value Traffic_edge_evaluator::get_value(std::int64_t eid)
{
  return Attribute_value::of_double(time_neutral_value_(eid));
}

Attribute_value Traffic_edge_evaluator::get_value(const Edge_range& range)
{
  // A negative value is passed on unscaled, so -1 stays -1 over half an edge and does not become
  // -0.5.
  const double value = time_neutral_value_(range.eid);
  return Attribute_value::of_double(value < 0 ? value
                                              : (range.to_position - range.from_position) * value);
}

Attribute_value Traffic_edge_evaluator::value_at_time_(std::int64_t eid, double from, double to,
                                                       const Common::Date_time& time,
                                                       Time_usage usage)
{
  // Days, weekdays and slices are counted in the edge's local time if the network names a time
  // zone attribute, else in the time as given. The conversion is made once, so the children of a
  // hyperedge are walked in the hyperedge's local time.
  const Common::Date_time local =
      m_has_time_zone ? m_view.convert_utc_time_to_local_time(Element_type::edge, eid, time) : time;
  const std::int32_t edge = index_edge(eid);
  const Edge_direction direction = is_along(eid) ? Edge_direction::along : Edge_direction::against;
  // A boolean weight of the edge tells whether it is a hyperedge. One is summed from its children,
  // while another edge is walked directly. Both paths return seconds.
  const double seconds =
      m_index.get_edge_boolean_weight_value(edge, m_hyperedge_weight)
          ? synthesize_hyperedge_historical_travel_seconds_at_time_(edge, direction, from, to,
                                                                    local, usage)
          : get_historical_travel_seconds_at_time_(edge, direction, from, to, local, usage);
  return Attribute_value::of_double(seconds * m_units_per_second);
}

Attribute_value Traffic_edge_evaluator::get_value_at_time(std::int64_t eid,
                                                          const Common::Date_time& time,
                                                          Time_usage usage)
{
  // Exactly 0.0 and 1.0 matter: the hyperedge walk compares with them to take each child whole,
  // without clipping.
  return value_at_time_(eid, 0.0, 1.0, time, usage);
}

Attribute_value Traffic_edge_evaluator::get_value_at_time(const Edge_range& range,
                                                          const Common::Date_time& time,
                                                          Time_usage usage)
{
  return value_at_time_(range.eid, range.from_position, range.to_position, time, usage);
}

// Walks the range slice by slice, at each step asking how long the rest would take at this slice's
// speed. Say the whole edge takes 600 s now and the slice ends in 300 s: half the edge is covered
// and 300 s are counted. If the next slice's speed is 400 s for the whole edge, the other half
// takes 200 s, and the result is 500 s.
double Traffic_edge_evaluator::get_historical_travel_seconds_at_time_(std::int32_t edge,
                                                                      Edge_direction direction,
                                                                      double from, double to,
                                                                      Common::Date_time time,
                                                                      Time_usage usage)
{
  using Common::Date_time;
  // Forward takes the time as the departure and moves to later slices. Otherwise it is the
  // arrival, and the walk goes back from the far end into earlier slices.
  const bool forward = usage == Time_usage::query_time_is_before_traversal;
  const std::int32_t d = direction == Edge_direction::along ? 0 : 1;
  const bool has_profiles = m_network->get_index_schema_().max_historical_profile_id >= 0;
  // A share of the whole edge, not of the range: 0.25 to 0.75 starts at 0.5. The speeds below are
  // for the whole edge too, so the two multiply directly.
  double remaining = to - from;
  double sum = 0.0;
  // Declared outside the loop because the return adds it: on leaving, it holds the seconds for the
  // part covered in the last slice.
  double f = 0.0;
  // Each turn must move the time, or the loop would not end. Going backward, the time sits on the
  // start of the slice just walked, and the millisecond taken off below puts it in the slice
  // before. Without it the same slice would be found again with nothing left to walk in it.
  for (;;) {
    // An arrival exactly at a slice boundary belongs to the slice before.
    const std::int64_t m = time.to_unix_milliseconds() - (forward ? 0 : 1);
    std::int64_t ms_of_day = m % ms_per_day;
    // The remainder in C++ takes the sign of m, so a time before 1970 needs lifting: m = -1 gives
    // -1, then 86399999, and the day becomes -1.
    if (ms_of_day < 0)
      ms_of_day += ms_per_day;
    const std::int64_t day = (m - ms_of_day) / ms_per_day;
    // Sunday is 0 and Saturday 6. Day 0, 1 January 1970, gives 4, a Thursday. The second remainder
    // keeps earlier days in range: day -5 gives -1, then 6, a Saturday.
    const auto weekday = static_cast<std::int32_t>(((day + 4) % 7 + 7) % 7);
    // These starting values fail the test below, so a network without profiles goes to the
    // fallback speed.
    double base_seconds = std::numeric_limits<double>::lowest();
    std::int32_t profile_id = -1;
    if (has_profiles)
      m_index.get_historical_profile(edge, d == 0, weekday, base_seconds, profile_id);
    // Both bounds start at the same time, so a profile lookup that leaves them as they are yields
    // an empty slice, which ends the walk below.
    Date_time slice_start = time;
    Date_time slice_end = time;
    bool profiled = false;
    if (base_seconds > 0 && profile_id > 0) {
      // Gives the seconds for the whole edge at this time and the bounds of the slice where they
      // hold. A negative result sends the walk to the fallback, which replaces the bounds as well.
      f = m_network->get_raw_historical_travel_seconds_at_time_(
          base_seconds, profile_id, static_cast<int>(day), static_cast<int>(ms_of_day), slice_start,
          slice_end);
      profiled = f >= 0;
    }
    if (!profiled) {
      // The fallback speed holds for the whole day.
      slice_start = Date_time::from_unix_milliseconds(day * ms_per_day);
      slice_end = Date_time::from_unix_milliseconds((day + 1) * ms_per_day);
      // The weekday is worked out anew in each turn, so a walk past midnight from Friday to
      // Saturday changes from the weekday to the weekend attribute.
      const bool weekend = weekday == 0 || weekday == 6;
      const std::int32_t attribute =
          weekend ? m_weekend_fallback_attribute : m_weekday_fallback_attribute;
      f = (weekend ? m_weekend_seconds_per_unit : m_weekday_seconds_per_unit) *
          m_index.get_edge_double_weight_value(edge, 2 * attribute + d);
    }
    // From the time for the whole edge to the time for the part still to go.
    f *= remaining;
    // A slice of no length (a network whose profiles have no slices) would
    // be walked a millisecond at a time, or forever: its speed holds to
    // the end of the edge.
    if (slice_end <= slice_start)
      break;
    // The rounded duration just decides whether the rest fits in the slice. The unrounded f goes
    // into the sum, so rounding does not add up over slices.
    const Date_time::Duration rounded = Date_time::round_seconds_to_nearest_tick(f);
    std::int64_t elapsed_ms = 0;
    if (forward) {
      // Reaching the boundary exactly counts as fitting, which spares a further turn with nothing
      // left to cover.
      if (time + rounded <= slice_end)
        break;
      elapsed_ms = slice_end.to_unix_milliseconds() - time.to_unix_milliseconds();
      time = slice_end;
    } else {
      if (time - rounded >= slice_start)
        break;
      elapsed_ms = time.to_unix_milliseconds() - slice_start.to_unix_milliseconds();
      time = slice_start;
    }
    const double elapsed = static_cast<double>(elapsed_ms) / 1000.0;
    // The share of the rest covered in this slice is elapsed / f: 300 s of 600 s leaves half. The
    // rest did not fit, so f is above zero here.
    remaining *= 1.0 - elapsed / f;
    sum += elapsed;
  }
  return sum + f;
}

// Adds up the children in the order in which time passes, each asked at the moment the travel
// reaches it. The children go straight to the slice walk, so a child is not itself expanded as a
// hyperedge.
double Traffic_edge_evaluator::synthesize_hyperedge_historical_travel_seconds_at_time_(
    std::int32_t edge, Edge_direction direction, double from, double to, Common::Date_time time,
    Time_usage usage)
{
  // The lists are members refilled by each call, so one evaluator must not run this on two threads
  // at once. The slice walk called below does not touch them, which keeps p valid through the
  // loop.
  m_index.get_hyperedge_children(edge, m_hyperedge_children, m_hyperedge_positions);
  const std::vector<double>& p = m_hyperedge_positions;
  const auto n = static_cast<std::int64_t>(m_hyperedge_children.size());
  // Child k lies between p[k] and p[k + 1], so n children need n + 1 positions. With fewer, or
  // without children, the travel takes 0 seconds.
  if (n == 0 || p.size() < static_cast<std::size_t>(n) + 1)
    return 0.0;
  const bool forward = usage == Time_usage::query_time_is_before_traversal;
  const bool along = direction == Edge_direction::along;
  // The child nearest the known time must come first, since the others' times follow from it. A
  // departure along starts at the first child and an arrival along at the last; against the edge
  // it is the other way round.
  const bool ascending = forward == along;
  const bool whole = from == 0.0 && to == 1.0;
  const double first = p[0];
  const double last = p[static_cast<std::size_t>(n)];
  // Where the travel starts and ends on the underlying feature.
  const double u = along ? Transportation_network_view::interpolate_value_(first, last, from)
                         : Transportation_network_view::interpolate_value_(last, first, from);
  // Against the edge the travel starts at the upper end, so u is at or above w. With positions
  // from 0.2 to 0.6, a range of 0.25 to 0.75 runs from 0.3 to 0.5 along, but from 0.5 to 0.3
  // against.
  const double w = along ? Transportation_network_view::interpolate_value_(first, last, to)
                         : Transportation_network_view::interpolate_value_(last, first, to);
  double sum = 0.0;
  for (std::int64_t step = 0; step < n; ++step) {
    const auto k = static_cast<std::size_t>(ascending ? step : n - 1 - step);
    const std::int32_t child = m_hyperedge_children[k];
    // A gap in the edge chain is no edge.
    if (child < 1)
      continue;
    double child_from = 0.0;
    double child_to = 1.0;
    // A whole traversal takes each child from 0 to 1 without any arithmetic on the positions.
    if (!whole) {
      // Cannot be 0 where it divides: with ascending positions, a child that passes the skip test
      // and is then clipped has u or w strictly above one of its ends and not beyond the other.
      const double length = p[k + 1] - p[k];
      if (along) {
        // A child that merely touches the range is kept, but clipped to no length and so adds 0
        // seconds. For a child from 0.2 to 0.6, u = 0.3 gives a start of 0.25 and w = 0.5 an end
        // of 0.75.
        if (p[k] > w || p[k + 1] < u)
          continue;
        if (p[k] < u)
          child_from = (u - p[k]) / length;
        if (p[k + 1] > w)
          child_to = (w - p[k]) / length;
      } else {
        // The mirror of the case above: fractions count from p[k + 1], where travel against the
        // edge enters the child. For a child from 0.2 to 0.6, u = 0.5 gives 0.25 and w = 0.3 gives
        // 0.75.
        if (p[k + 1] < w || p[k] > u)
          continue;
        if (p[k + 1] > u)
          child_from = (p[k + 1] - u) / length;
        if (p[k] < w)
          child_to = (p[k + 1] - w) / length;
      }
    }
    const double seconds =
        get_historical_travel_seconds_at_time_(child, direction, child_from, child_to, time, usage);
    sum += seconds;
    const Common::Date_time::Duration step_ms =
        Common::Date_time::round_seconds_to_nearest_tick(seconds);
    // The next child is asked at the time this one is left, or entered when going back from an
    // arrival. Leaving at 08:59:00 with 90 s for the first child, the second is asked at 09:00:30.
    time = forward ? time + step_ms : time - step_ms;
  }
  return sum;
}

// ---------------------------------------------------------------- the evaluators of a view

std::unique_ptr<Transportation_network_evaluator>
Transportation_network_evaluators::create_evaluator(const Attribute& attribute,
                                                    const Assignment& assignment,
                                                    const Transportation_network_view& view)
{
  // Evaluators keep a reference to the view, so the view must outlive them.
  if (assignment.evaluator_clsid == function_evaluator_clsid)
    return std::make_unique<Function_evaluator>(attribute, assignment, view);
  if (assignment.evaluator_clsid == traffic_evaluator_clsid)
    return std::make_unique<Traffic_edge_evaluator>(attribute, assignment, view,
                                                    view.m_builtin_weights[5]);
  return nullptr;
}

// Works in three steps whose order matters: defaults per element type, then assignments naming a
// source, which overwrite them, then the evaluators. The tables point at the definition's own
// assignments and are gone when the constructor ends.
Transportation_network_evaluators::Transportation_network_evaluators(
    const Transportation_network_view& view)
    : m_index(*view.m_index)
{
  constexpr const char* operation = "Transportation_network_evaluators";
  const Definition& definition = view.m_network->get_definition();
  const auto n = static_cast<std::size_t>(definition.get_attribute_count());
  const auto sources = static_cast<std::size_t>(definition.get_source_count());
  const std::vector<Definition::Source>& source_list = definition.get_sources();

  std::vector<const Assignment*> junction_default(n), turn_default(n), edge_default(n);
  for (const Assignment& assignment : definition.get_assignments()) {
    // Just function evaluators can be defaults. A traffic assignment without a source name is
    // passed over.
    if (!assignment.source_name.empty() || assignment.evaluator_clsid != function_evaluator_clsid)
      continue;
    const int a = definition.find_attribute(assignment.attribute_name);
    if (a < 0)
      corrupt(operation);
    const auto index = static_cast<std::size_t>(a);
    switch (assignment.element_type) {
    case Element_type::junction:
      junction_default[index] = &assignment;
      break;
    case Element_type::turn:
      turn_default[index] = &assignment;
      break;
    case Element_type::edge:
      edge_default[index] = &assignment;
      break;
    }
  }

  using Table = std::vector<std::vector<const Assignment*>>;
  // A null entry means that nothing is assigned. Junctions and turns have no direction and use the
  // along table, while edge defaults go in both.
  Table along(n, std::vector<const Assignment*>(sources));
  Table against(n, std::vector<const Assignment*>(sources));
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t i = 0; i < sources; ++i)
      switch (source_list[i].element_type) {
      case Element_type::junction:
        along[a][i] = junction_default[a];
        break;
      case Element_type::turn:
        along[a][i] = turn_default[a];
        break;
      case Element_type::edge:
        along[a][i] = against[a][i] = edge_default[a];
        break;
      }

  for (const Assignment& assignment : definition.get_assignments()) {
    if (assignment.source_name.empty())
      continue;
    const int a = definition.find_attribute(assignment.attribute_name);
    const int i = definition.find_source(assignment.source_name);
    if (a < 0 || i < 0)
      corrupt(operation);
    // Any direction other than along counts as against. This matters for edges alone: a junction
    // or turn assignment goes in the along table whatever its direction says.
    const bool against_direction = assignment.edge_direction != Edge_direction::along;
    const auto ai = static_cast<std::size_t>(a);
    const auto ii = static_cast<std::size_t>(i);
    if (assignment.evaluator_clsid == function_evaluator_clsid) {
      (assignment.element_type == Element_type::edge && against_direction ? against
                                                                          : along)[ai][ii] =
          &assignment;
    } else if (assignment.evaluator_clsid == traffic_evaluator_clsid) {
      // The traffic evaluator reads edge weights and profiles by edge number, so it cannot serve
      // junctions or turns.
      if (assignment.element_type != Element_type::edge)
        corrupt("Bad traffic edge evaluator");
      (against_direction ? against : along)[ai][ii] = &assignment;
    }
  }

  m_caches.resize(n);
  for (std::size_t a = 0; a < n; ++a) {
    Cache& cache = m_caches[a];
    const Attribute& attribute = definition.get_attributes()[a];
    cache.source_evaluators.resize(sources);
    cache.against_source_evaluators.resize(sources);
    // One kind of element: which sources belong to it, which table entries
    // serve them, and where its evaluators go.
    const auto build = [&](auto belongs, const Table& table, bool& stored, Owned& shared,
                           std::vector<Owned>& per_source, bool& time_aware) {
      const Assignment* first = nullptr;
      bool same = true;
      for (std::size_t i = 0; i < sources; ++i) {
        // Entries are compared by address. Two assignments with equal settings still count as
        // different and lead to an evaluator per source.
        const Assignment* entry = table[a][i];
        if (!belongs(source_list[i]) || entry == nullptr)
          continue;
        if (first == nullptr)
          first = entry;
        else if (entry != first)
          same = false;
      }
      // Without any assignment the flag is set and no evaluator is made. The lookups below then
      // return null before they read the index.
      stored = first == nullptr;
      if (stored)
        return;
      // One assignment for all is the usual gain from defaults: a single evaluator serves them,
      // and a lookup need not find the element's source.
      if (same) {
        shared = create_evaluator(attribute, *first, view);
        // Set to true but never back to false, because the along and against builds share one flag
        // for edges and the second must not undo the first.
        if (shared && shared->is_time_aware())
          time_aware = true;
        return;
      }
      for (std::size_t i = 0; i < sources; ++i) {
        const Assignment* entry = table[a][i];
        if (!belongs(source_list[i]) || entry == nullptr)
          continue;
        per_source[i] = create_evaluator(attribute, *entry, view);
        if (per_source[i] && per_source[i]->is_time_aware())
          time_aware = true;
      }
    };
    const auto of_type = [](Element_type type) {
      return [type](const Definition::Source& source) { return source.element_type == type; };
    };
    // Sources of any further element type would be handled with the edges.
    const auto not_junction_or_turn = [](const Definition::Source& source) {
      return source.element_type != Element_type::junction &&
             source.element_type != Element_type::turn;
    };
    // The against table receives entries from edge defaults and edge assignments alone, so there
    // is nothing to filter out.
    const auto any_source = [](const Definition::Source&) { return true; };
    // The junction, turn and along builds can share source_evaluators, since a source has one
    // element type and is filled by one of them. The against build needs its own list, as an edge
    // source may have an evaluator in each direction.
    build(of_type(Element_type::junction), along, cache.junction_values_stored,
          cache.junction_evaluator, cache.source_evaluators, cache.junction_values_time_aware);
    build(of_type(Element_type::turn), along, cache.turn_values_stored, cache.turn_evaluator,
          cache.source_evaluators, cache.turn_values_time_aware);
    build(not_junction_or_turn, along, cache.along_edge_values_stored, cache.along_edge_evaluator,
          cache.source_evaluators, cache.edge_values_time_aware);
    build(any_source, against, cache.against_edge_values_stored, cache.against_edge_evaluator,
          cache.against_source_evaluators, cache.edge_values_time_aware);
  }
}

Transportation_network_evaluators::~Transportation_network_evaluators() = default;

Transportation_network_evaluator*
Transportation_network_evaluators::source_evaluator_(const std::vector<Owned>& evaluators,
                                                     std::int32_t source_index)
{
  // The lookups start with a source index of -1, which ends here as null, the same answer as for a
  // source without an evaluator.
  if (source_index < 0 || static_cast<std::size_t>(source_index) >= evaluators.size())
    return nullptr;
  return evaluators[static_cast<std::size_t>(source_index)].get();
}

Transportation_network_evaluator*
Transportation_network_evaluators::get_junction_evaluator(std::int32_t attribute,
                                                          std::int64_t junction_eid) const
{
  // The attribute is not checked and must be a valid index of the definition. The returned pointer
  // stays owned by this object.
  const Cache& cache = m_caches[static_cast<std::size_t>(attribute)];
  if (cache.junction_values_stored)
    return nullptr;
  if (cache.junction_evaluator)
    return cache.junction_evaluator.get();
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  // The index is read as the last resort, when sources differ in their evaluators. The element id
  // must fit in 32 bits.
  m_index.get_junction_source_oid(static_cast<std::int32_t>(junction_eid), source_index, object_id);
  return source_evaluator_(cache.source_evaluators, source_index);
}

Transportation_network_evaluator*
Transportation_network_evaluators::get_turn_evaluator(std::int32_t attribute,
                                                      std::int64_t turn_eid) const
{
  const Cache& cache = m_caches[static_cast<std::size_t>(attribute)];
  if (cache.turn_values_stored)
    return nullptr;
  if (cache.turn_evaluator)
    return cache.turn_evaluator.get();
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  m_index.get_turn_source_oid(static_cast<std::int32_t>(turn_eid), source_index, object_id);
  return source_evaluator_(cache.source_evaluators, source_index);
}

Transportation_network_evaluator*
Transportation_network_evaluators::get_edge_evaluator(std::int32_t attribute, std::int32_t edge,
                                                      Edge_direction direction) const
{
  // Takes the edge number and direction apart, not the combined id that the evaluators themselves
  // take.
  const Cache& cache = m_caches[static_cast<std::size_t>(attribute)];
  const bool along = direction == Edge_direction::along;
  if (along ? cache.along_edge_values_stored : cache.against_edge_values_stored)
    return nullptr;
  const Owned& shared = along ? cache.along_edge_evaluator : cache.against_edge_evaluator;
  if (shared)
    return shared.get();
  std::int32_t source_index = -1;
  std::int32_t object_id = -1;
  m_index.get_edge_source_oid(edge, source_index, object_id);
  return source_evaluator_(along ? cache.source_evaluators : cache.against_source_evaluators,
                           source_index);
}

void Transportation_network_evaluators::set_attribute_parameter_value(std::int32_t attribute,
                                                                      const std::string& name,
                                                                      const Attribute_value& value)
{
  // The value must reach the shared evaluators and those of each source, since which of them exist
  // depends on how the assignments fell out. It stays in force for later evaluations until it is
  // set again.
  Cache& cache = m_caches[static_cast<std::size_t>(attribute)];
  for (Owned* evaluator : {&cache.along_edge_evaluator, &cache.against_edge_evaluator,
                           &cache.junction_evaluator, &cache.turn_evaluator})
    if (*evaluator)
      (*evaluator)->set_parameter_value(name, value);
  for (std::vector<Owned>* list : {&cache.source_evaluators, &cache.against_source_evaluators})
    for (Owned& evaluator : *list)
      if (evaluator)
        evaluator->set_parameter_value(name, value);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
