// The online route task beside what an application would otherwise write:
// a waiting solve of a recorded 2,000-direction answer (request building,
// reading and rescaling included) beside a bare QNetworkAccessManager GET of
// the same URL with QJsonDocument parsing, both against the local service
// on its own thread; and the "/solve" fields and URL of 500 stops beside
// the same query built by hand with QUrlQuery and QJsonDocument. Each pair
// is checked to give the same answer before it is timed.
//
//   taskset -c 3 build/release/bench/qt_api/tn_online_bench
#include "local_service.h"
#include "online_route_task_impl.h"

#include "qt_api/geometry/point.h"
#include "qt_api/online_route_task.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace Gavlin;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "tn_online_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void require(bool condition, const char* what)
{
  if (!condition) {
    std::fprintf(stderr, "tn_online_bench: %s\n", what);
    std::exit(1);
  }
}

QByteArray layer_description()
{
  return R"({"networkDataset":{"name":"Town_ND","networkAttributes":[
    {"name":"Minutes","usageType":"wexoTNUTCost","units":"wexoTNUMinutes"},
    {"name":"Meters","usageType":"wexoTNUTCost","units":"wexoTNUMeters"}]},
    "impedance":"Minutes","accumulateAttributeNames":["Meters"],"directionsTimeAttribute":"Minutes"})";
}

// One route of 2,000 directions with its graphic and totals.
QByteArray solve_answer()
{
  QByteArray features;
  for (int i = 0; i < 2000; ++i) {
    if (i)
      features += ',';
    features += QByteArray(R"({"attributes":{"length":)") + QByteArray::number(0.25 + i % 7) +
                R"(,"time":)" + QByteArray::number(0.5 + i % 5) +
                R"(,"maneuverType":"wexoDMTStraight","text":"Continue on Street )" +
                QByteArray::number(i) +
                R"("},"compressedGeometry":"+1+1+2+3+4","strings":[{"string":"Street )" +
                QByteArray::number(i) + R"(","stringType":"wexoDSTStreetName"}]})";
  }
  return R"({"directions":[{"routeId":1,"routeName":"A - B","summary":{"totalLength":9,"totalTime":31,
    "totalDriveTime":29,"envelope":{"xmin":1,"ymin":2,"xmax":5,"ymax":9,"spatialReference":{"wkid":4326}}},
    "features":[)" +
         features +
         R"(]}],"routes":{"geometryType":"wexoGeometryPolyline","spatialReference":{"wkid":4326},
    "features":[{"attributes":{"ObjectID":1,"Total_Minutes":30,"Total_Meters":16093.44},
    "geometry":{"paths":[[[1,2],[3,4],[5,9]]]}}]}})";
}

Local_service& route_service()
{
  static Local_service* service = [] {
    application();
    auto* s = new Local_service;
    s->route(QStringLiteral("/na/Route"), Http_response::json(layer_description()));
    s->route(QStringLiteral("/na/Route/solve"), Http_response::json(solve_answer()));
    s->start_on_own_thread();
    return s;
  }();
  return *service;
}

struct Stops {
  explicit Stops(int count)
  {
    QList<Graphic*> graphics;
    for (int i = 0; i < count; ++i)
      graphics.append(new StopGraphic(Point(-117.0 + i * 1e-3, 34.0 + i * 1e-3), &owner));
    features = std::make_unique<TNFeaturesAsFeature>(graphics);
  }
  QObject owner;
  std::unique_ptr<TNFeaturesAsFeature> features;
};

// The directions count of the first route, as an application reads it.
int plain_directions(const QJsonDocument& document)
{
  return document.object()
      .value(QStringLiteral("directions"))
      .toArray()
      .at(0)
      .toObject()
      .value(QStringLiteral("features"))
      .toArray()
      .size();
}

// A task on the service and parameters of two stops, completed by a first
// solve as every later one is.
struct Solve_setup {
  Solve_setup() : stops(2), task(route_service().url(QStringLiteral("/na/Route")))
  {
    stops.features->setCompressedRequest(true);
    parameters.setStops(stops.features.get());
    first.reset(task.solveAndWait(&parameters));
  }
  Stops stops;
  OnlineRouteTask task;
  OnlineRouteTaskParameters parameters;
  std::unique_ptr<RoutingResult> first;
};

void BM_route_task_solve_and_wait(benchmark::State& state)
{
  Solve_setup setup;
  OnlineRouteTask& task = setup.task;
  OnlineRouteTaskParameters& parameters = setup.parameters;
  const std::unique_ptr<RoutingResult>& check = setup.first;
  require(check && check->routes().size() == 1 &&
              check->routes()[0].routingDirections().size() == 2000,
          "the task's answer");
  for (auto _ : state) {
    std::unique_ptr<RoutingResult> result(task.solveAndWait(&parameters));
    benchmark::DoNotOptimize(result.get());
  }
}

void BM_plain_get_and_parse(benchmark::State& state)
{
  Solve_setup setup;
  QUrl url = Online_route_task_impl(route_service().url(QStringLiteral("/na/Route")), nullptr)
                 .build_solve_url(setup.parameters);
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
  url.setQuery(query);
  QNetworkAccessManager manager;
  const auto fetch = [&manager, &url] {
    QEventLoop loop;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return document;
  };
  require(plain_directions(fetch()) == 2000, "the plain answer");
  for (auto _ : state)
    benchmark::DoNotOptimize(plain_directions(fetch()));
}

// Parameters of 500 stops as features, and a task to build their URL.
struct Query_setup {
  Query_setup() : stops(500), impl(QStringLiteral("http://127.0.0.1:1/na/Route"), nullptr)
  {
    parameters.setStops(stops.features.get());
    parameters.setImpedanceAttributeName(QStringLiteral("Minutes"));
  }
  Stops stops;
  OnlineRouteTaskParameters parameters;
  Online_route_task_impl impl;
};

void BM_route_parameters_500_stops(benchmark::State& state)
{
  Query_setup setup;
  const OnlineRouteTaskParameters& parameters = setup.parameters;
  const Online_route_task_impl& impl = setup.impl;
  for (auto _ : state)
    benchmark::DoNotOptimize(impl.build_solve_url(parameters).query(QUrl::FullyEncoded).size());
}

// The same query an application would build: the stops' features object
// written by QJsonDocument and every field added with QUrlQuery.
QUrl by_hand(const TNFeaturesAsFeature& stops)
{
  QUrl url(QStringLiteral("http://127.0.0.1:1/na/Route/solve"));
  QUrlQuery query;
  const QJsonDocument features = QJsonDocument::fromJson(stops.toJson().toUtf8());
  const QList<QPair<QString, QString>> fields = {{"directionsOutputType", "wexoDOTStandard"},
                                                 {"findBestSequence", "false"},
                                                 {"ignoreInvalidLocations", "false"},
                                                 {"impedanceAttributeName", "Minutes"},
                                                 {"preserveFirstStop", "false"},
                                                 {"preserveLastStop", "false"},
                                                 {"returnDirections", "true"},
                                                 {"returnRoutes", "true"},
                                                 {"returnStops", "false"}};
  for (const auto& field : fields)
    query.addQueryItem(field.first, field.second);
  query.addQueryItem(QStringLiteral("stops"),
                     QString::fromUtf8(features.toJson(QJsonDocument::Compact)));
  query.addQueryItem(QStringLiteral("useTimeWindows"), QStringLiteral("false"));
  url.setQuery(query);
  return url;
}

void BM_query_by_hand_500_stops(benchmark::State& state)
{
  Query_setup setup;
  const Stops& stops = setup.stops;
  const OnlineRouteTaskParameters& parameters = setup.parameters;
  const Online_route_task_impl& impl = setup.impl;
  // Both sides send the same items, the stops as the same JSON object.
  const auto items = [](const QUrl& url) {
    QMap<QString, QString> map;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
      map.insert(item.first,
                 item.first == QLatin1String("stops")
                     ? QString::fromUtf8(QJsonDocument::fromJson(item.second.toUtf8()).toJson())
                     : item.second);
    return map;
  };
  require(items(impl.build_solve_url(parameters)) == items(by_hand(*stops.features)),
          "the same query");
  for (auto _ : state)
    benchmark::DoNotOptimize(by_hand(*stops.features).query(QUrl::FullyEncoded).size());
}

// Interleaved: each pair side by side.
BENCHMARK(BM_route_task_solve_and_wait)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_plain_get_and_parse)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_route_parameters_500_stops)->MinTime(1.0);
BENCHMARK(BM_query_by_hand_500_stops)->MinTime(1.0);

} // namespace
