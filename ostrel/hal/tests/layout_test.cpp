// Vertex layouts: strides and refusals, attribute types, and drawing through both attribute paths
// on llvmpipe.
#include "gl_test_support.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/gl_call_recorder.h"
#include "hal/index_buffer_ogl.h"
#include "hal/shader_program_ogl.h"
#include "hal/vertex_attributes_ogl.h"
#include "hal/vertex_buffer_ogl.h"

#include <gmock/gmock.h>

#include <cstring>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using Element = Vertex_attributes::Vertex_element;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

// Two triangles covering the whole host, as x, y pairs.
const float full_screen[] = {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1};
// The left half only.
const float left_half[] = {-1, -1, 0, -1, -1, 1, -1, 1, 0, -1, 0, 1};

// Gives the tests access to streams, attributes and the vertex array cache, which they read from
// the OpenGL class. The result is null for a layout of another class, and callers use it
// unchecked.
std::shared_ptr<Vertex_attributes_OGL> as_ogl(const std::shared_ptr<Vertex_attributes>& layout)
{
  return std::dynamic_pointer_cast<Vertex_attributes_OGL>(layout);
}

// Restores the process-wide vertex-array choice after a test forces one.
class Vao_choice {
public:
  // The comma operator runs the support test first, so the saved value is the detected one and not
  // whatever was there before detection.
  Vao_choice()
      : saved_(
            (Vertex_attributes_OGL::test_for_vao_support(), Vertex_attributes_OGL::supports_vaos()))
  {
  }
  // Runs on a failed ASSERT too, since that returns from the test body; a forced choice therefore
  // does not leak into later tests.
  ~Vao_choice() { Vertex_attributes_OGL::force_vao_support_(saved_); }

private:
  bool saved_;
};

// Fixture with a single-colour program and a layout that reads one position of two floats from
// stream 0.
class Layout_test : public Gl_test {
protected:
  void SetUp() override
  {
    Gl_test::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked here
    // before the device is used.
    if (IsSkipped())
      return;
    program_ = Shader_program::create(device_, hal_test::color_vertex_source,
                                      hal_test::color_fragment_source, "c");
    // The element reads two components at offset 0 of stream 0; the stride entry gives stream 0 a
    // step of 8 bytes, two floats.
    layout_ = Vertex_attributes::create(
        device_, {{Vertex_attributes::position, 0, 2, "a_position", 0}}, {{0, 8}});
    ASSERT_TRUE(layout_->initialize(device_, program_));
  }

  // Copies 48 bytes, six vertices of two 4-byte floats, so the pointer must lead to at least
  // twelve floats.
  std::shared_ptr<Vertex_buffer> buffer_of(const float* vertices)
  {
    auto buffer = Vertex_buffer::create(device_, 48, Vertex_buffer::static_data);
    EXPECT_TRUE(buffer->set_data(device_, vertices, 0, 48, false, false));
    return buffer;
  }

  // Draws six vertices of `buffer` at stream 0 in `rgba` (0..1).
  void draw(const std::shared_ptr<Vertex_buffer>& buffer, std::array<float, 4> rgba,
            const std::function<void()>& before_enable = {})
  {
    // Must come before the uniform is set, because glUniform calls act on the program in use.
    program_->activate(device_);
    program_->set_uniform4f(
        device_, GA::fragment_shader,
        program_->get_uniform_parameter_location(GA::fragment_shader, "u_color"), rgba[0], rgba[1],
        rgba[2], rgba[3]);
    // Registers the buffer for stream 0 with the device, where enable_attributes looks for it.
    buffer->bind(device_, 8, 0);
    // The hook runs after the stream is bound and before the attributes are enabled, the point at
    // which a test can disturb the GL bindings or add an index buffer.
    if (before_enable)
      before_enable();
    layout_->enable_attributes(device_, nullptr);
    int first = 0, count = 6;
    // One range of six vertices, starting at the first.
    device_->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
    layout_->disable_attributes(device_);
  }

  std::shared_ptr<Shader_program> program_;
  std::shared_ptr<Vertex_attributes> layout_;
};

} // namespace

// The elements come with stream 1 first, while the strides start with stream 0. The layout must
// sort by stream and look strides up by stream number: the position gets 16 and the texture
// coordinate 8, not the other way round.
TEST_F(Gl_test, layout_strides_follow_the_streams_of_the_elements)
{
  const std::vector<Element> elements = {{Vertex_attributes::texture_coordinate_0, 1, 2, "a_uv", 0},
                                         {Vertex_attributes::position, 0, 2, "a_position", 4}};
  auto layout = as_ogl(Vertex_attributes::create(device_, elements, {{0, 16}, {1, 8}}));
  EXPECT_EQ(layout->streams(), (std::vector<std::uint8_t>{0, 1}));
  ASSERT_EQ(layout->attributes().size(), 2u);
  EXPECT_EQ(layout->attributes().at(0).at(0).stride, 16);
  EXPECT_EQ(layout->attributes().at(0).at(0).offset, 4);
  EXPECT_EQ(layout->attributes().at(1).at(0).stride, 8);
  EXPECT_EQ(layout->attributes().at(1).at(0).name, "a_uv");
}

// Two kinds of refusal: strides that contradict the elements throw, while an unknown usage or an
// empty list returns false.
TEST_F(Gl_test, layout_refusals)
{
  const std::vector<Element> two_streams = {{Vertex_attributes::position, 0, 2, "a", 0},
                                            {Vertex_attributes::color, 1, 4, "b", 0}};
  struct Case {
    std::vector<Element> elements;
    Vertex_attributes::Strides strides;
    const char* message; // null: refused with false
  };
  // The last case has no strides at all for two streams and still returns false, so the check for
  // empty input has to come before the comparison of counts, which would throw.
  const Case cases[] = {
      {two_streams,
       {{0, 16}},
       "Vertex_attributes_OGL::set_vertex_elements ERROR, number of elemnt streams does not mathc "
       "the number of "
       "strides!"},
      {two_streams,
       {{0, 16}, {2, 8}},
       "Vertex_attributes_OGL::set_vertex_elements ERROR, mismatched stream IDs between elements "
       "and strides!"},
      {{{7, 0, 2, "a", 0}}, {{0, 8}}, nullptr},
      {{}, {{0, 8}}, nullptr},
      {two_streams, {}, nullptr},
  };
  for (const auto& c : cases) {
    // A new layout per case, so nothing accepted or refused earlier can influence the result.
    auto layout = Vertex_attributes_OGL();
    if (c.message) {
      try {
        layout.set_vertex_elements(device_, c.elements, c.strides);
        // Reached only when nothing was thrown; the text tells which case it was.
        ADD_FAILURE() << c.message;
      } catch (const Common::Invalid_argument_exception& e) {
        // Compares the whole text, so a reworded message has to be changed here as well.
        EXPECT_STREQ(e.message(), c.message);
        EXPECT_EQ(e.component(), 8u);
      }
    } else {
      EXPECT_FALSE(layout.set_vertex_elements(device_, c.elements, c.strides));
    }
  }
}

// A false result has two meanings. Without a program the layout stays uninitialised; with an
// attribute that the program lacks it is initialised all the same, and that attribute gets
// location -1.
TEST_F(Layout_test, initialize_needs_a_linked_program_and_reports_missing_attributes)
{
  auto layout = Vertex_attributes::create(device_,
                                          {{Vertex_attributes::position, 0, 2, "a_position", 0},
                                           {Vertex_attributes::color, 0, 4, "a_missing", 8}},
                                          {{0, 12}});
  EXPECT_FALSE(layout->initialize(device_, nullptr));
  EXPECT_FALSE(as_ogl(layout)->initialised());
  EXPECT_FALSE(layout->initialize(device_, program_)); // a_missing is not in the program
  EXPECT_TRUE(as_ogl(layout)->initialised());
  // Stream 0, second element: attributes are grouped by stream and keep their order within it.
  EXPECT_EQ(as_ogl(layout)->attributes().at(0).at(1).location, -1);
}

// The fixture creates its layout but binds no buffer, so the device has nothing at stream 0 when
// the attributes are enabled.
TEST_F(Layout_test, enabling_without_bound_buffers_throws)
{
  EXPECT_THROW(
      try {
        layout_->enable_attributes(device_, nullptr);
      } catch (const Common::Invalid_argument_exception& e) {
        EXPECT_STREQ(
            e.message(),
            "Vertex_attributes_OGL::set_vertex_elements ERROR, there are no bound vertex buffers!");
        // Thrown again so that EXPECT_THROW still sees the exception after its message was
        // checked.
        throw;
      },
      Common::Invalid_argument_exception);
}

// Checks the arguments given to GL and then the pixel they lead to. Bytes 255, 51, 0 must reach
// the shader as 1, 0.2, 0; unnormalised, 51 would arrive as 51.0 and be clamped to full intensity.
TEST_F(Layout_test, byte_colours_are_normalised_unsigned_bytes)
{
  // Declared before the choice is forced, so it holds the detected value.
  Vao_choice restore;
  // Takes the path without vertex arrays, where enable_attributes issues the pointer calls
  // directly.
  Vertex_attributes_OGL::force_vao_support_(false);
  auto program = Shader_program::create(device_, R"(
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() { v_color = a_color; gl_Position = vec4(a_position, 0.0, 1.0); })",
                                        R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; })",
                                        "bytes");
  auto layout = Vertex_attributes::create(device_,
                                          {{Vertex_attributes::position, 0, 2, "a_position", 0},
                                           {Vertex_attributes::color, 0, 4, "a_color", 8}},
                                          {{0, 12}});
  ASSERT_TRUE(layout->initialize(device_, program));
  // 12 bytes without padding: two floats, then the colour at offset 8. The layout's stride and
  // offset above depend on this.
  struct Vertex {
    float x, y;
    unsigned char rgba[4];
  };
  std::vector<Vertex> vertices;
  for (int i = 0; i < 6; ++i)
    vertices.push_back({full_screen[2 * i], full_screen[2 * i + 1], {255, 51, 0, 255}});
  // 72 bytes are six vertices of 12.
  auto buffer = Vertex_buffer::create(device_, 72, Vertex_buffer::static_data);
  ASSERT_TRUE(buffer->set_data(device_, vertices.data(), 0, 72, false, false));
  program->activate(device_);
  buffer->bind(device_, 12, 0);
  // Started only now, so that it records the calls of this draw and none from the set-up.
  Gl_call_recorder recorder;
  layout->enable_attributes(device_, nullptr);
  int first = 0, count = 6;
  device_->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
  layout->disable_attributes(device_);
  const auto pointers = recorder.calls_of("glVertexAttribPointer");
  ASSERT_EQ(pointers.size(), 2u);
  // The arguments count from 0: index, size, type, normalised, stride, offset. Entry 1 of the
  // calls is the colour, the second element of the layout.
  EXPECT_EQ(pointers[1].args[1], "4");
  EXPECT_EQ(pointers[1].args[2], std::to_string(GL_UNSIGNED_BYTE));
  EXPECT_EQ(pointers[1].args[3], "1");
  EXPECT_EQ(pointers[1].args[5], "8");
  EXPECT_EQ(hal_test::read_pixel(8, 8), (Rgba{255, 51, 0, 255}));
}

// glVertexAttribPointer takes its data from whatever GL_ARRAY_BUFFER is bound at the call. With
// one stream it is tempting to rely on the earlier bind, so this test moves that binding between
// bind and enable.
TEST_F(Layout_test, single_stream_draws_from_its_own_buffer_after_another_was_written)
{
  Vao_choice restore;
  Vertex_attributes_OGL::force_vao_support_(false);
  auto left = buffer_of(left_half);
  auto whole = buffer_of(full_screen);
  device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
  // The stream keeps `left`, but writing `whole` moves GL_ARRAY_BUFFER to it.
  draw(left, {1, 0, 0, 1}, [&] { whole->set_data(device_, full_screen, 0, 48, false, false); });
  EXPECT_EQ(hal_test::read_pixel(2, 8), (Rgba{255, 0, 0, 255}));
  // Had the pointer picked up the full-screen buffer, this pixel in the right half would be red.
  EXPECT_EQ(hal_test::read_pixel(13, 8), (Rgba{0, 0, 0, 0}));
}

// Counts the vertex arrays generated: a repeated draw reuses one, while an added index buffer or a
// recreated vertex buffer needs a new one.
TEST_F(Layout_test, vertex_arrays_are_cached_per_buffer_combination)
{
  Vertex_attributes_OGL::test_for_vao_support();
  ASSERT_TRUE(Vertex_attributes_OGL::supports_vaos())
      << "the context lists GL_OES_vertex_array_object";
  auto layout = as_ogl(layout_);
  auto left = buffer_of(left_half);
  // Installed before the first draw, because the counts below are totals from here on.
  Gl_call_recorder recorder;
  device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
  draw(left, {0, 1, 0, 1});
  draw(left, {0, 1, 0, 1});
  // Two identical draws, one vertex array: the second came from the cache.
  EXPECT_EQ(recorder.count("glGenVertexArraysOES"), 1u);
  EXPECT_EQ(hal_test::read_pixel(2, 8), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(hal_test::read_pixel(13, 8), (Rgba{0, 0, 0, 0}));

  auto indices =
      Index_buffer::create(device_, 6, Index_buffer::index_16, Index_buffer::static_data);
  // The element buffer binding is part of a vertex array's state, so the same vertices with an
  // index buffer form another combination.
  draw(left, {0, 1, 0, 1}, [&] { indices->bind(device_); });
  EXPECT_EQ(recorder.count("glGenVertexArraysOES"), 2u);

  // A buffer made again under the same identifier has a new GL name: the
  // vertex array of the deleted name must not serve it.
  device_->unbind_objects();
  left->initialize(device_, 48, Vertex_buffer::static_data);
  ASSERT_TRUE(left->set_data(device_, full_screen, 0, 48, false, false));
  device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
  draw(left, {0, 0, 1, 1});
  EXPECT_EQ(recorder.count("glGenVertexArraysOES"), 3u);
  // The new contents cover the whole host. A vertex array still tied to the old name would not
  // light the right half in blue.
  EXPECT_EQ(hal_test::read_pixel(13, 8), (Rgba{0, 0, 255, 255}));
  // The entry for the old name is still counted; reset_state is what deletes all three.
  EXPECT_EQ(layout->cached_vertex_arrays(), 3u);
  layout->reset_state(device_);
  EXPECT_EQ(recorder.count("glDeleteVertexArraysOES"), 3u);
  EXPECT_EQ(layout->cached_vertex_arrays(), 0u);
}

// Alternates two layouts and two index buffers over shared vertices. Binding an element buffer
// while a vertex array is bound rewrites that vertex array, so a careless bind for one layout
// would change what the other draws later.
TEST_F(Layout_test, index_buffer_binds_between_draws_leave_cached_vertex_arrays_alone)
{
  Vertex_attributes_OGL::test_for_vao_support();
  if (!Vertex_attributes_OGL::supports_vaos())
    GTEST_SKIP() << "no vertex arrays";
  // Left half as vertices 0-3, right half as 4-7; one index buffer each.
  const float halves[] = {-1, -1, 0, -1, -1, 1, 0, 1, 0, -1, 1, -1, 0, 1, 1, 1};
  auto vertices = Vertex_buffer::create(device_, sizeof halves, Vertex_buffer::static_data);
  ASSERT_TRUE(vertices->set_data(device_, halves, 0, sizeof halves, false, false));
  // Two triangles per half: for the left 0, 1, 2 and 2, 1, 3, for the right the same plus 4.
  const std::uint16_t left[] = {0, 1, 2, 2, 1, 3}, right[] = {4, 5, 6, 6, 5, 7};
  // The size here counts indices, 6, whereas set_data below takes bytes, 12.
  auto left_indices =
      Index_buffer::create(device_, 6, Index_buffer::index_16, Index_buffer::static_data);
  auto right_indices =
      Index_buffer::create(device_, 6, Index_buffer::index_16, Index_buffer::static_data);
  ASSERT_TRUE(left_indices->set_data(device_, left, 0, sizeof left, false, false));
  ASSERT_TRUE(right_indices->set_data(device_, right, 0, sizeof right, false, false));
  // Equal to the fixture's layout but a separate object with a vertex array of its own.
  auto other_layout = Vertex_attributes::create(
      device_, {{Vertex_attributes::position, 0, 2, "a_position", 0}}, {{0, 8}});
  ASSERT_TRUE(other_layout->initialize(device_, program_));
  // Hides the fixture's draw. Both buffers are bound before the attributes are enabled, since the
  // vertex array is chosen by what is bound at that moment.
  auto draw = [&](Vertex_attributes& layout, const std::shared_ptr<Index_buffer>& indices) {
    device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
    program_->activate(device_);
    program_->set_uniform4f(
        device_, GA::fragment_shader,
        program_->get_uniform_parameter_location(GA::fragment_shader, "u_color"), 1, 1, 0, 1);
    vertices->bind(device_, 8, 0);
    indices->bind(device_);
    layout.enable_attributes(device_, nullptr);
    device_->draw_elements(GA::triangle_list, GA::uint16, nullptr, 0, 8, 0, 6);
    layout.disable_attributes(device_);
  };
  const Rgba lit{255, 255, 0, 255}, dark{0, 0, 0, 0};
  draw(*layout_, left_indices);
  EXPECT_EQ(hal_test::read_pixel(2, 8), lit);
  // Each layout's vertex array stays bound after its draw; the next index
  // buffer bind must not become that vertex array's element buffer.
  draw(*other_layout, right_indices);
  EXPECT_EQ(hal_test::read_pixel(13, 8), lit);
  // From here both vertex arrays come from earlier draws. If the bind of the right indices had
  // gone into the first layout's array, this draw would light the right half; hence both halves
  // are read.
  draw(*layout_, left_indices);
  EXPECT_EQ(hal_test::read_pixel(2, 8), lit);
  EXPECT_EQ(hal_test::read_pixel(13, 8), dark);
  draw(*other_layout, right_indices);
  EXPECT_EQ(hal_test::read_pixel(2, 8), dark);
  EXPECT_EQ(hal_test::read_pixel(13, 8), lit);
  device_->unbind_objects();
  // Starts at -1, so a query that writes nothing fails the test instead of passing as 0.
  GLint bound = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
  EXPECT_EQ(bound, 0);
}

// Fills the buffer through lock and unlock instead of set_data.
TEST_F(Layout_test, vertices_written_through_a_mapping_are_drawn)
{
  auto buffer = Vertex_buffer::create(device_, 48, Vertex_buffer::dynamic_write_only);
  void* data = nullptr;
  ASSERT_TRUE(buffer->lock(device_, &data, 0, 48, true, true));
  std::memcpy(data, full_screen, 48);
  // The mapping has to end before the draw: GL does not draw from a buffer that is still mapped.
  ASSERT_TRUE(buffer->unlock(device_));
  device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
  draw(buffer, {0, 1, 1, 1});
  // Opposite corners, one in each triangle, so both the first and the last three vertices must
  // have arrived.
  EXPECT_EQ(hal_test::read_pixel(0, 0), (Rgba{0, 255, 255, 255}));
  EXPECT_EQ(hal_test::read_pixel(15, 15), (Rgba{0, 255, 255, 255}));
}
