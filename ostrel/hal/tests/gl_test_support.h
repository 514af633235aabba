// One headless EGL context per test binary (Mesa's surfaceless platform) and
// a fixture that draws into a frame buffer object of the test's own, the
// "host", with known GL state at the start of every test.
#pragma once

#include "hal/device.h"
#include "platform/sk_bitmap.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hal_test {

// Empty when a context exists, else why none could be made.
const std::string& gl_unavailable_reason();

inline constexpr int host_size = 16;

using Rgba = std::array<int, 4>;

// Pixel (x, y) of the bound frame buffer, y from the bottom.
Rgba read_pixel(int x, int y);

// GL_FRAMEBUFFER_BINDING now, and the host's frame buffer object.
GLint current_framebuffer();
GLuint host_framebuffer();

class Gl_test : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
};

// A frame buffer object of the test's own size with an RGBA colour texture,
// bound (with its viewport) while the object lives; the host is bound again
// afterwards. Pixels read with read_pixel, y from the bottom.
class Render_target {
public:
  Render_target(int width, int height);
  ~Render_target();
  Render_target(const Render_target&) = delete;
  Render_target& operator=(const Render_target&) = delete;

private:
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
};

// An 8888 bitmap of transparent black pixels.
std::shared_ptr<SkBitmap> make_bitmap(int width, int height);

// GLSL ES 1.00 program drawing position (vec2) and texture coordinate (vec2)
// attributes "a_position" and "a_uv"; colour from sampler "u_texture" when
// textured, else from uniform "u_color".
extern const char* const textured_vertex_source;
extern const char* const textured_fragment_source;
extern const char* const color_vertex_source;
extern const char* const color_fragment_source;

} // namespace hal_test

#define HAL_REQUIRE_GL()                                                                           \
  do {                                                                                             \
    if (!hal_test::gl_unavailable_reason().empty())                                                \
      GTEST_SKIP() << "no OpenGL ES context: " << hal_test::gl_unavailable_reason();               \
  } while (0)
