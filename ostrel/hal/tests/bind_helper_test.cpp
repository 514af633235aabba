// Bind helper: objects bound by identifier, records released at the end of a frame.
#include "gl_test_support.h"

#include "hal/bind_helper.h"
#include "hal/frame_buffer_ogl.h"
#include "hal/gl_call_recorder.h"
#include "hal/index_buffer_ogl.h"
#include "hal/shader_program.h"
#include "hal/vertex_buffer_ogl.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
using hal_test::Gl_test;

namespace {

// Counts the binds that the helper lets through to the buffer, then forwards them so that stream
// and GL state change as usual.
class Counting_vertex_buffer : public Vertex_buffer_OGL {
public:
  void bind_(const std::shared_ptr<Device>& device, int stride, unsigned stream) override
  {
    ++binds;
    Vertex_buffer_OGL::bind_(device, stride, stream);
  }
  int binds = 0;
};

// Notes the size of each bind that gets through and makes no GL calls of its own, so the test sees
// just the helper's decisions. un_bind only tells the helper to forget the buffer.
class Counting_frame_buffer : public Frame_buffer_OGL {
public:
  Counting_frame_buffer() : Frame_buffer_OGL(render_to_texture, native, without_depth_stencil) {}
  bool un_bind(const std::shared_ptr<Device>& device) override
  {
    device->get_bind_helper()->un_bind_frame_buffer(shared_from_this());
    return true;
  }
  bool bind_(const std::shared_ptr<Device>&, unsigned width, unsigned height) override
  {
    sizes.push_back({width, height});
    return false; // the helper records it all the same
  }
  std::vector<std::pair<unsigned, unsigned>> sizes;
};

std::shared_ptr<Counting_vertex_buffer> counting_buffer(const std::shared_ptr<Device>& device)
{
  auto buffer = std::make_shared<Counting_vertex_buffer>();
  buffer->initialize(device, 64, Vertex_buffer::dynamic_write_only);
  return buffer;
}

// Starts at -1 so that a query which writes nothing cannot pass for binding 0.
GLint gl_integer(GLenum name)
{
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

} // namespace

TEST_F(Gl_test, bind_helper_activates_programs_by_identifier)
{
  auto a = Shader_program::create(device_, hal_test::color_vertex_source,
                                  hal_test::color_fragment_source, "a");
  auto b = Shader_program::create(device_, hal_test::color_vertex_source,
                                  hal_test::color_fragment_source, "b");
  auto& helper = device_->get_bind_helper();
  Gl_call_recorder recorder;
  a->activate(device_);
  a->activate(device_);
  // The second activation finds a already recorded and makes no GL call.
  EXPECT_EQ(recorder.count("glUseProgram"), 1u);
  b->activate(device_);
  a->activate(device_);
  // Two real switches, to b and back to a, add two calls to the first one.
  EXPECT_EQ(recorder.count("glUseProgram"), 3u);
  EXPECT_EQ(helper->shader_program(), a);

  helper->un_bind_shader(b); // any program clears the record
  EXPECT_EQ(helper->shader_program(), nullptr);
  a->activate(device_);
  // The record was cleared, so a is sent to GL again although it was the last program activated.
  EXPECT_EQ(recorder.count("glUseProgram"), 4u);

  // Null is ignored both ways: neither call disturbs the record of a.
  helper->bind_shader(nullptr);
  helper->un_bind_shader(nullptr);
  EXPECT_EQ(helper->shader_program(), a);
}

// The record is kept per slot: one buffer at streams 0 and 1 takes two binds, while a repeat at
// stream 0 takes none. A null buffer leaves the slot as it is.
TEST_F(Gl_test, bind_helper_fills_stream_slots_once_per_buffer)
{
  auto buffer = counting_buffer(device_);
  auto& helper = device_->get_bind_helper();
  buffer->bind(device_, 16, 0);
  buffer->bind(device_, 16, 1);
  EXPECT_EQ(buffer->binds, 2);
  buffer->bind(device_, 16, 0);
  EXPECT_EQ(buffer->binds, 2);
  helper->bind_vertex_buffer(nullptr, 16, 0);
  EXPECT_EQ(helper->stream_table().at(0), buffer);
}

// Checks the helper's records and GL's own state separately, as a cleared record with the object
// still bound in GL would make later binds go wrong.
TEST_F(Gl_test, unbind_objects_releases_program_index_buffer_and_every_stream)
{
  auto program = Shader_program::create(device_, hal_test::color_vertex_source,
                                        hal_test::color_fragment_source, "p");
  auto first = counting_buffer(device_);
  auto second = counting_buffer(device_);
  auto indices =
      Index_buffer::create(device_, 6, Index_buffer::index_16, Index_buffer::static_data);
  auto& helper = device_->get_bind_helper();
  program->activate(device_);
  indices->bind(device_);
  first->bind(device_, 8, 0);
  second->bind(device_, 8, 1);
  first->bind(device_, 8, 2); // one buffer at two slots
  ASSERT_EQ(helper->stream_table().size(), 3u);

  device_->unbind_objects();
  EXPECT_TRUE(helper->stream_table().empty());
  EXPECT_EQ(helper->shader_program(), nullptr);
  EXPECT_EQ(helper->index_buffer(), nullptr);
  EXPECT_EQ(helper->named_vertex_buffer(), nullptr);
  EXPECT_EQ(gl_integer(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  // The buffer sat at slots 0 and 2 but remembers a single stream; that too must be back at -1.
  EXPECT_EQ(first->stream(), -1);
}

// The helper goes by the buffer's identity, not its size: the bind at 128 by 128 is dropped while
// the buffer is recorded. Only after un_bind does the same call reach bind_, giving the second
// entry.
TEST_F(Gl_test, bound_frame_buffer_is_not_rebound_for_a_new_size)
{
  auto frame_buffer = std::make_shared<Counting_frame_buffer>();
  auto& helper = device_->get_bind_helper();
  frame_buffer->bind(device_, 64, 32);
  frame_buffer->bind(device_, 128, 128);
  EXPECT_EQ(frame_buffer->sizes, (std::vector<std::pair<unsigned, unsigned>>{{64, 32}}));
  EXPECT_EQ(helper->frame_buffer(), frame_buffer);
  // Frame buffers are the exception to the release at the end of a frame.
  device_->unbind_objects(); // leaves the frame buffer bound
  EXPECT_EQ(helper->frame_buffer(), frame_buffer);
  frame_buffer->un_bind(device_);
  frame_buffer->bind(device_, 128, 128);
  EXPECT_EQ(frame_buffer->sizes.size(), 2u);
  frame_buffer->un_bind(device_);
}
