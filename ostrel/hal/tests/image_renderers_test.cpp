// Screen image and image renderers on the software GL: placement in screen
// pixels and on map quadrilaterals, orientation and flip, straight colour
// out of premultiplied textures, and the draws that must do nothing.
#include "gl_test_support.h"

#include "geometry/polygon.h"
#include "hal/image_argb_32.h"
#include "hal/image_renderer.h"
#include "hal/screen_image_renderer.h"
#include "hal/texture.h"

#include <gmock/gmock.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// With this matrix a vertex one unit from the origin lands on the edge of the target.
constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The value clear is what a new render target holds where nothing was drawn; several tests read it
// to prove that a draw left a pixel alone.
const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, clear = {0, 0, 0, 0};

// Two rows: red on top (row 0), blue below.
std::shared_ptr<Image_ARGB_32> red_over_blue()
{
  // One RGBA pixel per row, so a row is 4 bytes long, the third argument of create.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
  return Image_ARGB_32::create(1, 2, 4, Image_ARGB_32::rgba, pixels);
}

// Adds to the GL fixture a way to turn an image into a texture and a known background for
// blending.
class Image_renderers_test : public Gl_test {
protected:
  std::shared_ptr<Texture> texture_of(const std::shared_ptr<Image_ARGB_32>& image)
  {
    // Uploads the image's own bitmap, not the bytes it was created from, so the texture has the
    // channel order and premultiplication that the renderers meet.
    return Texture::create(device_, image->sk_bitmap(),
                           make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_static, false,
                                                false, image->width(), image->height()));
  }

  // Over opaque black the blended result is the source's contribution alone. The clear colour
  // stays set, so a later plain glClear brings the same background back.
  void blend_over_black()
  {
    device_->set_enable_blending(true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// Expects centre x, centre y, width and height on the -1..1 scale, with y counted from the bottom.
// For x 0 and width 100 on a screen of 800 the centre is 50 / 800 * 2 - 1 = -0.875 and the width
// 100 / 800 * 2 = 0.25. No GL context is needed.
TEST(Screen_image_position_info, centre_and_size_in_device_coordinates)
{
  struct Case {
    float x, y, w, h, screen_w, screen_h;
    std::array<float, 4> info;
  } cases[] = {{0, 0, 100, 50, 800, 600, {-0.875f, -0.9166667f, 0.25f, 0.1666667f}},
               {0, 0, 800, 600, 800, 600, {0, 0, 2, 2}},
               {400, 300, 400, 300, 800, 600, {0.5f, 0.5f, 1, 1}}};
  for (const auto& c : cases) {
    const auto info =
        Screen_image_renderer::position_info(c.x, c.y, c.w, c.h, c.screen_w, c.screen_h);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(info[i], c.info[i]) << c.x << " " << c.w << " [" << i << "]";
  }
}

TEST_F(Image_renderers_test, screen_image_fills_its_rectangle_upright)
{
  // Only the image is handed over here; the GPU objects exist once draw has run with the device.
  auto renderer = Screen_image_renderer::create(red_over_blue());
  hal_test::Render_target target(32, 32);
  // The left half of the target, from the bottom edge up.
  renderer->draw(device_, 0, 0, 16, 32, 32, 32, 1.0f);
  ASSERT_TRUE(renderer->is_initialized());
  // Pixels are read from the bottom up, so y 30 is near the top, where the image's row 0 belongs.
  EXPECT_EQ(hal_test::read_pixel(2, 30), red);
  EXPECT_EQ(hal_test::read_pixel(2, 1), blue);
  // x 20 lies to the right of the 16 pixel wide rectangle.
  EXPECT_EQ(hal_test::read_pixel(20, 30), clear);
}

TEST_F(Image_renderers_test, screen_image_shows_premultiplied_colour_once)
{
  // Premultiplied half-transparent red over black shows as 128 of red; the
  // colour multiplied by alpha twice would give 64.
  const unsigned char half_red[] = {255, 0, 0, 128};
  auto renderer =
      Screen_image_renderer::create(Image_ARGB_32::create(1, 1, 4, Image_ARGB_32::rgba, half_red));
  hal_test::Render_target target(8, 8);
  blend_over_black();
  renderer->draw(device_, 0, 0, 8, 8, 8, 8, 1.0f);
  EXPECT_NEAR(hal_test::read_pixel(4, 4)[0], 128, 1);
  // Back to opaque black; without it the second draw would blend over the red of the first.
  glClear(GL_COLOR_BUFFER_BIT);
  // Opacity 0.5 scales the 128 down to 64; with alpha applied twice this would be about 32.
  renderer->draw(device_, 0, 0, 8, 8, 8, 8, 0.5f);
  EXPECT_NEAR(hal_test::read_pixel(4, 4)[0], 64, 1);
}

// Covers a missing image, a zero screen width, a zero screen height and a null texture. The target
// is not cleared in between, so the single read at the end covers all four draws.
TEST_F(Image_renderers_test, screen_image_draws_that_do_nothing)
{
  hal_test::Render_target target(8, 8);
  auto without_image = Screen_image_renderer::create();
  without_image->draw(device_, 0, 0, 8, 8, 8, 8, 1.0f);
  // A draw without an image returns before it sets anything up.
  EXPECT_FALSE(without_image->is_initialized());

  auto renderer = Screen_image_renderer::create(red_over_blue());
  // The screen size divides the pixel coordinates, so zero has to be refused before the position
  // is computed.
  renderer->draw(device_, texture_of(red_over_blue()), 0, 0, 8, 8, 0, 8, 1.0f);
  renderer->draw(device_, 0, 0, 8, 8, 8, 0, 1.0f);
  renderer->draw(device_, nullptr, 0, 0, 8, 8, 8, 8, 1.0f);
  EXPECT_EQ(hal_test::read_pixel(4, 4), clear);
}

// Makes a one-path polygon from the points in their given order. The list must not be empty, since
// the first point starts the path; the ring is not closed explicitly.
std::shared_ptr<Geometry::Polygon> ring(std::vector<Geometry::Point_2D> points)
{
  auto polygon = std::make_shared<Geometry::Polygon>();
  polygon->start_path(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i)
    polygon->line_to(points[i]);
  return polygon;
}

// Draws the same quadrilateral with and without flip. Taken relative to (1000, 1000), the corners
// at 999 and 1001 become -1 and 1, so the image fills the whole target.
TEST_F(Image_renderers_test, image_on_a_quadrilateral_has_its_first_row_at_the_upper_edge)
{
  auto renderer = Image_renderer::create();
  auto texture = texture_of(red_over_blue());
  // Lower-left, upper-left, upper-right, lower-right, 1000 away from the
  // origin the vertices are taken relative to.
  auto polygon = ring({{999, 999}, {999, 1001}, {1001, 1001}, {1001, 999}});
  struct Case {
    bool flip;
    Rgba top, bottom;
  } cases[] = {{false, red, blue}, {true, blue, red}};
  for (const auto& c : cases) {
    // A new target for each case, so the flipped draw is not judged on pixels left by the first.
    hal_test::Render_target target(16, 16);
    renderer->draw(device_, identity, {1000, 1000}, texture, polygon, 1, 1, c.flip, 1.0f);
    EXPECT_EQ(hal_test::read_pixel(8, 14), c.top) << c.flip;
    EXPECT_EQ(hal_test::read_pixel(8, 1), c.bottom) << c.flip;
  }
  // Four floats per vertex: x, y, u, v. The polygon goes round the ring, but the vertices run
  // lower-left, upper-left, lower-right, upper-right, the order of a triangle strip. They are read
  // after the flipped draw, where the upper edge has v 1 and shows the second row, blue.
  EXPECT_THAT(renderer->vertices(),
              testing::ElementsAre(-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1));
}

// Tries three corners, no polygon and no texture. The last case has a proper ring, so the null
// texture alone must stop it.
TEST_F(Image_renderers_test, image_renderer_draws_nothing_without_four_corners)
{
  auto renderer = Image_renderer::create();
  auto texture = texture_of(red_over_blue());
  hal_test::Render_target target(8, 8);
  renderer->draw(device_, identity, {0, 0}, texture, ring({{-1, -1}, {-1, 1}, {1, 1}}), 1, 1, false,
                 1.0f);
  renderer->draw(device_, identity, {0, 0}, texture, nullptr, 1, 1, false, 1.0f);
  renderer->draw(device_, identity, {0, 0}, nullptr, ring({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}), 1,
                 1, false, 1.0f);
  // The refusals come before any GPU set-up, so the renderer is still uninitialised after three
  // calls.
  EXPECT_FALSE(renderer->is_initialized());
  EXPECT_EQ(hal_test::read_pixel(4, 4), clear);
}

} // namespace
