// The programs that draw line sequences: vertices on the line pushed
// sideways by pixel offsets, turned by the anti-scale-rotate matrix, with
// the texture's first coordinate (along the line) divided by the map
// resolution so that dashes keep their pixel length. The normal program
// drops texels below 1.5/255 alpha; the halo samples t shifted by the
// set's halo texture offset; the pick writes the id where the stroke is
// not transparent.
//
// The program, attribute and uniform names are what the GLSL sources
// declare; the back-end class supplies the sources.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence_shaders.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// The GLSL ES sources of the normal, halo and pick programs.
extern const char* const line_normal_vertex_source;
extern const char* const line_normal_fragment_source;
extern const char* const line_halo_vertex_source;
extern const char* const line_halo_fragment_source;
extern const char* const line_pick_vertex_source;
extern const char* const line_pick_fragment_source;

class Seq_shaders_line : public Sequence_shaders {
public:
  // The set of the current graphics interface.
  static std::shared_ptr<Sequence_shaders> create();
  explicit Seq_shaders_line(Private_key key);

  bool setup_normal_program(const Device_ptr& device) override;
  bool setup_halo_program(const Device_ptr& device) override;
  bool setup_pick_program(const Device_ptr& device) override;
  void activate_program(const Device_ptr& device,
                        const std::shared_ptr<Display_properties>& display,
                        const std::shared_ptr<HAL::Texture>& texture,
                        const std::shared_ptr<Sequence>& sequence, int type) override;

protected:
  struct Locations {
    int pos_matrix = -1, o_matrix = -1, tex_matrix = -1, opacity_offset = -1, highlight_color = -1,
        sampler = -1, fade = -1;
  };
  Locations locations_[4];
};

class Seq_shaders_line_ogl final : public Seq_shaders_line {
public:
  explicit Seq_shaders_line_ogl(Private_key key) : Seq_shaders_line(key) {}

  Program_ptr initialize_renderer_shader(const Device_ptr& device,
                                         const std::string& name) override;
  Program_ptr initialize_halo_shader(const Device_ptr& device, const std::string& name) override;
  Program_ptr initialize_pick_shader(const Device_ptr& device, const std::string& name) override;
  bool initialize_renderer_uniforms(const Device_ptr& device, const Program_ptr& program) override;
  bool initialize_halo_uniforms(const Device_ptr& device, const Program_ptr& program) override;
  bool initialize_pick_uniforms(const Device_ptr& device, const Program_ptr& program) override;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
