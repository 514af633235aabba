// The GPU graphics layer drawn by the map on the software rasteriser: a
// white fill over a black background read back at full opacity and at
// half (composited once through the map's offscreen buffer), and a layer
// out of its scale range leaving the frame alone.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <chrono>
#include <thread>

#include "../gl_host.h"
#include "../map_test_support.h"
#include "wait_until.h"
#include "geometry/polygon.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using Rgba = std::array<int, 4>;

Rgba pixel(int x, int y)
{
  unsigned char p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

class Graphics_layer_draw : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    running_.map->set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
    layer_->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(running_.map->add_layer(layer_));
    // White over the whole view (0 ... 640 by 0 ... 480) and beyond.
    auto box = std::make_shared<geo::Polygon>();
    box->start_path(-100, -100);
    box->line_to(-100, 600);
    box->line_to(800, 600);
    box->line_to(800, -100);
    auto fill = mr::Simple_fill_symbol::create();
    fill->set_color({255, 255, 255, 255});
    layer_->add_graphic(mr::Graphic_2D::create(fill, box));
    EXPECT_TRUE(
        gavlin_test::wait_until("the layer's builds", [this] { return !layer_->processing_(); }));
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }
  // Pulses until the map publishes a frame, then draws it.
  Rgba drawn_centre()
  {
    for (int i = 0; i < 5; ++i)
      running_.map->on_pulse_();
    running_.map->draw(device_);
    return pixel(32, 24);
  }

  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  map_renderer_test::Running_map running_;
  std::shared_ptr<mr::Graphics_layer> layer_ = mr::Graphics_layer::create(nullptr);
};

TEST_F(Graphics_layer_draw, opacity_is_applied_once_through_the_offscreen_buffer)
{
  const Rgba opaque = drawn_centre();
  EXPECT_EQ(opaque, (Rgba{255, 255, 255, 255}));

  layer_->set_opacity(0.5f);
  const Rgba half = drawn_centre();
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(half[c], 128, 1) << "channel " << c;

  layer_->set_opacity(1.0f);
  EXPECT_EQ(drawn_centre(), (Rgba{255, 255, 255, 255}));
}

TEST_F(Graphics_layer_draw, a_layer_out_of_its_scale_range_draws_nothing)
{
  EXPECT_EQ(drawn_centre(), (Rgba{255, 255, 255, 255}));
  layer_->set_maximum_scale(1e15);
  const Rgba out = drawn_centre();
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  layer_->set_visible(false);
  layer_->set_maximum_scale(0);
  const Rgba hidden = drawn_centre();
  EXPECT_EQ(hidden[0], 0);
  layer_->set_visible(true);
  EXPECT_EQ(drawn_centre(), (Rgba{255, 255, 255, 255}));
}

} // namespace
