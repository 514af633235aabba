// Tiles per second from the local service into the core's set_tile: through
// the whole relay of an online tiled layer (request hook, pool task,
// dispatcher thread, network manager, answer, pool task) beside a plain
// QNetworkAccessManager loop that hands each answer to the same kind of
// core layer. Both ask for the same tiles of the same server. The screen
// cases time one 1024 x 768 view's worth of tiles (5 x 4 tiles of 256
// pixels, the most an unaligned view touches) from request to the last
// set_tile, the wait for a first complete screen.
#include "local_service.h"

#include "qt_api/torvik_tiled_map_service_layer.h"
#include "torvik_tiled_map_service_layer_impl.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>

namespace {

using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

constexpr int tiles_per_round = 64;
constexpr const char* service_path = "/svc/rest/services/World/MapServer";

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "tile_relay_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QByteArray tile_png()
{
  QImage image(256, 256, QImage::Format_ARGB32);
  image.fill(QColor(30, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

const char* const description = R"({"mapName": "Bench", "spatialReference": {"wkid": 3857},
  "singleFusedMapCache": true,
  "fullExtent": {"xmin": -20037508.342787, "ymin": -20037508.342787, "xmax": 20037508.342787,
                 "ymax": 20037508.342787, "spatialReference": {"wkid": 3857}},
  "tileInfo": {"rows": 256, "cols": 256, "dpi": 96, "format": "PNG",
    "origin": {"x": -20037508.342787, "y": 20037508.342787}, "spatialReference": {"wkid": 3857},
    "lods": [{"level": 0, "resolution": 156543.03392800014, "scale": 591657527.591555},
             {"level": 1, "resolution": 78271.51696399994, "scale": 295828763.795777}]}})";

Local_service& tile_service()
{
  static Local_service* service = [] {
    application();
    auto* s = new Local_service;
    s->route(service_path, Http_response::json(description));
    s->route(QString(service_path) + "/tile/*",
             Http_response::text(tile_png()).with_header("ETag", "\"t\""));
    s->start_on_own_thread();
    return s;
  }();
  return *service;
}

bool run_until(const std::function<bool()>& done, int ms = 30000)
{
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done())
      loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  poll.start(0);
  loop.exec();
  return done();
}

// The layer's private side once it has read the service, or null (the
// benchmark then reports the error).
Gavlin::Torvik_tiled_map_service_layer_impl* ready_impl(Gavlin::TorvikTiledMapServiceLayer& layer,
                                                        benchmark::State& state)
{
  layer.initialize();
  if (!run_until([&] { return layer.status() != Gavlin::LayerStatusInitializing; }) ||
      !layer.isReady()) {
    state.SkipWithError("the layer did not initialise");
    return nullptr;
  }
  return static_cast<Gavlin::Torvik_tiled_map_service_layer_impl*>(layer.getImpl());
}

constexpr int screen_tiles = 5 * 4;

void tiles_through_the_relay(benchmark::State& state, int tiles)
{
  Local_service& service = tile_service();
  Gavlin::TorvikTiledMapServiceLayer layer(service.url(service_path));
  auto* impl = ready_impl(layer, state);
  if (!impl)
    return;
  std::atomic<int> settled{0};
  QObject::connect(impl, &Gavlin::Layer_impl::layer_progress, [&settled](int p) {
    if (p == 100)
      ++settled;
  });
  int round = 0;
  for (auto _ : state) {
    const int before = settled.load();
    // New keys each round: nothing is pending or deduplicated.
    for (int i = 0; i < tiles; ++i)
      impl->on_request_tile_async(1, i, round);
    ++round;
    if (!run_until([&] { return settled.load() > before; })) {
      state.SkipWithError("tiles did not come back");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * tiles);
}

void tiles_direct_loop(benchmark::State& state, int tiles)
{
  Local_service& service = tile_service();
  // The same core layer kind, initialised the same way, takes every answer.
  Gavlin::TorvikTiledMapServiceLayer layer(service.url(service_path));
  auto* impl = ready_impl(layer, state);
  if (!impl)
    return;
  const auto core = impl->service_layer();
  QNetworkAccessManager manager;
  int round = 0;
  for (auto _ : state) {
    int answered = 0;
    for (int i = 0; i < tiles; ++i) {
      const QUrl url(
          service.url(QStringLiteral("%1/tile/1/%2/%3").arg(service_path).arg(round).arg(i)));
      QNetworkReply* reply = manager.get(QNetworkRequest(url));
      QObject::connect(reply, &QNetworkReply::finished, [reply, core, i, round, &answered] {
        const QByteArray bytes = reply->readAll();
        core->set_tile(1, i, round, bytes.constData(), bytes.size());
        ++answered;
        reply->deleteLater();
      });
    }
    ++round;
    if (!run_until([&] { return answered == tiles; })) {
      state.SkipWithError("tiles did not come back");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * tiles);
}

void BM_tiles_through_the_relay(benchmark::State& state)
{
  tiles_through_the_relay(state, tiles_per_round);
}
void BM_tiles_direct_loop(benchmark::State& state)
{
  tiles_direct_loop(state, tiles_per_round);
}
void BM_first_screen_through_the_relay(benchmark::State& state)
{
  tiles_through_the_relay(state, screen_tiles);
}
void BM_first_screen_direct_loop(benchmark::State& state)
{
  tiles_direct_loop(state, screen_tiles);
}
BENCHMARK(BM_tiles_through_the_relay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_tiles_direct_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_first_screen_through_the_relay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_first_screen_direct_loop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
