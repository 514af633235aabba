// One stored value per question: the record evaluators read the leg's
// traversal result, the network view and the signpost cache, and keep
// nothing of their own between legs.
#include "directions_record_evaluators.h"

#include "signposts.h"
#include "traversal_result.h"

#include <algorithm>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

using Geodatabase::Value_type;
using Element_type = Geodatabase::Transportation_network_view::Element_type;

Records_count_evaluator::Records_count_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_records_count_evaluator,
                                        Value_type::int32)
{
}

// Answers for the leg as a whole, so no record index is involved.
void Records_count_evaluator::get_table_info(std::int32_t& value) const
{
  value = traversal_result_().get_record_count();
}

Sid_evaluator::Sid_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_sid_evaluator, Value_type::int32)
{
}

// Takes the source index from the same record feature that gives Oid_evaluator its object id, so
// the two answers for one record belong together.
void Sid_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  value = traversal_result_().get_record_feature(record).edge_source_index;
}

// The junction's source comes from the full record, not from the record feature that the edge
// answer uses.
void Sid_evaluator::get_to_junction_info(std::int32_t record, std::int32_t& value) const
{
  value = traversal_result_().get_record_unchecked(record).junction_source.source_index;
}

void Sid_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                      std::int32_t& value) const
{
  value = traversal_result_().get_adjacent_edge_source_info(record, adjacent).source_index;
}

Eid_evaluator::Eid_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_eid_evaluator, Value_type::int64)
{
}

// A negative id is passed on as it is; the road class and position difference evaluators below
// treat such a record as having no edge.
void Eid_evaluator::get_edge_info(std::int32_t record, std::int64_t& value) const
{
  value = traversal_result_().get_record_ends(record).edge_eid;
}

// Goes through the adjacent edge's element info, while the source index and object id of the same
// edge come from its source info.
void Eid_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                      std::int64_t& value) const
{
  value = traversal_result_().get_adjacent_edge_element_info(record, adjacent).eid;
}

Oid_evaluator::Oid_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_oid_evaluator, Value_type::int64)
{
}

void Oid_evaluator::get_edge_info(std::int32_t record, std::int64_t& value) const
{
  value = traversal_result_().get_record_feature(record).edge_object_id;
}

void Oid_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                      std::int64_t& value) const
{
  value = traversal_result_().get_adjacent_edge_source_info(record, adjacent).object_id;
}

// The index may be s_invalid_key_index, which stands for no road class attribute; the answers are
// then 0.
Road_class_evaluator::Road_class_evaluator(std::int32_t road_class_attribute_index)
    : Traversal_result_access_evaluator(Recognition_data::s_road_class_evaluator, Value_type::null),
      m_road_class_attribute_index(road_class_attribute_index)
{
}

namespace {

// Class 0 covers both a missing attribute and a record without an edge, so a caller cannot tell
// these from a stored 0. The two tests come first because the view is asked with the edge id and
// the attribute index as they are.
std::int32_t road_class_of(const Details::Traversal_result& traversal, std::int64_t edge,
                           std::int32_t attribute_index)
{
  if (attribute_index == Recognition_data::s_invalid_key_index || edge < 0)
    return 0;
  // Reads the integer member without looking at the value's type, so the attribute has to be an
  // integer one.
  return traversal.get_view()
      .get_attribute_value(Element_type::edge, edge, attribute_index)
      .value.integer;
}

} // namespace

void Road_class_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  const Details::Traversal_result& traversal = traversal_result_();
  value = road_class_of(traversal, traversal.get_record_ends(record).edge_eid,
                        m_road_class_attribute_index);
}

void Road_class_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                             std::int32_t& value) const
{
  // road_class_of would also answer 0, but its argument needs the adjacent edge looked up first;
  // leaving here saves that lookup.
  if (m_road_class_attribute_index == Recognition_data::s_invalid_key_index) {
    value = 0;
    return;
  }
  const Details::Traversal_result& traversal = traversal_result_();
  value = road_class_of(traversal, traversal.get_adjacent_edge_element_info(record, adjacent).eid,
                        m_road_class_attribute_index);
}

Position_difference_evaluator::Position_difference_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_position_difference_evaluator,
                                        Value_type::float64)
{
}

// The result is signed: positions 0.25 to 0.75 give 0.5, and 0.75 to 0.25 give -0.5. A record
// without an edge, marked by a negative id, gives 0 without its span being read.
void Position_difference_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  const Details::Traversal_result& traversal = traversal_result_();
  if (traversal.get_record_ends(record).edge_eid < 0) {
    value = 0.0;
    return;
  }
  const auto& edge = traversal.get_record_span(record);
  value = edge.edge_to_position - edge.edge_from_position;
}

// One class serves both ends of the span: the derived evaluators differ in their key and in this
// flag, which picks the position to return.
Edge_position_evaluator::Edge_position_evaluator(std::string key, bool from)
    : Traversal_result_access_evaluator(std::move(key), Value_type::float64), from_(from)
{
}

// Unlike the difference above, there is no test for a negative edge id: the span's stored position
// is returned for such a record as well.
void Edge_position_evaluator::get_edge_info(std::int32_t record, double& value) const
{
  const auto& edge = traversal_result_().get_record_span(record);
  value = from_ ? edge.edge_from_position : edge.edge_to_position;
}

From_position_evaluator::From_position_evaluator()
    : Edge_position_evaluator(Recognition_data::s_from_position_evaluator, true)
{
}

To_position_evaluator::To_position_evaluator()
    : Edge_position_evaluator(Recognition_data::s_to_position_evaluator, false)
{
}

Violated_restrictions_evaluator::Violated_restrictions_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_restrictions, Value_type::null)
{
}

namespace {

// Most records break nothing: emptying the caller's list then costs less
// than copying an empty one over it.
void replace_names(const std::vector<std::string>& names, std::vector<std::string>& value)
{
  if (names.empty())
    value.clear();
  else
    value = names;
}

} // namespace

void Violated_restrictions_evaluator::get_edge_info(std::int32_t record,
                                                    std::vector<std::string>& value) const
{
  // Most records break nothing, and then the record itself stays untouched.
  const Details::Traversal_result& traversal = traversal_result_();
  // The flag in the span decides, not the list: when it is false the answer is empty whatever the
  // record's list holds. Whoever fills the traversal result must therefore keep the two in step.
  if (!traversal.get_record_span(record).breaks_edge_restrictions)
    value.clear();
  else
    value = traversal.get_record_unchecked(record).edge_restrictions;
}

// No flag is consulted for junctions or turns, so the record's own list is read each time and an
// empty one clears the caller's.
void Violated_restrictions_evaluator::get_to_junction_info(std::int32_t record,
                                                           std::vector<std::string>& value) const
{
  replace_names(traversal_result_().get_record_unchecked(record).junction_restrictions, value);
}

void Violated_restrictions_evaluator::get_turn_info(std::int32_t record,
                                                    std::vector<std::string>& value) const
{
  replace_names(traversal_result_().get_record_unchecked(record).turn_restrictions, value);
}

// The four signpost evaluators take shared ownership of a cache and pass the record index straight
// to it. They do not read the traversal result themselves, so the cache must already refer to the
// leg being asked about.
Signpost_evaluator::Signpost_evaluator(std::shared_ptr<Signpost_cache> cache)
    : Evaluator_observer(Recognition_data::s_signpost_evaluator, Value_type::null),
      cache_(std::move(cache))
{
}

void Signpost_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  // The answer is 32 bits wide, so the cache's id has to fit into that range.
  value = static_cast<std::int32_t>(cache_->get_signpost_id(record));
}

Signpost_exit_evaluator::Signpost_exit_evaluator(std::shared_ptr<Signpost_cache> cache)
    : Evaluator_observer(Recognition_data::s_exit_name_evaluator, Value_type::null),
      cache_(std::move(cache))
{
}

void Signpost_exit_evaluator::get_edge_info(std::int32_t record, std::string& value) const
{
  value = cache_->get_signpost_exit(record);
}

Branch_evaluator::Branch_evaluator(std::shared_ptr<Signpost_cache> cache)
    : Evaluator_observer(Recognition_data::s_branch_evaluator, Value_type::null),
      cache_(std::move(cache))
{
}

// A signpost can have several branches; the caller's list is replaced, not appended to.
void Branch_evaluator::get_edge_info(std::int32_t record, std::vector<std::string>& value) const
{
  value = cache_->get_signpost_branches(record);
}

Destination_evaluator::Destination_evaluator(std::shared_ptr<Signpost_cache> cache)
    : Evaluator_observer(Recognition_data::s_destination_evaluator, Value_type::null),
      cache_(std::move(cache))
{
}

void Destination_evaluator::get_edge_info(std::int32_t record,
                                          std::vector<std::string>& value) const
{
  value = cache_->get_signpost_destinations(record);
}

// The rule is built from its text once, during construction, and the outcome of create is kept in
// m_init; later questions evaluate that same rule.
Rule_based_evaluator::Rule_based_evaluator(const std::string& id, const std::string& rule_text,
                                           const Recognition_data::Evaluators& evaluators)
    : Evaluator_observer(id, Value_type::null), m_init(rule_.create(rule_text, evaluators))
{
}

// Has to run for each leg: it sizes the memory to the leg's record count and drops the previous
// leg's answers, which would otherwise be returned for the same record numbers.
void Rule_based_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  answers_.assign(static_cast<std::size_t>(settings.traversal_result.get_record_count()),
                  s_not_asked);
}

// Keeps the size, so the same leg can go on being asked; each record's rule is evaluated again at
// its next question.
void Rule_based_evaluator::forget()
{
  std::fill(answers_.begin(), answers_.end(), s_not_asked);
}

// The first argument is ignored: the rule sees to_record and the record before it, so 5 is judged
// as (4, 5) and 0 as (0, 0). That makes to_record alone a sufficient key for the remembered
// answer. If the rule came to depend on the caller's from record, the memory would return answers
// meant for another pair.
bool Rule_based_evaluator::get_fact(std::int32_t, std::int32_t to_record) const
{
  const std::int32_t previous = to_record > 0 ? to_record - 1 : 0;
  const auto r = static_cast<std::size_t>(to_record);
  // A record the leg does not have is left to the rule, unremembered.
  if (to_record < 0 || r >= answers_.size())
    return rule_.evaluate(Directions_rule::Context(previous, to_record));
  // Three states are kept per record: not asked, 0 and 1. If the rule throws, nothing is stored
  // and the next question evaluates it again. Although the method is const, it writes here, so
  // concurrent calls on one evaluator need outside locking.
  if (answers_[r] == s_not_asked)
    answers_[r] = rule_.evaluate(Directions_rule::Context(previous, to_record)) ? 1 : 0;
  return answers_[r] == 1;
}

// Keeps a reference to the valency evaluator, which must outlive this one.
Intersection_evaluator::Intersection_evaluator(Recognition_data::Evaluator_base& from_valency)
    : Evaluator_observer(Recognition_data::s_intersection_evaluator, Value_type::null),
      from_valency_(from_valency)
{
}

// The first argument plays no part. A valency of 1 is no intersection and 2 is one; starting from
// 0 gives false if the evaluator leaves the value untouched.
bool Intersection_evaluator::get_fact(std::int32_t, std::int32_t to_record) const
{
  std::int32_t valency = 0;
  from_valency_.get_edge_info(to_record, valency);
  return valency > 1;
}

} // namespace Trevan
} // namespace Wexo_ostrel
