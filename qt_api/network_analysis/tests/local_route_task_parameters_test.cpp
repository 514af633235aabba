// On-device route parameters: the values they answer without settings, the
// mapping of every setter onto the network's default settings of the real
// town network (enumeration tables, the changed marker, texts, times), and
// the one-time conversion of input features into core stops and barriers.
#include "local_network_fixture.h"
#include "local_route_task_parameters_impl.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/symbols/symbol.h"
#include "qt_api/tn_features_as_layer.h"

#include "trevan/route_settings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;

namespace {

// Parameters with no route settings behind them: setters that map onto the network have nowhere to
// write. The returned unique_ptr owns the object.
std::unique_ptr<LocalRouteTaskParameters> unattached()
{
  return std::unique_ptr<LocalRouteTaskParameters>(make_local_route_task_parameters(nullptr));
}

// Parameters with settings of their own, in the network's reference.
std::unique_ptr<LocalRouteTaskParameters> attached(std::shared_ptr<trevan::Route_settings>& settings)
{
  // The settings are handed back through the argument and shared with the parameters, so a test
  // can call a public setter and then look at the core value it wrote, or change a core value and
  // read it through a public getter. They are default-constructed here, with the input reference
  // filled in because features are projected into it.
  auto parameters = unattached();
  settings = std::make_shared<trevan::Route_settings>();
  settings->m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(3857);
  parameters->getImpl()->set_route_settings(settings);
  return parameters;
}

// A single two-point path in the network's reference, used both as a valid line barrier and as the
// wrong kind of geometry for stops and areas.
Polyline line(double x0, double y0, double x1, double y1)
{
  Polyline polyline(SpatialReference(3857));
  polyline.startPath(x0, y0);
  polyline.lineTo(x1, y1);
  return polyline;
}

// (x, y) is the lower left corner and the ring runs clockwise. For square(0, 0, 10) the vertices
// are (0, 0), (0, 10), (10, 10) and (10, 0); the side back to the start is not added, as a
// polygon's ring closes by itself.
Polygon square(double x, double y, double side)
{
  Polygon polygon(SpatialReference(3857));
  polygon.startPath(x, y);
  polygon.lineTo(x, y + side);
  polygon.lineTo(x + side, y + side);
  polygon.lineTo(x + side, y);
  return polygon;
}

} // namespace

// Shows which values live in the route settings and which in the parameters object itself. The
// first group falls back to fixed answers without settings, the second keeps what it is given.
TEST(Local_route_task_parameters, without_settings_the_network_values_are_fixed)
{
  auto parameters = unattached();
  // Each setter in this block gets a value that differs from the fixed answer expected below, for
  // example Straight against TrueShapeWithMeasure, so a value that was kept by mistake would show.
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters->setAccumulateAttributeNames({QStringLiteral("Minutes")});
  parameters->setOutputLines(TNOutputLine::Straight);
  parameters->setRestrictUTurns(UTurnRestriction::AtDeadEndsOnly);
  parameters->setUseHierarchy(true);
  parameters->setDirectionsLanguage(QStringLiteral("fr"));
  parameters->setDirectionsLengthUnit(DirectionsLengthUnit::Meters);
  parameters->setReturnDirections(true);
  parameters->setFindBestSequence(true);
  parameters->setStartTime(QDateTime::fromMSecsSinceEpoch(1000));
  // isNull is stricter than isEmpty: the answer has to be a null string, not just one without
  // characters.
  EXPECT_TRUE(parameters->impedanceAttributeName().isNull());
  EXPECT_TRUE(parameters->accumulateAttributeNames().isEmpty());
  EXPECT_EQ(parameters->outputLines(), TNOutputLine::TrueShapeWithMeasure);
  EXPECT_EQ(parameters->restrictUTurns(), UTurnRestriction::NoBackTrack);
  EXPECT_FALSE(parameters->useHierarchy());
  EXPECT_TRUE(parameters->directionsLanguage().isNull());
  EXPECT_EQ(parameters->directionsLengthUnit(), DirectionsLengthUnit::ServerDefault);
  EXPECT_FALSE(parameters->isReturnDirections());
  EXPECT_FALSE(parameters->findBestSequence());
  EXPECT_TRUE(parameters->startTime().isNull());
  EXPECT_TRUE(parameters->outSpatialReference().isEmpty());
  // Own fields and base fields keep what they are given.
  EXPECT_TRUE(parameters->isReturnRoutes());
  EXPECT_TRUE(parameters->ignoreInvalidLocations());
  EXPECT_FALSE(parameters->isReturnStops());
  parameters->setReturnStops(true);
  parameters->setReturnPolygonBarriers(true);
  EXPECT_TRUE(parameters->isReturnStops());
  EXPECT_TRUE(parameters->isReturnPolygonBarriers());
  // Features are read but go nowhere; the pointer is kept.
  TNFeaturesAsFeature stops;
  stops.addFeature(new StopGraphic(Point(1, 2, SpatialReference(3857)), &stops));
  // The set holds a real stop, so the conversion runs over a feature even though there are no
  // settings to receive the result.
  parameters->setStops(&stops);
  EXPECT_EQ(parameters->stops(), &stops);
}

// The public enumerations and the core's values do not match one to one, so each row gives the
// value set, the core value it leads to and the value read back. A public value without a
// counterpart reads back as something else.
TEST(Local_route_task_parameters, enumerations_map_onto_the_network_values)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);

  struct Line_case {
    TNOutputLine set;
    trevan::Route_shape_type network;
    TNOutputLine read;
  };
  // The core has one true shape for several public values: TrueShape is stored as true_shape and
  // reads back as TrueShapeWithMeasure.
  for (const Line_case& c :
       {Line_case{TNOutputLine::NoLine, trevan::Route_shape_type::none, TNOutputLine::NoLine},
        {TNOutputLine::Straight, trevan::Route_shape_type::straight_line, TNOutputLine::Straight},
        {TNOutputLine::TrueShape, trevan::Route_shape_type::true_shape, TNOutputLine::TrueShapeWithMeasure},
        {TNOutputLine::ServerDefault, trevan::Route_shape_type::true_shape, TNOutputLine::TrueShapeWithMeasure}}) {
    parameters->setOutputLines(c.set);
    EXPECT_EQ(settings->m_output_lines, c.network) << static_cast<int>(c.set);
    EXPECT_EQ(parameters->outputLines(), c.read) << static_cast<int>(c.set);
  }

  // In order: each row starts from the policy the row before left.
  struct Turn_case {
    UTurnRestriction set;
    int network;
    UTurnRestriction read;
  };
  // AllowBacktrack and ServerDefault do not write a policy. AllowBacktrack finds the 1 left by
  // AtDeadEndsOnly and keeps it, and ServerDefault keeps the 3 of the row above. Moving or adding
  // a row changes what these two must expect.
  for (const Turn_case& c :
       {Turn_case{UTurnRestriction::AtDeadEndsOnly, 1, UTurnRestriction::AtDeadEndsOnly},
        {UTurnRestriction::AllowBacktrack, 1, UTurnRestriction::AtDeadEndsOnly},
        {UTurnRestriction::NoBackTrack, 0, UTurnRestriction::NoBackTrack},
        {UTurnRestriction::AtDeadEndsAndIntersections, 3, UTurnRestriction::AtDeadEndsAndIntersections},
        {UTurnRestriction::ServerDefault, 3, UTurnRestriction::AtDeadEndsAndIntersections}}) {
    parameters->setRestrictUTurns(c.set);
    EXPECT_EQ(settings->m_uturn_policy, c.network) << static_cast<int>(c.set);
    EXPECT_EQ(parameters->restrictUTurns(), c.read) << static_cast<int>(c.set);
  }
  // Junction-only U-turns have no public name.
  settings->m_uturn_policy = 2;
  // The 2 is written straight into the settings because none of the setter rows above produces it.
  // The getter then answers ServerDefault instead of a policy that would be wrong.
  EXPECT_EQ(parameters->restrictUTurns(), UTurnRestriction::ServerDefault);

  struct Unit_case {
    DirectionsLengthUnit set;
    trevan::Distance_units network;
    DirectionsLengthUnit read;
  };
  using U = DirectionsLengthUnit;
  using D = trevan::Distance_units;
  // These rows depend on their order too. Yards, NauticalMiles and ServerDefault leave the unit as
  // it was: Yards follows Kilometers and reads back as Kilometers, NauticalMiles follows Meters,
  // and ServerDefault follows Miles.
  for (const Unit_case& c : {Unit_case{U::Feet, D::feet, U::Feet},
                             {U::Kilometers, D::kilometers, U::Kilometers},
                             {U::Yards, D::kilometers, U::Kilometers},
                             {U::Meters, D::meters, U::Meters},
                             {U::NauticalMiles, D::meters, U::Meters},
                             {U::Miles, D::miles, U::Miles},
                             {U::ServerDefault, D::miles, U::Miles}}) {
    parameters->setDirectionsLengthUnit(c.set);
    EXPECT_EQ(settings->m_directions_length_units, c.network) << static_cast<int>(c.set);
    EXPECT_EQ(parameters->directionsLengthUnit(), c.read) << static_cast<int>(c.set);
  }
}

// m_relocate_stops is a marker that setters may raise but must not lower. The steps try the same
// impedance name once with the marker up and once with it down, and the marker must come out as it
// went in both times.
TEST(Local_route_task_parameters, the_changed_marker_survives_setting_the_same_impedance)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  EXPECT_TRUE(settings->m_relocate_stops);
  // The marker is lowered by hand between steps, so that the next expectation shows the effect of
  // one setter alone.
  settings->m_relocate_stops = false;
  parameters->setOutSpatialReference(SpatialReference(4326));
  EXPECT_TRUE(settings->m_relocate_stops);
  // The name is unchanged but the marker is still up from the new output reference. A setter that
  // stored "the name differs" as the marker would lower it here, and the change of reference would
  // be lost.
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  EXPECT_TRUE(settings->m_relocate_stops);
  settings->m_relocate_stops = false;
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  EXPECT_FALSE(settings->m_relocate_stops);
  // No network is attached to these settings, so the name is taken without a check that such a
  // cost exists.
  parameters->setImpedanceAttributeName(QStringLiteral("TravelTime"));
  EXPECT_TRUE(settings->m_relocate_stops);
  EXPECT_EQ(parameters->impedanceAttributeName(), QStringLiteral("TravelTime"));
}

// Null and empty inputs are the edge cases here, and they are not treated alike: some setters
// ignore them, others clear the stored value.
TEST(Local_route_task_parameters, texts_times_references_and_flags_reach_the_settings)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  parameters->setDirectionsTimeAttributeName(QStringLiteral("Minutes"));
  // A null time attribute name is ignored and "Minutes" stays, whereas the null language below
  // does replace "fr" with an empty text.
  parameters->setDirectionsTimeAttributeName(QString());
  EXPECT_EQ(settings->m_directions_time_attribute_name, "Minutes");
  parameters->setDirectionsLanguage(QStringLiteral("fr"));
  parameters->setDirectionsLanguage(QString());
  EXPECT_EQ(settings->m_directions_language, "");
  parameters->setDirectionsStyleName(QStringLiteral("TN Campus"));
  EXPECT_EQ(parameters->directionsStyleName(), QStringLiteral("TN Campus"));
  parameters->setAccumulateAttributeNames({QStringLiteral("Minutes"), QStringLiteral("Scaled")});
  EXPECT_EQ(settings->m_accumulate_attribute_names, (std::vector<std::string>{"Minutes", "Scaled"}));
  parameters->setRestrictionAttributeNames({QStringLiteral("Oneway")});
  EXPECT_EQ(parameters->restrictionAttributeNames(), QStringList{QStringLiteral("Oneway")});

  // Time windows cannot be switched on even with settings attached: the setter is accepted and the
  // getter goes on answering false.
  parameters->setUseTimeWindows(true);
  EXPECT_FALSE(parameters->useTimeWindows());
  // True comes first and false second, so a setter that could turn a flag on but not off again
  // would fail in the second round.
  for (bool value : {true, false}) {
    parameters->setUseHierarchy(value);
    parameters->setReturnDirections(value);
    parameters->setFindBestSequence(value);
    parameters->setPreserveFirstStop(value);
    parameters->setPreserveLastStop(value);
    EXPECT_EQ(settings->m_use_hierarchy, value);
    EXPECT_EQ(settings->m_return_directions, value);
    EXPECT_EQ(settings->m_find_best_sequence, value);
    EXPECT_EQ(settings->m_preserve_first_stop, value);
    EXPECT_EQ(settings->m_preserve_last_stop, value);
  }

  // The 123 at the end makes the time fall between whole seconds, so a conversion that rounded to
  // seconds would be noticed.
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
  parameters->setStartTime(start);
  ASSERT_TRUE(settings->m_start_time.has_value());
  EXPECT_EQ(settings->m_start_time->to_unix_milliseconds(), 1'700'000'000'123);
  EXPECT_EQ(parameters->startTime(), start);
  // An invalid QDateTime empties the optional start time. Storing a converted value instead would
  // mean a real moment to the solver.
  parameters->setStartTime(QDateTime());
  EXPECT_FALSE(settings->m_start_time.has_value());

  parameters->setOutSpatialReference(SpatialReference(4326));
  ASSERT_NE(settings->m_output_spatial_reference, nullptr);
  EXPECT_EQ(parameters->outSpatialReference().wkid(), 4326);
  // An empty reference resets the core pointer to null, and the getter turns that null back into
  // an empty reference.
  parameters->setOutSpatialReference(SpatialReference());
  EXPECT_EQ(settings->m_output_spatial_reference, nullptr);
  EXPECT_TRUE(parameters->outSpatialReference().isEmpty());
}

// Names that start with a byte order mark reach the settings and read back
// from them with the mark as their first character.
TEST(Local_route_task_parameters, names_read_back_with_a_leading_byte_order_mark)
{
  // U+FEFF is the byte order mark. Qt's decoding of UTF-8 drops one at the start of the text, so a
  // getter that merely decoded the stored bytes would return "Minutes" for a name that was set
  // with a mark in front.
  const QString mark(QChar(0xFEFF));
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  // With plain decoding the first name would lose its mark, the second would keep one of two, and
  // the third would become empty. The fourth has its mark in the middle, where decoding leaves it,
  // and guards against a getter that adds a mark too many.
  for (const QString& name : {mark + "Minutes", mark + mark + "Minutes", mark, "Min" + mark + "utes"}) {
    parameters->setImpedanceAttributeName(name);
    parameters->setDirectionsTimeAttributeName(name);
    parameters->setDirectionsStyleName(name);
    parameters->setDirectionsLanguage(name);
    parameters->setAccumulateAttributeNames({name, "Scaled"});
    parameters->setRestrictionAttributeNames({name});
    EXPECT_EQ(settings->m_impedance_attribute_name, name.toStdString());
    // The mark is invisible when printed, so the failure message gives the length: 8, 9, 1 and 8
    // for the four names.
    EXPECT_EQ(parameters->impedanceAttributeName(), name) << name.size();
    EXPECT_EQ(parameters->directionsTimeAttributeName(), name) << name.size();
    EXPECT_EQ(parameters->directionsStyleName(), name) << name.size();
    EXPECT_EQ(parameters->directionsLanguage(), name) << name.size();
    EXPECT_EQ(parameters->accumulateAttributeNames(), (QStringList{name, "Scaled"})) << name.size();
    EXPECT_EQ(parameters->restrictionAttributeNames(), QStringList{name}) << name.size();
  }
}

// The public list and the core's table behave differently on a second call: the list is replaced,
// while the table keeps entries that the new list does not mention.
TEST(Local_route_task_parameters, attribute_parameter_values_only_add_or_overwrite)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  AttributeParameterValue lanes(QStringLiteral("Minutes"), QStringLiteral("Lanes"), QStringLiteral("3"));
  AttributeParameterValue avoid(QStringLiteral("AvoidAvenues"), QStringLiteral("Restriction Usage"),
                                QStringLiteral("Prohibited"));
  AttributeParameterValue no_value(QStringLiteral("Scaled"), QStringLiteral("Divisor"), QString());
  // The null pointer in the middle must be passed over without stopping the loop, since the entry
  // after it is checked as well.
  parameters->setAttributeParameterValues({&lanes, nullptr, &no_value});
  parameters->setAttributeParameterValues({&avoid});
  // The getter returns the caller's own pointers, so the value objects must outlive their use by
  // the parameters.
  EXPECT_EQ(parameters->attributeParameterValues(), QList<AttributeParameterValue*>{&avoid});
  // Lanes was in the first call and not in the second, yet it is still there, with its text "3"
  // stored as the number 3.0.
  EXPECT_EQ(settings->get_attribute_parameter_value("Minutes", "Lanes").value.float64, 3.0);
  // A restriction usage is a word in public and a number in the core, so "Prohibited" goes through
  // the core's own table and not through a number conversion.
  EXPECT_EQ(settings->get_attribute_parameter_value("AvoidAvenues", "Restriction Usage").value.float64,
            trevan::restriction_usage_value("Prohibited"));
  // A parameter with a null text has the type of a default-constructed value, so it is not
  // mistaken for a number such as 0.
  EXPECT_EQ(settings->get_attribute_parameter_value("Scaled", "Divisor").type, trevan::Attribute_value().type);
}

// Follows attribute maps and geometries through the conversion that setStops makes. Features that
// cannot be stops are left out, and the others keep their relative order.
TEST(Local_route_task_parameters, stop_features_become_core_stops_in_order)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  const SpatialReference sr(3857);
  // Keys are case-sensitive: "name" does not override "Name". A key starting with "Attr_" gives an
  // added cost under the rest of the key, so Attr_Minutes becomes the cost Minutes. Numbers may
  // also come as text, like the window end "7200000".
  QVariantMap first{{QStringLiteral("Name"), QStringLiteral("Depot")},
                    {QStringLiteral("CurbApproach"), 1},
                    {QStringLiteral("TimeWindowStart"), 3'600'000},
                    {QStringLiteral("TimeWindowEnd"), QStringLiteral("7200000")},
                    {QStringLiteral("Attr_Minutes"), 2.5},
                    {QStringLiteral("Attr_Scaled"), QStringLiteral("many")},
                    {QStringLiteral("name"), QStringLiteral("ignored")}};
  // An unconvertible or non-positive window stays unset rather than at the
  // epoch, which the solver refuses.
  QVariantMap second{{QStringLiteral("CurbApproach"), 2},
                     {QStringLiteral("TimeWindowStart"), QStringLiteral("soon")},
                     {QStringLiteral("TimeWindowEnd"), 0}};
  QVariantMap third{{QStringLiteral("CurbApproach"), 3}, {QStringLiteral("Name"), 42}};
  TNFeaturesAsFeature stops;
  // Five entries give three stops: the null pointer and the line graphic are skipped. The last
  // point has an empty reference, and its x of 1200 is taken over unchanged as a coordinate of the
  // network.
  stops.setFeatures(QList<Graphic*>{new StopGraphic(Point(1000, 5000, sr), first, &stops), nullptr,
                                    new Graphic(line(0, 0, 1, 1), Symbol(), &stops),
                                    new StopGraphic(Point(1100, 5000, sr), second, &stops),
                                    new StopGraphic(Point(1200, 5000, SpatialReference()), third, &stops)});
  parameters->setStops(&stops);
  EXPECT_EQ(parameters->stops(), &stops);
  // Fatal on purpose, as the lines below index the stops and would read past the end of a shorter
  // list.
  ASSERT_EQ(settings->m_stops.size(), 3u);
  const trevan::Stop& depot = settings->m_stops[0];
  EXPECT_EQ(depot.m_name, "Depot");
  EXPECT_EQ(depot.m_curb_approach, trevan::Curb_approach::right_of_vehicle);
  ASSERT_TRUE(depot.m_time_window_start && depot.m_time_window_end);
  EXPECT_EQ(depot.m_time_window_start->to_unix_milliseconds(), 3'600'000);
  EXPECT_EQ(depot.m_time_window_end->to_unix_milliseconds(), 7'200'000);
  EXPECT_EQ(depot.get_added_cost("Minutes"), 2.5);
  // The text "many" is no number, and the cost is stored as 0. Reading through at() proves that
  // the entry exists, since at() throws for a missing key.
  EXPECT_EQ(depot.m_added_costs.at("Scaled"), 0.0);
  EXPECT_EQ(depot.m_point->get_xy().x, 1000.0);
  const trevan::Stop& unnamed = settings->m_stops[1];
  EXPECT_EQ(unnamed.m_name, "unnamed stop");
  EXPECT_EQ(unnamed.m_curb_approach, trevan::Curb_approach::left_of_vehicle);
  EXPECT_FALSE(unnamed.m_time_window_start.has_value());
  EXPECT_FALSE(unnamed.m_time_window_end.has_value());
  EXPECT_EQ(settings->m_stops[2].m_name, "42");
  EXPECT_EQ(settings->m_stops[2].m_curb_approach, trevan::Curb_approach::no_uturn);
  EXPECT_EQ(settings->m_stops[2].m_point->get_xy().x, 1200.0);

  // A copy: later features need another call; a layer or null clears.
  stops.addFeature(new StopGraphic(Point(1300, 5000, sr), &stops));
  EXPECT_EQ(settings->m_stops.size(), 3u);
  TNFeaturesAsLayer layer(QStringLiteral("Stops"));
  // Each round sets the full list again first, so that clearing starts from four stops both times.
  // Given a layer, the getter answers null and not the layer, so the pointer and the core stops
  // are cleared together.
  for (TNFeatures* cleared : {static_cast<TNFeatures*>(&layer), static_cast<TNFeatures*>(nullptr)}) {
    parameters->setStops(&stops);
    EXPECT_EQ(settings->m_stops.size(), 4u);
    parameters->setStops(cleared);
    EXPECT_EQ(parameters->stops(), nullptr);
    EXPECT_TRUE(settings->m_stops.empty());
  }
}

// The projection takes place inside setStops, into the settings' input reference, which must
// therefore be set before the features are.
TEST(Local_route_task_parameters, features_in_another_reference_are_projected_into_the_network)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  TNFeaturesAsFeature stops;
  // 0.01 degrees east of the origin: 1113.19 m in Web Mercator.
  stops.setFeatures(QList<Graphic*>{new StopGraphic(Point(0.01, 0.0, SpatialReference(4326)), &stops)});
  parameters->setStops(&stops);
  ASSERT_EQ(settings->m_stops.size(), 1u);
  // Web Mercator's x is the longitude in radians times the radius 6378137 m: 0.01 degrees is
  // 0.000174533 radians, which gives 1113.1949 m.
  EXPECT_NEAR(settings->m_stops[0].m_point->get_xy().x, 1113.1949, 1e-3);
  EXPECT_NEAR(settings->m_stops[0].m_point->get_xy().y, 0.0, 1e-6);
}

// The three barrier kinds share attribute names but not their meaning or their fallback values, so
// each kind is checked on its own. Features whose geometry does not fit the kind are left out.
TEST(Local_route_task_parameters, barrier_features_become_core_barriers_of_their_kind)
{
  std::shared_ptr<trevan::Route_settings> settings;
  auto parameters = attached(settings);
  const SpatialReference sr(3857);
  TNFeaturesAsFeature points;
  // The square is not a point, so two barriers remain of three features. The first has a public
  // type of 2, which the core stores as 1, and a cost text that is no number.
  points.setFeatures(QList<Graphic*>{
      new Graphic(Point(1000, 5000, sr), Symbol(),
                  QVariantMap{{QStringLiteral("BarrierType"), 2},
                              {QStringLiteral("CurbApproach"), 2},
                              {QStringLiteral("Attr_Minutes"), QStringLiteral("x")}},
                  &points),
      new Graphic(Point(1100, 5000, sr), Symbol(),
                  QVariantMap{{QStringLiteral("BarrierType"), 0}, {QStringLiteral("CurbApproach"), 3}}, &points),
      new Graphic(square(0, 0, 10), Symbol(), &points)});
  parameters->setPointBarriers(&points);
  ASSERT_EQ(settings->m_point_barriers.size(), 2u);
  EXPECT_EQ(settings->m_point_barriers[0].m_barrier_type, 1);
  EXPECT_EQ(settings->m_point_barriers[0].m_curb_approach, trevan::Curb_approach::left_of_vehicle);
  // The unreadable cost "x" reads as 1.0 for a point barrier, where the same kind of text gave 0
  // for a stop.
  EXPECT_EQ(settings->m_point_barriers[0].get_added_cost("Minutes"), 1.0);
  // The core takes no "no U-turn" point barrier: the default approach.
  EXPECT_EQ(settings->m_point_barriers[1].m_barrier_type, 0);
  EXPECT_EQ(settings->m_point_barriers[1].m_curb_approach, trevan::Curb_approach::either_side);

  // The same map goes to a line and to a polygon, so any difference in the results comes from the
  // kind of barrier. Here "Attr_" values are factors that scale a cost and not amounts added to
  // it.
  const QVariantMap scaled{{QStringLiteral("BarrierType"), 1},
                           {QStringLiteral("Attr_Minutes"), 3.0},
                           {QStringLiteral("Attr_Scaled"), QStringLiteral("x")}};
  TNFeaturesAsFeature lines;
  // The point among the lines, and the line among the areas below, are skipped, which leaves one
  // barrier of each kind.
  lines.setFeatures(QList<Graphic*>{new Graphic(line(1000, 5000, 1100, 5000), Symbol(), scaled, &lines),
                                    new Graphic(Point(1, 1, sr), Symbol(), &lines)});
  parameters->setPolylineBarriers(&lines);
  TNFeaturesAsFeature areas;
  areas.setFeatures(QList<Graphic*>{new Graphic(square(1000, 5000, 50), Symbol(), scaled, &areas),
                                    new Graphic(line(0, 0, 1, 1), Symbol(), &areas)});
  parameters->setPolygonBarriers(&areas);
  ASSERT_EQ(settings->m_line_barriers.size(), 1u);
  ASSERT_EQ(settings->m_polygon_barriers.size(), 1u);
  EXPECT_EQ(settings->m_line_barriers[0].m_barrier_type, 1);
  EXPECT_EQ(settings->m_line_barriers[0].get_scale_factor_for_cost("Minutes"), 3.0);
  // The unreadable "x" becomes 0.0 for the line and 1.0 for the polygon in the next line. Code
  // shared between the two conversions has to keep these fallbacks apart.
  EXPECT_EQ(settings->m_line_barriers[0].m_scale_factors.at("Scaled"), 0.0);
  EXPECT_EQ(settings->m_polygon_barriers[0].m_scale_factors.at("Scaled"), 1.0);
  EXPECT_EQ(parameters->polylineBarriers(), &lines);

  TNFeaturesAsLayer layer(QStringLiteral("Barriers"));
  // As with stops, a layer in place of features clears both the stored pointer and the barriers
  // converted earlier.
  parameters->setPolygonBarriers(&layer);
  EXPECT_EQ(parameters->polygonBarriers(), nullptr);
  EXPECT_TRUE(settings->m_polygon_barriers.empty());
}
