// The class names the Direct3D frame buffers' copy_to_texture messages begin
// with (check_copy_to_texture). The Direct3D 9 one has always carried the
// OpenGL class's name; callers may match the text, so it stays.
#pragma once

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

constexpr const char* dx9_frame_buffer_message_class = "Frame_buffer_OGL";
constexpr const char* dx11_frame_buffer_message_class = "Frame_buffer_DX11";

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
