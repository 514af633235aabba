// Geometries the format tests share: the small shapes whose texts the
// writers' tables spell out, and seeded random polygons of separate
// clockwise triangles (valid for every peer, and stored as the engine
// stores exterior rings).
#pragma once

#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cmath>
#include <random>

namespace format_fixtures {

using namespace Wexo_ostrel::Geometry;

// The clockwise ring (0,0), (0,1), (1,1).
inline Polygon unit_triangle()
{
  Polygon ring;
  ring.start_path(0, 0);
  ring.line_to(0, 1);
  ring.line_to(1, 1);
  return ring;
}

// The closed path (0,0), (1,0), (1,1).
inline Polyline closed_path()
{
  Polyline closed;
  closed.start_path(0, 0);
  closed.line_to(1, 0);
  closed.line_to(1, 1);
  closed.close_path_with_line();
  return closed;
}

// 1 to 3 triangles 5000 apart along x; with_z gives every vertex a z.
inline Polygon random_triangles(std::mt19937_64& rng, int rings, bool with_z)
{
  std::uniform_real_distribution<double> coord(-1000, 1000);
  Polygon pg;
  for (int r = 0; r < rings; ++r) {
    const double ox = r * 5000.0, oy = coord(rng);
    pg.start_path(ox, oy);
    pg.line_to(ox, oy + 100 + std::fabs(coord(rng)));
    pg.line_to(ox + 100 + std::fabs(coord(rng)), oy);
  }
  if (with_z) {
    pg.add_attribute(Vertex_description::enum_z);
    for (int i = 0; i < pg.get_point_count(); ++i)
      pg.set_attribute(Vertex_description::enum_z, i, 0, coord(rng));
  }
  return pg;
}

} // namespace format_fixtures
