// Helpers for layers that ask for map images of a map that wraps around the
// antimeridian: whether an extent leaves the world's pannable x range, how
// wide one copy of the world is, and moving an extent by whole worlds back
// into an x range.
#pragma once

#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// Half the width of the Web Mercator world (metres) and of the WGS 1984
// world (degrees).
constexpr double web_mercator_half_world = 20037508.34;
constexpr double wgs84_half_world = 180.0;

bool extent_exceeds_pannable_x(double xmin, double xmax, const SpatialReference& sr);
double world_width(const SpatialReference& sr);
// The period is twice upper_x; the envelope keeps its size and moves by
// whole periods until its centre lies within [lower_x, upper_x]. Centres
// less than one map unit beyond a bound stay where they are.
void wrap_envelope_into_world(Envelope& envelope, double lower_x, double upper_x, const SpatialReference& sr);

} // namespace Gavlin
