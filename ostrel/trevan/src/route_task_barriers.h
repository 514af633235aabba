// The parts of the barrier step, each on its own so that it can be
// checked against a real network: point barriers, line and polygon
// barriers, and the search for the junctions around the barriers.
#pragma once

#include "route_task_steps.h"

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

// Conditions 4 and 5 go to the errors. The barrier junctions are gathered
// only when a set is given.
void populate_point_barriers_info_(const View& view, const std::vector<Point_barrier>& points,
                                   View::Network_barriers& barriers,
                                   View::Network_cost_adjustments& adjustments,
                                   std::unordered_set<std::int64_t>* barrier_junctions,
                                   Conditions& errors);

// For Line_barrier and Polygon_barrier.
template <typename Barrier>
void populate_complex_barriers_info_(const View& view, const std::vector<Barrier>& areas,
                                     View::Network_barriers& barriers,
                                     View::Network_cost_adjustments& adjustments,
                                     std::unordered_set<std::int64_t>* barrier_junctions,
                                     Conditions& errors, Solve_code error_code,
                                     Conditions& warnings, Solve_code warning_code);

// The lifted junctions: those within 15 levels of each barrier junction,
// a search ending once it has found more than 99.
void perform_barrier_detour_search_(const View& view,
                                    const std::unordered_set<std::int64_t>& barrier_junctions,
                                    std::unordered_set<std::int64_t>& lifted_junctions);

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
