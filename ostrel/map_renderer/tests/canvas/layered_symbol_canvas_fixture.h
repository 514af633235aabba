// Fixtures shared by layered_symbol_canvas_test.cpp and layered_symbol_canvas_concurrency_test.cpp.
#pragma once

#include "map_renderer/canvas_draw_helper.h"

#include "canvas_test_support.h"

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/geometric_effect.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/symbol.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "platform/sk_recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Map_renderer;

using namespace canvas_test;

namespace Cim = Wexo_ostrel::Cim_rasterizer;

const Cim::Color_RGBA black{0, 0, 0, 255};

// Geometry in points drawn at `ppi`, y up from the bitmap's bottom edge.
struct Canvas {
  // Declared ahead of size, bitmap and canvas because members are initialised in declaration order
  // and the bitmap needs size.
  double k; // pixels per point
  int size;
  SkBitmap bitmap;
  std::shared_ptr<SkRecordingCanvas> canvas;
  Canvas_draw_helper helper{false};

  // The bitmap is square and rounded up to whole pixels: 80 points at 96 ppi is 106.67, so size
  // becomes 107.
  Canvas(double ppi, double points)
      : k(ppi / 72.0), size(static_cast<int>(std::ceil(points * ppi / 72.0))),
        bitmap(make_bitmap(size, size)), canvas(std::make_shared<SkRecordingCanvas>(bitmap))
  {
    // The negative y scale with the anchor at row size puts y = 0 on the bottom edge and makes y
    // grow upwards.
    helper.set_device_scale(k, -k);
    helper.set_device_anchor(0, size);
    helper.set_canvas(canvas);
  }
  // The pixel under the point (x, y) in points.
  bool painted(double x, double y) const
  {
    // Tests alpha only, and the casts truncate: in a 40 point canvas at 96 ppi, (20, 20) reads
    // column 26, row 27 of 54. A point with y = 0 would read row 54, past the last one.
    return pixel(bitmap, static_cast<int>(x * k), static_cast<int>(size - y * k))[3] != 0;
  }
  void draw(const std::shared_ptr<Cim::Symbol>& symbol,
            const std::shared_ptr<Geometry::Geometry>& g)
  {
    static_cast<Cim::Symbol_draw_helper&>(helper).draw(symbol, g);
  }
};

// The sides may differ in length; some tests pass 12, 12, 60, 50 for an oblong.
inline std::shared_ptr<Geometry::Polygon> square(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->add_envelope(Geometry::Envelope_2D(x0, y0, x1, y1), false);
  return p;
}

} // namespace
