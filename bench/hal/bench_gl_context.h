// The benchmarks' shared headless context: software rendering on the
// calling thread, extension functions loaded, the host bound. One context
// per process, so every benchmark of the program shares its host size.
#pragma once

#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"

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

} // namespace hal_bench
