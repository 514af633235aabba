// One rule for the image adjustments of every public tiled layer.
#include "image_adjustments.h"

namespace Gavlin {

// Passes brightness, contrast and gamma between callers and a borrowed core modifiers object; get
// returns the core's value unclamped, while set drops an unacceptable value without any signal.
float Image_adjustments::get(const Wexo_ostrel::Map_renderer::Image_modifiers* core, Kind kind)
{
  if (!core)
    return kind == brightness ? -1.0f : 0.0f;
  switch (kind) {
  case brightness:
    return core->brightness();
  case contrast:
    return core->contrast();
  case gamma:
    return core->gamma();
  }
  return 0.0f;
}

void Image_adjustments::set(Wexo_ostrel::Map_renderer::Image_modifiers* core, Kind kind, float value)
{
  // The range test is negated so that NaN, which fails both comparisons, is refused too.
  if (!core || !(value >= -100.0f && value <= 100.0f))
    return;
  switch (kind) {
  case brightness:
    core->set_brightness(value);
    break;
  case contrast:
    core->set_contrast(value);
    break;
  case gamma:
    core->set_gamma(value);
    break;
  }
}

} // namespace Gavlin
