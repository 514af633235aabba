// The GPS layer's threads: the library's reader threads post, the layer's
// worker reads the driver and emits, the application's thread draws. A
// layer destroyed while positions arrive, and more layers than the global
// thread pool has threads, each of which must still hear its receiver.
#include "gps_layer_fixture.h"

#include <QThreadPool>

#include <atomic>

#include <memory>
#include <vector>

namespace {

using namespace Gavlin;
using gavlin_test::wait_for_signals;
using gavlin_test::wait_with_events;
using gps_test::Gps_spies;
using gps_test::nmea_log;

class GpsLayer_concurrency : public gps_test::Gps_map {};

TEST_F(GpsLayer_concurrency, DestroyedWhilePositionsArrive)
{
  show_map(3857);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto* layer = new FileGPSLayer(nmea_log("gn_receiver.nmea"), 5, true, map);
    layer->setMaximumTrackPoints(20);
    Gps_spies spies(*layer);
    ASSERT_TRUE(map->addLayer(layer));
    layer->start();
    ASSERT_TRUE(wait_for_signals(spies.positions, 5 + round * 5, "positions"));
    // The worker and the library's threads are busy: all of them go with it.
    delete layer;
    EXPECT_EQ(map->layerCount(), 0);
  }
  // Messages already queued for the deleted layers must not arrive anywhere.
  QTest::qWait(50);
}

TEST_F(GpsLayer_concurrency, EveryLayerHasAWorkerBeyondThePoolsThreads)
{
  const int count = QThreadPool::globalInstance()->maxThreadCount() + 2;
  std::vector<std::unique_ptr<FileGPSLayer>> layers;
  std::vector<std::unique_ptr<Gps_spies>> spies;
  for (int i = 0; i < count; ++i) {
    layers.push_back(std::make_unique<FileGPSLayer>(nmea_log("drive_gp_gl.nmea"), 20, true));
    spies.push_back(std::make_unique<Gps_spies>(*layers.back()));
    layers.back()->start();
  }
  ASSERT_TRUE(wait_with_events("every layer's sentences", [&] {
    for (const auto& s : spies)
      if (s->sentences.count() < 3 || s->satellites.count() < 1)
        return false;
    return true;
  }));
  // The pool is still free for other work.
  std::atomic<bool> ran{false};
  QThreadPool::globalInstance()->start([&ran] { ran = true; });
  EXPECT_TRUE(wait_with_events("a pool task", [&] { return ran.load(); }));
  layers.clear();
}

} // namespace
