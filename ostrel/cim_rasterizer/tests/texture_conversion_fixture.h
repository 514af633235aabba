// Fixtures shared by texture_conversion_test.cpp and texture_conversion_concurrency_test.cpp.
#pragma once

#include "cim_rasterizer/texture_conversion.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/group_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"
#include "cim_rasterizer/text_layer.h"

#include "geometry/point.h"
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Cim_rasterizer;

using Geometry::Envelope_2D;

namespace {

// Builds strokes with effects for the tile tests in two steps: an effect is made with its numbered
// keys filled in, then stroke adds the given effects to a new layer in list order. That order
// matters, since a dash before an offset converts differently from one after it.
inline std::shared_ptr<Geometric_effect> dashes(std::vector<double> pattern, int ending = 0)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_dashes);
  e->set_as_double_array(0, std::move(pattern));
  e->set_as_integer(1, ending);
  return e;
}

inline std::shared_ptr<Geometric_effect> offset(double d)
{
  auto e = std::make_shared<Geometric_effect>();
  e->set_type(effect_offset);
  e->set_as_double(0, d);
  return e;
}

inline std::shared_ptr<Stroke_layer>
stroke(double width, std::initializer_list<std::shared_ptr<Geometric_effect>> effects)
{
  auto layer = std::make_shared<Stroke_layer>();
  // With butt caps a straight line reaches half the width to each side and nothing past its ends:
  // a width of 2 spans -1 to 1 across the line.
  layer->m_stroke =
      std::make_shared<Stroke>(width, Color_RGBA{0, 0, 0, 255}, Cap_type::Butt, Join_type::Round);
  for (const auto& e : effects)
    layer->add_effect(e);
  return layer;
}

} // namespace
