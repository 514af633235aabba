// A canvas layer added to a running map: the map's own canvas drawable
// draws it in the background and the next frames show it on the software
// rasteriser.
#include "canvas_drawable_support.h"

#include "../gl_host.h"

#include <GLES2/gl2.h>

#include <array>

namespace {

using namespace canvas_test;
using Rgb = std::array<int, 3>;

Rgb read_pixel(int x, int y)
{
  unsigned char p[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

TEST(Canvas_frame, a_canvas_layer_shows_in_the_map_frame)
{
  std::string why_not;
  auto device = map_renderer_test::bind_gl_host(why_not);
  if (!device)
    GTEST_SKIP() << "no OpenGL ES context: " << why_not;
  {
    // A 64 x 48 window over (0, 0, 640, 480); the box fills its left half.
    map_renderer_test::Running_map r;
    auto layer = std::make_shared<Box_layer>();
    layer->set_spatial_reference_(map_renderer_test::web_mercator(), nullptr);
    layer->boxes = {Envelope_2D(0, 0, 320, 480)};
    r.map->add_layer(layer);
    const Rgb red{255, 0, 0};
    Rgb left{}, right{};
    // Pulses until the drawing is in and faded in (a quarter second).
    const auto frame = [&] {
      r.map->on_pulse_();
      glViewport(0, 0, 64, 48);
      glDisable(GL_SCISSOR_TEST);
      r.map->draw(device);
      left = read_pixel(16, 24);
      right = read_pixel(48, 24);
      return left == red;
    };
    EXPECT_TRUE(gavlin_test::wait_until("the box drawn and faded in", frame));
    EXPECT_EQ(left, red);
    EXPECT_NE(right, red);
  }
  device->unbind_objects();
}

} // namespace
