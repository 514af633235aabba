// Back-end choice by graphics API value (see the header).
#include "back_end_choice.h"

namespace Wexo_ostrel {
namespace HAL {

namespace {

bool built(Back_end back_end)
{
  // The Direct3D devices need the host's Direct3D device and the Windows
  // headers; this build draws through OpenGL ES only.
  return back_end == Back_end::opengl;
}

} // namespace

Back_end device_back_end(Common::Graphics_API api)
{
  Back_end chosen = Back_end::none;
  switch (static_cast<int>(api)) {
  case 1:
    chosen = Back_end::opengl;
    break;
  case 2:
    chosen = Back_end::direct3d_9;
    break;
  case 3:
    chosen = Back_end::direct3d_11;
    break;
  default:
    break;
  }
  return built(chosen) ? chosen : Back_end::none;
}

} // namespace HAL
} // namespace Wexo_ostrel
