// Frame time of the map graphics view beside the Qt Quick map item showing
// the same map, and beside a bare QOpenGLWidget that draws the same
// full-size texture, interleaved in one run.
//
// Run on a private X server with the basic render loop and no vsync:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//     QSG_RENDER_LOOP=basic taskset -c 2 build/release/bench/qt_api/map_graphics_view_bench
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and compare the medians.
//
// Every view draws one 1024 x 768 texture over its whole viewport with the
// same shader; what differs is each view's own path. For the graphics view
// there are two: the frames the map asks for, which go straight into the
// window's frame buffer while the view is all its window shows (the frame
// a moving map costs), and a repaint through Qt Widgets (the scene's
// background paint with native painting into the viewport's frame buffer,
// then QOpenGLWidget's composition). Before timing, each case's frame is
// compared with the bare widget's (away from the logo in the map's
// corner), for a straight frame as the X server holds the window: a case
// that draws something else stops with an error.
#include "full_screen_texture.h"
#include "map_graphics_scene.h"
#include "map_graphics_view_impl.h"
#include "map_quick_item_impl.h"
#include "qt_api/map_graphics_view.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using bench_texture::Texture_layer;
using bench_texture::Texture_quad;
using bench_texture::window_height;
using bench_texture::window_width;

QApplication& application()
{
  static int argc = 1;
  static char name[] = "map_graphics_view_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    bench_texture::choose_benchmark_gl();
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Asks for a frame of the widget and waits until it was swapped.
void render_one(QOpenGLWidget& widget)
{
  QEventLoop loop;
  const auto c = QObject::connect(&widget, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
  widget.update();
  loop.exec();
  QObject::disconnect(c);
}

void settle(QOpenGLWidget& widget)
{
  for (int i = 0; i < 10; ++i)
    render_one(widget);
}

class Bare_widget : public QOpenGLWidget {
protected:
  void paintGL() override { quad_.draw(); }

private:
  Texture_quad quad_;
};

// The frame every case must show: the bare widget's.
const QImage& reference_frame()
{
  static const QImage frame = [] {
    application();
    Bare_widget widget;
    widget.resize(window_width, window_height);
    widget.show();
    settle(widget);
    return widget.grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  }();
  return frame;
}

// The top-left three quarters each way: the logo sits at the bottom right.
bool same_frame(const QImage& frame)
{
  const QImage& expected = reference_frame();
  const QImage got = frame.convertToFormat(QImage::Format_ARGB32);
  if (got.size() != expected.size()) {
    qWarning("frame of %dx%d, expected %dx%d", got.width(), got.height(), expected.width(),
             expected.height());
    return false;
  }
  for (int y = 0; y < got.height() * 3 / 4; ++y)
    for (int x = 0; x < got.width() * 3 / 4; ++x) {
      const QRgb a = got.pixel(x, y);
      const QRgb b = expected.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
          std::abs(qBlue(a) - qBlue(b)) > 1) {
        qWarning("pixel (%d, %d) is %08x, expected %08x", x, y, a, b);
        return false;
      }
    }
  return true;
}

// A shown view of a ready map with the texture layer, settled.
struct Shown_view {
  Shown_view()
  {
    view.reset(Gavlin::MapGraphicsView::create(map, nullptr));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(window_width, window_height);
    map->impl()->core_map()->add_layer(std::make_shared<Texture_layer>());
    view->show();
    while (!map->isReady()) {
      QMetaObject::invokeMethod(scene(), "run_");
      QCoreApplication::processEvents();
    }
    settle(viewport());
  }
  Gavlin::Map_graphics_scene* scene() const
  {
    return static_cast<Gavlin::Map_graphics_view_impl*>(view.get())->graphics_scene();
  }
  QOpenGLWidget& viewport() const { return *static_cast<QOpenGLWidget*>(view->viewport()); }
  // A frame the map asks for, as its pulse does, until it was swapped.
  void map_frame()
  {
    QEventLoop loop;
    const auto c =
        QObject::connect(&viewport(), &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
    scene()->draw_requested();
    loop.exec();
    QObject::disconnect(c);
  }

  Gavlin::Map* map = new Gavlin::Map();
  std::unique_ptr<Gavlin::MapGraphicsView> view;
};

// The frames the map asks for: what a moving map costs.
void BM_map_graphics_view_frame(benchmark::State& state)
{
  reference_frame();
  Shown_view shown;
  for (int i = 0; i < 10; ++i)
    shown.map_frame();
  // What the window shows, read back from the X server.
  if (!same_frame(shown.view->screen()->grabWindow(shown.view->winId()).toImage())) {
    state.SkipWithError("the map graphics view shows another frame");
    return;
  }
  for (auto _ : state)
    shown.map_frame();
  state.counters["ratio"] = shown.view->devicePixelRatioF();
}
BENCHMARK(BM_map_graphics_view_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repaint of the whole view through Qt Widgets (a window shown again or
// resized): the viewport's frame buffer, composed into the window.
void BM_map_graphics_view_repaint(benchmark::State& state)
{
  reference_frame();
  Shown_view shown;
  if (!same_frame(shown.viewport().grabFramebuffer())) {
    state.SkipWithError("the map graphics view shows another frame");
    return;
  }
  for (auto _ : state)
    render_one(shown.viewport());
  state.counters["ratio"] = shown.view->devicePixelRatioF();
}
BENCHMARK(BM_map_graphics_view_repaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_map_item_frame(benchmark::State& state)
{
  reference_frame();
  QQuickWindow window;
  window.resize(window_width, window_height);
  Gavlin::Map map;
  Gavlin::MapQuickItem* item = bench_texture::show_map(window, map);
  if (!same_frame(window.grabWindow())) {
    state.SkipWithError("the map item shows another frame");
    delete item;
    return;
  }
  for (auto _ : state)
    bench_texture::render_one(window, *item);
  state.counters["ratio"] = map.impl()->pixel_ratio();
  delete item;
}
BENCHMARK(BM_map_item_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_bare_gl_widget_frame(benchmark::State& state)
{
  reference_frame();
  Bare_widget widget;
  widget.resize(window_width, window_height);
  widget.show();
  settle(widget);
  for (auto _ : state)
    render_one(widget);
  state.counters["ratio"] = widget.devicePixelRatioF();
}
BENCHMARK(BM_bare_gl_widget_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
