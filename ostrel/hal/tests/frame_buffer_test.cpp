// Frame buffers: read-back order and bounds, the host binding given back,
// attachment checks, copies, and releases that leave no stale GL names.
#include "gl_test_support.h"

#include "common/exception.h"
#include "hal/frame_buffer_ogl.h"
#include "hal/gl_call_recorder.h"
#include "hal/texture_ogl.h"
#include "platform/system_log.h"

#include <gmock/gmock.h>

#include <climits>
#include <sstream>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::current_framebuffer;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// The texture must be non-null and of the OGL class, since the cast is unchecked. A result of 0
// means that it holds no GL texture at the moment.
GLuint gl_name(const std::shared_ptr<Texture>& texture)
{
  return static_cast<Texture_ogl&>(*texture).texture_gl();
}

// Clears the bound target to `r, g, b`, only GL row `row` when not negative.
void clear_to(float r, float g, float b, int row = -1, int width = 64)
{
  // glClear ignores the viewport but obeys the scissor box, so the box is what limits the clear to
  // one row. A width of 64 on a narrower target is simply clipped.
  if (row >= 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, row, width, 1);
  }
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Also runs when the test was not enabled, where it changes nothing. Left enabled, the box would
  // cut later clears down to this row.
  glDisable(GL_SCISSOR_TEST);
}

std::shared_ptr<Texture> render_target_texture(const std::shared_ptr<Device>& device, int width,
                                               int height, GA::Pixel_format format = GA::b8g8r8a8,
                                               bool render_target = true)
{
  Texture_desc desc;
  desc.width = width;
  desc.height = height;
  desc.pixel_format = format;
  desc.render_target = render_target;
  desc.flip_vertically = false;
  // With a null device the texture carries a description alone, which is enough for checks that
  // look at format and render_target.
  if (!device) {
    auto texture = Texture::create();
    texture->set_desc(desc);
    return texture;
  }
  return Texture::create(device, desc);
}

// Log lines written while the object lives.
class Log_capture {
public:
  Log_capture()
  {
    // The hook keeps a pointer to this object, so it has to be removed before the object dies. The
    // destructor sets it to null, not back to an earlier hook, so two captures must not overlap.
    Platform::set_log_hook(
        [this](int, const std::string&, const std::string& text) { lines.push_back(text); });
  }
  ~Log_capture() { Platform::set_log_hook(nullptr); }
  std::vector<std::string> lines;
};

// The device comes from Gl_test. Tests compare against host() to see that the framebuffer bound
// before them is bound again afterwards.
class Frame_buffer_test : public Gl_test {
protected:
  GLuint host() const { return hal_test::host_framebuffer(); }

  // A 4 x 2 pick buffer: GL row 1 (the top) red, row 0 blue.
  std::shared_ptr<Frame_buffer> red_over_blue()
  {
    auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_pixel_data,
                                             Frame_buffer::without_depth_stencil);
    // The buffer is returned still bound, so the caller has to call un_bind.
    frame_buffer->bind(device_, 4, 2);
    EXPECT_TRUE(frame_buffer->is_bound());
    glViewport(0, 0, 4, 2);
    // Order matters: the first clear fills both rows with blue, and the second then replaces row 1
    // with red.
    clear_to(0, 0, 1);
    clear_to(1, 0, 0, 1);
    return frame_buffer;
  }
};

TEST_F(Frame_buffer_test, read_pixels_gives_the_top_row_first_from_its_own_frame_buffer)
{
  auto frame_buffer = red_over_blue();
  // Read after the host is bound again: the pixels still come from the
  // frame buffer, and the host stays bound.
  frame_buffer->un_bind(device_);
  ASSERT_EQ(current_framebuffer(), GLint(host()));
  ASSERT_TRUE(frame_buffer->read_pixels(device_));
  EXPECT_EQ(current_framebuffer(), GLint(host()));
  ASSERT_NE(frame_buffer->bits(), nullptr);
  // 4 x 2 pixels of four bytes make 32. GL delivers the bottom row first, so red in pixels 0 to 3
  // proves that the rows were turned round; blue begins at byte 16.
  std::vector<int> bytes(frame_buffer->bits(), frame_buffer->bits() + 32);
  for (int i = 0; i < 8; ++i) {
    const Rgba expected = i < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    EXPECT_EQ((Rgba{bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]}), expected)
        << "pixel " << i;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A 3 x 2 region at x 1 just fits the width of 4. INT_MAX + 2 would overflow an int, so those rows
// catch a bounds check that adds first. An empty region counts as valid and still reaches
// glReadPixels.
TEST_F(Frame_buffer_test, read_pixels_refuses_regions_outside_the_buffer_without_reading)
{
  auto frame_buffer = red_over_blue();
  std::vector<unsigned char> out(64, 7);
  struct Case {
    int x, y, w, h;
    bool ok;
  } cases[] = {{0, 0, 5, 1, false},  {0, 0, 4, 3, false},       {-1, 0, 1, 1, false},
               {0, 0, -1, 1, false}, {INT_MAX, 0, 2, 1, false}, {0, INT_MAX, 1, 2, false},
               {1, 0, 3, 2, true},   {0, 0, 0, 0, true}};
  for (const auto& c : cases) {
    // A new recorder for each case keeps the count from carrying over from the case before.
    Gl_call_recorder recorder;
    EXPECT_EQ(frame_buffer->read_pixels(device_, c.x, c.y, c.w, c.h, out.data()), c.ok)
        << c.x << ", " << c.y << ", " << c.w << " x " << c.h;
    EXPECT_EQ(recorder.count("glReadPixels"), c.ok ? 1u : 0u);
  }
  // The region's top row first: x 1..3 of GL row 1, red.
  ASSERT_TRUE(frame_buffer->read_pixels(device_, 1, 0, 3, 2, out.data()));
  EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), (Rgba{255, 0, 0, 255}));
  // Rows are packed without padding: three pixels take 12 bytes, so the second row starts at
  // out[12].
  EXPECT_EQ((Rgba{out[12], out[13], out[14], out[15]}), (Rgba{0, 0, 255, 255}));
  // A null destination is reported by the return value, not by an exception.
  EXPECT_FALSE(frame_buffer->read_pixels(device_, 0, 0, 1, 1, nullptr));
  frame_buffer->un_bind(device_);
}

TEST_F(Frame_buffer_test, only_a_read_pixel_data_buffer_keeps_a_cpu_copy)
{
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::render_to_texture,
                                           Frame_buffer::without_depth_stencil);
  frame_buffer->bind(device_, 4, 2);
  EXPECT_EQ(frame_buffer->bits(), nullptr);
  // Reading into the buffer's own copy throws under this usage instead of returning false, because
  // there is no copy to fill.
  try {
    frame_buffer->read_pixels(device_);
    ADD_FAILURE() << "no exception";
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Frame buffer mode isn't' Usage::read_pixel_data.");
  }
  frame_buffer->un_bind(device_);
}

TEST_F(Frame_buffer_test, a_bound_buffer_keeps_its_size_until_unbound_and_gives_the_host_back)
{
  // A host name other than 0 is needed here, or an un_bind that just bound framebuffer 0 would
  // look correct.
  ASSERT_NE(host(), 0u);
  auto frame_buffer = red_over_blue();
  Gl_call_recorder recorder;
  // Binding a bound buffer is a no-op: no GL call is made and the new size is ignored.
  frame_buffer->bind(device_, 8, 8);
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(frame_buffer->width(), 4u);
  frame_buffer->un_bind(device_);
  EXPECT_FALSE(frame_buffer->is_bound());
  // Giving the host back takes exactly one GL call besides error queries.
  EXPECT_THAT(recorder.texts_without({"glGetError"}),
              testing::ElementsAre("glBindFramebuffer(36160, " + std::to_string(host()) + ")"));
  // Once unbound, the same call takes effect and the buffer's own texture follows the new size.
  frame_buffer->bind(device_, 8, 8);
  EXPECT_TRUE(frame_buffer->is_bound());
  EXPECT_EQ(frame_buffer->width(), 8u);
  EXPECT_EQ(frame_buffer->texture()->desc().width, 8);
  frame_buffer->un_bind(device_);
  EXPECT_EQ(current_framebuffer(), GLint(host()));
}

TEST_F(Frame_buffer_test,
       own_attachments_follow_the_description_and_build_a_complete_depth_stencil_buffer)
{
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::render_to_texture,
                                           Frame_buffer::with_depth_stencil);
  frame_buffer->bind(device_, 4, 4);
  EXPECT_TRUE(frame_buffer->is_bound());
  const auto& color = frame_buffer->texture()->desc();
  EXPECT_EQ(color.pixel_format, GA::b8g8r8a8);
  EXPECT_EQ(color.usage, Texture_desc::usage_default);
  EXPECT_TRUE(color.render_target);
  EXPECT_FALSE(color.flip_vertically);
  EXPECT_EQ(color.width, 4);
  ASSERT_TRUE(frame_buffer->depth_texture());
  EXPECT_EQ(frame_buffer->depth_texture()->desc().pixel_format, GA::d24fs8);
  // The depth texture the buffer makes for itself is not a render target, whereas one handed to
  // create must be, as the next test shows.
  EXPECT_FALSE(frame_buffer->depth_texture()->desc().render_target);
  EXPECT_NE(gl_name(frame_buffer->depth_texture()), 0u);
  frame_buffer->un_bind(device_);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Frame_buffer_test, create_checks_the_attachments_in_order)
{
  // These textures have no device: the checks read descriptions, so no GL texture is needed.
  auto good_color = render_target_texture(nullptr, 4, 4);
  auto plain_color = render_target_texture(nullptr, 4, 4, GA::b8g8r8a8, false);
  auto color_depth = render_target_texture(nullptr, 4, 4, GA::b8g8r8a8, true);
  auto plain_depth = render_target_texture(nullptr, 4, 4, GA::d24fs8, false);
  // Each row isolates one step. In the first both attachments are wrong and the colour error wins.
  // In the second the depth texture is a render target of the wrong format; in the third it has
  // the right format but is no render target. A null colour does not stop the depth checks.
  struct Case {
    std::shared_ptr<Texture> color, depth;
    const char* message;
  } cases[] = {
      {plain_color, color_depth, "color attachment texture must be a render target."},
      {good_color, color_depth,
       "bad depth/stencil attachment pixel format, must be Pixel_format::d24fs8."},
      {nullptr, plain_depth, "depth/stencil attachment texture must be a render target."},
  };
  for (const auto& c : cases) {
    try {
      Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back, c.color, c.depth);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), c.message);
    }
  }
  EXPECT_TRUE(
      Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back, good_color, nullptr));
}

TEST_F(Frame_buffer_test, a_release_keeps_the_callers_texture_and_the_next_bind_renders_into_it)
{
  auto color = render_target_texture(device_, 4, 4);
  const GLuint name = gl_name(color);
  ASSERT_NE(name, 0u);
  auto frame_buffer =
      Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back, color, nullptr);
  // The second round is the real test: it binds after a release, so the buffer has to attach the
  // caller's unchanged texture again.
  for (int round = 0; round < 2; ++round) {
    frame_buffer->bind(device_, 4, 4);
    ASSERT_TRUE(frame_buffer->is_bound()) << "round " << round;
    glViewport(0, 0, 4, 4);
    // Blue in round 0 and green in round 1, so the second read cannot pass on pixels left from the
    // first.
    clear_to(0, round, 1 - round);
    std::vector<unsigned char> out(4);
    ASSERT_TRUE(frame_buffer->read_pixels(device_, 0, 0, 1, 1, out.data()));
    EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}),
              (Rgba{0, 255 * round, 255 * (1 - round), 255}));
    frame_buffer->un_bind(device_);
    frame_buffer->release_renderer_resources();
    // The release may drop the buffer's own GL objects but not this texture, which the caller
    // owns: its name stays valid and unchanged.
    EXPECT_EQ(glIsTexture(name), GLboolean(GL_TRUE));
    EXPECT_EQ(gl_name(color), name);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Frame_buffer_test, a_release_clears_own_names_and_the_next_bind_builds_them_again)
{
  auto frame_buffer = red_over_blue();
  frame_buffer->un_bind(device_);
  // Holding the Texture object across the release shows that it survives; just its GL name is
  // deleted and set to 0.
  auto color = frame_buffer->texture();
  const GLuint old_name = gl_name(color);
  frame_buffer->release_renderer_resources();
  EXPECT_EQ(gl_name(color), 0u);
  EXPECT_EQ(glIsTexture(old_name), GLboolean(GL_FALSE));
  {
    // The rebuild must log nothing, since using the deleted name again could still leave a buffer
    // that looks bound.
    Log_capture log;
    frame_buffer->bind(device_, 4, 2);
    EXPECT_THAT(log.lines, testing::IsEmpty());
  }
  ASSERT_TRUE(frame_buffer->is_bound());
  // Compared with 0 and not with old_name, because GL may hand out the same number again.
  EXPECT_NE(gl_name(color), 0u);
  glViewport(0, 0, 4, 2);
  clear_to(0, 1, 0);
  frame_buffer->un_bind(device_);
  ASSERT_TRUE(frame_buffer->read_pixels(device_));
  // Byte 1 is the green channel of the first pixel, which was blue or red before the release.
  EXPECT_EQ(frame_buffer->bits()[1], 255);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Frame_buffer_test, copy_to_texture_checks_its_region_and_copies_into_the_target)
{
  auto target = render_target_texture(device_, 4, 4);
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back,
                                           Frame_buffer::without_depth_stencil);
  // Catches the common base, as an unbound buffer and a bad region throw different types.
  // frame_buffer is captured by reference, so the lambda follows the reassignment below. An empty
  // string means that nothing was thrown.
  auto message_of = [&](int x, int y, int w, int h, int dx, int dy) -> std::string {
    try {
      frame_buffer->copy_to_texture(device_, x, y, w, h, dx, dy, target);
    } catch (const Common::Exception& e) {
      return e.message();
    }
    return "";
  };
  // Bound once and released again, so the buffer has its size and attachments and the refusal
  // comes from the binding alone.
  frame_buffer->bind(device_, 4, 2);
  frame_buffer->un_bind(device_);
  EXPECT_EQ(message_of(0, 0, 1, 1, 0, 0), "Frame_buffer_OGL::copy_to_texture() - a buffer must be "
                                          "bound in order to copy it onto a target texture.");
  frame_buffer = red_over_blue();
  const std::string bad_size = "Frame_buffer_OGL::copy_to_texture() - bad size or offsets.";
  const std::string bad_dimensions = "Frame_buffer_OGL::copy_to_texture() - bad dimensions, the "
                                     "current input values will attempt to read or copy "
                                     "out of bounds.";
  EXPECT_EQ(message_of(0, 0, 0, 1, 0, 0), bad_size);
  EXPECT_EQ(message_of(0, 0, 1, 1, -1, 0), bad_size);
  // Three limits in turn: height 3 exceeds the buffer's 2, 1 + 4 = 5 exceeds its width of 4, and 3
  // + 2 = 5 exceeds the target's width of 4.
  EXPECT_EQ(message_of(0, 0, 4, 3, 0, 0), bad_dimensions);
  EXPECT_EQ(message_of(1, 0, 4, 1, 0, 0), bad_dimensions);
  EXPECT_EQ(message_of(0, 0, 2, 2, 3, 0), bad_dimensions);
  // A missing target returns false, unlike a bad region, which throws.
  EXPECT_FALSE(frame_buffer->copy_to_texture(device_, 0, 0, 1, 1, 0, 0, nullptr));

  Gl_call_recorder recorder;
  ASSERT_TRUE(frame_buffer->copy_to_texture(device_, 0, 1, 2, 1, 2, 3, target));
  // After target and level, GL takes the destination (2, 3) before the source (0, 1) and the size
  // 2 x 1, the reverse of copy_to_texture. The source row is not flipped: y 1 is GL row 1, the red
  // one.
  EXPECT_THAT(recorder.calls_of("glCopyTexSubImage2D").at(0).args,
              testing::ElementsAre("3553", "0", "2", "3", "0", "1", "2", "1"));
  frame_buffer->un_bind(device_);
  // Read the target back through a frame buffer of its own.
  auto reader =
      Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back, target, nullptr);
  reader->bind(device_, 4, 4);
  ASSERT_TRUE(reader->is_bound());
  std::vector<unsigned char> out(4);
  // The copy covered x 2 to 3 of row 3, so (3, 3) is its last pixel and must be red.
  ASSERT_TRUE(reader->read_pixels(device_, 3, 3, 1, 1, out.data()));
  EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), (Rgba{255, 0, 0, 255}));
  reader->un_bind(device_);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Frame_buffer_test, read_from_display_buffer_copies_the_previous_target)
{
  // The host must be cleared while it is still bound; red_over_blue binds its own buffer straight
  // afterwards.
  clear_to(0, 1, 0); // the host
  auto frame_buffer = red_over_blue();
  ASSERT_TRUE(frame_buffer->read_from_display_buffer(device_, 4, 2));
  EXPECT_EQ(current_framebuffer(),
            GLint(static_cast<Frame_buffer_OGL&>(*frame_buffer).framebuffer_gl()));
  // This pixel was red before the call, so green can only have come from the host. The frame
  // buffer also stays bound.
  EXPECT_EQ(hal_test::read_pixel(3, 1), (Rgba{0, 255, 0, 255}));
  frame_buffer->un_bind(device_);
  // Unbound, the call reports false instead of throwing as copy_to_texture does.
  EXPECT_FALSE(frame_buffer->read_from_display_buffer(device_, 4, 2));
}

TEST_F(Frame_buffer_test, attachment_setters_refuse_wrong_formats_and_unbound_buffers)
{
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back,
                                           Frame_buffer::without_depth_stencil);
  auto other = render_target_texture(device_, 4, 2);
  // Here other has a valid colour format, so the missing binding is what makes this throw.
  EXPECT_THROW(frame_buffer->set_color_attachment(device_, other),
               Common::Internal_error_exception);
  EXPECT_THROW(frame_buffer->set_depth_stencil_attachment(device_, other),
               Common::Internal_error_exception);
  frame_buffer = red_over_blue();
  auto own = frame_buffer->texture();
  {
    Log_capture log;
    // While the buffer is bound, a wrong format is logged instead of thrown, and the old
    // attachment stays in place, as the check of own below confirms.
    frame_buffer->set_color_attachment(device_, render_target_texture(nullptr, 4, 2, GA::d24fs8));
    frame_buffer->set_depth_stencil_attachment(device_, other);
    EXPECT_THAT(log.lines,
                testing::ElementsAre(
                    "Frame_buffer_OGL::set_color_attachment FAILED bad color attachment pixel "
                    "format, must be Pixel_format::b8g8r8a8.",
                    "Frame_buffer_OGL::set_depth_stencil_attachment bad pixel format for the depth "
                    "stencil attachment texture. Must be Pixel_format::d24fs8."));
  }
  EXPECT_EQ(frame_buffer->texture(), own);
  frame_buffer->set_color_attachment(device_, other);
  EXPECT_EQ(frame_buffer->texture(), other);
  // Clears through the newly attached texture; yellow in the read-back shows that drawing and
  // reading both use it.
  clear_to(1, 1, 0);
  std::vector<unsigned char> out(4);
  ASSERT_TRUE(frame_buffer->read_pixels(device_, 0, 0, 1, 1, out.data()));
  EXPECT_EQ((Rgba{out[0], out[1], out[2], out[3]}), (Rgba{255, 255, 0, 255}));
  frame_buffer->un_bind(device_);
  // The texture belongs to the caller, so attaching and unbinding must not delete it.
  EXPECT_EQ(glIsTexture(gl_name(other)), GLboolean(GL_TRUE));
}

// Printing works without a device or a bind. The null depth attachment adds no line, and the
// texture's line is indented by one space.
TEST_F(Frame_buffer_test, print_names_the_buffer_and_its_attachments)
{
  auto color = render_target_texture(nullptr, 4, 4);
  auto frame_buffer =
      Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_back, color, nullptr);
  std::ostringstream out;
  frame_buffer->print(out);
  EXPECT_EQ(out.str(), "Frame_buffer " + std::to_string(frame_buffer->id()) + "\n Texture " +
                           std::to_string(color->id()) + "\n");
}

} // namespace
