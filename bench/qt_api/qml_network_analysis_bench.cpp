// The two network-analysis paths QML applications lean on, each beside the
// plain Qt a user would write instead, timed in one loop
// (bench/paired_timing.h): reading a 5 MB "/solve" answer with directions
// into a RoutingResult against QJsonDocument parsing the same text and
// walking the members the result reads, and building the solve request's
// form fields for 1,000 stops against the same QUrlQuery built by hand.
// Run from the release tree on one core:
//   taskset -c 2 build/release/bench/qt_api/qml_network_analysis_bench
#include "../paired_timing.h"

#include "qt_api/geometry/point.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/url_query_item.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int direction_count = 24000;
// Serves both as the number of vertices written and as the number the walk must count, so answer
// and check change together.
constexpr int path_points = 20000;
constexpr int stop_count = 1000;

// Made at the first call, since BENCHMARK_MAIN supplies a main that creates no application; each
// benchmark calls this before it touches the Qt classes it times.
QCoreApplication& application()
{
  // QCoreApplication keeps a reference to argc and the argv pointer, so both must live as long as
  // the application; as locals of one call they would dangle.
  static int argc = 1;
  static char name[] = "qml_network_analysis_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// One route of many vertices and many directions entries, each with its
// compressed geometry and texts, as a route service answers: about 5 MB.
const QString& solve_answer()
{
  // Built once, at the first call. routing_result_from_json makes that call in its check before
  // the loop, so building the text is never timed.
  static const QString text = [] {
    QString json = QStringLiteral(
        R"({"directions":[{"routeId":1,"routeName":"Long - Way","summary":)"
        R"({"totalLength":512.5,"totalTime":640.25,"totalDriveTime":600,"envelope":)"
        R"({"xmin":10,"ymin":59,"xmax":11,"ymax":60,"spatialReference":{"wkid":4326}}},)"
        R"("features":[)");
    for (int i = 0; i < direction_count; ++i) {
      if (i)
        json += QLatin1Char(',');
      // Each arg() fills the lowest-numbered marker left, in every place it stands, so the call
      // order must follow the numbers; %4 puts the same i in the text and in the street name. For
      // i = 1 the ETA is 1767225601500. The base-32 numbers stay two digits long: 100 gives 34,
      // 999 gives v7.
      json +=
          QStringLiteral(
              R"({"attributes":{"length":%1,"time":%2,"ETA":%3,"maneuverType":"wexoDMTStraight",)"
              R"("text":"Continue on Harbour Road %4 for a while"},)"
              R"("compressedGeometry":"+1+%5+%6+1+1+2+3","strings":[{"string":"Harbour Road %4",)"
              R"("stringType":"wexoDSTStreetName"},{"string":"0.2 km","stringType":"wexoDSTLength"}]})")
              .arg(0.02 + (i % 7) * 0.001)
              .arg(0.025 + (i % 5) * 0.001)
              .arg(Q_INT64_C(1767225600000) + i * 1500)
              .arg(i)
              .arg(QString::number(100 + i % 900, 32))
              .arg(QString::number(200 + i % 700, 32));
    }
    json += QStringLiteral(
        R"(]}],"routes":{"spatialReference":{"wkid":4326},"features":[{"attributes":)"
        R"({"ObjectID":1,"Name":"Long - Way","Total_Minutes":640.25,"Total_Miles":318.4},)"
        R"("geometry":{"paths":[[)");
    for (int i = 0; i < path_points; ++i) {
      if (i)
        json += QLatin1Char(',');
      // Six fixed decimals keep neighbouring vertices distinct: i = 1 gives [10.000050,59.000050]
      // and the last, i = 19999, gives [10.999950,59.999950], still inside the envelope above.
      json +=
          QStringLiteral("[%1,%2]").arg(10.0 + i * 5e-5, 0, 'f', 6).arg(59.0 + i * 5e-5, 0, 'f', 6);
    }
    return json + QStringLiteral("]]}}]},\"messages\":[]}");
  }();
  return text;
}

// The members a RoutingResult reads, walked in QJsonDocument's tree.
std::pair<int, int> walk(const QJsonDocument& document)
{
  // The two counts are returned for the check against the RoutingResult. The sum has no meaning of
  // its own: it gives every value read a use, and DoNotOptimize below keeps the compiler from
  // dropping those reads.
  int directions = 0;
  double sum = 0.0;
  for (const QJsonValue& route : document.object().value(QLatin1String("directions")).toArray()) {
    const QJsonObject object = route.toObject();
    sum += object.value(QLatin1String("summary"))
               .toObject()
               .value(QLatin1String("totalLength"))
               .toDouble();
    for (const QJsonValue& feature : object.value(QLatin1String("features")).toArray()) {
      const QJsonObject entry = feature.toObject();
      const QJsonObject attributes = entry.value(QLatin1String("attributes")).toObject();
      sum += attributes.value(QLatin1String("length")).toDouble() +
             attributes.value(QLatin1String("time")).toDouble();
      // Read as a 64-bit integer through a variant. The stamps are all even, so the low bit adds 0
      // here; the point is that the value is converted.
      sum +=
          static_cast<double>(attributes.value(QLatin1String("ETA")).toVariant().toLongLong() & 1);
      sum += attributes.value(QLatin1String("text")).toString().size();
      sum += attributes.value(QLatin1String("maneuverType")).toString().size();
      sum += entry.value(QLatin1String("compressedGeometry")).toString().size();
      for (const QJsonValue& string : entry.value(QLatin1String("strings")).toArray())
        sum += string.toObject().value(QLatin1String("string")).toString().size();
      ++directions;
    }
  }
  int points = 0;
  for (const QJsonValue& feature : document.object()
                                       .value(QLatin1String("routes"))
                                       .toObject()
                                       .value(QLatin1String("features"))
                                       .toArray())
    for (const QJsonValue& path : feature.toObject()
                                      .value(QLatin1String("geometry"))
                                      .toObject()
                                      .value(QLatin1String("paths"))
                                      .toArray())
      for (const QJsonValue& point : path.toArray()) {
        // Only x is converted; y is parsed with the document but not read by the walk.
        sum += point.toArray().at(0).toDouble();
        ++points;
      }
  benchmark::DoNotOptimize(sum);
  return {directions, points};
}

void routing_result_from_json(benchmark::State& state)
{
  application();
  {
    // The check runs once in its own scope, so its result, tree and copied routes are freed before
    // timing starts.
    Gavlin::RoutingResult result;
    result.fromJson(solve_answer());
    const auto walked = walk(QJsonDocument::fromJson(solve_answer().toUtf8()));
    const QList<Gavlin::Route> routes = result.routes();
    if (routes.size() != 1 || routes[0].routingDirections().size() != walked.first ||
        walked.second != path_points) {
      // Returning here matters as well: without it, report() would run on a timing that has no
      // iterations.
      state.SkipWithError("the result and the walk read different answers");
      return;
    }
  }
  bench_pair::Paired_timing timing;
  for (auto _ : state)
    timing.run(
        [] {
          // The read alone: routes() hands out a copy of the routes.
          Gavlin::RoutingResult result;
          result.fromJson(solve_answer());
          benchmark::DoNotOptimize(&result);
        },
        [] { benchmark::DoNotOptimize(walk(QJsonDocument::fromJson(solve_answer().toUtf8()))); });
  // QString counts 16-bit units, so the size is doubled to give the bytes the text takes in
  // memory: 1,000 characters count as 2,000 bytes.
  timing.report(state, static_cast<double>(solve_answer().size()) * 2);
  state.SetLabel("items: answer bytes; ratio: QJsonDocument and walk over RoutingResult::fromJson");
}
BENCHMARK(routing_result_from_json)->Unit(benchmark::kMillisecond);

// Holds the solve request's input. Members are destroyed in reverse order: the parameters first,
// then the feature set they were given a pointer to, then the owner of the stops. Reordering them
// would leave pointers to destroyed objects. The set's address is handed out, so a Stops must stay
// in place; its QObject member already rules out copying.
struct Stops {
  QObject owner;
  Gavlin::TNFeaturesAsFeature features;
  Gavlin::OnlineRouteTaskParameters parameters;
  Stops()
  {
    QList<Gavlin::StopGraphic*> stops;
    for (int i = 0; i < stop_count; ++i) {
      // Every stop gets its own place and name, such as (10.001, 59.001) and "Stop 1" for i = 1,
      // so a lost or swapped stop shows up when the two requests are compared.
      auto* stop = new Gavlin::StopGraphic(Gavlin::Point(10.0 + i * 1e-3, 59.0 + i * 1e-3), &owner);
      stop->setName(QStringLiteral("Stop %1").arg(i));
      stops.append(stop);
    }
    features.setFeatures(stops);
    parameters.setStops(&features);
    parameters.setReturnDirections(true);
    parameters.setImpedanceAttributeName(QStringLiteral("Minutes"));
  }
};

QUrlQuery request_of(const Gavlin::OnlineRouteTaskParameters& parameters)
{
  QUrlQuery query;
  // Kept in a local because both iterators must come from the same map; two calls would return two
  // maps.
  const QVariantMap fields = parameters.generateRequestParams();
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    query.addQueryItem(it.key(), Gavlin::request_item_text(it.value()));
  return query;
}

// The same request written by hand: the stops as features JSON and the
// settings the parameters hold, each as its form field.
QUrlQuery request_by_hand(const QList<Gavlin::Graphic*>& graphics, const QVariantMap& others)
{
  // Builds the stops anew on every call, so the timed loop pays for reading each graphic's
  // geometry and attributes. The name has to be among those attributes under "Name", where
  // stops_of looks for it.
  QJsonArray features;
  for (const Gavlin::Graphic* graphic : graphics) {
    const Gavlin::Point point(graphic->geometry());
    features.append(QJsonObject{
        {QStringLiteral("geometry"),
         QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}}},
        {QStringLiteral("attributes"), QJsonObject::fromVariantMap(graphic->attributes())}});
  }
  const QJsonObject stops{{QStringLiteral("type"), QStringLiteral("features")},
                          {QStringLiteral("hasZ"), false},
                          {"features", features}};
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("stops"),
                     QString::fromUtf8(QJsonDocument(stops).toJson(QJsonDocument::Compact)));
  // The caller has already turned these values into text, so toString() only unwraps them. The map
  // must not contain "stops", or the field would be sent twice.
  for (auto it = others.cbegin(); it != others.cend(); ++it)
    query.addQueryItem(it.key(), it.value().toString());
  return query;
}

// The stops each request sends, as (x, y, name) triples.
QList<QVariantList> stops_of(const QUrlQuery& query)
{
  QList<QVariantList> stops;
  // FullyDecoded turns the percent-encoded characters back into plain ones, which the JSON parser
  // needs. A missing or unreadable field gives an empty document and so an empty list.
  const QJsonDocument document = QJsonDocument::fromJson(
      query.queryItemValue(QStringLiteral("stops"), QUrl::FullyDecoded).toUtf8());
  for (const QJsonValue& feature : document.object().value(QLatin1String("features")).toArray()) {
    const QJsonObject object = feature.toObject();
    const QJsonObject geometry = object.value(QLatin1String("geometry")).toObject();
    stops.append({geometry.value(QLatin1String("x")).toDouble(),
                  geometry.value(QLatin1String("y")).toDouble(),
                  object.value(QLatin1String("attributes"))
                      .toObject()
                      .value(QLatin1String("Name"))
                      .toString()});
  }
  return stops;
}

void solve_request_fields(benchmark::State& state)
{
  application();
  Stops stops;
  QVariantMap others;
  {
    // Every field but the stops is taken from the parameters' own output, so both requests carry
    // the same settings and the hand-written side builds only the stops itself.
    const QVariantMap fields = stops.parameters.generateRequestParams();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
      if (it.key() != QLatin1String("stops"))
        others.insert(it.key(), Gavlin::request_item_text(it.value()));
  }
  // These pointers belong to the stops above and are valid only while that object lives.
  const QList<Gavlin::Graphic*> graphics = stops.features.features();
  {
    const QUrlQuery ours = request_of(stops.parameters);
    const QUrlQuery peer = request_by_hand(graphics, others);
    QStringList ourKeys, peerKeys;
    for (const auto& item : ours.queryItems())
      ourKeys << item.first;
    for (const auto& item : peer.queryItems())
      peerKeys << item.first;
    // The order of the fields differs by design: the hand-built query starts with the stops, the
    // other follows the map's key order. Sorted lists ignore that but still reveal a key that is
    // missing or doubled.
    ourKeys.sort();
    peerKeys.sort();
    // The size test is needed beside the comparison, since two empty lists would also be equal.
    if (ourKeys != peerKeys || stops_of(ours) != stops_of(peer) ||
        stops_of(ours).size() != stop_count) {
      state.SkipWithError("the two requests differ");
      return;
    }
  }
  bench_pair::Paired_timing timing;
  for (auto _ : state)
    timing.run([&] { benchmark::DoNotOptimize(request_of(stops.parameters).query().size()); },
               [&] { benchmark::DoNotOptimize(request_by_hand(graphics, others).query().size()); });
  timing.report(state, stop_count);
  state.SetLabel("items: stops; ratio: hand-built QUrlQuery over the parameters' fields");
}
BENCHMARK(solve_request_fields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
