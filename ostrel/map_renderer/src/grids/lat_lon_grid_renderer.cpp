// Meridians and parallels at an interval chosen from the map scale, with
// their labels. Screen-anchored labels sit where the lines cross the label
// axes and follow every pan; intersection labels sit on grid nodes, on
// every n-th line so that a dense grid is not covered in text, and follow
// scale changes. Counts and indices derived from degrees are clamped before
// they become integers.
#include "map_renderer/grids/lat_lon_grid_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/runtime_environment.h"
#include "common/string_resources.h"
#include "geometry/spatial_reference.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/renderer_settings.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Geometry::Envelope_2D;
using Geometry::Point_2D;

const double Lat_lon_grid_renderer::decimal_intervals[interval_count] = {
    15, 10, 5, 2.5, 1, 0.5, 0.25, 0.125, 0.05, 0.025, 0.0125, 0.005, 0.0025, 0.00125, 0.0005};
const double Lat_lon_grid_renderer::dms_intervals[interval_count] = {
    15,   10,    5,        2.5,       1,         0.5,       0.25,      0.1,
    0.05, 0.025, 1.0 / 60, 1.0 / 120, 1.0 / 240, 1.0 / 600, 1.0 / 1200};

namespace {

// Grid steps counted from degrees: far more than any view holds, and within int.
constexpr double max_index = 1e7;

int clamped_int(double v)
{
  if (!(v == v))
    return 0;
  return int(std::min(std::max(v, -max_index), max_index));
}

char first_char(const std::string& text)
{
  return text.empty() ? '\0' : text[0];
}

int label_step(long long lines)
{
  if (lines <= 2)
    return 1;
  if (lines <= 5)
    return 2;
  if (lines <= 10)
    return 5;
  return 10;
}

// Some point of the line lies apart from its first: a side or parallel
// along a pole that the map shows as a point has none.
bool has_length(const std::vector<Point_2D>& points)
{
  for (const Point_2D& p : points)
    if (p.x != points.front().x || p.y != points.front().y)
      return true;
  return false;
}

// A grid line at the outline's side, up to the rounding of the interval's
// multiple.
bool on_side(double line, double side)
{
  return std::fabs(line - side) < 1e-9;
}

// Whether any stretch of the axis, moved by (dx, dy) on the map, crosses
// the screen: its pieces clipped to the window (Liang and Barsky's test).
bool axis_on_screen(const Grid_util::Label_axis& axis, double dx, double dy,
                    const Display_properties& d)
{
  const double w = d.width(), h = d.height();
  const auto crosses = [&](const Point_2D& a, const Point_2D& b) {
    if (a.is_NAN() || b.is_NAN())
      return false;
    const Point_2D p = d.map_to_display(Point_2D(a.x + dx, a.y + dy));
    const Point_2D q = d.map_to_display(Point_2D(b.x + dx, b.y + dy));
    double t0 = 0.0, t1 = 1.0;
    const double step[2] = {q.x - p.x, q.y - p.y};
    const double from[2] = {p.x, p.y};
    const double size[2] = {w, h};
    for (int k = 0; k < 2; ++k)
      for (const double sign : {-1.0, 1.0}) {
        const double num = sign < 0 ? from[k] : size[k] - from[k];
        const double den = sign * step[k];
        if (den == 0.0) {
          if (num < 0.0)
            return false;
          continue;
        }
        const double t = num / den;
        if (den > 0.0)
          t1 = std::min(t1, t);
        else
          t0 = std::max(t0, t);
      }
    return t0 <= t1;
  };
  return crosses(axis.first_start, axis.first_end) || crosses(axis.second_start, axis.second_end);
}

// Moves a label axis that lies past the world's south or north edge, or
// nearer it than `inset`, to `inset` inside it: a view taller than the
// world has its bottom and top axes off the world, where no meridian runs
// to meet them. Across the west and east edges too on a map that does not
// wrap, whose views wider than the world end the parallels at its edges.
// Its end farthest out goes to `inset` inside the edge, so that the axis of
// a turned map, which climbs or falls across the world, runs into it from
// there rather than touching it with its other end; unless that carries it
// wholly off the screen where touching kept it on (a view showing only a
// strip of the world at its edge), as no label it meets would then show.
void keep_axis_in_world(Grid_util::Label_axis& axis, const Envelope_2D& world, double inset,
                        bool across, const Display_properties& d)
{
  Point_2D* points[] = {&axis.first_start, &axis.first_end, &axis.second_start, &axis.second_end};
  Envelope_2D reach;
  reach.set_empty();
  for (const Point_2D* p : points)
    if (!p->is_NAN())
      reach.merge(*p);
  if (reach.is_empty())
    return;
  // The move that brings the whole axis inside (whole) or its nearest end
  // to the inset (touch).
  const auto shift = [inset](double low, double high, double world_low, double world_high,
                             bool whole) {
    if (high < world_low + inset)
      return world_low + inset - (whole ? low : high);
    if (low > world_high - inset)
      return world_high - inset - (whole ? high : low);
    return 0.0;
  };
  double dy = shift(reach.ymin, reach.ymax, world.ymin, world.ymax, true);
  double dx = across ? shift(reach.xmin, reach.xmax, world.xmin, world.xmax, true) : 0.0;
  if (!axis_on_screen(axis, dx, dy, d)) {
    const double touch_dy = shift(reach.ymin, reach.ymax, world.ymin, world.ymax, false);
    const double touch_dx =
        across ? shift(reach.xmin, reach.xmax, world.xmin, world.xmax, false) : 0.0;
    if (axis_on_screen(axis, touch_dx, touch_dy, d)) {
      dx = touch_dx;
      dy = touch_dy;
    }
  }
  for (Point_2D* p : points)
    if (!p->is_NAN()) {
      p->x += dx;
      p->y += dy;
    }
}

std::string with_letter(std::string text, char letter)
{
  if (letter != '\0')
    text.push_back(letter);
  return text;
}

} // namespace

std::shared_ptr<Lat_lon_grid_renderer> Lat_lon_grid_renderer::create(const std::string& name,
                                                                     const Style& style)
{
  return std::make_shared<Lat_lon_grid_renderer>(Private_key{}, name, style);
}

Lat_lon_grid_renderer::Lat_lon_grid_renderer(Private_key, const std::string& name,
                                             const Style& style)
    : Grid_renderer(name, style)
{
  label_extent_.part_one.set_empty();
  label_extent_.part_two.set_empty();
  const auto& texts = Common::Runtime_environment::query_instance()->string_resources();
  north_ = first_char(texts.get(Common::String_resources::north_hemisphere));
  south_ = first_char(texts.get(Common::String_resources::south_hemisphere));
  east_ = first_char(texts.get(Common::String_resources::east_hemisphere));
  west_ = first_char(texts.get(Common::String_resources::west_hemisphere));
}

Lat_lon_grid_renderer::~Lat_lon_grid_renderer() = default;

double Lat_lon_grid_renderer::choose_interval(double scale, int label_format)
{
  const double* table = label_format == 1 ? dms_intervals : decimal_intervals;
  for (int i = interval_count - 1; i >= 0; --i)
    if (table[i] * scale_per_degree >= scale)
      return table[i];
  return table[0];
}

std::string Lat_lon_grid_renderer::to_dms(double v, char letter)
{
  const long long n = std::llround(std::min(v, 1e6) * 3600.0);
  const long long d = n / 3600, m = n / 60 - 60 * d, s = n % 60;
  char text[64];
  if (s != 0)
    std::snprintf(text, sizeof text, "%lld %lld'%lld\"", d, m, s);
  else if (m != 0)
    std::snprintf(text, sizeof text, "%lld %lld'", d, m);
  else if (d != 0 && d != 180)
    std::snprintf(text, sizeof text, "%lld", d);
  else
    return std::to_string(d);
  return with_letter(text, letter);
}

std::string Lat_lon_grid_renderer::to_decimal_degree(double v, int decimals, char letter)
{
  decimals = std::min(std::max(decimals, 0), 9);
  long long p = 1;
  for (int i = 0; i < decimals; ++i)
    p *= 10;
  const long long n = std::llround(std::min(v, 1e6) * double(p));
  const long long whole = n / p;
  long long f = n - p * whole;
  if (f == 0)
    return with_letter(std::to_string(whole), letter);
  std::string zeros;
  for (long long scale = 10; double(p) > double(scale) * double(f); scale *= 10)
    zeros.push_back('0');
  while (f % 10 == 0)
    f /= 10;
  return with_letter(std::to_string(whole) + "." + zeros + std::to_string(f), letter);
}

std::string Lat_lon_grid_renderer::format_(double v, char letter) const
{
  return label_format_ == 1 ? to_dms(v, letter) : to_decimal_degree(v, 5, letter);
}

std::string Lat_lon_grid_renderer::lat_label_(double lat) const
{
  return format_(std::fabs(lat), lat < 0 ? south_ : lat > 0 ? north_ : '\0');
}

std::string Lat_lon_grid_renderer::lon_label_(double lon) const
{
  return format_(std::fabs(lon), lon < 0 ? west_ : (lon > 0 && lon != 180) ? east_ : '\0');
}

void Lat_lon_grid_renderer::apply_properties(const Grid_properties& properties)
{
  auto lock = lock_state_();
  const auto style = properties.find(Grid_property_tag::axes_label_style);
  if (style != properties.end())
    label_style_ = style->second.value_as_int32();
  const auto offset = properties.find(Grid_property_tag::axes_label_offset);
  if (offset != properties.end())
    axis_offset_ = offset->second.value_as_float();
  const auto format = properties.find(Grid_property_tag::label_format);
  if (format != properties.end())
    label_format_ = format->second.value_as_int32();
  label_map_scale_ = -1;
  label_extent_ = Normalized_extent_2D();
  label_extent_.part_one.set_empty();
  label_extent_.part_two.set_empty();
  label_extent_.number_of_parts = 1;
  apply_properties_locked_(properties);
}

bool Lat_lon_grid_renderer::calculate(const std::shared_ptr<Display_properties>& d,
                                      Grid_sequences& sequences)
{
  auto lock = lock_state_();
  const double scale = d->scale();
  const bool keep = d->animating() > 0 && !(flags_ & recompute_while_animating) && interval_ > 0;
  if (!keep) {
    const double chosen = choose_interval(scale, label_format_);
    if (chosen != interval_) {
      interval_ = chosen;
      invalidate_(true, true);
    } else if (current_style_().labels_visible_at(scale)) {
      const Normalized_extent_2D view = d->normalized_view_extent();
      const bool moved =
          view.number_of_parts != label_extent_.number_of_parts ||
          !view.part_one.equals(label_extent_.part_one) ||
          (view.number_of_parts == 2 && !view.part_two.equals(label_extent_.part_two));
      if ((moved && (label_style_ & ~axes_intersections)) ||
          (scale != label_map_scale_ && (label_style_ & axes_intersections)))
        invalidate_(false, true);
    }
  }
  const bool result = calculate_locked_(*d, sequences);
  label_extent_ = d->normalized_view_extent();
  label_map_scale_ = scale;
  return result;
}

void Lat_lon_grid_renderer::calc_intersecting_geographic_(const std::vector<Envelope_2D>& envelopes,
                                                          bool lines, bool labels,
                                                          const Display_properties& d,
                                                          Grid_sequences& sequences)
{
  if ((label_style_ & axes_intersections) && d.scale() != label_map_scale_ && interval_ > 0) {
    long long n_lon = 0, n_lat = 0;
    for (const auto& e : envelopes) {
      n_lon +=
          clamped_int(std::ceil(e.xmax / interval_)) - clamped_int(std::ceil(e.xmin / interval_));
      n_lat +=
          clamped_int(std::ceil(e.ymax / interval_)) - clamped_int(std::ceil(e.ymin / interval_));
    }
    lon_label_step_ = label_step(n_lon);
    lat_label_step_ = label_step(n_lat);
  }
  antimeridian_labelled_ = false;
  Grid_renderer::calc_intersecting_geographic_(envelopes, lines, labels, d, sequences);
}

std::size_t Lat_lon_grid_renderer::add_screen_anchored_labels_(
    const std::vector<Grid_util::Label_axis>& axes, const std::vector<Point_2D>& points,
    float angle, const std::string& text, Grid_sequences& sequences)
{
  std::size_t placed = 0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    for (const auto& axis : axes) {
      Point_2D at;
      if (axis.intersect(points[k], points[k + 1], at, false)) {
        sequences.add_to_buffer(at, text, 1, 1, true, angle, current_style_());
        ++placed;
      }
    }
    if (placed >= axes.size())
      break;
  }
  return placed;
}

void Lat_lon_grid_renderer::calc_intersecting_geographic_(const Envelope_2D& envelope, bool lines,
                                                          bool labels, const Display_properties& d,
                                                          Grid_sequences& sequences)
{
  auto& cache = *projection_cache();
  const Style& style = current_style_();
  const double iv = interval_;
  if (!(iv > 0) || envelope.is_empty())
    return;
  double west = envelope.xmin, south = envelope.ymin, east = envelope.xmax, north = envelope.ymax;
  // A view reaching the map's own edge ends its lines just inside it, or
  // every parallel and the outline's side there is lost.
  if (!Grid_util::keep_off_map_edge(west, east, cache))
    return;
  const bool axis = labels && label_style_ >= 2;
  const bool crossings = labels && (label_style_ & axes_intersections);
  std::vector<Grid_util::Label_axis> meridian_axes, parallel_axes;
  bool swapped = false;
  if (axis) {
    const double inset =
        axis_offset_ * pixels_per_inch() / points_conversion_factor() * sequences.label_scale;
    Envelope_2D world;
    world.set_empty();
    if (cache.is_pannable())
      world = cache.spatial_reference()->get_pannable_extent();
    Grid_util::construct_screen_axis_lines(label_style_, d, inset, meridian_axes, parallel_axes,
                                           swapped, &world);
    if (!world.is_empty()) {
      for (auto* axes : {&meridian_axes, &parallel_axes})
        for (auto& a : *axes)
          keep_axis_in_world(a, world, inset * d.units_per_pixel(), !d.is_wrap_around(), d);
    }
  }
  const int i0 = crossings ? clamped_int(std::ceil(west / iv)) : 0;
  const int j0 = crossings ? clamped_int(std::ceil(south / iv)) : 0;
  const int pole = pole_type_();
  if (pole == 3)
    south = std::max(south, -87.0);
  else if (pole == 2)
    north = std::min(north, 87.0);
  if (!axis && !lines && !crossings)
    return;

  double lon0 = iv * std::ceil(west / iv);
  while (lon0 < -180)
    lon0 += iv;
  double lat0 = iv * std::ceil(south / iv);
  while (lat0 < -90)
    lat0 += iv;
  // Lines beyond the per-pulse cap would be refused anyway.
  const int lon_count = std::min(clamped_int(std::ceil((east - lon0) / iv)), max_lines_per_pulse);
  const int lat_count = std::min(clamped_int(std::ceil((north - lat0) / iv)), max_lines_per_pulse);
  const auto lon_at = [&](int k) { return lon0 + k * iv; };
  const auto lat_at = [&](int k) { return lat0 + k * iv; };

  // Every line of the envelope is projected (and densified) in one run: the
  // meridians, the parallels, the outline's sides and, for labels on a
  // wrap-around map, the antimeridian. A call into the project operator
  // costs far more than the points it projects.
  std::vector<Point_2D>& ends = ends_;
  ends.clear();
  int meridians = 0, parallels = 0;
  for (; meridians < lon_count && lon_at(meridians) < east; ++meridians) {
    ends.emplace_back(lon_at(meridians), south);
    ends.emplace_back(lon_at(meridians), north);
  }
  for (; parallels < lat_count && lat_at(parallels) < north; ++parallels) {
    ends.emplace_back(west, lat_at(parallels));
    ends.emplace_back(east, lat_at(parallels));
  }
  const bool wraps = d.is_wrap_around();
  // Where the antimeridian lies inside the world (a map centred off
  // Greenwich) a view across it comes as its two sides, the west one's
  // east side meeting the east one's west side there: the first stands
  // for both, as a wrap-around map's world edge does.
  const double seam = Grid_util::seam_longitude(cache);
  const bool joined = west <= Grid_util::min_lon_degrees && !std::isnan(seam) &&
                      std::fabs(seam) < Grid_util::max_lon_degrees;
  if (lines) {
    const Point_2D sides[][2] = {{{west, south}, {west, north}},
                                 {{west, north}, {east, north}},
                                 {{east, north}, {east, south}},
                                 {{east, south}, {west, south}}};
    // A meridian at the west side or a parallel at the south side (held
    // at 87 degrees on a south polar map, or the world's edge at 90) is
    // the side itself.
    const bool west_meridian = meridians > 0 && on_side(lon_at(0), west);
    const bool south_parallel = parallels > 0 && on_side(lat_at(0), south);
    for (std::size_t side = wraps || joined ? 1 : 0; side < 4; ++side) {
      if ((side == 0 && west_meridian) || (side == 3 && south_parallel))
        continue;
      ends.push_back(sides[side][0]);
      ends.push_back(sides[side][1]);
    }
  }
  const std::size_t antimeridian = ends.size() / 2;
  if (axis && wraps) {
    ends.emplace_back(Grid_util::max_lon_degrees, south);
    ends.emplace_back(Grid_util::max_lon_degrees, north);
  }
  std::vector<std::vector<Point_2D>>& projected = projected_;
  Grid_util::project_and_densify_lines_from_wgs84(ends, 0.001, cache, projected);

  // The crossing of the equator and the prime meridian is labelled "0"
  // by either line: the meridian's latitude there, added first, stands for
  // the parallel's longitude too, as any other crossing has one "0".
  bool origin_labelled = false;
  for (int k = 0; k < meridians; ++k) {
    const double lon = lon_at(k);
    const int i = i0 + k;
    const std::vector<Point_2D>& points = projected[std::size_t(k)];
    if (points.size() < 2)
      continue;
    if (lines)
      sequences.add_to_buffer(points, style);
    if (axis)
      add_screen_anchored_labels_(meridian_axes, points, swapped ? 0.0f : 90.0f, lon_label_(lon),
                                  sequences);
    if (crossings && i % lon_label_step_ == 0)
      for (int m = 0; m < parallels; ++m) {
        Point_2D p;
        if (!Grid_util::from_wgs84(lon, lat_at(m), p, cache))
          continue;
        const bool major = (j0 + m) % lat_label_step_ == 0;
        sequences.add_to_buffer(p, lat_label_(lat_at(m)), major ? 2 : 1, major ? 0 : 1, true, 0.0f,
                                style);
        origin_labelled = origin_labelled || (i == 0 && j0 + m == 0);
      }
  }
  for (int m = 0; m < parallels; ++m) {
    const double lat = lat_at(m);
    const int j = j0 + m;
    const std::vector<Point_2D>& points = projected[std::size_t(meridians) + std::size_t(m)];
    if (points.size() < 2)
      continue;
    if (lines && has_length(points))
      sequences.add_to_buffer(points, style);
    if (axis)
      add_screen_anchored_labels_(parallel_axes, points, swapped ? 90.0f : 0.0f, lat_label_(lat),
                                  sequences);
    if (crossings && j % lat_label_step_ == 0)
      for (int k = 0; k < meridians; ++k) {
        Point_2D p;
        if ((origin_labelled && j == 0 && i0 + k == 0) ||
            !Grid_util::from_wgs84(lon_at(k), lat, p, cache))
          continue;
        const bool major = (i0 + k) % lon_label_step_ == 0;
        sequences.add_to_buffer(p, lon_label_(lon_at(k)), major ? 0 : 1, major ? 0 : 1, true, 90.0f,
                                style);
      }
  }
  if (lines)
    for (std::size_t side = std::size_t(meridians) + std::size_t(parallels); side < antimeridian;
         ++side)
      if (has_length(projected[side]))
        sequences.add_to_buffer(projected[side], style);
  // A view split at the antimeridian reaches it from both sides; its label
  // goes in once.
  if (axis && wraps && !antimeridian_labelled_ && projected[antimeridian].size() >= 2)
    antimeridian_labelled_ =
        add_screen_anchored_labels_(meridian_axes, projected[antimeridian], swapped ? 0.0f : 90.0f,
                                    lon_label_(180), sequences) > 0;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
