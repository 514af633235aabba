// Texture creation by graphics API, identifiers and print.
#include "hal/texture.h"

#include "bitmap_mirror.h"
#include "hal/id_generator.h"
#include "hal/texture_ogl.h"
#include "platform/system_log.h"

#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

// Builds texture descriptions and makes textures, always as Texture_ogl objects. The create
// functions that take a description make an instance and hand the data to the matching init_
// method, which does the GL work. The mirrored copy made here serves the flipped bitmap uploads
// and the partial updates of Texture_ogl.
Texture::Texture() : id_(Id_generator<Texture>::next_id()) {}

// Fills in a clamped, linearly filtered texture without mipmaps; callers change single fields
// afterwards, as the quad lookup does with the type.
Texture_desc make_2d_texture_desc(Graphics_abstraction::Pixel_format format,
                                  Texture_desc::Usage usage, bool flip_vertically,
                                  bool render_target, std::int32_t width, std::int32_t height)
{
  Texture_desc desc;
  desc.texture_type = Texture_desc::texture_2d;
  desc.pixel_format = format;
  desc.usage = usage;
  desc.wrap_mode = Graphics_abstraction::Texture_wrap_mode::clamp;
  desc.mipmap_mode = Graphics_abstraction::Texture_mipmap_mode::none;
  desc.sampling_mode = Graphics_abstraction::Texture_sampling_mode::linear;
  desc.flip_vertically = flip_vertically;
  desc.render_target = render_target;
  desc.width = width;
  desc.height = height;
  // init_compressed_ uploads as many levels as this says, so with 0 it uploads none.
  desc.mip_levels = 0;
  desc.count = 1;
  return desc;
}

void Texture::print(std::ostream& out) const
{
  out << "Texture " << id_ << '\n' << std::flush;
}

// Only OpenGL ES exists in this build; every API value falls back to it.
std::shared_ptr<Texture> create_instance()
{
  return std::make_shared<Texture_ogl>();
}

// Gives null for a null bitmap and for either kind of mirroring failure, the latter two with a log
// entry. Callers have to test the result before reading pixels.
std::shared_ptr<SkBitmap> create_mirrored_bitmap(const std::shared_ptr<SkBitmap>& bitmap)
{
  if (!bitmap)
    return nullptr;
  auto mirrored = std::make_shared<SkBitmap>();
  switch (mirror_bitmap(*bitmap, *mirrored)) {
  case Mirror_result::done:
    return mirrored;
  case Mirror_result::no_bitmap:
    Platform::log_print(Platform::log_error, "Ostrel",
                        "create_mirrored_bitmap_ FAILED to create_ bitmap");
    return nullptr;
  case Mirror_result::no_memory:
    Platform::log_print(Platform::log_error, "Ostrel",
                        "create_mirrored_bitmap_ FAILED to allocate memory");
    return nullptr;
  }
  // Reached only by a result outside the three cases above.
  return nullptr;
}

// Makes the object alone: no init_ runs, so no GL texture is generated.
std::shared_ptr<Texture> Texture::create()
{
  return create_instance();
}

// The bitmap must have exactly the width and height in desc, or init_ stops before making a GL
// texture. Its result is not passed on, so a non-null pointer does not tell that the upload took
// place.
std::shared_ptr<Texture> Texture::create(const Device_ptr& device,
                                         const std::shared_ptr<SkBitmap>& bitmap,
                                         const Texture_desc& desc)
{
  auto texture = create_instance();
  texture->init_(device, bitmap, desc);
  return texture;
}

// Allocates storage without contents. A width of zero makes init_ throw, and the exception passes
// through to the caller.
std::shared_ptr<Texture> Texture::create(const Device_ptr& device, const Texture_desc& desc)
{
  auto texture = create_instance();
  texture->init_(device, desc);
  return texture;
}

// Rows in bytes start on 4-byte boundaries, so a row of 15 bytes takes up 16.
std::shared_ptr<Texture> Texture::create(const Device_ptr& device, const Bytes& bytes,
                                         const Texture_desc& desc)
{
  auto texture = create_instance();
  texture->init_(device, bytes, desc);
  return texture;
}

// The levels lie end to end in bytes, largest first, and desc.mip_levels says how many there are.
std::shared_ptr<Texture> Texture::create_compressed(const Device_ptr& device, const Bytes& bytes,
                                                    const Texture_desc& desc)
{
  auto texture = create_instance();
  texture->init_compressed_(device, bytes, desc);
  return texture;
}

} // namespace HAL
} // namespace Wexo_ostrel
