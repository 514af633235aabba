// Remembers, for one device, which program, buffers, frame buffer and texture
// unit are bound, so that binding an object that is already bound costs one
// integer comparison and no GL call. The helper decides only whether to
// bind; the objects make their own GL calls. Render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Frame_buffer;
class Index_buffer;
class Shader_program;
class Vertex_buffer;

class Bind_helper {
  struct Private_key {};

public:
  using Stream_table = std::map<std::uint32_t, std::shared_ptr<Vertex_buffer>>;

  static std::shared_ptr<Bind_helper> create(const std::shared_ptr<Device>& device);
  Bind_helper(Private_key, const std::shared_ptr<Device>& device);

  void bind_shader(const std::shared_ptr<Shader_program>& program);
  void bind_index_buffer(const std::shared_ptr<Index_buffer>& buffer);
  // The size goes to the frame buffer; an already bound one is left as it is.
  void bind_frame_buffer(const std::shared_ptr<Frame_buffer>& frame_buffer, unsigned width,
                         unsigned height);
  // Makes `buffer` the one bound to GL_ARRAY_BUFFER unless it already is.
  void bind_named_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer);
  void bind_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer, int stride,
                          unsigned stream);

  // Forget the bound object of the kind (any non-empty argument does).
  void un_bind_shader(const std::shared_ptr<Shader_program>& program);
  void un_bind_index_buffer(const std::shared_ptr<Index_buffer>& buffer);
  void un_bind_frame_buffer(const std::shared_ptr<Frame_buffer>& frame_buffer);
  // Lets the buffer undo its GL_ARRAY_BUFFER binding, then forgets it.
  void un_bind_named_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer);
  void un_bind_vertex_buffer(const std::shared_ptr<Vertex_buffer>& buffer, unsigned stream);

  // For code that binds GL_ARRAY_BUFFER directly: records which GL buffer
  // is now bound there, so that the record never names a buffer GL no
  // longer has bound. `buffer` may be empty (another or no buffer).
  void note_array_buffer_bound_directly(const std::shared_ptr<Vertex_buffer>& buffer);
  // Likewise for GL_ELEMENT_ARRAY_BUFFER.
  void note_element_buffer_bound_directly(const std::shared_ptr<Index_buffer>& buffer);

  // Which texture each unit holds (2D and cube-map binding points apart),
  // so that binding the texture a unit already holds makes no GL call.
  // Code that binds textures directly reports it with note_texture_bound;
  // a deleted texture is forgotten with forget_texture.
  bool texture_bound(unsigned unit, bool cube_map, std::int32_t texture_id, unsigned gl_name) const;
  void note_texture_bound(unsigned unit, bool cube_map, std::int32_t texture_id, unsigned gl_name);
  void forget_texture(std::int32_t texture_id);
  void forget_bound_textures() { unit_textures_.clear(); }

  // The caller has already made the glActiveTexture call.
  void set_active_texture_unit(unsigned unit) { active_texture_unit_ = unit; }
  // 0xFFFFFFFF while unknown.
  unsigned active_texture_unit() const { return active_texture_unit_; }

  // Vertex arrays are left bound after a draw, so that drawing one layout
  // again and again binds its vertex array once. Code that touches the
  // element-array binding (which belongs to the bound vertex array) or
  // attribute state without one calls release_vertex_array first.
  // Until the first bind it is unknown_vertex_array: a host sharing the
  // context (a Qt Quick scene) may have left its own vertex array bound,
  // and client-side attribute arrays fail with any vertex array but 0.
  static constexpr unsigned unknown_vertex_array = 0xFFFFFFFFu;
  unsigned bound_vertex_array() const { return bound_vertex_array_; }
  void set_bound_vertex_array(unsigned name) { bound_vertex_array_ = name; }
  // Binds vertex array 0 when a layout left its own bound.
  void release_vertex_array();

  // Unbinds the vertex array, the program, the index buffer and every
  // stream's vertex buffer, and forgets which vertex array and array
  // buffer are bound, which textures the units hold and which unit is
  // active (the host may change them before the next frame); the frame
  // buffer stays.
  void unbind_objects();

  const std::shared_ptr<Shader_program>& shader_program() const { return shader_program_; }
  std::int32_t shader_program_id() const { return shader_program_id_; }
  const std::shared_ptr<Index_buffer>& index_buffer() const { return index_buffer_; }
  const std::shared_ptr<Frame_buffer>& frame_buffer() const { return frame_buffer_; }
  const std::shared_ptr<Vertex_buffer>& named_vertex_buffer() const { return named_vertex_buffer_; }
  const Stream_table& stream_table() const { return streams_; }

private:
  std::shared_ptr<Device> device_() const { return device_ref_.lock(); }

  std::int32_t shader_program_id_ = -1;
  std::int32_t index_buffer_id_ = -1;
  std::int32_t frame_buffer_id_ = -1;
  unsigned active_texture_unit_ = 0xFFFFFFFFu;
  Stream_table streams_;
  std::shared_ptr<Index_buffer> index_buffer_;
  std::shared_ptr<Frame_buffer> frame_buffer_;
  std::shared_ptr<Shader_program> shader_program_;
  std::shared_ptr<Vertex_buffer> named_vertex_buffer_;
  std::int32_t named_vertex_buffer_id_ = -1;
  unsigned bound_vertex_array_ = unknown_vertex_array;
  struct Unit_texture {
    std::int32_t id = -1;
    unsigned gl_name = 0;
  };
  // Per unit: [0] the 2D binding, [1] the cube-map binding.
  std::vector<std::array<Unit_texture, 2>> unit_textures_;
  std::weak_ptr<Device> device_ref_;
};

} // namespace HAL
} // namespace Wexo_ostrel
