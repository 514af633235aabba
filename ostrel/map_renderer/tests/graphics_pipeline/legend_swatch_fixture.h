// Fixtures shared by legend_swatch_test.cpp and legend_swatch_concurrency_test.cpp.
#pragma once

#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/legend_swatch.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

namespace geo = Wexo_ostrel::Geometry;

using Color = Wexo_ostrel::Cim_rasterizer::Color_RGBA;

const Color white{255, 255, 255, 255};

const Color red{255, 0, 0, 255};

using Line = mr::Simple_line_symbol;

using Fill = mr::Simple_fill_symbol;

inline bool same_pixels(const SkBitmap& a, const SkBitmap& b)
{
  if (a.width() != b.width() || a.height() != b.height())
    return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.getAddr32(0, y), b.getAddr32(0, y), std::size_t(a.width()) * 4) != 0)
      return false;
  return true;
}

// Swatches of one size follow each other in a legend, and their sample
// shapes are kept from one to the next: each request must still get the
// shape of its own size, resolution and symbol reach, whatever was drawn
// before it on the thread.
struct Swatch_request {
  std::shared_ptr<mr::Symbol_2D> symbol;
  geo::Geometry::Geometry_type type;
  int width, height;
  float dpi;

  std::shared_ptr<SkBitmap> draw() const
  {
    return symbol->get_legend_swatch(type, width, height, white, dpi);
  }
};

struct Swatch_requests {
  std::vector<Swatch_request> requests;
  // Each drawn first on a thread of its own, where nothing came before.
  std::vector<std::shared_ptr<SkBitmap>> expected;

  Swatch_requests()
  {
    auto thin = Fill::create();
    thin->set_color(red);
    auto outlined = Fill::create();
    outlined->set_color(red);
    outlined->set_outline(Line::create({0, 0, 255, 255}, 4, Line::Style::solid));
    requests = {
        {thin, geo::Geometry::enum_polygon, 64, 64, 0},
        {outlined, geo::Geometry::enum_polygon, 64, 64, 0},
        {outlined, geo::Geometry::enum_envelope, 32, 24, 0},
        {outlined, geo::Geometry::enum_polygon, 32, 24, 192},
        {Line::create(red, 2, Line::Style::dash), geo::Geometry::enum_polyline, 64, 64, 0},
        {Line::create(red, 6, Line::Style::solid), geo::Geometry::enum_line, 64, 64, 0},
        {Line::create(red, 6, Line::Style::solid), geo::Geometry::enum_polyline, 40, 20, 0},
        {mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 9, red),
         geo::Geometry::enum_point, 30, 30, 0},
    };
    for (const auto& r : requests)
      std::thread([&] { expected.push_back(r.draw()); }).join();
  }

  // The requests in an order that changes with the start and the round;
  // true when every swatch is the one drawn alone.
  bool all_as_alone(std::size_t start, int rounds) const
  {
    bool same = true;
    for (int i = 0; i < rounds; ++i)
      for (std::size_t j = 0; j < requests.size(); ++j) {
        const std::size_t k = (start + j * std::size_t(i + 1)) % requests.size();
        same = same_pixels(*requests[k].draw(), *expected[k]) && same;
      }
    return same;
  }
};

} // namespace
