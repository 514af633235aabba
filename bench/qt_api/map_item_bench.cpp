// Frame time of the map item beside a bare QQuickFramebufferObject that
// draws the same full-size texture, and the cost of one idle pulse.
//
// Run on a private X server with the basic render loop and no vsync, once
// per device pixel ratio (QT_SCALE_FACTOR=1, then 2), as one command:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//     QSG_RENDER_LOOP=basic QT_SCALE_FACTOR=1 build/release/bench/qt_api/map_item_bench
//
// The program sets the platform's update idle time to 0. Otherwise a frame
// asked for by update() waits for a 5 ms platform timer, and the two items
// would not wait alike: QQuickFramebufferObject asks for one more frame
// from its own synchronisation step, so its next timer runs out while the
// previous frame is swapped, whereas the map item asks only when something
// changed. The figures would then hold 5 ms of idle time on one side only.
//
// Both items draw one 1024 x 768 (logical) texture over the whole window
// with the same shader; what differs is the map item's own path: the core
// map's snapshot and draw, the frame buffer and texture node, the overlay
// painting and the extent check.
#include "full_screen_texture.h"
#include "map_impl.h"
#include "map_quick_item_impl.h"
#include "qt_api/map.h"
#include "qt_api/map_quick_item.h"

#include "map_renderer/map.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLFramebufferObject>
#include <QQuickFramebufferObject>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench_texture::render_one;
using bench_texture::settle;
using bench_texture::show_map;
using bench_texture::Texture_layer;
using bench_texture::Texture_quad;
using bench_texture::window_height;
using bench_texture::window_width;

class Bare_renderer : public QQuickFramebufferObject::Renderer {
public:
  void render() override { quad_.draw(); }
  QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
  {
    return new QOpenGLFramebufferObject(size);
  }

private:
  Texture_quad quad_;
};

class Bare_item : public QQuickFramebufferObject {
public:
  Renderer* createRenderer() const override { return new Bare_renderer(); }
};

QGuiApplication& application()
{
  static int argc = 1;
  static char name[] = "map_item_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    bench_texture::choose_benchmark_gl();
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

std::unique_ptr<QQuickWindow> make_window()
{
  application();
  auto window = std::make_unique<QQuickWindow>();
  window->resize(window_width, window_height);
  return window;
}

void BM_map_item_frame(benchmark::State& state)
{
  auto window = make_window();
  Gavlin::Map map;
  Gavlin::MapQuickItem* item = show_map(*window, map);
  for (auto _ : state)
    render_one(*window, *item);
  state.counters["ratio"] = map.impl()->pixel_ratio();
  delete item;
}
BENCHMARK(BM_map_item_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bare_framebuffer_item_frame(benchmark::State& state)
{
  auto window = make_window();
  auto* item = new Bare_item();
  item->setParentItem(window->contentItem());
  item->setSize(QSizeF(window_width, window_height));
  window->show();
  settle(*window, *item);
  for (auto _ : state)
    render_one(*window, *item);
  state.counters["ratio"] = window->devicePixelRatio();
  delete item;
}
BENCHMARK(BM_bare_framebuffer_item_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_idle_pulse(benchmark::State& state)
{
  auto window = make_window();
  Gavlin::Map map;
  Gavlin::MapQuickItem* item = show_map(*window, map);
  for (auto _ : state)
    QMetaObject::invokeMethod(item, "run_", Qt::DirectConnection);
  delete item;
}
BENCHMARK(BM_idle_pulse)->Unit(benchmark::kMicrosecond);

} // namespace
