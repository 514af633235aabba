// Draws textures as axis-aligned rectangles in map coordinates: the tile
// layers draw every tile with it, the image drawables their pictures. A
// batch is begin_draw (view matrix, batch opacity), any number of
// draw_quad, then finish_draw. Brightness, contrast, gamma and a colour
// table are applied on the GPU through a lookup texture; without them the
// simple program draws. Textures hold premultiplied colour; the programs
// output straight colour for source-alpha blending. Render thread only,
// except the adjustment setters.
#pragma once

#include "hal/graphics_abstraction.h"
#include "hal/graphics_hardware_resource.h"
#include "hal/image_modify.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Device;
class Shader_program;
class Texture;
class Vertex_attributes;
class Vertex_buffer;

class Tex_quad_shader_program : public Graphics_hardware_resource {
public:
  using Device_ptr = std::shared_ptr<Device>;

  // No GL work.
  static std::shared_ptr<Tex_quad_shader_program> create();

  ~Tex_quad_shader_program() override = default;
  void print(std::ostream& out) const override;

  virtual std::shared_ptr<Shader_program> initialize_simple_shader(const Device_ptr& device,
                                                                   const std::string& name) = 0;
  virtual std::shared_ptr<Shader_program> initialize_advanced_shader(const Device_ptr& device,
                                                                     const std::string& name) = 0;
  virtual bool
  initialize_simple_shader_uniforms(const Device_ptr& device,
                                    const std::shared_ptr<Shader_program>& program) = 0;
  virtual bool
  initialize_advanced_shader_uniforms(const Device_ptr& device,
                                      const std::shared_ptr<Shader_program>& program) = 0;

  // Programs, vertex buffer and layouts; on failure nothing is kept.
  bool init(const Device_ptr& device);
  // Always true; before a successful init it chooses no program.
  bool begin_draw(const Device_ptr& device, const float matrix[16], float opacity);
  // `corners`: lower-left, upper-left, lower-right, upper-right (x, y);
  // only the first and last are read. False, drawing nothing, for a null
  // texture or corner array or when no program is current.
  bool draw_quad(const Device_ptr& device, const std::shared_ptr<Texture>& texture, float opacity,
                 Graphics_abstraction::Texture_sampling_mode sampling, const double corners[8]);
  bool finish_draw(const Device_ptr& device);

  void set_brightness(float value) { modifier_->set_brightness(value); }
  void set_contrast(float value) { modifier_->set_contrast(value); }
  void set_gamma(float value) { modifier_->set_gamma(value); }
  float brightness() const { return modifier_->brightness(); }
  float contrast() const { return modifier_->contrast(); }
  float gamma() const { return modifier_->gamma(); }
  void set_renderer_buffer(const Image_modify::Renderer_buffer& buffer)
  {
    modifier_->set_renderer_buffer(buffer);
  }
  bool dirty() const { return modifier_->dirty(); }
  // Effects suppressed: the simple program draws at full opacity.
  void set_supprerss_effects(bool suppress) { suppress_effects_ = suppress; }
  bool suppress_effects() const { return suppress_effects_; }
  void set_force_using_advanced_shader(bool force) { force_advanced_ = force; }
  bool is_forced_using_advanced_shader() const { return force_advanced_; }

  // (centre x, centre y, width, height) of the rectangle the corners span.
  static std::array<float, 4> position_info(const double corners[8]);

  std::int32_t id() const { return id_; }
  const std::shared_ptr<Shader_program>& current_program() const { return current_program_; }
  const std::shared_ptr<Shader_program>& simple_program() const { return simple_program_; }
  const std::shared_ptr<Shader_program>& advanced_program() const { return advanced_program_; }
  const std::shared_ptr<Texture>& lookup_texture() const { return lookup_texture_; }

protected:
  Tex_quad_shader_program();

  struct Locations {
    std::int32_t model_view_matrix = -1;
    std::int32_t position_info = -1;
    std::int32_t alpha = -1;
    std::int32_t sampler2d = -1;
  };
  Locations simple_locations_;
  Locations advanced_locations_;
  std::int32_t lookup_location_ = -1;

private:
  // What one program was last sent. GL keeps uniform values in the program
  // object, across program switches and frames, and only this drawer sets
  // them; so a value equal to the last one sent stays as it is. Without
  // this every quad of a layer re-sends the same view matrix and opacity,
  // and each such upload makes the driver revalidate the program's
  // constants at the next draw.
  // The sampler always takes unit 0; once a draw has set it, every later
  // assignment would only queue a no-op for the device to apply.
  struct Sent_uniforms {
    bool has_matrix = false;
    bool has_alpha = false;
    bool has_sampler = false;
    std::array<float, 16> matrix{};
    float alpha = 0;
  };
  void send_matrix_(const Device_ptr& device, const float matrix[16]);
  void send_alpha_(const Device_ptr& device, float alpha);
  void refresh_lookup_texture_(const Device_ptr& device);

  std::array<float, 16> quad_vertices_;
  std::shared_ptr<Vertex_attributes> simple_layout_;
  std::shared_ptr<Vertex_attributes> advanced_layout_;
  std::shared_ptr<Vertex_attributes> current_layout_;
  std::shared_ptr<Shader_program> simple_program_;
  std::shared_ptr<Shader_program> advanced_program_;
  std::shared_ptr<Shader_program> current_program_;
  std::shared_ptr<Vertex_buffer> vertex_buffer_;
  Locations current_locations_;
  Sent_uniforms simple_sent_;
  Sent_uniforms advanced_sent_;
  Sent_uniforms* current_sent_ = &simple_sent_;
  std::shared_ptr<Texture> lookup_texture_;
  std::unique_ptr<Image_modify> modifier_;
  float batch_opacity_ = 1.0f;
  bool suppress_effects_ = false;
  bool force_advanced_ = false;
  std::int32_t id_;
};

} // namespace HAL
} // namespace Wexo_ostrel
