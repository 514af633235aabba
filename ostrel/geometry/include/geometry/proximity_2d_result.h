// The answer of a nearest-coordinate or nearest-vertex query: the nearest
// coordinate, the vertex it belongs to, the distance, and on which side of
// the geometry the query point lay. A negative vertex index marks an empty
// result (no geometry to be near).
#pragma once

#include "geometry/point_2d.h"

#include <cassert>
#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

class Proximity_2D_result {
public:
  // Empty.
  Proximity_2D_result() = default;
  Proximity_2D_result(const Point_2D& coordinate, int vertex_index, double distance)
      : m_coordinate(coordinate), m_vertex_index(vertex_index), m_distance(distance)
  {
  }

  bool is_empty() const { return m_vertex_index < 0; }
  const Point_2D& get_coordinate() const
  {
    assert(!is_empty());
    return m_coordinate;
  }
  int get_vertex_index() const
  {
    assert(!is_empty());
    return m_vertex_index;
  }
  double get_distance() const
  {
    assert(!is_empty());
    return m_distance;
  }
  void set_right_side(bool right) { m_flags = right ? (m_flags | 1) : (m_flags & ~1); }
  bool is_right_side() const { return (m_flags & 1) != 0; }

private:
  Point_2D m_coordinate;
  std::int32_t m_vertex_index = -1;
  double m_distance = 0;
  std::int32_t m_flags = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
