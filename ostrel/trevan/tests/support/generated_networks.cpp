// Walks_ND stored and opened for each test (walk_network.h), and legs
// solved on it by the route task's own steps, so that every test of
// directions reads the same drawn network the same way.
#include "generated_networks.h"

#include "shortest_path_search.h"

#include "geometry/spatial_reference.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

namespace generated_networks {

namespace trevan = Wexo_ostrel::Trevan;
namespace geometry = Wexo_ostrel::Geometry;

namespace {

// Used for both the input and the output reference of a leg, so stops given and shapes returned
// stay in the metres the features are stored in.
constexpr int mercator = 3857;

} // namespace

Stop on_edge(std::int64_t edge, double position)
{
  return route_test::located_stop(walk_lines, edge, position);
}

// A junction has no length to measure along, so the position is fixed at 0.0.
Stop on_junction(std::int64_t junction)
{
  return route_test::located_stop(walk_points, junction, 0.0);
}

void Generated_networks_test::SetUp()
{
  Route_network_test::SetUp();
  store_walk_sources(db_, network_test::index_data("Walks_ND.json"));
  // The index files must be in place, and the source tables stored, before the Network below is
  // opened over them.
  copy_committed_index("Walks_ND", "Walks_ND");
  walks_ = std::make_shared<Network>(db_, walks_definition());
}

void Generated_networks_test::TearDown()
{
  // Lets go of the network before the base class takes down what it was opened on.
  walks_.reset();
  Route_network_test::TearDown();
}

trevan::Route_settings Generated_networks_test::leg_settings(const Stop& from, const Stop& to,
                                                             const std::string& start_time)
{
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  // The legs carry the directions length beside the impedance.
  settings.m_accumulate_attribute_names = {"Meters"};
  settings.m_restriction_attribute_names = {"Oneway"};
  settings.m_use_hierarchy = false;
  settings.m_output_lines = trevan::Route_shape_type::none;
  settings.m_directions_time_attribute_name = "Minutes";
  // The stops are copied first and named on the copies, so the caller's from and to keep their own
  // names.
  settings.m_stops = {from, to};
  settings.m_stops[0].m_name = "From";
  settings.m_stops[1].m_name = "To";
  settings.m_input_spatial_reference = geometry::Spatial_reference::create(mercator);
  settings.m_output_spatial_reference = geometry::Spatial_reference::create(mercator);
  // An empty string leaves m_start_time as Route_settings constructs it.
  if (!start_time.empty())
    settings.m_start_time = route_test::at(start_time);
  return settings;
}

Solved_leg Generated_networks_test::solve(trevan::Route_settings settings, bool path_expected,
                                          std::size_t from, std::size_t to) const
{
  Solved_leg leg;
  // The parameter is moved from here, so every later step reads leg.settings.
  leg.settings = std::move(settings);
  leg.checked = trevan::Details::check_settings_(walks_, leg.settings);
  // Built on the view that leg.checked owns. Solved_leg declares checked before traversal, so the
  // traversal is destroyed first.
  leg.traversal = std::make_unique<Traversal_result>(*leg.checked->view);
  trevan::Details::Shortest_path_search search(*leg.checked->view, leg.checked->lifted_junctions);
  trevan::Details::Conditions warnings;
  const bool found = search.find_shortest_path(leg.settings.m_stops[from], leg.settings.m_stops[to],
                                               leg.checked->search, *leg.traversal, warnings, true);
  // With path_expected false a missing path is accepted, but a found one passes too: a test that
  // needs there to be none must check that traversal is null. A failure here does not stop the
  // test, which then goes on with a null traversal.
  EXPECT_TRUE(found || !path_expected);
  if (!found)
    leg.traversal.reset();
  return leg;
}

} // namespace generated_networks
