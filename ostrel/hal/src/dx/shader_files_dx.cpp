// Shader profiles and file names of the Direct3D programs (see the header).
#include "dx/shader_files_dx.h"

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

std::optional<std::string> dx9_vertex_profile(std::uint32_t vertex_shader_version)
{
  switch (vertex_shader_version) {
  case 0xFFFE0101u:
    return "vs_1_1";
  case 0xFFFE0200u:
    return "vs_2_0";
  case 0xFFFE0300u:
    return "vs_3_0";
  default:
    return std::nullopt;
  }
}

std::optional<std::string> dx9_pixel_profile(std::uint32_t pixel_shader_version)
{
  switch (pixel_shader_version) {
  case 0xFFFF0200u:
    return "ps_2_0";
  case 0xFFFF0300u:
    return "ps_3_0";
  default:
    return std::nullopt;
  }
}

std::string shader_file_name(const std::string& folder, const std::string& program,
                             const std::string& profile)
{
  return folder + "\\" + program + "_" + profile + ".cso";
}

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
