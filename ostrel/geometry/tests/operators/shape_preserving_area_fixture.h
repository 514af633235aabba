// Fixtures shared by shape_preserving_area_test.cpp and shape_preserving_area_concurrency_test.cpp.
#pragma once

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_shape_preserving_area.h"
#include "geometry/point.h"
#include "geometry/polyline.h"

#include "../csv_fixture.h"
#include "geoarea_shapes.h"
#include "operators/operator_shape_preserving_area_local.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geometry;

using namespace geoarea_shapes;

namespace {

// Signed ground area of g, positive for clockwise rings; points, lines and empty polygons give 0.
// Some tests compare results exactly, even across eight threads, so this helper must neither round
// nor keep state between calls.
inline double sp_area(const Wexo_ostrel::Geometry::Geometry& g,
                      const std::shared_ptr<Spatial_reference>& sr)
{
  // Exceptions pass through untouched: tests expect Invalid_argument_exception for a null or local
  // sr.
  return Operator_shape_preserving_area::local()->execute(g, sr, nullptr);
}

} // namespace
