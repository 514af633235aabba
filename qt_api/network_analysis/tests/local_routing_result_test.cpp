// The routing result of an on-device solve, made from a core route result
// built here: one route with its "Total_" costs, times and totals from the
// directions, the maneuver and string type tables, the conditions as
// messages, and the solved stops and barriers paired with their input
// features only when asked for.
#include "local_route_output.h"
#include "local_route_task_parameters_impl.h"
#include "routing_result_impl.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/routing_result.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/symbols/symbol.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"

#include "trevan/route_settings.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;
namespace core = Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Date_time;
using Maneuver = trevan::Route_result::Direction_maneuver;
using String_type = trevan::Route_result::Direction_string_type;

namespace {

// Builds core route results by hand and checks what RoutingResult makes of them, without running a
// solve. The fixture holds route parameters and the core settings behind them, shared through one
// pointer: stops and barriers set on the parameters appear in the settings, and a test then writes
// there what a solve would have written. Each test fills a core result, wraps it with the
// parameters and reads the public side. Input features have to be set before their solved outputs
// are written, because setting them creates the core entries.
class Local_routing_result : public ::testing::Test {
protected:
  void SetUp() override
  {
    parameters_.reset(make_local_route_task_parameters(nullptr));
    settings_ = std::make_shared<trevan::Route_settings>();
    // Input and output share one spatial reference, so geometries can be compared with the inputs
    // directly, with no projection between them.
    settings_->m_input_spatial_reference = core::Spatial_reference::create(3857);
    settings_->m_output_spatial_reference = settings_->m_input_spatial_reference;
    settings_->m_impedance_attribute_name = "Minutes";
    // Minutes is both the impedance and an accumulated attribute, while Length is only
    // accumulated. The tests expect one Total_ or Attr_ entry per name, so the overlap must not
    // produce a second one.
    settings_->m_accumulate_attribute_names = {"Length", "Minutes"};
    // The settings stay shared after this call. Tests rely on that in both directions: they read
    // m_stops after setStops, and change entries that the result then reports.
    parameters_->getImpl()->set_route_settings(settings_);
  }

  // A straight line at y 5000 from x0 to x1, so the envelope of a shape built with it ends at x1.
  static std::shared_ptr<core::Polyline> core_line(double x0, double x1)
  {
    auto line = std::make_shared<core::Polyline>();
    line->start_path(x0, 5000.0);
    line->line_to(x1, 5000.0);
    return line;
  }

  // The type is a plain int so that a test can pass codes outside the table, such as 32 or -1.
  // Geometry and arrival time are the same for every maneuver, one minute past the epoch.
  static Maneuver maneuver(int type, double time, double length, trevan::Route_result::Direction_strings strings)
  {
    Maneuver m;
    m.m_geometry = core_line(1000.0, 1100.0);
    m.m_maneuver_type = static_cast<trevan::Route_result::Direction_maneuver_type>(type);
    m.m_time = time;
    m.m_length = length;
    m.m_eta = Date_time::from_unix_milliseconds(60'000);
    m.m_strings = std::move(strings);
    return m;
  }

  // Tests call this again after changing a return flag or an input, so that each result is built
  // from the parameters as they stand at that moment.
  std::unique_ptr<RoutingResult> result_of(const trevan::Route_result& core_result)
  {
    return std::make_unique<RoutingResult>(new Routing_result_impl(core_result, parameters_.get(), nullptr), nullptr);
  }

  std::unique_ptr<LocalRouteTaskParameters> parameters_;
  // The same object the parameters hold, kept here so a test can play the part of the solver.
  std::shared_ptr<trevan::Route_settings> settings_;
};

} // namespace

// Without parameters the core result is not translated at all: even the condition set here
// produces no message.
TEST_F(Local_routing_result, null_parameters_give_no_route)
{
  trevan::Route_result core_result;
  core_result.m_conditions = {{trevan::Solve_code::no_path_found_between_stops, {}}};
  RoutingResult result(new Routing_result_impl(core_result, nullptr, nullptr), nullptr);
  EXPECT_TRUE(result.routes().isEmpty());
  EXPECT_TRUE(result.messages().isEmpty());
  EXPECT_EQ(result.stops(), nullptr);
}

TEST_F(Local_routing_result, one_route_with_costs_totals_times_and_messages)
{
  trevan::Route_result core_result;
  core_result.m_shape = core_line(1000.0, 1300.0);
  // Only Minutes gets a total, though Length is accumulated too; the attribute check below depends
  // on this gap.
  core_result.m_total_costs = {{"Minutes", 12.5}};
  core_result.m_local_start_time = Date_time::from_unix_milliseconds(1'000'000);
  core_result.m_total_wait_time = 2.0;
  core_result.m_total_violation_time = 0.5;
  // The second condition carries an argument, 3, which must turn up inside its message text. The
  // first carries none.
  core_result.m_conditions = {{trevan::Solve_code::no_path_found_between_stops, {}},
                              {trevan::Solve_code::point_barrier_unlocated, {3}}};
  // Times, lengths and codes differ between the two maneuvers, so the sums and the table lookups
  // can each be told apart. The second has no strings and must give an empty text.
  core_result.m_directions = {maneuver(18, 1.5, 0.25, {{"Start at Depot", String_type::depart}}),
                              maneuver(6, 4.0, 1.0, {})};
  auto result = result_of(core_result);
  ASSERT_EQ(result->routes().size(), 1);
  const Route route = result->routes().front();
  const QVariantMap attributes = route.route()->attributes();
  // Length has no total in the core: no attribute for it.
  EXPECT_EQ(attributes,
            (QVariantMap{{QStringLiteral("Total_Minutes"), 12.5}, {QStringLiteral("StartTime"), qint64(1'000'000)}}));
  // Drive time is summed over the maneuvers, 1.5 + 4.0 = 5.5, and does not come from the 12.5 in
  // the total costs. The length is summed the same way, 0.25 + 1.0 = 1.25.
  EXPECT_DOUBLE_EQ(route.totalDriveMinutes(), 5.5);
  EXPECT_DOUBLE_EQ(route.totalMiles(), 1.25);
  EXPECT_DOUBLE_EQ(route.totalKilometers(), 1.25);
  EXPECT_DOUBLE_EQ(route.totalWaitMinutes(), 2.0);
  EXPECT_DOUBLE_EQ(route.totalViolationMinutes(), 0.5);
  // Drive, wait and violation time together: 5.5 + 2.0 + 0.5 = 8.0.
  EXPECT_DOUBLE_EQ(route.totalMinutes(), 8.0);
  EXPECT_DOUBLE_EQ(route.envelope().xMax(), 1300.0);
  EXPECT_EQ(route.route()->geometry().spatialReference().wkid(), 3857);

  const QList<RoutingDirection> directions = route.routingDirections();
  ASSERT_EQ(directions.size(), 2);
  // Code 18 maps to Depart and, further down, code 6 to TurnRight.
  EXPECT_EQ(directions[0].maneuver(), RoutingManeuver::Depart);
  EXPECT_EQ(directions[0].text(), QStringLiteral("Start at Depot"));
  EXPECT_EQ(directions[0].eta(), 60'000);
  EXPECT_EQ(directions[1].maneuver(), RoutingManeuver::TurnRight);
  EXPECT_TRUE(directions[1].text().isEmpty());

  // One message per condition, in the order of the conditions.
  ASSERT_EQ(result->messages().size(), 2);
  EXPECT_EQ(result->messages()[0].type(), 50);
  EXPECT_EQ(result->messages()[0].description(), QStringLiteral("No path was found between the stops"));
  EXPECT_EQ(result->messages()[1].description(), QStringLiteral("Point barrer at index 3 was not located"));
  // The return flag for stops was never set, so there is no stop set, which is a null pointer and
  // not an empty one.
  EXPECT_EQ(result->stops(), nullptr);
}

TEST_F(Local_routing_result, maneuver_codes_and_string_types_outside_the_tables_give_zero)
{
  trevan::Route_result core_result;
  // The codes sit on the edges of the table: 0 gives Unknown, 1 and 31 are the outermost ones with
  // a meaning here, and 32 and -1 fall outside and must give Unknown without reading past the
  // table.
  for (int code : {0, 1, 31, 32, -1})
    core_result.m_directions.push_back(maneuver(code, 1.0, 1.0, {}));
  // Taken after the loop, so no later push_back can move the element it refers to.
  Maneuver& with_event = core_result.m_directions.front();
  // 18 is one past the last string type, 17, and must read as General. Exit in the middle shows
  // that a valid type is still kept.
  with_event.m_strings = {{"a", String_type::general}, {"b", String_type::exit}, {"c", static_cast<String_type>(18)}};
  // An event has a geometry, arrival time and strings of its own; the values differ from the
  // maneuver's (5 against 60000, a point against a line), so a mix-up would show.
  trevan::Route_result::Direction_event event;
  event.m_geometry = std::make_shared<core::Point>(1000.0, 5000.0);
  event.m_eta = Date_time::from_unix_milliseconds(5);
  event.m_strings = {{"toll", String_type::toward}};
  with_event.m_events = {event};
  auto result = result_of(core_result);
  const QList<RoutingDirection> directions = result->routes().front().routingDirections();
  ASSERT_EQ(directions.size(), 5);
  const QList<RoutingManeuver> maneuvers = {RoutingManeuver::Unknown, RoutingManeuver::Stop,
                                            RoutingManeuver::DoorPassage, RoutingManeuver::Unknown,
                                            RoutingManeuver::Unknown};
  // Compares by position, so the maneuvers must also keep the order of the core result. The index
  // is printed on a mismatch.
  for (int i = 0; i < directions.size(); ++i)
    EXPECT_EQ(directions[i].maneuver(), maneuvers[i]) << i;
  const QList<DirectionsString> strings = directions[0].directionsStrings();
  ASSERT_EQ(strings.size(), 3);
  EXPECT_EQ(strings[1].type(), DirectionsStringType::Exit);
  EXPECT_EQ(strings[2].type(), DirectionsStringType::General);
  ASSERT_EQ(directions[0].directionsEvents().size(), 1);
  const DirectionsEvent returned = directions[0].directionsEvents().front();
  EXPECT_EQ(returned.eta(), 5);
  EXPECT_EQ(returned.geometry().geometryType(), GeometryType::Point);
  ASSERT_EQ(returned.directionsStrings().size(), 1);
  EXPECT_EQ(returned.directionsStrings().front().value(), QStringLiteral("toll"));
}

TEST_F(Local_routing_result, solved_stops_come_back_with_their_outputs_when_asked)
{
  const SpatialReference sr(3857);
  TNFeaturesAsFeature stops;
  // The null in the middle tests the pairing: it makes no core stop, so the third feature pairs
  // with the second core stop. The first stop gives a name and a cost, the other neither, to show
  // both kept and default values.
  stops.setFeatures(QList<Graphic*>{
      new StopGraphic(Point(1000, 5000, sr),
                      QVariantMap{{QStringLiteral("Name"), QStringLiteral("Depot")},
                                  {QStringLiteral("CurbApproach"), 1},
                                  {QStringLiteral("Attr_Minutes"), 1.234567}},
                      &stops),
      nullptr, new StopGraphic(Point(1100, 5000, sr), QVariantMap{{QStringLiteral("CurbApproach"), 3}}, &stops)});
  parameters_->setStops(&stops);
  // Two core stops from three entries, the null being skipped. The writes that follow index into
  // this list, hence an assertion that ends the test.
  ASSERT_EQ(settings_->m_stops.size(), 2u);
  // What a solve writes.
  settings_->m_stops[0].m_location_status = trevan::Location_status::located;
  // The sequence runs against the input order, so a result sorted by visit would be caught below.
  // The second stop gets no location status or times and shows the unset forms.
  settings_->m_stops[0].m_sequence = 2;
  settings_->m_stops[0].m_arrive_time = Date_time::from_unix_milliseconds(7'000);
  settings_->m_stops[1].m_sequence = 1;

  trevan::Route_result core_result;
  // Asked for only after this check: with the flag still off, the solved stops stay out of the
  // result.
  EXPECT_EQ(result_of(core_result)->stops(), nullptr);
  parameters_->setReturnStops(true);
  auto result = result_of(core_result);
  ASSERT_NE(result->stops(), nullptr);
  const QList<Graphic*> graphics = result->stops()->graphics();
  ASSERT_EQ(graphics.size(), 2);
  EXPECT_NE(qobject_cast<StopGraphic*>(graphics[0]), nullptr);
  // The first returned graphic is the first input stop, although it is visited second.
  EXPECT_EQ(graphics[0]->geometry(), stops.features()[0]->geometry());
  // The whole map is compared, so an extra attribute fails as well as a missing one. Costs become
  // text with six significant digits, 1.234567 giving "1.23457"; Length was not given and reads
  // "0". The arrive time is in epoch milliseconds, and the unset depart time is an empty text.
  EXPECT_EQ(graphics[0]->attributes(), (QVariantMap{{QStringLiteral("CurbApproach"), 1},
                                                    {QStringLiteral("Name"), QStringLiteral("Depot")},
                                                    {QStringLiteral("Status"), 1},
                                                    {QStringLiteral("Sequence"), QStringLiteral("2")},
                                                    {QStringLiteral("ArriveTime"), QStringLiteral("7000")},
                                                    {QStringLiteral("DepartTime"), QString()},
                                                    {QStringLiteral("Attr_Minutes"), QStringLiteral("1.23457")},
                                                    {QStringLiteral("Attr_Length"), QStringLiteral("0")}}));
  EXPECT_EQ(graphics[1]->attributeValue(QStringLiteral("CurbApproach")), QVariant(QStringLiteral("3")));
  // A stop without a name gets this fixed one, and a stop the solve did not mark as located
  // reports status 0.
  EXPECT_EQ(graphics[1]->attributeValue(QStringLiteral("Name")), QVariant(QStringLiteral("unnamed stop")));
  EXPECT_EQ(graphics[1]->attributeValue(QStringLiteral("Status")), QVariant(0));
  // An empty text alone could not tell an unset time from a missing attribute, so the key is
  // checked first.
  EXPECT_TRUE(graphics[1]->attributes().contains(QStringLiteral("ArriveTime")));
  EXPECT_TRUE(graphics[1]->attributeValue(QStringLiteral("ArriveTime")).toString().isEmpty());

  // The features changed since they were set: the pairing is off.
  stops.addFeature(new StopGraphic(Point(1200, 5000, sr), &stops));
  // Three non-null features now stand against the two core stops made by setStops. Outputs are
  // matched to features by position, so on a mismatch nothing is returned, not values on the wrong
  // graphic.
  EXPECT_TRUE(local_route_stops(*parameters_->getImpl(), nullptr).isEmpty());
}

TEST_F(Local_routing_result, barriers_of_each_kind_come_back_with_their_attributes)
{
  const SpatialReference sr(3857);
  Polyline line(sr);
  line.startPath(1000, 5000);
  line.lineTo(1100, 5000);
  Polygon area(sr);
  area.startPath(1000, 5000);
  area.lineTo(1000, 5050);
  area.lineTo(1050, 5050);
  TNFeaturesAsFeature points;
  // Each point leaves out something the other gives: the first has no curb approach, the second no
  // barrier type and no cost, so both sides of each default are seen.
  points.setFeatures(QList<Graphic*>{
      new Graphic(Point(1000, 5000, sr), Symbol(),
                  QVariantMap{{QStringLiteral("BarrierType"), 2}, {QStringLiteral("Attr_Minutes"), 4.0}}, &points),
      new Graphic(Point(1100, 5000, sr), Symbol(), QVariantMap{{QStringLiteral("CurbApproach"), 2}}, &points)});
  TNFeaturesAsFeature lines;
  lines.addFeature(new Graphic(line, Symbol(), QVariantMap{{QStringLiteral("BarrierType"), 1}}, &lines));
  TNFeaturesAsFeature areas;
  areas.addFeature(new Graphic(area, Symbol(), QVariantMap{{QStringLiteral("Attr_Minutes"), 0.5}}, &areas));
  parameters_->setPointBarriers(&points);
  parameters_->setPolylineBarriers(&lines);
  parameters_->setPolygonBarriers(&areas);
  // The entry exists only because setPointBarriers ran above. The second barrier is left
  // unlocated.
  settings_->m_point_barriers[0].m_location_status = trevan::Location_status::located;

  trevan::Route_result core_result;
  // All three kinds are null until their own return flag is set, even though barriers are present.
  auto unasked = result_of(core_result);
  EXPECT_EQ(unasked->pointBarriers(), nullptr);
  EXPECT_EQ(unasked->polylineBarriers(), nullptr);
  EXPECT_EQ(unasked->polygonBarriers(), nullptr);
  parameters_->setReturnPointBarriers(true);
  parameters_->setReturnPolylineBarriers(true);
  parameters_->setReturnPolygonBarriers(true);
  auto result = result_of(core_result);
  ASSERT_NE(result->pointBarriers(), nullptr);
  ASSERT_NE(result->polylineBarriers(), nullptr);
  ASSERT_NE(result->polygonBarriers(), nullptr);
  const QList<Graphic*> returned_points = result->pointBarriers()->graphics();
  ASSERT_EQ(returned_points.size(), 2);
  // Attributes that were not given come back filled in: curb approach "0" and Length "0". Minutes
  // was given as 4.0 and prints as "4".
  EXPECT_EQ(returned_points[0]->attributes(), (QVariantMap{{QStringLiteral("CurbApproach"), QStringLiteral("0")},
                                                           {QStringLiteral("Status"), QStringLiteral("1")},
                                                           {QStringLiteral("BarrierType"), 2},
                                                           {QStringLiteral("Attr_Minutes"), QStringLiteral("4")},
                                                           {QStringLiteral("Attr_Length"), QStringLiteral("0")}}));
  EXPECT_EQ(returned_points[1]->attributeValue(QStringLiteral("CurbApproach")), QVariant(2));
  EXPECT_EQ(returned_points[1]->attributeValue(QStringLiteral("BarrierType")), QVariant(QStringLiteral("0")));
  const QList<Graphic*> returned_lines = result->polylineBarriers()->graphics();
  ASSERT_EQ(returned_lines.size(), 1);
  // Lines carry neither a curb approach nor a status, and their costs default to "1" where those
  // of point barriers default to "0".
  EXPECT_EQ(returned_lines[0]->attributes(), (QVariantMap{{QStringLiteral("BarrierType"), QStringLiteral("1")},
                                                          {QStringLiteral("Attr_Minutes"), QStringLiteral("1")},
                                                          {QStringLiteral("Attr_Length"), QStringLiteral("1")}}));
  EXPECT_EQ(returned_lines[0]->geometry(), line);
  const QList<Graphic*> returned_areas = result->polygonBarriers()->graphics();
  ASSERT_EQ(returned_areas.size(), 1);
  // A cost that was given wins over the default of the area.
  EXPECT_EQ(returned_areas[0]->attributeValue(QStringLiteral("Attr_Minutes")), QVariant(QStringLiteral("0.5")));

  // Barriers given as a layer come back as nothing.
  TNFeaturesAsLayer layer(QStringLiteral("Barriers"));
  // The return flag is still on here, so the null below comes from the kind of input: a layer
  // holds no feature list to pair the solved barriers with.
  parameters_->setPolylineBarriers(&layer);
  EXPECT_EQ(result_of(core_result)->polylineBarriers(), nullptr);
}
