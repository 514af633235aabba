// Adjacent edges, valencies, one-way edges and fork sides of a leg.
#include "directions_junction_evaluators.h"

#include "directions_angle_evaluators.h"
#include "traversal_result.h"

#include "trevan/route_settings.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

using Geodatabase::Value_type;
using View = Geodatabase::Transportation_network_view;
using Definition = Geodatabase::Transportation_network_definition;

namespace {

constexpr std::int32_t fork_none = 4;

// The network's restriction attributes the settings put in force, in the
// definition's order.
std::vector<std::int32_t>
restriction_indexes_of(const Evaluators_manager::Evaluators_settings& settings)
{
  std::vector<std::int32_t> indexes;
  const std::vector<std::string>& names =
      settings.get_route_settings().m_restriction_attribute_names;
  const auto network = settings.traversal_result.get_view().get_network();
  if (names.empty() || !network)
    return indexes;
  const std::vector<Definition::Attribute>& attributes = network->get_definition().get_attributes();
  for (std::size_t i = 0; i < attributes.size(); ++i)
    if (attributes[i].type == Definition::Attribute_type::restriction &&
        std::find(names.begin(), names.end(), attributes[i].name) != names.end())
      indexes.push_back(static_cast<std::int32_t>(i));
  return indexes;
}

} // namespace

Adjacencies_evaluator::Adjacencies_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_adjacencies_evaluator, Value_type::null)
{
}

void Adjacencies_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  restriction_indexes_ = restriction_indexes_of(settings);
  // The records in travel order: the traversal result keeps one record's
  // edges at a time, so each junction is asked of the network once.
  records_.resize(static_cast<std::size_t>(settings.traversal_result.get_record_count()));
  for (std::size_t record = 0; record < records_.size(); ++record)
    fill_outgoing_(static_cast<std::int32_t>(record), records_[record]);
}

bool Adjacencies_evaluator::is_restricted_adjacency_(std::int32_t record,
                                                     std::int32_t adjacent) const
{
  for (std::int32_t index : restriction_indexes_)
    if (traversal_result_().get_is_adjacent_edge_element_restricted(record, adjacent, index))
      return true;
  return false;
}

void Adjacencies_evaluator::add_adjacencies_(std::int32_t record,
                                             const std::vector<std::int32_t>& candidates,
                                             std::vector<std::int32_t>& open,
                                             std::vector<std::int32_t>& restricted) const
{
  const Details::Traversal_result& traversal = traversal_result_();
  // Holds every candidate: entering ones are picked only after the list
  // was filled with them.
  const auto& adjacent = traversal.get_leaving_adjacent_edges(record);
  // Two edges of one feature can only meet here in one direction if that
  // direction has more than one candidate; the others need no look-up of
  // their feature, which costs more than the rest of the walk.
  std::int32_t along_count = 0;
  for (std::int32_t k : candidates)
    if (!adjacent[static_cast<std::size_t>(k)].against)
      ++along_count;
  const auto against_count = static_cast<std::int32_t>(candidates.size()) - along_count;
  seen_.clear();
  const View& view = traversal.get_view();
  for (std::int32_t k : candidates) {
    const Details::Traversal_result::Adjacent_edge& edge = adjacent[static_cast<std::size_t>(k)];
    const bool against = edge.against;
    if ((against ? against_count : along_count) > 1) {
      const View::Source_object source = view.get_source_object_for_edge(edge.edge_range.eid);
      const auto found = std::find_if(seen_.begin(), seen_.end(), [&](const Feature_direction& f) {
        return f.against == against && f.source_index == source.source_index &&
               f.object_id == source.object_id;
      });
      if (found != seen_.end())
        continue;
      // Filled in place: a record built aside and copied in stalls on the
      // copy's wide loads of the look-up's narrow stores.
      Feature_direction& feature = seen_.emplace_back();
      feature.source_index = source.source_index;
      feature.object_id = source.object_id;
      feature.against = against;
    }
    (!restriction_indexes_.empty() && is_restricted_adjacency_(record, k) ? restricted : open)
        .push_back(k);
  }
}

void Adjacencies_evaluator::fill_outgoing_(std::int32_t record, Junction_lists& lists) const
{
  lists.entering = false;
  lists.incoming_open.clear();
  lists.incoming_restricted.clear();
  lists.outgoing_open.clear();
  lists.outgoing_restricted.clear();
  const Details::Traversal_result& traversal = traversal_result_();
  const std::int64_t edge = traversal.get_record(record).edge.eid;
  if (edge < 0)
    return;
  const std::int64_t back = traversal.get_view().get_edge_in_other_direction(edge);
  outgoing_candidates_.clear();
  const auto& adjacent = traversal.get_leaving_adjacent_edges(record);
  for (std::size_t k = 0; k < adjacent.size(); ++k)
    if (adjacent[k].outgoing && adjacent[k].edge_range.eid != back)
      outgoing_candidates_.push_back(static_cast<std::int32_t>(k));
  add_adjacencies_(record, outgoing_candidates_, lists.outgoing_open, lists.outgoing_restricted);
}

const Adjacencies_evaluator::Junction_lists&
Adjacencies_evaluator::get_adjacencies_(std::int32_t record) const
{
  assert_record_(record);
  return records_[static_cast<std::size_t>(record)];
}

const Adjacencies_evaluator::Junction_lists&
Adjacencies_evaluator::get_entering_adjacencies_(std::int32_t record) const
{
  assert_record_(record);
  Junction_lists& lists = records_[static_cast<std::size_t>(record)];
  if (lists.entering)
    return lists;
  lists.entering = true;
  const Details::Traversal_result& traversal = traversal_result_();
  if (traversal.get_record(record).edge.eid < 0)
    return lists;
  const std::int64_t next =
      record + 1 < traversal.get_record_count() ? traversal.get_record(record + 1).edge.eid : -1;
  const std::int64_t next_back =
      next < 0 ? -1 : traversal.get_view().get_edge_in_other_direction(next);
  incoming_candidates_.clear();
  const auto& adjacent = traversal.get_adjacent_edges(record);
  for (std::size_t k = 0; k < adjacent.size(); ++k)
    if (!adjacent[k].outgoing && adjacent[k].edge_range.eid != next_back)
      incoming_candidates_.push_back(static_cast<std::int32_t>(k));
  add_adjacencies_(record, incoming_candidates_, lists.incoming_open, lists.incoming_restricted);
  return lists;
}

void Adjacencies_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  value = get_way_count(record);
}

void Adjacencies_evaluator::get_edge_info(std::int32_t record,
                                          std::vector<std::int32_t>& value) const
{
  // Both lists were filled in ascending order of their candidates, so a
  // merge gives the ascending whole; mostly nothing is restricted.
  const Junction_lists& lists = get_adjacencies_(record);
  if (lists.outgoing_restricted.empty()) {
    value = lists.outgoing_open;
    return;
  }
  value.resize(lists.outgoing_open.size() + lists.outgoing_restricted.size());
  std::merge(lists.outgoing_open.begin(), lists.outgoing_open.end(),
             lists.outgoing_restricted.begin(), lists.outgoing_restricted.end(), value.begin());
}

const std::vector<std::int32_t>& Adjacencies_evaluator::get_outgoing_adjacents(std::int32_t record,
                                                                               bool open) const
{
  const Junction_lists& lists = get_adjacencies_(record);
  return open ? lists.outgoing_open : lists.outgoing_restricted;
}

const std::vector<std::int32_t>& Adjacencies_evaluator::get_incoming_adjacents(std::int32_t record,
                                                                               bool open) const
{
  if (record <= 0)
    return none_;
  const Junction_lists& lists = get_entering_adjacencies_(record - 1);
  return open ? lists.incoming_open : lists.incoming_restricted;
}

Valency_evaluator::Valency_evaluator(Adjacencies_evaluator& adjacencies, bool from)
    : Evaluator_observer(from ? Recognition_data::s_from_valency_evaluator
                              : Recognition_data::s_to_valency_evaluator,
                         Value_type::int32),
      adjacencies_(adjacencies), from_(from)
{
}

void Valency_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  if (from_ && record < 1) {
    value = 1;
    return;
  }
  value = adjacencies_.get_way_count(from_ ? record - 1 : record);
}

Oneway_fact_evaluator::Oneway_fact_evaluator()
    : Traversal_result_access_evaluator(Recognition_data::s_one_way_evaluator, Value_type::null)
{
}

void Oneway_fact_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  restriction_indexes_ = restriction_indexes_of(settings);
}

bool Oneway_fact_evaluator::is_oneway_(std::int64_t edge) const
{
  if (edge < 0)
    return false;
  const View& view = traversal_result_().get_view();
  const auto closes = [&](std::int64_t eid) {
    for (std::int32_t index : restriction_indexes_)
      if (view.get_attribute_value(View::Element_type::edge, eid, index).value.boolean)
        return true;
    return false;
  };
  return !closes(edge) && closes(view.get_edge_in_other_direction(edge));
}

void Oneway_fact_evaluator::get_edge_info(std::int32_t record, bool& value) const
{
  value =
      !restriction_indexes_.empty() && is_oneway_(traversal_result_().get_record(record).edge.eid);
}

void Oneway_fact_evaluator::get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                                              bool& value) const
{
  value = !restriction_indexes_.empty() &&
          is_oneway_(traversal_result_().get_adjacent_edge_element_info(record, adjacent).eid);
}

Fork_side_evaluator::Fork_side_evaluator(Recognition_data::Evaluator_base& turn_angle,
                                         Adjacencies_evaluator& adjacencies,
                                         Recognition_data::Evaluator_base& oneway)
    : Traversal_result_access_evaluator(Recognition_data::s_fork_side_evaluator, Value_type::null),
      turn_angle_(turn_angle), adjacencies_(adjacencies),
      oneway_(oneway), fork_sides_{{true, fork_none}}
{
}

void Fork_side_evaluator::update(const Evaluators_manager::Evaluators_settings& settings)
{
  Traversal_result_access_evaluator::update(settings);
  fork_sides_.assign(1, {true, fork_none});
}

std::int32_t Fork_side_evaluator::get_side_(std::int32_t left_alternatives,
                                            std::int32_t right_alternatives)
{
  if (left_alternatives > 0 && right_alternatives > 0)
    return 3;
  if (left_alternatives > 0)
    return 2;
  if (right_alternatives > 0)
    return 1;
  return fork_none;
}

std::int32_t Fork_side_evaluator::get_fork_side_(std::int32_t record) const
{
  if (static_cast<std::size_t>(record) < fork_sides_.size() &&
      fork_sides_[static_cast<std::size_t>(record)].first)
    return fork_sides_[static_cast<std::size_t>(record)].second;
  assert_record_(record);
  double taken = 0.0;
  turn_angle_.get_edge_info(record, taken);
  taken = normalize_angle(taken, -180.0);
  std::int32_t left = 0;
  std::int32_t right = 0;
  if (adjacencies_.get_incoming_adjacents(record, true).size() == 1) {
    const std::vector<std::int32_t> candidates =
        adjacencies_.get_outgoing_adjacents(record - 1, true);
    for (std::int32_t k : candidates) {
      double angle = 0.0;
      turn_angle_.get_adjacent_info(record - 1, k, angle);
      const double diff = normalize_angle(angle, -180.0) - taken;
      if (diff >= -45.0 && diff < 0.0)
        ++left;
      if (diff > 0.0 && diff <= 45.0)
        ++right;
    }
    if (candidates.size() == 1)
      left = right = 0;
  }
  const std::int32_t side = get_side_(left, right);
  fork_sides_.resize(static_cast<std::size_t>(record) + 1, {false, fork_none});
  fork_sides_[static_cast<std::size_t>(record)] = {true, side};
  return side;
}

void Fork_side_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  value = get_fork_side_(record);
}

} // namespace Trevan
} // namespace Wexo_ostrel
