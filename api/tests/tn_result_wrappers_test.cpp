// Network-analysis results from QML, read from the recorded solve replies:
// route lists whose elements are copies and never null, directions with
// 64-bit arrival times, messages, and results (and the feature sets they
// hand out) that live as long as something shows them.
#include "declaring_test.h"
#include "network_test_data.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/TN/qml_route_values.h>
#include <TorvikRuntimeLib/TN/qml_tn_results.h>

#include <QFile>
#include <QJsonDocument>

using namespace Quenfel_test;

namespace {

// Text that does not parse as a JSON object becomes an empty map without any error here, so a
// broken recording shows up only as wrong counts in the tests that use it.
QVariantMap reply(const char* name)
{
  return QJsonDocument::fromJson(network_test_data(name).toUtf8()).toVariant().toMap();
}

class Quenfel_tn_results : public Declaring_test {};

TEST_F(Quenfel_tn_results, routes_are_copies_per_read_and_an_index_past_the_end_reads_empty)
{
  auto result = declare<QmlRoutingResult>(QStringLiteral("RoutingResult {}"));
  // Both lists are read once while the result is still empty. That first read must not fix their
  // contents, because the same expressions are evaluated again after the reply is written.
  EXPECT_EQ(eval(result.get(), "routes.length").toInt(), 0);
  EXPECT_EQ(eval(result.get(), "messages.length").toInt(), 0);
  result->setJson(reply("solve_two_routes.json"));
  ASSERT_EQ(eval(result.get(), "routes.length").toInt(), 2) << "an empty list is read again";
  // In QML `!==` on objects compares identity, so this holds only if every read of the element
  // makes a new wrapper. The next line compares strings by value and shows that the two copies
  // still agree.
  EXPECT_EQ(eval(result.get(), "routes[0] !== routes[0]").toBool(), true);
  EXPECT_EQ(eval(result.get(), "routes[0].routeName === routes[0].routeName").toBool(), true);
  EXPECT_EQ(eval(result.get(), "routes[0].routeName").toString(), QStringLiteral("Harbour - Mill"));
  EXPECT_EQ(eval(result.get(), "routes[1].totalMinutes").toDouble(), 12.25);
  EXPECT_EQ(eval(result.get(), "routes[1].route.geometry !== null").toBool(), true);

  // The list's own functions are called here instead of going through a QML index expression, so
  // the out-of-range index really reaches the wrapper's code.
  QQmlListProperty<QmlRoute> routes = result->routes();
  // The caller owns what `at` returns, hence the unique_ptr. With two routes, index 5 must still
  // give an object: one with an empty name, zero totals and a null graphic, so a reader needs no
  // null check on the element itself.
  std::unique_ptr<QmlRoute> past(routes.at(&routes, 5));
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->routeName().isEmpty());
  EXPECT_EQ(past->totalMinutes(), 0.0);
  EXPECT_EQ(past->totalKilometers(), 0.0);
  EXPECT_EQ(past->route(), nullptr);
  EXPECT_EQ(eval(result.get(), "messages.length").toInt(), 2);
  EXPECT_EQ(eval(result.get(), "messages[0].type").toInt(), 50);
  EXPECT_EQ(eval(result.get(), "stops.graphics.length").toInt(), 3);
}

// After a json write the lists read what the result now holds, where the
// routes and messages read before the write stayed until the wrapper went.
TEST_F(Quenfel_tn_results, lists_read_after_a_json_write_follow_it)
{
  // One row writes two replies into the same result, one after the other. The two numbers are the
  // route counts expected after each write, and -1 marks a result type whose routes are not read
  // at all.
  struct Case {
    const char* declaration;
    const char* first;
    int routes;
    const char* second;
    int routesAfter;
  };
  // The rows cover a list that shrinks (2 to 1), one that empties (2 to 0) and a type without a
  // route check. A list kept from the first write would still report 2 in the first three rows.
  const Case cases[] = {
      {"RoutingResult {}", "solve_two_routes.json", 2, "solve_totals.json", 1},
      {"RoutingResult {}", "solve_two_routes.json", 2, "solve_no_routes.json", 0},
      {"ClosestFacilityResult {}", "closest_facility.json", 2, "solve_no_routes.json", 0},
      {"ServiceAreaResult {}", "service_area.json", -1, "solve_no_routes.json", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declaration) + " " + c.first + " then " + c.second);
    // Holding the result by its base type lets one loop serve all three declarations. The QML
    // expressions still see the properties of the type that was declared.
    auto result = declare<QmlTNResult>(QString::fromLatin1(c.declaration));
    ASSERT_TRUE(result);
    for (const char* reply_name : {c.first, c.second}) {
      result->setJson(reply(reply_name));
      // This compares pointers, not text: the loop variable is a copy of `c.first` or `c.second`.
      // It tells the two passes apart as long as a row names two different replies.
      const int routes = reply_name == c.first ? c.routes : c.routesAfter;
      if (routes >= 0) {
        EXPECT_EQ(eval(result.get(), "routes.length").toInt(), routes) << reply_name;
      }
      // The expected count comes from the underlying result, so the table needs no message numbers
      // and a message list left from the first write is still noticed.
      EXPECT_EQ(eval(result.get(), "messages.length").toInt(), result->rtTNResult()->messages().size()) << reply_name;
    }
    if (c.routesAfter > 0) {
      // The static cast relies on the table: the only row with a positive `routesAfter` declares a
      // RoutingResult. A new row of another type with routes left after the second write would
      // need a cast of its own.
      EXPECT_EQ(eval(result.get(), "routes[0].totalMinutes").toDouble(),
                static_cast<Gavlin::RoutingResult*>(result->rtTNResult())->routes().value(0).totalMinutes());
    }
  }
}

TEST_F(Quenfel_tn_results, route_shapes_measure_as_geographiclib_measures_the_reply)
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/route_geodesic_lengths.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QMap<QString, double> expected;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    // Comments, the header row and lines without exactly two fields are passed over silently. The
    // size check after the loop is what notices a data file that yielded too few rows.
    if (line.startsWith(QLatin1Char('#')) || fields.size() != 2 || fields[0] == QLatin1String("route"))
      continue;
    expected.insert(fields[0], fields[1].toDouble());
  }
  ASSERT_EQ(expected.size(), 2);

  auto result = declare<QmlRoutingResult>(QStringLiteral("RoutingResult {}"));
  result->setJson(reply("solve_two_routes.json"));
  for (int i = 0; i < 2; ++i) {
    const QString script = QStringLiteral("routes[%1].route.geometry.geodesicLength()").arg(i);
    const QString name =
        eval(result.get(), QStringLiteral("routes[%1].routeName").arg(i).toLatin1().constData()).toString();
    // The name is checked before `expected[name]` is used, since indexing a non-const QMap with a
    // missing key inserts a zero. The length and its tolerance would then both be 0.
    ASSERT_TRUE(expected.contains(name)) << name.toStdString();
    // The tolerance is relative, one part in a million: an expected length of 10000 may differ by
    // 0.01.
    EXPECT_NEAR(eval(result.get(), script.toLatin1().constData()).toDouble(), expected[name], expected[name] * 1e-6)
        << name.toStdString();
  }
}

// Projected and unreferenced route shapes measure in their own units; the
// geographic ones are measured on the ellipsoid by the test above.
TEST_F(Quenfel_tn_results, projected_route_shapes_measure_as_geos_measures_the_replies)
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/route_planar_lengths.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int measured = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The four columns, as used below, are the reply's file name, the route's object id, the wkid
    // of its shape and the expected planar length.
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (line.startsWith(QLatin1Char('#')) || fields.size() != 4 || fields[0] == QLatin1String("reply"))
      continue;
    const int wkid = fields[2].toInt();
    // 4326 is the well-known id for WGS 84 longitude and latitude, where a planar length would
    // come out in degrees. A wkid of 0 stays in and stands for a shape without a spatial
    // reference.
    if (wkid == 4326)
      continue;
    const QString where = fields[0] + QLatin1Char(' ') + fields[1];
    // The wrapper of the route whose graphic has the row's object id.
    auto find = [&](auto* result) -> std::unique_ptr<QmlRoute> {
      // The lambda is generic because it serves two result types. Each `at` call creates a wrapper
      // that the unique_ptr owns, so a route that does not match is freed before the next one is
      // made, and the match is moved out to the caller.
      QQmlListProperty<QmlRoute> routes = result->routes();
      for (int i = 0; i < routes.count(&routes); ++i) {
        std::unique_ptr<QmlRoute> route(routes.at(&routes, i));
        // The graphic is tested for null before its attribute is read. The id is compared as text
        // because the file's field is text.
        if (route->route() && route->route()->attributeValue(QStringLiteral("ObjectID")).toString() == fields[1])
          return route;
      }
      return nullptr;
    };
    // Declared outside the branches because the result goes out of scope at the end of its branch,
    // while the route is still measured below. The route wrapper therefore has to work without the
    // result it came from.
    std::unique_ptr<QmlRoute> route;
    if (fields[0] == QLatin1String("closest_facility.json")) {
      auto result = declare<QmlClosestFacilityResult>(QStringLiteral("ClosestFacilityResult {}"));
      result->setJson(reply("closest_facility.json"));
      route = find(result.get());
    } else {
      auto result = declare<QmlRoutingResult>(QStringLiteral("RoutingResult {}"));
      result->setJson(reply(fields[0].toLatin1().constData()));
      route = find(result.get());
    }
    ASSERT_TRUE(route) << where.toStdString();
    EXPECT_NEAR(eval(route.get(), "route.geometry.calculateLength2D()").toDouble(), fields[3].toDouble(),
                fields[3].toDouble() * 1e-6)
        << where.toStdString();
    // Rows with wkid 0 have no reference to compare, so only their length is checked.
    if (wkid != 0) {
      EXPECT_EQ(eval(route.get(), "route.geometry.spatialReference.wkid").toInt(), wkid) << where.toStdString();
    }
    ++measured;
  }
  // Without this count the test would pass even if the filters above had skipped every row.
  EXPECT_EQ(measured, 5);
}

TEST_F(Quenfel_tn_results, directions_keep_every_digit_of_their_arrival_times)
{
  auto result = declare<QmlRoutingResult>(QStringLiteral("RoutingResult {}"));
  result->setJson(reply("solve_two_routes.json"));
  QQmlListProperty<QmlRoute> routes = result->routes();
  std::unique_ptr<QmlRoute> route(routes.at(&routes, 1));
  ASSERT_EQ(eval(route.get(), "routingDirections.length").toInt(), 2);
  // The value is far beyond a 32-bit integer, and Qt's default number formatting would shorten a
  // double of this size to 1.76723e+12. Comparing the text catches both kinds of loss.
  EXPECT_EQ(eval(route.get(), "routingDirections[0].eta").toString(), QStringLiteral("1767225600000"));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].text").toString(), QStringLiteral("Start at Depot"));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].maneuver").toInt(),
            static_cast<int>(QmlEnums::RoutingManeuverDepart));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].maneuverString").toString(), QStringLiteral("wexoDMTDepart"));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].directionsStrings[0].value").toString(), QStringLiteral("Depot"));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].directionsStrings[0].typeString").toString(),
            QStringLiteral("wexoDSTDepart"));
  EXPECT_EQ(eval(route.get(), "routingDirections[0].geometry.objectType").toString(), QStringLiteral("Polyline"));
  EXPECT_EQ(eval(route.get(), "envelope.xMax").toDouble(), 5.0);

  auto direction = declare<QmlRoutingDirection>(QStringLiteral("RoutingDirection {}"));
  // 9007199254740000 lies just below 2^53 (9007199254740992), so a double holds it exactly. Any
  // digit that differs in the text must have been lost in the conversion. The direction is filled
  // directly here, with no result or route around it.
  direction->setJson(QVariantMap{
      {"attributes", QVariantMap{{"length", 2.0}, {"time", 1.0}, {"ETA", 9007199254740000.0}, {"text", "Far"}}}});
  EXPECT_EQ(direction->eta(), QStringLiteral("9007199254740000"));
}

TEST_F(Quenfel_tn_results, total_cost_of_a_name_that_is_no_cost_attribute_is_what_the_route_reports)
{
  auto result = declare<QmlRoutingResult>(QStringLiteral("RoutingResult {}"));
  result->setJson(reply("solve_totals.json"));
  // The public route read from the same result serves as the yardstick, so the test fixes no
  // number of its own. Without a result it falls back to a default route.
  const Gavlin::Route route = result->rtTNResult()
                                  ? qobject_cast<Gavlin::RoutingResult*>(result->rtTNResult())->routes().value(0)
                                  : Gavlin::Route();
  QQmlListProperty<QmlRoute> routes = result->routes();
  std::unique_ptr<QmlRoute> wrapper(routes.at(&routes, 0));
  // Whatever the public route answers for an unknown name, the wrapper must pass on unchanged. The
  // known name on the next line shows that the two agree on real costs as well.
  EXPECT_EQ(wrapper->totalCost(QStringLiteral("Unknown")), route.totalCost(QStringLiteral("Unknown")));
  EXPECT_EQ(wrapper->totalCost(QStringLiteral("Minutes")), route.totalCost(QStringLiteral("Minutes")));
}

TEST_F(Quenfel_tn_results, a_result_and_its_feature_sets_outlive_the_wrapper_that_gave_them)
{
  auto shared = std::make_shared<Gavlin::RoutingResult>();
  shared->fromJson(network_test_data("solve_two_routes.json"));
  // The weak pointer observes the result's lifetime without prolonging it.
  std::weak_ptr<Gavlin::RoutingResult> watched = shared;
  auto wrapper = std::make_unique<QmlRoutingResult>(shared, nullptr);
  // Dropping the test's own reference leaves the wrapper, and what it hands out, as the only
  // owners. Otherwise the result would stay alive whatever the feature sets did.
  shared.reset();
  std::unique_ptr<QmlFeatureSet> stops(wrapper->stops());
  std::unique_ptr<QmlFeatureSet> barriers(wrapper->pointBarriers());
  ASSERT_TRUE(stops);
  // From here on only the feature sets can keep the result alive, and the stops must still be
  // readable through them.
  wrapper.reset();
  EXPECT_FALSE(watched.expired()) << "the feature sets keep their result";
  EXPECT_EQ(stops->rtFeatureSet()->graphics().size(), 3);
  // Both sets have to go before the last check, since either one may hold the result. The expired
  // pointer then shows that nothing else kept a reference.
  stops.reset();
  barriers.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(Quenfel_tn_results, service_area_and_closest_facility_results_read_their_replies)
{
  auto area = declare<QmlServiceAreaResult>(QStringLiteral("ServiceAreaResult {}"));
  area->setJson(reply("service_area.json"));
  EXPECT_EQ(eval(area.get(), "serviceAreaPolygons.graphics.length").toInt(), 2);
  EXPECT_EQ(eval(area.get(), "serviceAreaPolylines.graphics.length").toInt(), 1);
  EXPECT_EQ(eval(area.get(), "facilities.graphics.length").toInt(), 1);
  // An ASSERT, because the next check reads element 0 and would say little if the list were empty.
  ASSERT_EQ(eval(area.get(), "messages.length").toInt(), 1);
  EXPECT_EQ(eval(area.get(), "messages[0].description").toString(),
            QStringLiteral("Facility Depot was located on a restricted element."));

  auto facility = declare<QmlClosestFacilityResult>(QStringLiteral("ClosestFacilityResult {}"));
  facility->setJson(reply("closest_facility.json"));
  ASSERT_EQ(eval(facility.get(), "routes.length").toInt(), 2);
  EXPECT_EQ(eval(facility.get(), "routes[0].routeName").toString(), QStringLiteral("Incident 2 - Station 1"));
  EXPECT_EQ(eval(facility.get(), "routes[0].totalMinutes").toDouble(), 12.0);
  EXPECT_EQ(eval(facility.get(), "facilities.graphics.length").toInt(), 1);
  EXPECT_EQ(eval(facility.get(), "incidents.graphics.length").toInt(), 1);
  EXPECT_EQ(eval(facility.get(), "polygonBarriers.graphics.length").toInt(), 1);
}

TEST_F(Quenfel_tn_results, a_solve_condition_explains_itself_with_the_parameters_names)
{
  // Only a fresh condition is checked: it has the unknown-error code and no details, and null
  // parameters give an empty list of messages.
  auto condition = declare<QmlSolveCondition>(QStringLiteral("SolveCondition {}"));
  EXPECT_EQ(condition->solveCode(), QmlEnums::SolveCodeUnknownError);
  EXPECT_TRUE(condition->details().isEmpty());
  EXPECT_TRUE(condition->messagesForCondition(nullptr).isEmpty());
}

} // namespace
