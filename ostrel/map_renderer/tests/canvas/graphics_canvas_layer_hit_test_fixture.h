// Fixtures shared by graphics_canvas_layer_hit_test_test.cpp and
// graphics_canvas_layer_hit_test_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <random>
#include <sstream>

#include "common/exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "graphics_canvas_support.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/pick_helper.h"
#include "map_renderer/renderer_settings.h"
#include "wait_until.h"

namespace {

using namespace graphics_canvas_test;

using geo::Envelope_2D;

using geo::Point_2D;

using Ids = std::vector<std::int64_t>;

// A 200 x 150 window over the running map.
struct Hit_map : Layer_on_map {
  explicit Hit_map(std::shared_ptr<mr::Spatial_reference> sr = map_renderer_test::web_mercator())
      : Layer_on_map(std::move(sr))
  {
    running.map->set_size(200, 150);
    // The display properties are fetched after this pulse, so they belong to the resized window. A
    // test that changes the map's view state later must pulse and fetch them again, as the
    // wrap-around test does.
    running.map->on_pulse_();
    display = running.map->display_properties();
  }
  // Screen pixels (y down) and map units.
  Point_2D to_map(double sx, double sy) const
  {
    // Display y runs up from the bottom edge, screen y down from the top, hence the flip: in the
    // 150-pixel-high window, screen y 40 is display y 110. to_screen() undoes this with the same
    // subtraction.
    return display->display_to_map(Point_2D(sx, display->height() - sy));
  }
  Point_2D to_screen(const Point_2D& p) const
  {
    const Point_2D d = display->map_to_display(p);
    return Point_2D(d.x, display->height() - d.y);
  }
  std::shared_ptr<geo::Multi_path> box_at(const Point_2D& map_point, unsigned size = 4) const
  {
    return mr::Hit_testable::construct_rect(to_screen(map_point), size, size);
  }
  std::shared_ptr<mr::Display_properties> display;
};

inline std::shared_ptr<mr::Simple_marker_symbol> disc(int size)
{
  auto m =
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, size,
                                       Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 128, 0, 255});
  // Without an outline the disc reaches just half its size from its point, which the GEOS grid
  // relies on when it pairs disc(12) with a reach of 6 points.
  m->set_outline(nullptr);
  return m;
}

} // namespace
