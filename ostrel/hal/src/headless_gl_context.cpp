// Surfaceless EGL set-up: the platform display of EGL_PLATFORM_SURFACELESS_MESA
// needs no X or Wayland server, and a context made current without surfaces
// draws into frame buffer objects only.
#include "hal/headless_gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

namespace Wexo_ostrel {
namespace HAL {

// Gives the process one OpenGL ES 2 context without a window, with a frame buffer object of its
// own to stand in for the screen. The first call builds it and fixes its size; the sizes passed
// later are ignored. Construction runs through display, config, context and frame buffer, and the
// first step that fails leaves its text in reason_ and ends it. After other code has bound its own
// frame buffer, bind_host() brings drawing back to the host.
Headless_gl_context& Headless_gl_context::instance(int host_width, int host_height)
{
  static Headless_gl_context context(host_width, host_height);
  return context;
}

Headless_gl_context::Headless_gl_context(int host_width, int host_height)
    : width_(host_width), height_(host_height)
{
  // An extension function is looked up at run time, since the EGL library need not export it.
  auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    reason_ = "eglGetPlatformDisplayEXT is missing";
    return;
  }
  EGLDisplay display =
      get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    reason_ = "no surfaceless EGL display";
    return;
  }
  // Must come before eglCreateContext, which makes a context for the API bound at that time.
  eglBindAPI(EGL_OPENGL_ES_API);
  // EGL_SURFACE_TYPE is set to 0 because its default asks for window support, which would rule out
  // configs that a surfaceless display offers.
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, 0,  EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                      EGL_RED_SIZE,     8,  EGL_GREEN_SIZE,      8,
                                      EGL_BLUE_SIZE,    8,  EGL_ALPHA_SIZE,      8,
                                      EGL_DEPTH_SIZE,   24, EGL_STENCIL_SIZE,    8,
                                      EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, config_attributes, &config, 1, &configs) || configs < 1) {
    reason_ = "no EGL config for OpenGL ES 2";
    return;
  }
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    reason_ = "no OpenGL ES 2 context";
    return;
  }
  // Plain GL here, not the layer's dispatch table: the host belongs to the
  // caller, not to the code being measured or recorded.
  GLuint color = 0, depth = 0;
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  // One packed buffer serves depth and stencil. ES 2 has no combined attachment point, so it is
  // attached twice, once for each.
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    reason_ = "host frame buffer incomplete";
    return;
  }
  glViewport(0, 0, width_, height_);
}

// The viewport belongs to the context, not to the frame buffer, so binding alone would keep the
// size of the last target. The context must be current.
void Headless_gl_context::bind_host() const
{
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

} // namespace HAL
} // namespace Wexo_ostrel
