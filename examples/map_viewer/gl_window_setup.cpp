// Display and OpenGL set-up of the demo windows.
#include "gl_window_setup.h"

#include <QSurfaceFormat>
#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace demo {

bool has_display()
{
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return true;
  }
  return false;
}

void choose_opengl()
{
  if (!std::getenv("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
  // Mesa's software driver (headless runs) stays loaded: unloaded at exit
  // it leaves LeakSanitizer stacks it cannot name.
  if (std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
    if (!dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE))
      dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    // So does Mesa's EGL, which the GL dispatch library loads and drops.
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
  }
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  format.setVersion(2, 0);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
}

bool parse_window_size(const char* text, QSize* size)
{
  int w = 0, h = 0;
  char rest = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &rest) != 2 || w < 64 || h < 64 || w > 4096 || h > 4096)
    return false;
  *size = QSize(w, h);
  return true;
}

} // namespace demo
