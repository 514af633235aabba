// The order in which a solve visits its stops and the side of the vehicle
// each stop reached without a U-turn is reached on: the stop-order solver
// over the costs between all stop sides when the best sequence is asked
// for; otherwise the input order, with the sides picked by a dynamic
// programme over consecutive stops or, with time windows, by the solver
// kept to the input order.
//
// A stop reached without a U-turn is priced as two copies, one for each
// side (left of the vehicle first), so that every cost matrix here has a
// row per stop side.
//
// The cost searches of a solve over a view whose relaxations are kept
// start from those the network keeps for the matrix search and leave
// theirs there once they finished (relaxation_store.h).
#include "matrix.h"
#include "od_search.h"
#include "relaxation_store.h"
#include "route_task_steps.h"
#include "tsp_solver.h"

#include "geodatabase/transportation_network.h"

#include <array>
#include <cfloat>
#include <optional>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

OD_search::Search_settings od_search_settings_(const Route_settings& settings, const View& view)
{
  OD_search::Search_settings search;
  search.use_hierarchy = settings.m_use_hierarchy;
  const Definition& definition = view.get_network()->get_definition();
  search.cost_attribute_index = definition.find_attribute(settings.m_impedance_attribute_name);
  if (search.cost_attribute_index >= 0)
    search.time_factor = Definition::convert_units_to_seconds(
        definition.get_attributes()[static_cast<std::size_t>(search.cost_attribute_index)].units);
  return search;
}

// A cost matrix search lent the network's kept relaxations of its
// configuration, where the view keeps them; finished() gives them back.
class Matrix_search {
public:
  Matrix_search(const View& view, const Route_cancel& cancel,
                const OD_search::Search_settings& settings, const Relaxation_configuration* kept)
      : search_(view, cancel)
  {
    if (kept)
      lending_.emplace(Relaxation_store::of(*view.get_network()), *kept, search_,
                       settings.cost_attribute_index);
  }
  OD_search& search() { return search_; }
  // Once every matrix of the step is made: a failed step keeps nothing.
  void finished()
  {
    if (lending_)
      lending_->give_back();
  }

private:
  OD_search search_;
  std::optional<Relaxation_store::Lending<OD_search>> lending_;
};

void append_sides_(const Stop& stop, std::vector<Stop>& out)
{
  if (stop.m_curb_approach != Curb_approach::no_uturn) {
    out.push_back(stop);
    return;
  }
  for (const Curb_approach side :
       {Curb_approach::left_of_vehicle, Curb_approach::right_of_vehicle}) {
    out.push_back(stop);
    out.back().m_curb_approach = out.back().m_solved_curb_approach = side;
  }
}

std::vector<Stop> sides_of_(const Stop& stop)
{
  std::vector<Stop> sides;
  append_sides_(stop, sides);
  return sides;
}

std::vector<Stop> side_expanded_(const std::vector<Stop>& stops)
{
  std::vector<Stop> sides;
  sides.reserve(2 * stops.size());
  for (const Stop& stop : stops)
    append_sides_(stop, sides);
  return sides;
}

// The costs between the sides of two consecutive stops.
Dense_matrix<double> pair_costs_(OD_search& search, const Stop& from, const Stop& to,
                                 const OD_search::Search_settings& settings,
                                 const std::unordered_set<std::int64_t>& lifted_junctions)
{
  const std::vector<Stop> origins = sides_of_(from);
  const std::vector<Stop> destinations = sides_of_(to);
  Dense_matrix<double> costs(static_cast<int>(origins.size()),
                             static_cast<int>(destinations.size()), DBL_MAX);
  search.populate_matrix(origins, destinations, settings, lifted_junctions, costs);
  return costs;
}

void write_solved_curb_approaches_(Route_settings& settings,
                                   const std::vector<Curb_approach>& approaches)
{
  for (std::size_t i = 0; i < settings.m_stops.size() && i < approaches.size(); ++i)
    settings.m_stops[i].m_solved_curb_approach = approaches[i];
}

} // namespace

std::vector<std::int32_t>
get_best_stop_sequence_(Route_settings& settings, const View& view,
                        const std::unordered_set<std::int64_t>& lifted_junctions,
                        const Time_window_info& info, const Route_cancel& cancel,
                        const Relaxation_configuration* kept)
{
  const OD_search::Search_settings search_settings = od_search_settings_(settings, view);
  const std::vector<Stop> sides = side_expanded_(settings.m_stops);
  Matrix_search search(view, cancel, search_settings, kept);
  const int e = static_cast<int>(sides.size());
  Dense_matrix<double> costs(e, e, DBL_MAX);
  search.search().populate_matrix(sides, sides, search_settings, lifted_junctions, costs);
  search.finished();

  Tsp_solver solver(costs, cancel, settings);
  if (info.has_time_windows())
    solver.setup_time_windows(info, false);
  std::vector<std::int32_t> sequence = solver.sequence_stops();
  write_solved_curb_approaches_(settings, solver.get_best_curb_approaches());
  return sequence;
}

void assign_curb_approach_for_stops_(Route_settings& settings, const View& view,
                                     const std::unordered_set<std::int64_t>& lifted_junctions,
                                     const Route_cancel& cancel,
                                     const Relaxation_configuration* kept)
{
  const OD_search::Search_settings search_settings = od_search_settings_(settings, view);
  Matrix_search search(view, cancel, search_settings, kept);
  const std::size_t n = settings.m_stops.size();
  const auto two_sided = [&settings](std::size_t i) {
    return settings.m_stops[i].m_curb_approach == Curb_approach::no_uturn;
  };
  // Per stop and side (0 left of the vehicle, 1 right): the least cost of
  // the stops so far ending there, and the side of the previous stop.
  std::vector<std::array<double, 2>> cost(n, {DBL_MAX, DBL_MAX});
  std::vector<std::array<int, 2>> back(n, {-1, -1});
  cost[0][0] = 0.0;
  if (two_sided(0))
    cost[0][1] = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!two_sided(i - 1) && !two_sided(i)) {
      // Nothing chosen before this stop changes anything after it.
      cost[i][0] = 0.0;
      back[i][0] = 0;
      continue;
    }
    const Dense_matrix<double> m =
        pair_costs_(search.search(), settings.m_stops[i - 1], settings.m_stops[i], search_settings,
                    lifted_junctions);
    bool connected = false;
    for (int j = 0; j < m.get_row_count(); ++j) {
      if (!(cost[i - 1][static_cast<std::size_t>(j)] < DBL_MAX))
        continue;
      for (int k = 0; k < m.get_column_count(); ++k) {
        const double leg = m.get_value(j, k);
        if (!(leg < DBL_MAX))
          continue;
        connected = true;
        const double total = leg + cost[i - 1][static_cast<std::size_t>(j)];
        if (cost[i][static_cast<std::size_t>(k)] > total) {
          cost[i][static_cast<std::size_t>(k)] = total;
          back[i][static_cast<std::size_t>(k)] = j;
        }
      }
    }
    if (!connected)
      report_invalid_path_(settings, static_cast<std::int32_t>(i - 1),
                           static_cast<std::int32_t>(i));
  }

  search.finished();

  int state = cost[n - 1][0] > cost[n - 1][1] ? 1 : 0;
  for (std::size_t i = n; i-- > 0;) {
    Stop& stop = settings.m_stops[i];
    stop.m_solved_curb_approach = two_sided(i) ? (state == 0 ? Curb_approach::left_of_vehicle
                                                             : Curb_approach::right_of_vehicle)
                                               : stop.m_curb_approach;
    state = back[i][static_cast<std::size_t>(state)];
  }
}

void assign_curb_approach_for_stops_with_time_windows_(
    Route_settings& settings, const View& view,
    const std::unordered_set<std::int64_t>& lifted_junctions, const Time_window_info& info,
    const Route_cancel& cancel, const Relaxation_configuration* kept)
{
  const OD_search::Search_settings search_settings = od_search_settings_(settings, view);
  const int e = static_cast<int>(side_expanded_(settings.m_stops).size());
  Sparse_matrix<double> costs(e, e, DBL_MAX);
  Matrix_search search(view, cancel, search_settings, kept);
  int offset = 0;
  for (std::size_t i = 1; i < settings.m_stops.size(); ++i) {
    const Dense_matrix<double> m =
        pair_costs_(search.search(), settings.m_stops[i - 1], settings.m_stops[i], search_settings,
                    lifted_junctions);
    const int origins = m.get_row_count();
    bool connected = false;
    for (int j = 0; j < origins; ++j)
      for (int k = 0; k < m.get_column_count(); ++k)
        if (m.get_value(j, k) < DBL_MAX) {
          connected = true;
          costs.set_value(offset + j, offset + origins + k, m.get_value(j, k));
        }
    if (!connected)
      report_invalid_path_(settings, static_cast<std::int32_t>(i - 1),
                           static_cast<std::int32_t>(i));
    offset += origins;
  }
  search.finished();

  Tsp_solver solver(costs, cancel, settings);
  solver.setup_time_windows(info, true);
  solver.find_best_curb_approaches();
  write_solved_curb_approaches_(settings, solver.get_best_curb_approaches());
}

std::vector<std::int32_t> get_stop_sequence_and_assign_curb_approach_(
    Route_settings& settings, const View& view,
    const std::unordered_set<std::int64_t>& lifted_junctions, const Time_window_info& info,
    const Route_cancel& cancel, const Relaxation_configuration* kept)
{
  if (settings.m_find_best_sequence)
    return get_best_stop_sequence_(settings, view, lifted_junctions, info, cancel, kept);
  std::vector<std::int32_t> sequence;
  for (std::size_t i = 0; i < settings.m_stops.size(); ++i)
    sequence.push_back(static_cast<std::int32_t>(i));
  for (Stop& stop : settings.m_stops) {
    if (stop.m_curb_approach == Curb_approach::no_uturn) {
      if (info.has_time_windows())
        assign_curb_approach_for_stops_with_time_windows_(settings, view, lifted_junctions, info,
                                                          cancel, kept);
      else
        assign_curb_approach_for_stops_(settings, view, lifted_junctions, cancel, kept);
      break;
    }
    stop.m_solved_curb_approach = stop.m_curb_approach;
  }
  return sequence;
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
