// OpenGL ES frame buffer objects: building with own or given attachments,
// read-back turned top-down, copies into textures and the release of the
// GL names. Own GL textures are deleted here and cleared in the texture
// objects that recorded them, so no texture object is left holding a name
// GL may hand out again; the caller's textures keep theirs.
#include "hal/frame_buffer_ogl.h"

#include "common/exception.h"
#include "frame_buffer_checks.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_support.h"
#include "hal/texture_ogl.h"
#include "platform/system_log.h"

#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Renders off screen through an OpenGL ES frame buffer object whose attachments are textures made
// here or the caller's. bind_ records the binding to return to, then bind_resources either binds
// the existing object again or rebuilds it through one of the two init_ overloads, which end in
// finish_; un_bind goes back to the recorded binding. A recorded size of 0 means that the next
// bind builds again. The flags own_color_ and own_depth_stencil_ decide which GL names
// delete_resources may delete. The GL context must be current for all of this, in the destructor
// too.
void log_error(const char* text)
{
  Platform::log_print(Platform::log_error, "Ostrel", "%s", text);
}

// True (and logged with the GL error's name) when GL reported an error.
bool gl_failed(const char* prefix)
{
  const char* error = get_gl_error();
  if (!error)
    return false;
  Platform::log_print(Platform::log_error, "Ostrel", "%s: gl error = %s", prefix, error);
  return true;
}

// Gives null both for an empty pointer and for a texture of another back end, so callers need just
// one test.
Texture_ogl* as_ogl(const std::shared_ptr<Texture>& texture)
{
  return dynamic_cast<Texture_ogl*>(texture.get());
}

// Works on whatever texture is bound, so bind_on_unit_0 comes first. Only level 0 exists, and GL's
// default minifying filter wants mipmaps; without GL_NEAREST the texture would be incomplete when
// sampled. Clamping is what OpenGL ES 2 demands for sizes that are not powers of two. A caller's
// texture has its parameters changed as well.
void set_attachment_parameters()
{
  gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Binds `name` on unit 0 (already selected) and tells the helper, whose
// record of unit 0 would otherwise name a texture GL no longer has there.
void bind_on_unit_0(const std::shared_ptr<Device>& device, const std::shared_ptr<Texture>& texture,
                    GLuint name)
{
  gl().glBindTexture(GL_TEXTURE_2D, name);
  if (device)
    device->get_bind_helper()->note_texture_bound(0, false, texture ? texture->id() : -1, name);
}

// Core OpenGL ES 2 has no combined depth/stencil attachment point, so the same packed texture is
// attached twice.
bool attach_depth_stencil(GLuint name, const char* prefix)
{
  gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, name, 0);
  if (gl_failed(prefix))
    return false;
  gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, name, 0);
  return !gl_failed(prefix);
}

// Deletes a name this frame buffer made and clears it in the texture
// object that recorded it.
void delete_own_texture(GLuint& name, const std::shared_ptr<Texture>& recorded)
{
  if (name == 0)
    return;
  // Cleared only while the object still records this very name; if it has been given another one
  // since, that one stays.
  if (auto* texture = as_ogl(recorded); texture && texture->texture_gl() == name)
    texture->set_texture_gl(0);
  gl().glDeleteTextures(1, &name);
  name = 0;
}

// Points the recorded texture object at a GL texture this frame buffer
// made. A GL texture the object held before is its own and goes with it.
void repoint(const std::shared_ptr<Texture>& recorded, GLuint name)
{
  auto* texture = as_ogl(recorded);
  if (!texture)
    return;
  GLuint old = texture->texture_gl();
  // Comparing with the new name keeps a repeated call from deleting the texture it is about to
  // record.
  if (old != 0 && old != name)
    gl().glDeleteTextures(1, &old);
  texture->set_texture_gl(name);
}

Texture_desc own_attachment_desc(Graphics_abstraction::Pixel_format format, bool render_target,
                                 unsigned width, unsigned height)
{
  return make_2d_texture_desc(format, Texture_desc::usage_default, false, render_target,
                              std::int32_t(width), std::int32_t(height));
}

} // namespace

Frame_buffer_OGL::Frame_buffer_OGL(Usage usage, Color_byte_order order,
                                   Use_depth_stencil_buffer depth)
    : Frame_buffer(usage, order, depth)
{
}

Frame_buffer_OGL::Frame_buffer_OGL(Usage usage, Color_byte_order order, const Texture_ptr& color,
                                   const Texture_ptr& depth_stencil)
    : Frame_buffer(usage, order, color, depth_stencil)
{
}

Frame_buffer_OGL::~Frame_buffer_OGL()
{
  delete_resources();
}

// The GL call is skipped when the helper already records unit 0. Without a device there is no
// record to rely on, so the unit is selected each time.
void Frame_buffer_OGL::select_unit_0_(const Device_ptr& device)
{
  auto* helper = device ? device->get_bind_helper().get() : nullptr;
  if (helper && helper->active_texture_unit() == 0)
    return;
  gl().glActiveTexture(GL_TEXTURE0);
  if (helper)
    helper->set_active_texture_unit(0);
}

bool Frame_buffer_OGL::bind_(const Device_ptr& device, unsigned width, unsigned height)
{
  GLint current = 0;
  gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
  // Bound again without un_bind: the binding to go back to is still the old one.
  if (framebuffer_ == 0 || current != static_cast<GLint>(framebuffer_))
    previous_framebuffer_ = current;
  return bind_resources(device, width, height);
}

bool Frame_buffer_OGL::bind_resources(const Device_ptr& device, unsigned width, unsigned height)
{
  // Fast path: same size and an object already built, so binding is enough and the attachments
  // keep their contents.
  if (framebuffer_ != 0 && width == width_ && height == height_) {
    clear_gl_errors();
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (get_gl_error()) {
      // Forgetting the size sends the next bind past the fast path and into a rebuild.
      width_ = height_ = 0;
      bound_ = false;
      return false;
    }
    bound_ = true;
    return true;
  }
  // Only the caller's textures are bound again as they are; own ones (also
  // after a release, when their names are gone) are made anew.
  const bool given =
      (color_attachment_ && !own_color_) || (depth_stencil_attachment_ && !own_depth_stencil_);
  if (width_ == 0 && height_ == 0 && given)
    return init_(device, width, height, color_attachment_, depth_stencil_attachment_);
  return init_(device, width, height);
}

bool Frame_buffer_OGL::make_framebuffer_()
{
  // The new object is left bound, because the attachment calls in both init_ overloads act on the
  // bound frame buffer.
  gl().glGenFramebuffers(1, &framebuffer_);
  if (framebuffer_ == 0) {
    log_error("Frame_buffer_OGL::init_ FAILED to create_ FramebufferName");
    return false;
  }
  gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return !gl_failed("Frame_buffer_OGL::init_ glBindFramebuffer");
}

bool Frame_buffer_OGL::init_(const Device_ptr& device, unsigned width, unsigned height)
{
  // GL keeps an error until it is read, so old ones are dropped first; otherwise a step below
  // would be blamed for them.
  clear_gl_errors();
  // Drops the old names but keeps the texture objects, so a rebuild at another size gives the same
  // color_attachment_ object a new GL name and its holders need not fetch it again.
  delete_resources();
  if (!make_framebuffer_())
    return false;

  gl().glGenTextures(1, &color_texture_);
  if (color_texture_ == 0) {
    log_error("Frame_buffer_OGL::init_ FAILED to create_ TextutreName");
    return false;
  }
  // Set before the steps that can fail, so that a build broken off halfway still has its texture
  // deleted by the next delete_resources.
  own_color_ = true;
  select_unit_0_(device);
  // On the first build color_attachment_ is still empty, and the helper is told id -1 with the new
  // name.
  bind_on_unit_0(device, color_attachment_, color_texture_);
  gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  set_attachment_parameters();
  // Null data only reserves storage: the pixels are undefined until something is drawn, cleared or
  // copied into them.
  gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  if (gl_failed("Frame_buffer_OGL::init_ glTexImage2D"))
    return false;
  if (!color_attachment_)
    color_attachment_ = Texture::create();
  color_attachment_->set_desc(
      own_attachment_desc(Graphics_abstraction::b8g8r8a8, true, width, height));
  // Done once storage exists, so the texture object does not receive a name whose allocation
  // failed.
  repoint(color_attachment_, color_texture_);
  gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture_,
                              0);
  if (gl_failed("Frame_buffer_OGL::init_ FrameBufferOGLTexture2D"))
    return false;

  if (depth_stencil_ == with_depth_stencil) {
    // Unit 0 is still selected from the color texture, so it is not selected again here.
    gl().glGenTextures(1, &depth_stencil_texture_);
    own_depth_stencil_ = true;
    bind_on_unit_0(device, depth_stencil_attachment_, depth_stencil_texture_);
    set_attachment_parameters();
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_OES, static_cast<GLsizei>(width),
                      static_cast<GLsizei>(height), 0, GL_DEPTH_STENCIL_OES,
                      GL_UNSIGNED_INT_24_8_OES, nullptr);
    if (gl_failed("Frame_buffer_OGL::init_ FrameBufferOGLTexture2D"))
      return false;
    if (!depth_stencil_attachment_)
      depth_stencil_attachment_ = Texture::create();
    depth_stencil_attachment_->set_desc(
        own_attachment_desc(Graphics_abstraction::d24fs8, false, width, height));
    repoint(depth_stencil_attachment_, depth_stencil_texture_);
    if (!attach_depth_stencil(depth_stencil_texture_,
                              "Frame_buffer_OGL::init_ FrameBufferOGLTexture2D"))
      return false;
  }
  return finish_(width, height);
}

bool Frame_buffer_OGL::init_(const Device_ptr& device, unsigned width, unsigned height,
                             const Texture_ptr& color, const Texture_ptr& depth_stencil)
{
  // Refused before anything is released, so the existing state survives this failure.
  if (!color && !depth_stencil)
    return false;
  clear_gl_errors();
  // Only the frame buffer object and CPU buffers go: the names are the caller's.
  delete_resources();
  if (!make_framebuffer_())
    return false;

  if (color) {
    color_attachment_ = color;
    own_color_ = false;
    auto* texture = as_ogl(color);
    if (!texture)
      return false;
    // Attaching name 0 would detach the color buffer instead of reporting a mistake, hence the
    // test.
    if (texture->texture_gl() == 0) {
      log_error("Frame_buffer_OGL::init_ FAILED to create_ OpenGL texture is not initialized.");
      return false;
    }
    color_texture_ = texture->texture_gl();
    select_unit_0_(device);
    bind_on_unit_0(device, color, color_texture_);
    set_attachment_parameters();
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture_,
                                0);
    if (gl_failed("Frame_buffer_OGL::init_ FrameBufferOGLTexture2D"))
      return false;
  }
  if (depth_stencil) {
    if (depth_stencil->desc().pixel_format != Graphics_abstraction::d24fs8) {
      log_error("Frame_buffer_OGL::init_ bad pixel format for the depth stencil attachment "
                "texture. Must be "
                "Pixel_format::d24fs8.");
      return false;
    }
    depth_stencil_attachment_ = depth_stencil;
    own_depth_stencil_ = false;
    auto* texture = as_ogl(depth_stencil);
    if (!texture)
      return false;
    depth_stencil_texture_ = texture->texture_gl();
    select_unit_0_(device);
    bind_on_unit_0(device, depth_stencil, depth_stencil_texture_);
    set_attachment_parameters();
    if (!attach_depth_stencil(depth_stencil_texture_,
                              "Frame_buffer_OGL::init_ FrameBufferOGLTexture2D"))
      return false;
  }
  return finish_(width, height);
}

bool Frame_buffer_OGL::allocate_cpu_buffers_(unsigned width, unsigned height)
{
  // Relies on the order of the usage values: those from render_to_texture upward get no CPU
  // memory, and read_pixels then returns false on the empty scratch_. Of the others, only
  // read_pixel_data also gets bits_, the destination of the short read_pixels.
  if (usage_ >= render_to_texture)
    return true;
  // Four bytes per pixel, so 640 by 480 takes 1228800 bytes per buffer. Widening before
  // multiplying keeps the product out of 32-bit arithmetic on 64-bit targets.
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  try {
    if (usage_ == read_pixel_data)
      bits_.assign(size, 0);
    scratch_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    log_error("FrameBufferARGB32::init_ FAILED to allocate memory for Data");
    // Both are emptied, as the first may have been filled before the second failed, and
    // read_pixels takes an empty buffer to mean that none is available.
    bits_.clear();
    scratch_.clear();
    return false;
  }
  return true;
}

bool Frame_buffer_OGL::finish_(unsigned width, unsigned height)
{
  if (!allocate_cpu_buffers_(width, height))
    return false;
  // Bound only when GL can render into it; an incomplete frame buffer keeps
  // size 0, so the next bind builds it again.
  bound_ = gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (bound_) {
    width_ = width;
    height_ = height;
  }
  return bound_;
}

bool Frame_buffer_OGL::un_bind(const Device_ptr& device)
{
  if (device)
    device->get_bind_helper()->un_bind_frame_buffer(shared_from_this());
  // Goes back to what bind_ recorded rather than to 0, so a frame buffer bound inside another
  // one's pass returns to the outer one.
  gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer_));
  bound_ = false;
  return true;
}

bool Frame_buffer_OGL::read_pixels(const Device_ptr& device)
{
  check_read_pixels_usage(usage_);
  // Empty before the first successful build and after a release, when there is nothing to read.
  if (bits_.empty())
    return false;
  return read_pixels(device, 0, 0, static_cast<int>(width_), static_cast<int>(height_),
                     bits_.data());
}

bool Frame_buffer_OGL::read_pixels(const Device_ptr&, int x, int y, int width, int height,
                                   unsigned char* destination)
{
  // 64-bit sums: x + width must not wrap past the check.
  if (!destination || x < 0 || y < 0 || width < 0 || height < 0 ||
      std::int64_t(x) + width > std::int64_t(width_) ||
      std::int64_t(y) + height > std::int64_t(height_) || scratch_.empty() || framebuffer_ == 0)
    return false;
  clear_gl_errors();
  // From this frame buffer whatever is bound now, which is put back after.
  GLint current = 0;
  gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
  if (current != static_cast<GLint>(framebuffer_))
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl().glFinish();
  // The region passed the bounds check, so it fits in scratch_, which holds the whole frame
  // buffer. The y argument counts from the bottom, as GL does; only the order of the rows written
  // out is turned.
  gl().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
  if (current != static_cast<GLint>(framebuffer_))
    gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(current));
  const std::size_t row = std::size_t(width) * 4;
  // GL delivers the bottom row first. With height 3, output rows 0, 1 and 2 come from scratch rows
  // 2, 1 and 0.
  for (int i = 0; i < height; ++i)
    std::memcpy(destination + std::size_t(i) * row,
                scratch_.data() + std::size_t(height - 1 - i) * row, row);
  return get_gl_error() == nullptr;
}

bool Frame_buffer_OGL::read_from_display_buffer(const Device_ptr& device, int width, int height)
{
  // Only while bound does previous_framebuffer_ name the buffer that lies behind this one.
  if (!bound_)
    return false;
  // The copy reads from the bound frame buffer, so the previous one is bound for its duration. The
  // pixels go from its lower left corner into this color texture.
  gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer_));
  select_unit_0_(device);
  bind_on_unit_0(device, color_attachment_, color_texture_);
  clear_gl_errors();
  gl().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  const bool failed = get_gl_error() != nullptr;
  // Bound again whether or not the copy worked, so that bound_ stays true to GL.
  gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return !failed;
}

bool Frame_buffer_OGL::copy_to_texture(const Device_ptr& device, int x, int y, int width,
                                       int height, int destination_x, int destination_y,
                                       const Texture_ptr& target)
{
  if (!target || !color_attachment_)
    return false;
  // The source size comes from the color attachment's description, so a frame buffer with depth
  // only has already returned false.
  const auto& source = color_attachment_->desc();
  const auto& to = target->desc();
  check_copy_to_texture("Frame_buffer_OGL", bound_, x, y, width, height, destination_x,
                        destination_y, source.width, source.height, to.width, to.height);
  auto* texture = as_ogl(target);
  if (!texture)
    return false;
  // The copy writes to the texture bound on the active unit and reads from the bound frame buffer,
  // which is why bound_ was checked above.
  select_unit_0_(device);
  bind_on_unit_0(device, target, texture->texture_gl());
  clear_gl_errors();
  gl().glCopyTexSubImage2D(GL_TEXTURE_2D, 0, destination_x, destination_y, x, y, width, height);
  if (get_gl_error())
    log_error("Frame_buffer_OGL::copy_to_texture, error copying from frame buffer.");
  return true;
}

void Frame_buffer_OGL::set_color_attachment(const Device_ptr& device, const Texture_ptr& texture)
{
  if (!texture)
    return;
  // The attachment call changes whichever frame buffer is bound, so this one must be.
  if (framebuffer_ == 0 || !bound_)
    throw Common::Internal_error_exception("frame buffer is not initialized or bound.",
                                           Common::component_hal);
  clear_gl_errors();
  // A wrong format is only logged, and the old attachment stays in place.
  if (texture->desc().pixel_format != Graphics_abstraction::b8g8r8a8) {
    log_error(
        "Frame_buffer_OGL::set_color_attachment FAILED bad color attachment pixel format, must be "
        "Pixel_format::b8g8r8a8.");
    return;
  }
  // Must come before color_attachment_ is replaced: the old texture object is needed to clear the
  // name it records.
  if (own_color_)
    delete_own_texture(color_texture_, color_attachment_);
  color_attachment_ = texture;
  own_color_ = false;
  auto* ogl = as_ogl(texture);
  if (!ogl)
    return;
  color_texture_ = ogl->texture_gl();
  if (color_texture_ == 0) {
    log_error("Frame_buffer_OGL::set_color_attachment FAILED to create_ OpenGL texture is not "
              "initialized.");
    return;
  }
  select_unit_0_(device);
  bind_on_unit_0(device, texture, color_texture_);
  set_attachment_parameters();
  gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture_,
                              0);
  gl_failed("Frame_buffer_OGL::set_color_attachment FrameBufferOGLTexture2D");
}

void Frame_buffer_OGL::set_depth_stencil_attachment(const Device_ptr& device,
                                                    const Texture_ptr& texture)
{
  if (!texture)
    return;
  if (framebuffer_ == 0 || !bound_)
    throw Common::Internal_error_exception(
        "Frame_buffer_OGL::set_depth_stencil_attachment frame buffer is not initialized or bound.",
        Common::component_hal);
  clear_gl_errors();
  if (texture->desc().pixel_format != Graphics_abstraction::d24fs8) {
    log_error("Frame_buffer_OGL::set_depth_stencil_attachment bad pixel format for the depth "
              "stencil attachment "
              "texture. Must be Pixel_format::d24fs8.");
    return;
  }
  if (own_depth_stencil_)
    delete_own_texture(depth_stencil_texture_, depth_stencil_attachment_);
  depth_stencil_attachment_ = texture;
  // From here the name belongs to the caller, and delete_resources leaves it alone.
  own_depth_stencil_ = false;
  auto* ogl = as_ogl(texture);
  if (!ogl)
    return;
  depth_stencil_texture_ = ogl->texture_gl();
  select_unit_0_(device);
  bind_on_unit_0(device, texture, depth_stencil_texture_);
  set_attachment_parameters();
  attach_depth_stencil(depth_stencil_texture_,
                       "Frame_buffer_OGL::set_depth_stencil_attachment FrameBufferOGLTexture2D");
}

bool Frame_buffer_OGL::delete_resources()
{
  // The frame buffer goes before its textures, so it no longer holds them when their names are
  // deleted.
  if (framebuffer_ != 0)
    gl().glDeleteFramebuffers(1, &framebuffer_);
  framebuffer_ = 0;
  // The caller's names stay with the caller's texture objects.
  if (own_color_)
    delete_own_texture(color_texture_, color_attachment_);
  if (own_depth_stencil_)
    delete_own_texture(depth_stencil_texture_, depth_stencil_attachment_);
  color_texture_ = 0;
  depth_stencil_texture_ = 0;
  bits_.clear();
  // clear alone keeps the capacity, so the vectors are also asked to give their memory back.
  bits_.shrink_to_fit();
  scratch_.clear();
  scratch_.shrink_to_fit();
  width_ = height_ = 0;
  bound_ = false;
  return true;
}

} // namespace HAL
} // namespace Wexo_ostrel
