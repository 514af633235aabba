// Offscreen buffer: texture sizes and the part of them drawn, the clear, the
// composite at an opacity, refusals that make the caller draw directly, and
// the frame-buffer discard.
#include "gl_test_support.h"

#include "hal/frame_buffer.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/offscreen_buffer.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::current_framebuffer;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// Every test shares one round trip: bind a layer, draw into it, un_bind back to the host frame
// buffer, then composite the layer there. The host's name is the reference for checking that a
// bind was undone or never took place.
class Offscreen_buffer_test : public Gl_test {
protected:
  GLuint host() const { return hal_test::host_framebuffer(); }

  // Red drawn into the buffer, composited over a black host.
  Rgba composite_red(Offscreen_buffer& buffer, float opacity)
  {
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(buffer.bind(device_, hal_test::host_size, hal_test::host_size));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buffer.un_bind(device_);
    glViewport(0, 0, hal_test::host_size, hal_test::host_size);
    // This clear comes after un_bind, so it paints the host and leaves the red in the layer.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    device_->set_enable_blending(true);
    // Colour is weighted by source alpha: at opacity 0.5, red becomes 255 * 0.5 + 0 * 0.5 = 127.5.
    // Alpha has its own factors: 0.5 + 1 * 0.5 = 1, so the host stays opaque.
    device_->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    buffer.draw(device_, GA::Texture_sampling_mode::point, opacity);
    return hal_test::read_pixel(5, 5);
  }
};

TEST(Offscreen_buffer_size, power_of_two_at_least)
{
  // Zero and negative sizes give 0, exact powers stay as they are, and one above a power doubles:
  // 256 stays 256, 257 becomes 512.
  const std::pair<int, unsigned> cases[] = {{-3, 0}, {0, 0},     {1, 1},     {2, 2},
                                            {3, 4},  {200, 256}, {256, 256}, {257, 512}};
  for (const auto& c : cases)
    EXPECT_EQ(power_of_two_at_least(c.first), c.second) << c.first;
}

TEST_F(Offscreen_buffer_test, bind_fills_a_corner_of_a_power_of_two_texture)
{
  // u and v are the drawn share of the texture: 300 / 512 = 0.5859375 and 200 / 256 = 0.78125.
  // Both are exact in a float, so the quad can be compared without a tolerance.
  struct Case {
    int w, h;
    unsigned texture_w, texture_h;
    float u, v;
  } cases[] = {{300, 200, 512, 256, 0.5859375f, 0.78125f},
               {256, 256, 256, 256, 1, 1},
               {257, 1, 512, 1, 257.0f / 512, 1}};
  // One buffer serves all the cases, so the texture must also shrink: 512 x 256, then 256 x 256,
  // then 512 x 1.
  auto buffer = Offscreen_buffer::create(0);
  for (const auto& c : cases) {
    Gl_call_recorder recorder;
    ASSERT_TRUE(buffer->bind(device_, c.w, c.h)) << c.w << " x " << c.h;
    EXPECT_EQ(buffer->frame_buffer()->width(), c.texture_w);
    EXPECT_EQ(buffer->frame_buffer()->height(), c.texture_h);
    EXPECT_THAT(recorder.calls_of("glViewport").back().args,
                testing::ElementsAre("0", "0", std::to_string(c.w), std::to_string(c.h)));
    const auto& q = buffer->quad();
    // Four vertices of x, y, u, v: upper left, lower left, upper right, lower right. Texture
    // coordinates start at 0 in the lower left and end at u, v, not at 1.
    EXPECT_THAT(q,
                testing::ElementsAre(-1, 1, 0, c.v, -1, -1, 0, 0, 1, 1, c.u, c.v, 1, -1, c.u, 0));
    buffer->un_bind(device_);
    EXPECT_EQ(current_framebuffer(), GLint(host()));
  }
}

TEST_F(Offscreen_buffer_test, bind_clears_to_the_clear_colour_with_alpha_0)
{
  // Red sits in the lowest byte: 153 / 255 = 0.6, 102 / 255 = 0.4, 51 / 255 = 0.2. The top byte
  // asks for full alpha, yet the clear must use 0.
  auto buffer = Offscreen_buffer::create(153u | 102u << 8 | 51u << 16 | 0xFFu << 24);
  Gl_call_recorder recorder;
  ASSERT_TRUE(buffer->bind(device_, 8, 8));
  EXPECT_THAT(recorder.calls_of("glClearColor").back().args,
              testing::ElementsAre("0.6", "0.4", "0.2", "0"));
  EXPECT_EQ(hal_test::read_pixel(3, 3), (Rgba{153, 102, 51, 0}));
  buffer->un_bind(device_);
}

TEST_F(Offscreen_buffer_test, draw_blends_the_layer_at_its_opacity)
{
  auto buffer = Offscreen_buffer::create(0);
  const Rgba half = composite_red(*buffer, 0.5f);
  EXPECT_NEAR(half[0], 128, 1);
  EXPECT_EQ(half[1], 0);
  EXPECT_EQ(half[2], 0);
  EXPECT_EQ(composite_red(*buffer, 1.0f), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Offscreen_buffer_test, a_released_frame_buffer_is_built_again_at_the_next_bind)
{
  auto buffer = Offscreen_buffer::create(0);
  composite_red(*buffer, 1.0f);
  // The size stays the same, so the next bind can't rely on a size change to notice that the GL
  // objects are gone.
  buffer->frame_buffer()->release_renderer_resources();
  EXPECT_EQ(composite_red(*buffer, 1.0f), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Offscreen_buffer_test, sizes_below_one_pixel_are_refused_and_leave_the_target_alone)
{
  auto buffer = Offscreen_buffer::create(0);
  // {0, 5} fails by its width alone and {5, -1} by its height alone.
  for (auto size : {std::pair<int, int>{0, 0}, {0, 5}, {5, -1}}) {
    EXPECT_FALSE(buffer->bind(device_, size.first, size.second));
    EXPECT_FALSE(buffer->is_bound());
    EXPECT_EQ(current_framebuffer(), GLint(host()));
  }
}

TEST_F(Offscreen_buffer_test, nothing_happens_before_the_first_bind)
{
  auto buffer = Offscreen_buffer::create(0);
  Gl_call_recorder recorder;
  // With nothing bound, un_bind still reports success.
  EXPECT_TRUE(buffer->un_bind(device_));
  buffer->draw(device_, GA::Texture_sampling_mode::point, 0.5f);
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Offscreen_buffer_test, the_colour_contents_are_discarded_only_where_the_gl_offers_it)
{
  if (!native_gl().glDiscardFramebufferEXT)
    GTEST_SKIP() << "no GL_EXT_discard_framebuffer";
  auto buffer = Offscreen_buffer::create(0);
  {
    Gl_call_recorder recorder;
    composite_red(*buffer, 1.0f);
    ASSERT_EQ(recorder.count("glDiscardFramebufferEXT"), 1u);
    // Argument 1 is the number of attachments in the list.
    EXPECT_EQ(recorder.calls_of("glDiscardFramebufferEXT")[0].args[1], "1");
  }
  EXPECT_EQ(current_framebuffer(), GLint(host()));
  Gl_dispatch without = native_gl();
  without.glDiscardFramebufferEXT = nullptr;
  set_gl_dispatch(&without);
  {
    Gl_call_recorder recorder;
    composite_red(*buffer, 1.0f);
    EXPECT_EQ(recorder.count("glDiscardFramebufferEXT"), 0u);
  }
  // Taken out before the local table goes out of scope. The checks above are EXPECTs, so a failing
  // one still reaches this line.
  set_gl_dispatch(nullptr);
}

TEST_F(Offscreen_buffer_test, print_lists_the_objects_held)
{
  auto buffer = Offscreen_buffer::create(0);
  std::ostringstream before;
  buffer->print(before);
  EXPECT_EQ(before.str(), "Offscreen_buffer " + std::to_string(buffer->id()) + "\n");
  ASSERT_TRUE(buffer->bind(device_, 4, 4));
  buffer->un_bind(device_);
  std::ostringstream after;
  buffer->print(after);
  // The frame buffer is still listed after un_bind, which ends the drawing but keeps the objects
  // for the next bind.
  EXPECT_THAT(after.str(), testing::HasSubstr("\n Frame_buffer "));
}

} // namespace
