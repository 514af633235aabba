// The benchmarks' shared headless context: software rendering on the
// calling thread, extension functions loaded, the host bound. One context
// per process, so every benchmark of the program shares its host size.
#pragma once

#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"

#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace hal_bench {

inline constexpr int host_size = 128;

inline bool context_ready(benchmark::State& state)
{
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Rasterise on the calling thread: the benchmark is pinned to one core,
  // where llvmpipe's worker threads would only take turns with it.
  setenv("LP_NUM_THREADS", "0", 0);
  const auto& context = Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size);
  if (!context.available()) {
    state.SkipWithError(("no OpenGL ES context: " + context.unavailable_reason()).c_str());
    return false;
  }
  Wexo_ostrel::HAL::load_GL_functions();
  context.bind_host();
  return true;
}

// A plain GLES 2 program for the peer loops (no error checks: the sources
// are the engine's own, known to build).
inline GLuint compile(const char* vertex, const char* fragment)
{
  auto stage = [](GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  GLuint program = glCreateProgram();
  glAttachShader(program, stage(GL_VERTEX_SHADER, vertex));
  glAttachShader(program, stage(GL_FRAGMENT_SHADER, fragment));
  glLinkProgram(program);
  return program;
}

} // namespace hal_bench
