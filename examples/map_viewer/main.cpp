// A map on screen: a Qt Quick window with a map item showing a tiled layer
// whose tiles come from a tile server this program starts on 127.0.0.1, so
// nothing leaves the machine. A scripted tour pans and zooms with
// animation, writes screenshots of three views and a frame-time summary to
// the output folder and prints where they are; the window then stays open
// for dragging and wheel zooming unless --quit is given.
//   map_viewer [--output DIR] [--size WxH] [--quit] [--no-tour]
#include "gl_window_setup.h"
#include "tile_server.h"
#include "tour.h"

#include "qt_api/map.h"
#include "qt_api/map_quick_item.h"
#include "qt_api/torvik_tiled_map_service_layer.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Options {
  QString output = QStringLiteral("map_viewer_output");
  QSize size{800, 600};
  bool quit = false;
  bool tour = true;
};

void usage(const char* program)
{
  std::fprintf(
      stderr,
      "usage: %s [--output DIR] [--size WxH] [--quit] [--no-tour]\n"
      "  --output DIR  where the screenshots and frame times go (default map_viewer_output)\n"
      "  --size WxH    window and screenshot size in pixels (default 800x600, 64 to 4096 each)\n"
      "  --quit        leave once the tour is done instead of staying for drag and zoom\n"
      "  --no-tour     only open the window\n",
      program);
}

bool parse_options(int argc, char** argv, Options* o)
{
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--output" && i + 1 < argc) {
      o->output = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (!demo::parse_window_size(argv[++i], &o->size)) {
        std::fprintf(stderr, "bad size %s (WxH, 64 to 4096 each)\n", argv[i]);
        return false;
      }
    } else if (a == "--quit") {
      o->quit = true;
    } else if (a == "--no-tour") {
      o->tour = false;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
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
    usage(argv[0]);
    return 2;
  }
  if (!demo::has_display()) {
    std::fprintf(
        stderr,
        "no display: run examples/map_viewer/demo.sh to run the viewer headless under xvfb-run\n");
    return 2;
  }
  demo::choose_opengl();
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("map_viewer"));

  map_viewer::Tile_server server;
  if (!server.start()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("tiles served from %s\n", qPrintable(server.url()));
  std::fflush(stdout);

  Gavlin::Map map;
  // Made before the tour and gone before it: its render thread stops
  // before the tour's frame clock goes.
  auto window_holder = std::make_unique<QQuickWindow>();
  QQuickWindow& window = *window_holder;
  window.setTitle(QStringLiteral("Gavlin map viewer: drag to pan, wheel to zoom"));
  window.resize(options.size);
  Gavlin::MapQuickItem* item = Gavlin::MapQuickItem::create(&map, window.contentItem());
  if (!item) {
    std::fprintf(stderr, "cannot make the map item\n");
    return 1;
  }
  item->setSize(options.size);
  QObject::connect(&window, &QWindow::widthChanged, item, [item](int w) { item->setWidth(w); });
  QObject::connect(&window, &QWindow::heightChanged, item, [item](int h) { item->setHeight(h); });
  item->setFocus(true);

  auto* layer = new Gavlin::TorvikTiledMapServiceLayer(server.url(), &map);
  if (!map.addLayer(layer)) {
    std::fprintf(stderr, "the map refused the tiled layer\n");
    return 1;
  }
  window.show();

  const QString output = QDir(options.output).absolutePath();
  map_viewer::Tour tour(&window, &map, layer, options.size, output);
  int status = 0;
  if (options.tour) {
    QTimer::singleShot(0, &window, [&] {
      const bool ok = tour.run();
      for (const QString& path : tour.written())
        std::printf("wrote %s\n", qPrintable(path));
      if (!ok) {
        std::fprintf(stderr, "map viewer: %s\n", qPrintable(tour.error()));
        status = 1;
      }
      std::fflush(stdout);
      if (options.quit || !ok)
        QCoreApplication::exit(status);
    });
  } else if (options.quit) {
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  }
  const int code = app.exec();
  window_holder.reset();
  return code;
}
