// GL capability tests and error access. Errors are read from GL itself, so
// that the failure paths of buffers and textures see real failures.
#include "hal/gl_support.h"

#include "common/runtime_environment.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"

#include <cstring>

namespace Wexo_ostrel {
namespace HAL {

namespace GA = Graphics_abstraction;

namespace {

// Answers what the graphics API in use can do, reads GL errors and translates pixel formats into
// GL terms. The capability tests first ask this function which API runs: under another API the
// extension tests say yes without touching GL, and under OpenGL they search the extension string.
// GL is reached through the dispatch table, so a recorder sees these calls too. Error access works
// on GL's own flags: clear them before an operation, then read them after it.
bool api_is_opengl()
{
  return Common::get_graphics_API() == Common::Graphics_API::OpenGL;
}

// Null when GL has no string to give, as when the query fails; callers test for that before
// searching.
const char* extension_string()
{
  return reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS));
}

} // namespace

unsigned color_to_platform_color(unsigned color)
{
  return color;
}

void begin_scene(const std::shared_ptr<Device>&) {}

void end_scene(const std::shared_ptr<Device>&) {}

bool non_power_of_two_textures_are_supported(const std::shared_ptr<Device>&)
{
  return false;
}

bool map_buffer_is_supported(const std::shared_ptr<Device>&)
{
  if (!api_is_opengl())
    return true;
  const char* extensions = extension_string();
  if (!extensions)
    return false;
  // "GL_OES_mapbuffer" contains "OES_mapbuffer": one search covers both.
  return std::strstr(extensions, "OES_mapbuffer") != nullptr;
}

void set_rendering_hints(const std::shared_ptr<Device>& device)
{
  if (!api_is_opengl())
    return;
  gl().glDepthMask(GL_FALSE);
  gl().glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT_OES, GL_FASTEST);
  // The depth mask was set past the device's state tracking, so the tracked value no longer holds
  // and has to be forgotten. A null device is accepted.
  if (device)
    device->state().forget_render_state(Render_state::depth_write_enabled);
}

bool is_glsl_supported()
{
  return !Common::is_OpenGL_ARB() && api_is_opengl();
}

void verify_open_gl_support()
{
  verify_opengl_support();
}

void verify_opengl_support() {}

void clear_gl_errors()
{
  // GL keeps one flag per error kind; a lost context may report forever, so
  // the loop is bounded.
  for (int i = 0; i < 16 && gl().glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Reading takes the flag away: a second call reports the next pending error, or null when none is
// left. The texts are literals, so the caller frees nothing.
const char* get_gl_error()
{
  switch (gl().glGetError()) {
  case GL_NO_ERROR:
    return nullptr;
  case GL_INVALID_ENUM:
    return "GL_INVALID_ENUM";
  case GL_INVALID_VALUE:
    return "GL_INVALID_VALUE";
  case GL_INVALID_OPERATION:
    return "GL_INVALID_OPERATION";
  case GL_OUT_OF_MEMORY:
    return "GL_OUT_OF_MEMORY";
  case GL_INVALID_FRAMEBUFFER_OPERATION:
    return "GL_INVALID_FRAMEBUFFER_OPERATION";
  default:
    return "GL error";
  }
}

bool check_if_gl_extension_is_supported(std::string name)
{
  if (!api_is_opengl())
    return true;
  const char* extensions = extension_string();
  if (!extensions)
    return false;
  return std::strstr(extensions, name.c_str()) != nullptr;
}

// False means the format is unknown and the outputs hold the RGBA fallback. For the DXT formats
// some outputs are left as the caller set them, so initialise all four first.
bool format_to_gl_size_and_format(GA::Pixel_format format, unsigned& size, unsigned& gl_format,
                                  unsigned& type, int& internal_format)
{
  switch (format) {
  // The bytes go to GL in the order R, G, B, A, whatever order the name of the format suggests.
  case GA::b8g8r8a8:
    size = 4, gl_format = GL_RGBA, type = GL_UNSIGNED_BYTE, internal_format = GL_RGBA;
    return true;
  case GA::d24fs8:
    size = 4, gl_format = GL_DEPTH_STENCIL_OES, type = GL_UNSIGNED_INT_24_8_OES,
    internal_format = GL_DEPTH24_STENCIL8_OES;
    return true;
  case GA::r16s:
    size = 2, gl_format = GL_ALPHA, type = GL_SHORT, internal_format = GL_ALPHA;
    return true;
  case GA::dxt1:
    // Here size is input as well: DXT1 takes half a byte per texel, so 64 for an 8 x 8 image
    // becomes 32, four blocks of 8 bytes.
    size >>= 1;
    type = GL_UNSIGNED_BYTE;
    return true;
  case GA::dxt3:
  case GA::dxt5:
    type = GL_UNSIGNED_BYTE;
    return true;
  default:
    size = 4, gl_format = GL_RGBA, type = GL_UNSIGNED_BYTE, internal_format = GL_RGBA;
    return false;
  }
}

// Zero marks a format that is not block-compressed.
unsigned compressed_gl_internal_format(GA::Pixel_format format)
{
  switch (format) {
  // Premultiplied images carry alpha, so DXT1 takes its one-bit-alpha form.
  case GA::dxt1:
    return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
  case GA::dxt3:
    return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
  case GA::dxt5:
    return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  default:
    return 0;
  }
}

unsigned gl_bytes_per_texel(GA::Pixel_format format)
{
  // Block-compressed texels have no whole-byte size of their own, so 0 tells the caller to compute
  // by blocks.
  if (format == GA::dxt1 || format == GA::dxt3 || format == GA::dxt5)
    return 0;
  unsigned size = 4, gl_format = 0, type = 0;
  int internal_format = 0;
  format_to_gl_size_and_format(format, size, gl_format, type, internal_format);
  return size;
}

} // namespace HAL
} // namespace Wexo_ostrel
