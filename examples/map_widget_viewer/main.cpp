// A map in a widget window: a map graphics view showing a tiled layer whose
// tiles come from a tile server this program starts on 127.0.0.1. Drag to
// pan, turn the wheel to zoom, use the arrow and plus/minus keys. With
// --quit it writes a screenshot of the loaded map and leaves.
//   map_widget_viewer [--output FILE] [--size WxH] [--quit]
#include "gl_window_setup.h"
#include "tile_server.h"

#include "qt_api/map.h"
#include "qt_api/map_graphics_view.h"
#include "qt_api/torvik_tiled_map_service_layer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSize>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Options {
  QString output = QStringLiteral("map_widget_viewer.png");
  QSize size{800, 600};
  bool quit = false;
};

// A loaded view shows tiles for this long without a new answer.
constexpr int quiet_ms = 500;
constexpr int load_timeout_ms = 30000;

bool parse_options(int argc, char** argv, Options* o)
{
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--output" && i + 1 < argc) {
      o->output = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (!demo::parse_window_size(argv[++i], &o->size))
        return false;
    } else if (a == "--quit") {
      o->quit = true;
    } else {
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!parse_options(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [--output FILE] [--size WxH (64 to 4096 each)] [--quit]\n",
                 argv[0]);
    return 2;
  }
  if (!demo::has_display()) {
    std::fprintf(stderr,
                 "no display: run examples/map_widget_viewer/demo.sh to run the viewer headless\n");
    return 2;
  }
  demo::choose_opengl();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("map_widget_viewer"));

  map_viewer::Tile_server server;
  if (!server.start()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 1;
  }
  // The view deletes the map when its OpenGL context goes, so the map lives
  // on the heap and is watched, not owned.
  auto* map = new Gavlin::Map();
  std::unique_ptr<Gavlin::MapGraphicsView> view(Gavlin::MapGraphicsView::create(map, nullptr));
  if (!view) {
    std::fprintf(stderr, "cannot make the map view\n");
    delete map;
    return 1;
  }
  view->setWindowTitle(QStringLiteral("Gavlin map widget viewer: drag to pan, wheel to zoom"));
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->resize(options.size);
  auto* layer = new Gavlin::TorvikTiledMapServiceLayer(server.url(), map);
  if (!map->addLayer(layer)) {
    std::fprintf(stderr, "the map refused the tiled layer\n");
    return 1;
  }
  view->show();

  int status = 0;
  if (options.quit) {
    // Quiet once the layer stopped answering progress for a while.
    auto* quiet = new QTimer(view.get());
    quiet->setSingleShot(true);
    quiet->setInterval(quiet_ms);
    QObject::connect(layer, &Gavlin::Layer::layerProgress, quiet,
                     [quiet](const int&) { quiet->start(); });
    QObject::connect(quiet, &QTimer::timeout, view.get(), [&] {
      const QString path = QFileInfo(options.output).absoluteFilePath();
      QDir().mkpath(QFileInfo(path).absolutePath());
      if (view->grab().save(path)) {
        std::printf("wrote %s\n", qPrintable(path));
      } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        status = 1;
      }
      std::fflush(stdout);
      QCoreApplication::exit(status);
    });
    QTimer::singleShot(load_timeout_ms, view.get(), [&] {
      std::fprintf(stderr, "the map did not load in %d s\n", load_timeout_ms / 1000);
      status = 1;
      QCoreApplication::exit(status);
    });
  }
  const int code = app.exec();
  view.reset();
  return code;
}
