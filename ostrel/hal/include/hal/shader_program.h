// A GPU program built from a vertex and a fragment shader source. It is made
// current through the bind helper and collects sampler and uniform-buffer
// assignments that the device applies just before the next draw. The
// OpenGL ES implementation is Shader_program_OGL. Render thread only.
#pragma once

#include "hal/graphics_abstraction.h"
#include "hal/graphics_hardware_resource.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Texture;
class Uniform_buffer;

struct Shader_bind_texture {
  Graphics_abstraction::Shader_type shader_type = Graphics_abstraction::vertex_shader;
  std::int32_t location = -1;
  std::int32_t texture_id = -1;
  std::uint32_t unit = 0;
  std::shared_ptr<Texture> texture;

  // One entry per (location, unit, stage).
  friend bool operator<(const Shader_bind_texture& a, const Shader_bind_texture& b)
  {
    return std::tie(a.location, a.unit, a.shader_type) <
           std::tie(b.location, b.unit, b.shader_type);
  }
};

struct Shader_uniform_buffer_state {
  Graphics_abstraction::Shader_type shader_type = Graphics_abstraction::vertex_shader;
  std::int32_t location = -1;
  std::uint32_t slot = 0;
  std::shared_ptr<Uniform_buffer> buffer;

  friend bool operator<(const Shader_uniform_buffer_state& a, const Shader_uniform_buffer_state& b)
  {
    return std::tie(a.location, a.slot, a.shader_type) <
           std::tie(b.location, b.slot, b.shader_type);
  }
};

class Shader_program : public Graphics_hardware_resource,
                       public std::enable_shared_from_this<Shader_program> {
public:
  using Device_ptr = std::shared_ptr<Device>;
  using Matrix4 = float[16];

  // Returned even when the build failed: such a program has no GL program,
  // and every uniform location it looks up is -1.
  static std::shared_ptr<Shader_program> create(const Device_ptr& device, const char* vertex_source,
                                                const char* fragment_source, const char* name);

  ~Shader_program() override = default;
  void print(std::ostream& out) const override;

  // Makes the program current through the bind helper; always true.
  bool activate(const Device_ptr& device);
  // Records a sampler assignment for the next draw; the first assignment of
  // a (location, unit, stage) since the last draw stays. False for an empty
  // texture.
  bool set_texture(const Device_ptr& device, Graphics_abstraction::Shader_type type, int location,
                   const std::shared_ptr<Texture>& texture, unsigned unit);
  bool set_uniform_buffer(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                          int location, const std::shared_ptr<Uniform_buffer>& buffer,
                          unsigned slot);
  // Applies and empties the pending assignments (called by the device).
  void apply_shader_states_(const Device_ptr& device);
  bool has_pending_shader_states_() const
  {
    return !pending_textures_.empty() || !pending_uniform_buffers_.empty();
  }

  virtual bool build(const Device_ptr& device, const char* vertex_source,
                     const char* fragment_source, const char* name) = 0;
  virtual bool deactivate(const Device_ptr& device) = 0;
  virtual int get_uniform_parameter_location(Graphics_abstraction::Shader_type type,
                                             const char* name) = 0;

  // The program must be current. Each issues one GL call.
  virtual bool set_uniform1i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             int x) = 0;
  virtual bool set_uniform2i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             int x, int y) = 0;
  virtual bool set_uniform3i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             int x, int y, int z) = 0;
  virtual bool set_uniform4i(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             int x, int y, int z, int w) = 0;
  virtual bool set_uniform_vector1i(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const int* values) = 0;
  virtual bool set_uniform_vector2i(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const int* values) = 0;
  virtual bool set_uniform_vector3i(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const int* values) = 0;
  virtual bool set_uniform_vector4i(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const int* values) = 0;
  virtual bool set_uniform1f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             float x) = 0;
  virtual bool set_uniform2f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             float x, float y) = 0;
  virtual bool set_uniform3f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             float x, float y, float z) = 0;
  virtual bool set_uniform4f(const Device_ptr&, Graphics_abstraction::Shader_type, int location,
                             float x, float y, float z, float w) = 0;
  virtual bool set_uniform_vector1f(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const float* values) = 0;
  virtual bool set_uniform_vector2f(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const float* values) = 0;
  virtual bool set_uniform_vector3f(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const float* values) = 0;
  virtual bool set_uniform_vector4f(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, int count, const float* values) = 0;
  // Column order, as GL takes it.
  virtual bool set_uniform_matrix4f(const Device_ptr&, Graphics_abstraction::Shader_type,
                                    int location, const Matrix4& matrix) = 0;
  // Row order: transposed on the CPU, since OpenGL ES 2 refuses GL_TRUE.
  virtual bool set_uniform_matrix4fTranspose(const Device_ptr&, Graphics_abstraction::Shader_type,
                                             int location, const Matrix4& matrix) = 0;

  virtual void activate_(const Device_ptr& device) = 0;
  virtual bool set_texture_(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                            unsigned location, unsigned unit,
                            const std::shared_ptr<Texture>& texture) = 0;
  virtual bool set_uniform_buffer_(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                                   unsigned location, const std::shared_ptr<Uniform_buffer>& buffer,
                                   unsigned slot) = 0;

  std::int32_t id() const { return id_; }
  // In set order: by location, then unit (slot), then stage.
  const std::vector<Shader_bind_texture>& pending_textures() const { return pending_textures_; }
  const std::vector<Shader_uniform_buffer_state>& pending_uniform_buffers() const
  {
    return pending_uniform_buffers_;
  }

protected:
  Shader_program();

private:
  // The graphics API is chosen once per process, before the first program.
  bool api_is_opengl_;
  // Sorted vectors used as sets: a draw or two of entries, and no node
  // allocation per draw once the capacity is there.
  std::vector<Shader_bind_texture> pending_textures_;
  std::vector<Shader_uniform_buffer_state> pending_uniform_buffers_;
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
