// A program outside the toolkit's tree, built against an installed Gavlin:
// a coordinate conversion, and a map in a Qt Quick window up to its first
// drawn frame. It prints what the install tests check:
//   version 10.26.0
//   data <the installed share/gavlin, wherever the prefix is now>
//   pedata <the projection engine's data folder>
//   projected <x> <y>          (10 E 50 N in Web Mercator, metres)
//   map <width>x<height> centre <ARGB of the window's centre>
#include <gavlin/gavlin_library.h>
#include <pe/pe_paths.h>
#include <qt_api/envelope.h>
#include <qt_api/geometry_engine.h>
#include <qt_api/graphics_layer.h>
#include <qt_api/map.h>
#include <qt_api/map_quick_item.h>
#include <qt_api/point.h>
#include <qt_api/spatial_reference.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <dlfcn.h>

namespace {

// The map draws through OpenGL ES 2, which Qt's X11 platform reaches
// through EGL.
void choose_opengl()
{
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
  // Mesa's software driver (headless runs) stays loaded to the end: unloaded
  // at exit it leaves LeakSanitizer stacks it cannot name.
  if (!qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE")) {
    if (!dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE))
      dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  }
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  format.setVersion(2, 0);
  QSurfaceFormat::setDefaultFormat(format);
}

// Runs the event loop until done() holds or the time is up.
template <typename Done>
bool wait_for(Done done, int timeout_ms)
{
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  choose_opengl();
  QGuiApplication app(argc, argv);

  std::printf("version %s\n", Gavlin::libraryVersion());
  std::printf("data %s\n", Gavlin::dataDirectory());
  std::printf("pedata %s\n", pe_datahome_getdir());

  const Gavlin::Point geographic(10.0, 50.0, Gavlin::SpatialReference(4326));
  const Gavlin::Point mercator(
      Gavlin::GeometryEngine::project(geographic, Gavlin::SpatialReference(3857)));
  std::printf("projected %.3f %.3f\n", mercator.x(), mercator.y());
  std::fflush(stdout);

  const QSize size(160, 120);
  auto window = std::make_unique<QQuickWindow>();
  window->resize(size);
  auto map = std::make_unique<Gavlin::Map>();
  Gavlin::MapQuickItem* item = Gavlin::MapQuickItem::create(map.get(), window->contentItem());
  if (!item) {
    std::fprintf(stderr, "cannot make the map item\n");
    return 1;
  }
  item->setSize(size);
  window->show();
  // An empty map is ready once it has a spatial reference and an extent; a
  // graphics layer then joins it.
  map->setSpatialReference(Gavlin::SpatialReference(3857));
  map->setExtent(Gavlin::Envelope(-2000000, -1500000, 2000000, 1500000));
  if (!wait_for([&] { return map->isReady(); }, 20000)) {
    std::fprintf(stderr, "the map did not become ready\n");
    return 1;
  }
  if (!map->addLayer(new Gavlin::GraphicsLayer(map.get()))) {
    std::fprintf(stderr, "the map refused a graphics layer\n");
    return 1;
  }
  int frames = 0;
  QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
  wait_for([&] { return frames >= 3; }, 20000);
  const QImage image = window->grabWindow();
  std::printf("map %dx%d centre %08x\n", map->width(), map->height(),
              image.isNull() ? 0u : image.pixel(image.width() / 2, image.height() / 2));
  std::fflush(stdout);
  window.reset();
  return 0;
}
