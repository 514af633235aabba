// Orders the stops of a route for the least summed cost between
// consecutive stops and picks, for every stop to be reached without a
// U-turn, the side of the vehicle it is reached on; with time windows it
// minimises the route's duration plus twice its lateness instead.
//
// Up to 15 stops without time windows the order is exact (dynamic
// programming over subsets of stops, with two sides per stop); beyond
// that, or with time windows, a simulated annealing over a fixed rota of
// moves, seeded once with a fixed value so that the same input always
// gives the same order, followed by a two-opt pass and a side-flipping
// pass. The solver reads a square matrix of stop sides and never the
// network.
#pragma once

#include "tsp_moves.h"

#include "trevan/route_settings.h"
#include "trevan/stop_times.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

class Tsp_solver {
public:
  // The largest stop count solved exactly: its tables hold 32 entries per
  // subset (16 last stops, two sides each).
  static constexpr int max_exact_stops = 15;

  // The matrix must be square with a row for every stop side (two for a
  // stop reached without a U-turn); std::invalid_argument otherwise.
  Tsp_solver(const Matrix<double>& matrix, const Route_cancel& cancel,
             const Route_settings& settings);

  void setup_time_windows(const Time_window_info& info, bool fixed_sequence);

  // The visiting order (stop indexes in input order).
  Tsp_sequence sequence_stops();
  // In fixed-sequence mode: only the sides change.
  void find_best_curb_approaches();

  Tsp_sequence held_karp_sequence();
  Tsp_sequence simulated_annealing_sequence();

  // Per stop in input order: the side chosen for a stop reached without a
  // U-turn, every other stop's own curb approach.
  std::vector<Curb_approach> get_best_curb_approaches() const;
  double get_best_cost() const { return best_cost_; }
  const Tsp_sequence& get_best_sequence() const { return best_sequence_; }
  // With time windows: the start and the lateness of the best schedule.
  std::optional<double> get_output_start_time();
  double get_violation();
  double compute_cost(const Tsp_sequence& sequence);

  bool fixed_sequence() const { return fixed_sequence_; }
  bool uses_time_windows() const { return time_window_cost_ != nullptr; }
  // The moves' draws, exposed so that tests can replay them.
  Tsp_random& random() { return random_; }

  static std::uint64_t combination(int n, int k);
  void generate_integer_subsets(int n, int k, std::vector<std::uint32_t>& out) const;
  static std::uint64_t subset_to_combinatorial_index(std::uint32_t subset, int bits);

private:
  Tsp_sequence construct_starting_solution_();
  void post_process_two_opt_();
  void post_process_curb_approach_();
  bool has_two_sided_stops_() const;
  std::unique_ptr<Tsp_move_list> make_move_list_(std::vector<std::unique_ptr<Tsp_move>> moves,
                                                 std::vector<int> access);

  const Matrix<double>& matrix_;
  const Route_cancel& cancel_;
  std::vector<Tsp_index> current_indexes_;
  std::vector<Tsp_index> best_indexes_;
  Tsp_cost_evaluator evaluator_;
  Tsp_sequence best_sequence_;
  Tsp_sequence current_sequence_;
  std::unique_ptr<Tsp_move_list> move_list_;
  bool preserve_first_ = false;
  bool preserve_last_ = false;
  bool fixed_sequence_ = false;
  double temperature_;
  double best_cost_;
  double current_cost_;
  std::int32_t number_of_stops_ = 0;
  Tsp_random random_;
  std::unique_ptr<Time_window_move> time_window_cost_;
  std::unique_ptr<Tsp_move> two_opt_;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
