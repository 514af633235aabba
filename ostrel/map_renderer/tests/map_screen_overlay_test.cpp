// Screen overlays: identifiers, the size in points an image gives, where
// each placement puts the overlay, what marks it dirty, and drawing it for
// real on the software rasteriser.
#include "map_renderer/map_screen_overlay.h"

#include <gtest/gtest.h>
#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <sstream>

#include "hal/image_argb_32.h"
#include "map_renderer/renderer_settings.h"
#include "gl_host.h"
#include "map_test_support.h"
#include "platform/sk_bitmap.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using Overlay = mr::Map_screen_overlay;

// Opaque blue unless told otherwise, so a drawn overlay stands out from the white that the drawing
// tests clear to.
std::shared_ptr<hal::Image_ARGB_32> image(int width, int height, unsigned r = 0, unsigned g = 0,
                                          unsigned b = 255)
{
  auto i = hal::Image_ARGB_32::create(width, height);
  i->sk_bitmap()->eraseARGB(255, r, g, b);
  return i;
}

TEST(Map_screen_overlay, EachOverlayTakesTwoNumbersAndItsImageGivesItsSize)
{
  auto first = Overlay::create(image(100, 40), Overlay::top_right, 3);
  auto second = Overlay::create(image(96, 96), Overlay::bottom, 0);
  // The pair is an even resource id followed by the odd overlay id, so consecutive overlays are
  // two apart. This holds only while nothing else takes a number between the two create calls.
  EXPECT_EQ(first->id() % 2, 1u);
  EXPECT_EQ(first->resource_id() + 1, first->id());
  EXPECT_EQ(second->id(), first->id() + 2);

  // Image pixels become points at 72 / 96: 100 * 0.75 = 75, 40 * 0.75 = 30 and 96 * 0.75 = 72.
  EXPECT_EQ(first->width(), 75u);
  EXPECT_EQ(first->height(), 30u);
  EXPECT_EQ(second->width(), 72u);
  EXPECT_EQ(first->z_value(), 3);
  EXPECT_EQ(first->placement(), Overlay::top_right);
  EXPECT_EQ(first->horizontal_margins(), 50u);
  EXPECT_TRUE(first->visible());
  EXPECT_FALSE(first->dirty());
  auto empty = Overlay::create(nullptr, Overlay::left, 0);
  EXPECT_EQ(empty->width(), 0u);

  std::ostringstream out;
  first->print(out);
  EXPECT_EQ(out.str(), "Map_screen_overlay " + std::to_string(first->id()) + "\n");
}

TEST(Map_screen_overlay, PlacementsPutTheLowerLeftCorner)
{
  // An 800 x 600 view, margins of 10 pixels, a 100 x 50 overlay.
  const struct {
    // Held as an int so that the table can also carry 8 and -1, which name no placement and give
    // (0, 0).
    int placement;
    float x, y;
  } cases[] = {{Overlay::bottom_left, 10, 10},
               {Overlay::left, 10, 275},
               {Overlay::top_left, 10, 540},
               {Overlay::top, 350, 540},
               {Overlay::top_right, 690, 540},
               {Overlay::right, 690, 275},
               {Overlay::bottom_right, 690, 10},
               {Overlay::bottom, 350, 10},
               {8, 0, 0},
               {-1, 0, 0}};
  for (const auto& c : cases) {
    // Starting from -1 shows that position() writes both outputs, even where the answer is 0.
    float x = -1, y = -1;
    // The far edges subtract margin and size: 800 - 10 - 100 = 690 and 600 - 10 - 50 = 540. A
    // centred axis ignores its margin: (800 - 100) / 2 = 350 and (600 - 50) / 2 = 275.
    Overlay::position(Overlay::Placement(c.placement), 800, 600, 10, 10, 100, 50, x, y);
    EXPECT_EQ(x, c.x) << c.placement;
    EXPECT_EQ(y, c.y) << c.placement;
  }
}

TEST(Map_screen_overlay, OnlyAChangeMarksItDirty)
{
  auto o = Overlay::create(image(8, 8), Overlay::top, 0);
  // These three calls repeat the values a new overlay already has, so each setter must compare
  // before it marks anything.
  o->set_vertical_margins(50);
  o->set_visible(true);
  o->set_z_value(0);
  EXPECT_FALSE(o->dirty());
  o->set_vertical_margins(12);
  EXPECT_TRUE(o->dirty());
  EXPECT_EQ(o->vertical_margins(), 12u);
}

class Overlay_draw : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why_not;
    device_ = map_renderer_test::bind_gl_host(why_not);
    if (!device_)
      GTEST_SKIP() << "no OpenGL ES context: " << why_not;
    map_ = std::make_unique<map_renderer_test::Running_map>();
  }
  // GoogleTest runs this after a skipped SetUp too, when there may be no device.
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }
  // The overlay drawn over white; the colour at display pixel (x, y).
  std::array<int, 4> draw_and_read(Overlay& o, int x, int y)
  {
    glViewport(0, 0, 64, 48);
    // glClear obeys the scissor box, so one left enabled could keep old pixels outside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    device_->set_enable_blending(true);
    o.draw(device_, map_->map->display_properties(), map_->map->vector_pipeline(), 1.0f);
    unsigned char p[4];
    // OpenGL counts rows from the bottom, as the overlay positions do, so y needs no flip.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  std::shared_ptr<hal::Device> device_;
  // Declared after the device, so the map is destroyed first.
  std::unique_ptr<map_renderer_test::Running_map> map_;
};

TEST_F(Overlay_draw, AnOverlayIsDrawnAtItsPlaceAndSizeAndMadeAgainAfterARelease)
{
  const std::array<int, 4> white{255, 255, 255, 255}, blue{0, 0, 255, 255};
  auto o = Overlay::create(image(16, 16), Overlay::top_right, 0);
  // With no margins the overlay touches the window's top right corner, which keeps the sample
  // points below simple.
  o->set_horizontal_margins(0);
  o->set_vertical_margins(0);
  // Pixels per point. At 96 and 72 per inch the 16 pixel image is 12 points wide, and 12 * 96 / 72
  // brings side back to 16.
  const float f = mr::pixels_per_inch() / mr::points_conversion_factor();
  const int side = int(float(o->width()) * f);
  ASSERT_GT(side, 4);
  // The overlay's middle: with side 16 this reads (56, 40).
  EXPECT_EQ(draw_and_read(*o, 64 - side / 2, 48 - side / 2), blue);
  EXPECT_FALSE(o->dirty());
  // Two pixels left of the overlay's edge: 64 - 16 - 2 = 46, while the overlay starts at 48. White
  // here shows that it is not drawn too wide.
  EXPECT_EQ(draw_and_read(*o, 64 - side - 2, 48 - side / 2), white);
  EXPECT_TRUE(o->has_texture());

  o->release_graphics_hardware_resources();
  EXPECT_FALSE(o->has_texture());
  // The image outlives the release, so the next draw can build the texture again without any call
  // from the client.
  EXPECT_EQ(draw_and_read(*o, 64 - side / 2, 48 - side / 2), blue);
  EXPECT_TRUE(o->has_texture());

  // Hidden: nothing drawn, and the draw clears dirty.
  o->set_visible(false);
  EXPECT_TRUE(o->dirty());
  EXPECT_EQ(draw_and_read(*o, 64 - side / 2, 48 - side / 2), white);
  EXPECT_FALSE(o->dirty());

  // Without an image there is nothing to hand to the renderer.
  auto bare = Overlay::create(nullptr, Overlay::bottom_left, 0);
  // A null image leaves the size at zero, so it is set by hand; otherwise the overlay would be
  // empty for that reason alone.
  bare->set_width(10);
  bare->set_height(10);
  EXPECT_EQ(draw_and_read(*bare, 2, 2), white);
  EXPECT_FALSE(bare->has_texture());
  EXPECT_EQ(mr::create_texture(device_, hal::Image_ARGB_32::create()), nullptr);
}

} // namespace
