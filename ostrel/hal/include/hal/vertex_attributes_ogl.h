// OpenGL ES vertex layout: attribute pointers by name, and, where the
// context has OES vertex array objects, one cached vertex array object per
// combination of bound buffers so that a repeated draw costs one bind.
#pragma once

#include "hal/vertex_attributes.h"

#include <GLES2/gl2.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Bind_helper;

class Vertex_attributes_OGL : public Vertex_attributes {
public:
  struct Attribute_data {
    GLint location = -1;
    std::string name;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLint offset = 0;
    GLsizei stride = 0;
    bool normalised = false;
  };

  // Buffers are told apart by identifier and by GL name, so a buffer whose
  // GL object was deleted and made again never meets a stale vertex array.
  struct VAO_key {
    std::int32_t index_buffer_id = -1;
    GLuint index_buffer_gl = 0;
    std::map<std::uint8_t, std::pair<std::int32_t, GLuint>> buffers;
    friend bool operator<(const VAO_key& a, const VAO_key& b)
    {
      return std::tie(a.index_buffer_id, a.index_buffer_gl, a.buffers) <
             std::tie(b.index_buffer_id, b.index_buffer_gl, b.buffers);
    }
  };

  Vertex_attributes_OGL() = default;
  // Deletes the cached vertex arrays; render thread only.
  ~Vertex_attributes_OGL() override;

  bool initialize(const Device_ptr& device,
                  const std::shared_ptr<Shader_program>& program) override;
  void reset_state(const Device_ptr& device) override;
  void enable_attributes(const Device_ptr& device, void* base) override;
  void disable_attributes(const Device_ptr& device) override;
  bool set_vertex_elements(const Device_ptr& device, const std::vector<Vertex_element>& elements,
                           const Strides& strides) override;

  // Once per process: vertex arrays are used when the context lists
  // GL_OES_vertex_array_object and all three entry points were loaded.
  static void test_for_vao_support();
  static bool supports_vaos() { return s_supports_vaos; }
  // For tests that need the path without vertex arrays.
  static void force_vao_support_(bool supported)
  {
    s_done_vao_support_test = true;
    s_supports_vaos = supported;
  }

  const std::map<std::uint8_t, std::vector<Attribute_data>>& attributes() const
  {
    return attributes_;
  }
  const std::vector<std::uint8_t>& streams() const { return streams_; }
  bool initialised() const { return initialised_; }
  std::size_t cached_vertex_arrays() const { return vertex_arrays_.size(); }

private:
  void enable_stream_(std::uint8_t stream, void* base) const;
  void release_vertex_arrays_();
  bool matches_last_key_(const Bind_helper& helper) const;
  static void bind_vertex_array_(Bind_helper& helper, GLuint name);

  static inline bool s_done_vao_support_test = false;
  static inline bool s_supports_vaos = false;

  std::map<std::uint8_t, std::vector<Attribute_data>> attributes_;
  bool initialised_ = false;
  std::vector<std::uint8_t> streams_;
  std::map<VAO_key, GLuint> vertex_arrays_;
  // The key and vertex array of the last draw: a layout drawn again and
  // again with the same buffers skips building and looking up the key.
  VAO_key last_key_;
  GLuint last_vertex_array_ = 0;
  // To tell the helper when a deleted vertex array was the bound one.
  std::weak_ptr<Device> device_ref_;
};

} // namespace HAL
} // namespace Wexo_ostrel
