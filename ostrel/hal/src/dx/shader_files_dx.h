// Where the Direct3D programs find their precompiled shaders: one ".cso"
// file per program, stage and profile in the runtime's shader folder. The
// Direct3D 9 profile follows the version the device reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

// "vs_1_1", "vs_2_0" or "vs_3_0" for exactly those versions, else none.
std::optional<std::string> dx9_vertex_profile(std::uint32_t vertex_shader_version);
// "ps_2_0" or "ps_3_0" for exactly those versions, else none.
std::optional<std::string> dx9_pixel_profile(std::uint32_t pixel_shader_version);

// Direct3D 11 always uses the 4.0 profiles.
inline const char* dx11_vertex_profile()
{
  return "vs_4_0";
}
inline const char* dx11_pixel_profile()
{
  return "ps_4_0";
}

// The shader file: folder, a backslash (the files exist only on Windows),
// the program name, "_" and the profile, ".cso".
std::string shader_file_name(const std::string& folder, const std::string& program,
                             const std::string& profile);

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
