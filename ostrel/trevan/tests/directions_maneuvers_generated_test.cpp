// Directions end to end over legs solved on the generated networks: the
// evaluators manager, the launcher and the maneuvers generator of each
// built-in style with its English texts, as directions generation runs
// them. The maneuver lists are compared with the files
// tests/data/maneuvers/<style>_<leg>.txt; with
// GAVLIN_WRITE_MANEUVERS_GOLDEN=1 the test writes them instead, to be
// reviewed line by line before they are committed. Each maneuver's length
// is also checked against GEOS's length of its geometry
// (tests/data/maneuvers/geos_lengths.csv, made by make_geos_lengths.sh).
// Every language of each style then words the same maneuvers, and every
// template of each style is worded in each of its languages. Geometries
// projected to WGS 84 match PROJ's vertices and GeographicLib's geodesic
// lengths. Solves by
// the route task with directions on give the same maneuvers leg by leg
// (tests/data/maneuvers/<style>_<route>_solved.txt for routes of several
// legs), and a landmark near a turn is worded in the campus style.
#include "landmark_tables_fixture.h"
#include "support/generated_networks.h"
#include "test_data_dir.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "directions_maneuvers_generator.h"
#include "directions_resources.h"
#include "trevan/route_task.h"
#include "embedded_resources.h"
#include "recognition_data.h"
#include "recognition_launcher.h"

#include "geometry/multi_path.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace generated_networks;
namespace trevan = Wexo_ostrel::Trevan;
namespace geometry = Wexo_ostrel::Geometry;
using trevan::Route_result;
using Units = trevan::Text_generator::Attribute_units;

const char* const string_words[] = {
    "General",    "Depart",    "Arrive",   "Length",      "Time",        "Summary",
    "TimeWindow", "Violation", "WaitTime", "ServiceTime", "ETA",         "Cumulative",
    "StreetName", "AltName",   "Branch",   "Toward",      "CrossStreet", "Exit"};

std::string wkt(const std::shared_ptr<geometry::Geometry>& shape)
{
  if (shape == nullptr)
    return "none";
  const int flags =
      shape->get_geometry_type() == geometry::Geometry::enum_point
          ? 0
          : geometry::export_as_line_string | geometry::export_strip_zs | geometry::export_strip_ms;
  return geometry::Operator_export_to_WKT::local()->execute(flags, *shape, nullptr);
}

std::string number(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void write_strings(const Route_result::Direction_strings& strings, const char* indent,
                   std::string& out)
{
  for (const auto& [text, type] : strings)
    out += std::string(indent) + string_words[static_cast<int>(type)] + ": " + text + '\n';
}

std::string text_of(const std::vector<Route_result::Direction_maneuver>& maneuvers)
{
  std::string out;
  for (const auto& m : maneuvers) {
    out += "type=" + std::to_string(static_cast<int>(m.m_maneuver_type)) +
           " time=" + number(m.m_time) + " length=" + number(m.m_length) +
           " eta=" + std::to_string(m.m_eta.to_time_t()) + " turn=" + number(m.m_turn_angle) +
           " bearing=" + number(m.m_bearing) + " azimuth=" + number(m.m_azimuth) + '\n';
    out += "  " + wkt(m.m_geometry) + '\n';
    write_strings(m.m_strings, "  ", out);
    for (const auto& event : m.m_events) {
      out += "  event eta=" + std::to_string(event.m_eta.to_time_t()) + ' ' +
             wkt(event.m_geometry) + '\n';
      write_strings(event.m_strings, "    ", out);
    }
  }
  return out;
}

// "<file> <maneuver index>" to GEOS's length of that maneuver's geometry.
std::map<std::string, double> geos_lengths()
{
  std::map<std::string, double> lengths;
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/maneuvers/geos_lengths.csv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file;
    std::string index;
    std::string length;
    if (std::getline(fields, file, ',') && std::getline(fields, index, ',') &&
        std::getline(fields, length, ','))
      lengths[file + ' ' + index] = std::stod(length);
  }
  return lengths;
}

struct Leg {
  const char* name;
  Stop from, to;
};

// One leg solved once with one style's evaluators, worded in any of the
// style's languages.
struct Directions_run {
  Solved_leg leg;
  std::unique_ptr<trevan::Directions_configuration::Style> style;
  std::unique_ptr<trevan::Evaluators_manager> manager;
  std::unique_ptr<trevan::Recognition_data> data;

  std::vector<Route_result::Direction_maneuver>
  maneuvers(const trevan::Directions_resources::Language& language,
            const std::shared_ptr<geometry::Spatial_reference>& output = nullptr) const
  {
    // The launcher runs anew for each language: the texts' tokens may set
    // the type of the result they word.
    trevan::Recognition_launcher launcher;
    launcher.set_style(*style, *data, Units::meters);
    trevan::Recognition_results lists;
    launcher.execute(*data, lists);
    trevan::Directions_maneuvers_generator generator;
    generator.set_style(*style, language);
    const trevan::Maneuver_geometry_builder builder(*data, trevan::Route_shape_type::true_shape,
                                                    leg.settings.m_input_spatial_reference, output);
    return generator.generate(*data, trevan::Distance_units::meters, Units::minutes, Units::meters,
                              true, false, builder, lists);
  }
};

std::unique_ptr<trevan::Directions_resources::Language> language(const std::string& path)
{
  return trevan::Directions_resources::load_from_string(
      std::string(*trevan::find_embedded_resource(path)));
}

// The paths of a style folder's language documents, in the order they
// are embedded.
std::vector<std::string> language_paths(const std::string& folder)
{
  const std::string prefix = ":/routing/res/tn/" + folder + '/';
  std::vector<std::string> paths;
  for (const auto& resource : trevan::embedded_resources()) {
    if (resource.path.substr(0, prefix.size()) == prefix)
      paths.emplace_back(resource.path);
  }
  return paths;
}

class Maneuvers_over_generated_networks : public Generated_networks_test {
protected:
  Directions_run prepare(const std::string& style_id, const Leg& leg_stops) const
  {
    Directions_run run;
    run.leg = solve(leg_settings(leg_stops.from, leg_stops.to));
    run.style = trevan::Directions_configuration::create_by_id(style_id);
    EXPECT_NE(nullptr, run.style);
    if (run.style == nullptr)
      return run;
    run.manager = trevan::Evaluators_manager::create(*run.style, walks_, run.leg.settings);
    run.manager->update(*run.leg.traversal, run.leg.settings, 0, 1, {0, 1}, 0.0, 0.0, false);
    run.data = std::make_unique<trevan::Recognition_data>(
        run.manager->get_evaluators(), run.manager->get_road_names(), std::vector<std::string>{});
    return run;
  }

  std::vector<Route_result::Direction_maneuver>
  maneuvers(const std::string& style_id, const std::string& folder, const Leg& leg_stops) const
  {
    const Directions_run run = prepare(style_id, leg_stops);
    if (run.style == nullptr)
      return {};
    return run.maneuvers(*language(":/routing/res/tn/" + folder + "/en.json"));
  }

  static void compare_with_golden(const std::string& name, const std::string& text)
  {
    const std::string path = GAVLIN_TEST_DATA_DIR "/maneuvers/" + name + ".txt";
    const char* write = std::getenv("GAVLIN_WRITE_MANEUVERS_GOLDEN");
    if (write != nullptr && std::string(write) == "1") {
      std::ofstream(path) << text;
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text) << name;
  }
};

TEST_F(Maneuvers_over_generated_networks, each_built_in_style_words_the_legs)
{
  const Leg legs[] = {{"ramp", on_edge(1, 0.5), on_edge(5, 0.5)},
                      {"roundabout", on_edge(6, 0.5), on_edge(11, 0.5)}};
  const std::pair<const char*, const char*> styles[] = {
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  const auto lengths = geos_lengths();
  for (const auto& leg : legs) {
    for (const auto& [style, folder] : styles) {
      const std::string name = std::string(folder) + '_' + leg.name;
      SCOPED_TRACE(name);
      const auto made = maneuvers(style, folder, leg);
      ASSERT_FALSE(made.empty());
      compare_with_golden(name, text_of(made));
      for (std::size_t i = 0; i < made.size(); ++i) {
        const auto found = lengths.find(name + ' ' + std::to_string(i));
        if (found == lengths.end())
          continue;
        EXPECT_NEAR(found->second, made[i].m_length, 1e-9 * found->second) << "maneuver " << i;
      }
    }
  }
}

// Every language of every style over legs of each area: the texts differ,
// the maneuvers do not, and every maneuver is worded.
TEST_F(Maneuvers_over_generated_networks, every_language_words_the_same_maneuvers)
{
  const Leg legs[] = {{"ramp", on_edge(1, 0.5), on_edge(5, 0.5)},
                      {"roundabout", on_edge(6, 0.5), on_edge(11, 0.5)},
                      {"fork", on_edge(13, 0.5), on_edge(14, 0.5)},
                      {"time-zone border", on_edge(22, 0.5), on_edge(24, 0.5)},
                      {"indoor", on_edge(25, 0.5), on_edge(32, 0.5)}};
  const std::pair<const char*, const char*> styles[] = {
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  for (const auto& leg : legs) {
    for (const auto& [style, folder] : styles) {
      SCOPED_TRACE(std::string(leg.name) + ", " + folder);
      const Directions_run run = prepare(style, leg);
      ASSERT_NE(nullptr, run.style);
      const auto english =
          run.maneuvers(*language(":/routing/res/tn/" + std::string(folder) + "/en.json"));
      ASSERT_FALSE(english.empty());
      const auto paths = language_paths(folder);
      for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto made = run.maneuvers(*language(path));
        ASSERT_EQ(english.size(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
          EXPECT_EQ(english[i].m_maneuver_type, made[i].m_maneuver_type) << i;
          EXPECT_EQ(english[i].m_length, made[i].m_length) << i;
          EXPECT_EQ(english[i].m_time, made[i].m_time) << i;
          EXPECT_EQ(english[i].m_azimuth, made[i].m_azimuth) << i;
          EXPECT_EQ(wkt(english[i].m_geometry), wkt(made[i].m_geometry)) << i;
          ASSERT_FALSE(made[i].m_strings.empty()) << i;
          EXPECT_FALSE(made[i].m_strings.front().first.empty()) << i;
          EXPECT_EQ(english[i].m_strings.size(), made[i].m_strings.size()) << i;
          EXPECT_EQ(english[i].m_events.size(), made[i].m_events.size()) << i;
        }
      }
      EXPECT_EQ(17u, paths.size());
    }
  }
}

// Every template a style's instructions name, and every text of its
// maneuver and stop groups the generator words, in each of the style's
// languages. The ramp leg's first turn is reworded by each instruction
// template in turn (an event template follows the turn it joins), so a
// template the leg itself never recognizes (ferries, highways, u-turns,
// doors, ...) is still built and worded over real records, with the
// values its own recognizer would have set; the ramp and roundabout legs'
// own maneuvers word the stop texts and the cross streets.
TEST_F(Maneuvers_over_generated_networks, every_template_of_each_style_is_worded_in_every_language)
{
  using Instruction_type = trevan::Directions_configuration::Instruction_type;
  using Output_group_type = trevan::Directions_configuration::Output_group_type;
  using String_type = Route_result::Direction_string_type;
  // Group texts the generator never words here, by kind: the general
  // ones are the break and day-end texts of a break schedule, which the
  // generator has no text for, nor for waits and violations; a stay time
  // needs a stop with a service time and a time window a solve with time
  // windows, and an arrival time a solve from a start time, which these
  // legs have not; alternate names and signposts' branches, towards and
  // exits are not stored by the generated networks.
  const String_type unreachable[] = {
      String_type::general,        String_type::wait_time,
      String_type::violation_time, String_type::time_window,
      String_type::service_time,   String_type::alternative_name,
      String_type::branch,         String_type::toward,
      String_type::exit,           String_type::estimated_arrival_time};
  // Templates worded from values only the recognizer of their own kind
  // puts on a result: the reworded turn carries them too.
  using Result = trevan::Recognition_result;
  using Extra = Result::Extra_data_type;
  const auto fork = [](Result& r) {
    r.set_extra(Extra::fork_side, static_cast<int>(Result::Fork_side::left));
  };
  const auto restriction = [](Result& r) { r.set_extra(Extra::restriction_name, "No trucks"); };
  const auto arc = [](Result& r) { r.turn_angle = 90.0; };
  const auto door = [](Result& r) {
    r.set_extra(Extra::door_transition, static_cast<int>(Result::Door_transition_type::enter));
  };
  const auto elevation = [](Result& r) {
    r.set_extra(Extra::road_class,
                static_cast<int>(trevan::Recognition_data::Road_class::elevator));
    r.set_extra(Extra::elevation_course, static_cast<int>(Result::Elevation_course::up));
  };
  const std::map<std::string, std::function<void(Result&)>> own_values = {
      {"ManeuverFork", fork},
      {"mobManeuverFork", fork},
      {"EventRestrictionViolation", restriction},
      {"campusEventRestrictionViolation", restriction},
      {"campusManeuverArcTo", arc},
      {"campusManeuverDoor", door},
      {"campusManeuverDoorTo", door},
      {"campusManeuverDoorToHallway", door},
      {"campusManeuverDoorToWalkway", door},
      {"campusManeuverTakeDoor", door},
      {"campusManeuverTakeDoorToHallway", door},
      {"campusManeuverTakeDoorToWalkway", door},
      {"campusManeuverElevation", elevation}};
  const std::pair<const char*, const char*> styles[] = {
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  for (const auto& [style, folder] : styles) {
    SCOPED_TRACE(folder);
    const Directions_run run = prepare(style, {"ramp", on_edge(1, 0.5), on_edge(5, 0.5)});
    const Directions_run roundabout =
        prepare(style, {"roundabout", on_edge(6, 0.5), on_edge(11, 0.5)});
    ASSERT_NE(nullptr, run.style);
    ASSERT_NE(nullptr, roundabout.style);
    std::map<std::string, Instruction_type> templates;
    for (const auto& evaluator : run.style->evaluators) {
      for (const auto& instruction : evaluator.instructions)
        templates.emplace(instruction.string_id, instruction.type);
    }
    ASSERT_FALSE(templates.empty());

    // The first turn of the leg: its place and angle carry every template.
    trevan::Recognition_launcher launcher;
    launcher.set_style(*run.style, *run.data, Units::meters);
    trevan::Recognition_results lists;
    launcher.execute(*run.data, lists);
    const trevan::Recognition_result* turn = nullptr;
    std::size_t turn_record = 0;
    for (std::size_t r = 0; r < lists.size() && turn == nullptr; ++r) {
      for (const auto& slot : lists[r]) {
        if (slot != nullptr && slot->instruction_type == Instruction_type::eITTurn) {
          turn = slot.get();
          turn_record = r;
          break;
        }
      }
    }
    ASSERT_NE(nullptr, turn);
    const auto like_turn = [&](const std::string& string_id, Instruction_type type) {
      auto made =
          std::make_unique<trevan::Recognition_result>(turn->recognizer_id, turn->result_type);
      made->set_position(turn->from, turn->to);
      made->string_id = string_id;
      made->instruction_type = type;
      made->turn_angle = turn->turn_angle;
      made->local_arrive_time = turn->local_arrive_time;
      return made;
    };
    const trevan::Maneuver_geometry_builder builder(*run.data, trevan::Route_shape_type::true_shape,
                                                    run.leg.settings.m_input_spatial_reference,
                                                    nullptr);

    const auto paths = language_paths(folder);
    for (const auto& path : paths) {
      SCOPED_TRACE(path);
      const auto words = language(path);
      trevan::Directions_maneuvers_generator generator;
      generator.set_style(*run.style, *words);
      std::map<String_type, std::size_t> worded;
      const auto count = [&worded](const Route_result::Direction_strings& strings) {
        for (const auto& [text, type] : strings) {
          if (!text.empty())
            ++worded[type];
        }
      };
      for (const Directions_run* leg : {&run, &roundabout}) {
        for (const auto& m : leg->maneuvers(*words))
          count(m.m_strings);
      }
      for (const auto& [string_id, type] : templates) {
        SCOPED_TRACE(string_id);
        trevan::Recognition_results one(lists.size());
        if (type == Instruction_type::eITEvent)
          one[turn_record].push_back(like_turn(turn->string_id, Instruction_type::eITTurn));
        one[turn_record].push_back(like_turn(string_id, type));
        if (const auto found = own_values.find(string_id); found != own_values.end())
          found->second(*one[turn_record].back());
        const auto made =
            generator.generate(*run.data, trevan::Distance_units::meters, Units::minutes,
                               Units::meters, true, false, builder, one);
        ASSERT_EQ(1u, made.size());
        const auto& strings = type == Instruction_type::eITEvent
                                  ? (made[0].m_events.empty() ? Route_result::Direction_strings{}
                                                              : made[0].m_events[0].m_strings)
                                  : made[0].m_strings;
        ASSERT_FALSE(strings.empty());
        EXPECT_FALSE(strings.front().first.empty());
        count(made[0].m_strings);
      }
      for (const auto& group : run.style->formatting.groups) {
        if (group->type != Output_group_type::Maneuver && group->type != Output_group_type::Stop)
          continue;
        for (const auto& [type, string_id] : group->resources) {
          if (std::find(std::begin(unreachable), std::end(unreachable), type) !=
              std::end(unreachable))
            continue;
          EXPECT_NE(0u, worded[type]) << string_id;
        }
      }
    }
    EXPECT_EQ(17u, paths.size());
  }
}

// Geometries reach the output reference through the project operator;
// the vertices match PROJ's (tests/data/maneuvers/desktop_ramp_wgs84.csv,
// made by make_wgs84_vertices.sh) within a millimetre, and the lines
// measure on the spheroid as GeographicLib measures them.
TEST_F(Maneuvers_over_generated_networks, geometries_are_projected_into_the_output_reference)
{
  const Directions_run run = prepare("TN Desktop", {"ramp", on_edge(1, 0.5), on_edge(5, 0.5)});
  ASSERT_NE(nullptr, run.style);
  const auto english = language(":/routing/res/tn/desktop/en.json");
  const auto wgs84 = geometry::Spatial_reference::create(4326);
  const auto network = run.maneuvers(*english);
  const auto projected = run.maneuvers(*english, wgs84);
  ASSERT_EQ(network.size(), projected.size());

  const auto transformation = geometry::Projection_transformation::create(
      run.leg.settings.m_input_spatial_reference, wgs84);
  std::vector<std::pair<std::size_t, geometry::Point_2D>> vertices;
  for (std::size_t i = 0; i < projected.size(); ++i) {
    ASSERT_NE(nullptr, projected[i].m_geometry);
    const auto own = geometry::Operator_project::local()->execute(network[i].m_geometry,
                                                                  transformation, nullptr);
    EXPECT_EQ(wkt(own), wkt(projected[i].m_geometry)) << i;
    if (const auto* point = dynamic_cast<const geometry::Point*>(projected[i].m_geometry.get())) {
      vertices.emplace_back(i, point->get_xy());
      continue;
    }
    const auto& line = dynamic_cast<const geometry::Multi_path&>(*projected[i].m_geometry);
    for (int v = 0; v < line.get_point_count(); ++v)
      vertices.emplace_back(i, line.get_xy(v));
  }

  std::ifstream in(GAVLIN_TEST_DATA_DIR "/maneuvers/desktop_ramp_wgs84.csv");
  ASSERT_TRUE(in);
  // A millimetre in degrees at the equator.
  constexpr double millimetre = 1e-3 / 111319.49079327357;
  std::size_t read = 0;
  std::string line;
  while (std::getline(in, line)) {
    ASSERT_LT(read, vertices.size());
    std::istringstream fields(line);
    std::string index;
    std::string x;
    std::string y;
    std::getline(fields, index, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    EXPECT_EQ(std::stoul(index), vertices[read].first) << line;
    EXPECT_NEAR(std::stod(x), vertices[read].second.x, millimetre) << line;
    EXPECT_NEAR(std::stod(y), vertices[read].second.y, millimetre) << line;
    ++read;
  }
  EXPECT_EQ(vertices.size(), read);

  // The network is projected, so the maneuvers' own lengths are plane
  // metres (checked against GEOS above); what is checked here is the
  // geographic output: each line maneuver's geodesic length on WGS 84 over
  // its projected vertices against GeographicLib's GeodSolve over the same
  // vertices (tests/data/maneuvers/desktop_ramp_geodesic_lengths.csv, made
  // by make_geodesic_lengths.sh).
  std::ifstream geodesic(GAVLIN_TEST_DATA_DIR "/maneuvers/desktop_ramp_geodesic_lengths.csv");
  ASSERT_TRUE(geodesic);
  std::size_t lines = 0;
  while (std::getline(geodesic, line)) {
    const std::size_t comma = line.find(',');
    const std::size_t index = std::stoul(line.substr(0, comma));
    const double expected = std::stod(line.substr(comma + 1));
    ASSERT_LT(index, projected.size()) << line;
    ASSERT_EQ(geometry::Geometry::enum_polyline, projected[index].m_geometry->get_geometry_type())
        << line;
    const double length = geometry::Operator_geodetic_length::local()->execute(
        *projected[index].m_geometry, wgs84, geometry::Geodetic_curve::geodesic, nullptr);
    EXPECT_NEAR(expected, length, 1e-9 * expected) << line;
    ++lines;
  }
  std::size_t line_maneuvers = 0;
  for (const auto& maneuver : projected)
    line_maneuvers += maneuver.m_geometry->get_geometry_type() == geometry::Geometry::enum_polyline;
  EXPECT_EQ(line_maneuvers, lines);
}

// The route task's solves with directions on: a one-leg solve words the
// leg as the stages above do, and a route of two legs words both, the
// second continuing from the first.
TEST_F(Maneuvers_over_generated_networks, solves_word_every_leg_in_each_built_in_style)
{
  const std::pair<const char*, const char*> styles[] = {
      {"TN Desktop", "desktop"}, {"TN Navigation", "navigation"}, {"TN Campus", "campus"}};
  for (const auto& [style, folder] : styles) {
    SCOPED_TRACE(folder);
    trevan::Route_task task(walks_);
    task.set_directions_json_content(std::string(
        *trevan::find_embedded_resource(":/routing/res/tn/" + std::string(folder) + "/en.json")));
    const trevan::Route_cancel cancel;
    trevan::Route_settings one = leg_settings(on_edge(1, 0.5), on_edge(5, 0.5));
    one.m_return_directions = true;
    one.m_directions_length_units = trevan::Distance_units::meters;
    one.m_output_lines = trevan::Route_shape_type::true_shape;
    const Route_result single = task.solve(one, cancel);
    EXPECT_EQ(text_of(maneuvers(style, folder, {"ramp", on_edge(1, 0.5), on_edge(5, 0.5)})),
              text_of(single.m_directions));

    trevan::Route_settings two = one;
    two.m_stops = {on_edge(1, 0.5), on_edge(3, 0.5), on_edge(5, 0.5)};
    two.m_stops[0].m_name = "From";
    two.m_stops[1].m_name = "Middle";
    two.m_stops[2].m_name = "To";
    const Route_result both = task.solve(two, cancel);
    ASSERT_FALSE(both.m_directions.empty());
    compare_with_golden(std::string(folder) + "_ramp_two_legs_solved", text_of(both.m_directions));
  }
}

// A landmark of the network's landmark sources 1.8 m from the corner
// where the ramp leaves Elm St is worded at that turn in the campus style
// (the only built-in style with landmarks); the other styles never
// mention it.
TEST_F(Maneuvers_over_generated_networks, a_landmark_near_a_turn_is_worded_in_the_campus_style)
{
  landmark_tables::create_landmark_table(
      db_, "Marks", 3857, {{1, geometry::Point_2D(1101.0, 1001.5), std::string("the Tower"), 0}});
  Definition definition = walks_definition();
  Definition::Directions directions = definition.get_directions();
  directions.source_directions[0].landmark_maneuver_sources = {{"Marks", "LABEL", "", -1.0, true}};
  definition.set_directions(directions);
  walks_ = std::make_shared<Network>(db_, definition);

  const std::pair<const char*, bool> styles[] = {{"campus", true}, {"desktop", false}};
  for (const auto& [folder, worded] : styles) {
    SCOPED_TRACE(folder);
    trevan::Route_task task(walks_);
    task.set_directions_json_content(std::string(
        *trevan::find_embedded_resource(":/routing/res/tn/" + std::string(folder) + "/en.json")));
    trevan::Route_settings settings = leg_settings(on_edge(1, 0.5), on_edge(5, 0.5));
    settings.m_return_directions = true;
    const Route_result result = task.solve(settings, trevan::Route_cancel());
    const std::string text = text_of(result.m_directions);
    EXPECT_EQ(worded, text.find("Look for the Tower") != std::string::npos) << text;
  }
}

} // namespace
