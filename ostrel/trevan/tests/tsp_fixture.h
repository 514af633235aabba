// Shared by the stop-order solver tests: settings whose stops carry only
// curb approaches, random side-expanded cost matrices, and the optimum
// found by trying every order and every side choice.
#pragma once

#include "matrix.h"
#include "tsp_utilities.h"

#include "trevan/route_settings.h"

#include "geometry/point.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace tsp_test {

namespace trevan = Wexo_ostrel::Trevan;
namespace details = Wexo_ostrel::Trevan::Details;
using Curb = trevan::Curb_approach;
using Dense = details::Dense_matrix<double>;

inline trevan::Route_settings settings_with(const std::vector<Curb>& curbs,
                                            bool preserve_first = false, bool preserve_last = false)
{
  trevan::Route_settings settings;
  for (const Curb curb : curbs) {
    trevan::Stop stop("stop", std::make_shared<Wexo_ostrel::Geometry::Point>(0.0, 0.0));
    stop.m_curb_approach = curb;
    settings.m_stops.push_back(stop);
  }
  settings.m_preserve_first_stop = preserve_first;
  settings.m_preserve_last_stop = preserve_last;
  return settings;
}

// The matrix indexes of each stop's sides, in input order.
inline std::vector<std::vector<int>> sides_of(const std::vector<Curb>& curbs)
{
  std::vector<std::vector<int>> sides;
  int next = 0;
  for (const Curb curb : curbs) {
    if (curb == Curb::no_uturn) {
      sides.push_back({next, next + 1});
      next += 2;
    } else {
      sides.push_back({next});
      next += 1;
    }
  }
  return sides;
}

inline int side_count(const std::vector<Curb>& curbs)
{
  const auto sides = sides_of(curbs);
  return sides.empty() ? 0 : sides.back().back() + 1;
}

// Costs 1 to 100 between distinct sides; a fraction of the cells (none by
// default) without a path.
inline Dense random_matrix(int sides, std::mt19937& random, double no_path_share = 0.0)
{
  Dense matrix(sides, sides, DBL_MAX);
  std::uniform_real_distribution<double> cost(1.0, 100.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int a = 0; a < sides; ++a)
    for (int b = 0; b < sides; ++b) {
      const double c = cost(random);
      if (unit(random) >= no_path_share)
        matrix.set_value(a, b, c);
    }
  return matrix;
}

struct Tour {
  std::vector<int> order;
  // The matrix index each stop of the order is visited at.
  std::vector<int> sides;
  double cost = DBL_MAX;
};

// The sum of the costs along a tour of matrix indexes; DBL_MAX when a leg
// has no path.
inline double tour_cost(const details::Matrix<double>& matrix, const std::vector<int>& sides)
{
  double cost = 0.0;
  for (std::size_t p = 0; p + 1 < sides.size(); ++p) {
    const double leg = matrix.get_value(sides[p], sides[p + 1]);
    if (!(leg < DBL_MAX))
      return DBL_MAX;
    cost += leg;
  }
  return cost;
}

// Every order (stop 0 first, the last stop last, as preserved) tried;
// for each, the cheapest side choice along it (a chain: the least cost to
// each side of each stop from the sides of the one before).
inline Tour brute_force(const details::Matrix<double>& matrix, const std::vector<Curb>& curbs,
                        bool preserve_first, bool preserve_last)
{
  const auto sides = sides_of(curbs);
  const int n = static_cast<int>(curbs.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  Tour best;
  std::vector<std::array<double, 2>> cost(order.size());
  std::vector<std::array<int, 2>> from(order.size());
  do {
    if ((preserve_first && order.front() != 0) || (preserve_last && order.back() != n - 1))
      continue;
    const auto& s0 = sides[static_cast<std::size_t>(order[0])];
    cost[0] = {0.0, s0.size() == 2 ? 0.0 : DBL_MAX};
    for (std::size_t p = 1; p < order.size(); ++p) {
      const auto& a = sides[static_cast<std::size_t>(order[p - 1])];
      const auto& b = sides[static_cast<std::size_t>(order[p])];
      cost[p] = {DBL_MAX, DBL_MAX};
      for (std::size_t k = 0; k < b.size(); ++k)
        for (std::size_t j = 0; j < a.size(); ++j) {
          const double leg = matrix.get_value(a[j], b[k]);
          if (!(leg < DBL_MAX) || !(cost[p - 1][j] < DBL_MAX))
            continue;
          if (cost[p - 1][j] + leg < cost[p][k]) {
            cost[p][k] = cost[p - 1][j] + leg;
            from[p][k] = static_cast<int>(j);
          }
        }
    }
    const auto& tail = cost.back();
    const int end = tail[1] < tail[0] ? 1 : 0;
    if (!(tail[static_cast<std::size_t>(end)] < best.cost))
      continue;
    best.cost = tail[static_cast<std::size_t>(end)];
    best.order = order;
    best.sides.assign(order.size(), 0);
    for (std::size_t p = order.size(), side = static_cast<std::size_t>(end); p-- > 0;) {
      best.sides[p] = sides[static_cast<std::size_t>(order[p])][side];
      if (p > 0)
        side = static_cast<std::size_t>(from[p][side]);
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

// A random mix of one- and two-sided stops.
inline std::vector<Curb> random_curbs(int n, std::mt19937& random, bool with_no_uturn)
{
  std::vector<Curb> curbs;
  std::bernoulli_distribution two_sided(0.4);
  for (int i = 0; i < n; ++i)
    curbs.push_back(with_no_uturn && two_sided(random) ? Curb::no_uturn : Curb::either_side);
  return curbs;
}

} // namespace tsp_test
