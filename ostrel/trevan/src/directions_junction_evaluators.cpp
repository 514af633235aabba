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

// It also fills the slots of fork_sides_ that are not worked out yet, so the number alone does not
// tell a known "none" from a record not asked so far; the flag stored beside it does.
constexpr std::int32_t fork_none = 4;

// The network's restriction attributes the settings put in force, in the
// definition's order.
std::vector<std::int32_t>
restriction_indexes_of(const Evaluators_manager::Evaluators_settings& settings)
{
  // These are positions in the definition's attribute list. With a cost attribute at 0, a
  // restriction named in the settings at 1 and a restriction not named there at 2, the list is
  // {1}. A name the network does not have is passed over silently.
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
  // The base class is updated first because is_restricted_, used further down, reaches the
  // traversal through traversal_result_().
  Traversal_result_access_evaluator::update(settings);
  restriction_indexes_ = restriction_indexes_of(settings);
  const auto count = static_cast<std::size_t>(settings.traversal_result.get_record_count());
  // Entering ranges are offsets into ways_, so incoming_ has to be reset together with the table
  // it points into. outgoing_ may keep stale entries for a moment, since the loop below rewrites
  // each slot.
  ways_.clear();
  outgoing_.resize(count);
  incoming_.reset(count);
  // Each junction asked of the network once, in one pass over the leg,
  // the network counting the ways straight into the table.
  const Details::Traversal_result& traversal = settings.traversal_result;
  traversal.append_leaving_ways(queries_, ways_, ends_);
  // Only the ends are given, and a record's range begins where the one before it ended: ends of 3,
  // 3 and 5 give the ranges 0-3, 3-3 (no way at all) and 3-5. With open_end set to end, a range
  // counts as fully open until it is split.
  std::uint32_t begin = 0;
  for (std::size_t record = 0; record < count; ++record) {
    Ways& ways = outgoing_[record];
    ways.begin = begin;
    ways.open_end = ways.end = begin = ends_[record];
  }
  if (restriction_indexes_.empty())
    return;
  for (std::size_t record = 0; record < count; ++record) {
    if (outgoing_[record].begin == outgoing_[record].end)
      continue;
    // The edges and turns of the ways, at the indexes the ways hold.
    traversal.query_leaving_edges(static_cast<std::int32_t>(record), leaving_);
    // The split only reorders indexes inside the record's own range, so the ranges of the other
    // records stay valid.
    split_restricted_(outgoing_[record], [this](std::int32_t k) {
      const View::Adjacent_edge& adjacent = leaving_[static_cast<std::size_t>(k)];
      return std::make_pair(adjacent.edge_eid, adjacent.turn_eid);
    });
  }
}

bool Adjacencies_evaluator::is_restricted_(std::int64_t edge, std::int64_t turn) const
{
  // One restriction in force that closes the edge or the turn onto it is enough. An edge that is
  // open itself is therefore still listed as restricted when the turn is forbidden.
  for (std::int32_t index : restriction_indexes_)
    if (traversal_result_().is_edge_or_turn_restricted(edge, turn, index))
      return true;
  return false;
}

template <class Edge_and_turn>
void Adjacencies_evaluator::split_restricted_(Ways& ways, Edge_and_turn edge_and_turn) const
{
  // A stable partition in place: open ways are written back over the range while restricted ones
  // wait in restricted_. The write position never passes the read position, so no unread way is
  // lost. Ways 0 1 2 3 with 1 closed become 0 2 3 1, with open_end three past begin. merge_ways_
  // relies on both parts staying ascending.
  restricted_.clear();
  std::size_t open = ways.begin;
  for (std::size_t i = ways.begin; i < ways.end; ++i) {
    const std::int32_t k = ways_[i];
    const std::pair<std::int64_t, std::int64_t> at = edge_and_turn(k);
    if (is_restricted_(at.first, at.second))
      restricted_.push_back(k);
    else
      ways_[open++] = k;
  }
  std::copy(restricted_.begin(), restricted_.end(),
            ways_.begin() + static_cast<std::ptrdiff_t>(open));
  ways.open_end = static_cast<std::uint32_t>(open);
}

const Adjacencies_evaluator::Ways& Adjacencies_evaluator::get_entering_(std::int32_t record) const
{
  assert_record_(record);
  const auto r = static_cast<std::size_t>(record);
  // An empty range is remembered too, so a record without entering ways is not worked out again.
  if (incoming_.has(r))
    return incoming_.get(r);
  Ways ways;
  const Details::Traversal_result& traversal = traversal_result_();
  // Entering ways go to the tail of the same table the leaving ways live in. The append may move
  // the table's storage, which is why ranges are kept as offsets and no iterator into ways_ may be
  // held across this call.
  ways.begin = ways.open_end = ways.end = static_cast<std::uint32_t>(ways_.size());
  if (traversal.get_record_ends(record).edge_eid < 0)
    return incoming_.set(r, ways);
  // The last record has no edge after it, and a following record may have none either; in both
  // cases -1 is passed on in place of the reverse edge.
  const std::int64_t next = record + 1 < traversal.get_record_count()
                                ? traversal.get_record_ends(record + 1).edge_eid
                                : -1;
  const std::int64_t next_back =
      next < 0 ? -1 : traversal.get_view().get_edge_in_other_direction(next);
  traversal.append_entering_ways(record, next_back, ways_);
  ways.open_end = ways.end = static_cast<std::uint32_t>(ways_.size());
  if (!restriction_indexes_.empty()) {
    const auto& adjacent = traversal.get_adjacent_edges(record);
    split_restricted_(ways, [&adjacent](std::int32_t k) {
      const auto& entering = adjacent[static_cast<std::size_t>(k)];
      return std::make_pair(entering.edge_range.eid, entering.turn_eid);
    });
  }
  return incoming_.set(r, ways);
}

const std::vector<std::int32_t>&
Adjacencies_evaluator::list_of_(const Ways& ways, bool open, std::vector<std::int32_t>& list) const
{
  // The open part is [begin, open_end) and the restricted part [open_end, end). The iterators are
  // taken here, after get_entering_ has finished growing the table.
  const auto first = ways_.begin() + (open ? ways.begin : ways.open_end);
  const auto last = ways_.begin() + (open ? ways.open_end : ways.end);
  list.assign(first, last);
  return list;
}

void Adjacencies_evaluator::get_edge_info(std::int32_t record, std::int32_t& value) const
{
  // Restricted ways count as well, since the number spans both parts of the range.
  value = get_way_count(record);
}

void Adjacencies_evaluator::get_edge_info(std::int32_t record,
                                          std::vector<std::int32_t>& value) const
{
  assert_record_(record);
  // Mostly nothing is restricted: the merge of the two parts is kept out
  // of the common case's way.
  const Ways& ways = outgoing_[static_cast<std::size_t>(record)];
  const auto begin = ways_.begin() + ways.begin;
  const auto open_end = ways_.begin() + ways.open_end;
  const auto end = ways_.begin() + ways.end;
  if (open_end != end) {
    merge_ways_(ways, value);
    return;
  }
  // A junction has a handful of ways: appended one by one into the
  // caller's storage, which costs less than a block copy's call. Room
  // for all of them first: a caller with a fresh list (the cross names,
  // one a junction) would otherwise grow it way by way.
  value.clear();
  value.reserve(static_cast<std::size_t>(end - begin));
  for (auto way = begin; way != end; ++way)
    value.push_back(*way);
}

void Adjacencies_evaluator::merge_ways_(const Ways& ways, std::vector<std::int32_t>& value) const
{
  // Both parts were filled in ascending order of their candidates, so a
  // merge gives the ascending whole.
  const auto begin = ways_.begin() + ways.begin;
  const auto open_end = ways_.begin() + ways.open_end;
  const auto end = ways_.begin() + ways.end;
  // The merge writes through an iterator and does not grow the list, so the size must be right
  // beforehand. Open 0 2 3 and restricted 1 give 0 1 2 3.
  value.resize(ways.end - ways.begin);
  std::merge(begin, open_end, open_end, end, value.begin());
}

const std::vector<std::int32_t>& Adjacencies_evaluator::get_outgoing_adjacents(std::int32_t record,
                                                                               bool open) const
{
  assert_record_(record);
  // Open and restricted lists have separate storage, so a caller can hold one of each for the same
  // junction.
  return list_of_(outgoing_[static_cast<std::size_t>(record)], open,
                  open ? outgoing_open_ : outgoing_restricted_);
}

const std::vector<std::int32_t>& Adjacencies_evaluator::get_incoming_adjacents(std::int32_t record,
                                                                               bool open) const
{
  // Nothing precedes record 0, so there is no junction to ask about. For later records the start
  // junction is the end junction of the record before, hence record - 1.
  if (record <= 0)
    return none_;
  return list_of_(get_entering_(record - 1), open, open ? incoming_open_ : incoming_restricted_);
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
  // The first record has no predecessor whose way count could be read, and asking for record -1
  // would break the precondition of get_way_count.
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
  // Looks at the edge's own restriction attributes and not at turns, unlike is_restricted_: a
  // forbidden turn does not make a street one-way.
  const auto closes = [&](std::int64_t eid) {
    for (std::int32_t index : restriction_indexes_)
      if (view.get_attribute_value(View::Element_type::edge, eid, index).value.boolean)
        return true;
    return false;
  };
  // An edge closed in its own direction gives false whatever the other direction says, so a street
  // closed both ways is not one-way. The reverse edge is looked up only once the edge itself is
  // found open.
  return !closes(edge) && closes(view.get_edge_in_other_direction(edge));
}

void Oneway_fact_evaluator::get_edge_info(std::int32_t record, bool& value) const
{
  // With no restriction in force nothing can be one-way, and the answer comes without touching the
  // traversal.
  value = !restriction_indexes_.empty() &&
          is_oneway_(traversal_result_().get_record_ends(record).edge_eid);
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
  // Record 0 is entered as known with no fork. That keeps get_fork_side_ from reaching its record
  // - 1 lookups for it.
  fork_sides_.assign(1, {true, fork_none});
}

// The arguments count the branches not taken, so the answer is the opposite side: alternatives on
// the left alone mean the route keeps right, which is 2.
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
  // The turn taken and the candidates' angles are brought to the same range before they are
  // subtracted.
  taken = normalize_angle(taken, -180.0);
  std::int32_t left = 0;
  std::int32_t right = 0;
  // A fork needs exactly one open way into the junction. With none or several, both counters stay
  // zero and the side is 4.
  if (adjacencies_.get_incoming_adjacents(record, true).size() == 1) {
    // A copy, because the getter's list is overwritten by its next call for open ways. The
    // branches belong to the previous record, whose end junction is where this one starts.
    const std::vector<std::int32_t> candidates =
        adjacencies_.get_outgoing_adjacents(record - 1, true);
    for (std::int32_t k : candidates) {
      double angle = 0.0;
      turn_angle_.get_adjacent_info(record - 1, k, angle);
      const double diff = normalize_angle(angle, -180.0) - taken;
      // With a taken turn of 10 degrees, a branch at -20 differs by -30 and counts as left, so the
      // route keeps right. The branch actually taken differs by 0 and falls in neither test;
      // exactly 45 degrees still counts.
      if (diff >= -45.0 && diff < 0.0)
        ++left;
      if (diff > 0.0 && diff <= 45.0)
        ++right;
    }
    // A single way out is no choice, whatever its angle.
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
