// The hit-test program over the 32-byte sequence vertex. The id word is fed
// as four normalised bytes and written out unchanged, with alpha 1 so that
// the later of two overlapping graphics replaces the earlier one.
#include "graphics_pipeline/low_level_renderer/pick_program.h"

#include "graphics_pipeline/low_level_renderer/sequence_vertex_list.h"

#include "hal/device.h"
#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
namespace GA = Graphics_abstraction;

// The offset is multiplied by p.w because the later divide by w would otherwise shrink it; it thus
// keeps its pixel size whatever the matrix does to w.
const char* const vertex_source = R"(
attribute vec2 mapcoor;
attribute vec2 vertex;
attribute vec4 id;
uniform mat4 u_matrix;
uniform vec2 u_pixel;
varying vec4 v_id;
void main()
{
  vec4 p = u_matrix * vec4(mapcoor, 0.0, 1.0);
  p.xy += vertex * u_pixel * p.w;
  gl_Position = p;
  v_id = id;
}
)";

// Only the first three id bytes reach the pixel, since alpha replaces the fourth. A quad's
// vertices all carry the same id, so interpolation leaves it constant across the quad.
const char* const fragment_source = R"(
precision mediump float;
varying vec4 v_id;
void main() { gl_FragColor = vec4(v_id.rgb, 1.0); }
)";
} // namespace

// Each stage needs the one before it: attributes are initialised against the built program, then
// the uniforms are looked up in it. A failure at any stage returns null, and the shared pointers
// release what was already made.
std::shared_ptr<Pick_program> Pick_program::create(const std::shared_ptr<HAL::Device>& device)
{
  auto program = HAL::Shader_program::create(device, vertex_source, fragment_source, "pick");
  if (!program)
    return nullptr;
  using Element = HAL::Vertex_attributes::Vertex_element;
  const auto& d = Sequence_vertex_list::vertex_attribute_descriptions();
  std::vector<Element> elements;
  for (int code : {0, 2, 6}) {
    const auto& e = d.at(code);
    elements.push_back(Element{e.type, 0, e.components, e.name, e.offset});
  }
  // The stride is the whole vertex although only three of its attributes are read, so their
  // offsets stay those of the full layout.
  auto attributes = HAL::Vertex_attributes::create(
      device, elements,
      {{0, static_cast<std::uint32_t>(Sequence_vertex_list::vertex_size_in_bytes)}});
  if (!attributes || !attributes->initialize(device, program))
    return nullptr;
  auto result = std::make_shared<Pick_program>();
  result->program_ = std::move(program);
  result->attributes_ = std::move(attributes);
  result->matrix_location_ =
      result->program_->get_uniform_parameter_location(GA::vertex_shader, "u_matrix");
  result->pixel_location_ =
      result->program_->get_uniform_parameter_location(GA::vertex_shader, "u_pixel");
  // Rejecting a negative location here lets activate set both uniforms without checking them
  // again.
  if (result->matrix_location_ < 0 || result->pixel_location_ < 0)
    return nullptr;
  return result;
}

void Pick_program::activate(const std::shared_ptr<HAL::Device>& device,
                            const Display_properties& display, int format)
{
  program_->activate(device);
  float matrix[16];
  display.query_model_view_proj_mat(matrix);
  program_->set_uniform_matrix4f(device, GA::vertex_shader, matrix_location_, matrix);
  // Clip space is 2 units wide, so at a width of 800 one pixel is 2 / 800 = 0.0025, and an offset
  // of 10 moves the vertex by 0.025. Other formats get a zero scale, which cancels the shader's
  // offset term; an empty display does too, avoiding a division by zero.
  const bool offsets = format == 1 && display.width() > 0 && display.height() > 0;
  program_->set_uniform2f(device, GA::vertex_shader, pixel_location_,
                          offsets ? 2.0f / static_cast<float>(display.width()) : 0.0f,
                          offsets ? 2.0f / static_cast<float>(display.height()) : 0.0f);
  if (!active_)
    attributes_->enable_attributes(device, nullptr);
  active_ = true;
}

void Pick_program::deactivate(const std::shared_ptr<HAL::Device>& device)
{
  // Calling this without a preceding activate, or twice in a row, does nothing.
  if (!active_)
    return;
  attributes_->disable_attributes(device);
  program_->deactivate(device);
  active_ = false;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
