// The QML map element beside the C++ map item it wraps: the frame time of
// one full-window tiled service layer at 1024 x 768, and 10,000 mouse moves
// that reach a QML handler accepting none of them beside the same moves on
// the bare map item. Both sides show their own map of the same local tile
// service, with every tile loaded before the clock starts.
//
// Run on a private X server with the basic render loop, pinned to one core:
//   xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic
//     taskset -c 9 build/release/bench/qt_api/qml_map_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "local_service.h"
#include "tile_service.h"

#include <TorvikRuntimeLib/Map/qml_map.h>

#include <qt_api/map.h>
#include <qt_api/map_quick_item.h>
#include <qt_api/torvik_tiled_map_service_layer.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int window_width = 1024;
constexpr int window_height = 768;
constexpr int mouse_moves = 10000;

QGuiApplication& application()
{
  static int argc = 1;
  static char name[] = "qml_map_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    // Frames asked for by update() are not held back by the platform's
    // idle timer (see map_item_bench.cpp).
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

Gavlin_test::Local_service& service()
{
  static Gavlin_test::Local_service* s = [] {
    application();
    auto* local = new Gavlin_test::Local_service(false);
    local->start();
    return local;
  }();
  return *s;
}

QString service_url()
{
  static layers_test::Tile_service* tiles = new layers_test::Tile_service(service());
  return tiles->url();
}

void spin(int ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void wait_ready(Gavlin::Map* map)
{
  QElapsedTimer timer;
  timer.start();
  while (!map->isReady() && timer.elapsed() < 15000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Every tile fetched and drawn once.
  spin(1500);
}

void render_one(QQuickWindow& window, QQuickItem& item)
{
  QEventLoop loop;
  const auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
  item.update();
  loop.exec();
  QObject::disconnect(c);
}

// A base constructed before any member: the application comes first.
struct Application_first {
  Application_first() { application(); }
};

// The C++ side: a window with the public map item over a map of its own.
struct Cpp_map : Application_first {
  Cpp_map()
  {
    window.resize(window_width, window_height);
    item = Gavlin::MapQuickItem::create(&map, window.contentItem());
    item->setSize(QSizeF(window_width, window_height));
    layer = new Gavlin::TorvikTiledMapServiceLayer(service_url(), &map);
    map.addLayer(layer);
    window.show();
    wait_ready(&map);
  }
  ~Cpp_map() { delete item; }
  QQuickWindow window;
  Gavlin::Map map;
  Gavlin::MapQuickItem* item = nullptr;
  Gavlin::TorvikTiledMapServiceLayer* layer = nullptr;
};

// The QML side: a view whose Map declares the same layer and a handler for
// every mouse move that accepts none.
struct Qml_map : Application_first {
  Qml_map()
  {
    QFile file(dir.filePath(QStringLiteral("main.qml")));
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n"
                              "Map { property int moves: 0\n"
                              "  onMousePositionChanged: moves++\n"
                              "  TorvikTiledMapServiceLayer { url: \"%1\" } }\n")
                   .arg(service_url())
                   .toUtf8());
    file.close();
    view.engine()->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(window_width, window_height);
    view.setSource(QUrl::fromLocalFile(file.fileName()));
    map = qobject_cast<QmlMap*>(view.rootObject());
    view.show();
    if (map)
      wait_ready(map->rtMap());
  }
  QTemporaryDir dir;
  QQuickView view;
  QmlMap* map = nullptr;
};

// Moves with the button held, so that both sides see and handle them (a
// pan of the same length each time, there and back).
void move_mouse(QWindow& window, int count)
{
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 380), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QGuiApplication::sendEvent(&window, &press);
  for (int i = 0; i < count; ++i) {
    const QPointF at(500 + (i % 40) - 20, 380);
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 380), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QGuiApplication::sendEvent(&window, &release);
}

void BM_cpp_map_item_frame(benchmark::State& state)
{
  Cpp_map side;
  for (auto _ : state)
    render_one(side.window, *side.item);
}
BENCHMARK(BM_cpp_map_item_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_qml_map_frame(benchmark::State& state)
{
  Qml_map side;
  if (!side.map || !side.map->mapItem()) {
    state.SkipWithError("the QML map did not load");
    return;
  }
  for (auto _ : state)
    render_one(side.view, *side.map->mapItem());
}
BENCHMARK(BM_qml_map_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cpp_map_item_mouse_moves(benchmark::State& state)
{
  Cpp_map side;
  for (auto _ : state)
    move_mouse(side.window, mouse_moves);
}
BENCHMARK(BM_cpp_map_item_mouse_moves)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_qml_map_mouse_moves(benchmark::State& state)
{
  Qml_map side;
  if (!side.map) {
    state.SkipWithError("the QML map did not load");
    return;
  }
  for (auto _ : state)
    move_mouse(side.view, mouse_moves);
  state.counters["handled"] = side.map->property("moves").toDouble();
}
BENCHMARK(BM_qml_map_mouse_moves)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
