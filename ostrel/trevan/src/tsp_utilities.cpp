// Reachability between stop sides, greedy start tours and the analysis of
// stops that can only begin or only end a route; see tsp_utilities.h.
//
// A route that must begin (or end) at a stop nothing enters (or nothing
// leaves) cannot be found by a tour that starts anywhere: such stops are
// chained with the stops only they lead to (or come from), and the rest
// of the tour is grown greedily between those chains.
#include "tsp_utilities.h"

#include "trevan/trevan_exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {
namespace Tsp_analyzer {

namespace {

// Whether one side of a reaches (outgoing) or is reached by (incoming)
// some other stop on either of that stop's sides.
bool side_connects_(const Tsp_cost_evaluator& evaluator, int a, int b, bool second, bool outgoing)
{
  // Either side of b will do, so one finite cost settles it. A one-sided b has equal indexes and
  // is simply read twice.
  for (const bool other_second : {false, true}) {
    if (outgoing ? evaluator.is_stateless_traversable(a, b, second, other_second)
                 : evaluator.is_stateless_traversable(b, a, other_second, second))
      return true;
  }
  return false;
}

// Works on the named first and second sides, not on the side in use. A one-sided stop therefore
// gets two equal flags, and a lone stop, having no other to connect to, gets two false ones.
Side_reach reach_(const Tsp_cost_evaluator& evaluator, int a, bool outgoing)
{
  Side_reach reach;
  const int n = evaluator.stop_count();
  // Ends early once both sides are known to connect; further stops could not change the result.
  for (int b = 0; b < n && !(reach.first && reach.second); ++b) {
    if (b == a)
      continue;
    reach.first = reach.first || side_connects_(evaluator, a, b, false, outgoing);
    reach.second = reach.second || side_connects_(evaluator, a, b, true, outgoing);
  }
  return reach;
}

// The cheapest finite step between a (at toggle, and at the opposite
// toggle when both sides may be used) and another stop at either side;
// forward steps leave a, backward steps enter it.
Candidate candidate_(const Tsp_cost_evaluator& evaluator, int a, bool both_sides, bool toggle_a,
                     bool forward)
{
  // Stays at stop -1 when no step is finite: least begins at DBL_MAX, the cost that marks a
  // missing path, and the test is strictly less.
  Candidate best;
  double least = DBL_MAX;
  const int n = evaluator.stop_count();
  for (int i = 0; i < n; ++i) {
    if (i == a)
      continue;
    // The given side is tried first and ties do not replace it, so the stop moves to its opposite
    // side only where that is strictly cheaper.
    for (const bool a_side : {toggle_a, !toggle_a}) {
      if (a_side != toggle_a && !both_sides)
        break;
      for (const bool i_side : {false, true}) {
        const double cost = forward ? evaluator.get_stateful_matrix_value(a, a_side, i, i_side)
                                    : evaluator.get_stateful_matrix_value(i, i_side, a, a_side);
        if (cost < least) {
          least = cost;
          // The toggles follow the direction of travel: in a backward step the found stop is the
          // one left, so its side goes into from_toggle and a's side into to_toggle.
          best = forward ? Candidate{i, a_side, i_side} : Candidate{i, i_side, a_side};
        }
      }
    }
  }
  return best;
}

std::set<int> chain_set_(const Chain& chain)
{
  return std::set<int>(chain.stops.begin(), chain.stops.end());
}

// Grows a chain from a problem stop for as long as the next stop can only
// be reached from the chain (forward) or can only lead into it
// (backward); false when the chain ran into a dead end before it held
// every stop.
bool grow_chain_(const Tsp_cost_evaluator& evaluator, int p, bool forward, Chain& chain)
{
  // Chains are kept in travel order in both directions: forward growth appends at the back,
  // backward growth inserts at the front. The assigns below clear whatever an earlier call left in
  // the chain.
  const int n = evaluator.stop_count();
  chain.stops.assign(1, p);
  chain.toggles.assign(1, false);
  bool first_step = true;
  while (static_cast<int>(chain.stops.size()) <= n) {
    const int end = forward ? chain.stops.back() : chain.stops.front();
    const bool end_toggle = forward ? chain.toggles.back() : chain.toggles.front();
    // Just the first step may choose p's side. Later ends were already entered (or left) on a
    // fixed side, and changing it would undo the step before.
    const Candidate c = forward ? get_forward_candidate(evaluator, end, first_step, end_toggle)
                                : get_backward_candidate(evaluator, end, first_step, end_toggle);
    first_step = false;
    if (c.stop < 0)
      return static_cast<int>(chain.stops.size()) == n;
    if (forward) {
      // Stored before the test below, so p keeps the side chosen for its outgoing step even if the
      // chain stops at p alone.
      chain.toggles.back() = c.from_toggle;
      // The candidate joins only if the stops leading to it are exactly those in the chain. With
      // chain {0} and cheapest next stop 2, entered from 0 alone, the chain becomes {0, 2}; if the
      // next candidate 1 can also be entered from 3, growth ends there. A candidate already in the
      // chain ends it too, as its own set leaves it out, so no stop is added twice.
      if (get_to_accessibility(evaluator, c) != chain_set_(chain))
        return true;
      chain.stops.push_back(c.stop);
      chain.toggles.push_back(c.to_toggle);
    } else {
      chain.toggles.front() = c.to_toggle;
      if (get_from_accessibility(evaluator, c) != chain_set_(chain))
        return true;
      chain.stops.insert(chain.stops.begin(), c.stop);
      chain.toggles.insert(chain.toggles.begin(), c.from_toggle);
    }
  }
  return true;
}

// Overwrites the unused index as well as the approach. With indexes 4 and 5, pinning the second
// side leaves 5 in all three fields, so the stop no longer counts as two-sided and a later flip or
// toggle still reads row 5.
void pin_(Tsp_index& index, bool second)
{
  if (second) {
    index.curb_approach = Curb_approach::right_of_vehicle;
    index.uses_first = false;
    index.first_index = index.current_index = index.second_index;
  } else {
    index.curb_approach = Curb_approach::left_of_vehicle;
    index.uses_first = true;
    index.second_index = index.current_index = index.first_index;
  }
}

} // namespace

// Tells which sides of a can be left towards some other stop.
Side_reach has_from_reachable(const Tsp_cost_evaluator& evaluator, int a)
{
  return reach_(evaluator, a, true);
}

// Tells which sides of a can be entered from some other stop.
Side_reach has_to_reachable(const Tsp_cost_evaluator& evaluator, int a)
{
  return reach_(evaluator, a, false);
}

Candidate get_forward_candidate(const Tsp_cost_evaluator& evaluator, int a, bool both_sides,
                                bool toggle_a)
{
  return candidate_(evaluator, a, both_sides, toggle_a, true);
}

Candidate get_backward_candidate(const Tsp_cost_evaluator& evaluator, int a, bool both_sides,
                                 bool toggle_a)
{
  return candidate_(evaluator, a, both_sides, toggle_a, false);
}

// Each other stop counts if either of its sides reaches the candidate, while the candidate is held
// to its to-side. The result leaves out the candidate itself, which grow_chain_ relies on when
// comparing sets.
std::set<int> get_to_accessibility(const Tsp_cost_evaluator& evaluator, const Candidate& c)
{
  std::set<int> from;
  if (c.stop < 0)
    return from;
  for (int b = 0; b < evaluator.stop_count(); ++b)
    if (b != c.stop && (evaluator.is_stateful_traversable(b, false, c.stop, c.to_toggle) ||
                        evaluator.is_stateful_traversable(b, true, c.stop, c.to_toggle)))
      from.insert(b);
  return from;
}

// The mirror case for backward growth: the candidate is held to its from-side and the stops it
// leads to are gathered.
std::set<int> get_from_accessibility(const Tsp_cost_evaluator& evaluator, const Candidate& c)
{
  std::set<int> to;
  if (c.stop < 0)
    return to;
  for (int b = 0; b < evaluator.stop_count(); ++b)
    if (b != c.stop && (evaluator.is_stateful_traversable(c.stop, c.from_toggle, b, false) ||
                        evaluator.is_stateful_traversable(c.stop, c.from_toggle, b, true)))
      to.insert(b);
  return to;
}

std::vector<bool> generate_tabu(const Tsp_cost_evaluator& evaluator, const std::vector<int>& stops)
{
  std::vector<bool> tabu(static_cast<std::size_t>(evaluator.stop_count()), false);
  for (const int stop : stops)
    tabu[static_cast<std::size_t>(stop)] = true;
  return tabu;
}

// Lists of one stop match themselves, so {3} and {3} count as reversed, as do {3, 5} and {5, 3}.
// That is how analyze_matrix recognises one problem stop grown both ways.
bool is_reverse(const std::vector<int>& a, const std::vector<int>& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.rbegin());
}

// Uses the side each stop has now and changes none. There must be at least one stop, and with
// preserve_last and several stops, first must not be the last stop, since that one is placed
// separately.
std::vector<int> nearest_neighbor_tour(const Tsp_cost_evaluator& evaluator, int first,
                                       bool preserve_last)
{
  const int n = evaluator.stop_count();
  std::vector<int> tour(static_cast<std::size_t>(n), -1);
  std::vector<bool> visited(static_cast<std::size_t>(n), false);
  tour[0] = first;
  visited[static_cast<std::size_t>(first)] = true;
  int end = n;
  // The last stop takes the final slot before the search, and marking it visited keeps it out of
  // the middle. With four stops and first 1, the loop fills slots 1 and 2 from stops 0 and 2.
  if (preserve_last && n > 1) {
    tour[static_cast<std::size_t>(n - 1)] = n - 1;
    visited[static_cast<std::size_t>(n - 1)] = true;
    end = n - 1;
  }
  for (int i = 1; i < end; ++i) {
    const int from = tour[static_cast<std::size_t>(i - 1)];
    int next = -1;
    double least = DBL_MAX;
    for (int u = 0; u < n; ++u) {
      if (visited[static_cast<std::size_t>(u)])
        continue;
      const double cost = evaluator.get_stateful_matrix_value(from, u);
      if (cost < least) {
        least = cost;
        next = u;
      }
    }
    if (next < 0)
      throw_non_traversable_stops(evaluator);
    tour[static_cast<std::size_t>(i)] = next;
    visited[static_cast<std::size_t>(next)] = true;
  }
  return tour;
}

std::vector<int> curb_aware_nearest_neighbor(const Tsp_cost_evaluator& evaluator, int first,
                                             bool preserve_last, bool& success,
                                             std::vector<bool>& flips,
                                             const std::vector<bool>& tabu)
{
  const int n = evaluator.stop_count();
  const auto at = [](int stop) { return static_cast<std::size_t>(stop); };
  flips.assign(at(n), false);
  std::vector<bool> visited = tabu;
  visited.resize(at(n), false);
  // An empty tabu list is allowed, and this flag keeps the test below from indexing into it.
  const bool any_tabu = std::find(tabu.begin(), tabu.end(), true) != tabu.end();
  int count = 0;
  // Counts the stops this tour must hold. The first stop counts even when tabu, because the tour
  // continues from the end of a chain: with five stops, tabu {0, 1, 4} and first 1, the count is 3
  // (stops 1, 2 and 3).
  for (int s = 0; s < n; ++s)
    count += (!visited[at(s)] || s == first) ? 1 : 0;
  visited[at(first)] = true;
  // The last stop is held back for the final step only if it belongs to this tour; when tabu, a
  // chain already holds it, and when first, it is already placed.
  const bool reserved = preserve_last && !(any_tabu && tabu[at(n - 1)]) && first != n - 1;
  if (preserve_last)
    visited[at(n - 1)] = true;

  success = true;
  std::vector<int> tour{first};
  for (int i = 1; i < count; ++i) {
    const int g = tour.back();
    const bool g_side = flips[at(g)];
    int best = -1;
    bool best_from = false;
    bool best_to = false;
    double least = DBL_MAX;
    const auto consider = [&](int u) {
      for (const bool from : {g_side, !g_side}) {
        // Only the start may still change sides, as nothing has led into it yet. Every later stop
        // leaves from the side it was entered on.
        if (from != g_side && i != 1)
          break;
        for (const bool to : {false, true}) {
          const double cost = evaluator.get_stateful_matrix_value(g, from, u, to);
          if (cost < least) {
            least = cost;
            best = u;
            best_from = from;
            best_to = to;
          }
        }
      }
    };
    // The final step has a single permitted target, whose side is still chosen by cost.
    if (reserved && i == count - 1)
      consider(n - 1);
    else
      for (int u = 0; u < n; ++u)
        if (!visited[at(u)])
          consider(u);
    // The partial tour is returned with success false, leaving the failure to the caller.
    if (best < 0) {
      success = false;
      break;
    }
    tour.push_back(best);
    visited[at(best)] = true;
    flips[at(g)] = best_from;
    flips[at(best)] = best_to;
  }
  return tour;
}

std::vector<int> analyze_matrix(const Tsp_cost_evaluator& evaluator,
                                std::vector<Tsp_index>& indexes, bool preserve_first,
                                bool preserve_last)
{
  const int n = evaluator.stop_count();
  std::vector<int> problems;
  for (int x = 0; x < n; ++x) {
    // Evaluator and indexes are meant to describe the same stops, as x is used in both. Pinning
    // during this scan does not alter later results if they share storage, since the side given up
    // connects to no other stop.
    const Side_reach from = has_from_reachable(evaluator, x);
    const Side_reach to = has_to_reachable(evaluator, x);
    const bool first_dead = !from.first && !to.first;
    const bool second_connected = from.second || to.second;
    // A one-sided stop is not pinned: its two sides give equal flags, so it either passes or, with
    // no connection, throws below.
    if (second_connected && first_dead)
      pin_(indexes[static_cast<std::size_t>(x)], true);
    else if (!second_connected) {
      if (first_dead)
        throw_non_traversable_stops(evaluator);
      pin_(indexes[static_cast<std::size_t>(x)], false);
    }
    // A stop is a problem when neither side can be both entered and left. One that is entered only
    // on one side and left only on the other counts too.
    if (!(from.first && to.first) && !(from.second && to.second))
      problems.push_back(x);
  }
  if (problems.empty())
    return {};
  // A route has one beginning and one end, so it has room for at most two such stops.
  if (problems.size() > 2)
    throw_non_traversable_stops(evaluator);

  std::vector<Chain> forward;
  std::vector<Chain> backward;
  for (const int p : problems) {
    Chain chain;
    // A forward chain puts p at the start of the route and a backward chain puts it at the end. A
    // preserved first or last stop therefore rules out the direction that would take its place.
    if (!(preserve_first && p != 0) && grow_chain_(evaluator, p, true, chain))
      forward.push_back(chain);
    if (!(preserve_last && p != n - 1) && grow_chain_(evaluator, p, false, chain))
      backward.push_back(chain);
  }
  // One problem stop may sit at either end, but two need a chain for each end.
  if (problems.size() == 1 ? forward.empty() && backward.empty()
                           : forward.empty() || backward.empty())
    throw_non_traversable_stops(evaluator);

  const Chain* f = nullptr;
  const Chain* b = nullptr;
  // A stop that grew both ways must not be used twice. If the lone backward chain mirrors the
  // forward one, only the forward one is kept; otherwise the choice falls on a pair that are not
  // mirrors.
  if (forward.size() == 1 && backward.size() == 1) {
    f = &forward[0];
    if (!is_reverse(backward[0].stops, forward[0].stops))
      b = &backward[0];
  } else if (forward.size() == 2 && backward.size() == 1) {
    f = is_reverse(forward[0].stops, backward[0].stops) ? &forward[1] : &forward[0];
    b = &backward[0];
  } else {
    if (!forward.empty())
      f = &forward[0];
    if (!backward.empty())
      b = (backward.size() > 1 && f != nullptr && is_reverse(backward[0].stops, f->stops))
              ? &backward[1]
              : &backward[0];
  }

  std::vector<int> tabu_stops;
  if (f != nullptr)
    tabu_stops = f->stops;
  if (b != nullptr)
    tabu_stops.insert(tabu_stops.end(), b->stops.begin(), b->stops.end());
  const std::vector<bool> tabu = generate_tabu(evaluator, tabu_stops);
  // The greedy part starts on the forward chain's last stop, joining the two. Without such a chain
  // it starts at the lowest-numbered stop outside the backward chain.
  int start = f != nullptr ? f->stops.back() : -1;
  if (start < 0) {
    const std::vector<bool> in_b = generate_tabu(evaluator, b->stops);
    for (int s = 0; s < n && start < 0; ++s)
      if (!in_b[static_cast<std::size_t>(s)])
        start = s;
    if (start < 0)
      throw_non_traversable_stops(evaluator);
  }
  bool success = false;
  std::vector<bool> flips;
  const std::vector<int> middle =
      curb_aware_nearest_neighbor(evaluator, start, preserve_last, success, flips, tabu);
  if (!success)
    throw_non_traversable_stops(evaluator);

  // The forward chain's last stop is dropped here because the middle begins with it. With six
  // stops and chains {0, 2} and {5}, this gives 0, then 2 with stops 1, 3 and 4 in greedy order,
  // then 5.
  std::vector<int> tour;
  if (f != nullptr)
    tour.assign(f->stops.begin(), f->stops.end() - 1);
  tour.insert(tour.end(), middle.begin(), middle.end());
  for (const Chain* chain : {f, b}) {
    if (chain == nullptr)
      continue;
    for (std::size_t k = 0; k < chain->stops.size(); ++k)
      flips[static_cast<std::size_t>(chain->stops[k])] = chain->toggles[k];
  }
  if (b != nullptr)
    tour.insert(tour.end(), b->stops.begin(), b->stops.end());
  // Toggles are relative to the sides in use while they were computed, so the flips wait until all
  // of them have been read.
  for (int s = 0; s < n; ++s)
    if (flips[static_cast<std::size_t>(s)])
      indexes[static_cast<std::size_t>(s)].flip();
  return tour;
}

// Reads both named sides, so the sides in use do not matter, though a pinned stop shows only the
// side it kept. The throw is unconditional, even if the list of pairs is empty.
void throw_non_traversable_stops(const Tsp_cost_evaluator& evaluator)
{
  std::vector<Solve_condition> conditions;
  const int n = evaluator.stop_count();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      bool all = true;
      for (const bool si : {false, true})
        for (const bool sj : {false, true})
          all = all && evaluator.is_stateless_traversable(i, j, si, sj);
      if (!all)
        conditions.push_back({Solve_code::no_path_found_between_stops, {i, j}});
    }
  throw Trevan_exception(Exception_value::no_solution, conditions);
}

} // namespace Tsp_analyzer
} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
