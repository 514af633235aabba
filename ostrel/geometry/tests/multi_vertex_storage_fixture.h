// Fixtures shared by multi_vertex_storage_test.cpp and multi_vertex_storage_concurrency_test.cpp.
#pragma once

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "model/multi_path_impl.h"
#include "model/multi_point_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

using VD = Vertex_description;

namespace {

// Appends n vertices (i, 2i) after those already there, so fill(mp, 3) on an empty storage gives
// (0, 0), (1, 2), (2, 4); n <= 0 adds nothing.
inline void fill(Multi_point_impl& mp, int n)
{
  for (int i = 0; i < n; ++i)
    mp.add(i, 2.0 * i);
}

} // namespace
