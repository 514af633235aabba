// The named parallels and the prime meridian. Their names follow the view
// (placed along the visible part of each line), so a moved view renames
// without recomputing lines; the lines are computed again after a zoom in
// of five times or more, whose densification is finer.
#include "map_renderer/grids/lat_lon_circle_renderer.h"

#include <algorithm>

#include "common/runtime_environment.h"
#include "common/string_resources.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/grid_util.h"
#include "map_renderer/grids/projection_cache.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;
using Texts = Common::String_resources;

namespace {

constexpr double polar_circle = 66.56222222222222; // 66° 33′ 44″
constexpr double tropic = 23.43777777777778;       // 23° 26′ 16″
constexpr int solid_line = 5;
constexpr double zoom_to_recompute = 5.0;

} // namespace

std::shared_ptr<Lat_lon_circle_renderer> Lat_lon_circle_renderer::create(const std::string& name,
                                                                         const Style& style)
{
  return std::make_shared<Lat_lon_circle_renderer>(Private_key{}, name, style);
}

Lat_lon_circle_renderer::Lat_lon_circle_renderer(Private_key, const std::string& name,
                                                 const Style& style)
    : Grid_renderer(name, style)
{
  const auto& texts = Common::Runtime_environment::query_instance()->string_resources();
  parallels_ = {{polar_circle, texts.get(Texts::arctic_circle), level_line_style},
                {tropic, texts.get(Texts::tropic_of_cancer), level_line_style},
                {0.0, texts.get(Texts::equator), solid_line},
                {-tropic, texts.get(Texts::tropic_of_capricorn), level_line_style},
                {-polar_circle, texts.get(Texts::antarctic_circle), level_line_style}};
  meridians_ = {{0.0, texts.get(Texts::prime_meridian), solid_line}};
}

Lat_lon_circle_renderer::~Lat_lon_circle_renderer() = default;

bool Lat_lon_circle_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                                        Grid_sequences& sequences)
{
  auto lock = lock_state_();
  if (d->animating() <= 0 || (flags_ & recompute_while_animating)) {
    Point_2D min, max;
    d->query_north_aligned_visible_bounds(min, max);
    if (!(min == view_min_) || !(max == view_max_))
      invalidate_(false, true);
    if (lines_scale_ / d->scale() >= zoom_to_recompute)
      invalidate_(true, true);
  }
  return calculate_locked_(*d, sequences);
}

void Lat_lon_circle_renderer::calc_intersecting_geographic_(
    const std::vector<Envelope_2D>& envelopes, bool lines, bool labels, const Display_properties& d,
    Grid_sequences& sequences)
{
  named_.clear();
  Grid_renderer::calc_intersecting_geographic_(envelopes, lines, labels, d, sequences);
}

void Lat_lon_circle_renderer::calc_intersecting_geographic_(const Envelope_2D& envelope, bool lines,
                                                            bool labels,
                                                            const Display_properties& d,
                                                            Grid_sequences& sequences)
{
  if (envelope.is_empty())
    return;
  auto& cache = *projection_cache();
  double west = envelope.xmin, east = envelope.xmax;
  const double south = envelope.ymin, north = envelope.ymax;
  // A view reaching the map's own edge ends its parallels just inside it,
  // or each is lost with its end on the edge.
  if (!Grid_util::keep_off_map_edge(west, east, cache))
    return;
  // The copy shares the level's symbols (made first, so that every pulse's
  // labels use the same glyphs); only a changed line style gets its own.
  current_style_().line_symbol();
  current_style_().text_symbol();
  Style style = current_style_();
  const int level_style = style.line_style;
  const auto styled = [&](int code) -> const Style& {
    const int wanted = code == level_line_style ? level_style : code;
    if (style.line_style != wanted) {
      style.line_style = wanted;
      style.cached_line_symbol.reset();
    }
    return style;
  };
  const bool pannable = cache.is_pannable();
  const bool split = sequences.split_extent;
  // A wrapping map's view across the map's own edge or a world wide comes
  // as several envelopes, each holding a piece of every parallel: each
  // name goes in once.
  const auto first_name = [&](const Circle& circle) {
    if (!d.is_wrap_around())
      return true;
    if (std::find(named_.begin(), named_.end(), &circle) != named_.end())
      return false;
    named_.push_back(&circle);
    return true;
  };
  d.query_north_aligned_visible_bounds(view_min_, view_max_);
  const Envelope_2D visible(view_min_.x, view_min_.y, view_max_.x, view_max_.y);

  std::vector<Point_2D> points;
  for (const auto& circle : parallels_) {
    if (circle.value < south || circle.value > north)
      continue;
    Grid_util::project_and_densify_line_from_wgs84(
        Point_2D(west, circle.value), Point_2D(east, circle.value), 0.001, cache, points);
    if (lines && points.size() >= 2)
      sequences.add_to_buffer(points, styled(circle.line_style));
    // The eastern part of a view split at the antimeridian names nothing,
    // so that each parallel is named once.
    if (labels && !(split && west > 0)) {
      Point_2D at;
      if (pannable)
        at = Grid_util::position_cylindrical_label(d, points, visible, 0.5);
      else
        Grid_util::from_wgs84((west + east) / 2, circle.value, at, cache);
      if (!at.is_NAN() && first_name(circle))
        sequences.add_to_buffer(at, circle.name, 1, 0, true, 0.0f, style);
    }
  }
  for (const auto& circle : meridians_) {
    if (circle.value < west || circle.value > east)
      continue;
    if (lines && pole_type_() != 1) {
      double opposite = circle.value + 180;
      if (opposite > 180)
        opposite -= 360;
      Grid_util::project_and_densify_line_from_wgs84(
          Point_2D(opposite, south), Point_2D(opposite, north), 0.001, cache, points);
      if (points.size() >= 2)
        sequences.add_to_buffer(points, styled(circle.line_style));
    }
    Grid_util::project_and_densify_line_from_wgs84(
        Point_2D(circle.value, south), Point_2D(circle.value, north), 0.001, cache, points);
    if (lines && points.size() >= 2)
      sequences.add_to_buffer(points, styled(circle.line_style));
    if (labels) {
      Point_2D at;
      if (pannable)
        at = Grid_util::position_cylindrical_label(d, points, visible, 0.7);
      else
        Grid_util::from_wgs84(circle.value, (south + north) / 2, at, cache);
      if (!at.is_NAN() && first_name(circle))
        sequences.add_to_buffer(at, circle.name, 1, 0, true, 0.0f, style);
    }
  }
  if (lines)
    lines_scale_ = d.scale();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
