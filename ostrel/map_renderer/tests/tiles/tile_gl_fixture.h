// Tests that draw tiles for real: a headless context on the software
// rasteriser (one per process, 48 x 48 pixels), a device, and a fake clock
// so that fades are timed exactly.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>

#include "../fake_clock.h"
#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"

namespace tile_test {

constexpr int gl_size = 48;

class Tile_gl_test : public testing::Test {
protected:
  void SetUp() override
  {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const auto& context = Wexo_ostrel::HAL::Headless_gl_context::instance(gl_size, gl_size);
    if (!context.available())
      GTEST_SKIP() << "no OpenGL ES context: " << context.unavailable_reason();
    Wexo_ostrel::HAL::load_GL_functions();
    context.bind_host();
    device_ = Wexo_ostrel::HAL::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }

  map_renderer_test::Installed_fake_clock clock_;
  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
};

} // namespace tile_test
