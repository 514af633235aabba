// Small generated networks drawn for the directions tests, shared by the
// evaluators', recognizers', launcher's and maneuver generator's tests:
// Walks_ND, whose index files the project's network writer made
// (tests/data/network_index, "network_index_writer.py walks") and whose
// description beside them (Walks_ND.json) gives every junction's place,
// height and time zone and every edge's points, name, road class and
// one-way flag. Its source features are stored here as real geometry
// (Web Mercator metres, with z), so that legs solved by the route task's
// own search carry real shapes, names, classes and zones.
//
// The areas, apart from one another (x grows east, y north; edge k is
// feature k of Walk_lines, junction j feature j of Walk_points):
//
// - Ramp run (junctions 1-6): "Elm St" (edge 1) runs east 100 m from the
//   dead end 1 to junction 2; three one-way ramp edges (2, 3, 4) climb
//   north-east and east to junction 5, where the highway "I 5" (edge 5)
//   goes on east 100 m to the dead end 6.
// - Roundabout (junctions 7-13): "Pine St" (edge 6) comes north from 7 to
//   the roundabout at 8; four one-way "Circle" edges turn counter-clockwise
//   8 -> 9 (east corner) -> 10 (north) -> 11 (west) -> 8 (edges 7 to 10);
//   "Pine St" leaves north from 10 (edge 11), "Bay St" east from 9 (edge
//   12).
// - Fork (junctions 14-18): "Oak St" (edge 13) comes north 200 m to
//   junction 15, where three one-way streets of its class leave: "Oak
//   Left" 30 degrees left (edge 14), "Oak St" straight on (edge 15) and
//   "Oak Right" 30 degrees right (edge 16), each 100 m.
// - U-turn loop (junctions 19-24): a divided "Main St", one-way east on
//   its south carriageway (edge 17, 19 -> 20, 200 m, going on east as edge
//   20 to the dead end 23) and one-way west on its north one (edge 21
//   from the dead end 24 to 21, then edge 19, 21 -> 22), joined at 20 and
//   21 by an unnamed two-way connector 20 m long running north (edge 18).
// - Time-zone border (junctions 25-28): "Line Rd" runs east in three
//   100 m edges (22, 23, 24); junction 25 and edge 22 lie in the Eastern
//   zone, everything from junction 26 on in the Central zone.
// - Indoor (junctions 29-37): walkway "Hall A" (edge 25, outside any
//   building) through the named door junction 30 ("Door 1") into walkway
//   "Hall B" (edge 26), two flights of stairs east (edges 27, 28) up 3 m,
//   an escalator (edge 29) up another 3 m, walkway "Hall C" (edge 30), an
//   elevator (edge 31, 1 m across) up 6 m, and walkway "Hall D" (edge 32);
//   every indoor edge but Hall A is in the building "Main Hall". An
//   edge's Level is the storey (3 m each) it ends on: 0 up to the first
//   flight, 1 after it, 2 after the escalator, 4 after the elevator.
//
// Road classes (RoadClass): 1 street, 2 highway, 3 ramp, 5 roundabout,
// 10 walkway, 12 stairs, 13 escalator, 14 elevator. Attributes: Minutes
// (a cost, one minute per 100 m), Oneway (a restriction), RoadClass,
// TimeZoneID (zones 1 Eastern and 2 Central of the city's table) and
// Meters (the directions length).
#pragma once

#include "route_network_fixture.h"
#include "walk_network.h"

#include "route_task_steps.h"
#include "traversal_result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace generated_networks {

using route_test::Definition;
using route_test::Network;
using Stop = Wexo_ostrel::Trevan::Stop;
using Traversal_result = Wexo_ostrel::Trevan::Details::Traversal_result;

// The source indexes of Walks_ND.
constexpr std::int32_t walk_lines = 0;
constexpr std::int32_t walk_points = 1;

// The edge features of each area, first and last.
struct Area {
  const char* name;
  std::int64_t first_edge, last_edge;
};
const Area walk_areas[] = {
    {"ramp run", 1, 5},      {"roundabout", 6, 12},        {"fork", 13, 16},
    {"U-turn loop", 17, 21}, {"time-zone border", 22, 24}, {"indoor", 25, 32}};

// A stop at a position along edge feature k, or on junction feature j.
Stop on_edge(std::int64_t edge, double position);
Stop on_junction(std::int64_t junction);

// One leg as the route task's search leaves it: the checked settings it
// was solved under (their view) and the traversal result.
struct Solved_leg {
  Wexo_ostrel::Trevan::Route_settings settings;
  std::unique_ptr<Wexo_ostrel::Trevan::Details::Checked_settings> checked;
  std::unique_ptr<Traversal_result> traversal;
};

class Generated_networks_test : public route_test::Route_network_test {
protected:
  // Stores the source features of Walks_ND and opens it.
  void SetUp() override;
  void TearDown() override;

  // The settings a leg is solved under: Minutes, Meters accumulated,
  // Oneway in force, no
  // hierarchy, the two stops, Minutes as the directions time, and the
  // start time when one is given.
  static Wexo_ostrel::Trevan::Route_settings leg_settings(const Stop& from, const Stop& to,
                                                          const std::string& start_time = "");

  // The leg between two of the settings' stops (the first two unless
  // told), solved by the route task's checks and search; fails the test
  // when no path is found, unless told that none may be (then the leg's
  // traversal is null).
  Solved_leg solve(Wexo_ostrel::Trevan::Route_settings settings, bool path_expected = true,
                   std::size_t from = 0, std::size_t to = 1) const;

  std::shared_ptr<Network> walks_;
};

} // namespace generated_networks
