// The stop-order solver; see tsp_solver.h.
#include "tsp_solver.h"

#include "trevan/trevan_exception.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

// 0! to 15!, indexed by the number itself.
constexpr std::array<std::uint64_t, 16> factorial = {
    1ull,         1ull,          2ull,           6ull,
    24ull,        120ull,        720ull,         5040ull,
    40320ull,     362880ull,     3628800ull,     39916800ull,
    479001600ull, 6227020800ull, 87178291200ull, 1307674368000ull};

// The numbers are places in the move lists built below: 0 to 2 swap, reverse and transpose, 3 to 5
// are their no-U-turn forms, and 6 to 8 flip sides only. A changed order of the push_back calls
// needs changed rotas. The last rota fits only the longer list from setup_time_windows.
const std::vector<int> access_plain = {1, 0, 2, 0};
const std::vector<int> access_no_uturn = {1, 0, 2, 3, 4, 0, 5, 3};
const std::vector<int> access_fixed_sequence = {7, 6, 8, 6};

std::size_t at_(int p)
{
  return static_cast<std::size_t>(p);
}

// Sides counted in input order; a stop reached without a U-turn has two.
std::vector<Tsp_index> side_indexes_(const Route_settings& settings)
{
  std::vector<Tsp_index> indexes;
  std::int32_t next = 0;
  for (const Stop& stop : settings.m_stops) {
    // Sides are numbered through: for a no_uturn stop, a stop with another approach and again a
    // no_uturn stop, the first sides are 0, 2 and 3, and the matrix needs five rows.
    indexes.emplace_back(next, stop.m_curb_approach);
    next += stop.m_curb_approach == Curb_approach::no_uturn ? 2 : 1;
  }
  return indexes;
}

// Runs inside the initializer list to stop a bad matrix before any cost is read. It hands back a
// reference to its argument, which may be a temporary, so the result has to be copied in the same
// expression. A matrix larger than needed passes.
const std::vector<Tsp_index>& checked_(const Matrix<double>& matrix,
                                       const std::vector<Tsp_index>& indexes)
{
  const int sides = indexes.empty() ? 0 : indexes.back().second_index + 1;
  if (matrix.get_row_count() != matrix.get_column_count())
    throw std::invalid_argument("Tsp_solver: the cost matrix is not square");
  if (matrix.get_column_count() < sides)
    throw std::invalid_argument("Tsp_solver: the cost matrix has fewer rows than stop sides");
  return indexes;
}

// Stops through the two-opt and side passes once no change beats the
// cost by more than rounding noise, so that two reorderings of equal cost
// cannot undo each other for ever.
bool improves_(double candidate, double current)
{
  return candidate < current - 1e-12 * std::fabs(current);
}

template <class Move>
std::unique_ptr<Tsp_move> make_(const Tsp_cost_evaluator& e, bool f, bool l)
{
  return std::make_unique<Move>(e, f, l);
}

} // namespace

Tsp_solver::Tsp_solver(const Matrix<double>& matrix, const Route_cancel& cancel,
                       const Route_settings& settings)
    : matrix_(matrix), cancel_(cancel), current_indexes_(checked_(matrix, side_indexes_(settings))),
      evaluator_(matrix_, current_indexes_), preserve_first_(settings.m_preserve_first_stop),
      preserve_last_(settings.m_preserve_last_stop), temperature_(DBL_MAX), best_cost_(DBL_MAX),
      current_cost_(DBL_MAX), number_of_stops_(static_cast<std::int32_t>(settings.m_stops.size()))
{
  const bool f = preserve_first_;
  const bool l = preserve_last_;
  two_opt_ = make_<Invert_move>(evaluator_, f, l);
  std::vector<std::unique_ptr<Tsp_move>> moves;
  moves.push_back(make_<Swap_move>(evaluator_, f, l));
  moves.push_back(make_<Invert_move>(evaluator_, f, l));
  moves.push_back(make_<Transpose_move>(evaluator_, f, l));
  moves.push_back(make_<Nouturn_swap_move>(evaluator_, f, l));
  moves.push_back(make_<Nouturn_invert_move>(evaluator_, f, l));
  moves.push_back(make_<Nouturn_transpose_move>(evaluator_, f, l));
  // The no-U-turn moves join the rota only if some stop has two sides.
  move_list_ =
      make_move_list_(std::move(moves), has_two_sided_stops_() ? access_no_uturn : access_plain);
}

bool Tsp_solver::has_two_sided_stops_() const
{
  return std::any_of(current_indexes_.begin(), current_indexes_.end(),
                     [](const Tsp_index& index) { return index.two_sided(); });
}

std::unique_ptr<Tsp_move_list>
Tsp_solver::make_move_list_(std::vector<std::unique_ptr<Tsp_move>> moves, std::vector<int> access)
{
  return std::make_unique<Tsp_sequential_move_list>(random_, std::move(moves), std::move(access));
}

// Replaces the moves from the constructor with wrapped ones that price the whole schedule. From
// here on a non-null time_window_cost_ tells the other methods that windows apply, so this has to
// run before solving.
void Tsp_solver::setup_time_windows(const Time_window_info& info, bool fixed_sequence)
{
  const int n = number_of_stops_;
  // With two stops and one end kept, or three and both kept, only one order is possible. The
  // random range would then hold fewer than two positions; treating the order as fixed leaves the
  // sides open to change.
  if ((n == 2 && (preserve_first_ || preserve_last_)) ||
      (n == 3 && preserve_first_ && preserve_last_))
    fixed_sequence = true;

  const bool f = preserve_first_;
  const bool l = preserve_last_;
  const auto wrap = [&info](std::unique_ptr<Tsp_move> move) {
    return std::make_unique<Time_window_move>(std::move(move), info);
  };
  two_opt_ = wrap(make_<Invert_move>(evaluator_, f, l));
  time_window_cost_ = wrap(make_<None_move>(evaluator_, f, l));
  std::vector<std::unique_ptr<Tsp_move>> moves;
  moves.push_back(wrap(make_<Swap_move>(evaluator_, f, l)));
  moves.push_back(wrap(make_<Invert_move>(evaluator_, f, l)));
  moves.push_back(wrap(make_<Transpose_move>(evaluator_, f, l)));
  moves.push_back(wrap(make_<Nouturn_swap_move>(evaluator_, f, l)));
  moves.push_back(wrap(make_<Nouturn_invert_move>(evaluator_, f, l)));
  moves.push_back(wrap(make_<Nouturn_transpose_move>(evaluator_, f, l)));
  moves.push_back(wrap(std::make_unique<Nouturn_static_move>(evaluator_, f, l, false)));
  moves.push_back(wrap(std::make_unique<Nouturn_static_move>(evaluator_, f, l, true)));
  moves.push_back(wrap(std::make_unique<Nouturn_static_move>(evaluator_, f, l, true)));

  fixed_sequence_ = fixed_sequence;
  std::vector<int> access;
  if (fixed_sequence_) {
    // The order cannot change any more, so the kept ends need no protection. Clearing both flags
    // lets the random positions cover the end stops too, whose sides may still flip.
    preserve_first_ = preserve_last_ = false;
    // An inner None_move prices the unchanged sequence, so the two-opt pass finds no improvement
    // and leaves the order alone.
    two_opt_ = wrap(make_<None_move>(evaluator_, f, l));
    access = access_fixed_sequence;
  } else {
    access = has_two_sided_stops_() ? access_no_uturn : access_plain;
  }
  move_list_ = make_move_list_(std::move(moves), std::move(access));
}

Tsp_sequence Tsp_solver::sequence_stops()
{
  // The exact solver keeps one least cost per set of stops, last stop and side. With time windows
  // the cost also depends on when a stop is reached, which such an entry cannot hold, so annealing
  // is used whatever the number of stops.
  if (number_of_stops_ > max_exact_stops || time_window_cost_ != nullptr)
    return simulated_annealing_sequence();
  // The exact solver's tables are laid out for at most 15 stops.
  assert(number_of_stops_ <= max_exact_stops);
  return held_karp_sequence();
}

// The order returned is dropped; the sides remain in best_indexes_ for get_best_curb_approaches.
void Tsp_solver::find_best_curb_approaches()
{
  simulated_annealing_sequence();
}

// The result is in input order, not in visiting order. A two-sided stop reports left for its first
// side and right for its second, others the approach they hold.
std::vector<Curb_approach> Tsp_solver::get_best_curb_approaches() const
{
  std::vector<Curb_approach> approaches;
  for (const Tsp_index& index : best_indexes_)
    approaches.push_back(index.two_sided() ? (index.uses_first ? Curb_approach::left_of_vehicle
                                                               : Curb_approach::right_of_vehicle)
                                           : index.curb_approach);
  return approaches;
}

// Prices the best sequence once more, because the schedule data belong to whichever sequence was
// priced last. A solve has to come first: an empty sequence has no first stop to read.
std::optional<double> Tsp_solver::get_output_start_time()
{
  if (time_window_cost_ == nullptr)
    return std::nullopt;
  time_window_cost_->test_move(best_sequence_, -1.0, -1, -1);
  return time_window_cost_->start_time();
}

// Gives the plain lateness, while the cost counts it twice.
double Tsp_solver::get_violation()
{
  if (time_window_cost_ == nullptr)
    return 0.0;
  time_window_cost_->test_move(best_sequence_, -1.0, -1, -1);
  return time_window_cost_->lateness();
}

// Adds the links of the open path at the sides currently set, without a way back to the start.
// Fewer than two stops cost 0 when no windows are set.
double Tsp_solver::compute_cost(const Tsp_sequence& sequence)
{
  if (time_window_cost_ != nullptr)
    return time_window_cost_->test_move(sequence, -1.0, -1, -1);
  double cost = 0.0;
  for (std::size_t p = 0; p + 1 < sequence.size(); ++p)
    cost += evaluator_.get_stateful_matrix_value(sequence[p], sequence[p + 1]);
  return cost;
}

std::uint64_t Tsp_solver::combination(int n, int k)
{
  if (n < 0 || n > max_exact_stops)
    throw std::out_of_range("Tsp_solver::combination: more stops than the exact solver takes");
  // Zero for an impossible choice is relied on by subset_to_combinatorial_index, which asks for
  // cases such as two out of one.
  if (k < 0 || k > n)
    return 0;
  return factorial[at_(n)] / (factorial[at_(n - k)] * factorial[at_(k)]);
}

// Appends the sets as bit masks in rising order, without clearing out. For n = 4 and k = 2 these
// are 0011, 0101, 0110, 1001, 1010 and 1100; with a kept first stop only masks containing bit 0
// remain.
void Tsp_solver::generate_integer_subsets(int n, int k, std::vector<std::uint32_t>& out) const
{
  std::uint32_t v = (std::uint32_t{1} << k) - 1u;
  const std::uint64_t count = combination(n, k);
  for (std::uint64_t c = 0; c < count; ++c) {
    if (!preserve_first_ || (v & 1u))
      out.push_back(v);
    // The step below divides by the lowest set bit, which an empty set lacks.
    if (v == 0)
      break;
    // The next larger integer with as many bits set.
    const std::uint32_t t = (v | (v - 1u)) + 1u;
    // From 0110, t is 1000. The division gives 4, halving and subtracting 1 leaves 0001, and the
    // result is 1001.
    v = t | ((((t & (~t + 1u)) / (v & (~v + 1u))) >> 1) - 1u);
  }
}

// Sums, for the r-th set bit at place i, the number of ways to choose r from i. Among masks with
// two bits, 011, 101 and 110 get 0, 1 and 2, the order in which generate_integer_subsets lists
// them.
std::uint64_t Tsp_solver::subset_to_combinatorial_index(std::uint32_t subset, int bits)
{
  std::uint64_t index = 0;
  int r = 0;
  for (int i = 0; i < bits; ++i)
    if (subset & (std::uint32_t{1} << i))
      index += combination(i, ++r);
  return index;
}

// Fills, for each set of stops, last stop and side, the least cost of a path through that set
// ending there, then walks the predecessors back from the full set.
Tsp_sequence Tsp_solver::held_karp_sequence()
{
  const int n = number_of_stops_;
  // Every entry lives at subset * 32 + last stop * 2 + side: a 16th stop
  // would overrun the stride.
  if (n < 1 || n > max_exact_stops)
    throw std::logic_error("Tsp_solver::held_karp_sequence: stop count outside 1 to 15");

  const std::size_t size = std::size_t{1} << (n + 5);
  // The zeros are the starting values: a path of one stop costs nothing on either side. The loop
  // therefore begins with sets of two.
  std::vector<double> cost(size, 0.0);
  std::vector<std::uint8_t> previous(size, 0);
  const auto entry = [](std::uint32_t set, int j, int side) {
    return static_cast<std::size_t>(set) * 32u + static_cast<std::size_t>(j) * 2u +
           static_cast<std::size_t>(side);
  };

  std::vector<std::uint32_t> subsets;
  // Sets grow by size because each entry is built from the set without its last stop, which has to
  // be finished by then.
  for (int size_of_set = 2; size_of_set <= n; ++size_of_set) {
    subsets.clear();
    generate_integer_subsets(n, size_of_set, subsets);
    // Keeps stop 0 at the front: in a set of two or more it can no longer be the last stop, so
    // only the set holding it alone can begin a path.
    if (preserve_first_)
      for (const std::uint32_t set : subsets)
        cost[entry(set, 0, 0)] = cost[entry(set, 0, 1)] = DBL_MAX;
    for (const std::uint32_t set : subsets) {
      for (int j = preserve_first_ ? 1 : 0; j < n; ++j) {
        if (!(set & (1u << j)))
          continue;
        const std::uint32_t rest = set & ~(1u << j);
        for (int s = 0; s < 2; ++s) {
          double least = DBL_MAX;
          std::uint8_t from = 0;
          for (int k = 0; k < n; ++k) {
            if (!(rest & (1u << k)))
              continue;
            const double c0 = cost[entry(rest, k, 0)] +
                              evaluator_.get_stateless_matrix_value(k, j, false, s == 1);
            const double c1 =
                cost[entry(rest, k, 1)] + evaluator_.get_stateless_matrix_value(k, j, true, s == 1);
            const double c = std::min(c0, c1);
            if (c < least) {
              least = c;
              // Stop and side share one byte: stop 5 on its second side is stored as 11. On equal
              // costs the second side wins.
              from = static_cast<std::uint8_t>(k * 2 + (c0 < c1 ? 0 : 1));
            }
          }
          cost[entry(set, j, s)] = least;
          previous[entry(set, j, s)] = from;
        }
      }
    }
  }

  const std::uint32_t all = (n == 32) ? ~0u : ((1u << n) - 1u);
  double best = DBL_MAX;
  int last = -1;
  int side = 0;
  const auto close = [&](int j) {
    const double c0 = cost[entry(all, j, 0)];
    const double c1 = cost[entry(all, j, 1)];
    best = std::min(c0, c1);
    last = j;
    side = c0 < c1 ? 0 : 1;
  };
  // A kept last stop allows a single end. Otherwise the strict comparison gives a tie to the lower
  // stop number.
  if (preserve_last_) {
    close(n - 1);
  } else {
    for (int j = 0; j < n; ++j)
      if (std::min(cost[entry(all, j, 0)], cost[entry(all, j, 1)]) < best)
        close(j);
  }
  best_cost_ = best;
  // Written as a negation so that a cost that is not a number is caught too. The walk back relies
  // on this call not returning, as last may still be -1.
  if (!(best < DBL_MAX))
    Tsp_analyzer::throw_non_traversable_stops(evaluator_);

  Tsp_sequence order;
  std::vector<Curb_approach> sides;
  std::uint32_t set = all;
  for (int step = 0; step < n; ++step) {
    order.push_back(last);
    sides.push_back(side == 0 ? Curb_approach::left_of_vehicle : Curb_approach::right_of_vehicle);
    // The predecessor has to be read before the stop leaves the set, since the entry is filed
    // under the set that still contains it.
    const std::uint8_t p = previous[entry(set, last, side)];
    set &= ~(1u << last);
    last = p / 2;
    side = p % 2;
  }
  std::reverse(order.begin(), order.end());
  std::reverse(sides.begin(), sides.end());
  best_sequence_ = order;

  best_indexes_ = current_indexes_;
  for (std::size_t p = 0; p < order.size(); ++p) {
    Tsp_index& index = best_indexes_[at_(order[p])];
    if (index.curb_approach == Curb_approach::no_uturn)
      index = Tsp_index(0, sides[p]);
  }
  return best_sequence_;
}

// Takes the tour from analyze_matrix if it yields one, otherwise a nearest-neighbour tour from
// stop 0 or a random stop. The draw uses the range set by simulated_annealing_sequence, which
// leaves out a kept last stop.
Tsp_sequence Tsp_solver::construct_starting_solution_()
{
  if (!fixed_sequence_) {
    const std::vector<int> tour =
        Tsp_analyzer::analyze_matrix(evaluator_, current_indexes_, preserve_first_, preserve_last_);
    if (!tour.empty())
      return Tsp_sequence(tour.begin(), tour.end());
  }
  const int first = (preserve_first_ || fixed_sequence_) ? 0 : random_.next_int();
  if (!has_two_sided_stops_()) {
    const std::vector<int> tour =
        Tsp_analyzer::nearest_neighbor_tour(evaluator_, first, preserve_last_);
    return Tsp_sequence(tour.begin(), tour.end());
  }
  bool success = false;
  std::vector<bool> flips;
  const std::vector<bool> no_tabu(at_(number_of_stops_), false);
  const std::vector<int> tour = Tsp_analyzer::curb_aware_nearest_neighbor(
      evaluator_, first, preserve_last_, success, flips, no_tabu);
  if (!success)
    Tsp_analyzer::throw_non_traversable_stops(evaluator_);
  // The tour is good for these sides only, and compute_cost prices the current ones, so the flips
  // have to be applied before the caller does.
  for (int s = 0; s < number_of_stops_; ++s)
    if (flips[at_(s)])
      current_indexes_[at_(s)].flip();
  return Tsp_sequence(tour.begin(), tour.end());
}

Tsp_sequence Tsp_solver::simulated_annealing_sequence()
{
  const int n = number_of_stops_;
  // Limits drawn positions to the stops that may move. Must precede the starting solution, which
  // may draw from it.
  random_.min = preserve_first_ ? 1 : 0;
  random_.max = preserve_last_ ? n - 2 : n - 1;

  current_sequence_ = construct_starting_solution_();
  current_cost_ = compute_cost(current_sequence_);
  if (!(current_cost_ < DBL_MAX))
    Tsp_analyzer::throw_non_traversable_stops(evaluator_);
  best_cost_ = current_cost_;
  best_sequence_ = current_sequence_;
  best_indexes_ = current_indexes_;

  // Starts at one and a half times the average cost per stop: cost 1000 over 10 stops gives 150,
  // and about 1600 rounds of 200 moves until 0.05. A cost of n / 30 or less skips the loop.
  temperature_ = 1.5 / n * current_cost_;
  // The moves draw two different positions: with fewer than two movable
  // positions there is nothing to anneal.
  const bool movable = random_.max > random_.min;
  while (movable && temperature_ > 0.05) {
    // Checked once per temperature, so up to 20 * n further moves may run after a cancel request.
    if (cancel_.is_set())
      throw Trevan_exception(Exception_value::task_canceled, {});
    for (int step = 0; step < 20 * n; ++step) {
      const double candidate = move_list_->next_move(current_sequence_, current_cost_);
      if (candidate < current_cost_) {
        current_cost_ = candidate;
        move_list_->make_move(current_sequence_, current_indexes_);
        if (candidate < best_cost_) {
          best_cost_ = candidate;
          best_sequence_ = current_sequence_;
          best_indexes_ = current_indexes_;
        }
      } else if (candidate < DBL_MAX &&
                 std::exp(-(candidate - current_cost_) / temperature_) > random_.next_real()) {
        current_cost_ = candidate;
        move_list_->make_move(current_sequence_, current_indexes_);
      }
    }
    temperature_ *= 0.995;
  }

  // The sides have to be restored before the cost is computed, as compute_cost reads the current
  // ones. Computing it afresh also sheds the rounding error gathered over many small updates.
  current_indexes_ = best_indexes_;
  best_cost_ = compute_cost(best_sequence_);
  post_process_two_opt_();
  post_process_curb_approach_();
  return best_sequence_;
}

// Tries to reverse each stretch between the kept ends, takes an improvement at once and goes on
// from the changed order. Passes repeat until one brings no change.
void Tsp_solver::post_process_two_opt_()
{
  const int n = number_of_stops_;
  current_sequence_ = best_sequence_;
  current_cost_ = best_cost_;
  const int end = preserve_last_ ? n - 1 : n;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = preserve_first_ ? 1 : 0; i + 1 < end; ++i) {
      for (int j = i + 1; j < end; ++j) {
        const double c = two_opt_->test_move(current_sequence_, current_cost_, i, j);
        if (!improves_(c, current_cost_))
          continue;
        two_opt_->make_move(current_sequence_, current_indexes_, i, j);
        current_cost_ = c;
        best_sequence_ = current_sequence_;
        best_indexes_ = current_indexes_;
        changed = true;
      }
    }
  }
  best_cost_ = compute_cost(best_sequence_);
}

// Tries the other side of each two-sided stop with the order unchanged. Kept ends are included,
// because being kept fixes their position, not their side.
void Tsp_solver::post_process_curb_approach_()
{
  const int n = number_of_stops_;
  current_sequence_ = best_sequence_;
  current_indexes_ = best_indexes_;
  current_cost_ = best_cost_;
  const Tsp_sequence& s = current_sequence_;
  for (bool changed = true; changed;) {
    changed = false;
    for (int p = 0; p < n; ++p) {
      const int a = s[at_(p)];
      Tsp_index& index = current_indexes_[at_(a)];
      if (!index.two_sided())
        continue;
      double c = current_cost_;
      if (time_window_cost_ != nullptr) {
        // The schedule is priced at the sides currently set, so the stop is turned for the trial
        // and turned back. That way the flip on acceptance is the only lasting one.
        index.flip();
        c = time_window_cost_->test_move(s, -1.0, -1, -1);
        index.flip();
      } else {
        // Without windows only the links into and out of the stop depend on its side, so the new
        // price replaces the old for those two alone; an end stop has just one.
        if (p > 0)
          c += evaluator_.get_stateful_matrix_value(s[at_(p - 1)], false, a, true) -
               evaluator_.get_stateful_matrix_value(s[at_(p - 1)], a);
        if (p < n - 1)
          c += evaluator_.get_stateful_matrix_value(a, true, s[at_(p + 1)], false) -
               evaluator_.get_stateful_matrix_value(a, s[at_(p + 1)]);
      }
      if (!improves_(c, current_cost_))
        continue;
      index.flip();
      current_cost_ = c;
      best_sequence_ = current_sequence_;
      best_indexes_ = current_indexes_;
      changed = true;
    }
  }
  best_cost_ = compute_cost(best_sequence_);
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
