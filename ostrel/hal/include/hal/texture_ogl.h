// OpenGL ES texture. Modes asked for by the setters are held apart from the
// applied ones in the description and sent only at the next bind, so a
// texture bound many times a frame sets its parameters once.
#pragma once

#include "hal/texture.h"

#include <GLES2/gl2.h>

namespace Wexo_ostrel {
namespace HAL {

class Texture_ogl : public Texture {
public:
  Texture_ogl() = default;
  // Deletes the GL texture; render thread only.
  ~Texture_ogl() override;

  bool load_sub_texture(const Device_ptr& device, const std::shared_ptr<SkBitmap>& bitmap, int x,
                        int y, int, int) override;
  void update_texture_data(const Device_ptr& device, const Bytes& bytes) override;
  bool bind(const Device_ptr& device, unsigned unit) override;
  void generate_mipmpaps(const Device_ptr& device) override;
  void set_sampling_mode(Graphics_abstraction::Texture_sampling_mode mode) override
  {
    sampling_mode_ = mode;
  }
  void set_wrap_mode(Graphics_abstraction::Texture_wrap_mode mode) override { wrap_mode_ = mode; }
  void set_mipmap_mode(Graphics_abstraction::Texture_mipmap_mode mode) override
  {
    mipmap_mode_ = mode;
  }
  bool init_(const Device_ptr& device, const std::shared_ptr<SkBitmap>& bitmap,
             const Texture_desc& desc) override;
  bool init_(const Device_ptr& device, const Texture_desc& desc) override;
  bool init_(const Device_ptr& device, const Bytes& bytes, const Texture_desc& desc) override;
  bool init_compressed_(const Device_ptr& device, const Bytes& bytes,
                        const Texture_desc& desc) override;

  GLuint texture_gl() const { return name_; }
  // The texture owns `name` from now on.
  void set_texture_gl(GLuint name) { name_ = name; }

private:
  GLenum target_() const;
  // The shared start of the init_ operations: copy the description, make
  // and bind the GL texture. True when GL reported an error.
  bool begin_init_(const Device_ptr& device, const Texture_desc& desc, bool select_unit_0);
  // Filters, wrap mode, unit restore and the final error check; `failed`
  // carries an error an earlier step already read.
  bool end_init_(const Device_ptr& device, GLenum min_filter, GLenum mag_filter, bool restore_unit,
                 bool failed);

  // Reports a direct glBindTexture on `unit` to the bind helper.
  void note_bound_(const Device_ptr& device, unsigned unit, GLuint name);

  GLuint name_ = 0;
  // To tell the bind helper when the GL texture goes away.
  std::weak_ptr<Device> device_ref_;
  Graphics_abstraction::Texture_sampling_mode sampling_mode_ =
      Graphics_abstraction::Texture_sampling_mode::point;
  Graphics_abstraction::Texture_wrap_mode wrap_mode_ =
      Graphics_abstraction::Texture_wrap_mode::clamp;
  Graphics_abstraction::Texture_mipmap_mode mipmap_mode_ =
      Graphics_abstraction::Texture_mipmap_mode::none;
};

} // namespace HAL
} // namespace Wexo_ostrel
