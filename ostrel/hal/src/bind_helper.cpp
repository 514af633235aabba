// Binding decisions by identifier. Records are replaced even when the
// object's own binding reports failure: the helper never looks at results.
#include "hal/bind_helper.h"

#include "hal/device.h"
#include "hal/frame_buffer.h"
#include "hal/gl_dispatch.h"
#include "hal/index_buffer.h"
#include "hal/shader_program.h"
#include "hal/vertex_buffer.h"

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Drops the old record before the new binding is made: the last owner of
// the old object may be this record, and its destructor may touch the very
// GL binding point the new object is about to take.
template <typename Object>
void release_record(std::shared_ptr<Object>& record, std::int32_t& id)
{
  auto previous = std::move(record);
  record.reset();
  id = -1;
  previous.reset();
}

} // namespace

std::shared_ptr<Bind_helper> Bind_helper::create(const std::shared_ptr<Device>& device)
{
  return std::make_shared<Bind_helper>(Private_key{}, device);
}

Bind_helper::Bind_helper(Private_key, const std::shared_ptr<Device>& device) : device_ref_(device)
{
}

void Bind_helper::bind_shader(const std::shared_ptr<Shader_program>& program)
{
  if (!program || program->id() == shader_program_id_)
    return;
  release_record(shader_program_, shader_program_id_);
  program->activate_(device_());
  shader_program_ = program;
  shader_program_id_ = program->id();
}

void Bind_helper::bind_index_buffer(const std::shared_ptr<Index_buffer>& buffer)
{
  if (!buffer || buffer->id() == index_buffer_id_)
    return;
  release_record(index_buffer_, index_buffer_id_);
  buffer->bind_(device_());
  index_buffer_ = buffer;
  index_buffer_id_ = buffer->id();
}

void Bind_helper::bind_frame_buffer(const std::shared_ptr<Frame_buffer>& frame_buffer,
                                    unsigned width, unsigned height)
{
  if (!frame_buffer || frame_buffer->id() == frame_buffer_id_)
    return;
  release_record(frame_buffer_, frame_buffer_id_);
  frame_buffer->bind_(device_(), width, height);
  frame_buffer_ = frame_buffer;
  frame_buffer_id_ = frame_buffer->id();
}

void Bind_helper::bind_named_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer)
{
  if (!buffer || buffer->id() == named_vertex_buffer_id_)
    return;
  release_record(named_vertex_buffer_, named_vertex_buffer_id_);
  buffer->bind_named_buffer_(device_());
  named_vertex_buffer_ = buffer;
  named_vertex_buffer_id_ = buffer->id();
}

void Bind_helper::bind_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer, int stride,
                                     unsigned stream)
{
  if (!buffer)
    return;
  auto slot = streams_.find(stream);
  if (slot != streams_.end() && slot->second && slot->second->id() == buffer->id())
    return;
  if (slot != streams_.end()) {
    auto previous = std::move(slot->second);
    streams_.erase(slot);
    previous.reset();
  }
  buffer->bind_(device_(), stride, stream);
  streams_[stream] = buffer;
}

void Bind_helper::un_bind_shader(const std::shared_ptr<Shader_program>& program)
{
  if (!program || !shader_program_)
    return;
  release_record(shader_program_, shader_program_id_);
}

void Bind_helper::un_bind_index_buffer(const std::shared_ptr<Index_buffer>& buffer)
{
  if (!buffer || !index_buffer_)
    return;
  release_record(index_buffer_, index_buffer_id_);
}

void Bind_helper::un_bind_frame_buffer(const std::shared_ptr<Frame_buffer>& frame_buffer)
{
  if (!frame_buffer || !frame_buffer_)
    return;
  release_record(frame_buffer_, frame_buffer_id_);
}

void Bind_helper::un_bind_named_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer)
{
  if (!buffer)
    return;
  buffer->un_bind_named_buffer_(device_());
  release_record(named_vertex_buffer_, named_vertex_buffer_id_);
}

void Bind_helper::un_bind_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer,
                                        unsigned stream)
{
  if (!buffer)
    return;
  streams_.erase(stream);
}

void Bind_helper::note_array_buffer_bound_directly(const std::shared_ptr<Vertex_buffer>& buffer)
{
  release_record(named_vertex_buffer_, named_vertex_buffer_id_);
  named_vertex_buffer_ = buffer;
  named_vertex_buffer_id_ = buffer ? buffer->id() : -1;
}

void Bind_helper::note_element_buffer_bound_directly(const std::shared_ptr<Index_buffer>& buffer)
{
  release_record(index_buffer_, index_buffer_id_);
  index_buffer_ = buffer;
  index_buffer_id_ = buffer ? buffer->id() : -1;
}

bool Bind_helper::texture_bound(unsigned unit, bool cube_map, std::int32_t texture_id,
                                unsigned gl_name) const
{
  if (unit >= unit_textures_.size())
    return false;
  const Unit_texture& held = unit_textures_[unit][cube_map ? 1 : 0];
  return held.id == texture_id && held.gl_name == gl_name && texture_id >= 0;
}

void Bind_helper::note_texture_bound(unsigned unit, bool cube_map, std::int32_t texture_id,
                                     unsigned gl_name)
{
  // An unknown unit (the helper never saw one made active) says nothing
  // about which unit got the texture: forget them all.
  if (unit == 0xFFFFFFFFu) {
    forget_bound_textures();
    return;
  }
  if (unit >= 256)
    return; // beyond any GL's units; nothing worth keeping
  if (unit >= unit_textures_.size())
    unit_textures_.resize(unit + 1);
  unit_textures_[unit][cube_map ? 1 : 0] = {texture_id, gl_name};
}

void Bind_helper::forget_texture(std::int32_t texture_id)
{
  for (auto& unit : unit_textures_)
    for (auto& held : unit)
      if (held.id == texture_id)
        held = {};
}

void Bind_helper::release_vertex_array()
{
  if (bound_vertex_array_ == 0)
    return;
  if (gl().glBindVertexArrayOES)
    gl().glBindVertexArrayOES(0);
  bound_vertex_array_ = 0;
}

void Bind_helper::unbind_objects()
{
  release_vertex_array();
  const auto device = device_();
  if (shader_program_)
    shader_program_->deactivate(device);
  if (index_buffer_)
    index_buffer_->unbind(device);
  // Each unbind erases its own entries, so walk a copy.
  const Stream_table streams = streams_;
  for (const auto& entry : streams)
    if (entry.second)
      entry.second->unbind(device);
  // A buffer remembers only its last stream, so one buffer bound at two
  // slots would leave the other slot behind.
  streams_.clear();
  // Between frames the host may draw with the same context (a Qt Quick
  // scene binds its own vertex array, textures and texture unit), so none
  // of them is known at the next frame.
  forget_bound_textures();
  active_texture_unit_ = 0xFFFFFFFFu;
  bound_vertex_array_ = unknown_vertex_array;
  // GL_ARRAY_BUFFER too: a vertex array built while the record named a
  // buffer the host had replaced would hold no buffer at all.
  release_record(named_vertex_buffer_, named_vertex_buffer_id_);
}

} // namespace HAL
} // namespace Wexo_ostrel
