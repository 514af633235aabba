// The solver's moves and their rota; see tsp_moves.h.
//
// Pricing subtracts each link a move breaks and adds each link it makes,
// in a fixed order, so a move's price and the recomputed cost of the
// sequence after it agree for finite costs.
#include "tsp_moves.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

std::size_t at_(int p)
{
  return static_cast<std::size_t>(p);
}

// Goes from position to stop to side: the sequence holds stop numbers, and indexes is ordered by
// stop number. Which stop is flipped therefore depends on whether the sequence has been reordered
// yet.
void flip_(const Tsp_sequence& sequence, std::vector<Tsp_index>& indexes, int p)
{
  indexes[at_(sequence[at_(p)])].flip();
}

// Positions after a swap of i and j.
int swapped_source_(int q, int i, int j)
{
  return q == i ? j : (q == j ? i : q);
}
// After reversing i .. j.
int inverted_source_(int q, int i, int j)
{
  return (i <= q && q <= j) ? i + j - q : q;
}
// After carrying i .. j behind j + 1 .. d.
int transposed_source_(int q, int i, int j, int d)
{
  const int e = d - j;
  if (q < i || q > d)
    return q;
  return q < i + e ? q + j - i + 1 : q - e;
}
// Tests positions after the move, where the stretch fills i + (d - j) to d, so 4 to 5 for i = 1, j
// = 2, d = 5. With j at or beyond d the move does nothing, hence the first condition.
bool in_carried_stretch_(int q, int i, int j, int d)
{
  return j < d && i + (d - j) <= q && q <= d;
}

// Makes the stop at j + 1 the one at i, keeping the order inside both parts. Needs i <= j < d with
// d inside the sequence, since the end of the rotated range is exclusive.
void transpose_(Tsp_sequence& sequence, int i, int j, int d)
{
  std::rotate(sequence.begin() + i, sequence.begin() + j + 1, sequence.begin() + d + 1);
}

} // namespace

// The identity map, for moves that leave the order alone. At k = 0 source_previous is -1, so a
// caller may read it only from k = 1 on; this holds for the overrides too.
Tsp_position_map Tsp_move::swizzle_index(int k, int, int, int) const
{
  return {false, false, k, k - 1};
}

int Tsp_move::get_start_time_index(int, int, int) const
{
  return 0;
}

// Swaps ------------------------------------------------------------------

double Swap_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  // Two stops with others between them break two inner links, neighbours only one. With i = 1, j =
  // 3 and five stops, 0-1, 1-2, 2-3 and 3-4 become 0-3, 3-2, 2-1 and 1-4. Neighbours need their
  // own case because i + 1 is then j itself, and the general formula would price links from a stop
  // to itself.
  const int n = static_cast<int>(s.size());
  if (j - i > 1) {
    cost += -m_(s, i, i + 1) + m_(s, j, i + 1);
    cost += -m_(s, j - 1, j) + m_(s, j - 1, i);
  } else {
    cost += -m_(s, i, j) + m_(s, j, i);
  }
  // The sequence is an open path, so a stop at either end has no outer link to replace.
  if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j);
  if (j < n - 1)
    cost += -m_(s, j, j + 1) + m_(s, i, j + 1);
  return cost;
}

void Swap_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>&, int i, int j) const
{
  std::swap(s[at_(i)], s[at_(j)]);
}

Tsp_position_map Swap_move::swizzle_index(int k, int i, int j, int) const
{
  return {false, false, swapped_source_(k, i, j), swapped_source_(k - 1, i, j)};
}

// With i = 0 the stop from j comes first; since i < j, no other swap changes the first stop.
int Swap_move::get_start_time_index(int i, int j, int) const
{
  return i == 0 ? j : 0;
}

// Same links as the plain swap, but priced with both swapped stops on their other side; the toggle
// flags mark the ends of a link that flip.
double Nouturn_swap_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  const int n = static_cast<int>(s.size());
  if (j - i > 1) {
    cost += -m_(s, i, i + 1) + m_(s, j, i + 1, true, false);
    cost += -m_(s, j - 1, j) + m_(s, j - 1, i, false, true);
  } else {
    cost += -m_(s, i, j) + m_(s, j, i, true, true);
  }
  // The solver draws i from 1 when the first stop is kept, so position 0 cannot be drawn. Its side
  // is turned along with a swap at position 1 instead, which is why both ends of the link are
  // toggled. The last stop is treated alike at j = n - 2.
  if (preserve_first_ && i == 1)
    cost += -m_(s, 0, 1) + m_(s, 0, j, true, true);
  else if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j, false, true);
  if (preserve_last_ && j == n - 2)
    cost += -m_(s, j, n - 1) + m_(s, i, n - 1, true, true);
  else if (j < n - 1)
    cost += -m_(s, j, j + 1) + m_(s, i, j + 1, true, false);
  return cost;
}

void Nouturn_swap_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>& indexes, int i,
                                  int j) const
{
  // These conditions must match those in test_move exactly, or the cost the solver carries forward
  // would no longer be that of the sequence it holds.
  const int n = static_cast<int>(s.size());
  if (preserve_first_ && i == 1)
    flip_(s, indexes, 0);
  if (preserve_last_ && j == n - 2)
    flip_(s, indexes, n - 1);
  flip_(s, indexes, i);
  flip_(s, indexes, j);
  std::swap(s[at_(i)], s[at_(j)]);
}

// Here k is a position after the move and flip_previous speaks of k - 1. The turned first stop
// shows up only as flip_previous at k = 1, which suffices because sides are read per link,
// starting from the one between positions 0 and 1.
Tsp_position_map Nouturn_swap_move::swizzle_index(int k, int i, int j, int n) const
{
  Tsp_position_map map = Swap_move::swizzle_index(k, i, j, n);
  map.flip_k = k == i || k == j || (preserve_last_ && k == n - 1 && j == n - 2);
  map.flip_previous = k == i + 1 || k == j + 1 || (preserve_first_ && k == i && i == 1);
  return map;
}

// Reversals --------------------------------------------------------------

double Invert_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  const int n = static_cast<int>(s.size());
  if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j);
  if (j < n - 1)
    cost += -m_(s, j, j + 1) + m_(s, i, j + 1);
  for (int p = i; p < j; ++p)
    cost += -m_(s, p, p + 1) + m_(s, p + 1, p);
  return cost;
}

void Invert_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>&, int i, int j) const
{
  std::reverse(s.begin() + i, s.begin() + j + 1);
}

Tsp_position_map Invert_move::swizzle_index(int k, int i, int j, int) const
{
  return {false, false, inverted_source_(k, i, j), inverted_source_(k - 1, i, j)};
}

int Invert_move::get_start_time_index(int i, int j, int) const
{
  return i == 0 ? j : 0;
}

// Each stop of the stretch changes side, so its inner links are toggled at both ends. The kept
// first or last stop turns as well when the stretch touches it, as in the no-U-turn swap.
double Nouturn_invert_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  const int n = static_cast<int>(s.size());
  if (preserve_first_ && i == 1)
    cost += -m_(s, 0, 1) + m_(s, 0, j, true, true);
  else if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j, false, true);
  if (preserve_last_ && j == n - 2)
    cost += -m_(s, j, n - 1) + m_(s, i, n - 1, true, true);
  else if (j < n - 1)
    cost += -m_(s, j, j + 1) + m_(s, i, j + 1, true, false);
  for (int p = i; p < j; ++p)
    cost += -m_(s, p, p + 1) + m_(s, p + 1, p, true, true);
  return cost;
}

void Nouturn_invert_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>& indexes, int i,
                                    int j) const
{
  const int n = static_cast<int>(s.size());
  if (preserve_first_ && i == 1)
    flip_(s, indexes, 0);
  if (preserve_last_ && j == n - 2)
    flip_(s, indexes, n - 1);
  // The same stops occupy i to j before and after the reversal, so the range test in swizzle_index
  // holds for positions after the move as well.
  for (int p = i; p <= j; ++p)
    flip_(s, indexes, p);
  std::reverse(s.begin() + i, s.begin() + j + 1);
}

Tsp_position_map Nouturn_invert_move::swizzle_index(int k, int i, int j, int n) const
{
  Tsp_position_map map = Invert_move::swizzle_index(k, i, j, n);
  map.flip_k = (i <= k && k <= j) || (preserve_last_ && k == n - 1 && j == n - 2);
  map.flip_previous = (i <= k - 1 && k - 1 <= j) || (preserve_first_ && k == i && i == 1);
  return map;
}

// Carrying a stretch to the end ------------------------------------------

double Transpose_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  const int d = last_movable_(static_cast<int>(s.size()));
  // Nothing stands behind the stretch that could move forward. The cost comes back unchanged, and
  // make_move and swizzle_index test the same condition so that they agree with it.
  if (j >= d)
    return cost;
  cost += -m_(s, j, j + 1) + m_(s, d, i);
  // Position d + 1 exists only when the last stop is kept; otherwise d is the end of the path.
  if (preserve_last_)
    cost += -m_(s, d, d + 1) + m_(s, j, d + 1);
  if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j + 1);
  return cost;
}

void Transpose_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>&, int i, int j) const
{
  const int d = last_movable_(static_cast<int>(s.size()));
  if (j < d)
    transpose_(s, i, j, d);
}

Tsp_position_map Transpose_move::swizzle_index(int k, int i, int j, int n) const
{
  const int d = last_movable_(n);
  if (j >= d)
    return Tsp_move::swizzle_index(k, i, j, n);
  return {false, false, transposed_source_(k, i, j, d), transposed_source_(k - 1, i, j, d)};
}

int Transpose_move::get_start_time_index(int i, int j, int n) const
{
  return (i == 0 && j < last_movable_(n)) ? j + 1 : 0;
}

// Only the carried stretch changes side. The stops that move forward and the kept ends stay as
// they are, unlike in the no-U-turn swap and reversal.
double Nouturn_transpose_move::test_move(const Tsp_sequence& s, double cost, int i, int j)
{
  const int d = last_movable_(static_cast<int>(s.size()));
  if (j >= d)
    return cost;
  cost += -m_(s, j, j + 1) + m_(s, d, i, false, true);
  if (i > 0)
    cost += -m_(s, i - 1, i) + m_(s, i - 1, j + 1);
  if (preserve_last_)
    cost += -m_(s, d, d + 1) + m_(s, j, d + 1, true, false);
  for (int p = i; p < j; ++p)
    cost += -m_(s, p, p + 1) + m_(s, p, p + 1, true, true);
  return cost;
}

void Nouturn_transpose_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>& indexes, int i,
                                       int j) const
{
  const int d = last_movable_(static_cast<int>(s.size()));
  if (j >= d)
    return;
  // The flips have to come before the rotation: afterwards positions i to j no longer hold just
  // the stops that were carried.
  for (int p = i; p <= j; ++p)
    flip_(s, indexes, p);
  transpose_(s, i, j, d);
}

Tsp_position_map Nouturn_transpose_move::swizzle_index(int k, int i, int j, int n) const
{
  Tsp_position_map map = Transpose_move::swizzle_index(k, i, j, n);
  const int d = last_movable_(n);
  map.flip_k = in_carried_stretch_(k, i, j, d);
  map.flip_previous = in_carried_stretch_(k - 1, i, j, d);
  return map;
}

// Side flips only --------------------------------------------------------

void Nouturn_static_move::make_move(Tsp_sequence& s, std::vector<Tsp_index>& indexes, int i,
                                    int j) const
{
  for (int p = i; p <= j; ++p)
    if (flipped_(p, i, j))
      flip_(s, indexes, p);
}

Tsp_position_map Nouturn_static_move::swizzle_index(int k, int i, int j, int) const
{
  return {flipped_(k, i, j), flipped_(k - 1, i, j), k, k - 1};
}

// Schedules --------------------------------------------------------------

Time_window_move::Time_window_move(std::unique_ptr<Tsp_move> inner, const Time_window_info& info)
    : Tsp_move(inner->evaluator(), inner->preserve_first(), inner->preserve_last()),
      inner_(std::move(inner)), start_times_(info.m_start_times),
      window_starts_(info.m_window_starts), window_ends_(info.m_window_ends),
      service_times_(info.m_service_times)
{
}

// Ignores the cost passed in, since a shifted arrival can change every later stop, and walks the
// whole order after the move through the inner move's position map. Sequence and sides stay
// untouched. lateness_ and start_time_ are overwritten with each call, so they must be read before
// the next one.
double Time_window_move::test_move(const Tsp_sequence& s, double, int i, int j)
{
  const int n = static_cast<int>(s.size());
  const auto A = [this](int stop) { return window_starts_[at_(stop)]; };
  const auto B = [this](int stop) { return window_ends_[at_(stop)]; };
  const auto V = [this](int stop) { return service_times_[at_(stop)]; };

  const Tsp_position_map head = inner_->swizzle_index(0, i, j, n);
  const int first = s[at_(head.source_k)];
  const int last = s[at_(inner_->swizzle_index(n - 1, i, j, n).source_k)];
  // The stops at positions q - 1 and q after the move, and the travel
  // between them at the sides the move leaves them on.
  struct Link {
    int from;
    int to;
    double travel;
  };
  const auto link = [&](int q) {
    const Tsp_position_map map = inner_->swizzle_index(q, i, j, n);
    const int p = s[at_(map.source_previous)];
    const int c = s[at_(map.source_k)];
    return Link{p, c, evaluator_.get_stateful_matrix_value(p, map.flip_previous, c, map.flip_k)};
  };

  double lateness = 0.0;
  double start = 0.0;
  double cost = 0.0;
  if (!start_times_.empty()) {
    // Start times are held per stop, so the one of the stop that will be first applies. From start
    // 0, no service at the first stop and 35 of travel, a window of 0 to 30 gives lateness 5; with
    // 5 of service there the cost is 35 + 5 + 2 * 5 = 50.
    start = start_times_[at_(s[at_(inner_->get_start_time_index(i, j, n))])];
    double t = std::max(start, A(first));
    for (int q = 1; q < n; ++q) {
      const Link l = link(q);
      const double arrival = t + V(l.from) + l.travel;
      t = std::max(arrival, A(l.to));
      lateness += std::max(0.0, t - B(l.to));
    }
    cost = t + V(last) - start + 2.0 * lateness;
  } else {
    double t = A(first);
    // Slack is how much later the route could still start without making a stop so far late; shift
    // is the delay already used. With a first window of 0 to 30, service 5, travel 10 and a next
    // window of 40 to 60, arrival at 15 would mean waiting 25. The start moves to 25 and slack
    // falls to 5.
    double slack = B(first) - A(first);
    double shift = 0.0;
    for (int q = 1; q < n; ++q) {
      const Link l = link(q);
      // Waiting that slack could not absorb is served here: t may still lie before the window of
      // the stop being left.
      t = std::max(t, A(l.from));
      double arrival = t + V(l.from) + l.travel;
      if (arrival < A(l.to)) {
        // Starting later by w removes w of the waiting here without
        // making any earlier stop late.
        const double w = std::min(A(l.to) - arrival, slack);
        arrival += w;
        slack -= w;
        shift += w;
        t = arrival;
        slack = std::min(slack, B(l.to) - t);
      } else {
        t = arrival;
        // A late stop uses up the slack, because starting later still would add to its lateness.
        if (arrival > B(l.to)) {
          lateness += arrival - B(l.to);
          slack = 0.0;
        } else {
          slack = std::min(slack, B(l.to) - arrival);
        }
      }
    }
    const double end = std::max(A(last), t) + V(last);
    start = A(first) + shift;
    cost = end - start + 2.0 * lateness;
  }
  lateness_ = lateness;
  start_time_ = start;
  return cost;
}

// Rota -------------------------------------------------------------------

std::int32_t Tsp_random::next_int()
{
  // Worked out in 64 bits, since the count of values can reach 2 to the 32nd.
  const std::uint64_t range =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min)) +
      1u;
  if (range == (std::uint64_t{1} << 32))
    return static_cast<std::int32_t>(static_cast<std::int64_t>(engine()) + min);
  const std::uint64_t scale = std::uint64_t{4294967295u} / range;
  const std::uint64_t limit = range * scale;
  std::uint64_t x = engine();
  while (x >= limit)
    x = engine();
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x / scale) + min);
}

double Tsp_random::next_real()
{
  // The first draw gives the low half, the second the high half. Separate statements fix that
  // order, which operands of a single expression would not.
  const double x1 = static_cast<double>(engine());
  const double x2 = static_cast<double>(engine());
  const double u = (x1 + x2 * 4294967296.0) * 0x1p-64;
  // Rounding can carry the sum to 1; the draw stays below it.
  return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// The rota advances with each call, whether or not the move is accepted later. The move and its
// positions are remembered, so make_move must get the same sequence that was priced here.
double Tsp_sequential_move_list::next_move(const Tsp_sequence& sequence, double cost)
{
  move_ = access_[next_];
  next_ = (next_ + 1) % access_.size();
  const int a = random_.next_int();
  int b = random_.next_int();
  // Ends only if the random range holds at least two positions; the solver checks that before it
  // anneals.
  while (b == a)
    b = random_.next_int();
  i_ = std::min(a, b);
  j_ = std::max(a, b);
  return moves_[at_(move_)]->test_move(sequence, cost, i_, j_);
}

void Tsp_sequential_move_list::make_move(Tsp_sequence& sequence, std::vector<Tsp_index>& indexes)
{
  moves_[at_(move_)]->make_move(sequence, indexes, i_, j_);
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
