// A shader set: the normal, halo and pick programs that draw the sequences
// of one vertex layout, with the vertex-attribute bindings that feed each
// from the shared 32-byte vertex. The layout classes choose which vertex
// elements each program reads and set its uniforms; a graphics back end
// supplies the program sources through the hooks. The set itself stays
// independent of the back end.
//
// Render thread only, except construction.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Shader_program;
class Texture;
class Vertex_attributes;
} // namespace HAL

namespace Map_renderer {

class Display_properties;
class Sequence;

// Which of a set's programs draws: 1 normal, 2 halo, 3 pick (0 unused).
enum Sequence_shader_type : int {
  shader_type_none = 0,
  shader_type_normal = 1,
  shader_type_halo = 2,
  shader_type_pick = 3
};

class Sequence_shaders {
protected:
  struct Private_key {};

public:
  using Device_ptr = std::shared_ptr<HAL::Device>;
  using Program_ptr = std::shared_ptr<HAL::Shader_program>;
  // A vertex element type read by a program, and the program's name for it.
  using Program_input = std::pair<int, std::string>;

  // The set of the placeholder layout: no programs.
  static std::shared_ptr<Sequence_shaders> create();
  Sequence_shaders(Private_key, std::string renderer_name, std::string halo_name,
                   std::string pick_name);
  virtual ~Sequence_shaders();

  virtual bool init_graphics_hardware_resources(const Device_ptr& device);
  virtual bool setup_normal_program(const Device_ptr& device);
  virtual bool setup_halo_program(const Device_ptr& device);
  virtual bool setup_pick_program(const Device_ptr& device);
  // Makes the program of `type` current with everything drawing `sequence`
  // with `texture` needs.
  virtual void activate_program(const Device_ptr& device,
                                const std::shared_ptr<Display_properties>& display,
                                const std::shared_ptr<HAL::Texture>& texture,
                                const std::shared_ptr<Sequence>& sequence, int type);
  // Disables the attribute arrays of that program's binding; the program
  // stays bound.
  virtual void deactivate_program(const Device_ptr& device, int type);
  // Back-end hooks: a program built for the name, or empty.
  virtual Program_ptr initialize_renderer_shader(const Device_ptr& device, const std::string& name);
  virtual Program_ptr initialize_halo_shader(const Device_ptr& device, const std::string& name);
  virtual Program_ptr initialize_pick_shader(const Device_ptr& device, const std::string& name);
  // Back-end hooks: false when a uniform the program needs is missing.
  virtual bool initialize_renderer_uniforms(const Device_ptr& device, const Program_ptr& program);
  virtual bool initialize_halo_uniforms(const Device_ptr& device, const Program_ptr& program);
  virtual bool initialize_pick_uniforms(const Device_ptr& device, const Program_ptr& program);

  // The three set-ups, each whatever the others gave, once until the next
  // teardown. True when all three succeeded.
  bool setup_programs(const Device_ptr& device);
  // Drops every program and binding (their GPU objects go with the last
  // owner). Always true.
  bool teardown_programs(const Device_ptr& device);
  void reset_attributes_state(const Device_ptr& device);

  // Set up since the last teardown, whatever the outcome.
  bool programs_ready() const { return programs_ready_; }
  // Set up, and every program built: a failed set is never drawn with.
  bool ready() const { return programs_ready_ && setup_succeeded_; }
  const Program_ptr& program(int type) const;
  const std::shared_ptr<HAL::Vertex_attributes>& attributes(int type) const;
  const std::string& renderer_name() const { return renderer_name_; }
  const std::string& halo_name() const { return halo_name_; }
  const std::string& pick_name() const { return pick_name_; }
  // True the first time a visitor skips this set for want of a program,
  // so that it is logged once rather than every frame.
  bool note_skipped_() { return !skip_logged_.exchange(true); }

  // Shift of the line halo's texture coordinate; set by the draw visitor
  // before it activates a halo program.
  float halo_texture_offset = 0.0f;

protected:
  // Where a program's uniform lives: a stage (the device layer's vertex 0
  // or fragment 1) and its name.
  struct Uniform_name {
    int stage;
    const char* name;
  };
  // The locations of `names` in order into `out`; false at the first one
  // the program lacks.
  static bool find_uniforms_(const Program_ptr& program, std::initializer_list<Uniform_name> names,
                             int* out);
  // A GLSL ES program, or empty (logged) where GLSL is not available.
  static Program_ptr build_glsl_(const Device_ptr& device, const char* vertex_source,
                                 const char* fragment_source, const std::string& name);
  // The selection colour as the halo programs take it.
  static void highlight_color_(float out[4]);

  // Binds `inputs` (from the shared vertex description) to `program` and
  // stores both in slot `type`; then the uniform hook decides. An empty
  // program or a missing attribute stores nothing and gives false.
  bool install_program_(const Device_ptr& device, int type, const Program_ptr& program,
                        const std::vector<Program_input>& inputs);

private:
  static bool valid_type_(int type) { return type >= 0 && type < 4; }

  std::shared_ptr<HAL::Vertex_attributes> attributes_[4];
  Program_ptr programs_[4];
  std::atomic<bool> skip_logged_{false};
  bool programs_ready_ = false;
  bool setup_succeeded_ = false;
  std::string renderer_name_, halo_name_, pick_name_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
