// Back-end neutral part of shader programs: creation, activation through the
// bind helper and the pending sampler and uniform-buffer assignments.
#include "hal/shader_program.h"

#include "common/runtime_environment.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/shader_program_ogl.h"
#include "hal/texture.h"

#include <algorithm>
#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Inserts unless an equal entry is there (the first one stays).
template <typename Entry>
void insert_once(std::vector<Entry>& entries, Entry entry)
{
  auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  if (at != entries.end() && !(entry < *at))
    return;
  entries.insert(at, std::move(entry));
}

} // namespace

Shader_program::Shader_program()
    : api_is_opengl_(Common::get_graphics_API() == Common::Graphics_API::OpenGL),
      id_(Id_generator<Shader_program>::next_id())
{
}

std::shared_ptr<Shader_program> Shader_program::create(const Device_ptr& device,
                                                       const char* vertex_source,
                                                       const char* fragment_source,
                                                       const char* name)
{
  std::shared_ptr<Shader_program> program = std::make_shared<Shader_program_OGL>();
  program->build(device, vertex_source, fragment_source, name);
  return program;
}

void Shader_program::print(std::ostream& out) const
{
  out << "Shader_program " << id_ << '\n' << std::flush;
}

bool Shader_program::activate(const Device_ptr& device)
{
  auto& helper = device->get_bind_helper();
  // Already current: no shared pointer needs making (the common case).
  if (helper->shader_program_id() == id_)
    return true;
  helper->bind_shader(shared_from_this());
  return true;
}

bool Shader_program::set_texture(const Device_ptr& device, Graphics_abstraction::Shader_type type,
                                 int location, const std::shared_ptr<Texture>& texture,
                                 unsigned unit)
{
  if (!texture)
    return false;
  if (!api_is_opengl_ && device) {
    const Texture_desc& desc = texture->desc();
    device->state().set_sampler_state(type, unit, desc.sampling_mode, desc.wrap_mode,
                                      desc.mipmap_mode);
  }
  insert_once(pending_textures_, Shader_bind_texture{type, location, texture->id(), unit, texture});
  return true;
}

bool Shader_program::set_uniform_buffer(const Device_ptr&, Graphics_abstraction::Shader_type type,
                                        int location, const std::shared_ptr<Uniform_buffer>& buffer,
                                        unsigned slot)
{
  insert_once(pending_uniform_buffers_, Shader_uniform_buffer_state{type, location, slot, buffer});
  return true;
}

void Shader_program::apply_shader_states_(const Device_ptr& device)
{
  if (pending_textures_.empty() && pending_uniform_buffers_.empty())
    return;
  for (const auto& entry : pending_textures_)
    set_texture_(device, entry.shader_type, static_cast<unsigned>(entry.location), entry.unit,
                 entry.texture);
  for (const auto& entry : pending_uniform_buffers_)
    set_uniform_buffer_(device, entry.shader_type, static_cast<unsigned>(entry.location),
                        entry.buffer, entry.slot);
  pending_textures_.clear();
  pending_uniform_buffers_.clear();
}

} // namespace HAL
} // namespace Wexo_ostrel
