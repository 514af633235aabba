// Drawing tests on the software rasteriser: the process's one headless
// context (64 x 48 pixels, as the map drawing tests use), bound with its
// host frame buffer, and a device over it.
#pragma once

#include <gtest/gtest.h>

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

} // namespace map_renderer_test
