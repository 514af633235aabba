// A GPU image: a 2D texture or cube map described by a Texture_desc, made
// from a bitmap, raw bytes, block-compressed bytes or as empty storage.
// Sampling, wrap and mipmap modes set on it take effect at the next bind.
// Bitmaps are uploaded mirrored by default, so texture coordinate (0, 0)
// addresses the bitmap's bottom-left pixel. Render thread only.
#pragma once

#include "hal/graphics_hardware_resource.h"
#include "hal/texture_desc.h"
#include "platform/sk_bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

class Device;

class Texture : public Graphics_hardware_resource, public std::enable_shared_from_this<Texture> {
public:
  using Device_ptr = std::shared_ptr<Device>;
  using Bytes = std::vector<unsigned char>;

  // Without GL object; frame buffers give it theirs.
  static std::shared_ptr<Texture> create();
  // The next four return the texture even when its set-up failed (GL name
  // 0 then); only the empty-storage form throws, for a zero width.
  static std::shared_ptr<Texture> create(const Device_ptr& device,
                                         const std::shared_ptr<SkBitmap>& bitmap,
                                         const Texture_desc& desc);
  static std::shared_ptr<Texture> create(const Device_ptr& device, const Texture_desc& desc);
  // Rows as GL reads them with 4-byte unpack alignment.
  static std::shared_ptr<Texture> create(const Device_ptr& device, const Bytes& bytes,
                                         const Texture_desc& desc);
  // desc.mip_levels levels, one after the other.
  static std::shared_ptr<Texture> create_compressed(const Device_ptr& device, const Bytes& bytes,
                                                    const Texture_desc& desc);

  ~Texture() override = default;
  void print(std::ostream& out) const override;

  const Texture_desc& desc() const { return desc_; }
  // Copies a whole description in; requested modes stay as they are.
  void set_desc(const Texture_desc& desc) { desc_ = desc; }
  std::int32_t id() const { return id_; }

  // The bitmap is always mirrored; x and y are in the texture's bottom-up
  // rows. The caller binds the texture first.
  virtual bool load_sub_texture(const Device_ptr& device, const std::shared_ptr<SkBitmap>& bitmap,
                                int x, int y, int, int) = 0;
  // Whole image, width x height x bytes per texel tightly packed, not
  // flipped. The caller binds the texture first.
  virtual void update_texture_data(const Device_ptr& device, const Bytes& bytes) = 0;
  virtual bool bind(const Device_ptr& device, unsigned unit) = 0;
  virtual void generate_mipmpaps(const Device_ptr& device) = 0;
  virtual void set_sampling_mode(Graphics_abstraction::Texture_sampling_mode mode)
  {
    desc_.sampling_mode = mode;
  }
  virtual void set_wrap_mode(Graphics_abstraction::Texture_wrap_mode mode)
  {
    desc_.wrap_mode = mode;
  }
  virtual void set_mipmap_mode(Graphics_abstraction::Texture_mipmap_mode mode)
  {
    desc_.mipmap_mode = mode;
  }
  virtual bool init_(const Device_ptr& device, const std::shared_ptr<SkBitmap>& bitmap,
                     const Texture_desc& desc) = 0;
  virtual bool init_(const Device_ptr& device, const Texture_desc& desc) = 0;
  virtual bool init_(const Device_ptr& device, const Bytes& bytes, const Texture_desc& desc) = 0;
  virtual bool init_compressed_(const Device_ptr& device, const Bytes& bytes,
                                const Texture_desc& desc) = 0;

protected:
  Texture();

  Texture_desc desc_;

private:
  std::int32_t id_;
};

// The uninitialised back-end texture.
std::shared_ptr<Texture> create_instance();

// A new 8888 bitmap whose row r is row height - 1 - r of `bitmap`; empty
// for an empty argument or when the bitmap cannot be made (which is logged).
std::shared_ptr<SkBitmap> create_mirrored_bitmap(const std::shared_ptr<SkBitmap>& bitmap);

} // namespace HAL
} // namespace Wexo_ostrel
