// Capability questions about the OpenGL implementation, GL error access and
// the pixel-format mapping shared by textures and frame buffers.
#pragma once

#include "hal/graphics_abstraction.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace HAL {

class Device;

// 32-bit colours are already in the platform's byte order.
unsigned color_to_platform_color(unsigned color);
// Scene brackets exist for the Direct3D back ends; nothing under OpenGL ES.
void begin_scene(const std::shared_ptr<Device>& device);
void end_scene(const std::shared_ptr<Device>& device);
bool non_power_of_two_textures_are_supported(const std::shared_ptr<Device>& device);
// Under OpenGL ES: whether the extension string lists OES_mapbuffer.
bool map_buffer_is_supported(const std::shared_ptr<Device>& device);
// Depth writes off and fast derivatives. The depth-write change bypasses the
// render-state cache, so the cache forgets that kind and sends the next
// request for it.
void set_rendering_hints(const std::shared_ptr<Device>& device);
bool is_glsl_supported();
void verify_open_gl_support();
void verify_opengl_support();

// Drains every pending GL error.
void clear_gl_errors();
// The name of the oldest pending GL error ("GL_INVALID_VALUE", ...), taking
// it off the queue, or null when there is none.
const char* get_gl_error();

// Plain substring search of GL_EXTENSIONS; true under any other API.
bool check_if_gl_extension_is_supported(std::string name);

// Bytes per pixel, GL format, type and internal format of a pixel format;
// false (with RGBA bytes filled in) for formats OpenGL ES does not map. The
// three DXT formats write only size (halved for dxt1) and type.
bool format_to_gl_size_and_format(Graphics_abstraction::Pixel_format format, unsigned& size,
                                  unsigned& gl_format, unsigned& type, int& internal_format);

// The S3TC internal format of a DXT pixel format, 0 for any other format.
unsigned compressed_gl_internal_format(Graphics_abstraction::Pixel_format format);

// Bytes of one texel as uploaded by OpenGL ES (4 for formats without a
// mapping, which are uploaded as RGBA bytes); 0 for block-compressed formats.
unsigned gl_bytes_per_texel(Graphics_abstraction::Pixel_format format);

} // namespace HAL
} // namespace Wexo_ostrel
