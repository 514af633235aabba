// Magnifier: the changed flag, which area is copied (kept inside and clipped
// to the target), and the glass drawn over a known pattern.

#include <gmock/gmock.h>

#include "magnifier_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// Mask and frame get the same size, which initialize demands. By default the mask is black and the
// frame fully transparent, so the glass shows nothing but the enlarged map.
std::shared_ptr<Magnifier> visible_magnifier(float factor, int frame_size, int mask_gray = 0,
                                             Rgba frame = {0, 0, 0, 0})
{
  auto magnifier = Magnifier::create();
  EXPECT_TRUE(magnifier->initialize(factor,
                                    filled(frame_size, mask_gray, mask_gray, mask_gray, 255),
                                    filled(frame_size, frame[0], frame[1], frame[2], frame[3])));
  // A new magnifier is hidden, and a hidden one draws nothing.
  magnifier->set_visible(true);
  return magnifier;
}

// Setting a value that is already there must not raise the flag. The first three calls repeat the
// starting values: position (0, 0), hidden, offset 0.
TEST(Magnifier_settings, changed_is_set_by_real_changes_and_cleared_by_draw)
{
  auto magnifier = Magnifier::create();
  EXPECT_FALSE(magnifier->changed());
  magnifier->set_position(0, 0);
  magnifier->set_visible(false);
  magnifier->set_offset_x(0);
  EXPECT_FALSE(magnifier->changed());
  magnifier->set_visible(true);
  EXPECT_TRUE(magnifier->changed());
  magnifier->set_visible(false);
  // The null device is acceptable here because a hidden magnifier returns before it uses one.
  magnifier->draw(nullptr, 16, 16); // hidden: nothing drawn, flag cleared
  EXPECT_FALSE(magnifier->changed());
  magnifier->set_position(0, 3);
  EXPECT_TRUE(magnifier->changed());
}

// Refuses a zero factor, a missing mask, a missing frame and a mask and frame of different sizes.
// A refusal leaves the changed flag alone and does not spoil the object: the last call succeeds on
// the same one.
TEST(Magnifier_settings, initialize_refuses_what_it_cannot_draw)
{
  auto magnifier = Magnifier::create();
  EXPECT_FALSE(magnifier->initialize(0, filled(4, 0, 0, 0, 255), filled(4, 0, 0, 0, 0)));
  EXPECT_FALSE(magnifier->initialize(2, nullptr, filled(4, 0, 0, 0, 0)));
  EXPECT_FALSE(magnifier->initialize(2, filled(4, 0, 0, 0, 255), nullptr));
  EXPECT_FALSE(magnifier->initialize(2, filled(4, 0, 0, 0, 255), filled(8, 0, 0, 0, 0)));
  EXPECT_FALSE(magnifier->changed());
  EXPECT_TRUE(magnifier->initialize(2, filled(4, 0, 0, 0, 255), filled(4, 0, 0, 0, 0)));
}

// Fixture that draws the glass into a frame buffer of a chosen size and reports which area of it
// was copied.
class Magnifier_test : public Gl_test {
protected:
  // A target of the given size to draw the glass over, bound.
  std::shared_ptr<Frame_buffer> target(unsigned width, unsigned height)
  {
    auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back,
                                             Frame_buffer::without_depth_stencil);
    frame_buffer->bind(device_, width, height);
    EXPECT_TRUE(frame_buffer->is_bound());
    // The viewport has to match the target, or the glass would be scaled and shifted against the
    // pixels that are read.
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    return frame_buffer;
  }

  // glCopyTexImage2D arguments x, y, width, height of one draw.
  std::vector<std::string> copied(Magnifier& magnifier, int width, int height)
  {
    Gl_call_recorder recorder;
    magnifier.draw(device_, width, height);
    auto copies = recorder.calls_of("glCopyTexImage2D");
    // An empty result means that the draw copied nothing.
    if (copies.empty())
      return {};
    // Argument 2 is the internal format: the copy takes the colour without alpha. Arguments 3 to 6
    // are the rectangle.
    EXPECT_EQ(copies[0].args[2], std::to_string(GL_RGB));
    return {copies[0].args[3], copies[0].args[4], copies[0].args[5], copies[0].args[6]};
  }

  void TearDown() override
  {
    // Unbinding needs the device, so it comes before the base class tears that down. Tests keep
    // their target in frame_buffer_ for this reason.
    if (frame_buffer_)
      frame_buffer_->un_bind(device_);
    frame_buffer_.reset();
    Gl_test::TearDown();
  }

  std::shared_ptr<Frame_buffer> frame_buffer_;
};

// A 128 pixel glass at factor 2 copies 64 x 64. Positions count y from the top, GL from the
// bottom: y 10 of 800 becomes 790, is pulled in to 767, and 767 - 32 gives the 735 expected. At x
// 480 the centre stops at 480 - 32 - 1 = 447, so the copy starts at 415.
TEST_F(Magnifier_test, the_copied_area_stays_inside_the_target)
{
  frame_buffer_ = target(480, 800);
  auto magnifier = visible_magnifier(2, 128);
  struct Case {
    float x, y;
    std::vector<std::string> copy;
  } cases[] = {
      {10, 10, {"0", "735", "64", "64"}},     // centre pulled in to (32, 767)
      {480, 400, {"415", "368", "64", "64"}}, // cx = 447
      {240, 400, {"208", "368", "64", "64"}},
  };
  for (const auto& c : cases) {
    magnifier->set_position(c.x, c.y);
    EXPECT_EQ(copied(*magnifier, 480, 800), c.copy) << c.x << ", " << c.y;
  }
  // 64 is already a power of two, so the texture is no larger than the area.
  EXPECT_EQ(magnifier->copy_texture()->desc().width, 64);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// 128 / 1.5 is 85.33. The copy is rounded up to 86 whole pixels, and the texture to the next power
// of two, 128.
TEST_F(Magnifier_test, a_fractional_area_gets_a_power_of_two_texture_and_whole_pixel_copies)
{
  frame_buffer_ = target(480, 800);
  auto magnifier = visible_magnifier(1.5f, 128);
  magnifier->set_position(240, 400);
  const auto copy = copied(*magnifier, 480, 800);
  ASSERT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy[2], "86");
  EXPECT_EQ(copy[3], "86");
  EXPECT_EQ(magnifier->copy_texture()->desc().width, 128);
  EXPECT_EQ(magnifier->copy_texture()->desc().height, 128);
}

// At factor 1 the area would run from -32 to 96 across and from -40 to 88 up, so it is clipped to
// the target on all four sides.
TEST_F(Magnifier_test, a_glass_larger_than_the_target_copies_only_the_target)
{
  frame_buffer_ = target(64, 48);
  auto magnifier = visible_magnifier(1, 128);
  magnifier->set_position(32, 24);
  EXPECT_EQ(copied(*magnifier, 64, 48), (std::vector<std::string>{"0", "0", "64", "48"}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Magnifier_test, nothing_is_drawn_for_an_area_below_one_pixel_or_a_factor_not_positive)
{
  frame_buffer_ = target(16, 16);
  for (float factor : {8.0f, 0.0f, -1.0f}) {
    // Created with a factor that initialize accepts; zero would be refused there, so the bad
    // values go in through set_factor.
    auto magnifier = visible_magnifier(8, 4);
    // With a frame of 4, factor 8 leaves an area of half a pixel.
    magnifier->set_factor(factor);
    Gl_call_recorder recorder;
    magnifier->draw(device_, 16, 16);
    EXPECT_EQ(recorder.count("glCopyTexImage2D"), 0u) << factor;
    EXPECT_EQ(recorder.count("glDrawArrays"), 0u) << factor;
  }
}

class Magnifier_pixels_test : public Magnifier_test {
protected:
  // A 64 x 64 target in quadrants: GL bottom-left red, bottom-right green,
  // top-left blue, top-right white, over which a glass of factor 2 and a
  // 32 x 32 frame is drawn at the centre.
  void draw_glass(int mask_gray, Rgba frame, bool blend = true)
  {
    frame_buffer_ = target(64, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor confines each glClear to its quadrant.
    glEnable(GL_SCISSOR_TEST);
    const struct {
      int x, y;
      float r, g, b;
    } quadrants[] = {{0, 0, 1, 0, 0}, {32, 0, 0, 1, 0}, {0, 32, 0, 0, 1}, {32, 32, 1, 1, 1}};
    for (const auto& q : quadrants) {
      glScissor(q.x, q.y, 32, 32);
      glClearColor(q.r, q.g, q.b, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, it would clip the glass to the last quadrant, the white one.
    glDisable(GL_SCISSOR_TEST);
    auto magnifier = visible_magnifier(2, 32, mask_gray, frame);
    magnifier->set_position(32, 32);
    device_->set_enable_blending(blend);
    magnifier->draw(device_, 64, 64);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

// Samples the four corners of the glass for the four colours, which a mirrored or upside-down copy
// would swap.
TEST_F(Magnifier_pixels_test, a_black_mask_shows_the_area_enlarged_the_right_way_up)
{
  draw_glass(0, {0, 0, 0, 0});
  // The glass covers 16..47; its pixel (20, 20) shows the area's (26, 26).
  EXPECT_EQ(hal_test::read_pixel(20, 20), (Rgba{255, 0, 0, 255}));
  // x 43 is 27 pixels into the glass, so about 13 into the area that starts at 24: map pixel 37,
  // beyond the border at 32 and therefore green.
  EXPECT_EQ(hal_test::read_pixel(43, 20), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(hal_test::read_pixel(20, 43), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(hal_test::read_pixel(43, 43), (Rgba{255, 255, 255, 255}));
  // Enlarged: the copied area is 24..39, so the glass at 30 is still red
  // where the unmagnified map is red only up to 31, and outside it stays.
  EXPECT_EQ(hal_test::read_pixel(12, 12), (Rgba{255, 0, 0, 255}));
  // Outside the glass the map must be untouched.
  EXPECT_EQ(hal_test::read_pixel(50, 12), (Rgba{0, 255, 0, 255}));
}

TEST_F(Magnifier_pixels_test, where_the_mask_is_white_the_output_alpha_is_the_frames)
{
  // Unblended, to see what the glass itself puts out.
  draw_glass(255, {0, 128, 0, 128}, false);
  const Rgba inside = hal_test::read_pixel(20, 20);
  // With blending off the target receives the glass's own alpha, 128 from the frame, not the map's
  // 255.
  EXPECT_NEAR(inside[3], 128, 1);
  // The map is red at this spot, so zero shows that the white mask hides it.
  EXPECT_EQ(inside[0], 0);
  EXPECT_NEAR(inside[1], 128, 1); // the frame's own colour at its alpha
  EXPECT_EQ(hal_test::read_pixel(5, 5), (Rgba{255, 0, 0, 255}));
}

// A release frees the GPU objects but keeps the settings: the next draw copies the same rectangle
// with no new initialize or set_position.
TEST_F(Magnifier_test, a_release_drops_the_gpu_objects_and_the_next_draw_makes_them_again)
{
  frame_buffer_ = target(480, 800);
  auto magnifier = visible_magnifier(2, 128);
  magnifier->set_position(240, 400);
  ASSERT_EQ(copied(*magnifier, 480, 800).size(), 4u);
  magnifier->release_graphics_hardware_resources();
  EXPECT_FALSE(magnifier->copy_texture());
  EXPECT_EQ(copied(*magnifier, 480, 800), (std::vector<std::string>{"208", "368", "64", "64"}));
  std::ostringstream out;
  // Printed after the second draw, when the copy texture exists again and has a line of its own.
  magnifier->print(out);
  EXPECT_THAT(out.str(),
              testing::StartsWith("Magnifier " + std::to_string(magnifier->id()) + "\n Texture "));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
