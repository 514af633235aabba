// The map-unit grid: thirteen lines each way around the nearest grid node
// to the map centre, computed again only when the resolution leaves the
// band of the current interval, the window changes size or the centre
// leaves a box of two intervals around where it was. A resolution that is
// not finite and positive gives no grid instead of one of unbounded lines.
#include "map_renderer/grids/map_grid_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "map_renderer/display_properties.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Point_2D;

namespace {

constexpr double low_band = 0.8959999999999999;
constexpr double high_band = 2.17;

bool is_even_step(double v, double interval)
{
  const double n = std::floor(v / interval + 0.5);
  return std::fmod(n, 2.0) == 0.0;
}

} // namespace

std::shared_ptr<Map_grid_renderer> Map_grid_renderer::create(const std::string& name,
                                                             const Style& style)
{
  return std::make_shared<Map_grid_renderer>(Private_key{}, name, style);
}

Map_grid_renderer::Map_grid_renderer(Private_key, const std::string& name, const Style& style)
    : Grid_renderer(name, style)
{
}

Map_grid_renderer::~Map_grid_renderer() = default;

bool Map_grid_renderer::need_to_recalculate_grid_(const Display_properties& d) const
{
  const double u = d.units_per_pixel();
  const Point_2D& a = d.map_anchor();
  return !(u >= resolution_low_ && u <= resolution_high_) || d.width() != window_width_ ||
         d.height() != window_height_ || a.x < box_min_x_ || a.x > box_max_x_ || a.y < box_min_y_ ||
         a.y > box_max_y_;
}

bool Map_grid_renderer::calculate_new_grid_params_(const Display_properties& d)
{
  const double u = d.units_per_pixel();
  const int w = d.width(), h = d.height();
  const double half = std::min(w, h) * 0.5;
  const double length = half * u;
  if (!std::isfinite(length) || !(length > 0) || !std::isfinite(u))
    return false;
  const double p = std::pow(10.0, std::floor(std::log10(length)));
  const double k = std::pow(2.0, std::floor(std::log(length / p) / std::log(2.0)));
  const double interval = k * p;
  const Point_2D& a = d.map_anchor();
  // A centre that is no whole number of intervals (the interval is tiny
  // against the coordinates) would put the nodes at infinity.
  if (!std::isfinite(interval) || !(interval > 0) || !std::isfinite(a.x / interval) ||
      !std::isfinite(a.y / interval))
    return false;
  window_width_ = w;
  window_height_ = h;
  half_side_ = half;
  const double digits = -std::log10(p);
  decimals_ = digits > 0 ? int(std::min(std::lround(digits), 9L)) : 0;
  interval_ = interval;
  resolution_unit_ = interval / half;
  resolution_low_ = resolution_unit_ * low_band;
  resolution_high_ = resolution_unit_ * high_band;
  box_min_x_ = a.x - 2 * interval;
  box_max_x_ = a.x + 2 * interval;
  box_min_y_ = a.y - 2 * interval;
  box_max_y_ = a.y + 2 * interval;
  centre_x_ = interval * std::floor(a.x / interval + 0.5);
  centre_y_ = interval * std::floor(a.y / interval + 0.5);
  return true;
}

bool Map_grid_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                                  Grid_sequences& sequences)
{
  auto lock = lock_state_();
  if (need_to_recalculate_grid_(*d))
    invalidate_(true, true);
  return calculate_locked_(*d, sequences);
}

void Map_grid_renderer::calc_intersecting_map_(const Geometry::Envelope_2D&,
                                               const Geometry::Envelope_2D&, bool lines,
                                               bool labels, const Display_properties& d,
                                               Grid_sequences& sequences)
{
  if (d.is_wrap_around()) {
    // Nothing is added: the draw that loads these sequences empties both buffers.
    return;
  }
  if (!calculate_new_grid_params_(d))
    return;
  if (lines)
    compute_grid_lines_(sequences);
  if (labels)
    compute_grid_text_(sequences);
}

void Map_grid_renderer::compute_grid_lines_(Grid_sequences& sequences) const
{
  const double c = half_lines * interval_;
  const Style& style = current_style_();
  for (int i = -half_lines; i <= half_lines; ++i) {
    const double y = centre_y_ + i * interval_;
    sequences.add_to_buffer(Point_2D(centre_x_ - c, y), Point_2D(centre_x_ + c, y), style);
  }
  for (int j = -half_lines; j <= half_lines; ++j) {
    const double x = centre_x_ + j * interval_;
    sequences.add_to_buffer(Point_2D(x, centre_y_ - c), Point_2D(x, centre_y_ + c), style);
  }
}

void Map_grid_renderer::compute_grid_text_(Grid_sequences& sequences) const
{
  const int digits = std::min(std::max(decimals_, 0), 9);
  const auto format = [digits](double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return std::string(text);
  };
  const Style& style = current_style_();
  for (int i = -half_lines; i < half_lines; ++i) {
    const double y = centre_y_ + i * interval_;
    const std::string row = format(y);
    for (int j = -half_lines; j < half_lines; ++j) {
      const double x = centre_x_ + j * interval_;
      if (is_even_step(y, interval_))
        sequences.add_to_buffer(Point_2D(x, y), format(x), 2, 2, false, 90.0f, style);
      if (is_even_step(x, interval_))
        sequences.add_to_buffer(Point_2D(x, y), row, 0, 2, false, 0.0f, style);
    }
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
