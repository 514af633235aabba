// The barrier step of a solve: the barriers are located on a plain view
// of the network and become the restricted elements and cost adjustments
// the solve's own view applies. With the road hierarchy, the junctions
// around each barrier are lifted so that the hierarchical search may use
// every road class there and find its way round the barrier.
#include "route_task_barriers.h"

#include "network_locator.h"

#include <climits>
#include <deque>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

using Cost_type = View::Cost_adjustment_type;

// The attribute's index when it is a cost attribute, else -1.
std::int32_t cost_attribute(const Definition& definition, const std::string& name)
{
  // An unknown name and an attribute of another type both give -1, so the callers need a single
  // test and report both alike.
  const std::int32_t index = definition.find_attribute(name);
  if (index < 0 || definition.get_attributes()[static_cast<std::size_t>(index)].type !=
                       Definition::Attribute_type::cost)
    return -1;
  return index;
}

void add_condition(Conditions& conditions, Solve_code code, std::vector<std::int32_t>&& indexes)
{
  if (!indexes.empty())
    conditions.push_back({code, std::move(indexes)});
}

void add_edge_ends(const View& view, std::int64_t edge,
                   std::unordered_set<std::int64_t>& barrier_junctions)
{
  // Both ends are taken whichever way the edge runs, and the set drops junctions shared by
  // neighbouring edges.
  const auto ends = view.get_from_to_junctions(edge);
  barrier_junctions.insert(ends.first);
  barrier_junctions.insert(ends.second);
}

// Which direction of an edge the barrier's curb approach leaves open.
bool is_excluded(Curb_approach approach, bool right_side, View::Edge_direction direction)
{
  // For right_of_vehicle and a barrier on the right side, the along direction gives false and is
  // blocked, while the opposite direction gives true and is left open. A barrier on the left side,
  // or left_of_vehicle, swaps the two. With any other approach both directions are blocked.
  const bool along = direction == View::Edge_direction::along;
  if (approach == Curb_approach::right_of_vehicle)
    return along ? !right_side : right_side;
  if (approach == Curb_approach::left_of_vehicle)
    return along ? right_side : !right_side;
  return false;
}

} // namespace

// Turns each located point barrier into entries on edge positions or on one junction. The barriers
// must have been located first, since the status and network location are read here. Output is
// appended, so earlier entries in the lists are kept.
void populate_point_barriers_info_(const View& view, const std::vector<Point_barrier>& points,
                                   View::Network_barriers& barriers,
                                   View::Network_cost_adjustments& adjustments,
                                   std::unordered_set<std::int64_t>* barrier_junctions,
                                   Conditions& errors)
{
  const Definition& definition = view.get_network()->get_definition();
  const auto& sources = definition.get_sources();
  std::vector<std::int32_t> unlocated, bad_attribute;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point_barrier& barrier = points[i];
    const auto index = static_cast<std::int32_t>(i);
    // An unlocated barrier is reported and skipped before its location is read.
    if (barrier.m_location_status == Location_status::not_located) {
      unlocated.push_back(index);
      continue;
    }
    const Network_location& location = barrier.m_network_location;
    const auto source = static_cast<std::size_t>(location.source_index);
    bool bad = false;
    // Each added cost in name order, or the restriction itself.
    const auto apply = [&](const auto& restrict, const auto& add) {
      // Type 0 restricts the element, and every other type adds costs. The two callbacks let the
      // edge and junction branches below share this choice and differ only in the list they write
      // to.
      if (barrier.m_barrier_type == 0) {
        restrict();
        return;
      }
      // A bad attribute name does not stop the others: with one known and one unknown name, the
      // known cost is still added and the barrier is reported.
      for (const auto& cost : barrier.m_added_costs) {
        const std::int32_t attribute = cost_attribute(definition, cost.first);
        if (attribute < 0)
          bad = true;
        else
          add(View::Cost_adjustment{attribute, Cost_type::add_cost, cost.second});
      }
    };
    if (source < sources.size() && sources[source].element_type == Definition::Element_type::edge) {
      // A source object can yield several edge positions, so each one is tested against the curb
      // approach and given its own entry.
      const auto positions = view.get_edges_for_source_object(
          View::Source_object_position{{location.source_index, location.object_id},
                                       location.position},
          false);
      for (const View::Edge_position& position : positions) {
        // The ends are gathered before the curb test, so the junctions around a barrier are lifted
        // even for a direction the barrier leaves open.
        if (barrier_junctions)
          add_edge_ends(view, position.eid, *barrier_junctions);
        if (is_excluded(barrier.m_curb_approach, location.right_side,
                        view.get_edge_direction(position.eid)))
          continue;
        apply([&] { barriers.edge_positions.push_back(position); },
              [&](const View::Cost_adjustment& adjustment) {
                adjustments.edge_positions.emplace_back(position, adjustment);
              });
      }
    } else {
      // Any source that is not an edge source is handled as a junction, where neither the position
      // along the object nor the curb approach plays a part.
      const std::int64_t junction =
          view.get_junction_for_source_object({location.source_index, location.object_id});
      if (barrier_junctions)
        barrier_junctions->insert(junction);
      apply([&] { barriers.junction_eids.push_back(junction); },
            [&](const View::Cost_adjustment& adjustment) {
              adjustments.junction_adjustments.emplace_back(junction, adjustment);
            });
    }
    // The flag gathers failures over all edges and costs, so a barrier is listed once however many
    // of its names are bad.
    if (bad)
      bad_attribute.push_back(index);
  }
  add_condition(errors, Solve_code::point_barrier_unlocated, std::move(unlocated));
  add_condition(errors, Solve_code::invalid_point_barrier_added_cost_attribute,
                std::move(bad_attribute));
}

// Line and polygon barriers carry the same fields, so one body serves both and the caller supplies
// the codes that tell them apart. Covered elements must have been found beforehand, since they are
// only read here.
template <typename Barrier>
void populate_complex_barriers_info_(const View& view, const std::vector<Barrier>& areas,
                                     View::Network_barriers& barriers,
                                     View::Network_cost_adjustments& adjustments,
                                     std::unordered_set<std::int64_t>* barrier_junctions,
                                     Conditions& errors, Solve_code error_code,
                                     Conditions& warnings, Solve_code warning_code)
{
  const Definition& definition = view.get_network()->get_definition();
  std::vector<std::int32_t> bad_attribute, covers_nothing;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const Barrier& barrier = areas[i];
    const auto index = static_cast<std::int32_t>(i);
    // Collects the junctions at and around the covered elements. It does nothing without a set, so
    // the branches below can call it unconditionally.
    const auto gather = [&] {
      if (!barrier_junctions)
        return;
      barrier_junctions->insert(barrier.m_covered_junctions.begin(),
                                barrier.m_covered_junctions.end());
      for (const std::int32_t edge : barrier.m_covered_edges)
        add_edge_ends(view, edge, *barrier_junctions);
      // Only the edge of a range counts here: both its ends are taken even if the barrier covers a
      // small part of it.
      for (const Edge_range& range : barrier.m_covered_edge_ranges)
        add_edge_ends(view, range.eid, *barrier_junctions);
    };
    if (barrier.m_barrier_type == 0) {
      // Restricted elements are appended, as all barriers of the solve share these lists. The same
      // element may appear more than once when barriers overlap.
      barriers.junction_eids.insert(barriers.junction_eids.end(),
                                    barrier.m_covered_junctions.begin(),
                                    barrier.m_covered_junctions.end());
      barriers.edge_eids.insert(barriers.edge_eids.end(), barrier.m_covered_edges.begin(),
                                barrier.m_covered_edges.end());
      barriers.edge_ranges.insert(barriers.edge_ranges.end(), barrier.m_covered_edge_ranges.begin(),
                                  barrier.m_covered_edge_ranges.end());
      gather();
    } else {
      // Gathering waits for the first usable scale factor and happens once. A barrier whose names
      // are all unknown, or that has no factors, changes no costs and therefore lifts no
      // junctions.
      bool bad = false, gathered = false;
      for (const auto& scale : barrier.m_scale_factors) {
        const std::int32_t attribute = cost_attribute(definition, scale.first);
        if (attribute < 0) {
          bad = true;
          continue;
        }
        const View::Cost_adjustment adjustment{attribute, Cost_type::scale_cost, scale.second};
        // Each usable factor is applied to every covered element: two factors over three edges
        // give six edge adjustments.
        for (const std::int32_t junction : barrier.m_covered_junctions)
          adjustments.junction_adjustments.emplace_back(junction, adjustment);
        for (const std::int32_t edge : barrier.m_covered_edges)
          adjustments.edge_adjustments.emplace_back(edge, adjustment);
        for (const Edge_range& range : barrier.m_covered_edge_ranges)
          adjustments.edge_ranges.emplace_back(range, adjustment);
        if (!gathered)
          gather();
        gathered = true;
      }
      if (bad)
        bad_attribute.push_back(index);
    }
    // This is tested for both barrier types and apart from the attribute names, so one barrier can
    // cause an error and this warning together.
    if (barrier.m_covered_junctions.empty() && barrier.m_covered_edges.empty() &&
        barrier.m_covered_edge_ranges.empty())
      covers_nothing.push_back(index);
  }
  add_condition(errors, error_code, std::move(bad_attribute));
  add_condition(warnings, warning_code, std::move(covers_nothing));
}

// The template's body is in this source file and the header only declares it, so other files can
// link only to the types instantiated here. A further barrier type needs its own line.
template void populate_complex_barriers_info_<Line_barrier>(
    const View&, const std::vector<Line_barrier>&, View::Network_barriers&,
    View::Network_cost_adjustments&, std::unordered_set<std::int64_t>*, Conditions&, Solve_code,
    Conditions&, Solve_code);
template void populate_complex_barriers_info_<Polygon_barrier>(
    const View&, const std::vector<Polygon_barrier>&, View::Network_barriers&,
    View::Network_cost_adjustments&, std::unordered_set<std::int64_t>*, Conditions&, Solve_code,
    Conditions&, Solve_code);

// Runs a separate breadth-first search from each barrier junction and unites what they reach. The
// earlier content of lifted_junctions is discarded.
void perform_barrier_detour_search_(const View& view,
                                    const std::unordered_set<std::int64_t>& barrier_junctions,
                                    std::unordered_set<std::int64_t>& lifted_junctions)
{
  // Levels count from 0, so junctions are expanded on levels 0 to 14, which reaches 15 steps from
  // the start.
  constexpr int last_level = 14;
  constexpr int enough = 99;
  lifted_junctions.clear();
  std::vector<View::Adjacency> adjacencies;
  for (const std::int64_t start : barrier_junctions) {
    // The visited set belongs to one start. If it were shared, a search beginning near an earlier
    // one would find its surroundings already taken and end too soon.
    std::unordered_set<std::int64_t> visited{start};
    std::deque<std::int64_t> queue{start};
    int level = 0, found = 0;
    while (!queue.empty()) {
      // One level: the junctions queued when it starts.
      for (std::size_t count = queue.size(); count > 0; --count) {
        // The limits are tested before each junction is expanded, not for each neighbour. With 98
        // found and five new neighbours, the count goes to 103 before the search stops. Clearing
        // the queue is what ends the outer loop as well, since the break leaves only the inner
        // one.
        if (level > last_level || found > enough) {
          queue.clear();
          break;
        }
        const std::int64_t x = queue.front();
        queue.pop_front();
        view.query_traversable_adjacencies(x, View::null_eid, View::null_eid, true, INT_MAX,
                                           adjacencies);
        for (const View::Adjacency& adjacency : adjacencies) {
          // The null test comes first so that the null id does not enter the visited set, which is
          // later copied whole into the result. Marking a junction when it is queued, not when it
          // is expanded, keeps it from being queued twice.
          if (adjacency.junction_eid == View::null_eid ||
              !visited.insert(adjacency.junction_eid).second)
            continue;
          queue.push_back(adjacency.junction_eid);
          ++found;
        }
      }
      ++level;
    }
    // The visited set includes the start, so each barrier junction is lifted too, even one without
    // neighbours. The start is not part of the found count.
    lifted_junctions.insert(visited.begin(), visited.end());
  }
}

// Locates the barriers, turns them into restrictions and cost adjustments, then lifts junctions if
// the hierarchy is in use. The order matters: the populate steps read what locating stored in the
// settings' barriers, and the detour search needs the junctions that they gather.
void initialize_barriers_(const std::shared_ptr<Geodatabase::Transportation_network>& network,
                          Route_settings& settings, View::Network_barriers& barriers,
                          View::Network_cost_adjustments& adjustments,
                          std::unordered_set<std::int64_t>& lifted_junctions, Conditions& errors,
                          Conditions& warnings)
{
  const View view(network, 3);
  using Element_type = View::Element_type;
  // A network without junctions, edges and turns ends the solve here, before anything is located.
  // The exception carries the errors collected so far, so they are not lost.
  if (view.get_element_count(Element_type::junction) == 0 &&
      view.get_element_count(Element_type::edge) == 0 &&
      view.get_element_count(Element_type::turn) == 0)
    throw Trevan_exception(Exception_value::invalid_network, errors);

  Network_locator locator(
      view, settings.m_impedance_attribute_name, settings.m_restriction_attribute_names,
      settings.m_input_spatial_reference, settings.m_output_spatial_reference, settings.m_heading,
      settings.m_heading_tolerance, settings.m_advance_factor_1, settings.m_advance_factor_2);
  // The settings' own barrier lists are handed to the locator and read again below, which is why
  // settings is not const.
  if (!settings.m_point_barriers.empty())
    locator.locate_point_barriers(settings.m_point_barriers, settings.m_relocate_barriers);
  if (!settings.m_line_barriers.empty())
    locator.locate_line_barriers(settings.m_line_barriers, settings.m_relocate_barriers);
  if (!settings.m_polygon_barriers.empty())
    locator.locate_polygon_barriers(settings.m_polygon_barriers, settings.m_relocate_barriers);

  std::unordered_set<std::int64_t> barrier_junctions(10);
  barrier_junctions.max_load_factor(1.0f);
  // A null pointer tells the populate steps to gather no junctions, which saves the work when no
  // hierarchical search will follow.
  std::unordered_set<std::int64_t>* gathered =
      settings.m_use_hierarchy ? &barrier_junctions : nullptr;
  populate_point_barriers_info_(view, settings.m_point_barriers, barriers, adjustments, gathered,
                                errors);
  populate_complex_barriers_info_(view, settings.m_line_barriers, barriers, adjustments, gathered,
                                  errors, Solve_code::invalid_line_barrier_scaled_cost_attribute,
                                  warnings, Solve_code::line_barrier_covers_nothing);
  populate_complex_barriers_info_(view, settings.m_polygon_barriers, barriers, adjustments,
                                  gathered, errors,
                                  Solve_code::invalid_polygon_barrier_scaled_cost_attribute,
                                  warnings, Solve_code::polygon_barrier_covers_nothing);
  // On this path lifted_junctions is left as the caller passed it, not cleared.
  if (!settings.m_use_hierarchy)
    return;
  // The hierarchy may be asked for on a network that has no such attribute. That is a warning
  // only: the barriers stay in force, and the detour search is skipped.
  bool has_hierarchy = false;
  for (const auto& attribute : network->get_definition().get_attributes())
    has_hierarchy = has_hierarchy || attribute.type == Definition::Attribute_type::hierarchy;
  if (has_hierarchy)
    perform_barrier_detour_search_(view, barrier_junctions, lifted_junctions);
  else
    warnings.push_back({Solve_code::network_has_no_hierarchy_attribute, {}});
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
