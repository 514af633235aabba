// GoogleTest main for the Qt Quick tests of the public API: a
// QGuiApplication on the X server of the test launcher, with OpenGL ES 2
// contexts through EGL (what the rendering device layer speaks). With
// GAVLIN_TEST_GL=desktop it leaves Qt's defaults alone instead (GLX and a
// desktop OpenGL context), as an application that sets nothing gets them.
// Built with GAVLIN_TEST_WIDGETS the application is a QApplication, for the
// tests of Qt Widgets views.
//
// Mesa's software driver is loaded once and never unloaded before the first
// window: unloading it at the end would leave LeakSanitizer with stacks it
// cannot name, and its few lasting allocations are suppressed by library.
#include "local_service.h"
#include "pool_threads_end.h"

#ifdef GAVLIN_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <dlfcn.h>

int main(int argc, char** argv)
{
  const bool desktop_gl = qgetenv("GAVLIN_TEST_GL") == "desktop";
  if (!desktop_gl)
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
  qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
  dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

  if (!desktop_gl) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(2, 0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
  }

#ifdef GAVLIN_TEST_WIDGETS
  QApplication app(argc, argv);
#else
  QGuiApplication app(argc, argv);
#endif
  QCoreApplication::setOrganizationName(QStringLiteral("GavlinTests"));
  QCoreApplication::setApplicationName(QStringLiteral("qt_api_quick_tests"));
  Gavlin_test::Local_service::trust_test_certificate();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  Gavlin_test::end_pool_threads();
  return result;
}
