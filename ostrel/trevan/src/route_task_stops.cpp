// The stop step of a solve: the stops are located, and each located stop
// must be reachable in a direction its curb approach allows under the
// restrictions and barriers of the solve's view. A stop that can only be
// reached over a soft restriction is still routed, with a warning.
#include "network_locator.h"
#include "route_task_steps.h"

#include "geometry/spatial_reference.h"

#include "common/exception.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {

namespace {

bool is_undefined(const std::shared_ptr<Geometry::Spatial_reference>& reference)
{
  return !reference || reference->get_ID() == 0;
}

enum class Reach { no, yes, soft };

Reach reach_of(double factor)
{
  if (factor < 0)
    return Reach::no;
  return factor != 1.0 ? Reach::soft : Reach::yes;
}

// Which directions of its edge a stop may be reached in: along the
// digitized direction, against it, or both.
void tested_directions(Curb_approach approach, bool right_side, bool& along, bool& against)
{
  const bool right = approach == Curb_approach::right_of_vehicle;
  const bool left = approach == Curb_approach::left_of_vehicle;
  along = !(right && !right_side) && !(left && right_side);
  against = !(right && right_side) && !(left && !right_side);
}

Reach reach_of_stop(Source_object_lookup& elements, const Stop& stop)
{
  const View& view = elements.view();
  const Network_location& location = stop.m_network_location;
  const Source_object_position position = source_object_position(location);
  const auto& sources = view.get_network()->get_definition().get_sources();
  const auto source = static_cast<std::size_t>(location.source_index);
  if (source >= sources.size() || sources[source].element_type != Definition::Element_type::edge) {
    return reach_of(view.check_traversable_junction(elements.junction_for(position.source_object)));
  }
  const auto& edges = elements.edges_for(position);
  if (edges.size() != 2)
    throw std::runtime_error("Transportation_network_view::get_edges_for_source_object returned "
                             "an invalid number of Edge_position values");
  const bool first_along = view.get_edge_direction(edges[0].eid) == View::Edge_direction::along;
  const View::Edge_position& along_edge = first_along ? edges[0] : edges[1];
  const View::Edge_position& against_edge = first_along ? edges[1] : edges[0];
  bool along = false, against = false;
  tested_directions(stop.m_curb_approach, location.right_side, along, against);
  bool reachable = false, soft = false;
  for (const auto& tested :
       {std::make_pair(along, &along_edge), std::make_pair(against, &against_edge)}) {
    if (!tested.first)
      continue;
    const Reach reach = reach_of(view.get_traversable_edge_range(*tested.second).penalty_factor);
    reachable = reachable || reach != Reach::no;
    soft = soft || reach == Reach::soft;
  }
  if (!reachable)
    return Reach::no;
  return soft ? Reach::soft : Reach::yes;
}

// A stop the caller gave as located carries a network location the view
// refuses: the view names only its own operation, so the failure is told
// again with the stop and the part of its location that is wrong.
[[noreturn]] void refuse_location(const View& view, const Stop& stop, std::size_t index)
{
  const Network_location& location = stop.m_network_location;
  const auto& sources = view.get_network()->get_definition().get_sources();
  const auto count = static_cast<std::int32_t>(sources.size());
  std::string what = "stop " + std::to_string(index) + " (\"" + stop.m_name + "\"): ";
  if (location.source_index < 0 || location.source_index >= count) {
    what += "network location source index " + std::to_string(location.source_index) +
            " out of range [0, " + std::to_string(count) + ")";
  } else if (sources[static_cast<std::size_t>(location.source_index)].element_type ==
                 Definition::Element_type::edge &&
             !(location.position >= 0.0 && location.position <= 1.0)) {
    std::ostringstream position;
    position << location.position;
    what += "network location position " + position.str() + " out of range [0, 1]";
  } else {
    what += "network location object id " + std::to_string(location.object_id) +
            " is no feature of source " + std::to_string(location.source_index);
  }
  throw Common::Invalid_argument_exception(what, component_network_analysis);
}

} // namespace

void initialize_stops_(Route_settings& settings, Source_object_lookup& elements,
                       const Search_settings& /*search*/, Conditions& errors, Conditions& warnings)
{
  const View& view = elements.view();
  if (settings.m_stops.size() < 2) {
    errors.push_back({Solve_code::insufficient_number_of_stops, {}});
    if (settings.m_stops.empty())
      return;
  }
  if (is_undefined(settings.m_input_spatial_reference))
    warnings.push_back({Solve_code::undefined_input_spatial_reference, {}});
  if (is_undefined(settings.m_output_spatial_reference))
    warnings.push_back({Solve_code::undefined_output_spatial_reference, {}});

  // Without a usable impedance nothing is located; the impedance step has
  // reported it.
  const Definition& definition = view.get_network()->get_definition();
  const std::int32_t impedance = definition.find_attribute(settings.m_impedance_attribute_name);
  if (impedance < 0 || definition.get_attributes()[static_cast<std::size_t>(impedance)].type !=
                           Definition::Attribute_type::cost)
    return;

  // Stops are placed under the solve's own restrictions and barriers.
  Network_locator locator(
      view, settings.m_impedance_attribute_name, settings.m_restriction_attribute_names,
      settings.m_input_spatial_reference, settings.m_output_spatial_reference, settings.m_heading,
      settings.m_heading_tolerance, settings.m_advance_factor_1, settings.m_advance_factor_2);
  locator.locate_route_stops(settings.m_stops, settings.m_relocate_stops);

  std::vector<std::int32_t> unlocated, unreachable, soft;
  for (std::size_t i = 0; i < settings.m_stops.size(); ++i) {
    const Stop& stop = settings.m_stops[i];
    const auto index = static_cast<std::int32_t>(i);
    if (stop.m_location_status == Location_status::not_located) {
      unlocated.push_back(index);
      continue;
    }
    Reach reach = Reach::no;
    try {
      reach = reach_of_stop(elements, stop);
    } catch (const Common::Invalid_argument_exception&) {
      refuse_location(view, stop, i);
    }
    if (reach == Reach::no)
      unreachable.push_back(index);
    else if (reach == Reach::soft)
      soft.push_back(index);
  }
  if (!unlocated.empty())
    errors.push_back({Solve_code::stop_unlocated, std::move(unlocated)});
  if (!unreachable.empty())
    errors.push_back({Solve_code::stop_on_non_traversable_element, std::move(unreachable)});
  if (!soft.empty())
    warnings.push_back({Solve_code::stop_on_soft_restricted_element, std::move(soft)});
}

} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
