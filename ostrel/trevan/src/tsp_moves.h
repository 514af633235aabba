// The local-search moves of the stop-order solver: each prices itself from
// the cost of the sequence before it (a few matrix reads) and applies
// itself to the sequence and the stops' sides. The no-U-turn variants
// also flip the sides of the stops they move; the static ones only flip
// sides. A time-window move wraps any move and prices it by replaying the
// whole schedule, so that waiting and lateness count.
//
// Positions i < j are positions in the sequence; the stops are the
// solver's, numbered in input order.
#pragma once

#include "tsp_utilities.h"

#include "trevan/stop_times.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

using Tsp_sequence = std::vector<std::int32_t>;

// Where the stops standing at positions k and k-1 after a move stood
// before it, and whether the move flips their sides.
struct Tsp_position_map {
  bool flip_k = false;
  bool flip_previous = false;
  int source_k = 0;
  int source_previous = 0;
};

class Tsp_move {
public:
  Tsp_move(const Tsp_cost_evaluator& evaluator, bool preserve_first, bool preserve_last)
      : evaluator_(evaluator), preserve_first_(preserve_first), preserve_last_(preserve_last)
  {
  }
  virtual ~Tsp_move() = default;

  // The cost of the sequence after the move, from its cost before.
  virtual double test_move(const Tsp_sequence& sequence, double cost, int i, int j) = 0;
  virtual void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                         int j) const = 0;
  // n is the length of the sequence.
  virtual Tsp_position_map swizzle_index(int k, int i, int j, int n) const;
  // The position before the move of the stop that is first after it.
  virtual int get_start_time_index(int i, int j, int n) const;

  const Tsp_cost_evaluator& evaluator() const { return evaluator_; }
  bool preserve_first() const { return preserve_first_; }
  bool preserve_last() const { return preserve_last_; }

protected:
  // Between the stops at positions, each at its current side or, toggled,
  // at its other one.
  double m_(const Tsp_sequence& s, int a, int b, bool toggle_a = false, bool toggle_b = false) const
  {
    return evaluator_.get_stateful_matrix_value(s[static_cast<std::size_t>(a)], toggle_a,
                                                s[static_cast<std::size_t>(b)], toggle_b);
  }
  // The last position a stretch may be carried to.
  int last_movable_(int n) const { return preserve_last_ ? n - 2 : n - 1; }

  const Tsp_cost_evaluator& evaluator_;
  bool preserve_first_;
  bool preserve_last_;
};

class None_move final : public Tsp_move {
public:
  using Tsp_move::Tsp_move;
  double test_move(const Tsp_sequence&, double, int, int) override { return 0.0; }
  void make_move(Tsp_sequence&, std::vector<Tsp_index>&, int, int) const override {}
};

class Swap_move : public Tsp_move {
public:
  using Tsp_move::Tsp_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
  int get_start_time_index(int i, int j, int n) const override;
};

class Invert_move : public Tsp_move {
public:
  using Tsp_move::Tsp_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
  int get_start_time_index(int i, int j, int n) const override;
};

class Transpose_move : public Tsp_move {
public:
  using Tsp_move::Tsp_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
  int get_start_time_index(int i, int j, int n) const override;
};

class Nouturn_swap_move final : public Swap_move {
public:
  using Swap_move::Swap_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
};

class Nouturn_invert_move final : public Invert_move {
public:
  using Invert_move::Invert_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
};

class Nouturn_transpose_move final : public Transpose_move {
public:
  using Transpose_move::Transpose_move;
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;
};

// Side flips without reordering, priced only through a time-window move:
// the swap form flips the stops at i and j, the invert and transpose
// forms every stop of i .. j.
class Nouturn_static_move final : public Tsp_move {
public:
  Nouturn_static_move(const Tsp_cost_evaluator& evaluator, bool preserve_first, bool preserve_last,
                      bool whole_stretch)
      : Tsp_move(evaluator, preserve_first, preserve_last), whole_stretch_(whole_stretch)
  {
  }
  double test_move(const Tsp_sequence&, double cost, int, int) override { return cost; }
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override;
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override;

private:
  bool flipped_(int q, int i, int j) const
  {
    return whole_stretch_ ? (i <= q && q <= j) : (q == i || q == j);
  }
  bool whole_stretch_;
};

// Prices the inner move by the schedule of the sequence after it: with a
// route start time, the time from the start to the end of service at the
// last stop; without one, the same from the latest start that removes
// avoidable waiting. Lateness at every stop after the first counts twice.
class Time_window_move final : public Tsp_move {
public:
  Time_window_move(std::unique_ptr<Tsp_move> inner, const Time_window_info& info);

  // i = j = -1 prices the sequence itself (for an inner None_move).
  double test_move(const Tsp_sequence& sequence, double cost, int i, int j) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int i,
                 int j) const override
  {
    inner_->make_move(sequence, indexes, i, j);
  }
  Tsp_position_map swizzle_index(int k, int i, int j, int n) const override
  {
    return inner_->swizzle_index(k, i, j, n);
  }
  int get_start_time_index(int i, int j, int n) const override
  {
    return inner_->get_start_time_index(i, j, n);
  }

  // Of the schedule priced last.
  double lateness() const { return lateness_; }
  std::optional<double> start_time() const { return start_time_; }

private:
  std::unique_ptr<Tsp_move> inner_;
  std::vector<double> start_times_;
  std::vector<double> window_starts_;
  std::vector<double> window_ends_;
  std::vector<double> service_times_;
  double lateness_ = 0.0;
  std::optional<double> start_time_;
};

// The 32-bit engine's draws as the solver makes them, so that an order
// depends only on the seed and not on the standard library at hand.
struct Tsp_random {
  std::mt19937 engine{5489u};
  std::int32_t min = 0;
  std::int32_t max = 2147483647;

  // Uniform over [min, max] by rejection.
  std::int32_t next_int();
  // Uniform in [0, 1) from two engine outputs.
  double next_real();
};

class Tsp_move_list {
public:
  virtual ~Tsp_move_list() = default;
  // The priced cost of a newly chosen move.
  virtual double next_move(const Tsp_sequence& sequence, double cost) = 0;
  // Applies the move chosen last.
  virtual void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes) = 0;
};

// Moves in a fixed rota at random positions.
class Tsp_sequential_move_list final : public Tsp_move_list {
public:
  Tsp_sequential_move_list(Tsp_random& random, std::vector<std::unique_ptr<Tsp_move>> moves,
                           std::vector<int> access)
      : random_(random), moves_(std::move(moves)), access_(std::move(access))
  {
  }
  double next_move(const Tsp_sequence& sequence, double cost) override;
  void make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes) override;

private:
  Tsp_random& random_;
  std::vector<std::unique_ptr<Tsp_move>> moves_;
  std::vector<int> access_;
  std::size_t next_ = 0;
  int move_ = 0;
  int i_ = 0;
  int j_ = 0;
};

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
