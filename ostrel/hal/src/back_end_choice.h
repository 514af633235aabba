// Which back end a graphics API value gets. The one place that knows which
// back ends this build has: a build with the Direct3D classes marks them
// built here and adds them to the factories' switches.
#pragma once

#include "common/runtime_environment.h"

namespace Wexo_ostrel {
namespace HAL {

enum class Back_end { none, opengl, direct3d_9, direct3d_11 };

// The device of Device::create: 1 OpenGL, 2 Direct3D 9, 3 Direct3D 11, any
// other value (or a back end not built) none.
Back_end device_back_end(Common::Graphics_API api);

} // namespace HAL
} // namespace Wexo_ostrel
