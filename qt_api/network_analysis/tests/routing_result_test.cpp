// Reading "/solve" answers: routes matched to their directions by id,
// totals, directions in the route's spatial reference, stops, barriers
// (combined lazily, shared with their sets) and messages; rescaling by unit
// factors; and the solver messages themselves. An answer's text, read in
// one pass, gives what the same answer parsed into variants gives, odd
// answers included (repeated members, members of unexpected kinds, escaped
// names, scalars of other types, nesting at the depth limit, broken texts),
// and is accepted or refused alike.
#include "routing_result_impl.h"
#include "solve_answer.h"

#include "network_test_data.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/routing_result.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

std::unique_ptr<RoutingResult> read(const char* name)
{
  auto result = std::make_unique<RoutingResult>();
  result->fromJson(network_test_data(name));
  return result;
}

// A null set becomes the word none, so a set that is missing and one that is present but has no
// features give different texts.
QString set_text(const FeatureSet* set) { return set ? set->toJson() : QStringLiteral("none"); }

// Everything a reader of the result can see, as one text.
QString described(const RoutingResult& result)
{
  // Both readers are compared through this one text, so a field left out here could differ between
  // them unnoticed. The graphic's attributes and geometry are written as JSON, and a route without
  // a graphic says so instead of dereferencing null.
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
      // An empty geometry is not turned into a Polyline; it counts as 0 points, and its reference
      // shows as wkid -1, as in the row of escaped names below.
      const Geometry geometry = direction.geometry();
      QString line = QStringLiteral("  direction length %1 time %2 eta %3 maneuver %4 '%5' points %6 wkid %7")
                         .arg(direction.length())
                         .arg(direction.time())
                         .arg(direction.eta())
                         .arg(static_cast<int>(direction.maneuver()))
                         .arg(direction.text())
                         .arg(geometry.isEmpty() ? 0 : Polyline(geometry).pointCount())
                         .arg(geometry.spatialReference().wkid());
      // The strings follow on the same line in list order, as type number and value: the street
      // name Main St appears as [12 Main St]. A row that checks part of a direction's line can
      // thus pin its strings too.
      for (const DirectionsString& string : direction.directionsStrings())
        line += QStringLiteral(" [%1 %2]").arg(static_cast<int>(string.type())).arg(string.value());
      lines << line + QLatin1Char(' ') + GeometryEngine::geometryToJson(geometry);
    }
  }
  // The sets are written in a fixed order, with none for a null one, so barriers read into the
  // wrong set change the text even though the three lines share one label.
  lines << QStringLiteral("stops ") + set_text(result.stops());
  for (const FeatureSet* set : {result.pointBarriers(), result.polylineBarriers(), result.polygonBarriers()})
    lines << QStringLiteral("barriers ") + set_text(set);
  for (const TNMessage& message : result.messages())
    lines << QStringLiteral("message %1 %2").arg(message.type()).arg(message.description());
  return lines.join(QLatin1Char('\n'));
}

QString utf8(const std::string& text) { return QString::fromStdString(text); }

// Route graphics of ids 0 and 1, so that a route made of a directions
// entry that is no object (id 0) is listed too.
const std::string two_graphics = R"("routes":{"geometryType":"wexoGeometryPolyline","spatialReference":{"wkid":4326},
  "features":[{"attributes":{"ObjectID":1,"Total_Minutes":30},"geometry":{"paths":[[[1,2],[3,4]]]}},
              {"attributes":{"ObjectID":0},"geometry":{"paths":[[[5,6],[7,8]]]}}]})";

// The route graphics come first, so directions are read after them here; rows that need the other
// order build their text by hand. The directions go in as raw text and may be of another kind or
// cut short.
std::string answer_with(const std::string& directions)
{
  return "{" + two_graphics + R"(,"directions":)" + directions + "}";
}

// Gives one entry for routeId 1, which matches the first graphic's ObjectID. Its envelope supplies
// wkid 4326 to the directions, and its totalTime of 9 differs from the graphic's Total_Minutes of
// 30, so taking one for the other changes the described text. The features are pasted in as they
// stand, broken or not.
std::string entry_with(const std::string& features)
{
  return R"([{"routeId":1,"routeName":"A - B","summary":{"totalLength":4,"totalTime":9,
    "envelope":{"xmin":1,"ymin":2,"xmax":5,"ymax":9,"spatialReference":{"wkid":4326}}},"features":)" +
         features + "}]";
}

// nested(2) gives [[1]]: the level count is the number of arrays written here, without whatever
// stands around them in the answer.
std::string nested(int levels)
{
  return std::string(static_cast<std::size_t>(levels), '[') + "1" + std::string(static_cast<std::size_t>(levels), ']');
}

// How the one-pass reader and the variant readers took an answer.
struct Readings {
  // The flags tell whether the top level was accepted as an object and whether an error member was
  // found. They are compared besides the texts, because a refused answer and an accepted one
  // without content could both describe an empty result.
  bool text_object = false;
  bool variants_object = false;
  bool text_error = false;
  bool variants_error = false;
  QString from_text;
  QString from_variants;
};

Readings read_both_ways(const QString& answer)
{
  Readings read;
  // The walk is done once by itself because described() does not show whether the text was an
  // object or held an error member; fromJson() then reads the same text into a result.
  const Solve_answer walked = read_solve_answer(answer);
  read.text_object = walked.object;
  read.text_error = walked.members.contains(QStringLiteral("error"));
  RoutingResult from_text;
  from_text.fromJson(answer);
  read.from_text = described(from_text);
  QVariantMap parsed;
  // The return value is recorded but not acted on: the map goes to the variant reader after a
  // failed parse as well, so whatever was parsed before the failure is compared with what the text
  // reader kept.
  read.variants_object = json_to_variant_map(parsed, answer);
  read.variants_error = parsed.contains(QStringLiteral("error"));
  RoutingResult from_variants;
  from_variants.getImpl()->read(parsed);
  read.from_variants = described(from_variants);
  return read;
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
  // Id 1 sits at index 1 because the graphics decide the order; the tests below that read this
  // recorded answer use routes[1] for the same reason.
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
  // totalCost() reads the graphic's attributes, not the totals checked above. It gives 0 both for
  // a value that is no number and for a name the graphic lacks, so a 0 cannot be told apart from a
  // real cost of zero.
  EXPECT_EQ(first.totalCost(QStringLiteral("Miles")), 3.5) << "a numeric text converts";
  EXPECT_EQ(first.totalCost(QStringLiteral("Minutes")), 12.25);
  EXPECT_EQ(first.totalCost(QStringLiteral("Name")), 0) << "not numeric";
  EXPECT_EQ(first.totalCost(QStringLiteral("Meters")), 0) << "absent";

  ASSERT_NE(result->stops(), nullptr);
  EXPECT_EQ(result->stops()->graphics().size(), 3);
  // The polyline set is null here, so callers have to test the pointer before using it. A set
  // without features is possible too, as the Tn_result test shows.
  EXPECT_EQ(result->polylineBarriers(), nullptr);
}

TEST(Routing_result, listed_routes_hold_parentless_clones)
{
  const auto result = read("solve_two_routes.json");
  const QList<Route> routes = result->routes();
  // This list is not const, so if its data is shared with routes, indexing it detaches the list
  // and copies the routes, each with its own clone. With a const list both could show one shared
  // graphic, and the comparison of the pointers could fail.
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
  // The later entry replaces the earlier one whole: its name, its 4 minutes and its two directions
  // stand, and no older direction is left in front of them.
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
  // The totals come from a directions entry, and none matched, so they stay at 0, as does the id.
  // The cost of 4 is still there because it is read from the graphic.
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
  // An error answer leaves empty lists and null sets, and the error is not turned into a message.
  // Code that needs to know about it has to look for the error member in the answer, as
  // read_both_ways() does.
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
  // isEmpty() goes by the description and not by the type, so a message that carries just type 1
  // is listed and still counts as empty. What gets dropped is an entry that is no object or has no
  // members.
  EXPECT_TRUE(messages[1].isEmpty());
}

TEST(Routing_result, combined_barriers_are_built_once_and_share_the_graphics)
{
  const auto result = read("solve_two_routes.json");
  ASSERT_NE(result->pointBarriers(), nullptr);
  ASSERT_NE(result->polygonBarriers(), nullptr);
  // The first call builds the set and the second must give the same pointer. Point graphics come
  // before polygon graphics, and they are the same objects as in the single sets, so they stay
  // valid only as long as the result that owns those sets.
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
  // The member is there but has no features, so pointBarriers() gives a set and not null, yet
  // there is nothing to combine. barriers() then gives null, and a second call has to come to the
  // same answer.
  empty_sets.fromJson(QStringLiteral(R"({"barriers":{"geometryType":"wexoGeometryPoint","features":[]}})"));
  ASSERT_NE(empty_sets.pointBarriers(), nullptr);
  EXPECT_EQ(empty_sets.barriers(), nullptr);
  EXPECT_EQ(empty_sets.barriers(), nullptr) << "tried again, still nothing";
}

TEST(Routing_result, unit_factors_rescale_every_route)
{
  const auto result = read("solve_two_routes.json");
  // Time is scaled by 60, miles by 1 and kilometers by 1.609344: 12.25 minutes become 735, and the
  // 3.5 miles stay 3.5 and also give 5.632704 kilometers. The kilometers are compared with
  // EXPECT_DOUBLE_EQ, as that product need not be exact in binary.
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
  // Reading again into the same message replaces both fields: a type that is no number becomes 0,
  // and the absent description does not keep the d from before.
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
  // A routes member without the outer braces, for rows that set the order of members themselves:
  // some put directions before it, others put stops or messages after it. Its one graphic has
  // ObjectID 1, so a directions entry needs routeId 1 to show up in those rows.
  const QString graphic = QStringLiteral(
      R"("routes":{"spatialReference":{"wkid":4326},"features":[{"attributes":{"ObjectID":1,"Total_Minutes":2.0},)"
      R"("geometry":{"paths":[[[1,2],[3,4.5]]]}}]})");
  // 600 arrays inside each other are more than either reader takes, so whatever follows such a
  // member in the answer is not reached.
  const QString deep = QString(600, QLatin1Char('[')) + QString(600, QLatin1Char(']'));
  // texts and direction are extra checks against fixed values; without them the two readers could
  // agree on the same wrong answer unnoticed. Leaving texts out means no check, while an empty
  // QStringList is a check that no direction is found.
  struct Case {
    const char* name;
    QString answer;
    // The texts of the first route's directions, in order, when checked.
    std::optional<QStringList> texts = std::nullopt;
    // Part of a direction's line of described(), when checked.
    const char* direction = nullptr;
  };
  // In the row on repeated members, the second attributes member replaces the first and its last
  // text wins, so the direction reads z. A replaced member leaves nothing behind: length 2 and
  // time 3 followed by an attributes member with just a text give length 0 and time 0. Where the
  // summary follows the features, the geometry still has to get wkid 3857 from it, so the
  // reference cannot be settled while the features are being read. An empty object among the
  // features is skipped, while one with an unknown member counts as a direction with an empty
  // text.
  const Case cases[] = {
      {"the recorded two-route answer", network_test_data("solve_two_routes.json")},
      {"the recorded totals", network_test_data("solve_totals.json")},
      {"the recorded repeated route id", network_test_data("solve_duplicate_route_id.json")},
      {"the recorded routes and error", network_test_data("solve_routes_and_error.json")},
      {"a plain direction", utf8(answer_with(entry_with(R"([{"attributes":{"length":2.5,"time":3,"ETA":1700000000000,
         "maneuverType":"wexoDMTDepart","text":"Start at A"},"compressedGeometry":"+1+1+2+3+4",
         "strings":[{"string":"Main St","stringType":"wexoDSTStreetName"}]}])"))),
       QStringList{QStringLiteral("Start at A")},
       "length 2.5 time 3 eta 1700000000000 maneuver 18 'Start at A' points 2 wkid 4326 [12 Main St]"},
      {"the last member of a name counts, at every level",
       QStringLiteral(R"({"directions":[{"routeId":1,"routeName":"a","routeName":"b","features":[)"
                      R"({"attributes":{"text":"x"},"attributes":{"text":"y","text":"z","length":2},)"
                      R"("strings":[{"string":"s","stringType":"wexoDSTStreetName"}],"strings":[)"
                      R"({"string":"t","string":"u","stringType":"wexoDSTLength"}],)"
                      R"("compressedGeometry":"+1","compressedGeometry":"+1+2+3+4+5"}],)"
                      R"("summary":{"totalTime":9},"summary":{"totalLength":4,"envelope":)"
                      R"({"xmin":0,"ymin":0,"xmax":5,"ymax":6,"spatialReference":{"wkid":3857}}}}],)") +
           graphic + QStringLiteral(R"(,"messages":[],"messages":[{"type":3,"description":"late"}]})"),
       QStringList{QStringLiteral("z")}},
      {"a later attributes member replaces the earlier whole",
       utf8(answer_with(entry_with(R"([{"attributes":{"length":2,"time":3},"attributes":{"text":"Second"}}])"))),
       std::nullopt, "length 0 time 0 eta 0 maneuver 0 'Second'"},
      {"a later empty attributes member leaves the defaults",
       utf8(answer_with(entry_with(R"([{"attributes":{"length":2,"text":"First"},"attributes":{}}])")))},
      {"a later features member replaces the earlier",
       utf8(answer_with(
           R"([{"routeId":1,"features":[{"attributes":{"text":"Old"}}],"features":[{"attributes":{"text":"New"}}]}])")),
       QStringList{QStringLiteral("New")}},
      {"a later directions array replaces an earlier one",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"old"}}]}],)"
                      R"("directions":[{"routeId":1,"features":[{"attributes":{"text":"new"}}]}],)") +
           graphic + QLatin1Char('}'),
       QStringList{QStringLiteral("new")}},
      {"directions that are no array, after one that is",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"gone"}}]}],)"
                      R"("directions":{"routeId":1},)") +
           graphic + QLatin1Char('}'),
       QStringList()},
      {"directions read before the route graphics",
       utf8(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"Early"}}]}],)" + two_graphics + "}"),
       std::nullopt, "'Early'"},
      {"the summary after the features still gives its reference",
       utf8(answer_with(R"([{"features":[{"compressedGeometry":"+1+1+2+3+4"}],"routeId":1,
         "summary":{"envelope":{"xmin":0,"ymin":0,"xmax":1,"ymax":1,"spatialReference":{"wkid":3857}}}}])")),
       std::nullopt, "points 2 wkid 3857"},
      {"members of the wrong kind read as the parsed variants convert",
       QStringLiteral(R"({"directions":[7,{"routeId":"1","summary":[1],"features":[3,{},{"attributes":[1],)"
                      R"("strings":{"string":"s"}},{"attributes":{"length":"2.5","ETA":"3000000000",)"
                      R"("maneuverType":"wexoDMTDepart","text":5},"compressedGeometry":12,)"
                      R"("strings":[4,{"string":"v","stringType":"wexoDSTTime"},{}]},{"attributes":{}}]}],)") +
           graphic + QStringLiteral(R"(,"stops":[1],"barriers":{},"messages":{"type":1}})"),
       QStringList{QString(), QStringLiteral("5"), QString()}},
      {"features that are no objects, or empty ones, are skipped",
       utf8(answer_with(entry_with(R"([null,7,"x",[1,2],{},{"attributes":{"text":"Kept"}},true])"))),
       QStringList{QStringLiteral("Kept")}},
      {"a feature with unknown members only is a direction",
       utf8(answer_with(entry_with(R"([{"other":{"deep":[1,{"a":2}]}}])"))), QStringList{QString()}},
      {"features of other kinds", utf8(answer_with(entry_with(R"("none")"))), QStringList()},
      {"features as an object", utf8(answer_with(entry_with(R"({"attributes":{"text":"x"}})"))), QStringList()},
      {"entries that are no objects become routes of id 0",
       utf8(answer_with(R"([3,"x",null,{"routeId":1,"features":[{"attributes":{"text":"One"}}]}])"))},
      {"directions of other kinds", utf8(answer_with(R"({"routeId":1})"))},
      {"directions as a number", utf8(answer_with("12"))},
      {"scalars of other types convert as variants do",
       utf8(answer_with(R"([{"routeId":"1","routeName":7,"summary":{"totalLength":"4.5","totalTime":true},
         "features":[{"attributes":{"length":"2.5","time":null,"ETA":1.5e3,"maneuverType":5,"text":42},
           "compressedGeometry":12,"strings":[{"string":99,"stringType":"WEXODSTSTREETNAME"}]}]}])")),
       std::nullopt, "length 2.5 time 0 eta 1500 maneuver 0 '42'"},
      {"a route id with a fraction",
       utf8(answer_with(R"([{"routeId":0.6,"features":[{"attributes":{"text":"R"}}]}])"))},
      {"attributes of other kinds",
       utf8(answer_with(entry_with(R"([{"attributes":[1,2]},{"attributes":"x","text":1}])")))},
      {"strings of other kinds and odd entries",
       utf8(answer_with(entry_with(R"([{"strings":"Main St"},{"strings":{"string":"a","stringType":"b"}},
         {"strings":[null,"x",{},{"string":"Only"},{"stringType":"wexoDSTStreetName"},
           {"string":"A","string":"B","stringType":"wexoDSTAlternateName"}]},
         {"strings":[{"string":"First","stringType":"wexoDSTStreetName"}],"strings":[]}])")))},
      // Plain ASCII type texts are looked up from the answer's bytes; the
      // others convert as texts do, and a later member of a name still wins.
      {"maneuver and string type texts in every spelling",
       utf8(answer_with(entry_with(R"([{"attributes":{"maneuverType":"wexodmtdepart"},
           "strings":[{"string":"a","stringType":"WEXODSTSTREETNAME"},{"string":"b","stringType":""},
                      {"string":"c","stringType":"wexoDſTStreetName"},{"string":"d","stringType":"wexo\u0044STDepart"},
                      {"string":"e","stringType":"noSuchType"},{"string":"f","stringType":"wexoDSTDepart","stringType":7}]},
         {"attributes":{"maneuverType":"wexoDMT\u0044epart"}},
         {"attributes":{"maneuverType":"wexoDMTDepart","maneuverType":5}},
         {"attributes":{"maneuverType":5,"maneuverType":"wexoDMTFerry"}},
         {"attributes":{"maneuverType":"wexoDMTNoSuchManeuver"}},
         {"attributes":{"maneuverType":"wexoDMTStöp"}}])"))),
       std::nullopt, "[12 a] [12 c] [1 d] [0 e] [0 f]"},
      {"names with escapes",
       QStringLiteral(R"({"dir\u0065ctions":[{"route\u0049d":1,"f\u0065atures":[{"attributes":{"t\u0065xt":"esc"},)"
                      R"("string\u0073":[{"strin\u0067":"S","stringType":"wexoDSTStreetName"}]},)"
                      R"({"attribute\u0073":{"te\u0078t":"Esc\u00e9"}}]}],)") +
           graphic + QLatin1Char('}'),
       QStringList{QStringLiteral("esc"), QStringLiteral("Esc\u00e9")}, "'esc' points 0 wkid -1 [12 S]"},
      {"feature sets with repeated members and numbers of either kind",
       QStringLiteral(
           R"({"stops":{"features":[{"attributes":{"n":1},"geometry":{"x":1,"y":2}}],"features":[)"
           R"({"attributes":{"n":1.0,"m":25e-1,"n":2.50,"t":"\u00e9"},"geometry":{"x":1.0,"y":2e0}}]},)"
           R"("polylineBarriers":{"features":[{"attributes":{"k":NaN},"geometry":{"paths":[[[0,0],[1,1]]]}}]},)") +
           graphic + QLatin1Char('}'),
       QStringList()},
      // A byte order mark that starts a name, escaped or not, is its first
      // character: these are not the messages, the stops or the error.
      {"names that begin with a byte order mark",
       utf8("{" + two_graphics + R"(,"\ufeffmessages":[{"type":1,"description":"not the messages"}],)" +
            "\"\xEF\xBB\xBFstops\":{\"features\":[{\"geometry\":{\"x\":1,\"y\":2}}]}," +
            R"("\ufefferror":{"code":400,"message":"Bad"},"messages":[{"type":2,"description":"kept"}]})")},
      {"an error member", utf8("{" + two_graphics + R"(,"error":{"code":400,"message":"Bad"}})")},
      {"a member nested too deep ends the reading there",
       QStringLiteral(R"({"stops":{"features":[{"geometry":{"x":1,"y":2}}]},)") + graphic +
           QStringLiteral(R"(,"directions":[{"routeId":1,"features":[{"attributes":{"text":"deep"},"events":)") + deep +
           QStringLiteral(R"(}]}],"messages":[{"type":1,"description":"after"}]})"),
       QStringList()},
      {"a feature set nested too deep",
       QStringLiteral(R"({"directions":[{"routeId":1,"features":[{"attributes":{"text":"kept"}}]}],)") + graphic +
           QStringLiteral(R"(,"stops":{"features":)") + deep + QStringLiteral("}}"),
       QStringList{QStringLiteral("kept")}},
      {"text that stops part way",
       QStringLiteral(R"({"messages":[{"type":1,"description":"d"}],)") + graphic + QStringLiteral(R"(,"stops":)"),
       QStringList()},
      {"a text that stops inside the directions", utf8(answer_with(entry_with(R"([{"attributes":{"text":"Cut)")))},
      {"a broken text after the directions", utf8(answer_with(entry_with("[]")).substr(0, 40) + "}")},
      {"a misplaced token inside a feature", utf8(answer_with(entry_with(R"([{"attributes":{"text" "x"}}])")))},
      {"a text that is no object", QStringLiteral("[1,2]")},
      {"an empty text", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Readings read = read_both_ways(c.answer);
    EXPECT_EQ(read.text_object, read.variants_object);
    EXPECT_EQ(read.text_error, read.variants_error);
    EXPECT_EQ(read.from_text.toStdString(), read.from_variants.toStdString());
    if (c.texts) {
      RoutingResult result;
      result.fromJson(c.answer);
      QStringList texts;
      // The list stays empty both when there is no route and when the first route has no
      // directions, so an empty expectation does not tell the two apart. In the rows that check
      // texts, the first route belongs to the graphic with ObjectID 1.
      if (!result.routes().isEmpty())
        for (const RoutingDirection& direction : result.routes().first().routingDirections())
          texts << direction.text();
      EXPECT_EQ(texts, *c.texts);
    }
    if (c.direction) {
      EXPECT_NE(read.from_text.indexOf(QString::fromUtf8(c.direction)), -1) << read.from_text.toStdString();
    }
  }
}

// Nesting around the limit, in each place the one-pass reader counts the
// depth itself: both readers give up at the same level, keeping the same.
TEST(Routing_result, text_reading_gives_up_at_the_depth_of_the_variant_readers)
{
  // The arrays and objects opened in before add to the levels of the nested text. An answer member
  // has 1 level around it, and a member of a strings entry has 7: the answer, directions, the
  // entry, features, the feature, strings and the strings entry.
  struct Place {
    const char* name;
    std::string before;
    std::string after;
  };
  // The graphics come first, so the reading has got past them when it meets the deep member, and
  // what it kept of the routes can be compared.
  const std::string graphics = "{" + two_graphics + ",";
  const Place places[] = {
      {"an answer member", graphics + "\"deep\":", "}"},
      {"the directions member", graphics + "\"directions\":[", "]}"},
      {"a directions entry", graphics + "\"directions\":", "}"},
      {"an entry member", graphics + R"("directions":[{"routeId":1,"deep":)", "}]}"},
      {"the features member", graphics + R"("directions":[{"routeId":1,"features":)", "}]}"},
      {"a feature", graphics + R"("directions":[{"routeId":1,"features":[)", "]}]}"},
      {"a feature member", graphics + R"("directions":[{"routeId":1,"features":[{"deep":)", "}]}]}"},
      {"an attribute", graphics + R"("directions":[{"routeId":1,"features":[{"attributes":{"deep":)", "}}]}]}"},
      {"the attributes member", graphics + R"("directions":[{"routeId":1,"features":[{"attributes":)", "}]}]}"},
      {"a strings entry", graphics + R"("directions":[{"routeId":1,"features":[{"strings":)", "}]}]}"},
      {"a strings entry member", graphics + R"("directions":[{"routeId":1,"features":[{"strings":[{"string":)",
       "}]}]}]}"},
      {"a feature set", graphics + R"("stops":{"features":)", "}}"},
  };
  for (const Place& place : places) {
    bool accepted_some = false;
    bool refused_some = false;
    // These 13 depths reach both sides of the limit for the places above. With 7 levels around it,
    // the first one comes to max_json_depth - 5; with 1 level around it, the last comes to
    // max_json_depth + 1. A place with more than 12 levels around it would need a lower start.
    for (int levels = max_json_depth - 12; levels <= max_json_depth; ++levels) {
      SCOPED_TRACE(std::string(place.name) + " at " + std::to_string(levels) + " levels");
      const Readings read = read_both_ways(utf8(place.before + nested(levels) + place.after));
      // The variant reader's verdict is the measure here; the comparison below makes sure the text
      // reader's is the same.
      accepted_some = accepted_some || read.variants_object;
      refused_some = refused_some || !read.variants_object;
      EXPECT_EQ(read.text_object, read.variants_object);
      EXPECT_EQ(read.from_text.toStdString(), read.from_variants.toStdString());
    }
    // If the depths of a place were all accepted or all refused, the comparisons could pass
    // without meeting the limit, so both outcomes are required.
    EXPECT_TRUE(accepted_some && refused_some) << place.name << ": the limit lies inside the rows";
  }
}
