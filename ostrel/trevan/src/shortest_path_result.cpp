// Writing the path a search found into a traversal result: the elements
// in travel order, each with its turn, its edge or part of edge and its
// junction, the cost of every requested attribute (asked at the time the
// element is entered when the route is timed), the soft restrictions in
// force on it, and the adjacent edges that directions describe.
//
// The backward half was grown against travel: its records name the
// junction at their far end in search order and their turn anchors were
// kept in search order, so both are redone in travel order here.
#include "shortest_path_search.h"

#include "traversal_result.h"

#include "trevan/trevan_exception.h"

#include <deque>
#include <set>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

using Element_type = View::Element_type;

// Returns false before anything is written, so result and conditions stay as the caller passed
// them. On success the writer reads the members search() left behind (meeting_, best_cost_, the
// stop positions, max_hierarchy_), so no other search may run between the two calls.
bool Shortest_path_search::find_shortest_path(const Stop& first, const Stop& second,
                                              const Search_settings& settings,
                                              Traversal_result& result, Conditions& conditions,
                                              bool time_forward)
{
  if (!search(first, second, settings, time_forward))
    return false;
  populate_traversal_result_(settings, result, conditions);
  return true;
}

// The restriction lists in the settings run in parallel: entry k of the names belongs to entry k
// of the indices. Besides returning the names for one element, it adds to applied, which the
// caller keeps across the whole path.
std::vector<std::string>
Shortest_path_search::get_applicable_restriction_names(const Search_settings& settings,
                                                       Element_type type, std::int64_t eid,
                                                       std::set<std::int32_t>& applied) const
{
  std::vector<std::string> names;
  for (std::size_t k = 0; k < settings.restriction_attribute_indices.size(); ++k) {
    const std::int32_t attribute = settings.restriction_attribute_indices[k];
    const auto value = view_.get_attribute_value(type, eid, attribute);
    const bool restricted =
        value.type == View::Attribute_value_type::boolean && value.value.boolean;
    // Only a factor above 1.0 counts as a restriction to report: with 1.3 the name is listed, with
    // 1.0, 0.5 or a negative factor it is not.
    if (restricted && view_.get_restriction_attribute_penalty_factor(attribute) > 1.0) {
      names.push_back(settings.restriction_names[k]);
      // The position in the settings is kept, not the attribute index: with indices {7, 12},
      // attribute 12 is recorded as 1.
      applied.insert(static_cast<std::int32_t>(k));
    }
  }
  return names;
}

void Shortest_path_search::populate_traversal_result_(const Search_settings& settings,
                                                      Traversal_result& result,
                                                      Conditions& conditions)
{
  // 1. Departure times at the path's beginning.
  std::vector<Common::Date_time> start_times = settings.start_times;
  if (settings.time_dependent) {
    // The given time is the arrival here, but the costs below are asked from the start onwards, so
    // the departure is worked out first. A best cost of 30 with a time factor of 60 puts it 1800
    // seconds before search_time_.
    if (time_usage_ == View::Time_usage::query_time_is_after_traversal) {
      // best_cost_ is known for the first cost attribute only, so no departure could be derived
      // for a second one.
      if (start_times.size() > 1)
        throw std::runtime_error("Shortest_path_search currently supports only a single cost "
                                 "attribute for backward time-dependent shortest paths.");
      start_times.front() = search_time_ - Common::Date_time::round_seconds_to_nearest_tick(
                                               best_cost_ * settings.time_factors.front());
    }
  }

  // 2. The records in travel order.
  std::deque<Search_record> path;
  // Predecessors lead from the meeting point back to the first stop, hence push_front. An edge
  // where the halves joined is not written twice: join_ pairs the state before that edge on one
  // side with the state on it from the other.
  for (const Element* e = meeting_[index_(Search_direction::forward)]; e != nullptr;
       e = e->record.predecessor)
    path.push_front(e->record);
  const Element* backward = meeting_[index_(Search_direction::backward)];
  // The forward half is empty when the backward side reached the first stop by itself. If it ended
  // at a junction, a record without an edge must open the path; if it ended inside an edge, its
  // junction is null and that edge comes first.
  if (path.empty() && backward != nullptr && backward->record.at_junction_eid != View::null_eid) {
    Search_record junction;
    junction.at_junction_eid = backward->record.at_junction_eid;
    path.push_back(junction);
  }
  // This chain already runs towards the second stop, so it is appended. A closing record without
  // an edge is left out, as its junction goes to the edge before it.
  for (const Element* e = backward; e != nullptr && e->record.edge_eid != View::null_eid;
       e = e->record.predecessor) {
    Search_record record = e->record;
    // Junctions shift by one record. For travel A to B to C the chain holds e1 at A, e2 at B and
    // the stop at C; it becomes e1 at B, e2 at C. An edge the stop lies on has no predecessor and
    // gets no junction.
    record.at_junction_eid = e->record.predecessor != nullptr
                                 ? e->record.predecessor->record.at_junction_eid
                                 : View::null_eid;
    // Read before the push, while the last record is still the previous edge. Participations 1, 2,
    // 0 on edges 10, 11, 12 give the anchors 10, 10 and null, which the turn lookup below depends
    // on.
    const std::int64_t anchor_before = path.empty() ? View::null_eid : path.back().turn_anchor_eid;
    switch (view_.get_turn_participation_type(record.edge_eid)) {
    case 0:
      record.turn_anchor_eid = View::null_eid;
      break;
    case 1:
      record.turn_anchor_eid = record.edge_eid;
      break;
    default:
      record.turn_anchor_eid = anchor_before;
      break;
    }
    path.push_back(record);
  }

  // 3 to 5. The traversal records.
  const std::size_t attributes = settings.cost_attribute_names.size();
  std::vector<double> totals(attributes, 0.0);
  std::set<std::int32_t> applied;
  const bool timed = settings.time_dependent;
  // An attribute without a positive time factor or a start time of its own is costed without a
  // time, even on a timed route.
  auto timed_for = [&](std::size_t i) {
    return timed && i < settings.time_factors.size() && settings.time_factors[i] > 0.0 &&
           i < start_times.size();
  };
  // Captures totals by reference, so each call sees the costs added so far: a start at 08:00, a
  // total of 10 and a factor of 60 give 08:10. Each attribute runs on its own clock.
  auto time_of = [&](std::size_t i) {
    return start_times[i] +
           Common::Date_time::round_seconds_to_nearest_tick(totals[i] * settings.time_factors[i]);
  };
  const auto before = View::Time_usage::query_time_is_before_traversal;
  const int fw = index_(Search_direction::forward);
  const int bw = index_(Search_direction::backward);

  result.start_editing(settings.cost_attribute_names);
  for (std::size_t n = 0; n < path.size(); ++n) {
    const Search_record& record = path[n];
    Traversal_result::Traversal_result_record out;
    // One zero per attribute, so a record lacking a turn, edge or junction still has cost lists of
    // full length.
    out.junction_costs.assign(attributes, 0.0);
    out.turn_costs.assign(attributes, 0.0);
    out.edge_costs.assign(attributes, 0.0);
    out.junction_source = {-1, -1};
    out.turn_source = {-1, -1};

    // A turn is taken only from an edge where one may start or through
    // one in progress: from any other edge there is nothing to look up
    // unless the adjacent edges are asked for.
    if (n > 0 && (settings.add_adjacent_edges || path[n - 1].turn_anchor_eid != View::null_eid)) {
      const Search_record& previous = path[n - 1];
      // Asked in travel direction and at max_hierarchy_ rather than the level a side had narrowed
      // to, so that narrowing does not hide the edge taken.
      view_.query_traversable_adjacencies(previous.at_junction_eid, previous.edge_eid,
                                          previous.turn_anchor_eid, true, max_hierarchy_,
                                          adjacencies_);
      // The edge after this one is on the path too, so it is not reported as adjacent; the last
      // record has none.
      const std::int64_t next_edge = n + 1 < path.size() ? path[n + 1].edge_eid : View::null_eid;
      for (const View::Adjacency& adjacency : adjacencies_) {
        const std::int64_t edge = adjacency.edge_range.eid;
        if (settings.add_adjacent_edges && edge != record.edge_eid &&
            !(n + 1 < path.size() && edge == next_edge))
          result.add_adjacent_record(view_.get_source_object_for_edge(edge));
        if (edge == record.edge_eid && adjacency.turn_eid >= 0)
          out.turn = adjacency.turn_eid;
      }
      if (out.turn != View::null_eid) {
        out.turn_source = view_.get_source_object_for_turn(out.turn);
        for (std::size_t i = 0; i < attributes; ++i) {
          const std::int32_t a = settings.cost_attribute_indices[i];
          const double cost = timed_for(i)
                                  ? view_.get_turn_cost_at_time(out.turn, a, time_of(i), before)
                                  : view_.get_turn_cost(out.turn, a);
          out.turn_costs[i] = cost;
          // Turn, edge and junction must be added in this order: each moves the clock at which the
          // next is asked.
          totals[i] += cost;
        }
        out.turn_restrictions =
            get_applicable_restriction_names(settings, Element_type::turn, out.turn, applied);
      }
    }

    if (record.edge_eid != View::null_eid) {
      const bool against =
          view_.get_edge_direction(record.edge_eid) == View::Edge_direction::against;
      // Stop positions are stored along the edge's own direction: 0.3 becomes 0.7 when the edge is
      // travelled against it.
      auto travel = [against](double stored) { return against ? 1.0 - stored : stored; };
      View::Edge_range range{record.edge_eid, 0.0, 1.0};
      if (n == 0 && !stop_on_junction_[fw])
        range.from_position = travel(stop_position_[fw]);
      // Both ends are cut when the path is a single edge: stops at 0.2 and 0.6 leave the range 0.2
      // to 0.6, and only that part is costed.
      if (n + 1 == path.size() && !stop_on_junction_[bw])
        range.to_position = travel(stop_position_[bw]);
      out.edge = range;
      out.edge_source = view_.get_source_object_for_edge(range);
      for (std::size_t i = 0; i < attributes; ++i) {
        const std::int32_t a = settings.cost_attribute_indices[i];
        const double cost = timed_for(i) ? view_.get_edge_cost_at_time(range, a, time_of(i), before)
                                         : view_.get_edge_cost(range, a);
        out.edge_costs[i] = cost;
        totals[i] += cost;
      }
      out.edge_restrictions =
          get_applicable_restriction_names(settings, Element_type::edge, record.edge_eid, applied);
    } else {
      out.edge_source = {{-1, -1}, -1.0, -1.0};
    }

    // Null when the path ends inside the edge, which then adds no junction cost.
    if (record.at_junction_eid != View::null_eid) {
      out.junction = record.at_junction_eid;
      out.junction_source = view_.get_source_object_for_junction(out.junction);
      for (std::size_t i = 0; i < attributes; ++i) {
        const std::int32_t a = settings.cost_attribute_indices[i];
        const double cost =
            timed_for(i) ? view_.get_junction_cost_at_time(out.junction, a, time_of(i), before)
                         : view_.get_junction_cost(out.junction, a);
        out.junction_costs[i] = cost;
        totals[i] += cost;
      }
      out.junction_restrictions =
          get_applicable_restriction_names(settings, Element_type::junction, out.junction, applied);
    }
    result.add_record(out);
  }
  result.stop_editing(totals);

  // At most one condition for the whole path, its indexes ascending and without duplicates because
  // applied is a set.
  if (!applied.empty()) {
    Solve_condition condition;
    condition.m_code = Solve_code::soft_restrictions_traversed;
    condition.m_indexes.assign(applied.begin(), applied.end());
    conditions.push_back(condition);
  }
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
