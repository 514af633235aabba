// Small helpers of the canvas drawing tests: bitmaps, pixel reads, a
// settable cancellation and multipaths from coordinate lists.
#pragma once

#include "map_renderer/cancelable.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "platform/sk_canvas.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace canvas_test {

using Rgba = std::array<int, 4>;

inline SkBitmap make_bitmap(int width, int height)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  b.allocPixels();
  // Zero is fully transparent, so a non-zero alpha found later by pixel() or count_alpha() means
  // that something was drawn there.
  b.eraseColor(0);
  return b;
}

inline Rgba pixel(const SkBitmap& b, int x, int y)
{
  // Reads the four bytes in memory order, with alpha last; x and y must lie inside the bitmap, as
  // nothing here checks them.
  const auto* p = reinterpret_cast<const unsigned char*>(b.getAddr32(x, y));
  return {p[0], p[1], p[2], p[3]};
}

inline int count_alpha(const SkBitmap& b)
{
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      n += pixel(b, x, y)[3] != 0;
  return n;
}

struct Flag_cancelable : Wexo_ostrel::Map_renderer::Cancelable {
  bool value = false;
  bool canceled() const override { return value; }
};

using Part = std::vector<std::pair<double, double>>;

template <typename T>
T make_path(std::initializer_list<Part> parts)
{
  T path;
  for (const Part& part : parts) {
    // Reset for each part, so {{1, 1}, {9, 9}} becomes start_path(1, 1) then line_to(9, 9), and an
    // empty part adds nothing.
    bool first = true;
    for (auto [x, y] : part) {
      if (first)
        path.start_path(x, y);
      else
        path.line_to(x, y);
      first = false;
    }
  }
  return path;
}

} // namespace canvas_test
