// The conflict rules and their ten actions, and the table of extra values
// that combined results carry over.
#include "conflict_resolver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Extra = Recognition_result::Extra_data_type;

// Each mixer settles one extra value, named by its type, and writes it only to the result. It
// keeps no state beyond that type, so one table can serve all resolvers.
class Data_mixer {
public:
  explicit Data_mixer(Extra type) : m_type(type) {}
  virtual ~Data_mixer() = default;
  virtual void mix(const Recognition_result& primary, const Recognition_result& secondary,
                   Recognition_result& result) const = 0;

protected:
  Extra m_type;
};

// The primary's value, or nothing: what belongs to the primary alone (its
// stop, its junction).
template <class T>
class Copy_primary : public Data_mixer {
public:
  using Data_mixer::Data_mixer;
  // The secondary is ignored on purpose: when the primary lacks the value, the result stays
  // without it even if the secondary has one.
  void mix(const Recognition_result& primary, const Recognition_result&,
           Recognition_result& result) const override
  {
    T value{};
    if (primary.get_extra(m_type, value))
      result.set_extra(m_type, value);
  }
};

// The later of the two records, so a combined maneuver names the road it
// ends on.
template <class T>
class Copy_max : public Data_mixer {
public:
  using Data_mixer::Data_mixer;
  // With road records 4 and 7 the result gets 7, whichever side holds it. A value present on one
  // side only is taken as it is.
  void mix(const Recognition_result& primary, const Recognition_result& secondary,
           Recognition_result& result) const override
  {
    T first{};
    T second{};
    const bool has_first = primary.get_extra(m_type, first);
    const bool has_second = secondary.get_extra(m_type, second);
    if (has_first && has_second)
      result.set_extra(m_type, first < second ? second : first);
    else if (has_first)
      result.set_extra(m_type, first);
    else if (has_second)
      result.set_extra(m_type, second);
  }
};

// Whichever of the two has the value, the primary first.
template <class T>
class Copy_any : public Data_mixer {
public:
  using Data_mixer::Data_mixer;
  void mix(const Recognition_result& primary, const Recognition_result& secondary,
           Recognition_result& result) const override
  {
    T value{};
    if (primary.get_extra(m_type, value) || secondary.get_extra(m_type, value))
      result.set_extra(m_type, value);
  }
};

// Built on the first call and shared from then on. A type without an entry is lost whenever a
// result is rebuilt: the second_turn_angle that merge_ sets, for example, does not survive a later
// extend_ of the merged result.
const std::vector<std::unique_ptr<Data_mixer>>& mixers()
{
  static const std::vector<std::unique_ptr<Data_mixer>> table = [] {
    std::vector<std::unique_ptr<Data_mixer>> made;
    made.push_back(std::make_unique<Copy_primary<int>>(Extra::sequence_end_record));
    made.push_back(std::make_unique<Copy_primary<int>>(Extra::stop_index));
    made.push_back(std::make_unique<Copy_primary<int>>(Extra::junction_record));
    made.push_back(std::make_unique<Copy_max<int>>(Extra::road_record));
    made.push_back(std::make_unique<Copy_primary<int>>(Extra::recognizer_type));
    made.push_back(std::make_unique<Copy_any<int>>(Extra::door_transition));
    made.push_back(std::make_unique<Copy_any<int>>(Extra::destination_record));
    made.push_back(std::make_unique<Copy_any<int>>(Extra::stop_info));
    made.push_back(std::make_unique<Copy_any<int>>(Extra::department_type));
    return made;
  }();
  return table;
}

// A result named id in place of source, with source's kind, angles, time
// and carried-over extra values, at from..to.
std::unique_ptr<Recognition_result> replacement_of(std::uint32_t id,
                                                   const Recognition_result& source,
                                                   const Recognition_result::Position& from,
                                                   const Recognition_result::Position& to)
{
  // Extra values are not copied here; each caller runs Extra_data_mixer::mix on the new result
  // before putting it into a slot.
  auto replacement = std::make_unique<Recognition_result>(id, source.result_type);
  replacement->set_position(from, to);
  replacement->turn_angle = source.turn_angle;
  replacement->depart_bearing_angle = source.depart_bearing_angle;
  replacement->local_arrive_time = source.local_arrive_time;
  return replacement;
}

// An empty name has to become the none identifier, because extend_ and the two replace actions
// test for it to learn that a rule names no result or no origin.
std::uint32_t id_or_none(const std::string& name)
{
  return name.empty() ? Recognition_result::s_none_id : Recognition_result::make_id(name);
}

} // namespace

// The entries each handle a different type, so their order does not matter. The same result may be
// passed as primary and secondary, which copies its own values alone.
void Extra_data_mixer::mix(const Recognition_result& primary, const Recognition_result& secondary,
                           Recognition_result& result)
{
  for (const auto& mixer : mixers())
    mixer->mix(primary, secondary, result);
}

void Conflict_resolver::initialize(const std::vector<Directions_configuration::Conflict>& conflicts,
                                   Attribute_units length_units)
{
  // Only the rules are cleared. The two priority bounds keep what earlier calls gave them, which
  // is harmless to the walk because they can only be too wide.
  m_rules.clear();
  for (const auto& conflict : conflicts) {
    Conflict_description rule;
    rule.primary_id = id_or_none(conflict.primary);
    rule.secondary_id = id_or_none(conflict.secondary);
    rule.result_id = id_or_none(conflict.result);
    rule.origin_id = id_or_none(conflict.origin);
    // An unknown action throws here, before the rule is stored and before its priority touches the
    // bounds.
    rule.action = get_resolve_action_(conflict.action);
    // The lowest priority is the largest number: rules with priorities 2 and 5 leave the highest
    // at 2 and the lowest at 5.
    if (conflict.priority > m_lowest_priority)
      m_lowest_priority = conflict.priority;
    if (conflict.priority < m_highest_priority)
      m_highest_priority = conflict.priority;
    // The marker for no threshold must be tested before the conversion; scaled, it would no longer
    // equal the constant that check_distance_threshold_ compares with. A real threshold is in
    // miles, so 0.5 becomes about 2640 for a network in feet.
    if (conflict.distance_threshold !=
        Directions_configuration::Conflict::s_invalid_distance_threshold)
      rule.distance_threshold =
          Attribute_units_converter(true, conflict.distance_threshold).to(length_units);
    // Appending keeps the style's order within a priority, on which the first match in
    // find_conflict_ depends.
    m_rules[conflict.priority].push_back(rule);
  }
}

void Conflict_resolver::resolve(const Recognition_data& data, Recognition_results& results) const
{
  remove_conflicts_(data, results);
  // Empty slots may go only now: while the rules run, process_result_ holds references to slots
  // and iterates over the lists, and an erase would invalidate both.
  for (auto& list : results)
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void Conflict_resolver::remove_conflicts_(const Recognition_data& data,
                                          Recognition_results& results) const
{
  // Every priority of the table lies between the two bounds, so walking
  // the table in key order visits them smallest number first.
  for (const auto& [priority, rules] : m_rules) {
    if (priority < m_highest_priority || priority > m_lowest_priority)
      continue;
    // Every slot takes its turn as primary, list by list. A change made under one priority is what
    // the next priority sees, so a result merged early meets the later rules under its new
    // identifier.
    for (auto& list : results)
      for (Slot& slot : list)
        process_result_(data, rules, slot, results);
  }
}

// Lets one primary meet the results that start within its span. Lists are picked by record index,
// so only those from the primary's first record to its last are visited. No slot is added or
// removed on the way; actions just refill or empty them.
void Conflict_resolver::process_result_(const Recognition_data& data, const Rules& rules,
                                        Slot& primary, Recognition_results& results) const
{
  if (!primary)
    return;
  // Identifier and span are copied because an action may destroy the result they come from. The
  // walk keeps this first span even when extend_ makes the primary longer, so results starting
  // beyond the old end are not met in this pass.
  std::uint32_t id = primary->recognizer_id;
  const Recognition_result::Position from = primary->from;
  const Recognition_result::Position to = primary->to;
  const int lists = static_cast<int>(results.size());
  // A primary that ends at the end of its record also looks into the next record's list: an end on
  // record 3 at s_feature_end gives 4. The position test in the loop still decides which results
  // there count.
  int last = to.record_index + (to.feature_position == Recognition_result::Position::s_feature_end);
  // Keeps the index inside the lists when the primary ends on the last record. With no lists at
  // all this gives -1 and the loop does not run.
  if (last > lists - 1)
    last = lists - 1;
  int index = from.record_index < 0 ? 0 : from.record_index;
  while (index <= last) {
    for (Slot& slot : results[static_cast<std::size_t>(index)]) {
      // The last action may have emptied the primary or given it another identifier, so this is
      // checked before each slot. After a drop, the remaining lists are left at their first slot
      // and the walk runs out.
      if (!primary || primary->recognizer_id != id)
        break;
      // The slot's address is compared, not the identifier, so two results of the same recognizer
      // can still conflict. A secondary must start inside the span, both ends included; one that
      // starts earlier can meet this result only when it is the primary itself.
      if (slot && &slot != &primary && from <= slot->from && slot->from <= to)
        process_conflict_(data, rules, primary, slot);
    }
    if (primary && primary->recognizer_id != id) {
      // Replaced by a result of another kind: that one meets the same
      // results again, over the first result's span.
      id = primary->recognizer_id;
      index = from.record_index < 0 ? 0 : from.record_index;
      continue;
    }
    ++index;
  }
}

// Both slots must be filled, as process_result_ has checked. The action may empty or replace
// either of them, so no reference to their results may be used after it.
void Conflict_resolver::process_conflict_(const Recognition_data& data, const Rules& rules,
                                          Slot& primary, Slot& secondary) const
{
  const Conflict_description* rule = find_conflict_(rules, *primary, *secondary);
  // When the first matching rule fails its distance threshold, the pair is left alone; later rules
  // for the same pair in this priority are not tried.
  if (rule == nullptr || !check_distance_threshold_(data, *rule, *primary, *secondary))
    return;
  (this->*(rule->action))(*rule, primary, secondary);
}

const Conflict_resolver::Conflict_description*
Conflict_resolver::find_conflict_(const Rules& rules, const Recognition_result& primary,
                                  const Recognition_result& secondary)
{
  // The roles matter: a rule for A and B does not match a pair whose primary is B and secondary is
  // A.
  for (const Conflict_description& rule : rules)
    if (rule.primary_id == primary.recognizer_id && rule.secondary_id == secondary.recognizer_id)
      return &rule;
  return nullptr;
}

// Measures from the start record of the primary up to, but not including, that of the secondary,
// in whole edges; positions within an edge are ignored. Starts on records 2 and 5 add up the
// lengths of records 2, 3 and 4. Two results on the same record have distance 0.
bool Conflict_resolver::check_distance_threshold_(const Recognition_data& data,
                                                  const Conflict_description& rule,
                                                  const Recognition_result& primary,
                                                  const Recognition_result& secondary)
{
  if (rule.distance_threshold == Directions_configuration::Conflict::s_invalid_distance_threshold)
    return true;
  const Recognition_data::Evaluator_base& lengths =
      data.get_evaluator(data.find_key(Recognition_data::s_length_evaluator));
  double sum = 0.0;
  for (int record = primary.from.record_index; record < secondary.from.record_index; ++record) {
    double length = 0.0;
    lengths.get_edge_info(record, length);
    sum += length;
  }
  // Sum and threshold are compared without conversion, so initialize must have been given the unit
  // in which the length evaluator answers. A sum equal to the threshold still passes.
  return sum <= rule.distance_threshold;
}

Conflict_resolver::Action
Conflict_resolver::get_resolve_action_(Directions_configuration::Conflict_resolve_action action)
{
  using Kind = Directions_configuration::Conflict_resolve_action;
  switch (action) {
  case Kind::eCATRestrict:
    return &Conflict_resolver::restrict_;
  case Kind::eCATRestrictBeginning:
    return &Conflict_resolver::restrict_beginning_;
  case Kind::eCATRestrictContinuation:
    return &Conflict_resolver::restrict_continuation_;
  case Kind::eCATExtend:
    return &Conflict_resolver::extend_;
  case Kind::eCATMerge:
    return &Conflict_resolver::merge_;
  case Kind::eCATAbsorb:
    return &Conflict_resolver::absorb_;
  case Kind::eCATReplacePrimary:
    return &Conflict_resolver::replace_primary_;
  case Kind::eCATReplaceSecondary:
    return &Conflict_resolver::replace_secondary_;
  case Kind::eCATMergeBeginning:
    return &Conflict_resolver::merge_beginning_;
  case Kind::eCATMergeEnding:
    return &Conflict_resolver::merge_ending_;
  }
  // Reached only by a value that is none of the enumerators above, such as a number cast from a
  // style.
  throw std::runtime_error("Unknown conflict resolve action");
}

void Conflict_resolver::restrict_(const Conflict_description&, Slot& primary, Slot& secondary) const
{
  // The primary's present end is tested again because it can differ from the span that
  // process_result_ walks, once replace_primary_ has moved the primary. A secondary that starts
  // exactly at the end is dropped too.
  if (primary->to >= secondary->from)
    secondary.reset();
}

void Conflict_resolver::restrict_beginning_(const Conflict_description&, Slot& primary,
                                            Slot& secondary) const
{
  // With equal starts the secondary goes. If it starts later but within reach, both results stay
  // and the primary only notes the record where the secondary begins.
  if (primary->from == secondary->from)
    secondary.reset();
  else if (primary->to >= secondary->from)
    primary->set_extra(Extra::beginning_record, secondary->from.record_index);
}

void Conflict_resolver::restrict_continuation_(const Conflict_description&, Slot& primary,
                                               Slot& secondary) const
{
  // Strictly greater, unlike restrict_: a secondary that starts exactly where the primary ends is
  // kept.
  if (primary->to > secondary->from)
    secondary.reset();
}

// Builds a result from the primary's start to the later of the two ends, under the rule's result
// identifier or else the primary's own. Kind, angles and time are the primary's. The secondary
// stays in its slot, and the merging actions that call this empty it themselves.
void Conflict_resolver::extend_(const Conflict_description& rule, Slot& primary,
                                Slot& secondary) const
{
  const Recognition_result& first = *primary;
  const Recognition_result& second = *secondary;
  auto combined = replacement_of(
      rule.result_id != Recognition_result::s_none_id ? rule.result_id : first.recognizer_id, first,
      first.from, first.to >= second.to ? first.to : second.to);
  // The origin only switches this value on; its identifier is not stored. The end is cut to a
  // whole record: record 4 at feature position 0.5 gives 4, at 1.0 it gives 5.
  if (rule.origin_id != Recognition_result::s_none_id) {
    const double end = combined->to.record_index + combined->to.feature_position;
    combined->set_extra(Extra::second_turn_record, static_cast<int>(std::trunc(end)));
  }
  Extra_data_mixer::mix(first, second, *combined);
  // Must come last: the assignment destroys the old primary, to which first still refers.
  primary = std::move(combined);
}

void Conflict_resolver::merge_(const Conflict_description& rule, Slot& primary,
                               Slot& secondary) const
{
  if (primary->to < secondary->from)
    return;
  // The order counts: extend_ puts a new result into the primary slot, so the angle has to be set
  // after it, and the secondary must live until its angle has been read.
  extend_(rule, primary, secondary);
  primary->set_extra(Extra::second_turn_angle, secondary->turn_angle);
  secondary.reset();
}

void Conflict_resolver::absorb_(const Conflict_description& rule, Slot& primary,
                                Slot& secondary) const
{
  // The secondary must lie wholly within the primary, so the combined span is the primary's own;
  // what changes is the identifier and the extra values.
  if (primary->from <= secondary->from && primary->to >= secondary->to) {
    extend_(rule, primary, secondary);
    secondary.reset();
  }
}

void Conflict_resolver::merge_beginning_(const Conflict_description& rule, Slot& primary,
                                         Slot& secondary) const
{
  // Only for results with the same start; the combined one reaches to the farther end. Unlike
  // merge_, no second turn angle is recorded.
  if (primary->from == secondary->from) {
    extend_(rule, primary, secondary);
    secondary.reset();
  }
}

void Conflict_resolver::merge_ending_(const Conflict_description& rule, Slot& primary,
                                      Slot& secondary) const
{
  // Only for a secondary that starts exactly at the primary's end, so overlapping results are left
  // as they are.
  if (primary->to == secondary->from) {
    extend_(rule, primary, secondary);
    secondary.reset();
  }
}

void Conflict_resolver::replace_primary_(const Conflict_description& rule, Slot& primary,
                                         Slot& secondary) const
{
  if (primary->to < secondary->from)
    return;
  if (rule.result_id == Recognition_result::s_none_id) {
    primary.reset();
    return;
  }
  // The new result moves to the secondary's span but keeps the primary's kind, angles and time,
  // and the secondary itself stays. If the identifier changes, process_result_ starts its walk
  // again.
  auto replacement = replacement_of(rule.result_id, *primary, secondary->from, secondary->to);
  // The primary is passed twice so that none of the secondary's extra values get in.
  Extra_data_mixer::mix(*primary, *primary, *replacement);
  primary = std::move(replacement);
}

void Conflict_resolver::replace_secondary_(const Conflict_description& rule, Slot& primary,
                                           Slot& secondary) const
{
  if (primary->to < secondary->from)
    return;
  if (rule.result_id == Recognition_result::s_none_id) {
    secondary.reset();
    return;
  }
  // Built from the secondary alone and over its own span. The primary is untouched, so the walk in
  // process_result_ simply goes on to the next slot.
  auto replacement = replacement_of(rule.result_id, *secondary, secondary->from, secondary->to);
  Extra_data_mixer::mix(*secondary, *secondary, *replacement);
  secondary = std::move(replacement);
}

} // namespace Trevan
} // namespace Wexo_ostrel
