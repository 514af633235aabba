// A world map in QML: the application's window is main.qml, which opens the
// countries' GeoPackage through the geodatabase API and draws them with a
// renderer, adds geodesic circles and a great-circle line, and tours the
// map. This host starts Qt Quick on OpenGL ES, finds the QML plug-in and
// gives the QML its data file, output folder and screenshot service.
//   world_map_qml [--data FILE] [--output DIR] [--size WxH] [--quit] [--no-tour]
//                 [--first-view [--points FILE]]
#include "demo_host.h"
#include "gl_window_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Where the plug-in and the countries are: in the build tree beside the
// sources for the program built there, under the prefix for an installed
// one (found from the program's own folder, so the prefix may move).
struct Places {
  QString import_dir;
  QString data;
};

Places find_places()
{
  const QString here = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
  if (here == QDir(QStringLiteral(WORLD_MAP_BUILD_DIR)).canonicalPath())
    return {QStringLiteral(WORLD_MAP_BUILD_IMPORT_DIR), QStringLiteral(WORLD_MAP_DATA_FILE)};
  const QDir bin(here);
  return {QDir::cleanPath(bin.filePath(QStringLiteral(WORLD_MAP_BIN_TO_IMPORT_DIR))),
          QDir::cleanPath(bin.filePath(QStringLiteral(WORLD_MAP_BIN_TO_DATA_FILE)))};
}

struct Options {
  QString data; // the default comes from find_places()
  QString output = QStringLiteral("world_map_output");
  QSize size{1280, 720};
  bool quit = false;
  bool tour = true;
  bool first_view = false;
  QString points;
};

void usage(const char* program)
{
  std::fprintf(
      stderr,
      "usage: %s [--data FILE] [--output DIR] [--size WxH] [--quit] [--no-tour] [--first-view "
      "[--points FILE]]\n"
      "  --data FILE   the countries' GeoPackage (default: the source tree's, or the\n"
      "                installed one for an installed program)\n"
      "  --output DIR  where the screenshots and frame times go (default world_map_output)\n"
      "  --size WxH    window size in pixels (default 1280x720, 64 to 4096 each)\n"
      "  --quit        leave once the tour is done\n"
      "  --no-tour     only open the window\n"
      "  --first-view  write the first view's picture and the check files, then leave\n"
      "  --points FILE with --first-view: \"name longitude latitude ...\" lines whose\n"
      "                pixels the check file lists\n",
      program);
}

bool parse_options(int argc, char** argv, Options* o)
{
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) {
      o->data = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--output" && i + 1 < argc) {
      o->output = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (!demo::parse_window_size(argv[++i], &o->size)) {
        std::fprintf(stderr, "bad size %s (WxH, 64 to 4096 each)\n", argv[i]);
        return false;
      }
    } else if (a == "--points" && i + 1 < argc) {
      o->points = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--quit") {
      o->quit = true;
    } else if (a == "--no-tour") {
      o->tour = false;
    } else if (a == "--first-view") {
      o->first_view = true;
      o->quit = true;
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
        "no display: examples/world_map_qml/demo.sh runs the map headless under xvfb-run\n");
    return 2;
  }
  demo::choose_opengl();
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("world_map_qml"));
  const Places places = find_places();
  if (options.data.isEmpty())
    options.data = places.data;
  if (!QFileInfo(options.data).isFile()) {
    std::fprintf(stderr, "no GeoPackage at %s\n", qPrintable(options.data));
    return 1;
  }

  // The host outlives the engine: its frame clock listens to the window.
  world_map::Demo_host host(
      QFileInfo(options.data).absoluteFilePath(), QDir(options.output).absolutePath(),
      options.tour && !options.first_view, options.first_view, options.quit, options.points);
  auto view = std::make_unique<QQuickView>();
  view->setTitle(QStringLiteral("Gavlin world map: drag to pan, wheel to zoom"));
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  view->resize(options.size);
  // Ahead of QML2_IMPORT_PATH and Qt's own folder: an older installation
  // of the module there must not stand in for this program's.
  view->engine()->addImportPath(places.import_dir);
  view->rootContext()->setContextProperty(QStringLiteral("demo"), &host);
  view->setSource(QUrl(QStringLiteral("qrc:/world_map/main.qml")));
  if (view->status() != QQuickView::Ready || !view->rootObject()) {
    for (const QQmlError& error : view->errors())
      std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    std::fprintf(stderr, "the map's QML did not load\n");
    return 1;
  }
  host.set_window(view.get());
  view->show();
  const int code = app.exec();
  view.reset();
  host.set_window(nullptr);
  return code ? code : host.status();
}
