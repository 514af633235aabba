// An OpenGL ES 2 context without a window, on Mesa's surfaceless EGL
// platform, drawing into a frame buffer object of its own (the "host"). For
// tests and benchmarks that render for real and read pixels back. One per
// process: the display is never terminated, because unloading the driver
// at exit makes leak checkers report the driver's memory.
#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Headless_gl_context {
public:
  // Makes the context current on the calling thread (once per process; later
  // calls return the same context). Check available() before drawing.
  static Headless_gl_context& instance(int host_width, int host_height);

  bool available() const { return reason_.empty(); }
  // Why no context could be made; empty when one exists.
  const std::string& unavailable_reason() const { return reason_; }
  // Binds the host frame buffer and sets the viewport to it.
  void bind_host() const;
  GLuint host_framebuffer() const { return framebuffer_; }

private:
  Headless_gl_context(int host_width, int host_height);

  std::string reason_;
  GLuint framebuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
};

} // namespace HAL
} // namespace Wexo_ostrel
