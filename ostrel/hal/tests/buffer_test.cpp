// Vertex and index buffers: orphaning, capacity, GL failures, locking and the helper's record of
// direct binds.
#include "gl_test_support.h"

#include "hal/bind_helper.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/index_buffer_ogl.h"
#include "hal/uniform_buffer.h"
#include "hal/vertex_buffer_ogl.h"

#include <gmock/gmock.h>

#include <cstring>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
using hal_test::Gl_test;

namespace {

// The -1 start keeps a query that writes nothing from looking like binding 0.
GLint gl_integer(GLenum name)
{
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

// The unchecked cast relies on create handing out OpenGL ES buffers here.
GLuint gl_name(const std::shared_ptr<Vertex_buffer>& buffer)
{
  return static_cast<Vertex_buffer_OGL&>(*buffer).buffer_gl();
}

} // namespace

// The steps share one buffer and run in order, each starting from the extent the one before left
// behind.
TEST_F(Gl_test, vertex_set_data_orphans_a_write_that_covers_all_written_so_far)
{
  auto buffer = Vertex_buffer::create(device_, 64, Vertex_buffer::dynamic_write_only);
  const std::vector<unsigned char> bytes(64, 7);
  struct Step {
    int offset, size;
    bool discard;
    std::size_t orphans; // glBufferData calls
    int extent_after;
  };
  // The last step ends at 16 + 8 = 24, below the extent of 48, so the extent stays: it only grows,
  // even when discard replaces the storage.
  const Step steps[] = {
      {0, 32, false, 1, 32},  // first write covers the empty extent
      {32, 16, false, 0, 48}, // not from 0
      {0, 16, false, 0, 48},  // from 0 but shorter than the extent
      {0, 48, false, 1, 48},  // exactly the extent
      {16, 8, true, 1, 48},   // discard asks for it
  };
  for (const auto& step : steps) {
    // A new recorder for each step starts the counts at zero. The upload itself is one
    // glBufferSubData whether or not the storage was replaced.
    Gl_call_recorder recorder;
    EXPECT_TRUE(
        buffer->set_data(device_, bytes.data(), step.offset, step.size, step.discard, false));
    EXPECT_EQ(recorder.count("glBufferData"), step.orphans) << step.offset << "+" << step.size;
    EXPECT_EQ(recorder.count("glBufferSubData"), 1u);
    EXPECT_EQ(buffer->written_extent(), step.extent_after);
  }
}

// Refusals come before the buffer is even bound, hence the empty call list.
TEST_F(Gl_test, writes_past_the_capacity_are_refused_before_gl_sees_them)
{
  auto vertices = Vertex_buffer::create(device_, 64, Vertex_buffer::dynamic_write_only);
  auto indices =
      Index_buffer::create(device_, 8, Index_buffer::index_16, Index_buffer::dynamic_write_only);
  const std::vector<unsigned char> bytes(128, 1);
  Gl_call_recorder recorder;
  // The three cases are one byte too many, a start within the 64 bytes whose end at 60 + 8 = 68 is
  // not, and a negative offset whose end at 4 would fit.
  EXPECT_FALSE(vertices->set_data(device_, bytes.data(), 0, 65, false, false));
  EXPECT_FALSE(vertices->set_data(device_, bytes.data(), 60, 8, false, false));
  EXPECT_FALSE(vertices->set_data(device_, bytes.data(), -4, 8, false, false));
  // Index capacity is given in indices but checked in bytes: 8 indices of 2 bytes make 16, so 17
  // is refused.
  EXPECT_FALSE(indices->set_data(device_, bytes.data(), 0, 17, false, false));
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(vertices->written_extent(), 0);
  EXPECT_TRUE(indices->set_data(device_, bytes.data(), 8, 8, false, false));
  // The extent is the end of the furthest write, 8 + 8 = 16, although the first 8 bytes were never
  // written. Ending exactly at the capacity is allowed.
  EXPECT_EQ(indices->written_extent(), 16);
}

// create still returns an object when its initialisation fails; the GL name 0 marks it as having
// no storage, and later calls must refuse it.
TEST_F(Gl_test, a_failed_gl_step_leaves_a_buffer_without_storage)
{
  // GL refuses a negative size; the error must reach initialize.
  auto broken = Vertex_buffer::create(device_, -1, Vertex_buffer::static_data);
  EXPECT_EQ(gl_name(broken), 0u);
  void* data = nullptr;
  EXPECT_FALSE(broken->lock(device_, &data, 0, 0, false, true));
  // Even an empty write fails, because the missing name is checked before the range.
  EXPECT_FALSE(broken->set_data(device_, &data, 0, 0, false, false));
  auto broken_indices =
      Index_buffer::create(device_, -3, Index_buffer::index_16, Index_buffer::static_data);
  EXPECT_EQ(static_cast<Index_buffer_ogl&>(*broken_indices).buffer_gl(), 0u);
  // Dropping the storage has to clear both GL's binding and the helper's record.
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(device_->get_bind_helper()->named_vertex_buffer(), nullptr);
}

// If the record still named a after b was bound directly, the helper would skip the bind and a's
// data would land in b. Asking GL which buffer is bound shows that the write went to a.
TEST_F(Gl_test, direct_binds_keep_the_helper_record_true)
{
  auto a = Vertex_buffer::create(device_, 64, Vertex_buffer::dynamic_write_only);
  const std::vector<unsigned char> bytes(64, 3);
  ASSERT_TRUE(a->set_data(device_, bytes.data(), 0, 64, false, false));
  // Making b binds it directly; a's next write must go to a, not to b.
  auto b = Vertex_buffer::create(device_, 64, Vertex_buffer::dynamic_write_only);
  ASSERT_TRUE(a->set_data(device_, bytes.data(), 0, 16, false, false));
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(gl_name(a)));
  // Deleting b unbinds GL_ARRAY_BUFFER; the record follows.
  ASSERT_TRUE(b->set_data(device_, bytes.data(), 0, 16, false, false));
  // Initialising again deletes b's first GL name and binds a new one, so the record has to follow
  // two changes before b goes away.
  b->initialize(device_, 32, Vertex_buffer::static_data);
  b.reset();
  ASSERT_TRUE(a->set_data(device_, bytes.data(), 0, 16, false, false));
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(gl_name(a)));
}

// Covers a whole lock cycle: locking twice, writing while mapped and unlocking twice. The second
// lock and the second unlock both report success without doing anything.
TEST_F(Gl_test, lock_maps_once_and_refuses_writes_until_unlocked)
{
  auto buffer = Vertex_buffer::create(device_, 32, Vertex_buffer::dynamic_write_only);
  void* data = nullptr;
  ASSERT_TRUE(buffer->lock(device_, &data, 8, 0, true, true));
  ASSERT_NE(data, nullptr);
  // The mapping starts at offset 8, which leaves 32 - 8 = 24 bytes to fill.
  std::memset(data, 0, 24);
  void* again = reinterpret_cast<void*>(0x1);
  // The odd address is a marker and is never read through. It shows that a repeated lock returns
  // true without handing out the mapping again, so the caller must keep the first pointer.
  EXPECT_TRUE(buffer->lock(device_, &again, 0, 0, false, true));
  EXPECT_EQ(again, reinterpret_cast<void*>(0x1)); // untouched
  EXPECT_FALSE(buffer->set_data(device_, data, 0, 4, false, false));
  EXPECT_TRUE(buffer->unlock(device_));
  EXPECT_FALSE(buffer->locked());
  EXPECT_TRUE(buffer->unlock(device_));

  // Destroying a locked buffer unmaps before deleting.
  ASSERT_TRUE(buffer->lock(device_, &data, 0, 0, false, true));
  buffer->unbind(device_); // the helper holds bound buffers alive
  Gl_call_recorder recorder;
  buffer.reset();
  // The unbind above left GL_ARRAY_BUFFER at 0, and glUnmapBufferOES acts on the bound buffer, so
  // release has to bind this one first.
  EXPECT_THAT(recorder.names(),
              testing::ElementsAre("glBindBuffer", "glUnmapBufferOES", "glDeleteBuffers"));
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
}

// A lock marks all storage as written. The 16 byte write from 0 is then shorter than the extent,
// 64 bytes for vertices and 16 * 2 = 32 for indices, and so must not allocate anew. Both kinds run
// through the same steps.
TEST_F(Gl_test, a_write_from_0_after_a_mapping_keeps_what_the_mapping_wrote)
{
  // Fresh storage is filled through a mapping, then a short write from 0
  // patches its start: orphaning there would lose the mapped bytes.
  auto vertices = Vertex_buffer::create(device_, 64, Vertex_buffer::dynamic_write_only);
  auto indices =
      Index_buffer::create(device_, 16, Index_buffer::index_16, Index_buffer::dynamic_write_only);
  const std::vector<unsigned char> bytes(16, 3);
  for (bool vertex : {true, false}) {
    void* data = nullptr;
    ASSERT_TRUE(vertex ? vertices->lock(device_, &data, 0, 0, false, true)
                       : indices->lock(device_, &data, 0, 0, false, true));
    std::memset(data, 9, vertex ? 64 : 32);
    ASSERT_TRUE(vertex ? vertices->unlock(device_) : indices->unlock(device_));
    EXPECT_EQ(vertex ? vertices->written_extent() : indices->written_extent(), vertex ? 64 : 32);
    Gl_call_recorder recorder;
    EXPECT_TRUE(vertex ? vertices->set_data(device_, bytes.data(), 0, 16, false, false)
                       : indices->set_data(device_, bytes.data(), 0, 16, false, false));
    EXPECT_EQ(recorder.count("glBufferData"), 0u) << (vertex ? "vertices" : "indices");
  }
}

// The buffers are made with the full table, then a copy without the two mapping functions takes
// its place.
TEST_F(Gl_test, without_the_mapbuffer_extension_lock_fails)
{
  auto vertices = Vertex_buffer::create(device_, 32, Vertex_buffer::dynamic_write_only);
  auto indices =
      Index_buffer::create(device_, 4, Index_buffer::index_16, Index_buffer::dynamic_write_only);
  Gl_dispatch without_mapping = native_gl();
  without_mapping.glMapBufferOES = nullptr;
  without_mapping.glUnmapBufferOES = nullptr;
  set_gl_dispatch(&without_mapping);
  void* data = nullptr;
  // EXPECT rather than ASSERT lets a failed check run on to the line that restores the table; the
  // replacement is a local and must not stay installed.
  EXPECT_FALSE(vertices->lock(device_, &data, 0, 0, false, true));
  EXPECT_FALSE(indices->lock(device_, &data, 0, 0, false, true));
  EXPECT_FALSE(vertices->locked());
  set_gl_dispatch(nullptr);
}

// Pins down the places where the two kinds part, so that merging their code does not level them by
// accident.
TEST_F(Gl_test, index_buffers_differ_from_vertex_buffers_where_meant_to)
{
  auto empty = Index_buffer::create(device_, 0, Index_buffer::index_32, Index_buffer::static_data);
  {
    Gl_call_recorder recorder;
    // With no capacity and nothing to write, null data is accepted and GL is left alone.
    EXPECT_TRUE(empty->set_data(device_, nullptr, 0, 0, false, false));
    EXPECT_TRUE(recorder.calls().empty());
  }
  auto indices =
      Index_buffer::create(device_, 8, Index_buffer::index_32, Index_buffer::static_data);
  const std::vector<std::uint32_t> values(8, 1);
  ASSERT_TRUE(indices->set_data(device_, values.data(), 0, 32, false, false));
  EXPECT_EQ(indices->written_extent(), 32);
  ASSERT_TRUE(indices->resize(device_, 16));
  // Resizing forgets what was written, so the next write from 0 replaces the storage whatever its
  // length.
  EXPECT_EQ(indices->written_extent(), 0); // the vertex resize keeps it

  void* data = nullptr;
  ASSERT_TRUE(indices->lock(device_, &data, 0, 0, false, true));
  // Initialising a locked index buffer gives up the mapping and succeeds; a locked vertex buffer
  // refuses and has to be unlocked first.
  EXPECT_TRUE(indices->initialize(device_, 4, Index_buffer::index_16, Index_buffer::static_data));
  EXPECT_FALSE(indices->locked());
  auto vertices = Vertex_buffer::create(device_, 16, Vertex_buffer::static_data);
  ASSERT_TRUE(vertices->lock(device_, &data, 0, 0, false, true));
  EXPECT_FALSE(vertices->initialize(device_, 8, Vertex_buffer::static_data));
  EXPECT_TRUE(vertices->unlock(device_));
}

TEST_F(Gl_test, buffer_identity_and_small_helpers)
{
  auto a = Vertex_buffer::create(device_, 4, Vertex_buffer::static_data);
  auto b = Vertex_buffer::create(device_, 4, Vertex_buffer::static_data);
  // Identifiers count up by one; this holds because no other vertex buffer is made between the
  // two.
  EXPECT_EQ(b->id(), a->id() + 1);
  std::ostringstream out;
  b->print(out);
  EXPECT_EQ(out.str(), "Vertex_buffer " + std::to_string(b->id()) + "\n");
  EXPECT_EQ(sizeof_index(Index_buffer::index_16), 2);
  // A value other than index_16, here 7, counts as 4 bytes.
  EXPECT_EQ(sizeof_index(Index_buffer::Index_type(7)), 4);
  // No uniform buffer is made here: create gives null, which callers have to expect.
  EXPECT_EQ(Uniform_buffer::create(device_, "u", 64, Uniform_buffer::dynamic_data), nullptr);
  EXPECT_EQ(gl_buffer_usage(0), 0u);
  EXPECT_EQ(gl_buffer_usage(6), unsigned(GL_STREAM_DRAW));

  // unbind of a buffer never put at a stream touches no slot.
  a->bind(device_, 4, 0);
  b->unbind(device_);
  EXPECT_EQ(device_->get_bind_helper()->stream_table().size(), 1u);
  // The array buffer binding is cleared although a, not b, was bound last; only the stream slot
  // depends on which buffer is passed.
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
}
