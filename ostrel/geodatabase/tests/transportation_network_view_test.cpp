// The query view's element numbering over the city network: directed edge
// ids, counts, features to elements and back with positions, coordinates,
// azimuths, end junctions, turn participation, hierarchy, free-flow times,
// profile ids and local times, every one compared with the writer's
// description of the city (City_ND.json), and every refusal with its text.
#include "transportation_network_fixture.h"

#include "geodatabase/transportation_network_view.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace network_test;
using Wexo_ostrel::Common::Date_time;
using Wexo_ostrel::Common::JSON_array;
using Wexo_ostrel::Common::JSON_object;
using View = gdb::Transportation_network_view;
using Element_type = View::Element_type;

namespace {

// The view hands out two ids for each stored edge, so the directed ids run from 1 to 1520: stored
// edge b is 2b - 1 along its direction and 2b against it.
constexpr std::int64_t stored_edges = 760;
// These are the source indices of the city's definition. They go into Source_object as they stand,
// so their values have to match the order the sources have there.
constexpr int avenues = 0, streets = 1, junctions = 2;

std::string text_of(const std::vector<View::Edge_position>& positions)
{
  std::string text;
  for (const View::Edge_position& p : positions)
    text += (text.empty() ? "" : " ") + std::to_string(p.eid) + "@" + std::to_string(p.position);
  return text;
}

std::string text_of(const std::vector<View::Edge_range>& ranges)
{
  std::string text;
  for (const View::Edge_range& r : ranges)
    text += (text.empty() ? "" : " ") + std::to_string(r.eid) + "@" +
            std::to_string(r.from_position) + "-" + std::to_string(r.to_position);
  return text;
}

// Every test gets its own network and view. The view is declared after the network, so it is
// destroyed first.
class Network_view : public City_test {
protected:
  void SetUp() override
  {
    // GoogleTest calls only the most derived SetUp, so the base class's has to be called from
    // here.
    City_test::SetUp();
    network_ = open_city();
    view_ = std::make_unique<View>(network_);
  }
  std::shared_ptr<Network> network_;
  std::unique_ptr<View> view_;
};

TEST_F(Network_view, directed_edges_number_each_stored_edge_twice)
{
  EXPECT_EQ(400, view_->get_element_count(Element_type::junction));
  EXPECT_EQ(2 * stored_edges, view_->get_element_count(Element_type::edge));
  EXPECT_EQ(0, view_->get_element_count(Element_type::turn));
  EXPECT_EQ(4, view_->get_max_valence());
  EXPECT_EQ(2, view_->get_max_edge_hierarchy_value());
  EXPECT_EQ(network_, view_->get_network());

  // An odd id's partner is the next id and an even id's the one before. Trying 5 and 6 as well as
  // 1 and 2 rules out a fixed answer, and 1519 with 1520 covers the end of the range.
  const std::pair<std::int64_t, std::int64_t> pairs[] = {
      {1, 2}, {2, 1}, {5, 6}, {6, 5}, {2 * stored_edges - 1, 2 * stored_edges}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(pair.second, view_->get_edge_in_other_direction(pair.first)) << pair.first;
    // Parity alone decides the direction: odd is along, even is against.
    EXPECT_EQ(pair.first % 2 ? View::Edge_direction::along : View::Edge_direction::against,
              view_->get_edge_direction(pair.first));
  }
  // The values just outside 1 to 1520, and the smallest 64-bit number, from which not even one can
  // be subtracted without overflow. The range check therefore has to come before any arithmetic on
  // the id.
  for (std::int64_t bad : {std::int64_t{0}, std::int64_t{-1}, 2 * stored_edges + 1,
                           std::numeric_limits<std::int64_t>::min()}) {
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { view_->get_edge_in_other_direction(bad); },
        "Transportation_network_view::get_edge_in_other_direction", std::to_string(bad));
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
        [&] { view_->get_edge_direction(bad); }, "Transportation_network_view::get_edge_direction",
        std::to_string(bad));
  }
  // A number that names no element type is refused, while turn is a valid type that merely has no
  // elements here and gives 0.
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { view_->get_element_count(static_cast<Element_type>(3)); },
      "Transportation_network_view::get_element_count");
}

// Every feature of the city, read back through the view: its edges at its
// junction positions and at every edge's middle, its ranges, each directed
// edge's feature position and end junctions.
TEST_F(Network_view, every_feature_maps_to_its_edge_chain_and_back)
{
  const std::shared_ptr<JSON_object> city = city_description();
  const std::shared_ptr<JSON_array> features = city->get_JSON_array("features");
  // An assertion rather than an expectation, because a description of another size would make the
  // loop below prove something else.
  ASSERT_EQ(580u, features->size());
  for (std::size_t i = 0; i < features->size(); ++i) {
    const auto feature = std::static_pointer_cast<JSON_object>((*features)[i]);
    const View::Source_object object{feature->get_int32("source"), feature->get_int32("oid")};
    const auto edges = feature->get_JSON_array("edges");
    // Junctions and positions have one entry more than edges: edge k runs from entry k to entry k
    // + 1. Avenue feature 1 has edges 1 and 21 and positions 0, 0.375 and 1.
    const auto ends = feature->get_JSON_array("junctions");
    const auto positions = feature->get_JSON_array("positions");
    const std::string label =
        std::to_string(object.source_index) + ":" + std::to_string(object.object_id);
    const std::size_t count = edges->size();
    std::string whole_along, whole_against, point;
    for (std::size_t k = 0; k < count; ++k) {
      // The description counts stored edges, so each id is turned into its two directed ids before
      // the view is asked.
      const std::int64_t b = edges->get_int32(k);
      const double f = positions->get_double(k);
      const double t = positions->get_double(k + 1);
      // Its middle: both directions half way.
      const std::string middle =
          std::to_string(2 * b - 1) + "@0.500000 " + std::to_string(2 * b) + "@0.500000";
      // The middle is the one place where both directions give the same position. For edge 1 on
      // avenue 1 it is (0 + 0.375) / 2 = 0.1875 on the feature and 0.5 on ids 1 and 2.
      EXPECT_EQ(middle, text_of(view_->get_edges_for_source_object(
                            View::Source_object_position{object, (f + t) / 2}, true)))
          << label;
      // The expected range texts grow edge by edge in the feature's own order, for the against
      // direction too. Avenue 1 read from 1 to 0 therefore lists id 2 before id 42, although a
      // traveller would pass 42 first.
      whole_along += (k ? " " : "") + std::to_string(2 * b - 1) + "@0.000000-1.000000";
      whole_against += (k ? " " : "") + std::to_string(2 * b) + "@0.000000-1.000000";

      for (const std::int64_t eid : {2 * b - 1, 2 * b}) {
        const bool along = eid % 2 == 1;
        const View::Source_object source = view_->get_source_object_for_edge(eid);
        EXPECT_EQ(object.source_index, source.source_index) << label;
        EXPECT_EQ(object.object_id, source.object_id) << label;
        // Both ends and one point off the middle: at 0.5 a forgotten mirroring would go unnoticed.
        for (double at : {0.0, 0.25, 1.0}) {
          const View::Source_object_position mapped =
              view_->get_source_object_for_edge(View::Edge_position{eid, at});
          // An edge position is a share of the stretch from f to t, counted from f along the edge
          // and from t against it. For edge 21, with f 0.375 and t 1, position 0.25 is 0.53125 on
          // id 41 and 0.84375 on id 42.
          const double expected = along ? f + at * (t - f) : t - at * (t - f);
          EXPECT_DOUBLE_EQ(expected, mapped.position) << label << " " << eid << " " << at;
          EXPECT_EQ(object.object_id, mapped.source_object.object_id);
        }
        // A range keeps the direction of travel, so against the edge its from_position is the
        // larger number: 0.25 to 0.5 on id 42 gives 0.84375 to 0.6875.
        const View::Source_object_range range =
            view_->get_source_object_for_edge(View::Edge_range{eid, 0.25, 0.5});
        EXPECT_DOUBLE_EQ(along ? f + 0.25 * (t - f) : t - 0.25 * (t - f), range.from_position);
        EXPECT_DOUBLE_EQ(along ? f + 0.5 * (t - f) : t - 0.5 * (t - f), range.to_position);
        // The end junctions swap with the direction, so the entry after the edge is where the odd
        // id arrives and where the even id sets out.
        const auto junction_pair = view_->get_from_to_junctions(eid);
        const std::int64_t from = ends->get_int32(k), to = ends->get_int32(k + 1);
        EXPECT_EQ(along ? from : to, junction_pair.first) << label << " " << eid;
        EXPECT_EQ(along ? to : from, junction_pair.second) << label << " " << eid;
      }
    }
    // The feature's ends and, where it has one, the junction between its
    // edges (four entries: both directions of both edges).
    const std::int64_t first = edges->get_int32(0), last = edges->get_int32(count - 1);
    // At the feature's start only its first edge answers, with the along id at its beginning and
    // the against id at its end.
    EXPECT_EQ(std::to_string(2 * first - 1) + "@0.000000 " + std::to_string(2 * first) +
                  "@1.000000",
              text_of(view_->get_edges_for_source_object(View::Source_object_position{object, 0.0},
                                                         true)))
        << label;
    // At the other end it is the last edge, and the two positions change places. With a single
    // edge, first and last are the same.
    EXPECT_EQ(std::to_string(2 * last - 1) + "@1.000000 " + std::to_string(2 * last) + "@0.000000",
              text_of(view_->get_edges_for_source_object(View::Source_object_position{object, 1.0},
                                                         true)))
        << label;
    if (count == 2) {
      EXPECT_EQ(std::to_string(2 * first - 1) + "@1.000000 " + std::to_string(2 * first) +
                    "@0.000000 " + std::to_string(2 * last - 1) + "@0.000000 " +
                    std::to_string(2 * last) + "@1.000000",
                text_of(view_->get_edges_for_source_object(
                    View::Source_object_position{object, positions->get_double(1)}, true)))
          << label;
    }
    // The order of the range's bounds picks the direction: 0 to 1 gives only odd ids, 1 to 0 only
    // even ones.
    EXPECT_EQ(whole_along, text_of(view_->get_edges_for_source_object(
                               View::Source_object_range{object, 0.0, 1.0}, true)));
    EXPECT_EQ(whole_against, text_of(view_->get_edges_for_source_object(
                                 View::Source_object_range{object, 1.0, 0.0}, true)));
  }
}

TEST_F(Network_view, positions_split_between_edges_and_directions)
{
  // Avenue feature 1: edges 1 ([0, 0.375]) and 21 ([0.375, 1]); street 1
  // covers edge 381 whole.
  const View::Source_object avenue{avenues, 1};
  // 0.09375 of the feature is 0.09375 / 0.375 = 0.25 of edge 1, and 1 - 0.25 = 0.75 seen from the
  // other side.
  EXPECT_EQ("1@0.250000 2@0.750000", text_of(view_->get_edges_for_source_object(
                                         View::Source_object_position{avenue, 0.09375}, false)));
  // 0.5 lies on edge 21, (0.5 - 0.375) / 0.625 = 0.2 of the way along it.
  EXPECT_EQ("41@0.200000 42@0.800000", text_of(view_->get_edges_for_source_object(
                                           View::Source_object_position{avenue, 0.5}, false)));
  // The ranges, worked by hand. The first leaves edge 1 at its end and enters 41 at its start. The
  // second runs backwards: on 42 from 1 - 0.2 = 0.8 to the end, on 2 from the start to 1 - 0.25 =
  // 0.75. A range of no length counts as running along, so it gives odd ids only, one for each
  // edge it touches: two at the junction 0.375, one at 0.2, where 0.2 / 0.375 = 0.533333.
  struct Range_case {
    double from, to;
    const char* expected;
  } ranges[] = {
      {0.09375, 0.5, "1@0.250000-1.000000 41@0.000000-0.200000"},
      {0.5, 0.09375, "2@0.000000-0.750000 42@0.800000-1.000000"},
      {0.375, 0.375, "1@1.000000-1.000000 41@0.000000-0.000000"},
      {0.2, 0.2, "1@0.533333-0.533333"},
  };
  for (const Range_case& c : ranges)
    EXPECT_EQ(c.expected, text_of(view_->get_edges_for_source_object(
                              View::Source_object_range{avenue, c.from, c.to}, true)))
        << c.from << " " << c.to;

  // A whole-feature edge against its direction: positions mirror.
  EXPECT_DOUBLE_EQ(0.75,
                   view_->get_source_object_for_edge(View::Edge_position{762, 0.25}).position);
  // Id 762 is stored edge 381 against its direction. The edge covers its whole feature, so a
  // position p maps to 1 - p: 0.25 to 0.75 and 0.5 to itself.
  const View::Source_object_range mirrored =
      view_->get_source_object_for_edge(View::Edge_range{762, 0.25, 0.5});
  EXPECT_DOUBLE_EQ(0.75, mirrored.from_position);
  EXPECT_DOUBLE_EQ(0.5, mirrored.to_position);
  EXPECT_EQ(streets, mirrored.source_object.source_index);
  EXPECT_EQ(1, mirrored.source_object.object_id);
  // On a partial edge against its direction the range runs from its end.
  const View::Source_object_range partial =
      view_->get_source_object_for_edge(View::Edge_range{2, 0.0, 1.0});
  // Edge 1 ends at 0.375 of avenue 1, so its against id 2 starts there and runs down to 0.
  // Mirroring over the whole feature instead of over the edge's stretch would start at 1.
  EXPECT_DOUBLE_EQ(0.375, partial.from_position);
  EXPECT_DOUBLE_EQ(0.0, partial.to_position);
}

TEST_F(Network_view, junctions_and_their_features_correspond)
{
  const std::shared_ptr<JSON_object> city = city_description();
  const std::shared_ptr<JSON_array> weights = city->get_JSON_array("junction_weights");
  ASSERT_EQ(400u, weights->size());
  // In this network a junction's element id equals its object id, so the two lookups can be
  // checked as inverses of each other by number.
  for (std::size_t i = 0; i < weights->size(); ++i) {
    const auto junction = std::static_pointer_cast<JSON_object>((*weights)[i]);
    const std::int64_t eid = junction->get_int32("eid");
    const View::Source_object source = view_->get_source_object_for_junction(eid);
    EXPECT_EQ(junctions, source.source_index);
    EXPECT_EQ(eid, source.object_id);
    EXPECT_EQ(eid, view_->get_junction_for_source_object({junctions, eid}));
    const auto xy = view_->get_junction_coordinates(eid);
    // Exact comparison on purpose: the coordinates have to come back as the very doubles the
    // description holds.
    EXPECT_EQ(junction->get_double("x"), xy.first) << eid;
    EXPECT_EQ(junction->get_double("y"), xy.second) << eid;
  }
}

TEST_F(Network_view, every_edge_gives_its_stored_facts_in_both_directions)
{
  const std::shared_ptr<JSON_object> city = city_description();
  const std::shared_ptr<JSON_array> edges = city->get_JSON_array("edges");
  ASSERT_EQ(static_cast<std::size_t>(stored_edges), edges->size());
  // Azimuths are stored in steps of 360 / 256 = 1.40625 degrees. Turning half a circle is 128
  // steps, added or taken away so that the result stays within 0 to 255: 200 becomes 72, which is
  // 101.25 degrees.
  const auto reversed = [](int step) { return (step < 128 ? step + 128 : step - 128) * 1.40625; };
  for (std::size_t i = 0; i < edges->size(); ++i) {
    const auto edge = std::static_pointer_cast<JSON_object>((*edges)[i]);
    const std::int64_t b = edge->get_int32("eid");
    const int from = edge->get_int32("from_azimuth"), to = edge->get_int32("to_azimuth");
    // 1.40625 is 45/32 and each product with a small whole number is exact in a double, so these
    // comparisons need no tolerance.
    const auto along = view_->get_from_to_azimuths(2 * b - 1);
    EXPECT_EQ(from * 1.40625, along.first) << b;
    EXPECT_EQ(to * 1.40625, along.second) << b;
    const auto against = view_->get_from_to_azimuths(2 * b);
    // Against the edge the ends change places as well as the headings: it leaves by the reverse of
    // the stored arrival azimuth and arrives by the reverse of the stored departure azimuth.
    EXPECT_EQ(reversed(to), against.first) << b;
    EXPECT_EQ(reversed(from), against.second) << b;
    // These three belong to the stored edge and not to a direction, so both ids have to give the
    // same values.
    for (const std::int64_t eid : {2 * b - 1, 2 * b}) {
      EXPECT_EQ(edge->get_int32("turn_participation"), view_->get_turn_participation_type(eid));
      EXPECT_EQ(edge->get_bool("hyperedge"), view_->get_edge_is_hyperedge(eid));
      EXPECT_EQ(edge->get_int32("level"), view_->get_edge_hierarchy_value(eid));
    }
    // Only some edges carry a traffic profile. The description gives its base time in seconds and
    // the view answers in minutes, hence the division by 60.
    if (edge->has_pair("profile")) {
      const auto profile = edge->get_JSON_object("profile");
      EXPECT_EQ(profile->get_double("base_seconds") / 60,
                view_->get_edge_freeflow_travel_time_in_minutes(2 * b - 1))
          << b;
      const auto days = profile->get_JSON_array("profile_ids");
      // One profile id for each of the seven days, numbered from 0 to 6.
      for (int day = 0; day < 7; ++day)
        EXPECT_EQ(days->get_int32(static_cast<std::size_t>(day)),
                  view_->get_edge_traffic_profile_id(2 * b - 1, day))
            << b << " " << day;
    } else {
      // Having no free-flow time is told by a negative number, not by zero and not by an
      // exception, so a caller has to test the sign before using the value.
      EXPECT_GT(0, view_->get_edge_freeflow_travel_time_in_minutes(2 * b - 1)) << b;
      // The missing profile id is exactly -1, whatever the day. One day is enough to show it.
      EXPECT_EQ(-1, view_->get_edge_traffic_profile_id(2 * b - 1, 3)) << b;
    }
    // Profiles lie along the edges only.
    EXPECT_GT(0, view_->get_edge_freeflow_travel_time_in_minutes(2 * b));
    EXPECT_EQ(-1, view_->get_edge_traffic_profile_id(2 * b, 0));
  }
}

TEST_F(Network_view, azimuths_turn_half_a_circle_against_the_edge)
{
  // The same rule with numbers written out by hand, so that a mistake shared by the view and the
  // helper in the test above would show here. Id 4 covers the branch point: its stored 128 turns
  // to 0, not to 360.
  struct Case {
    std::int64_t eid;
    double from, to;
  } cases[] = {
      {1, 0.0, 281.25},
      {2, 101.25, 180.0}, // stored 0 and 200
      {3, 180.0, 90.0},
      {4, 270.0, 0.0}, // stored 128 and 64
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from, view_->get_from_to_azimuths(c.eid).first) << c.eid;
    EXPECT_EQ(c.to, view_->get_from_to_azimuths(c.eid).second) << c.eid;
  }
  // Edge 25 carries 600 base seconds.
  EXPECT_EQ(10.0, view_->get_edge_freeflow_travel_time_in_minutes(49));
}

TEST_F(Network_view, local_times_follow_each_elements_zone)
{
  const std::shared_ptr<JSON_object> city = city_description();
  // A moment at which daylight time applies in the zones checked below. The multiplication is done
  // in 64 bits, as the milliseconds do not fit into 32.
  const Date_time summer = Date_time::from_unix_milliseconds(std::int64_t{1719835200} * 1000);
  // The network converts by zone number and the view by element, so agreement shows that the view
  // found the element's zone. The way back must return the same moment, which holds because the
  // local time is far from a clock change, where an hour can occur twice.
  const auto expect_zone = [&](Element_type type, std::int64_t eid, int zone) {
    const Date_time local = network_->convert_utc_time_to_local_time(zone, summer);
    EXPECT_EQ(local, view_->convert_utc_time_to_local_time(type, eid, summer)) << eid;
    EXPECT_EQ(summer, view_->convert_local_time_to_utc_time(type, eid, local)) << eid;
  };
  const auto junction_weights = city->get_JSON_array("junction_weights");
  for (std::size_t i = 0; i < junction_weights->size(); ++i) {
    const auto junction = std::static_pointer_cast<JSON_object>((*junction_weights)[i]);
    expect_zone(Element_type::junction, junction->get_int32("eid"), junction->get_int32("zone"));
  }
  const auto edges = city->get_JSON_array("edges");
  for (std::size_t i = 0; i < edges->size(); ++i) {
    const auto edge = std::static_pointer_cast<JSON_object>((*edges)[i]);
    const std::int64_t b = edge->get_int32("eid");
    // Both directed ids of an edge share the one zone stored for it.
    expect_zone(Element_type::edge, 2 * b - 1, edge->get_int32("zone"));
    expect_zone(Element_type::edge, 2 * b, edge->get_int32("zone"));
  }
  // Zone 4 names no zone the rules know: its times stay as they are.
  EXPECT_EQ(summer, view_->convert_utc_time_to_local_time(Element_type::junction, 400, summer));
  // Three hours between the eastern and the western band.
  EXPECT_EQ(Date_time::from_unix_milliseconds((std::int64_t{1719835200} - 4 * 3600) * 1000),
            view_->convert_utc_time_to_local_time(Element_type::junction, 1, summer));
  // The offsets are spelt out here, 4 hours for junction 1 and 7 for junction 20. The loops above
  // compare the view only with the network and would miss an error common to both.
  EXPECT_EQ(Date_time::from_unix_milliseconds((std::int64_t{1719835200} - 7 * 3600) * 1000),
            view_->convert_utc_time_to_local_time(Element_type::junction, 20, summer));
}

TEST_F(Network_view, without_a_time_zone_attribute_times_pass_through_but_ids_are_checked)
{
  Definition definition = city_definition("Plain_ND");
  definition.set_time_zone_attribute_name("");
  // The index is copied under the definition's name before open_city is called with that
  // definition.
  copy_index("Plain_ND");
  View plain(open_city(definition));
  const Date_time at = Date_time::from_unix_milliseconds(1719835200000);
  // Turns are left out of the loop because the city has none, so turn 1 is already a bad id.
  for (Element_type type : {Element_type::junction, Element_type::edge}) {
    EXPECT_EQ(at, plain.convert_utc_time_to_local_time(type, 1, at));
    EXPECT_EQ(at, plain.convert_local_time_to_utc_time(type, 1, at));
  }
  // Junction 401 is one past the last. No zone is needed to answer, yet the id is still checked,
  // so a wrong id does not pass as an unchanged time.
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { plain.convert_utc_time_to_local_time(Element_type::junction, 401, at); },
      "Transportation_network_view::convert_utc_time_to_local_time");
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { plain.convert_local_time_to_utc_time(Element_type::turn, 1, at); },
      "Transportation_network_view::convert_local_time_to_utc_time");
}

// Every refusal: the operation's text, component 6.
TEST_F(Network_view, every_bad_argument_is_refused_with_the_operations_name)
{
  const std::int64_t E = 2 * stored_edges;
  const View::Source_object avenue{avenues, 1};
  // The value does not matter: the calls that take it have to fail on the type or the id.
  const Date_time at;
  // The shift binds before the or, so this is 2^32 + 1 = 4294967297. Cut to 32 bits it would be 1,
  // the id of a real feature and of a real junction.
  const std::int64_t beyond_32_bits = std::int64_t{1} << 32 | 1;
  struct Case {
    const char* operation;
    std::function<void()> call;
  };
  // Calling through a const reference also shows that the operations used here leave the view's
  // interface state alone: they are const members.
  const View& v = *view_;
  const std::vector<Case> cases = {
      {"get_junction_for_source_object",
       [&] {
         // Sources are numbered 0 to 2 here, so 3 is the first index past them.
         v.get_junction_for_source_object({3, 1});
       }},
      {"get_junction_for_source_object",
       [&] {
         v.get_junction_for_source_object({junctions, -1});
       }},
      {"get_turns_for_source_object",
       [&] {
         // A negative source index has to be caught as well, not only one that is too large.
         v.get_turns_for_source_object({-1, 1});
       }},
      {"get_source_object_for_junction", [&] { v.get_source_object_for_junction(401); }},
      {"get_source_object_for_junction", [&] { v.get_source_object_for_junction(0); }},
      {"get_source_object_for_edge", [&] { v.get_source_object_for_edge(E + 1); }},
      {"get_source_object_for_edge",
       [&] {
         // The bounds of a position are sharp: one ten-millionth past the end is refused and not
         // rounded back to 1.
         v.get_source_object_for_edge(View::Edge_position{1, 1.0000001});
       }},
      {"get_source_object_for_edge",
       [&] {
         // The same just below the start.
         v.get_source_object_for_edge(View::Edge_position{1, -0.0000001});
       }},
      {"get_source_object_for_edge",
       [&] {
         v.get_source_object_for_edge(View::Edge_position{0, 0.5});
       }},
      {"get_source_object_for_edge",
       [&] {
         // A range on a directed edge has to run forwards, since the id already gives the
         // direction.
         v.get_source_object_for_edge(View::Edge_range{1, 0.6, 0.5});
       }},
      {"get_source_object_for_edge",
       [&] {
         v.get_source_object_for_edge(View::Edge_range{1, 0.5, 1.5});
       }},
      {"get_source_object_for_turn", [&] { v.get_source_object_for_turn(1); }},
      {"get_edges_for_source_object",
       [&] {
         v.get_edges_for_source_object(View::Source_object_position{avenue, 1.5}, true);
       }},
      {"get_edges_for_source_object",
       [&] {
         // What is wrong here is the -0.5. The falling order is allowed on a feature, where it
         // selects the against direction.
         v.get_edges_for_source_object(View::Source_object_range{avenue, 0.5, -0.5}, true);
       }},
      // A far object id would reach another feature through its low bits.
      {"get_edges_for_source_object",
       [&] {
         v.get_edges_for_source_object(View::Source_object_position{{avenues, beyond_32_bits}, 0.5},
                                       true);
       }},
      {"get_junction_for_source_object",
       [&] {
         v.get_junction_for_source_object({junctions, beyond_32_bits});
       }},
      {"get_junction_coordinates", [&] { v.get_junction_coordinates(-1); }},
      {"get_from_to_azimuths", [&] { v.get_from_to_azimuths(E + 1); }},
      {"get_from_to_junctions", [&] { v.get_from_to_junctions(0); }},
      {"get_turn_participation_type", [&] { v.get_turn_participation_type(-1); }},
      {"get_edge_is_hyperedge", [&] { v.get_edge_is_hyperedge(E + 1); }},
      {"get_edge_hierarchy_value", [&] { v.get_edge_hierarchy_value(0); }},
      {"get_edge_freeflow_travel_time_in_minutes",
       [&] { v.get_edge_freeflow_travel_time_in_minutes(E + 1); }},
      {"get_edge_traffic_profile_id", [&] { v.get_edge_traffic_profile_id(0, 1); }},
      {"convert_local_time_to_utc_time",
       [&] { v.convert_local_time_to_utc_time(Element_type::edge, E + 1, at); }},
      {"convert_utc_time_to_local_time",
       [&] { v.convert_utc_time_to_local_time(static_cast<Element_type>(3), 1, at); }},
      {"convert_utc_time_to_local_time",
       [&] { v.convert_utc_time_to_local_time(Element_type::turn, 1, at); }},
  };
  // Written out instead of using expect_failure, so that the message is compared as a whole and
  // the component is checked too. An exception of another type is not caught here and fails the
  // test.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string text = std::string("Transportation_network_view::") + cases[i].operation;
    try {
      cases[i].call();
      ADD_FAILURE() << i << " " << text << ": no exception";
    } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
      EXPECT_EQ(text, e.message()) << i;
      EXPECT_EQ(6u, e.component()) << i;
    }
  }
  // The index's own refusals pass through: a source of another element
  // type.
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] {
        // Source 2 and object 1 both exist, so the view's own checks let them through and the
        // index finds that the source holds junctions. The message therefore names the index's
        // operation.
        v.get_edges_for_source_object(View::Source_object_position{{junctions, 1}, 0.5}, true);
      },
      "Network_index::get_edge_infos_for_source_oid");
  // The reverse case: an avenue feature where a junction is wanted.
  expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(
      [&] { v.get_junction_for_source_object(avenue); },
      "Network_index::get_eid_for_junction_source_oid");
}

// An index whose edge 2 points at the chain of another feature (edge 1's):
// the edge's feature lists no record of it, which the operations that need
// the record refuse.
TEST_F(Network_view, an_edge_its_feature_does_not_list_is_refused)
{
  const std::filesystem::path chains = index_folder_ / "Broken_ND_edge_chains";
  // The copy comes before the edit, which then changes only this test's index.
  copy_index("Broken_ND");
  {
    // Opening for both reading and writing keeps the file's content, where writing alone would
    // empty it. The block closes the stream, and so writes the bytes out, before the index is
    // opened.
    std::fstream file(chains, std::ios::in | std::ios::out | std::ios::binary);
    // The chain offsets close the file, one int32 per stored edge.
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(chains)) - 4 * stored_edges +
               4);
    // With 760 entries of four bytes, the seek lands 3036 bytes before the end, on the second
    // entry, which is stored edge 2. Four zero bytes are the offset 0 in either byte order.
    const char zero[4] = {};
    file.write(zero, 4);
  }
  const View broken(open_city(city_definition("Broken_ND")));
  // Ids 3 and 4 are the two directions of the damaged edge 2. The position and range lookups
  // report under separate names of their own, which tells the two overloads apart.
  const struct {
    const char* text;
    std::function<void()> call;
  } cases[] = {
      {"Transportation_network_view::get_source_object_position_for_edge",
       [&] {
         broken.get_source_object_for_edge(View::Edge_position{3, 0.5});
       }},
      {"Transportation_network_view::get_source_object_range_for_edge",
       [&] {
         broken.get_source_object_for_edge(View::Edge_range{4, 0.0, 0.5});
       }},
      {"Transportation_network_view::get_from_to_junctions",
       [&] { broken.get_from_to_junctions(3); }},
  };
  for (const auto& c : cases)
    expect_failure<Wexo_ostrel::Common::Invalid_argument_exception>(c.call, c.text);
  // Edge 1 is still found.
  EXPECT_EQ(1, broken.get_from_to_junctions(1).first);
}

// An index made for another definition lacks the weights the view reads
// after the definition's attributes: refused before any is read.
TEST_F(Network_view, an_index_without_the_views_weights_is_refused)
{
  // The files are copied one by one because this index has another base name than the city's.
  // copy_file throws when a source is missing, so an incomplete copy ends the test at once.
  for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                             "_edge_chains", "_source_data"})
    std::filesystem::copy_file(index_data(std::string("Grid_ND") + suffix),
                               index_folder_ / (std::string("Grid_ND") + suffix));
  // Opening the network succeeds outside the checked call, so the exception can only come from
  // constructing the view.
  const std::shared_ptr<Network> grid = open_city(city_definition("Grid_ND"));
  // The type matters: an unsuitable index is reported as a corrupt network and not as an invalid
  // argument.
  expect_failure<gdb::Transportation_network_corrupt_exception>(
      [&] { View view(grid); }, "Transportation_network_view::Transportation_network_view");
}

} // namespace
