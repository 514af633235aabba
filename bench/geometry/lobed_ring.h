// The benchmark ring of the polygon benchmarks: a clockwise ring of n
// vertices around the origin, seven lobes between radii 55 and 95, each
// vertex off the lobe by up to 0.5, so that lines through it cross the
// boundary many times. A smaller noise keeps the ring's crossings per
// unit of length as they are at a lower vertex count (noise 0.5 at n / 10
// vertices, 0.05 at n), so that only the vertex count grows.
#pragma once

#include "geometry/point_2d.h"

#include <cmath>
#include <random>
#include <vector>

inline std::vector<Wexo_ostrel::Geometry::Point_2D> lobed_ring(int n, unsigned seed,
                                                               double noise_size = 0.5)
{
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> noise(-noise_size, noise_size);
  std::vector<Wexo_ostrel::Geometry::Point_2D> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * 3.141592653589793 * i / n;
    const double radius = 75.0 + 20.0 * std::sin(7.0 * a) + noise(rng);
    v[i] = Wexo_ostrel::Geometry::Point_2D(radius * std::cos(a), radius * std::sin(a));
  }
  return v;
}
