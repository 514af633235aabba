// The set-up and teardown common to every shader set: each program's vertex
// elements are copied from the shared vertex description under the
// program's own attribute names, bound over stream 0 at the 32-byte stride,
// and checked against the program before anything is stored.
#include "graphics_pipeline/low_level_renderer/sequence_shaders.h"

#include "graphics_pipeline/low_level_renderer/sequence_vertex_list.h"

#include <algorithm>

#include "hal/gl_support.h"
#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// The three names stay empty here, and the set-ups this class supplies all return true. After
// setup_programs such a set therefore reports ready() while program() still gives an empty pointer
// for each type, so a caller has to test the pointer as well.
std::shared_ptr<Sequence_shaders> Sequence_shaders::create()
{
  return std::make_shared<Sequence_shaders>(Private_key{}, std::string(), std::string(),
                                            std::string());
}

Sequence_shaders::Sequence_shaders(Private_key, std::string renderer_name, std::string halo_name,
                                   std::string pick_name)
    : renderer_name_(std::move(renderer_name)), halo_name_(std::move(halo_name)),
      pick_name_(std::move(pick_name))
{
}

Sequence_shaders::~Sequence_shaders() = default;

bool Sequence_shaders::init_graphics_hardware_resources(const Device_ptr& device)
{
  return setup_programs(device);
}

// True means nothing failed, not that a program exists. A layout that leaves out one of the three
// programs keeps this default and does not fail the whole set.
bool Sequence_shaders::setup_normal_program(const Device_ptr&)
{
  return true;
}
bool Sequence_shaders::setup_halo_program(const Device_ptr&)
{
  return true;
}
bool Sequence_shaders::setup_pick_program(const Device_ptr&)
{
  return true;
}

void Sequence_shaders::activate_program(const Device_ptr&,
                                        const std::shared_ptr<Display_properties>&,
                                        const std::shared_ptr<HAL::Texture>&,
                                        const std::shared_ptr<Sequence>&, int)
{
}

// A type outside 0 to 3, or a slot with no binding, is passed over, so this may be called for a
// program that was never installed.
void Sequence_shaders::deactivate_program(const Device_ptr& device, int type)
{
  if (valid_type_(type) && attributes_[type])
    attributes_[type]->disable_attributes(device);
}

// The empty default counts as a failure once it reaches install_program_, which returns false for
// it. A layout that installs a program needs a back end that overrides the matching hook.
Sequence_shaders::Program_ptr Sequence_shaders::initialize_renderer_shader(const Device_ptr&,
                                                                           const std::string&)
{
  return nullptr;
}

Sequence_shaders::Program_ptr Sequence_shaders::initialize_halo_shader(const Device_ptr&,
                                                                       const std::string&)
{
  return nullptr;
}

Sequence_shaders::Program_ptr Sequence_shaders::initialize_pick_shader(const Device_ptr&,
                                                                       const std::string&)
{
  return nullptr;
}

// install_program_ returns this result as its own, so a program without uniforms to look up needs
// no override.
bool Sequence_shaders::initialize_renderer_uniforms(const Device_ptr&, const Program_ptr&)
{
  return true;
}
bool Sequence_shaders::initialize_halo_uniforms(const Device_ptr&, const Program_ptr&)
{
  return true;
}
bool Sequence_shaders::initialize_pick_uniforms(const Device_ptr&, const Program_ptr&)
{
  return true;
}

bool Sequence_shaders::setup_programs(const Device_ptr& device)
{
  if (programs_ready_)
    return setup_succeeded_; // a failed set stays failed until its teardown
  // The results go into locals first because a chain of && over the calls would stop at the first
  // false and leave the later programs unbuilt.
  const bool normal = setup_normal_program(device);
  const bool halo = setup_halo_program(device);
  const bool pick = setup_pick_program(device);
  // Marked after the three calls, so an exception from one of them leaves the mark unset and the
  // next call runs the set-ups again.
  programs_ready_ = true;
  setup_succeeded_ = normal && halo && pick;
  return setup_succeeded_;
}

bool Sequence_shaders::teardown_programs(const Device_ptr&)
{
  if (!programs_ready_)
    return true;
  for (int t = 0; t < 4; ++t) {
    programs_[t].reset();
    attributes_[t].reset();
  }
  // With both marks cleared the next setup_programs builds again; the names are kept for it.
  programs_ready_ = false;
  setup_succeeded_ = false;
  return true;
}

void Sequence_shaders::reset_attributes_state(const Device_ptr& device)
{
  for (const auto& attributes : attributes_)
    if (attributes)
      attributes->reset_state(device);
}

const Sequence_shaders::Program_ptr& Sequence_shaders::program(int type) const
{
  // The result is a reference, so an out-of-range type needs an empty pointer that outlives the
  // call.
  static const Program_ptr none;
  return valid_type_(type) ? programs_[type] : none;
}

const std::shared_ptr<HAL::Vertex_attributes>& Sequence_shaders::attributes(int type) const
{
  static const std::shared_ptr<HAL::Vertex_attributes> none;
  return valid_type_(type) ? attributes_[type] : none;
}

bool Sequence_shaders::find_uniforms_(const Program_ptr& program,
                                      std::initializer_list<Uniform_name> names, int* out)
{
  // `out` needs room for as many ints as there are names. Filling first keeps stale locations out
  // when the search stops early: with three names and the second missing, `out` ends as the first
  // location, -1, -1, and the third is not looked up.
  std::fill(out, out + names.size(), -1);
  for (const Uniform_name& u : names) {
    *out = program->get_uniform_parameter_location(
        static_cast<Graphics_abstraction::Shader_type>(u.stage), u.name);
    if (*out++ == -1)
      return false;
  }
  return true;
}

Sequence_shaders::Program_ptr Sequence_shaders::build_glsl_(const Device_ptr& device,
                                                            const char* vertex_source,
                                                            const char* fragment_source,
                                                            const std::string& name)
{
  if (!HAL::is_glsl_supported()) {
    Platform::log_print(Platform::log_error, "Ostrel", "%s: only GLSL programs are built",
                        name.c_str());
    return nullptr;
  }
  return HAL::Shader_program::create(device, vertex_source, fragment_source, name.c_str());
}

void Sequence_shaders::highlight_color_(float out[4])
{
  // Read afresh at each call, so a changed selection colour shows at the next one. The float
  // divisor keeps the fraction: a channel of 51 becomes 0.2, and 255 becomes 1.
  const Cim_rasterizer::Color_RGBA c = Vector_pipeline::selection_color();
  out[0] = c.r / 255.0f;
  out[1] = c.g / 255.0f;
  out[2] = c.b / 255.0f;
  out[3] = c.a / 255.0f;
}

bool Sequence_shaders::install_program_(const Device_ptr& device, int type,
                                        const Program_ptr& program,
                                        const std::vector<Program_input>& inputs)
{
  if (!program || !valid_type_(type))
    return false;
  using Element = HAL::Vertex_attributes::Vertex_element;
  const auto& table = Sequence_vertex_list::vertex_attribute_descriptions();
  std::vector<Element> elements;
  elements.reserve(inputs.size());
  for (const Program_input& input : inputs) {
    const Vertex_element_description& e = table.at(input.first); // std::out_of_range: a layout bug
    // The offset is the element's place in the shared vertex, not its place in `inputs`. Texture
    // coordinates, at words 4 and 5, begin at byte 16 even when a program skips the elements
    // before them.
    elements.push_back(Element{e.type, 0, e.components, input.second, e.offset});
  }
  auto attributes = HAL::Vertex_attributes::create(
      device, elements,
      {{0, static_cast<std::uint32_t>(Sequence_vertex_list::vertex_size_in_bytes)}});
  // Checked before the slot is touched, so a binding that fails leaves the slot's earlier contents
  // in place.
  if (!attributes || !attributes->initialize(device, program))
    return false;
  programs_[type] = program;
  attributes_[type] = std::move(attributes);
  // The slot is already filled when the uniform hook runs. If the hook returns false the program
  // stays stored, and the set is kept from drawing by the false result that the set-up passes on
  // to setup_programs.
  switch (type) {
  case shader_type_normal:
    return initialize_renderer_uniforms(device, program);
  case shader_type_halo:
    return initialize_halo_uniforms(device, program);
  case shader_type_pick:
    return initialize_pick_uniforms(device, program);
  default:
    return true;
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
