// The stop step: which directions of its street a stop may be reached in
// by its curb approach, and the warnings it leaves for the result.
#include "route_network_fixture.h"

#include "route_task_steps.h"

#include "common/exception.h"

#include <cmath>
#include <string>

namespace {

using namespace route_test;
using trevan::Curb_approach;
using trevan::Route_settings;
using trevan::Solve_code;
using Conditions = std::vector<trevan::Solve_condition>;
using View = gdb::Transportation_network_view;

// Runs the stop step alone on a view of the town. The restrictions in force come from the argument
// and not from the names in the settings, so a test can change them without the restriction step.
class Route_task_stops : public Route_network_test {
protected:
  // Errors and warnings of the stop step under the restrictions named.
  void run(const std::shared_ptr<Network>& town, Route_settings& settings,
           const std::vector<std::int32_t>& restrictions, Conditions& errors, Conditions& warnings)
  {
    // The view is given the address of the restrictions. The lists the callers write in braces
    // live until run returns, so they outlast the view.
    const View view(town, 3, &restrictions);
    // The search settings start blank, since the impedance step is not run here.
    trevan::Details::Search_settings search;
    trevan::Details::Source_object_lookup elements(view);
    trevan::Details::initialize_stops_(settings, elements, search, errors, warnings);
  }
};

TEST_F(Route_task_stops, curb_approach_and_side_choose_the_directions_tried)
{
  // Street 1 is one-way along its digitized direction: a stop on it is
  // reachable exactly when the approach lets it be driven along.
  const auto town = open_town();
  // On this street, driving along the digitized direction keeps a right-side stop on the vehicle's
  // right and a left-side stop on its left. So right_of_vehicle needs the right side and
  // left_of_vehicle the left, while either_side and no_uturn accept both directions and do not
  // depend on the side.
  const struct {
    Curb_approach approach;
    bool right_side;
    bool reachable;
  } cases[] = {{Curb_approach::either_side, true, true},
               {Curb_approach::either_side, false, true},
               {Curb_approach::no_uturn, false, true},
               {Curb_approach::right_of_vehicle, true, true},
               {Curb_approach::right_of_vehicle, false, false},
               {Curb_approach::left_of_vehicle, true, false},
               {Curb_approach::left_of_vehicle, false, true}};
  for (const auto& c : cases) {
    Route_settings settings = Route_network_test::town_settings();
    // The stop under test replaces index 1, which is the position an unreachable row must report.
    settings.m_stops[1] = located_stop(streets, 1, 0.5, c.right_side);
    settings.m_stops[1].m_curb_approach = c.approach;
    Conditions errors, warnings;
    run(town, settings, {network_test::oneway}, errors, warnings);
    const Conditions expected =
        c.reachable ? Conditions{} : Conditions{{Solve_code::stop_on_non_traversable_element, {1}}};
    EXPECT_EQ(expected, errors) << static_cast<int>(c.approach) << " " << c.right_side;
    EXPECT_EQ(Conditions{}, warnings);
  }
}

TEST_F(Route_task_stops, soft_restrictions_and_spatial_references_are_warnings)
{
  const auto town = open_town();
  Route_settings settings = Route_network_test::town_settings();
  // With avenues avoided, the warning names the stop on avenue 2 and the one on junction 1,
  // positions 0 and 2. Street 20 and junction 2 are unaffected.
  settings.m_stops = {located_stop(avenues, 2, 0.5), located_stop(streets, 20, 0.5),
                      located_stop(junctions, 1, 0.0), located_stop(junctions, 2, 0.0)};
  settings.m_input_spatial_reference.reset();
  // A local reference counts as undefined for the output, just as an absent one does for the
  // input.
  settings.m_output_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create_local();
  Conditions errors, warnings;
  run(town, settings, {network_test::avoid_avenues}, errors, warnings);
  EXPECT_EQ(Conditions{}, errors);
  EXPECT_EQ((Conditions{{Solve_code::undefined_input_spatial_reference, {}},
                        {Solve_code::undefined_output_spatial_reference, {}},
                        {Solve_code::stop_on_soft_restricted_element, {0, 2}}}),
            warnings);

  // The same places with no restriction in force.
  errors.clear();
  // Both lists are emptied so that what the first run reported cannot be taken for a result of the
  // second.
  warnings.clear();
  settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
  settings.m_output_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(3857);
  run(town, settings, {}, errors, warnings);
  EXPECT_EQ(Conditions{}, errors);
  EXPECT_EQ(Conditions{}, warnings);
}

TEST_F(Route_task_stops, located_stops_keep_their_location_unless_asked)
{
  const auto town = open_town();
  Route_settings settings = Route_network_test::town_settings();
  // Only stop 1 loses its location. Relocation is not asked for, so it has to be reported as
  // unlocated, while stop 0 must come through with street 20 untouched.
  settings.m_stops[1].override_network_location("Nowhere", 20, 0.5, true);
  Conditions errors, warnings;
  run(town, settings, {}, errors, warnings);
  EXPECT_EQ((Conditions{{Solve_code::stop_unlocated, {1}}}), errors);
  EXPECT_EQ(trevan::Location_status::located, settings.m_stops[0].m_location_status);
  EXPECT_EQ(20, settings.m_stops[0].m_network_location.object_id);
}

TEST_F(Route_task_stops, nothing_is_located_without_a_usable_impedance)
{
  const auto town = open_town();
  Route_settings settings = Route_network_test::town_settings();
  settings.m_impedance_attribute_name = "Oneway";
  // Relocation is requested, yet the stops must keep the location they came with and raise no
  // error. The spatial reference warning still appears, so that check does not depend on locating.
  settings.m_relocate_stops = true;
  settings.m_input_spatial_reference.reset();
  Conditions errors, warnings;
  run(town, settings, {}, errors, warnings);
  EXPECT_EQ(Conditions{}, errors);
  EXPECT_EQ((Conditions{{Solve_code::undefined_input_spatial_reference, {}}}), warnings);
  EXPECT_EQ(trevan::Location_status::located, settings.m_stops[0].m_location_status);

  // No stop at all: only the count, not even the references.
  settings.m_stops.clear();
  errors.clear();
  warnings.clear();
  run(town, settings, {}, errors, warnings);
  EXPECT_EQ((Conditions{{Solve_code::insufficient_number_of_stops, {}}}), errors);
  EXPECT_EQ(Conditions{}, warnings);
}

// A stop given as located whose location the network does not have is
// refused naming the stop and what of its location is wrong, before any
// search.
TEST_F(Route_task_stops, a_bad_located_stop_is_named_with_its_field)
{
  const auto town = open_town();
  trevan::Route_task task(town);
  // The messages give the valid source indexes as 0 to 2, and 9 and -1 miss that range on either
  // side. NaN has its own row because it compares false with any bound, so a range check can let
  // it through where it stops 1.5.
  const struct {
    std::int32_t source;
    std::int64_t object_id;
    double position;
    const char* message;
  } cases[] = {
      {9, 20, 0.5, "stop 1 (\"B\"): network location source index 9 out of range [0, 3)"},
      {-1, 20, 0.5, "stop 1 (\"B\"): network location source index -1 out of range [0, 3)"},
      {streets, 20, 1.5, "stop 1 (\"B\"): network location position 1.5"},
      {streets, 20, std::nan(""), "stop 1 (\"B\"): network location position nan"},
      {streets, 99999, 0.5,
       "stop 1 (\"B\"): network location object id 99999 is no feature of source 1"},
      {junctions, 99999, 0.0,
       "stop 1 (\"B\"): network location object id 99999 is no feature of source 2"},
  };
  for (const auto& c : cases) {
    // Adds the expected message to any failure in this round, which tells the rows apart.
    SCOPED_TRACE(c.message);
    Route_settings settings = Route_network_test::town_settings();
    settings.m_stops[1] = located_stop(c.source, c.object_id, c.position);
    // The message quotes the name next to the zero-based index, hence stop 1 ("B").
    settings.m_stops[1].m_name = "B";
    try {
      task.solve(settings, trevan::Route_cancel());
      ADD_FAILURE() << "solved";
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      // rfind with position 0 can match only at the start of the string, so this is a prefix test:
      // it returns 0 on a match and npos otherwise, and text after the prefix is free to differ.
      EXPECT_EQ(0, std::string(e.message()).rfind(c.message, 0)) << e.message();
    }
  }
}

} // namespace
