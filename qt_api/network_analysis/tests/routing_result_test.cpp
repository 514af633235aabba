// Reading "/solve" answers: routes matched to their directions by id,
// totals, directions in the route's spatial reference, stops, barriers
// (combined lazily, shared with their sets) and messages; rescaling by unit
// factors; and the solver messages themselves. An answer's text, read in
// one pass, gives what the same answer parsed into variants (as the online
// tasks hand it over) gives.
#include "routing_result_impl.h"

#include "network_test_data.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/routing_result.h"

#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

std::unique_ptr<RoutingResult> read(const char* name)
{
  auto result = std::make_unique<RoutingResult>();
  result->fromJson(network_test_data(name));
  return result;
}

QString set_text(const FeatureSet* set) { return set ? set->toJson() : QStringLiteral("none"); }

// Everything a reader of the result can see, as one text.
QString described(const RoutingResult& result)
{
  QStringList lines;
  for (const Route& route : result.routes()) {
    lines << QStringLiteral("route %1 %2 %3 %4 %5 %6 %7")
                 .arg(route.routeId())
                 .arg(route.routeName())
                 .arg(route.totalMiles())
                 .arg(route.totalMinutes())
                 .arg(route.totalDriveMinutes())
                 .arg(GeometryEngine::geometryToJson(route.envelope()))
                 .arg(route.route() ? variant_map_to_json(route.route()->attributes()) +
                                          GeometryEngine::geometryToJson(route.route()->geometry())
                                    : QStringLiteral("no graphic"));
    for (const RoutingDirection& direction : route.routingDirections()) {
      QString strings;
      for (const DirectionsString& string : direction.directionsStrings())
        strings += QStringLiteral(" %1=%2").arg(static_cast<int>(string.type())).arg(string.value());
      lines << QStringLiteral("  %1 %2 %3 %4 %5 %6%7")
                   .arg(direction.length())
                   .arg(direction.time())
                   .arg(direction.eta())
                   .arg(static_cast<int>(direction.maneuver()))
                   .arg(direction.text())
                   .arg(GeometryEngine::geometryToJson(direction.geometry()))
                   .arg(strings);
    }
  }
  lines << QStringLiteral("stops ") + set_text(result.stops());
  for (const FeatureSet* set : {result.pointBarriers(), result.polylineBarriers(), result.polygonBarriers()})
    lines << QStringLiteral("barriers ") + set_text(set);
  for (const TNMessage& message : result.messages())
    lines << QStringLiteral("message %1 %2").arg(message.type()).arg(message.description());
  return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(Routing_result, two_routes_with_their_directions)
{
  const auto result = read("solve_two_routes.json");
  const QList<Route> routes = result->routes();
  ASSERT_EQ(routes.size(), 2);
  // Routes follow the route graphics, not the directions.
  EXPECT_EQ(routes[0].routeId(), 2);
  EXPECT_EQ(routes[0].routeName(), QStringLiteral("Harbour - Mill"));
  EXPECT_TRUE(routes[0].envelope().isEmpty());
  const Route& first = routes[1];
  EXPECT_EQ(first.routeId(), 1);
  EXPECT_EQ(first.routeName(), QStringLiteral("Depot - Harbour"));
  EXPECT_EQ(first.totalMiles(), 3.5);
  EXPECT_EQ(first.totalKilometers(), 3.5) << "both lengths hold totalLength until rescaled";
  EXPECT_EQ(first.totalMinutes(), 12.25);
  EXPECT_EQ(first.totalDriveMinutes(), 11.5);
  EXPECT_EQ(first.envelope().xMax(), 5);
  EXPECT_EQ(first.envelope().spatialReference().wkid(), 4326);

  const QList<RoutingDirection> directions = first.routingDirections();
  ASSERT_EQ(directions.size(), 2) << "the empty feature is skipped";
  EXPECT_EQ(directions[0].maneuver(), RoutingManeuver::Depart);
  EXPECT_EQ(directions[1].text(), QStringLiteral("Finish at Harbour"));
  const Geometry geometry = directions[0].geometry();
  EXPECT_EQ(Polyline(geometry).pointCount(), 2);
  EXPECT_EQ(geometry.spatialReference().wkid(), 4326) << "directions carry the route's reference";

  ASSERT_NE(first.route(), nullptr);
  EXPECT_EQ(first.totalCost(QStringLiteral("Miles")), 3.5) << "a numeric text converts";
  EXPECT_EQ(first.totalCost(QStringLiteral("Minutes")), 12.25);
  EXPECT_EQ(first.totalCost(QStringLiteral("Name")), 0) << "not numeric";
  EXPECT_EQ(first.totalCost(QStringLiteral("Meters")), 0) << "absent";

  ASSERT_NE(result->stops(), nullptr);
  EXPECT_EQ(result->stops()->graphics().size(), 3);
  EXPECT_EQ(result->polylineBarriers(), nullptr);
}

TEST(Routing_result, listed_routes_hold_parentless_clones)
{
  const auto result = read("solve_two_routes.json");
  const QList<Route> routes = result->routes();
  QList<Route> again = result->routes();
  ASSERT_EQ(routes.size(), 2);
  Graphic* graphic = routes[1].route();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->parent(), nullptr);
  EXPECT_NE(graphic, again[1].route()) << "every copy owns its own clone";
  EXPECT_EQ(graphic->attributes(), again[1].route()->attributes());
  EXPECT_EQ(graphic->attributeValue(QStringLiteral("ObjectID")).toInt(), 1);
}

TEST(Routing_result, later_directions_of_one_route_win)
{
  const auto result = read("solve_duplicate_route_id.json");
  ASSERT_EQ(result->routes().size(), 1);
  const Route route = result->routes().first();
  EXPECT_EQ(route.routeName(), QStringLiteral("Second reading"));
  EXPECT_EQ(route.totalMinutes(), 4);
  ASSERT_EQ(route.routingDirections().size(), 2);
  EXPECT_EQ(route.routingDirections().first().text(), QStringLiteral("new"));
}

TEST(Routing_result, a_graphic_without_directions_gives_a_bare_route)
{
  const auto result = read("solve_unknown_object_id.json");
  ASSERT_EQ(result->routes().size(), 1);
  const Route route = result->routes().first();
  EXPECT_EQ(route.routeId(), 0);
  EXPECT_TRUE(route.routeName().isEmpty());
  EXPECT_EQ(route.totalMinutes(), 0);
  ASSERT_NE(route.route(), nullptr);
  EXPECT_EQ(route.totalCost(QStringLiteral("Minutes")), 4);
}

TEST(Routing_result, answers_without_routes_or_with_an_error)
{
  const auto no_routes = read("solve_no_routes.json");
  EXPECT_TRUE(no_routes->routes().isEmpty()) << "directions alone make no route";
  ASSERT_EQ(no_routes->messages().size(), 1);
  EXPECT_EQ(no_routes->messages().first().description(), QStringLiteral("No routes were asked for."));

  const auto error = read("solve_error.json");
  EXPECT_TRUE(error->routes().isEmpty());
  EXPECT_EQ(error->stops(), nullptr);
  EXPECT_EQ(error->barriers(), nullptr);
  EXPECT_TRUE(error->messages().isEmpty());

  RoutingResult garbage;
  garbage.fromJson(QStringLiteral("{\"routes\": [1, 2"));
  EXPECT_TRUE(garbage.routes().isEmpty());
}

TEST(Routing_result, messages_come_only_from_non_empty_objects)
{
  const auto result = read("solve_two_routes.json");
  const QList<TNMessage> messages = result->messages();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0].type(), 50);
  EXPECT_EQ(messages[1].type(), 1);
  EXPECT_TRUE(messages[1].isEmpty());
}

TEST(Routing_result, combined_barriers_are_built_once_and_share_the_graphics)
{
  const auto result = read("solve_two_routes.json");
  ASSERT_NE(result->pointBarriers(), nullptr);
  ASSERT_NE(result->polygonBarriers(), nullptr);
  FeatureSet* combined = result->barriers();
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(result->barriers(), combined);
  ASSERT_EQ(combined->graphics().size(), 2);
  EXPECT_EQ(combined->graphics()[0], result->pointBarriers()->graphics()[0]);
  EXPECT_EQ(combined->graphics()[1], result->polygonBarriers()->graphics()[0]);
  EXPECT_EQ(combined->spatialReference().wkid(), 3857) << "the last set's reference";
  // Destroying the result frees each graphic once (the combined set owns
  // none of them): LeakSanitizer and AddressSanitizer watch this.
}

TEST(Tn_result, no_barriers_give_null_and_store_nothing)
{
  TNResult plain;
  EXPECT_EQ(plain.barriers(), nullptr);
  EXPECT_TRUE(plain.messages().isEmpty());

  RoutingResult empty_sets;
  empty_sets.fromJson(QStringLiteral(R"({"barriers":{"geometryType":"wexoGeometryPoint","features":[]}})"));
  ASSERT_NE(empty_sets.pointBarriers(), nullptr);
  EXPECT_EQ(empty_sets.barriers(), nullptr);
  EXPECT_EQ(empty_sets.barriers(), nullptr) << "tried again, still nothing";
}

TEST(Routing_result, unit_factors_rescale_every_route)
{
  const auto result = read("solve_two_routes.json");
  result->getImpl()->apply_unit_factors(QStringLiteral("Minutes"), QStringLiteral("Miles"), 60.0, 1.0, 1.609344);
  const QList<Route> routes = result->routes();
  ASSERT_EQ(routes.size(), 2);
  EXPECT_EQ(routes[1].totalMinutes(), 12.25 * 60);
  EXPECT_EQ(routes[1].totalMiles(), 3.5);
  EXPECT_DOUBLE_EQ(routes[1].totalKilometers(), 3.5 * 1.609344);
  EXPECT_EQ(routes[1].totalDriveMinutes(), 11.5 * 60);
  EXPECT_EQ(routes[1].routingDirections()[0].time(), 4 * 60);
  EXPECT_EQ(routes[0].totalMinutes(), 3 * 60);
  EXPECT_EQ(routes[0].routingDirections()[0].time(), 3 * 60);
}

TEST(Tn_message, fields_text_and_clear)
{
  TNMessage message(5, QStringLiteral("x"));
  EXPECT_EQ(message.toString(), QStringLiteral("TNMessage [type=5, description=x]"));
  TNMessage copy(message);
  message.clear();
  EXPECT_TRUE(message.isEmpty());
  EXPECT_EQ(message.type(), 5);
  EXPECT_EQ(copy.description(), QStringLiteral("x")) << "copies never share";
  EXPECT_NE(copy, message);

  TNMessage read;
  read.fromJson(QStringLiteral(R"({"type":"12","description":"d"})"));
  EXPECT_EQ(read.type(), 12);
  read.fromJson(QStringLiteral(R"({"type":"many"})"));
  EXPECT_EQ(read.type(), 0);
  EXPECT_TRUE(read.description().isEmpty());

  TNMessage moved(std::move(copy));
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): reads as a default message
  copy.clear();
  EXPECT_EQ(copy, TNMessage());
}

TEST(Routing_result, text_and_parsed_answers_read_alike)
{
  const QString graphic = QStringLiteral(
      R"("routes":{"spatialReference":{"wkid":4326},"features":[{"attributes":{"ObjectID":1,"Total_Minutes":2.0},)"
      R"("geometry":{"paths":[[[1,2],[3,4.5]]]}}]})");
  const QString deep = QString(600, QLatin1Char('[')) + QString(600, QLatin1Char(']'));
  const struct {
    const char* name;
    QString answer;
    // The texts of the first route's directions, in order.
    QStringList texts;
  } cases[] = {
      {"the last member of a name counts, at every level",
       QStringLiteral(R"({"directions":[{"routeId":1,"routeName":"a","routeName":"b","features":[)"
                      R"({"attributes":{"text":"x"},"attributes":{"text":"y","text":"z","length":2},)"
                      R"("strings":[{"string":"s","stringType":"wexoDSTStreetName"}],"strings":[)"
                      R"({"string":"t","string":"u","stringType":"wexoDSTLength"}],)"
                      R"("compressedGeometry":"+1","compressedGeometry":"+1+2+3+4+5"}],)"
                      R"("summary":{"totalTime":9},"summary":{"totalLength":4,"envelope":)"
                      R"({"xmin":0,"ymin":0,"xmax":5,"ymax":6,"spatialReference":{"wkid":3857}}}}],)") +
           graphic + QStringLiteral(R"(,"messages":[],"messages":[{"type":3,"description":"late"}]})"),
       {QStringLiteral("z")}},
      {"a later directions array replaces an earlier one",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"old"}}]}],)"
                      R"("directions":[{"routeId":1,"features":[{"attributes":{"text":"new"}}]}],)") +
           graphic + QLatin1Char('}'),
       {QStringLiteral("new")}},
      {"directions that are no array, after one that is",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"gone"}}]}],)"
                      R"("directions":{"routeId":1},)") +
           graphic + QLatin1Char('}'),
       {}},
      {"members of the wrong kind read as the parsed variants convert",
       QStringLiteral(R"({"directions":[7,{"routeId":"1","summary":[1],"features":[3,{},{"attributes":[1],)"
                      R"("strings":{"string":"s"}},{"attributes":{"length":"2.5","ETA":"3000000000",)"
                      R"("maneuverType":"wexoDMTDepart","text":5},"compressedGeometry":12,)"
                      R"("strings":[4,{"string":"v","stringType":"wexoDSTTime"},{}]},{"attributes":{}}]}],)") +
           graphic + QStringLiteral(R"(,"stops":[1],"barriers":{},"messages":{"type":1}})"),
       {QString(), QStringLiteral("5"), QString()}},
      {"names with escapes",
       QStringLiteral(R"({"dir\u0065ctions":[{"routeId":1,"f\u0065atures":[{"attributes":{"t\u0065xt":"esc"}}]}],)") +
           graphic + QLatin1Char('}'),
       {QStringLiteral("esc")}},
      {"feature sets with repeated members and numbers of either kind",
       QStringLiteral(
           R"({"stops":{"features":[{"attributes":{"n":1},"geometry":{"x":1,"y":2}}],"features":[)"
           R"({"attributes":{"n":1.0,"m":25e-1,"n":2.50,"t":"\u00e9"},"geometry":{"x":1.0,"y":2e0}}]},)"
           R"("polylineBarriers":{"features":[{"attributes":{"k":NaN},"geometry":{"paths":[[[0,0],[1,1]]]}}]},)") +
           graphic + QLatin1Char('}'),
       {}},
      {"a member nested too deep ends the reading there",
       QStringLiteral(R"({"stops":{"features":[{"geometry":{"x":1,"y":2}}]},)") + graphic +
           QStringLiteral(R"(,"directions":[{"routeId":1,"features":[{"attributes":{"text":"deep"},"events":)") + deep +
           QStringLiteral(R"(}]}],"messages":[{"type":1,"description":"after"}]})"),
       {}},
      {"a feature set nested too deep",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"kept"}}]}],)") + graphic +
           QStringLiteral(R"(,"stops":{"features":)") + deep + QStringLiteral("}}"),
       {QStringLiteral("kept")}},
      {"text that stops part way",
       QStringLiteral(R"({"messages":[{"type":1,"description":"d"}],)") + graphic + QStringLiteral(R"(,"stops":)"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoutingResult from_text;
    from_text.fromJson(c.answer);
    QVariantMap parsed;
    json_to_variant_map(parsed, c.answer);
    RoutingResult from_variants;
    from_variants.getImpl()->read(parsed);
    EXPECT_EQ(described(from_text).toStdString(), described(from_variants).toStdString());
    QStringList texts;
    if (!from_text.routes().isEmpty())
      for (const RoutingDirection& direction : from_text.routes().first().routingDirections())
        texts << direction.text();
    EXPECT_EQ(texts, c.texts);
  }
}
