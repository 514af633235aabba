// Brightness, contrast and gamma of a core tile layer as the public tiled
// layers expose them: fixed answers without a core layer, and only values
// in [-100, 100] passed on.
#pragma once

#include <memory>

#include "map_renderer/tiles/image_modifiers.h"

namespace Gavlin {

struct Image_adjustments {
  enum Kind { brightness, contrast, gamma };

  static float get(const Wexo_ostrel::Map_renderer::Image_modifiers* core, Kind kind);
  static void set(Wexo_ostrel::Map_renderer::Image_modifiers* core, Kind kind, float value);
};

} // namespace Gavlin
