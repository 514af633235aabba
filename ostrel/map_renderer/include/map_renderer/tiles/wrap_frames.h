// Which copy of a horizontally repeating world an x coordinate or an
// envelope lies in, and moving envelopes between copies.
#pragma once

#include "geometry/envelope_2d.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Whole world widths from x to the copy holding target_x: 0 when x is
// target_x (to the last bit), else floor((target_x - x) / world_width),
// clamped to the int range; 0 for a world width that is not positive.
int frame_offset_for_x(double x, double target_x, double world_width);

// Moves the envelope by whole worlds so that its xmin lies in
// (target_x - world_width, target_x]; returns the worlds moved.
int normalize_envelope_with_target(Geometry::Envelope_2D& envelope, double target_x,
                                   double world_width);

// Moves the envelope to the world copy in which it meets the target, if
// one next to the target's does.
void normalize_to_envelope(const Geometry::Envelope_2D& target, double world_width,
                           Geometry::Envelope_2D& envelope);

// floor(value), clamped to the int range; NaN gives `nan_value`.
int floor_to_int(double value, int nan_value = 0);

} // namespace Map_renderer
} // namespace Wexo_ostrel
