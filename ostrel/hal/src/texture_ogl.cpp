// OpenGL ES textures: the four ways of making one, binding with deferred
// mode changes, partial and whole updates, and mipmap generation. Every
// upload states its unpack alignment and checks that the source holds all
// the bytes GL will read.
#include "hal/texture_ogl.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "platform/system_log.h"

#include <algorithm>
#include <cstring>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// Makes, binds and updates GL textures, keeping the device's bind helper in step with what GL has
// bound. Each init_ variant checks its input, then calls begin_init_ to generate and bind a name,
// uploads, and calls end_init_ to set filters and wrapping or to undo everything on an error.
// desc_ holds the modes GL was last given, while separate members hold the modes asked for; bind
// sends the difference. The partial and whole updates write to the texture already bound, so
// callers bind first.
void log_error(const char* text)
{
  Platform::log_print(Platform::log_error, "Ostrel", "%s", text);
}

GLint gl_wrap_mode(GA::Texture_wrap_mode mode)
{
  switch (mode) {
  case GA::Texture_wrap_mode::repeat:
    return GL_REPEAT;
  case GA::Texture_wrap_mode::mirror:
    return GL_MIRRORED_REPEAT;
  // clamp, and every value without a GL counterpart (3 included).
  default:
    return GL_CLAMP_TO_EDGE;
  }
}

struct Gl_format {
  unsigned size = 4, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
  int internal_format = GL_RGBA;
  explicit Gl_format(GA::Pixel_format pixel_format)
  {
    format_to_gl_size_and_format(pixel_format, size, format, type, internal_format);
  }
};

// Bytes between row starts when GL unpacks with `alignment`.
std::size_t row_stride(std::size_t row_bytes, std::size_t alignment)
{
  // Rounds up to a multiple of the alignment: 15 bytes at 4 give (15 + 3) / 4 * 4 = 16, and 16
  // stays 16.
  return (row_bytes + alignment - 1) / alignment * alignment;
}

} // namespace

// A name of 0 means that no GL texture was made or that end_init_ already deleted it. The device
// is held weakly, so it may be gone by now, and then there is no helper left to tell.
Texture_ogl::~Texture_ogl()
{
  if (name_ == 0)
    return;
  gl().glDeleteTextures(1, &name_); // also unbinds it from every unit
  if (auto device = device_ref_.lock())
    device->get_bind_helper()->forget_texture(id());
}

// Records a binding in the device's helper and remembers the device for the destructor. Without a
// device nothing is recorded. Every glBindTexture of a live name needs this, or a later bind could
// be skipped on stale information.
void Texture_ogl::note_bound_(const Device_ptr& device, unsigned unit, GLuint name)
{
  if (!device)
    return;
  device_ref_ = device;
  device->get_bind_helper()->note_texture_bound(unit, target_() == GL_TEXTURE_CUBE_MAP,
                                                name ? id() : -1, name);
}

GLenum Texture_ogl::target_() const
{
  // OpenGL ES 2 has no one-dimensional target, so a texture_1d such as the 256 by 1 quad lookup
  // lives in a 2D texture.
  return desc_.texture_type == Texture_desc::texture_cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Returns true on failure, the reverse of the init_ methods; the value is meant for the failed
// argument of end_init_. The texture stays bound for the upload that follows.
bool Texture_ogl::begin_init_(const Device_ptr& device, const Texture_desc& desc,
                              bool select_unit_0)
{
  if (&desc != &desc_)
    desc_ = desc;
  // The requested modes start equal to desc_, so the first bind sends no parameters until one of
  // them is changed.
  sampling_mode_ = desc_.sampling_mode;
  wrap_mode_ = desc_.wrap_mode;
  mipmap_mode_ = desc_.mipmap_mode;
  // Errors left over from earlier GL calls would otherwise count as failures of this texture.
  clear_gl_errors();
  gl().glGenTextures(1, &name_);
  const bool failed = get_gl_error() != nullptr;
  if (failed)
    log_error("Texture_ogl::init - error generating texture");
  if (select_unit_0)
    gl().glActiveTexture(GL_TEXTURE0);
  gl().glBindTexture(target_(), name_);
  // The helper is not told that unit 0 became active; end_init_ switches GL back to the unit the
  // helper has on record.
  const unsigned unit =
      select_unit_0 ? 0u
                    : (device ? device->get_bind_helper()->active_texture_unit() : 0xFFFFFFFFu);
  note_bound_(device, unit, name_);
  return failed;
}

// Works on the texture begin_init_ bound, so nothing may bind another to that target in between.
// On any error the GL texture is deleted and false returned.
bool Texture_ogl::end_init_(const Device_ptr& device, GLenum min_filter, GLenum mag_filter,
                            bool restore_unit, bool failed)
{
  const GLenum target = target_();
  // The parameters go out before the unit is switched back, since they apply to the texture bound
  // on the active unit.
  gl().glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter));
  gl().glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag_filter));
  gl().glTexParameteri(target, GL_TEXTURE_WRAP_S, gl_wrap_mode(desc_.wrap_mode));
  gl().glTexParameteri(target, GL_TEXTURE_WRAP_T, gl_wrap_mode(desc_.wrap_mode));
  if (restore_unit && device) {
    // Unit 0 was selected for the set-up; give the helper's unit back.
    const unsigned unit = device->get_bind_helper()->active_texture_unit();
    // When the helper has no usable unit on record, GL may stay on unit 0: the next bind finds its
    // unit different and selects it.
    if (unit != 0xFFFFFFFFu && unit != 0)
      gl().glActiveTexture(GL_TEXTURE0 + unit);
  }
  // Reading an error takes it off GL's queue: earlier steps pass theirs in.
  if (get_gl_error() || failed) {
    clear_gl_errors();
    gl().glBindTexture(target, 0);
    gl().glDeleteTextures(1, &name_);
    // With the name at 0 the destructor does not delete again, and generate_mipmpaps refuses to
    // run.
    name_ = 0;
    if (device)
      device->get_bind_helper()->forget_texture(id());
    return false;
  }
  return true;
}

bool Texture_ogl::init_(const Device_ptr& device, const Texture_desc& desc)
{
  // Zero width throws here, while the variants that take data report bad input by returning false.
  if (desc.width == 0)
    throw Common::Invalid_argument_exception("Texture_ogl::init texture width is zero.",
                                             Common::component_hal);
  const bool failed = begin_init_(device, desc, true);
  const Gl_format f(desc_.pixel_format);
  gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (target_() == GL_TEXTURE_2D)
    gl().glTexImage2D(GL_TEXTURE_2D, 0, f.internal_format, desc_.width, desc_.height, 0, f.format,
                      f.type, nullptr);
  // Only level 0 gets storage. With mipmaps on, GL treats the texture as incomplete until
  // generate_mipmpaps has filled the other levels.
  const bool mipmapped = desc_.mipmap_mode == GA::Texture_mipmap_mode::linear;
  return end_init_(device, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR, true,
                   failed);
}

bool Texture_ogl::init_(const Device_ptr& device, const std::shared_ptr<SkBitmap>& bitmap,
                        const Texture_desc& desc)
{
  // This and the copies below come before begin_init_, so an early false leaves no GL name behind
  // and desc_ unchanged.
  if (!bitmap || bitmap->width() != desc.width || bitmap->height() != desc.height)
    return false;
  std::shared_ptr<SkBitmap> source = bitmap;
  if (desc.flip_vertically) {
    source = create_mirrored_bitmap(bitmap);
    if (!source)
      return false;
  } else if (!source->isNull() && source->rowBytes() != std::size_t(source->width()) * 4) {
    // OpenGL ES 2 reads rows packed; a bitmap with padded rows goes up
    // through a packed copy.
    source = std::make_shared<SkBitmap>();
    if (!bitmap->copyTo(source.get()))
      return false;
  }
  const bool failed = begin_init_(device, desc, true);
  const Gl_format f(desc_.pixel_format);
  gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum target = target_();
  if (target == GL_TEXTURE_2D)
    gl().glTexImage2D(GL_TEXTURE_2D, 0, f.internal_format, desc_.width, desc_.height, 0, f.format,
                      f.type, source->getPixels());
  const bool mipmapped = desc_.mipmap_mode == GA::Texture_mipmap_mode::linear;
  if (mipmapped)
    gl().glGenerateMipmap(target);
  return end_init_(device, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR, true,
                   failed);
}

bool Texture_ogl::init_(const Device_ptr& device, const Bytes& bytes, const Texture_desc& desc)
{
  if (bytes.empty() || desc.width < 0 || desc.height < 0)
    return false;
  // GL reads rows of width x texel bytes, each starting on a 4-byte
  // boundary; a shorter vector would be read past its end.
  const std::size_t texel_bytes = gl_bytes_per_texel(desc.pixel_format);
  const std::size_t row_bytes = std::size_t(desc.width) * texel_bytes;
  const std::size_t stride = row_stride(row_bytes, 4);
  const std::size_t height = std::size_t(desc.height);
  // The last row needs no padding. With 3-byte texels, a 5 by 4 image has rows of 15 bytes at a
  // stride of 16 and needs 16 * 3 + 15 = 63 bytes.
  const std::size_t needed = height == 0 ? 0 : stride * (height - 1) + row_bytes;
  if (texel_bytes == 0 || bytes.size() < needed)
    return false;
  const unsigned char* pixels = bytes.data();
  Bytes flipped;
  if (desc.flip_vertically && height > 0) {
    flipped.assign(stride * height, 0);
    // Only row_bytes are copied per row, because the padding after the last source row may not
    // exist. In the 5 by 4 example, row 0 is taken from bytes 48 to 62.
    for (std::size_t row = 0; row < height; ++row)
      std::memcpy(flipped.data() + row * stride, bytes.data() + (height - 1 - row) * stride,
                  row_bytes);
    pixels = flipped.data();
  }
  bool failed = begin_init_(device, desc, true);
  const Gl_format f(desc_.pixel_format);
  // Has to agree with the 4 used for the stride above, or GL would step through the rows
  // differently from the size check.
  gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const GLenum target = target_();
  if (target == GL_TEXTURE_2D)
    gl().glTexImage2D(GL_TEXTURE_2D, 0, f.internal_format, desc_.width, desc_.height, 0, f.format,
                      f.type, pixels);
  if (get_gl_error()) {
    log_error("Texture_ogl::init_ - error initializing texture");
    // The error has just been read and would be invisible to end_init_, so it travels in this
    // flag.
    failed = true;
  }
  const bool mipmapped = desc_.mipmap_mode == GA::Texture_mipmap_mode::linear;
  if (mipmapped)
    gl().glGenerateMipmap(target);
  // Textures made from bytes start with nearest filters, where those made from a bitmap start with
  // linear ones.
  return end_init_(device, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST, true,
                   failed);
}

bool Texture_ogl::init_compressed_(const Device_ptr& device, const Bytes& bytes,
                                   const Texture_desc& desc)
{
  if (bytes.empty())
    return false;
  // 0 stands for a pixel format that has no compressed GL counterpart.
  const GLenum internal_format = compressed_gl_internal_format(desc.pixel_format);
  if (internal_format == 0 || desc.width < 0 || desc.height < 0 || desc.mip_levels < 0)
    return false;
  // Every level must be there before GL reads any: a 4x4 block covers up
  // to 4 texels each way, so a 6-texel row needs 2 blocks.
  const std::size_t block_bytes = desc.pixel_format == GA::dxt1 ? 8 : 16;
  struct Level {
    int width, height;
    std::size_t bytes;
  };
  std::vector<Level> levels;
  std::size_t total = 0;
  // A 6 by 6 dxt1 image with three levels has sizes 6, 3 and 1: four blocks, one and one, so 32 +
  // 8 + 8 = 48 bytes.
  for (int i = 0, w = desc.width, h = desc.height; i < desc.mip_levels; ++i) {
    const std::size_t across = w > 0 ? std::max(1, (w + 3) / 4) : 0;
    const std::size_t down = h > 0 ? std::max(1, (h + 3) / 4) : 0;
    levels.push_back({w, h, across * down * block_bytes});
    total += levels.back().bytes;
    // Halving rounds down and stops at 1, so a long narrow image keeps valid sizes for its last
    // levels.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  if (total > bytes.size())
    return false;
  // Unit 0 is not selected here: the texture is bound on the unit that is already active, so
  // end_init_ has none to restore.
  bool failed = begin_init_(device, desc, false);
  const unsigned char* data = bytes.data();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    gl().glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internal_format,
                                levels[i].width, levels[i].height, 0,
                                static_cast<GLsizei>(levels[i].bytes), data);
    data += levels[i].bytes;
  }
  if (get_gl_error()) {
    log_error("Texture_ogl::init_ - error initializing texture");
    failed = true;
  }
  const bool mipmapped = desc_.mipmap_mode == GA::Texture_mipmap_mode::linear;
  if (mipmapped)
    gl().glGenerateMipmap(target_());
  return end_init_(device, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST, false,
                   failed);
}

// Needs a device, which is used unchecked. The unit is selected even if the texture is already
// bound there, because the parameter calls below act on the active unit.
bool Texture_ogl::bind(const Device_ptr& device, unsigned unit)
{
  const GLenum target = target_();
  auto& helper = device->get_bind_helper();
  if (helper->active_texture_unit() != unit) {
    gl().glActiveTexture(GL_TEXTURE0 + unit);
    helper->set_active_texture_unit(unit);
  }
  // Binding the texture its unit already holds would only make GL check
  // its sampler state again at the next draw.
  if (!helper->texture_bound(unit, target == GL_TEXTURE_CUBE_MAP, id(), name_)) {
    gl().glBindTexture(target, name_);
    note_bound_(device, unit, name_);
  }
  if (sampling_mode_ != desc_.sampling_mode || mipmap_mode_ != desc_.mipmap_mode) {
    const GLint filter =
        sampling_mode_ == GA::Texture_sampling_mode::point ? GL_NEAREST : GL_LINEAR;
    // Mipmapping decides the shrinking filter alone: point sampling with linear mipmaps gives
    // GL_LINEAR_MIPMAP_LINEAR for shrinking and GL_NEAREST for enlarging.
    const GLint min_filter =
        mipmap_mode_ == GA::Texture_mipmap_mode::linear ? GL_LINEAR_MIPMAP_LINEAR : filter;
    gl().glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min_filter);
    gl().glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    // Recording what was sent stops the next bind from sending it again.
    desc_.sampling_mode = sampling_mode_;
    desc_.mipmap_mode = mipmap_mode_;
  }
  if (wrap_mode_ != desc_.wrap_mode) {
    gl().glTexParameteri(target, GL_TEXTURE_WRAP_S, gl_wrap_mode(wrap_mode_));
    gl().glTexParameteri(target, GL_TEXTURE_WRAP_T, gl_wrap_mode(wrap_mode_));
    desc_.wrap_mode = wrap_mode_;
  }
  return true;
}

void Texture_ogl::generate_mipmpaps(const Device_ptr& device)
{
  // desc_ changes when bind applies a mode, so a newly requested mipmap mode counts only after the
  // next bind.
  if (desc_.mipmap_mode != GA::Texture_mipmap_mode::linear)
    throw Common::Internal_error_exception(
        "Texture_ogl::generate_mipmpaps ERROR, mimpap mode isn't enabled!", Common::component_hal);
  if (name_ == 0)
    throw Common::Internal_error_exception(
        "Texture_ogl::generate_mipmpaps ERROR, internal texture is not initialized!",
        Common::component_hal);
  gl().glBindTexture(target_(), name_);
  // The bind above replaced whatever the active unit held; unless the helper hears of it, a later
  // bind of that earlier texture would be skipped.
  if (device)
    note_bound_(device, device->get_bind_helper()->active_texture_unit(), name_);
  gl().glGenerateMipmap(target_());
}

// Replaces the whole of level 0 in the bound texture. Smaller mipmap levels keep their old
// contents until generate_mipmpaps runs.
void Texture_ogl::update_texture_data(const Device_ptr& device, const Bytes& bytes)
{
  if (!device || bytes.empty())
    throw Common::Null_value_exception("", Common::component_hal);
  // Negative sizes become 0 before the conversion, as they would otherwise wrap to huge values.
  // Rows are counted without padding, so 5 by 4 texels of 3 bytes must be exactly 60 bytes, not
  // the 63 that init_ asks for.
  const std::size_t expected = std::size_t(std::max(desc_.width, 0)) *
                               std::size_t(std::max(desc_.height, 0)) *
                               gl_bytes_per_texel(desc_.pixel_format);
  if (bytes.size() != expected)
    throw Common::Out_of_range_exception("input data buffer dimensions are out of range",
                                         Common::component_hal);
  const Gl_format f(desc_.pixel_format);
  clear_gl_errors();
  // The bytes are tightly packed; the last upload may have left 4.
  gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc_.width, desc_.height, f.format, f.type,
                       bytes.data());
  if (get_gl_error())
    log_error("Texture_ogl::update_texture_data - error updating texture");
}

// Writes a mirrored copy of the bitmap at x, y in the bound texture, whatever
// desc_.flip_vertically says. The size comes from the bitmap; the last two arguments are not read.
// A GL error is logged and does not change the result.
bool Texture_ogl::load_sub_texture(const Device_ptr&, const std::shared_ptr<SkBitmap>& bitmap,
                                   int x, int y, int, int)
{
  if (!bitmap)
    return false;
  auto mirrored = create_mirrored_bitmap(bitmap);
  if (!mirrored)
    return false;
  clear_gl_errors();
  const Gl_format f(desc_.pixel_format);
  if (desc_.texture_type != Texture_desc::texture_cube) {
    gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl().glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, mirrored->width(), mirrored->height(), f.format,
                         f.type, mirrored->getPixels());
    if (get_gl_error())
      log_error("Texture_ogl::load_sub_texture - error updating texture");
  }
  return true;
}

} // namespace HAL
} // namespace Wexo_ostrel
