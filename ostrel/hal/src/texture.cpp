// Texture creation by graphics API, identifiers and print.
#include "hal/texture.h"

#include "hal/id_generator.h"
#include "hal/texture_ogl.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

Texture::Texture() : id_(Id_generator<Texture>::next_id()) {}

void Texture::print(std::ostream& out) const { out << "Texture " << id_ << '\n' << std::flush; }

// Only OpenGL ES exists in this build; every API value falls back to it.
std::shared_ptr<Texture> create_instance() { return std::make_shared<Texture_ogl>(); }

std::shared_ptr<Texture> Texture::create() { return create_instance(); }

std::shared_ptr<Texture> Texture::create(const Device_ptr& device, const std::shared_ptr<Bitmap>& bitmap,
                                         const Texture_desc& desc) {
  auto texture = create_instance();
  texture->init_(device, bitmap, desc);
  return texture;
}

std::shared_ptr<Texture> Texture::create(const Device_ptr& device, const Texture_desc& desc) {
  auto texture = create_instance();
  texture->init_(device, desc);
  return texture;
}

std::shared_ptr<Texture> Texture::create(const Device_ptr& device, const Bytes& bytes, const Texture_desc& desc) {
  auto texture = create_instance();
  texture->init_(device, bytes, desc);
  return texture;
}

std::shared_ptr<Texture> Texture::create_compressed(const Device_ptr& device, const Bytes& bytes,
                                                    const Texture_desc& desc) {
  auto texture = create_instance();
  texture->init_compressed_(device, bytes, desc);
  return texture;
}

}  // namespace HAL
}  // namespace Wexo_ostrel
