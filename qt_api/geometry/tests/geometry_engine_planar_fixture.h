// Fixtures shared by geometry_engine_planar_test.cpp and geometry_engine_planar_concurrency_test.cpp.
#pragma once

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/geometry/unit.h"

#include "geometry/operators/operator_buffer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace Gavlin;

namespace {

// Made on first use: a spatial reference at namespace scope would be built
// before the projection engine's own statics.
const SpatialReference& web()
{
  static const SpatialReference sr(3857);
  return sr;
}

inline Polygon square(double x0, double y0, double size, const SpatialReference& sr = web())
{
  Polygon p(sr);
  p.startPath(x0, y0);
  p.lineTo(x0, y0 + size);
  p.lineTo(x0 + size, y0 + size);
  p.lineTo(x0 + size, y0);
  p.closePathWithLine();
  return p;
}

} // namespace
