// The query task's whole road for a 10,000-feature answer from the local
// service (URL, exchange, error check, feature set) beside a bare
// QNetworkAccessManager GET of the same URL with QJsonDocument and a walk
// over the features; and a full Query's request fields and URL beside the
// same QUrlQuery built by hand.
#include "local_service.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/query_task.h"
#include "qt_api/url_query_item.h"
#include "task_request.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// Built on the first call instead of at load, and the same object is returned afterwards.
// QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
// statics declared ahead of app: they are ready before it is constructed and outlast it.
QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "query_task_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Builds the answer as text, with every value derived from the index, so each run gets the same
// bytes. Feature 3725 has OBJECTID 3726, x = 125 / 10 - 180 = -167.5 and y = 125 / 10 - 90 =
// -77.5, which keeps points inside the 4326 degree range. QByteArray::number writes six
// significant digits, so the last POP of 10,000 features, 172482.75, is sent as 172483. A count of
// 0 still gives valid JSON with an empty array.
QByteArray features_reply(int count)
{
  QByteArray out = R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
                   R"("spatialReference":{"wkid":4326},"fields":[)"
                   R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"},)"
                   R"({"name":"NAME","type":"wexoFieldTypeString","alias":"Name","length":20},)"
                   R"({"name":"POP","type":"wexoFieldTypeDouble","alias":"Population"}],)"
                   R"("features":[)";
  for (int i = 0; i < count; ++i) {
    if (i)
      out += ',';
    out += "{\"attributes\":{\"OBJECTID\":" + QByteArray::number(i + 1) + ",\"NAME\":\"city " +
           QByteArray::number(i) + "\",\"POP\":" + QByteArray::number(i * 17.25) +
           "},\"geometry\":{\"x\":" + QByteArray::number((i % 3600) / 10.0 - 180.0) +
           ",\"y\":" + QByteArray::number((i % 1800) / 10.0 - 90.0) + "}}";
  }
  return out + "]}";
}

// One server shared by the benchmarks that go over the network. It is started by whichever asks
// first and is never deleted, so a benchmark may use it at any time until the process ends.
Local_service& service()
{
  static Local_service* s = [] {
    // The application has to exist before the server's and the clients' Qt networking starts.
    application();
    auto* local = new Local_service;
    local->route("/layer/query", Http_response::json(features_reply(10000)));
    local->start_on_own_thread();
    return local;
  }();
  return *s;
}

void BM_query_task_execute_and_wait_10000(benchmark::State& state)
{
  // Calling service() here, ahead of the loop, keeps the making of the 10,000-feature text and the
  // server start out of the timing.
  Gavlin::QueryTask task(service().url("/layer"));
  for (auto _ : state) {
    // The caller owns the returned set, so freeing its features is part of each timed round.
    std::unique_ptr<Gavlin::FeatureSet> set(task.executeAndWait(Gavlin::Query()));
    benchmark::DoNotOptimize(set->graphics().size());
  }
}
BENCHMARK(BM_query_task_execute_and_wait_10000)->Unit(benchmark::kMillisecond);

void BM_query_task_peer_qnam_and_qjson_10000(benchmark::State& state)
{
  // The request fields are spelled out once outside the loop, so this side does not pay for
  // building the URL in each round.
  const QUrl url(service().url("/layer/query") +
                 "?returnCountOnly=false&returnDistinctValues=false&returnGeometry=true"
                 "&returnIdsOnly=false&returnM=false&returnZ=false&f=json");
  for (auto _ : state) {
    // A new manager each round means no connection is carried over from the round before.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    // The reply reports finished through the event loop, so connecting after get() but before
    // exec() cannot miss it.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    // Summing one geometry value and one attribute per feature makes the walk really read the
    // parsed document.
    double sum = 0;
    for (const QJsonValue& feature : document.object().value("features").toArray()) {
      const QJsonObject f = feature.toObject();
      sum += f.value("geometry").toObject().value("x").toDouble();
      sum += f.value("attributes").toObject().value("POP").toDouble();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_query_task_peer_qnam_and_qjson_10000)->Unit(benchmark::kMillisecond);

// Input for both URL benchmarks. The literals in the hand-built query repeat these values, so a
// change here has to be made there too, or the two sides stop doing comparable work.
Gavlin::Query full_query()
{
  Gavlin::Query q;
  q.setWhere("POP > 1000 AND NAME LIKE 'A%'");
  q.setText("city");
  q.setOutFields({"OBJECTID", "NAME", "POP"});
  q.setObjectIds({1, 2, 3, 4, 5, 6, 7, 8});
  q.setOutSpatialReference(Gavlin::SpatialReference(3857));
  q.setGeometry(Gavlin::Envelope(0, 0, 10, 10, Gavlin::SpatialReference(4326)));
  q.setOrderByFields({{"NAME", Gavlin::OrderByFields::Ascending}});
  q.setGeometryPrecision(3);
  q.setMaxAllowableOffset(0.5);
  return q;
}

void BM_query_url_from_request_fields(benchmark::State& state)
{
  const Gavlin::Query q = full_query();
  for (auto _ : state) {
    // The URL starts afresh each round because the items are added to it; reusing it would make
    // the query grow.
    QUrl url("http://127.0.0.1/layer/query");
    Gavlin::add_url_query_items(url, Gavlin::query_request_items(q));
    benchmark::DoNotOptimize(url.toEncoded().size());
  }
}
BENCHMARK(BM_query_url_from_request_fields);

void BM_query_url_peer_by_hand(benchmark::State& state)
{
  // Only the geometry is read from this query; the other values below are literals.
  const Gavlin::Query q = full_query();
  for (auto _ : state) {
    // The geometry's JSON is part of the work either way.
    const QString geometry = Gavlin::GeometryEngine::geometryToJson(q.geometry());
    QUrl url("http://127.0.0.1/layer/query");
    QUrlQuery query;
    // QUrlQuery expects a literal percent sign to be encoded already, so free text is encoded
    // first: 'A%' in the where clause becomes %27A%25%27, and "NAME ASC" becomes NAME%20ASC.
    query.addQueryItem("geometry", QString::fromUtf8(QUrl::toPercentEncoding(geometry)));
    query.addQueryItem("geometryPrecision", "3");
    query.addQueryItem("geometryType", "wexoGeometryEnvelope");
    query.addQueryItem("inSR", "4326");
    query.addQueryItem("maxAllowableOffset", "0.5");
    query.addQueryItem("objectIds", "1,2,3,4,5,6,7,8");
    query.addQueryItem("orderByFields", QString::fromUtf8(QUrl::toPercentEncoding("NAME ASC")));
    query.addQueryItem("outFields",
                       QString::fromUtf8(QUrl::toPercentEncoding("OBJECTID,NAME,POP")));
    query.addQueryItem("outSR", "3857");
    query.addQueryItem("returnCountOnly", "false");
    query.addQueryItem("returnDistinctValues", "false");
    query.addQueryItem("returnGeometry", "true");
    query.addQueryItem("returnIdsOnly", "false");
    query.addQueryItem("returnM", "false");
    query.addQueryItem("returnZ", "false");
    query.addQueryItem("spatialRel", "wexoSpatialRelIntersects");
    query.addQueryItem("text", "city");
    query.addQueryItem("where",
                       QString::fromUtf8(QUrl::toPercentEncoding("POP > 1000 AND NAME LIKE 'A%'")));
    url.setQuery(query);
    benchmark::DoNotOptimize(url.toEncoded().size());
  }
}
BENCHMARK(BM_query_url_peer_by_hand);

} // namespace

namespace {
// Where the task's time goes: reading the answer alone.
void BM_query_task_part_feature_set_read_10000(benchmark::State& state)
{
  const QString text = QString::fromUtf8(features_reply(10000));
  for (auto _ : state) {
    Gavlin::FeatureSet set;
    set.fromJson(text, -1);
    benchmark::DoNotOptimize(set.graphics().size());
  }
}
BENCHMARK(BM_query_task_part_feature_set_read_10000)->Unit(benchmark::kMillisecond);
} // namespace

#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
namespace {
// Times the transfer without reading the features: only the size of the answer is taken. Creating
// and initialising the manager counts in every round, and the URL carries no request fields.
void BM_query_task_part_exchange_10000(benchmark::State& state)
{
  const QUrl url(service().url("/layer/query"));
  for (auto _ : state) {
    Gavlin::Network_manager manager;
    manager.initialize();
    const Gavlin::Connect_message message(0, url, nullptr, 1, QByteArray(), QString());
    benchmark::DoNotOptimize(manager.send_connect_message_and_wait(message).size());
  }
}
BENCHMARK(BM_query_task_part_exchange_10000)->Unit(benchmark::kMillisecond);
} // namespace
