// The bidirectional search between two stops; see shortest_path_search.h.
//
// Each side keeps its own queue of states. A side's state that reaches the
// other side's stop without leaving its edge becomes a terminal state and
// a candidate connection; a state entering an edge the other side has
// entered too (at a turn boundary) joins the two halves. The search ends
// when the least key popped can no longer beat the best connection, and,
// where the costs do not depend on time, as soon as the two sides' least
// keys together can no longer beat it: the sides then meet in the middle
// rather than each reaching across to the other's stop. Where a state
// goes every way on from its junction, only the least such state into the
// junction is queued, and one that cannot be the least is not kept at all.
#include "shortest_path_search.h"

#include "expansion_cache.h"

#include "geodatabase/transportation_network.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

using Direction = Shortest_path_search::Search_direction;

Shortest_path_search::Shortest_path_search(const View& view,
                                           const std::unordered_set<std::int64_t>& junctions)
    : view_(view), expansions_{std::make_unique<Expansion_cache>(true, max_cached_relaxations_),
                               std::make_unique<Expansion_cache>(false, max_cached_relaxations_)},
      junctions_(junctions)
{
}

Shortest_path_search::~Shortest_path_search() = default;

void Shortest_path_search::adopt_expansions(std::unique_ptr<Expansion_cache> cache)
{
  const Direction direction = cache->forward() ? Direction::forward : Direction::backward;
  expansions_[index_(direction)] = std::move(cache);
}

std::unique_ptr<Expansion_cache> Shortest_path_search::release_expansions(Direction direction)
{
  return std::move(expansions_[index_(direction)]);
}

Common::Date_time Shortest_path_search::time_after_(double cost) const
{
  const auto span = Common::Date_time::round_seconds_to_nearest_tick(cost * time_factor_);
  return time_usage_ == View::Time_usage::query_time_is_before_traversal ? search_time_ + span
                                                                         : search_time_ - span;
}

double Shortest_path_search::junction_cost_(std::int64_t junction, double cost_so_far,
                                            Direction d) const
{
  if (timed_(d))
    return view_.get_junction_cost_at_time(junction, impedance_, time_after_(cost_so_far),
                                           time_usage_);
  return view_.get_junction_cost(junction, impedance_);
}

double Shortest_path_search::edge_cost_(const View::Edge_range& range, double cost_so_far,
                                        Direction d) const
{
  if (timed_(d))
    return view_.get_edge_cost_at_time(range, impedance_, time_after_(cost_so_far), time_usage_);
  return view_.get_edge_cost(range, impedance_);
}

double Shortest_path_search::turn_cost_(std::int64_t turn, double cost_so_far, Direction d) const
{
  if (timed_(d))
    return view_.get_turn_cost_at_time(turn, impedance_, time_after_(cost_so_far), time_usage_);
  return view_.get_turn_cost(turn, impedance_);
}

bool Shortest_path_search::search(const Stop& first, const Stop& second,
                                  const Search_settings& settings, bool time_forward)
{
  if (settings.cost_attribute_indices.empty())
    throw std::invalid_argument("Shortest_path_search: cost_attribute_indices is empty");
  if (settings.time_factors.empty())
    throw std::invalid_argument("Shortest_path_search: time_factors is empty");
  if (settings.time_dependent && settings.start_times.empty())
    throw std::invalid_argument("Shortest_path_search: start_times is empty");

  held_junction_states_ = false;
  if (!initialize_search_(first, second, settings, time_forward))
    return false;
  if (junction_states_apply_()) {
    const Junction_run run = junction_search_();
    Junction_runs& runs = junction_runs_for_(impedance_);
    if (run == Junction_run::done) {
      ++runs.done;
      return meeting_[0] != nullptr || meeting_[1] != nullptr;
    }
    // Over edge states, from the start. A line of states that may not
    // turn back leaves early, at its start: only turns and the like count
    // against junction states for the network.
    if (run == Junction_run::refused)
      ++runs.refused;
    if (!initialize_search_(first, second, settings, time_forward))
      return false;
  }
  while (!queues_[index_(current_)].empty()) {
    Element* element = queues_[index_(current_)].pop();
    if (can_terminate_search_(element))
      break;
    update_hierarchical_filtering_(element);
    // Plain searches take their sides in turn: the other side's least
    // state is likely the next one expanded.
    if (!time_dependent_) {
      const int other = index_(opposite_(current_));
      const Queue& queue = queues_[other];
      if (const Element* next = queue.top()) {
        // A state into a junction that side has expanded is passed over:
        // its relaxations are not read.
        if (next->record.turn_anchor_eid != View::null_eid ||
            !expanded_junctions_[other].contains(next->record.at_junction_eid))
          expansions_[other]->prefetch(next->record);
        // The state that side takes after next is one of the top's
        // children.
        const std::size_t children = std::min<std::size_t>(queue.size(), 5);
        for (std::size_t k = 1; k < children; ++k)
          expansions_[other]->prefetch_listing(queue.at(k)->record);
      }
    }
    expand_search_(element);
    adjust_search_direction_();
  }
  const bool found = meeting_[0] != nullptr || meeting_[1] != nullptr;
  if (found || !use_hierarchy_ || (level_[0] >= max_hierarchy_ && level_[1] >= max_hierarchy_))
    return found;
  // The classes the hierarchy dropped may be all that joins the stops
  // (ferries, ramps classed too low, the major roads closed): before the
  // stops count as unconnected, they are searched again over every class.
  Search_settings every_class = settings;
  every_class.use_hierarchy = false;
  return search(first, second, every_class, time_forward);
}

bool Shortest_path_search::initialize_search_(const Stop& first, const Stop& second,
                                              const Search_settings& settings, bool time_forward)
{
  for (auto& queue : queues_)
    queue.clear();
  lifted_junctions_.clear();
  for (auto& elements : stop_elements_)
    elements.clear();
  for (auto& junctions : expanded_junctions_)
    junctions.clear();
  meeting_[0] = meeting_[1] = nullptr;
  stop_on_junction_[0] = stop_on_junction_[1] = false;
  stop_position_[0] = stop_position_[1] = 0.0;
  best_cost_ = best_key_ = DBL_MAX;

  use_hierarchy_ = settings.use_hierarchy;
  max_hierarchy_ = use_hierarchy_ ? view_.get_max_edge_hierarchy_value() : INT_MAX;
  level_[0] = level_[1] = max_hierarchy_;
  entries_[0] = entries_[1] = pops_[0] = pops_[1] = total_pops_ = 0;
  side_pops_[0] = side_pops_[1] = 0;

  time_direction_ = time_forward ? Direction::forward : Direction::backward;
  other_direction_ = opposite_(time_direction_);
  time_usage_ = static_cast<View::Time_usage>(index_(time_direction_));
  current_ = use_hierarchy_ ? other_direction_ : time_direction_;

  impedance_ = settings.cost_attribute_indices.front();
  for (const auto& expansions : expansions_)
    expansions->use_cost_attribute(impedance_);
  time_factor_ = settings.time_factors.front();
  search_time_ = settings.time_dependent ? settings.start_times.front() : Common::Date_time();
  time_dependent_ = settings.time_dependent && time_factor_ > 0.0;
  // Timed, only one side knows its costs and the other never joins it.
  sides_bound_connections_ = !time_dependent_;
  largest_junction_key_ = 0.0;

  populate_search_space_(second, other_direction_);
  if (queues_[index_(other_direction_)].empty() || stop_elements_[index_(other_direction_)].empty())
    return false;
  populate_search_space_(first, time_direction_);
  if (queues_[index_(time_direction_)].empty() || stop_elements_[index_(time_direction_)].empty())
    return false;

  if (use_hierarchy_)
    lifted_junctions_ = junctions_;
  return true;
}

void Shortest_path_search::offer_meeting_(Element* element, Direction direction)
{
  if (element->key < best_key_) {
    meeting_[index_(direction)] = element;
    meeting_[index_(opposite_(direction))] = nullptr;
    best_key_ = element->key;
    best_cost_ = element->record.cost;
  }
}

void Shortest_path_search::populate_search_space_(const Stop& stop, Direction direction)
{
  const int d = index_(direction);
  Queue& queue = queues_[d];
  const auto& location = stop.m_network_location;
  const View::Source_object source{location.source_index, location.object_id};
  const auto& sources = view_.get_network()->get_definition().get_sources();
  if (location.source_index < 0 || location.source_index >= static_cast<int>(sources.size()))
    return;

  if (sources[static_cast<std::size_t>(location.source_index)].element_type ==
      View::Element_type::junction) {
    stop_on_junction_[d] = true;
    const std::int64_t junction = view_.get_junction_for_source_object(source);
    Search_record record;
    double key = 0.0;
    if (!start_on_junction(
            view_, junction,
            [&](std::int64_t j, double cost) { return junction_cost_(j, cost, direction); }, record,
            key))
      return;
    const double cost = record.cost;
    largest_junction_key_ = std::max(largest_junction_key_, key);
    Element* element = queue.push(record, key);
    if (element == nullptr)
      return;
    element->record.cost = cost;
    element->record.predecessor = nullptr;
    stop_elements_[d].push_back(junction);
    if (origin_can_access_destination_(element, {View::null_eid, 0.0, 1.0}, direction))
      offer_meeting_(element, direction);
    return;
  }

  stop_on_junction_[d] = false;
  const auto positions = view_.get_edges_for_source_object(
      View::Source_object_position{source, location.position}, false);
  if (positions.size() != 2)
    throw std::runtime_error("Transportation_network_view::get_edges_for_source_object returned "
                             "an invalid number of Edge_position values");
  const bool along_first =
      view_.get_edge_direction(positions[0].eid) == View::Edge_direction::along;
  const View::Edge_position along = along_first ? positions[0] : positions[1];
  const View::Edge_position against = along_first ? positions[1] : positions[0];
  stop_position_[d] = along.position;

  const Usable_directions usable =
      usable_directions(stop.m_solved_curb_approach, location.right_side);
  const bool forward = direction == Direction::forward;
  const auto edge_cost = [&](const View::Edge_range& range) {
    return edge_cost_(range, 0.0, direction);
  };
  const auto junction_cost = [&](std::int64_t junction, double cost) {
    return junction_cost_(junction, cost, direction);
  };
  for (const auto& [position, use] :
       {std::pair{along, usable.along}, std::pair{against, usable.against}}) {
    Edge_start start;
    if (!use || !start_on_edge(view_, position, forward, edge_cost, junction_cost, start))
      continue;
    largest_junction_key_ = std::max(largest_junction_key_, start.junction_key);
    Element* element = queue.push(start.record, start.key);
    if (element == nullptr)
      continue;
    element->record.cost = start.record.cost;
    element->record.predecessor = nullptr;
    stop_elements_[d].push_back(position.eid);
    if (origin_can_access_destination_(element, start.range, direction))
      offer_meeting_(element, direction);
  }
}

bool Shortest_path_search::can_terminate_search_(const Element* element) const
{
  // Nothing popped later can beat the best connection. A state that both
  // sides have settled is no reason to stop: the connections through the
  // states still open can be cheaper (one pair in sixty on the town was).
  if (time_dependent_)
    return current_ == time_direction_ && element->key >= best_key_;
  if (element->key >= best_key_)
    return true;
  if (!sides_bound_connections_)
    return false;
  // A connection not joined yet runs through a state that neither side has
  // settled from both ends: its first half costs at least this side's least
  // key, its second at least the other's, and the two overlap by at most
  // the junction between them. With the other side exhausted, every
  // connection there is has been joined.
  const Element* other = queues_[index_(opposite_(current_))].top();
  return other == nullptr || element->key + other->key >= best_key_ + largest_junction_key_;
}

void Shortest_path_search::update_hierarchical_filtering_(const Element* element)
{
  ++total_pops_;
  const int d = index_(current_);
  ++side_pops_[d];
  if (!use_hierarchy_)
    return;
  const std::int32_t level = level_[d];
  const Search_record& record = element->record;
  if (level <= 1 || record.hierarchy_level > level)
    return;
  ++pops_[d];
  if (record.predecessor != nullptr && record.predecessor->record.hierarchy_level >= level &&
      record.hierarchy_level < level && record.at_turn_boundary())
    ++entries_[d];
  if (entries_[d] >= entry_threshold_ && pops_[d] >= pop_threshold_) {
    --level_[d];
    entries_[d] = pops_[d] = 0;
  }
}

void Shortest_path_search::expand_search_(const Element* element)
{
  const Search_record& from = element->record;
  if (best_key_ <= element->key || from.at_junction_eid == View::null_eid)
    return;
  const Direction d = current_;
  // Without a turn in progress the continuations at a junction are the
  // same from every edge into it, but for the way back along the edge
  // itself where U-turns are refused; costs that do not depend on time
  // are the same too. Once a state that could also turn back has been
  // expanded, a later state into the junction (popped at a key no lower,
  // at a level no higher) improves nothing.
  const bool no_turn_in_progress = !time_dependent_ && from.turn_anchor_eid == View::null_eid;
  if (no_turn_in_progress && expanded_junctions_[index_(d)].contains(from.at_junction_eid))
    return;
  std::int32_t limit = level_[index_(d)];
  if (time_dependent_ && use_hierarchy_) {
    if (d != time_direction_)
      lifted_junctions_.insert(from.at_junction_eid);
    else if (limit < max_hierarchy_ && lifted_junctions_.count(from.at_junction_eid))
      limit = max_hierarchy_;
  }
  // Costs that do not depend on time are the same at every expansion of
  // a state: they are read from the view once.
  if (!time_dependent_) {
    expand_from_cache_(element, limit, no_turn_in_progress);
    return;
  }
  view_.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid, from.turn_anchor_eid,
                                      d == Direction::forward, limit, adjacencies_);
  if (no_turn_in_progress) {
    const std::int64_t back =
        from.edge_eid == View::null_eid ? View::null_eid : way_back(from.edge_eid);
    const bool every_way =
        from.edge_eid == View::null_eid || std::any_of(adjacencies_.begin(), adjacencies_.end(),
                                                       [back](const View::Adjacency& adjacency) {
                                                         return adjacency.edge_range.eid == back;
                                                       });
    if (every_way)
      expanded_junctions_[index_(d)].insert(from.at_junction_eid);
  }
  Queue& queue = queues_[index_(d)];
  const auto turn_cost = [&](std::int64_t turn, double cost) { return turn_cost_(turn, cost, d); };
  const auto edge_cost = [&](const View::Edge_range& range, double cost) {
    return edge_cost_(range, cost, d);
  };
  const auto junction_cost = [&](std::int64_t junction, double cost) {
    return junction_cost_(junction, cost, d);
  };
  Relaxation relaxed;
  Search_record state;
  state.predecessor = element;
  for (const View::Adjacency& adjacency : adjacencies_) {
    const std::int64_t edge = adjacency.edge_range.eid;
    const std::int32_t participation = view_.get_turn_participation_type(edge);
    // Costs only add to the key: a state this side already knows with a
    // key not above this element's cannot be improved from here, so its
    // costs need not be worked out.
    if ((adjacency.turn_eid < 0 || adjacency.turn_penalty_factor >= 0.0) &&
        adjacency.edge_penalty_factor >= 0.0) {
      state.edge_eid = edge;
      state.turn_anchor_eid = turn_anchor_entering(participation, edge, from.turn_anchor_eid);
      const Element* known = queue.find(state);
      if (known != nullptr && known->key <= element->key)
        continue;
    }
    if (!relax(view_, element, adjacency, turn_cost, edge_cost, junction_cost, relaxed,
               participation))
      continue;
    reach_state_(element, relaxed.record, relaxed.key, relaxed.turn_cost,
                 relaxed.turn_factor * relaxed.turn_cost,
                 relaxed.junction_cost * relaxed.junction_factor, &adjacency.edge_range);
  }
}

void Shortest_path_search::expand_from_cache_(const Element* element, std::int32_t limit,
                                              bool no_turn_in_progress)
{
  const Search_record& from = element->record;
  const Direction d = current_;
  Expansion_cache& expansions = *expansions_[index_(d)];
  // Most states' relaxations are held: read inline, without the call.
  Expansion_cache::Span span;
  if (!expansions.held(from, limit, span))
    span = expansions.expansion(view_, from, limit);
  if (no_turn_in_progress && span.every_way)
    expanded_junctions_[index_(d)].insert(from.at_junction_eid);
  const Queue& queue = queues_[index_(d)];
  // The way back to a junction this side expanded from every way in
  // leads to a state that would be dropped (see reach_state_), and joins
  // the other side only on a path that turns back there, which the path
  // through that junction itself matches at a key no higher.
  const std::int64_t back = no_turn_in_progress && !use_hierarchy_ && from.edge_eid >= 0
                                ? way_back(from.edge_eid)
                                : View::null_eid - 1;
  if (span.compact && !use_hierarchy_) {
    expand_compact_(element, span.first, span.count, span.level, back);
    return;
  }
  const int other = index_(opposite_(d));
  Search_record state;
  state.predecessor = element;
  Search_record record;
  for (std::size_t k = span.first; k < span.first + span.count; ++k) {
    const Expansion_cache::Relaxation relaxation = expansions.relaxation(span, k);
    // As for a relaxation from the view: a state known at a key not above
    // this element's is passed by.
    if (expansions.keys_not_lowered(span, k)) {
      state.edge_eid = relaxation.edge_eid;
      state.turn_anchor_eid = relaxation.turn_anchor_eid;
      const Element* known = queue.find(state);
      if (known != nullptr && known->key <= element->key)
        continue;
      if (known == nullptr && relaxation.edge_eid == back && relaxation.turn_anchor_eid < 0 &&
          relaxation.junction_eid >= 0 &&
          expanded_junctions_[index_(d)].contains(relaxation.junction_eid) &&
          !is_stop_element_(other, stop_on_junction_[other] ? relaxation.junction_eid
                                                            : relaxation.edge_eid))
        continue;
    }
    double key = 0.0;
    relaxation.reach(element, record, key);
    reach_state_(element, record, key, relaxation.turn_cost, relaxation.turn_key,
                 relaxation.junction_key, nullptr);
  }
}

inline Shortest_path_search::Element*
Shortest_path_search::queue_reached_(const Element* element, const Search_record& record,
                                     double key, bool passed_over, bool grouped)
{
  Queue& queue = queues_[index_(current_)];
  const std::int64_t junction = record.at_junction_eid;
  Element* reached = passed_over ? queue.push_closed(record, key)
                     : grouped ? queue.push_grouped(record, key, static_cast<std::size_t>(junction))
                               : queue.push(record, key);
  if (reached == nullptr)
    return nullptr;
  reached->record.predecessor = element;
  reached->record.cost = record.cost;
  reached->record.at_junction_eid = junction;
  reached->record.hierarchy_level = record.hierarchy_level;
  return reached;
}

inline void Shortest_path_search::offer_at_other_stop_(Element* reached, const Element* element,
                                                       const Search_record& record,
                                                       const View::Edge_range* range)
{
  const Direction d = current_;
  const int other = index_(opposite_(d));
  // Only an edge of the other side's stop needs the range the state
  // covers; the cache keeps none.
  if (stop_on_junction_[other]) {
    // Most states end elsewhere: asked here, before the call.
    if (record.at_junction_eid != View::null_eid &&
        is_stop_element_(other, record.at_junction_eid) &&
        origin_can_access_destination_(reached, {record.edge_eid, 0.0, 1.0}, d))
      offer_meeting_(reached, d);
  } else if (is_stop_element_(other, record.edge_eid)) {
    const View::Edge_range covered =
        range != nullptr ? *range : adjacency_range_(element, record.edge_eid);
    if (origin_can_access_destination_(reached, covered, d))
      offer_meeting_(reached, d);
  }
}

void Shortest_path_search::expand_compact_(const Element* element, std::size_t first,
                                           std::size_t count, std::int32_t level, std::int64_t back)
{
  // Such a relaxation starts no turn and adds nothing at its junction or
  // for a turn: it reaches a turn boundary, its key is no lower than the
  // element's, and it raises no junction key (largest_junction_key_ is
  // not negative). Without the hierarchy or times, a state into an
  // expanded junction is passed over, and one into another junction is
  // grouped when it goes every way on and does not lie on the other
  // stop's edge.
  const Direction d = current_;
  const int side = index_(d);
  const int other = index_(opposite_(d));
  Expansion_cache& expansions = *expansions_[side];
  Queue& queue = queues_[side];
  // Asked first of every state reached: most meet nothing there, and
  // join_ is not called for them.
  const Queue& other_queue = queues_[other];
  const Id_flags& expanded = expanded_junctions_[side];
  const bool other_on_junction = stop_on_junction_[other];
  const double from_cost = element->record.cost;
  const double from_key = element->key;
  Search_record record;
  record.turn_anchor_eid = View::null_eid;
  record.hierarchy_level = level;
  record.predecessor = element;
  for (std::size_t k = first; k < first + count; ++k) {
    // A copy: working out whether a state goes every way on may add to
    // the cache's lists.
    const Expansion_cache::Compact_relaxation relaxation = expansions.compact(k);
    const std::int64_t junction = relaxation.junction_eid;
    const std::int64_t edge = relaxation.edge_eid;
    record.edge_eid = edge;
    record.at_junction_eid = junction;
    const Element* known = queue.find(record);
    if (known != nullptr && known->key <= from_key)
      continue;
    const bool passed_over = junction != View::null_eid && expanded.contains(junction);
    const bool on_other_stop = is_stop_element_(other, other_on_junction ? junction : edge);
    if (known == nullptr && edge == back && junction >= 0 && passed_over && !on_other_stop)
      continue;
    // Summed as Expansion_cache::Relaxation::reach sums a full one.
    record.cost = from_cost + 0.0 + relaxation.edge_cost + 0.0;
    const double key = from_key + 0.0 + relaxation.edge_cost + 0.0;
    // joins_junction_ without the call and the tests every compact
    // relaxation passes (an edge, no turn, neither times nor hierarchy).
    const bool grouped = !passed_over && junction != View::null_eid &&
                         (other_on_junction || !on_other_stop) &&
                         expansions.goes_every_way(view_, record);
    if ((passed_over ||
         (grouped && queue.group_reached_by(static_cast<std::size_t>(junction), key))) &&
        known == nullptr && !on_other_stop) {
      if (other_queue.find(record) != nullptr)
        join_(element, record, 0.0, 0.0);
      continue;
    }
    Element* reached = queue_reached_(element, record, key, passed_over, grouped);
    if (reached == nullptr)
      continue;
    // Off the other stop, there is nothing to offer.
    if (on_other_stop)
      offer_at_other_stop_(reached, element, record, nullptr);
    // The access test may end the state inside its edge.
    if (reached->record.at_junction_eid != View::null_eid &&
        other_queue.find(reached->record) != nullptr)
      join_(element, reached->record, 0.0, 0.0);
  }
}

View::Edge_range Shortest_path_search::adjacency_range_(const Element* element,
                                                        std::int64_t edge) const
{
  const Search_record& from = element->record;
  view_.query_traversable_adjacencies(from.at_junction_eid, from.edge_eid, from.turn_anchor_eid,
                                      current_ == Direction::forward, level_[index_(current_)],
                                      range_adjacencies_);
  for (const View::Adjacency& adjacency : range_adjacencies_)
    if (adjacency.edge_range.eid == edge)
      return adjacency.edge_range;
  return {edge, 0.0, 1.0};
}

void Shortest_path_search::reach_state_(const Element* element, const Search_record& record,
                                        double key, double t, double turn_key, double junction_key,
                                        const View::Edge_range* range)
{
  const Direction d = current_;
  Queue& queue = queues_[index_(d)];
  largest_junction_key_ = std::max(largest_junction_key_, junction_key);
  // The sides join only at turn boundaries; a turn in progress could hide
  // a connection from both, so each side reaches across again.
  if (!record.at_turn_boundary())
    sides_bound_connections_ = false;
  const std::int64_t junction = record.at_junction_eid;
  // A state into a junction this side has expanded from every way in
  // would be popped only to be passed over: it is known (for meeting
  // the other side, and as an improvement to later relaxations) but not
  // queued. The hierarchy counts every pop, so it queues them all.
  const bool passed_over = !time_dependent_ && !use_hierarchy_ &&
                           record.turn_anchor_eid == View::null_eid &&
                           record.at_junction_eid != View::null_eid &&
                           expanded_junctions_[index_(d)].contains(record.at_junction_eid);
  const int other_side = index_(opposite_(d));
  const bool grouped = !passed_over && joins_junction_(record);
  if ((passed_over ||
       (grouped && queue.group_reached_by(static_cast<std::size_t>(junction), key))) &&
      queue.find(record) == nullptr &&
      !is_stop_element_(other_side, stop_on_junction_[other_side] ? junction : record.edge_eid)) {
    // Nothing would be read from such a state but its joining the other
    // side, and every connection through it is matched, at a key no
    // higher, through the state that expanded its junction or will: it is
    // not kept.
    join_(element, record, t, turn_key);
    return;
  }
  Element* reached = queue_reached_(element, record, key, passed_over, grouped);
  if (reached == nullptr)
    return;
  offer_at_other_stop_(reached, element, record, range);

  if (!time_dependent_ && reached->record.at_junction_eid != View::null_eid &&
      reached->record.at_turn_boundary())
    join_(element, reached->record, t, turn_key);
}

void Shortest_path_search::join_(const Element* element, const Search_record& record, double t,
                                 double turn_key)
{
  const Direction d = current_;
  Element* other = queues_[index_(opposite_(d))].find(record);
  if (other == nullptr)
    return;
  const Search_record& from = element->record;
  const double junction_cost = view_.get_junction_cost(from.at_junction_eid, impedance_);
  const double factor = view_.check_traversable_junction(from.at_junction_eid);
  const double total = element->key + turn_key + other->key - junction_cost * factor;
  if (best_key_ > total) {
    best_key_ = total;
    best_cost_ = from.cost + t + other->record.cost - junction_cost;
    meeting_[index_(d)] = const_cast<Element*>(element);
    meeting_[index_(opposite_(d))] = other;
  }
}

bool Shortest_path_search::joins_junction_(const Search_record& record)
{
  // A state that goes every way on from its junction leads to what every
  // other such state into it leads to, at a key no lower when its own is
  // no lower: of them only the least is queued. The hierarchy counts every
  // pop; a state on the other stop's edge may end there instead.
  if (time_dependent_ || use_hierarchy_ || record.turn_anchor_eid != View::null_eid ||
      record.at_junction_eid == View::null_eid || record.edge_eid == View::null_eid)
    return false;
  const int other = index_(opposite_(current_));
  if (!stop_on_junction_[other] && is_stop_element_(other, record.edge_eid))
    return false;
  return expansions_[index_(current_)]->goes_every_way(view_, record);
}

void Shortest_path_search::adjust_search_direction_()
{
  if (!time_dependent_ || queues_[index_(current_)].empty()) {
    current_ = opposite_(current_);
    return;
  }
  if (!use_hierarchy_)
    current_ = time_direction_;
  else if (current_ == other_direction_ && level_[index_(other_direction_)] <= 1)
    current_ = time_direction_;
}

bool Shortest_path_search::origin_can_access_destination_(Element* element,
                                                          const View::Edge_range& range,
                                                          Direction d)
{
  if (time_dependent_ && d != time_direction_)
    return false;
  const int other = index_(opposite_(d));
  Search_record& record = element->record;
  if (stop_on_junction_[other])
    return is_stop_element_(other, record.at_junction_eid) &&
           record.at_junction_eid != View::null_eid;
  if (record.edge_eid == View::null_eid || !is_stop_element_(other, record.edge_eid))
    return false;

  const bool against = view_.get_edge_direction(record.edge_eid) == View::Edge_direction::against;
  auto travel = [against](double stored) { return against ? 1.0 - stored : stored; };
  const int fw = index_(Direction::forward);
  const int bw = index_(Direction::backward);
  const double s_o = travel(stop_position_[fw]);
  const double s_d = travel(stop_position_[bw]);
  double start = 0.0;
  if (d == Direction::backward || (record.predecessor == nullptr && !stop_on_junction_[fw])) {
    start = s_o;
    if (start < range.from_position)
      return false;
  }
  double end;
  if (d == Direction::backward && (record.predecessor != nullptr || stop_on_junction_[bw])) {
    end = 1.0;
  } else {
    end = s_d;
    if (end > range.to_position)
      return false;
  }
  if (start > end)
    return false;

  double cost = 0.0;
  double key = 0.0;
  if (record.predecessor != nullptr) {
    const Element* predecessor = record.predecessor;
    cost = predecessor->record.cost;
    key = predecessor->key;
    view_.query_traversable_adjacencies(
        predecessor->record.at_junction_eid, predecessor->record.edge_eid,
        predecessor->record.turn_anchor_eid, d == Direction::forward, max_hierarchy_,
        access_adjacencies_);
    for (const View::Adjacency& adjacency : access_adjacencies_) {
      if (adjacency.edge_range.eid == record.edge_eid && adjacency.turn_eid >= 0) {
        const double t = turn_cost_(adjacency.turn_eid, cost, d);
        cost += t;
        key += t * adjacency.turn_penalty_factor;
        break;
      }
    }
  }
  const View::Edge_range part{record.edge_eid, start, end};
  const double a = edge_cost_(part, cost, d);
  const double factor = view_.get_traversable_edge_range({record.edge_eid, start}).penalty_factor;
  record.at_junction_eid = View::null_eid;
  record.cost = cost + a;
  queues_[index_(d)].push(record, key + a * factor);
  return true;
}

namespace {

// From an element back to the stop its side started at.
std::vector<const Shortest_path_search::Element*>
chain_to_stop_(const Shortest_path_search::Element* element)
{
  std::vector<const Shortest_path_search::Element*> chain;
  for (; element != nullptr; element = element->record.predecessor)
    chain.push_back(element);
  return chain;
}

} // namespace

std::vector<const Shortest_path_search::Element*> Shortest_path_search::forward_chain() const
{
  auto chain = chain_to_stop_(meeting_[index_(Direction::forward)]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<const Shortest_path_search::Element*> Shortest_path_search::backward_chain() const
{
  return chain_to_stop_(meeting_[index_(Direction::backward)]);
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
