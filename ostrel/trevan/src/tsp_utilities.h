// What the stop-order solver knows about its stops: which matrix side
// each stop uses, the costs between stops at their current or at named
// sides, and the analysis that finds stops which can only begin or only
// end a route, builds start tours, and reports the pairs of stops that
// nothing connects.
//
// A stop that may be reached on either side of the vehicle without
// turning round owns two consecutive matrix indexes (its left-of-vehicle
// side first); every other stop owns one.
#pragma once

#include "matrix.h"

#include "trevan/route_settings.h"

#include <cfloat>
#include <cstdint>
#include <set>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

struct Tsp_index {
  Tsp_index() = default;
  Tsp_index(std::int32_t index, Curb_approach curb)
      : curb_approach(curb), first_index(index),
        second_index(curb == Curb_approach::no_uturn ? index + 1 : index), current_index(index)
  {
  }

  bool two_sided() const { return curb_approach == Curb_approach::no_uturn; }
  // The side not in use; the same index for a one-sided stop.
  std::int32_t other_index() const { return uses_first ? second_index : first_index; }
  void flip()
  {
    uses_first = !uses_first;
    current_index = uses_first ? first_index : second_index;
  }

  bool uses_first = true;
  Curb_approach curb_approach = Curb_approach::either_side;
  std::int32_t first_index = 0;
  std::int32_t second_index = 0;
  std::int32_t current_index = 0;
};

inline bool traversable(double cost)
{
  return cost < DBL_MAX;
}

class Tsp_cost_evaluator {
public:
  Tsp_cost_evaluator(const Matrix<double>& matrix, const std::vector<Tsp_index>& indexes)
      : matrix_(matrix), indexes_(indexes)
  {
  }

  // Between the sides a and b use now, each toggled to its other side
  // when asked.
  double get_stateful_matrix_value(int a, bool toggle_a, int b, bool toggle_b) const
  {
    return matrix_.get_value(side_(a, toggle_a), side_(b, toggle_b));
  }
  double get_stateful_matrix_value(int a, int b) const
  {
    return matrix_.get_value(at_(a).current_index, at_(b).current_index);
  }
  // Between named sides, whatever the stops use now.
  double get_stateless_matrix_value(int a, int b, bool second_a, bool second_b) const
  {
    const Tsp_index& x = at_(a);
    const Tsp_index& y = at_(b);
    return matrix_.get_value(second_a ? x.second_index : x.first_index,
                             second_b ? y.second_index : y.first_index);
  }
  bool is_stateful_traversable(int a, bool toggle_a, int b, bool toggle_b) const
  {
    return traversable(get_stateful_matrix_value(a, toggle_a, b, toggle_b));
  }
  bool is_stateless_traversable(int a, int b, bool second_a, bool second_b) const
  {
    return traversable(get_stateless_matrix_value(a, b, second_a, second_b));
  }

  int stop_count() const { return static_cast<int>(indexes_.size()); }
  const std::vector<Tsp_index>& indexes() const { return indexes_; }

private:
  const Tsp_index& at_(int stop) const { return indexes_[static_cast<std::size_t>(stop)]; }
  std::int32_t side_(int stop, bool toggle) const
  {
    return toggle ? at_(stop).other_index() : at_(stop).current_index;
  }

  const Matrix<double>& matrix_;
  const std::vector<Tsp_index>& indexes_;
};

namespace Tsp_analyzer {

// A next (or previous) stop with the sides used on the way; stop -1 when
// none can be reached.
struct Candidate {
  int stop = -1;
  bool from_toggle = false;
  bool to_toggle = false;
};
struct Side_reach {
  bool first = false;
  bool second = false;
};
// A stretch of tour with the side toggle of each of its stops.
struct Chain {
  std::vector<int> stops;
  std::vector<bool> toggles;
};

Side_reach has_from_reachable(const Tsp_cost_evaluator& evaluator, int a);
Side_reach has_to_reachable(const Tsp_cost_evaluator& evaluator, int a);
Candidate get_forward_candidate(const Tsp_cost_evaluator& evaluator, int a, bool both_sides,
                                bool toggle_a);
Candidate get_backward_candidate(const Tsp_cost_evaluator& evaluator, int a, bool both_sides,
                                 bool toggle_a);
// The other stops from which the candidate's stop is reached at its
// to-side, or which it reaches from its from-side.
std::set<int> get_to_accessibility(const Tsp_cost_evaluator& evaluator, const Candidate& c);
std::set<int> get_from_accessibility(const Tsp_cost_evaluator& evaluator, const Candidate& c);
std::vector<bool> generate_tabu(const Tsp_cost_evaluator& evaluator, const std::vector<int>& stops);
bool is_reverse(const std::vector<int>& a, const std::vector<int>& b);

// Greedy tours from a first stop; the one-sided form throws the
// no-solution failure when it runs into a dead end.
std::vector<int> nearest_neighbor_tour(const Tsp_cost_evaluator& evaluator, int first,
                                       bool preserve_last);
// Sides are chosen as the tour grows; flips marks the stops whose side
// is to be toggled, success is false when the tour stayed incomplete.
std::vector<int> curb_aware_nearest_neighbor(const Tsp_cost_evaluator& evaluator, int first,
                                             bool preserve_last, bool& success,
                                             std::vector<bool>& flips,
                                             const std::vector<bool>& tabu);

// A start tour built round the stops that can only begin or only end a
// route, or empty when there are none. Pins the side of every stop that
// only one of its sides can be entered and left by.
std::vector<int> analyze_matrix(const Tsp_cost_evaluator& evaluator,
                                std::vector<Tsp_index>& indexes, bool preserve_first,
                                bool preserve_last);

// The no-solution failure naming every ordered pair of stops (a stop
// with itself included) some side combination of which has no path.
[[noreturn]] void throw_non_traversable_stops(const Tsp_cost_evaluator& evaluator);

} // namespace Tsp_analyzer

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
