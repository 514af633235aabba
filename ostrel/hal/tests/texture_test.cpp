// Textures: uploads and flips seen in drawn pixels, refusals, deferred modes, updates and
// compressed levels.
#include "gl_test_support.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "hal/shader_program.h"
#include "hal/texture_ogl.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "platform/system_log.h"

#include <gmock/gmock.h>

#include <cstring>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// Copying bytes instead of shifting keeps red first in memory on any byte order, as RGBA8 uploads
// expect. On a little-endian machine rgba(255, 0, 0, 255) therefore reads as 0xff0000ff.
std::uint32_t rgba(int r, int g, int b, int a)
{
  const unsigned char bytes[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                  static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
  std::uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

const std::uint32_t red = rgba(255, 0, 0, 255), green = rgba(0, 255, 0, 255),
                    blue = rgba(0, 0, 255, 255), white = rgba(255, 255, 255, 255);

// Top-down: row 0 red, green; row 1 blue, white.
std::shared_ptr<SkBitmap> two_by_two()
{
  auto bitmap = hal_test::make_bitmap(2, 2);
  *bitmap->getAddr32(0, 0) = red;
  *bitmap->getAddr32(1, 0) = green;
  *bitmap->getAddr32(0, 1) = blue;
  *bitmap->getAddr32(1, 1) = white;
  return bitmap;
}

// Fields not set here keep the defaults of Texture_desc; tests change them on the returned copy.
// Point sampling makes a drawn pixel show exactly one texel, so colours can be compared for
// equality.
Texture_desc desc_of(int width, int height)
{
  Texture_desc desc;
  desc.width = width;
  desc.height = height;
  desc.sampling_mode = GA::Texture_sampling_mode::point;
  return desc;
}

// The cast is unchecked: the pointer must be non-null and hold a Texture_ogl. A result of 0 is how
// the tests recognise a refused creation.
GLuint gl_name(const std::shared_ptr<Texture>& texture)
{
  return static_cast<Texture_ogl&>(*texture).texture_gl();
}

// The recorder hands out call arguments as decimal text, so GL constants are turned into the same
// form before they are compared.
std::string s(unsigned v)
{
  return std::to_string(v);
}

// The program, layout and quad are built by the first draw of a test and reused by its later
// draws. GoogleTest makes a new fixture object for each test, so they don't carry over between
// tests.
class Texture_test : public Gl_test {
protected:
  // Draws `texture` over the whole host, texture coordinate (0, 0) at the
  // bottom left, sampled nearest.
  void draw(const std::shared_ptr<Texture>& texture)
  {
    // The ASSERT_ macros below leave through a plain return, so this method has to keep its void
    // return type. They end the draw, not the test that called it.
    if (!program_) {
      program_ = Shader_program::create(device_, hal_test::textured_vertex_source,
                                        hal_test::textured_fragment_source, "textured");
      // A vertex is four floats: x, y at byte 0 and u, v at byte 8, 16 bytes in all. The buffer
      // bind further down passes the same stride, and both have to change together.
      layout_ =
          Vertex_attributes::create(device_,
                                    {{Vertex_attributes::position, 0, 2, "a_position", 0},
                                     {Vertex_attributes::texture_coordinate_0, 0, 2, "a_uv", 8}},
                                    {{0, 16}});
      ASSERT_TRUE(layout_->initialize(device_, program_));
      // Two triangles of three vertices each. Positions run from -1 to 1 while texture coordinates
      // run from 0 to 1, so corner (-1, -1) carries (0, 0) and (1, 1) carries (1, 1).
      const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1,
                            -1, 1,  0, 1, 1, -1, 1, 0, 1,  1, 1, 1};
      quad_ = Vertex_buffer::create(device_, sizeof quad, Vertex_buffer::static_data);
      ASSERT_TRUE(quad_->set_data(device_, quad, 0, sizeof quad, false, false));
    }
    program_->activate(device_);
    // The mode has to be set before the bind, because a pending mode reaches GL only at a bind. A
    // texture created with linear filtering would otherwise blend its texels.
    texture->set_sampling_mode(GA::Texture_sampling_mode::point);
    texture->bind(device_, 0);
    // The last argument is the texture unit the sampler reads and has to match the unit of the
    // bind above.
    program_->set_texture(
        device_, GA::fragment_shader,
        program_->get_uniform_parameter_location(GA::fragment_shader, "u_texture"), texture, 0);
    quad_->bind(device_, 16, 0);
    layout_->enable_attributes(device_, nullptr);
    // The multi-draw call takes arrays of starts and counts; these two variables serve as arrays
    // of length one.
    int first = 0, count = 6;
    device_->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
    layout_->disable_attributes(device_);
  }

  // Texel colours at the four quadrants: bottom left, bottom right, top left, top right.
  std::vector<Rgba> quadrants()
  {
    // The order is that of texels in GL memory, lowest row first. Data uploaded unflipped as red,
    // green, blue, white comes back in that same order, while a flipped upload swaps the two
    // pairs.
    return {hal_test::read_pixel(3, 3), hal_test::read_pixel(12, 3), hal_test::read_pixel(3, 12),
            hal_test::read_pixel(12, 12)};
  }

  std::shared_ptr<Shader_program> program_;
  std::shared_ptr<Vertex_attributes> layout_;
  std::shared_ptr<Vertex_buffer> quad_;
};

// The same colours as the packed constants above, in the type that read_pixel results are compared
// in.
const Rgba r{255, 0, 0, 255}, g{0, 255, 0, 255}, b{0, 0, 255, 255}, w{255, 255, 255, 255};

// Captures the pixels of the next glTexImage2D, forwarding to GL.
std::vector<unsigned char>* captured_upload = nullptr;
// A GL pixel pointer carries no length, so the test has to state how many bytes may be read from
// it. The value must not exceed the size of the expected upload.
std::size_t captured_size = 0;
// A free function has no test object to write to, so it finds its target through the two globals
// above. Each upload replaces the captured bytes, so after several uploads the last one with
// pixels remains.
void GL_APIENTRY capture_tex_image(GLenum target, GLint level, GLint internal, GLsizei width,
                                   GLsizei height, GLint border, GLenum format, GLenum type,
                                   const void* pixels)
{
  // Null pixels only reserve storage in GL, so there is nothing to copy.
  if (captured_upload && pixels) {
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    captured_upload->assign(bytes, bytes + captured_size);
  }
  // The call goes to the native table on purpose: through the installed table it would come back
  // to this function without end.
  native_gl().glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
}

} // namespace

TEST_F(Texture_test, bitmaps_are_uploaded_mirrored_unless_told_otherwise)
{
  auto flipped = Texture::create(device_, two_by_two(), desc_of(2, 2));
  ASSERT_NE(gl_name(flipped), 0u);
  draw(flipped);
  // Texture coordinate (0, 0) shows the bitmap's bottom-left pixel.
  EXPECT_EQ(quadrants(), (std::vector<Rgba>{b, w, r, g}));

  Texture_desc as_is = desc_of(2, 2);
  // Without the flip the bitmap's top row lands at v = 0, the bottom of the drawn image, so red
  // and green are expected first.
  as_is.flip_vertically = false;
  draw(Texture::create(device_, two_by_two(), as_is));
  EXPECT_EQ(quadrants(), (std::vector<Rgba>{r, g, b, w}));

  // The byte variant flips the same way.
  std::vector<unsigned char> bytes(16);
  // Four texels of 4 bytes make 16. One copy is enough only because the bitmap's two rows of 8
  // bytes follow each other without padding.
  std::memcpy(bytes.data(), two_by_two()->getPixels(), 16);
  draw(Texture::create(device_, bytes, desc_of(2, 2)));
  EXPECT_EQ(quadrants(), (std::vector<Rgba>{b, w, r, g}));
}

TEST_F(Texture_test, refused_descriptions_leave_no_gl_texture)
{
  auto bitmap = hal_test::make_bitmap(256, 256);
  // One row of difference between bitmap and description is enough for a refusal.
  EXPECT_EQ(gl_name(Texture::create(device_, bitmap, desc_of(256, 255))), 0u);
  EXPECT_EQ(gl_name(Texture::create(device_, std::vector<unsigned char>{}, desc_of(1, 1))), 0u);
  try {
    // A zero dimension throws, unlike the mismatches above, which return a texture whose GL name
    // is 0.
    Texture::create(device_, desc_of(0, 4));
    FAIL();
  } catch (const Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Texture_ogl::init texture width is zero.");
    EXPECT_EQ(e.component(), 8u);
  }
  // 3 x 2 two-byte texels: GL reads rows 8 bytes apart, so 12 bytes are short.
  Texture_desc shorts = desc_of(3, 2);
  // A row is 3 x 2 = 6 bytes, which an unpack alignment of 4 rounds up to 8. GL would read 8 + 6 =
  // 14 bytes, although 12 would do for tightly packed rows.
  shorts.pixel_format = GA::r16s;
  Gl_call_recorder recorder;
  EXPECT_EQ(gl_name(Texture::create(device_, std::vector<unsigned char>(12, 1), shorts)), 0u);
  // The refusal has to come before the upload, since GL can't know the buffer's length and would
  // read past its end.
  EXPECT_EQ(recorder.count("glTexImage2D"), 0u);
}

TEST_F(Texture_test, byte_images_flip_rows_of_their_own_texel_size)
{
  // A copy of the native table with one entry replaced, so the other calls still reach GL. It is
  // installed by address and has to stay alive until the dispatch is reset below.
  Gl_dispatch capturing = native_gl();
  capturing.glTexImage2D = &capture_tex_image;
  std::vector<unsigned char> upload;
  captured_upload = &upload;
  // 2 x 2 texels of 2 bytes.
  captured_size = 8;
  set_gl_dispatch(&capturing);
  // Mesa may refuse ALPHA/SHORT storage; only the bytes handed over count.
  Platform::set_log_hook([](int, const std::string&, const std::string&) {});
  Texture_desc shorts = desc_of(2, 2); // rows of 4 bytes
  shorts.pixel_format = GA::r16s;
  Texture::create(device_, std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}, shorts);
  // The dispatch, log hook and capture target are global, so they are reset before the test ends
  // and its locals go away.
  set_gl_dispatch(nullptr);
  Platform::set_log_hook(nullptr);
  captured_upload = nullptr;
  // Whole rows trade places while the bytes within a row keep their order. A flip that assumed
  // 4-byte texels would take all 8 bytes for a single row.
  EXPECT_EQ(upload, (std::vector<unsigned char>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST_F(Texture_test, mode_changes_wait_for_the_next_bind)
{
  Texture_desc linear = desc_of(2, 2);
  // Starting from linear makes the later switch to point a real change that has to be sent.
  linear.sampling_mode = GA::Texture_sampling_mode::linear;
  auto texture = Texture::create(device_, two_by_two(), linear);
  // Made after the texture, so the calls of its creation aren't counted.
  Gl_call_recorder recorder;
  texture->set_sampling_mode(GA::Texture_sampling_mode::point);
  texture->bind(device_, 0);
  // The exact list of two calls below also proves that this second bind sends nothing: the first
  // one used up the pending change.
  texture->bind(device_, 0);
  // Unit 0 still holds the texture from its creation: only the filters go out.
  EXPECT_THAT(recorder.texts_without({"glGetError", "glActiveTexture"}),
              testing::ElementsAre("glTexParameteri(" + s(GL_TEXTURE_2D) + ", " +
                                       s(GL_TEXTURE_MIN_FILTER) + ", " + s(GL_NEAREST) + ")",
                                   "glTexParameteri(" + s(GL_TEXTURE_2D) + ", " +
                                       s(GL_TEXTURE_MAG_FILTER) + ", " + s(GL_NEAREST) + ")"));

  texture->set_mipmap_mode(GA::Texture_mipmap_mode::linear);
  try {
    // The new mipmap mode is still pending, and generation goes by the mode applied at a bind. The
    // same call succeeds below once the texture has been bound.
    texture->generate_mipmpaps(device_);
    FAIL();
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Texture_ogl::generate_mipmpaps ERROR, mimpap mode isn't enabled!");
  }
  recorder.clear();
  texture->bind(device_, 1);
  EXPECT_EQ(recorder.calls_of("glActiveTexture").at(0).args.at(0), s(GL_TEXTURE1));
  const auto parameters = recorder.calls_of("glTexParameteri");
  ASSERT_EQ(parameters.size(), 2u);
  // The minifying filter merges sampling and mipmap mode, and here comes out as linear although
  // sampling is point. The magnifying filter has no mipmap variant and stays nearest.
  EXPECT_EQ(parameters[0].args.at(2), s(GL_LINEAR_MIPMAP_LINEAR));
  EXPECT_EQ(parameters[1].args.at(2), s(GL_NEAREST));
  EXPECT_NO_THROW(texture->generate_mipmpaps(device_));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  texture->set_wrap_mode(GA::Texture_wrap_mode::mirror);
  recorder.clear();
  texture->bind(device_, 1);
  EXPECT_EQ(recorder.count("glActiveTexture"), 0u); // the unit is already active
  EXPECT_EQ(recorder.calls_of("glTexParameteri").at(0).args.at(2), s(GL_MIRRORED_REPEAT));
}

TEST_F(Texture_test, a_texture_without_set_up_applies_nearest_at_its_first_bind)
{
  auto texture = Texture::create();
  Texture_desc linear = desc_of(4, 4);
  linear.sampling_mode = GA::Texture_sampling_mode::linear;
  // Storing a description neither creates a GL texture nor queues its linear mode: the bind sends
  // nearest and binds name 0.
  texture->set_desc(linear);
  Gl_call_recorder recorder;
  texture->bind(device_, 0);
  EXPECT_EQ(recorder.calls_of("glTexParameteri").at(0).args.at(2), s(GL_NEAREST));
  EXPECT_EQ(recorder.calls_of("glBindTexture").at(0).args.at(1), "0");
}

TEST_F(Texture_test, binding_the_texture_a_unit_holds_makes_no_gl_call)
{
  auto first = Texture::create(device_, two_by_two(), desc_of(2, 2));
  auto second = Texture::create(device_, two_by_two(), desc_of(2, 2)); // now on unit 0
  Gl_call_recorder recorder;
  // Of the five binds three reach GL: first on unit 0, first on unit 1, second on unit 1. The
  // second and the last find their texture already on the unit.
  first->bind(device_, 0);
  first->bind(device_, 0);
  first->bind(device_, 1);
  second->bind(device_, 1);
  first->bind(device_, 0);
  EXPECT_EQ(recorder.count("glBindTexture"), 3u);
  GLint bound = 0;
  // The query answers for the active unit, so it also shows that the last bind switched back to
  // unit 0 although it skipped glBindTexture.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), gl_name(first));
  // A deleted texture leaves its units empty; a new one may take its name.
  const GLuint old_name = gl_name(second);
  // Unit 1 held this texture, and GL resets the bindings of a deleted one to 0. A record that kept
  // the old name would wrongly skip the bind below if the new texture got the same name.
  second.reset();
  auto third = Texture::create(device_, two_by_two(), desc_of(2, 2));
  recorder.clear();
  third->bind(device_, 1);
  EXPECT_EQ(recorder.count("glBindTexture"), 1u)
      << "name " << old_name << " reused as " << gl_name(third);
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), gl_name(third));
  glActiveTexture(GL_TEXTURE0);
}

TEST_F(Texture_test, wrap_mode_3_is_clamped_at_creation_like_at_bind)
{
  Texture_desc odd = desc_of(2, 2);
  odd.wrap_mode = GA::Texture_wrap_mode(3);
  Gl_call_recorder recorder;
  auto texture = Texture::create(device_, two_by_two(), odd);
  EXPECT_NE(gl_name(texture), 0u);
  const auto parameters = recorder.calls_of("glTexParameteri");
  // Creation sends four parameters: the two filters, then the two wrap directions at indexes 2 and
  // 3.
  ASSERT_EQ(parameters.size(), 4u);
  EXPECT_EQ(parameters[2].args.at(2), s(GL_CLAMP_TO_EDGE));
  EXPECT_EQ(parameters[3].args.at(2), s(GL_CLAMP_TO_EDGE));
}

TEST_F(Texture_test, whole_updates_check_the_size_and_unpack_tightly)
{
  auto texture = Texture::create(device_, two_by_two(), desc_of(2, 2));
  try {
    // The image takes 2 x 2 x 4 = 16 bytes, so a single extra byte is already out of range. An
    // empty buffer is reported as a missing value instead.
    texture->update_texture_data(device_, std::vector<unsigned char>(17, 0));
    FAIL();
  } catch (const Common::Out_of_range_exception& e) {
    EXPECT_STREQ(e.message(), "input data buffer dimensions are out of range");
    EXPECT_EQ(e.component(), 8u);
  }
  EXPECT_THROW(texture->update_texture_data(nullptr, std::vector<unsigned char>(16, 0)),
               Common::Null_value_exception);
  EXPECT_THROW(texture->update_texture_data(device_, {}), Common::Null_value_exception);

  texture->bind(device_, 0);
  std::vector<unsigned char> bytes(16);
  // Updates are not flipped, unlike creation from bytes: the first two texels stay the bottom row.
  const std::uint32_t pixels[4] = {green, green, red, red}; // bottom row green, as GL counts
  std::memcpy(bytes.data(), pixels, 16);
  // Rows of 8 bytes look the same at alignment 8 and 1, so the drawn pixels couldn't reveal a
  // missing reset. Only the recorded call does.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  Gl_call_recorder recorder;
  texture->update_texture_data(device_, bytes);
  EXPECT_THAT(recorder.texts_without({"glGetError"}).at(0),
              "glPixelStorei(" + s(GL_UNPACK_ALIGNMENT) + ", 1)");
  draw(texture);
  EXPECT_EQ(quadrants(), (std::vector<Rgba>{g, g, r, r}));
}

TEST_F(Texture_test, sub_textures_are_mirrored_into_place)
{
  auto texture = Texture::create(device_, desc_of(32, 32));
  auto patch = hal_test::make_bitmap(16, 8);
  for (int x = 0; x < 16; ++x)
    *patch->getAddr32(x, 0) = red; // top row of the patch
  texture->bind(device_, 0);
  Gl_call_recorder recorder;
  EXPECT_TRUE(texture->load_sub_texture(device_, patch, 4, 2, 0, 0));
  const auto uploads = recorder.calls_of("glTexSubImage2D");
  ASSERT_EQ(uploads.size(), 1u);
  // Arguments 2 to 5 of glTexSubImage2D are x offset, y offset, width and height.
  EXPECT_EQ(std::vector<std::string>(uploads[0].args.begin() + 2, uploads[0].args.begin() + 6),
            (std::vector<std::string>{"4", "2", "16", "8"}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_FALSE(texture->load_sub_texture(device_, nullptr, 0, 0, 0, 0));
  auto mirrored = create_mirrored_bitmap(patch);
  // Index 7 * 16 = 112 is the first pixel of the last of 8 rows, where mirroring puts the red top
  // row.
  EXPECT_EQ(static_cast<const std::uint32_t*>(mirrored->getPixels())[7 * 16], red);
}

TEST_F(Texture_test, cube_maps_get_no_face_images)
{
  Texture_desc cube = desc_of(4, 4);
  cube.texture_type = Texture_desc::texture_cube;
  Gl_call_recorder recorder;
  auto texture = Texture::create(device_, cube);
  EXPECT_NE(gl_name(texture), 0u);
  // The cube texture gets a name and is bound to the cube target, but no storage is made for its
  // faces.
  EXPECT_EQ(recorder.count("glTexImage2D"), 0u);
  EXPECT_EQ(recorder.calls_of("glBindTexture").at(0).args.at(0), s(GL_TEXTURE_CUBE_MAP));
}

TEST_F(Texture_test, compressed_levels_are_counted_in_whole_blocks_and_checked)
{
  Texture_desc dxt = desc_of(6, 6);
  dxt.pixel_format = GA::dxt1;
  dxt.mip_levels = 2; // 6 x 6 needs 2 x 2 blocks, 3 x 3 needs 1 x 1: 40 bytes
  {
    Gl_call_recorder recorder;
    // A DXT1 block takes 8 bytes, so (4 + 1) x 8 = 40 are needed and 39 fall one short. This part
    // runs before the extension check, so it is tested in contexts without S3TC too.
    EXPECT_EQ(gl_name(Texture::create_compressed(device_, std::vector<unsigned char>(39, 0), dxt)),
              0u);
    EXPECT_EQ(recorder.count("glCompressedTexImage2D"), 0u);
  }
  if (!check_if_gl_extension_is_supported("GL_EXT_texture_compression_s3tc"))
    GTEST_SKIP() << "the context has no S3TC textures";
  Gl_call_recorder recorder;
  auto texture = Texture::create_compressed(device_, std::vector<unsigned char>(40, 0), dxt);
  EXPECT_NE(gl_name(texture), 0u);
  const auto levels = recorder.calls_of("glCompressedTexImage2D");
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].args.at(2), s(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
  // Argument 6 is the byte size of the level: 4 blocks of 8 bytes here, one block for the 3 x 3
  // level.
  EXPECT_EQ(levels[0].args.at(6), "32");
  EXPECT_EQ(levels[1].args.at(3), "3");
  EXPECT_EQ(levels[1].args.at(6), "8");
}
