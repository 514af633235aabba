// Placing stops and point barriers on the generated town stored with its
// geometry: the nearest usable feature with its ties, sides, headings,
// blocked stretches, the advance of the first stop and locations given
// by source; and a point with nothing usable anywhere, which must end.
#include "located_network_fixture.h"

#include "network_locator.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace route_test {
namespace {

using trevan::Curb_approach;
using trevan::Location_status;
using trevan::Network_locator;
using View = gdb::Transportation_network_view;

// Places stops on the generated town through short-lived locators. The network can be opened with
// its edges left out of the search, so that junctions can be tested alone.
class Network_locator_test : public Located_network_test {
protected:
  std::shared_ptr<Network> network(bool edges_locatable = true)
  {
    return open_town(located_town(edges_locatable));
  }
  std::int32_t attribute(const std::shared_ptr<Network>& town, const std::string& name)
  {
    return town->get_definition().find_attribute(name);
  }
  // The first stop placed by a locator over the view.
  static trevan::Stop locate(const View& view, double x, double y,
                             Curb_approach approach = Curb_approach::either_side,
                             std::vector<std::string> restrictions = {}, double heading = -1,
                             double tolerance = -1)
  {
    Network_locator locator(view, "Minutes", restrictions, mercator(), mercator(), heading,
                            tolerance);
    std::vector<trevan::Stop> stops{trevan::Stop("stop", point_at(x, y))};
    stops[0].m_curb_approach = approach;
    // The call returns true when it worked on a record, whether or not a place was found, so tests
    // with unlocatable points can use this helper too.
    EXPECT_TRUE(locator.locate_route_stops(stops, false));
    return stops[0];
  }
};

TEST_F(Network_locator_test, the_nearest_usable_feature_with_its_ties_sides_and_headings)
{
  const auto town = network();
  // The views receive a pointer to this list, so it is declared before them and outlives them.
  const std::vector<std::int32_t> oneway{attribute(town, "Oneway")};
  const View plain(town);
  const View restricted(town, 3, &oneway);
  // The same with only the edges searched.
  Definition edges_only = located_town(
      true, [](std::vector<Definition::Attribute>&) {}, false);
  // The changed definition gets its own name, as it is opened beside the normal town in the same
  // test.
  edges_only.set_name("Town_edges");
  const View edges_restricted(open_town(edges_only), 3, &oneway);
  // The cases fill these fields by position. Status comes last with a default, so only the case
  // that passes over a nearer street has to give one.
  struct Case {
    const char* what;
    const View* view;
    double x, y;
    Curb_approach approach;
    double heading, tolerance;
    std::int32_t source;
    std::int64_t object_id;
    double position;
    bool right_side;
    double distance;
    Location_status status = Location_status::located;
  };
  const double d5 = 5.0;
  // Positions are fractions of the feature's length: x 1030 on a 100 m street is 0.3, and y 5150
  // on the 200 m avenue 1 from y 5000 is 0.75. On the one-way street the reported side follows the
  // requested approach, so the point at y 5010 on its left reads as right for right_of_vehicle.
  // Angular differences never exceed 180, so a tolerance of 400 admits every heading.
  const Case cases[] = {
      {"left of a two-way street", &plain, 1030, 5110, Curb_approach::either_side, -1, -1, streets,
       20, 0.3, false, 10.0},
      {"right of it", &plain, 1070, 5095, Curb_approach::either_side, -1, -1, streets, 20, 0.7,
       true, d5},
      // Avenues 1 and 2 and streets 20 and 39 are all 50 m away.
      {"ties: smaller source, then smaller id", &plain, 1050, 5150, Curb_approach::either_side, -1,
       -1, avenues, 1, 0.75, true, 50.0},
      {"one-way, right of vehicle", &restricted, 1040, 5010, Curb_approach::right_of_vehicle, -1,
       -1, streets, 1, 0.4, true, 10.0},
      {"one-way, left of vehicle", &restricted, 1040, 4990, Curb_approach::left_of_vehicle, -1, -1,
       streets, 1, 0.4, false, 10.0},
      {"one-way, either side keeps the point's side", &restricted, 1040, 5010,
       Curb_approach::either_side, -1, -1, streets, 1, 0.4, false, 10.0},
      {"heading 370 within 400 lets everything pass", &plain, 1030, 5110,
       Curb_approach::either_side, 370, 400, streets, 20, 0.3, false, 10.0},
      {"heading east along the street", &plain, 1030, 5110, Curb_approach::either_side, 90, 10,
       streets, 20, 0.3, false, 10.0},
      {"heading north: the avenue instead", &plain, 1030, 5110, Curb_approach::either_side, 0, 10,
       avenues, 1, 0.55, true, 30.0},
      // Heading west, one-way street 1 is unusable either way, so the
      // two-way street beyond it is taken, not being the nearest street.
      {"heading against a one-way street: the next street", &edges_restricted, 1040, 5010,
       Curb_approach::either_side, 270, 10, streets, 20, 0.4, true, 90.0,
       Location_status::located_not_nearest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const trevan::Stop stop = locate(*c.view, c.x, c.y, c.approach, {}, c.heading, c.tolerance);
    EXPECT_EQ(c.status, stop.m_location_status);
    EXPECT_EQ(c.source, stop.m_network_location.source_index);
    EXPECT_EQ(c.object_id, stop.m_network_location.object_id);
    EXPECT_NEAR(c.position, stop.m_network_location.position, 1e-12);
    EXPECT_EQ(c.right_side, stop.m_network_location.right_side);
    EXPECT_NEAR(c.distance, stop.m_distance_to_network, 1e-9);
    ASSERT_TRUE(stop.m_located_point);
  }
}

// Random points inside the grid against GEOS's nearest feature over the
// same shapes (tools/locator_nearest_geos.py).
TEST_F(Network_locator_test, random_points_find_the_feature_geos_finds_nearest)
{
  const View plain(network());
  std::ifstream nearest(std::string(GAVLIN_TEST_DATA_DIR) + "/locator_nearest.csv");
  std::string row;
  std::getline(nearest, row);
  int read = 0;
  while (std::getline(nearest, row)) {
    SCOPED_TRACE(row);
    std::istringstream fields(row);
    std::vector<double> v;
    for (std::string field; std::getline(fields, field, ',');)
      v.push_back(std::stod(field));
    // A row holds x, y, source index, object id, position and distance; a short row would make the
    // fixed indices below run past the end.
    ASSERT_EQ(6u, v.size());
    const trevan::Stop stop = locate(plain, v[0], v[1]);
    EXPECT_EQ(Location_status::located, stop.m_location_status);
    EXPECT_EQ(static_cast<std::int32_t>(v[2]), stop.m_network_location.source_index);
    EXPECT_EQ(static_cast<std::int64_t>(v[3]), stop.m_network_location.object_id);
    EXPECT_NEAR(v[4], stop.m_network_location.position, 1e-9);
    EXPECT_NEAR(v[5], stop.m_distance_to_network, 1e-9);
    ++read;
  }
  // An unopened file gives no rows and no failures, so the count proves that the comparisons took
  // place.
  EXPECT_EQ(40, read);
}

TEST_F(Network_locator_test, the_located_point_and_source_name_are_reported)
{
  const auto town = network();
  const View view(town);
  // The located point is the foot on the street, (1030, 5100), not the point that was given 10 m
  // above it.
  const trevan::Stop stop = locate(view, 1030, 5110);
  EXPECT_EQ("Street_lines", stop.m_located_source_name);
  EXPECT_NEAR(1030.0, stop.m_located_point->get_x(), 1e-9);
  EXPECT_NEAR(5100.0, stop.m_located_point->get_xy().y, 1e-9);
}

TEST_F(Network_locator_test, junctions_skip_closed_ones_and_report_the_farther_as_not_nearest)
{
  // Only the junctions are searched; junction 50 is closed.
  const auto town = network(false);
  const std::vector<std::int32_t> closed{attribute(town, "Closed")};
  const View view(town, 3, &closed);
  // Row 2 and column 9 give 2 * 20 + 9 + 1 = 50. A point 30 m east of that junction is 70 m from
  // junction 51, the next open one.
  const auto [x50, y50] = junction_xy(2, 9);
  const trevan::Stop stop = locate(view, x50 + 30, y50);
  // The status records that something nearer was passed over, not merely that the result is far
  // away; with junction 50 open the same point is plainly located.
  EXPECT_EQ(Location_status::located_not_nearest, stop.m_location_status);
  EXPECT_EQ(junctions, stop.m_network_location.source_index);
  EXPECT_EQ(51, stop.m_network_location.object_id);
  // A junction has no length and no sides, so it is reported with position 0 and the right side.
  EXPECT_EQ(0.0, stop.m_network_location.position);
  EXPECT_TRUE(stop.m_network_location.right_side);
  EXPECT_NEAR(70.0, stop.m_distance_to_network, 1e-9);

  const View open(town);
  const trevan::Stop nearest = locate(open, x50 + 30, y50);
  EXPECT_EQ(Location_status::located, nearest.m_location_status);
  EXPECT_EQ(50, nearest.m_network_location.object_id);
}

TEST_F(Network_locator_test, a_point_on_a_blocked_stretch_moves_next_to_the_nearer_end_of_it)
{
  const auto town = network();
  const View plain(town);
  // Street 20 blocked from 0.45 to 0.6 of its length, in both directions.
  View::Network_barriers barriers;
  // The order of the two ends selects the direction: 0.45 to 0.6 gives the ranges on the along
  // side, and the reversed pair below those on the against side. Both are needed to block the
  // street for either direction.
  for (const View::Edge_range& range : plain.get_edges_for_source_object(
           View::Source_object_range{{streets, 20}, 0.45, 0.6}, false))
    barriers.edge_ranges.push_back(range);
  for (const View::Edge_range& range : plain.get_edges_for_source_object(
           View::Source_object_range{{streets, 20}, 0.6, 0.45}, false))
    barriers.edge_ranges.push_back(range);
  const View blocked(town, 3, nullptr, nullptr, &barriers);
  // The point projects to 0.5, inside the block. The end at 0.45 is 0.05 away and the one at 0.6
  // is 0.1 away, so the stop goes to the lower end.
  const trevan::Stop stop = locate(blocked, 1050, 5105);
  EXPECT_EQ(Location_status::located, stop.m_location_status);
  EXPECT_EQ(20, stop.m_network_location.object_id);
  // A hundredth of the open stretch 0 to 0.45 in from the block, whichever
  // direction is tested: the nearer side of the block from 0.5.
  EXPECT_NEAR(0.45 - 0.0045, stop.m_network_location.position, 1e-12);
}

TEST_F(Network_locator_test, a_point_with_nothing_usable_anywhere_ends_unlocated)
{
  const auto town = network(false);
  const View plain(town);
  View::Network_barriers barriers;
  // Closes all 400 junctions; as the edges are not searched in this network, no candidate is left
  // anywhere.
  for (std::int64_t j = 1; j <= grid_size * grid_size; ++j)
    barriers.junction_eids.push_back(j);
  const View closed(town, 3, nullptr, nullptr, &barriers);
  const auto start = std::chrono::steady_clock::now();
  const trevan::Stop stop = locate(closed, 1500, 5500);
  // A search that widens until it finds something usable would never end here, so the time limit
  // is part of what is tested.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(Location_status::not_located, stop.m_location_status);
  // A completed search without a result leaves -1 as the distance. A locator that can't search at
  // all leaves 0 instead.
  EXPECT_EQ(-1.0, stop.m_distance_to_network);
  EXPECT_EQ(-1, stop.m_network_location.source_index);
  EXPECT_TRUE(stop.m_located_source_name.empty());
}

TEST_F(Network_locator_test, a_point_far_from_every_table_is_placed_without_growing_pass_by_pass)
{
  const auto town = network();
  const View view(town);
  const auto start = std::chrono::steady_clock::now();
  // A search square doubling from 50 m would need more than thirty passes to reach the town from
  // here.
  const trevan::Stop far = locate(view, 1e12, 1e12);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(Location_status::located, far.m_location_status);
  const auto [x, y] = junction_xy(grid_size - 1, grid_size - 1);
  // The corner nearest to a point so far out on the diagonal is the last junction. Doubles near
  // 1e12 are about 1.2e-4 apart, so the comparison allows a millimetre instead of the usual 1e-9.
  EXPECT_NEAR(x, far.m_located_point->get_x(), 1e-3);
  EXPECT_NEAR(y, far.m_located_point->get_xy().y, 1e-3);

  // Comparisons with a NaN coordinate are false, so no distance can ever be the smallest; the call
  // must still return, with the stop unlocated.
  const trevan::Stop nowhere = locate(view, std::nan(""), 5000);
  EXPECT_EQ(Location_status::not_located, nowhere.m_location_status);
}

TEST_F(Network_locator_test, locations_given_by_source)
{
  const auto town = network();
  const View view(town);
  Network_locator locator(view, "Minutes", {}, mercator(), mercator());
  struct Case {
    const char* what;
    std::string source;
    std::int64_t object_id;
    double position;
    // An empty value marks a location that must be refused, so one field decides both the expected
    // status and whether a point is compared.
    std::optional<std::pair<double, double>> point;
  };
  const Case cases[] = {
      {"first vertex", "Street_lines", 20, 0.0, std::make_pair(1000.0, 5100.0)},
      {"last vertex", "Street_lines", 20, 1.0, std::make_pair(1100.0, 5100.0)},
      {"half the planar length over two segments", "Avenue_lines", 1, 0.5,
       std::make_pair(1000.0, 5100.0)},
      {"a quarter", "Avenue_lines", 1, 0.25, std::make_pair(1000.0, 5050.0)},
      {"a junction", "Junction_points", 22, 0.0, std::make_pair(1100.0, 5100.0)},
      {"object id 0", "Street_lines", 0, 0.5, std::nullopt},
      {"unknown source", "Lanes", 20, 0.5, std::nullopt},
      {"position past the end", "Street_lines", 20, 1.5, std::nullopt},
      {"no such feature", "Street_lines", 9999, 0.5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<trevan::Stop> stops{trevan::Stop("stop", point_at(0, 0))};
    stops[0].override_network_location(c.source, c.object_id, c.position, true);
    // The same location goes through a stop and a point barrier, as each has its own locating
    // method and both must agree.
    std::vector<trevan::Point_barrier> barriers{trevan::Point_barrier(point_at(0, 0))};
    barriers[0].override_network_location(c.source, c.object_id, c.position, true);
    EXPECT_TRUE(locator.locate_route_stops(stops, false));
    EXPECT_TRUE(locator.locate_point_barriers(barriers, false));
    const Location_status expected =
        c.point ? Location_status::located : Location_status::not_located;
    EXPECT_EQ(expected, stops[0].m_location_status);
    EXPECT_EQ(expected, barriers[0].m_location_status);
    // An unlocated record has no point to compare, so the checks below would fail for a case that
    // behaved as expected.
    if (!c.point)
      continue;
    ASSERT_TRUE(stops[0].m_located_point);
    EXPECT_NEAR(c.point->first, stops[0].m_located_point->get_x(), 1e-9);
    EXPECT_NEAR(c.point->second, stops[0].m_located_point->get_xy().y, 1e-9);
  }
}

TEST_F(Network_locator_test, a_source_table_without_points_or_lines_is_refused)
{
  const auto town = network();
  const View view(town);
  Network_locator locator(view, "Minutes", {}, mercator(), mercator());
  std::vector<trevan::Stop> stops{trevan::Stop("stop", point_at(0, 0))};
  // The first half shows that a source table with shapes is accepted, so the exception further
  // down comes from the table and not from the call.
  stops[0].override_network_location("Junction_points", 1, 0.0, true);
  EXPECT_NO_THROW(locator.locate_route_stops(stops, false));

  // The town's own source tables have no shape field.
  const std::shared_ptr<Network> shapeless = open_town(network_test::town_definition());
  const View shapeless_view(shapeless);
  Network_locator refusing(shapeless_view, "Minutes", {}, mercator(), mercator());
  std::vector<trevan::Stop> unplaced{trevan::Stop("stop", point_at(1030, 5110))};
  // A table without shapes is an error of the network and is thrown, whereas a stop that finds no
  // place is only marked unlocated.
  EXPECT_THROW(refusing.locate_route_stops(unplaced, false), std::runtime_error);
}

TEST_F(Network_locator_test, without_an_impedance_nothing_is_located)
{
  const auto town = network();
  const View view(town);
  // Unknown attribute names are accepted by the constructor; the effect shows when locating.
  Network_locator locator(view, "NoSuchCost", {"NoSuchRestriction"}, mercator(), mercator());
  std::vector<trevan::Stop> stops{trevan::Stop("stop", point_at(1030, 5110))};
  // Set beforehand to show that a stop left unlocated keeps its side, while its object id reads
  // -1.
  stops[0].m_network_location.right_side = true;
  locator.locate_route_stops(stops, true);
  EXPECT_EQ(Location_status::not_located, stops[0].m_location_status);
  EXPECT_EQ(-1, stops[0].m_network_location.object_id);
  EXPECT_TRUE(stops[0].m_network_location.right_side);
  EXPECT_EQ(0.0, stops[0].m_distance_to_network);
  EXPECT_FALSE(stops[0].m_located_point);
}

TEST_F(Network_locator_test, located_records_are_kept_unless_all_are_relocated)
{
  const auto town = network();
  const View view(town);
  Network_locator locator(view, "Minutes", {}, mercator(), mercator());
  // The stop is recorded on street 7 while its point lies beside street 20, so the object id tells
  // whether the record was kept or searched for again.
  std::vector<trevan::Stop> stops{located_stop(streets, 7, 0.5)};
  stops[0].m_point = point_at(1030, 5110);
  EXPECT_FALSE(locator.locate_route_stops(stops, false));
  EXPECT_EQ(7, stops[0].m_network_location.object_id);
  EXPECT_TRUE(locator.locate_route_stops(stops, true));
  EXPECT_EQ(20, stops[0].m_network_location.object_id);
}

TEST_F(Network_locator_test, the_first_stop_advances_only_with_a_length_attribute)
{
  // Relabels the impedance as metres, which gives the network a length attribute the advance can
  // be measured with.
  const auto metres = [](std::vector<Definition::Attribute>& attributes) {
    attribute_named(attributes, "Minutes").units = Definition::Attribute_units::meters;
  };
  const auto town = open_town(located_town(true, metres));
  const View view(town);
  // Street 20's own length first, then past its end onto what follows.
  const std::int64_t along = [&] {
    for (const View::Edge_position& e :
         view.get_edges_for_source_object(View::Source_object_position{{streets, 20}, 0.3}, false))
      if (view.get_edge_direction(e.eid) == View::Edge_direction::along)
        return e.eid;
    return std::int64_t{-1};
  }();
  const std::int32_t length = town->get_definition().find_attribute("Minutes");
  const double street_length = view.get_edge_cost(along, length);
  // The last argument is the advance, here a fifth of the street's length as the attribute
  // measures it. The stop found at 0.3 therefore ends at 0.3 + 0.2 = 0.5.
  Network_locator short_advance(view, "Minutes", {}, mercator(), mercator(), -1, -1, 1.0,
                                street_length * 0.2);
  std::vector<trevan::Stop> stops{trevan::Stop("a", point_at(1030, 5110)),
                                  trevan::Stop("b", point_at(1030, 5110))};
  short_advance.locate_route_stops(stops, false);
  EXPECT_EQ(20, stops[0].m_network_location.object_id);
  EXPECT_NEAR(0.5, stops[0].m_network_location.position, 1e-9);
  EXPECT_NEAR(0.3, stops[1].m_network_location.position, 1e-12) << "only the first advances";

  // Without a length attribute the stop stays where it was found.
  const auto plain_town = network();
  const View plain(plain_town);
  // The advance is far longer than the whole town, so the unchanged position shows that it was
  // ignored, not that it was too small to notice.
  Network_locator no_length(plain, "Minutes", {}, mercator(), mercator(), -1, -1, 1.0, 1e6);
  std::vector<trevan::Stop> unmoved{trevan::Stop("a", point_at(1030, 5110))};
  no_length.locate_route_stops(unmoved, false);
  EXPECT_NEAR(0.3, unmoved[0].m_network_location.position, 1e-12);
}

// The statements that read a source table while the action runs.
std::vector<std::string> table_reads(sqlite3* handle, const std::function<void()>& action)
{
  std::vector<std::string> statements;
  // SQLite takes a plain function pointer, so the lambda can't capture and the vector travels as
  // the context argument. The text it passes is the unexpanded statement, in which parameters such
  // as :xmin keep their names; the filter in the test below relies on that.
  sqlite3_trace_v2(
      handle, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* text) {
        const std::string sql = static_cast<const char*>(text);
        for (const char* table : {"Avenue_lines", "Street_lines", "Junction_points"})
          if (sql.find(std::string("FROM \"") + table + "\"") != std::string::npos ||
              sql.find(std::string("from \"") + table + "\"") != std::string::npos)
            static_cast<std::vector<std::string>*>(context)->push_back(sql);
        return 0;
      },
      &statements);
  action();
  // The trace holds a pointer to the local vector, so it is removed before the function returns.
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
  return statements;
}

TEST_F(Network_locator_test, each_pass_reads_each_table_it_reaches_once_with_two_fields)
{
  const auto town = network();
  const View view(town);
  // 300 m south of the grid: the squares of 50, 100 and 200 m miss every
  // table's extent and read nothing; the 400 m square reads each table.
  trevan::Stop stop("stop", point_at(1030, 4700));
  // The helper returns only the statements, so the lambda hands the located stop out through the
  // captured variable.
  const std::vector<std::string> reads =
      table_reads(handle(), [&] { stop = locate(view, 1030, 4700); });
  // Street 1 is 300 m away straight up, while the end of avenue 1 and junction 1, both 30 m to the
  // west, are about 301.5 m away.
  EXPECT_EQ(1, stop.m_network_location.object_id);
  EXPECT_EQ(streets, stop.m_network_location.source_index);
  std::map<std::string, int> per_table;
  for (const std::string& sql : reads) {
    SCOPED_TRACE(sql);
    // The extent of each table is scanned once, apart from the searches.
    if (sql.find("maxx >= :xmin") == std::string::npos)
      continue;
    for (const char* table : {"Avenue_lines", "Street_lines", "Junction_points"})
      if (sql.find(table) != std::string::npos)
        ++per_table[table];
    // A find result of 0 means that the statement starts with this text, so an additional column
    // would fail the check.
    EXPECT_EQ(0u, sql.find("select \"SHAPE\",\"OBJECTID\" from"))
        << "only the shape and object id are read";
  }
  // A second pass over a table would raise its count to 2, and a table that was never reached
  // would be absent from the map.
  EXPECT_EQ((std::map<std::string, int>{
                {"Avenue_lines", 1}, {"Junction_points", 1}, {"Street_lines", 1}}),
            per_table);
}

TEST_F(Network_locator_test, a_geographic_network_searches_in_degrees)
{
  const auto town = open_town(town_variant([](std::vector<Definition::Attribute>&) {}, {}, 4326));
  const View view(town);
  const Network_locator locator(view, "Minutes", {}, nullptr, nullptr);
  // The factor is the number of degrees to a metre, so 50 m become about 0.000449 degrees. In the
  // projected network the unit is already the metre and 50 stays 50.
  EXPECT_DOUBLE_EQ(50 * 8.98312e-6, locator.convert_meters_to_native_distance(50));
  EXPECT_DOUBLE_EQ(1600.0, locator.convert_native_distance_to_meters(1600 * 8.98312e-6));
  const auto projected = network();
  const View projected_view(projected);
  const Network_locator metres(projected_view, "Minutes", {}, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(50.0, metres.convert_meters_to_native_distance(50));
}

TEST(Network_locator_angles, differences_fold_into_half_a_circle)
{
  // 350 and 10 differ by 340, which folds to 360 - 340 = 20. In the next check 540 is one full
  // turn plus 180, the largest difference possible.
  EXPECT_DOUBLE_EQ(20.0, Network_locator::get_angular_delta(350, 10));
  EXPECT_DOUBLE_EQ(180.0, Network_locator::get_angular_delta(0, 540));
  EXPECT_DOUBLE_EQ(90.0, Network_locator::get_angular_delta(-90, 0));
}

} // namespace
} // namespace route_test
