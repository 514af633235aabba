// Fixtures shared by chain_stash_test.cpp and chain_stash_concurrency_test.cpp.
#pragma once

#include "construct/bufferer.h"
#include "overlay/chain_stash.h"
#include "overlay/topological_operations.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace Wexo_ostrel {

namespace Geometry {

// The raw offset ring of a walk there and back at distance r, as the
// buffer hands it to its cleanup.
class Bufferer_raw_rings_probe {
public:
  static std::shared_ptr<Polygon> walk_rings(const std::vector<Point_2D>& walk, double r)
  {
    Bufferer b;
    b.m_abs_distance = r;
    b.m_abs_distance_reversed = 1.0 / r;
    b.m_max_deviation = r * (1.0 - std::cos(3.14159265358979323846 / 96.0));
    b.m_tolerance = 1e-12;
    b.m_small_tolerance = 1e-12;
    b.m_filter_tolerance = 1e-12;
    std::vector<Point_2D> there_and_back(walk);
    there_and_back.insert(there_and_back.end(), walk.rbegin() + 1, walk.rend() - 1);
    Polyline path;
    path.add_path(there_and_back.data(), static_cast<int>(there_and_back.size()), true);
    auto rings = std::make_shared<Polygon>();
    b.buffer_closed_path_(path, 0, *rings, false, 1);
    return rings;
  }
};
} // namespace Geometry
} // namespace Wexo_ostrel

namespace {

constexpr double tolerance = 1e-12;

// The simplify as the buffer runs it: rings by the winding rule, the
// paths of a polyline cracked where they cross.
inline std::shared_ptr<Multi_path> simplify(const std::shared_ptr<Multi_path>& g)
{
  const bool rings = g->get_geometry_type() == Geometry::enum_polygon;
  return std::static_pointer_cast<Multi_path>(
      Topological_operations::planar_simplify(g, tolerance, rings, true, nullptr));
}

// The simplify with and without the stash, and how many vertices it kept
// out.
struct Outcome {
  std::shared_ptr<Multi_path> direct;
  std::shared_ptr<Multi_path> stashed;
  int kept_out = 0;
  bool cut = false;
};

inline Outcome run(const std::shared_ptr<Multi_path>& rings, bool across = false)
{
  Outcome o;
  o.direct = simplify(rings);
  Chain_stash stash;
  std::shared_ptr<Multi_path> stand_in = stash.stash(*rings, 16.0 * tolerance, across);
  if (!stand_in) {
    o.stashed = o.direct;
    return o;
  }
  o.kept_out = stash.stashed_vertex_count();
  o.cut = stash.cut_loops();
  o.stashed = stash.restore(*simplify(stand_in));
  return o;
}

} // namespace
