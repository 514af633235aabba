// Drawing tests on the software rasteriser: the process's one headless
// context (64 x 48 pixels, as the map drawing tests use), bound with its
// host frame buffer, and a device over it; shader compilation for tests
// that build programs of their own.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"

namespace map_renderer_test {

constexpr int gl_host_width = 64, gl_host_height = 48;

// Null, with the reason, when no OpenGL ES context can be had.
inline std::shared_ptr<Wexo_ostrel::HAL::Device> bind_gl_host(std::string& why_not)
{
  namespace hal = Wexo_ostrel::HAL;
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const auto& context = hal::Headless_gl_context::instance(gl_host_width, gl_host_height);
  if (!context.available()) {
    why_not = context.unavailable_reason();
    return nullptr;
  }
  hal::load_GL_functions();
  context.bind_host();
  return hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

// A compiled shader of the bound context; a test failure with the log
// when it does not compile.
inline GLuint compile_shader(GLenum type, const std::string& source)
{
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << log << "\n" << source;
  }
  return shader;
}

// The bound target's pixel at (x, y), rows from the bottom, as R, G, B, A.
inline std::array<int, 4> read_pixel(int x, int y)
{
  unsigned char p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

} // namespace map_renderer_test
