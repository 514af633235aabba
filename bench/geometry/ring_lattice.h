// The benchmark polygons of the format benchmarks: circular clockwise rings
// of 1,000 vertices, radius 400, on a lattice of 1,000-unit cells, off the
// integers so that no format gets round numbers.
#pragma once

#include "geometry/polygon.h"

#include <cmath>

inline Wexo_ostrel::Geometry::Polygon ring_lattice(int rings, int columns)
{
  Wexo_ostrel::Geometry::Polygon p;
  const double pi = std::acos(-1.0);
  for (int r = 0; r < rings; ++r) {
    const double cx = (r % columns) * 1000.0 + 0.123456789,
                 cy = (r / columns) * 1000.0 + 0.987654321;
    for (int i = 0; i < 1000; ++i) {
      const double a = -2 * pi * i / 1000;
      if (i == 0)
        p.start_path(cx + 400 * std::cos(a), cy + 400 * std::sin(a));
      else
        p.line_to(cx + 400 * std::cos(a), cy + 400 * std::sin(a));
    }
  }
  return p;
}
