// The two-sided search where the states into a junction go on alike:
// one state per junction and side rather than one per edge entered.
//
// Without times and the hierarchy, a state entering a junction with no
// turn in progress, none starting there and no factor below zero, leads
// where every other such state into that junction leads, at a key no
// lower when its own is no lower: the junction's cost and the costs and
// factors of its edges are the same from every way in. Only the way back
// along its own edge may differ, where U-turns are refused: that way
// leads to the junction the state came from, which the search reached
// more cheaply already, by a state that goes on every way a state
// turning back there could, or that came in a line from one that did.
// So the least state into a junction stands for all of them. Such a
// network is searched as Dijkstra over its junctions from both ends: a
// state is found by one read of its junction's slot, and the sides join
// at the junctions they both reach where the forward state may go on by
// the backward state's edge. The elements hold the records the edge
// states would (the edge entered last, the junction, the cost, the
// predecessor), so the path is written out as theirs is.
//
// A start state stands for nothing but itself: it keeps to a slot of its
// own, apart from its junction's. A start that may not turn back, with
// states that may not either in an unbroken line from it, leaves junction
// states to the edge states, for that search. So does the first state met
// that goes on otherwise than the other states into its junction (a turn,
// a factor below zero); once such meetings outnumber the searches run to
// the end over a cost attribute, the search keeps to edge states for that
// attribute.
#include "shortest_path_search.h"

#include "expansion_cache.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

using Direction = Shortest_path_search::Search_direction;

Shortest_path_search::Junction_runs&
Shortest_path_search::junction_runs_for_(std::int32_t impedance)
{
  for (Junction_runs& runs : junction_runs_)
    if (runs.impedance == impedance)
      return runs;
  junction_runs_.push_back(Junction_runs{impedance, 0, 0});
  return junction_runs_.back();
}

bool Shortest_path_search::junction_states_apply_()
{
  if (!junction_states_ || time_dependent_ || use_hierarchy_)
    return false;
  // A few refusals are let pass: a network may have turns in a few places
  // only, which most searches never reach.
  const Junction_runs& runs = junction_runs_for_(impedance_);
  if (runs.refused >= refusals_let_pass_ && runs.refused > runs.done)
    return false;
  // Stops on one junction or one edge, and a start that reaches the other
  // stop without leaving its edge, meet as edge states do.
  return meeting_[0] == nullptr && meeting_[1] == nullptr &&
         !(stop_on_junction_[0] == stop_on_junction_[1] &&
           stop_elements_[0].shares_with(stop_elements_[1]));
}

Shortest_path_search::Junction_run Shortest_path_search::junction_search_()
{
  for (auto& queue : junction_queues_)
    queue.clear();
  junction_joins_.clear();
  const int fw = index_(Direction::forward);
  const int bw = index_(Direction::backward);

  // The start states move over from the queues they were put in.
  for (int d = 0; d < 2; ++d) {
    Element** starts = junction_starts_[d];
    starts[0] = starts[1] = nullptr;
    int count = 0;
    while (Element* start = queues_[d].pop()) {
      const Search_record& record = start->record;
      // A turn may begin on the stop's edge.
      if (record.turn_anchor_eid != View::null_eid)
        return Junction_run::refused;
      // Ending inside its edge, it leads nowhere.
      if (record.at_junction_eid == View::null_eid)
        continue;
      Element* element = junction_queues_[d].push(record, start->key);
      if (element == nullptr)
        continue;
      element->record = record;
      if (count < 2)
        starts[count++] = element;
    }
  }
  for (Element* forward : junction_starts_[fw])
    for (Element* backward : junction_starts_[bw])
      if (forward != nullptr && backward != nullptr &&
          forward->record.at_junction_eid == backward->record.at_junction_eid &&
          !join_junction_(forward, backward))
        return Junction_run::refused;

  while (!junction_queues_[index_(current_)].empty()) {
    const int side = index_(current_);
    const int other = index_(opposite_(current_));
    Element* element = junction_queues_[side].pop();
    // As for edge states: nothing popped later beats the best connection,
    // nor does any connection the two sides' least keys bound.
    if (element->key >= best_key_)
      break;
    const Junction_queue& other_queue = junction_queues_[other];
    const Element* next = other_queue.top();
    if (next == nullptr || element->key + next->key >= best_key_ + largest_junction_key_)
      break;
    ++total_pops_;
    ++side_pops_[side];
    // The other side's least state is likely the next one expanded, and
    // the one after it is among its children: their relaxations and where
    // those are listed are started on now.
    expansions_[other]->prefetch(next->record);
    const std::size_t children = std::min<std::size_t>(other_queue.size(), 5);
    for (std::size_t k = 1; k < children; ++k)
      expansions_[other]->prefetch_listing(other_queue.at(k)->record);
    const Junction_run run = expand_junction_(element);
    if (run != Junction_run::done)
      return run;
    current_ = opposite_(current_);
  }
  held_junction_states_ = true;
  return Junction_run::done;
}

Shortest_path_search::Junction_run Shortest_path_search::expand_junction_(Element* element)
{
  const Direction d = current_;
  const int side = index_(d);
  const int other = index_(opposite_(d));
  Expansion_cache& expansions = *expansions_[side];
  const Search_record& from = element->record;
  Expansion_cache::Span span;
  if (!expansions.held(from, INT_MAX, span))
    span = expansions.expansion(view_, from, INT_MAX);
  // A state that may not turn back stands for the states into its
  // junction only where it came in a line from one that could: the way
  // back then leads to a state reached more cheaply that goes on every
  // way a state turning back there could. Every state expanded here came
  // in such a line but a start, which stands for nothing but itself: a
  // state that may not turn back, come from a start that may not either,
  // leaves the search to edge states.
  // (Asking the cache of the start adds to its lists, if anything; the
  // span read below stays valid.)
  const Element* predecessor = from.predecessor;
  if (!span.every_way && predecessor != nullptr && predecessor->record.predecessor == nullptr &&
      !expansions.goes_every_way(view_, predecessor->record))
    return Junction_run::left;

  Junction_queue& queue = junction_queues_[side];
  const Junction_queue& other_queue = junction_queues_[other];
  const bool forward = d == Direction::forward;
  Element* const* other_starts = junction_starts_[other];
  const std::int64_t start_junctions[2] = {
      other_starts[0] != nullptr ? other_starts[0]->record.at_junction_eid : View::null_eid,
      other_starts[1] != nullptr ? other_starts[1]->record.at_junction_eid : View::null_eid};
  // What one relaxation reached: queued, new or at a lower key, by this
  // way in, and met with the other side's state at its junction, its
  // start states there included.
  const auto reach = [&](const Search_record& record, double key) {
    Element* reached = queue.push(record, key);
    if (reached == nullptr)
      return;
    reached->record = record;
    const std::int64_t junction = record.at_junction_eid;
    if (Element* met = other_queue.find(record))
      junction_joins_.emplace_back(forward ? reached : met, forward ? met : reached);
    for (int k = 0; k < 2; ++k)
      if (start_junctions[k] == junction)
        junction_joins_.emplace_back(forward ? reached : other_starts[k],
                                     forward ? other_starts[k] : reached);
  };
  if (span.compact) {
    const double from_cost = from.cost;
    const double from_key = element->key;
    Search_record record;
    record.turn_anchor_eid = View::null_eid;
    record.hierarchy_level = span.level;
    record.predecessor = element;
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      const Expansion_cache::Compact_relaxation& relaxation = expansions.compact(k);
      // A state ending inside its edge goes nowhere: a stop on that edge
      // is reached through its own start state at the junction before.
      if (relaxation.junction_eid == View::null_eid)
        continue;
      record.at_junction_eid = relaxation.junction_eid;
      record.edge_eid = relaxation.edge_eid;
      // Summed as the edge states' compact relaxations sum.
      record.cost = from_cost + 0.0 + relaxation.edge_cost + 0.0;
      reach(record, from_key + 0.0 + relaxation.edge_cost + 0.0);
    }
  } else {
    for (std::size_t k = span.first; k < span.first + span.count; ++k) {
      if (!expansions.goes_on_alike(span, k))
        return Junction_run::refused;
      const Expansion_cache::Relaxation relaxation = expansions.relaxation(span, k);
      if (relaxation.junction_eid == View::null_eid)
        continue;
      Search_record record;
      double key = 0.0;
      relaxation.reach(element, record, key);
      largest_junction_key_ = std::max(largest_junction_key_, relaxation.junction_key);
      reach(record, key);
    }
  }
  // Joining may read the forward cache's relaxations from the view, which
  // may drop the lists just read: after them.
  for (const auto& [forward_state, backward_state] : junction_joins_)
    if (!join_junction_(forward_state, backward_state))
      return Junction_run::refused;
  junction_joins_.clear();
  return Junction_run::done;
}

bool Shortest_path_search::join_junction_(Element* forward, Element* backward)
{
  Expansion_cache& expansions = *expansions_[index_(Direction::forward)];
  Expansion_cache::Span span;
  if (!expansions.held(forward->record, INT_MAX, span))
    span = expansions.expansion(view_, forward->record, INT_MAX);
  // The forward state goes on by the backward state's edge, unless that
  // is the way back it may not take; a backward stop on the junction
  // itself ends the path there.
  const std::int64_t edge = backward->record.edge_eid;
  bool goes_on = edge == View::null_eid;
  for (std::size_t k = span.first; k < span.first + span.count; ++k) {
    if (!expansions.goes_on_alike(span, k))
      return false;
    goes_on = goes_on || expansions.relaxation(span, k).edge_eid == edge;
  }
  if (!goes_on)
    return true;
  // Both halves count the junction: once is taken off, as join_ does.
  const std::int64_t junction = forward->record.at_junction_eid;
  const double junction_cost = view_.get_junction_cost(junction, impedance_);
  const double factor = view_.check_traversable_junction(junction);
  const double total = forward->key + backward->key - junction_cost * factor;
  if (best_key_ > total) {
    best_key_ = total;
    best_cost_ = forward->record.cost + backward->record.cost - junction_cost;
    meeting_[index_(Direction::forward)] = forward;
    // A backward half that is only the other stop's junction adds nothing
    // to the path: the forward half reaches the stop, as offer_meeting_
    // has it.
    meeting_[index_(Direction::backward)] = edge == View::null_eid ? nullptr : backward;
  }
  return true;
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
