// Features shown by the online feature layer against the two calls an
// application would make by hand: a snapshot of 50,000 points fetched from
// a local service into the layer, beside QueryTask::executeAndWait of the
// same query plus GraphicsLayer::addGraphics of its graphics; and a
// refetch of 5,000 points that replaces the layer's graphics (an on-demand
// pan), beside the same two calls.
#include "torvik_feature_layer_impl.h"

#include "local_service.h"
#include "qt_api/feature_set.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/query.h"
#include "qt_api/query_task.h"
#include "qt_api/torvik_feature_layer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr const char* layer_path = "/svc/rest/services/Bench/FeatureServer/0";

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "feature_layer_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QByteArray points(int count)
{
  QByteArray out = R"({"objectIdFieldName":"OBJECTID","geometryType":"wexoGeometryPoint",
    "spatialReference":{"wkid":3857},"fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"},
    {"name":"NAME","type":"wexoFieldTypeString"}],"features":[)";
  for (int i = 0; i < count; ++i) {
    if (i)
      out += ',';
    const QByteArray n = QByteArray::number(i + 1);
    out += R"({"attributes":{"OBJECTID":)" + n + R"(,"NAME":"p)" + n + R"("},"geometry":{"x":)" +
           QByteArray::number(i % 1000) + R"(,"y":)" + QByteArray::number(i / 1000) + "}}";
  }
  return out + "]}";
}

// One service per feature count, started once.
Gavlin_test::Local_service& service(int count)
{
  static std::map<int, std::unique_ptr<Gavlin_test::Local_service>> services;
  auto& slot = services[count];
  if (!slot) {
    slot = std::make_unique<Gavlin_test::Local_service>(false);
    slot->route(layer_path,
                Gavlin_test::Http_response::json(R"({"id":0,"name":"Bench","type":"Feature Layer",
      "objectIdField":"OBJECTID","geometryType":"wexoGeometryPoint","capabilities":"Query",
      "extent":{"xmin":0,"ymin":0,"xmax":1000,"ymax":1000,"spatialReference":{"wkid":3857}}})"));
    slot->route(QString(layer_path) + "/query", Gavlin_test::Http_response::json(points(count)));
    slot->start_on_own_thread();
  }
  return *slot;
}

// The layer fetches and replaces its graphics; the fetch is timed until
// the graphics are in.
void fetch_into_layer(benchmark::State& state, int count)
{
  application();
  auto& http = service(count);
  Gavlin::TorvikFeatureLayer layer(http.url(layer_path));
  layer.setOperationMode(Gavlin::QueryMode::Snapshot);
  layer.initialize();
  auto* impl = static_cast<Gavlin::Torvik_feature_layer_impl*>(layer.getImpl());
  // Waits without spinning: the worker shares the pinned core.
  QEventLoop loop;
  QObject::connect(impl, &Gavlin::Layer_impl::layer_progress, &loop, [&](int p) {
    if (p == 100)
      loop.quit();
  });
  for (auto _ : state) {
    impl->fetch_full_extent();
    loop.exec();
    if (layer.numberOfGraphics() != count)
      state.SkipWithError("the layer lacks graphics");
  }
}

// The same query through the task, its graphics added to a layer that
// then gives up the previous ones.
void query_and_add(benchmark::State& state, int count)
{
  application();
  auto& http = service(count);
  Gavlin::GraphicsLayer layer;
  Gavlin::Query query;
  query.setGeometry(Gavlin::Envelope(0, 0, 1000, 1000, Gavlin::SpatialReference(3857)));
  query.setOutFields({"*"});
  for (auto _ : state) {
    const QList<qint64> old = layer.graphicIds();
    Gavlin::QueryTask task(http.url(layer_path));
    std::unique_ptr<Gavlin::FeatureSet> result(task.executeAndWait(query));
    if (!result) {
      state.SkipWithError("no result");
      break;
    }
    layer.addGraphics(result->graphics());
    layer.removeGraphics(old);
    if (layer.numberOfGraphics() != count)
      state.SkipWithError("the layer lacks graphics");
  }
}

void BM_snapshot_in_feature_layer(benchmark::State& state)
{
  fetch_into_layer(state, 50000);
}
void BM_snapshot_by_query_task_and_add_graphics(benchmark::State& state)
{
  query_and_add(state, 50000);
}
void BM_on_demand_refetch_in_feature_layer(benchmark::State& state)
{
  fetch_into_layer(state, 5000);
}
void BM_on_demand_refetch_by_query_task_and_add_graphics(benchmark::State& state)
{
  query_and_add(state, 5000);
}

} // namespace

BENCHMARK(BM_snapshot_in_feature_layer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_snapshot_by_query_task_and_add_graphics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_on_demand_refetch_in_feature_layer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_on_demand_refetch_by_query_task_and_add_graphics)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
