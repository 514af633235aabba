// Back-end neutral parts of the buffers: creation by graphics API, binding
// through the helper, identifiers and print.
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/id_generator.h"
#include "hal/index_buffer_ogl.h"
#include "hal/uniform_buffer.h"
#include "hal/vertex_buffer_ogl.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

Vertex_buffer::Vertex_buffer() : id_(Id_generator<Vertex_buffer>::next_id()) {}

std::shared_ptr<Vertex_buffer> Vertex_buffer::create(const std::shared_ptr<Device>& device,
                                                     int size, Usage usage)
{
  // Only OpenGL ES exists in this build; every API value falls back to it.
  std::shared_ptr<Vertex_buffer> buffer = std::make_shared<Vertex_buffer_OGL>();
  buffer->initialize(device, size, usage);
  return buffer;
}

void Vertex_buffer::print(std::ostream& out) const
{
  out << "Vertex_buffer " << id_ << '\n' << std::flush;
}

bool Vertex_buffer::bind(const std::shared_ptr<Device>& device, int stride, unsigned stream)
{
  auto& helper = device->get_bind_helper();
  // Already at that stream (the common case): no shared pointer needs making.
  const auto& table = helper->stream_table();
  auto slot = table.find(stream);
  if (slot != table.end() && slot->second && slot->second->id() == id_)
    return true;
  helper->bind_vertex_buffer(self_(), stride, stream);
  return true;
}

Index_buffer::Index_buffer() : id_(Id_generator<Index_buffer>::next_id()) {}

std::shared_ptr<Index_buffer> Index_buffer::create(const std::shared_ptr<Device>& device, int count,
                                                   Index_type type, Usage usage)
{
  std::shared_ptr<Index_buffer> buffer = std::make_shared<Index_buffer_ogl>();
  buffer->initialize(device, count, type, usage);
  return buffer;
}

void Index_buffer::print(std::ostream& out) const
{
  out << "Index_buffer " << id_ << '\n' << std::flush;
}

bool Index_buffer::bind(const std::shared_ptr<Device>& device)
{
  device->get_bind_helper()->bind_index_buffer(self_());
  return true;
}

int sizeof_index(Index_buffer::Index_type type)
{
  return type == Index_buffer::index_16 ? 2 : 4;
}

Uniform_buffer::Uniform_buffer() : id_(Id_generator<Uniform_buffer>::next_id()) {}

std::shared_ptr<Uniform_buffer> Uniform_buffer::create(const std::shared_ptr<Device>&,
                                                       const std::string&, int, Usage)
{
  // Only Direct3D 11 has constant buffers, and it is not part of this build.
  return nullptr;
}

void Uniform_buffer::print(std::ostream& out) const
{
  out << "Uniform_buffer " << id_ << '\n' << std::flush;
}

GLenum gl_buffer_usage(int usage)
{
  switch (usage) {
  case 1:
  case 2:
    return GL_STATIC_DRAW;
  case 3:
  case 4:
    return GL_DYNAMIC_DRAW;
  case 5:
  case 6:
    return GL_STREAM_DRAW;
  default:
    return 0;
  }
}

} // namespace HAL
} // namespace Wexo_ostrel
