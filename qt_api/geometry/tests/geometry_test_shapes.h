// Small shapes the geometry tests build again and again.
#pragma once

#include "qt_api/spatial_reference.h"

namespace Gavlin {

// (0, 0), (10, 0), (10, 10) as one path of a polyline, polygon or multipath.
template <class Kind>
Kind three_vertices(const SpatialReference& sr = SpatialReference())
{
  Kind k(sr);
  k.startPath(0, 0);
  k.lineTo(10, 0);
  k.lineTo(10, 10);
  return k;
}

} // namespace Gavlin
