// Tile layer arithmetic: the level of detail for a view, the area a frame
// covers, spans of tiles, world copies and tile extents. Everything is
// computed in double and turned into tile numbers through clamped floors,
// so odd schemes or extents give empty or bounded spans, never undefined
// conversions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "map_renderer/display_properties.h"
#include "map_renderer/renderer_settings.h"
#include "map_renderer/tile_layer.h"
#include "map_renderer/tiles/wrap_frames.h"
#include "tiles/level_choice.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Turns a view into a level, an area and an inclusive span of rows and columns, and turns tile
// numbers back into map rectangles. Levels index m_cache_info.m_lods, 0 being the coarsest;
// columns count right and rows count down from m_origin. create_render_properties_ bundles the
// results for one extent and level, and has to settle wrapping before it asks for the span,
// because query_tile_span_within_ reads that choice. When no level can be chosen the answer is -1,
// which create_render_properties_ refuses.
constexpr double resolution_match = 1e-6;

// Tile sizes end up as divisors, so zero, negative, infinite and NaN values must fail here.
bool usable(double v)
{
  return std::isfinite(v) && v > 0.0;
}

} // namespace

double Tile_layer::display_dpi_() const
{
  const float rp = render_pixels_per_inch();
  if (rp > 0.0f)
    return rp;
  if (m_cache_info.m_dpi > 0)
    return m_cache_info.m_dpi;
  return 96.0;
}

int Tile_layer::lod_compute(const std::shared_ptr<Display_properties>& view) const
{
  const std::vector<Slod>& lods = m_cache_info.m_lods;
  const int n = static_cast<int>(lods.size());
  if (n == 0 || !view)
    return -1;
  const double d = display_dpi_();
  const float ppi = pixels_per_inch();
  double u = view->units_per_pixel();
  // Rescales to the dpi the levels are matched at: 10 units per pixel at 192 ppi against 96 dpi is
  // looked up as 20.
  if (ppi != d)
    u *= static_cast<float>(ppi / d);
  return choose_level_of_detail(
      n, [&](int i) { return lods[std::size_t(i)].m_resolution_x; }, u,
      d * view->inches_per_map_unit(), minimum_scale(), maximum_scale());
}

// With a coarsest resolution of 100, 400 units per pixel still passes and 401 is too coarse: a
// tile would show at less than a quarter of its size.
bool Tile_layer::is_too_coarse_(const Display_properties& view) const
{
  return !m_cache_info.m_lods.empty() &&
         view.units_per_pixel() > 4.0 * m_cache_info.m_lods.front().m_resolution_x;
}

Geometry::Envelope_2D Tile_layer::frame_extent_(const Display_properties& view, int level) const
{
  Geometry::Point_2D p1, p2;
  view.query_north_aligned_visible_bounds(p1, p2);
  Geometry::Envelope_2D e(p1.x, p1.y, p2.x, p2.y);
  if (level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()))
    return e;
  const Slod& lod = m_cache_info.m_lods[std::size_t(level)];
  // Adds one tile on each side: 256 pixels at 10 units per pixel widen the view by 2560 units left
  // and right.
  e.xmin -= m_cache_info.m_tile_width * lod.m_resolution_x;
  e.xmax += m_cache_info.m_tile_width * lod.m_resolution_x;
  e.ymin -= m_cache_info.m_tile_height * lod.m_resolution_y;
  e.ymax += m_cache_info.m_tile_height * lod.m_resolution_y;

  Geometry::Envelope_2D full;
  {
    std::lock_guard<std::mutex> lock(m_tiling_mutex);
    full = m_cache_info.m_full_extent;
  }
  if (full.is_empty())
    return e;
  e.ymin = std::max(e.ymin, full.ymin);
  e.ymax = std::min(e.ymax, full.ymax);
  const double w = view.wrap_around_boundary();
  if (!view.is_wrap_around() || !(w > 0.0)) {
    e.xmin = std::max(e.xmin, full.xmin);
    e.xmax = std::min(e.xmax, full.xmax);
  } else if (!(std::fabs(w - full.get_width()) / w <= resolution_match || full.get_width() >= w)) {
    // Only data narrower than the world gets here. In a world of 360, data 360 wide has no side
    // edges to clip at, while data 20 wide is clipped against the copy brought to the view's
    // position.
    Geometry::Envelope_2D copy = full;
    normalize_to_envelope(e, w, copy);
    e.xmin = std::max(e.xmin, copy.xmin);
    e.xmax = std::min(e.xmax, copy.xmax);
  }
  // A view wholly outside the data covers nothing.
  if (!(e.xmin <= e.xmax) || !(e.ymin <= e.ymax))
    e.set_empty();
  return e;
}

bool Tile_layer::create_render_properties_(Render_properties_ptr& out,
                                           const Geometry::Envelope_2D& extent, int level,
                                           bool too_coarse) const
{
  if (!map() || level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()))
    return false;
  auto p = std::make_shared<Tile_render_properties>();
  p->m_extent = extent;
  p->m_level = level;
  p->m_too_coarse = too_coarse;
  // Read once, so the wrap decision, the column span and the stored width agree even if the value
  // changes meanwhile.
  const double w = world_width_.load();
  p->m_wrap_around = wraps_() && w > 0.0;
  if (p->m_wrap_around) {
    int first = 0, last = 0;
    get_world_span_(&first, &last, level, w);
    // Widened first because 0 to 2147483647 holds one column more than a 32-bit int can count.
    const std::int64_t count = std::int64_t(last) - first + 1;
    // A world narrower than one column cannot be wrapped.
    if (count < 1 || count > max_span_tiles) {
      p->m_wrap_around = false;
    } else {
      p->m_world_first_column = first;
      p->m_world_last_column = last;
      p->m_world_column_count = static_cast<std::int32_t>(count);
      p->m_world_width = w;
    }
  }
  query_tile_span_within_(p->m_min_column, p->m_min_row, p->m_max_column, p->m_max_row, extent,
                          level, *p);
  // Counted in double since 70000 by 70000 tiles is 4.9 billion, past a 32-bit int. An empty span
  // counts 0.
  const double tiles =
      (double(p->m_max_column) - p->m_min_column + 1) * (double(p->m_max_row) - p->m_min_row + 1);
  if (tiles > max_span_tiles)
    p->m_too_coarse = true;
  out = std::move(p);
  return true;
}

void Tile_layer::query_tile_span_within_(int& min_column, int& min_row, int& max_column,
                                         int& max_row, const Geometry::Envelope_2D& extent,
                                         int level, const Tile_render_properties& properties) const
{
  // Zero to -1 is the empty span that each early return leaves behind.
  min_column = min_row = 0;
  max_column = max_row = -1;
  if (extent.is_empty() || level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()))
    return;
  const Slod& lod = m_cache_info.m_lods[std::size_t(level)];
  const double x0 = m_cache_info.m_origin.x, y0 = m_cache_info.m_origin.y;
  const double rx = lod.m_resolution_x, ry = lod.m_resolution_y;
  const double tw = lod.m_tile_map_width, th = lod.m_tile_map_height;
  if (!usable(rx) || !usable(ry) || !usable(tw) || !usable(th) || !std::isfinite(x0) ||
      !std::isfinite(y0))
    return;
  // Half a pixel comes off each side so that rounding at a tile edge draws in no neighbour. With
  // origin 0, tiles 2560 wide and 10 units per pixel, 2559 to 5120 floors (2559 + 5) / 2560 and
  // (5120 - 5) / 2560 both to 1: column 1 alone.
  const int c0 = floor_to_int((extent.xmin - x0 + rx / 2) / tw);
  const int c1 = floor_to_int((extent.xmax - x0 - rx / 2) / tw, -1);
  const int r0 = floor_to_int((y0 - extent.ymax + ry / 2) / th);
  const int r1 = floor_to_int((y0 - extent.ymin - ry / 2) / th, -1);
  // Negative columns belong to a world copy on the left and are kept only when wrapping.
  min_column = properties.m_wrap_around || c0 >= 0 ? c0 : 0;
  min_row = std::max(r0, 0);
  // An extent thinner than a pixel can put the last column before the first; it still gets one
  // tile.
  max_column = std::max(c1, min_column);
  max_row = std::max(r1, min_row);
}

// The world is centred on x = 0. Width 360, origin -180 and tiles 90 wide give columns 0 to 3.
void Tile_layer::get_world_span_(int* first_column, int* last_column, int level,
                                 double world_width) const
{
  if (!first_column || !last_column || level < 0 ||
      level >= static_cast<int>(m_cache_info.m_lods.size()))
    return;
  const Slod& lod = m_cache_info.m_lods[std::size_t(level)];
  const double h = world_width / 2, x0 = m_cache_info.m_origin.x, rx = lod.m_resolution_x;
  const double tw = lod.m_tile_map_width;
  // The resulting count of zero makes create_render_properties_ switch wrapping off.
  if (!usable(tw)) {
    *first_column = 0;
    *last_column = -1;
    return;
  }
  *first_column = std::max(floor_to_int((-h - x0 + rx / 2) / tw), 0);
  *last_column = std::max(floor_to_int((h - x0 - rx / 2) / tw, -1), 0);
}

int Tile_layer::get_wrap_column_(int column, const Tile_render_properties& properties) const
{
  return properties.wrap_column(column);
}

void Tile_layer::query_tile_extent_(Geometry::Envelope_2D* out, int level, int row, int column,
                                    int wrap_column, const Tile_render_properties& properties) const
{
  if (!out || level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()))
    return;
  const Slod& lod = m_cache_info.m_lods[std::size_t(level)];
  const double tw = m_cache_info.m_tile_width * lod.m_resolution_x;
  const double th = m_cache_info.m_tile_height * lod.m_resolution_y;
  double xmin = m_cache_info.m_origin.x + wrap_column * tw;
  // Flooring, unlike truncation, also finds copies to the left. With origin -180, four columns of
  // 90 from column 0 and a world of 360, column 5 (wrap column 1) starts at -90 + 360 = 270, and
  // column -1 (wrap column 3) at 90 - 360 = -270.
  if (properties.m_wrap_around && properties.m_world_column_count > 0)
    xmin +=
        properties.m_world_width * std::floor((double(column) - properties.m_world_first_column) /
                                              properties.m_world_column_count);
  const double ymax = m_cache_info.m_origin.y - row * th;
  out->xmin = xmin;
  out->xmax = xmin + tw;
  out->ymax = ymax;
  out->ymin = ymax - th;
}

// Looks at the four corners only, so the extent must span at most two tiles each way for the
// result to be complete. Pairs are column, then row, and are appended to out.
void Tile_layer::find_intersecting_tiles_(std::vector<std::pair<int, int>>& out,
                                          const Geometry::Envelope_2D& extent,
                                          const Tile_render_properties& properties) const
{
  const int level = properties.m_level;
  if (extent.is_empty() || level < 0 || level >= static_cast<int>(m_cache_info.m_lods.size()))
    return;
  const Slod& lod = m_cache_info.m_lods[std::size_t(level)];
  const double tw = lod.m_tile_map_width, th = lod.m_tile_map_height;
  if (!usable(tw) || !usable(th))
    return;
  const double x0 = m_cache_info.m_origin.x, y0 = m_cache_info.m_origin.y;
  // The inset keeps shared edges out: with origin 0 and tiles 512 wide, 512 to 1024 stays in
  // column 1, where the bare right edge would fall in column 2.
  const double dx = tw * 0.0001, dy = th * 0.0001;
  const int c0 = floor_to_int((extent.xmin + dx - x0) / tw);
  const int c1 = floor_to_int((extent.xmax - dx - x0) / tw);
  const int r0 = floor_to_int((y0 - (extent.ymax - dy)) / th);
  const int r1 = floor_to_int((y0 - (extent.ymin + dy)) / th);
  std::pair<int, int> last(properties.m_min_column - 1, properties.m_min_row - 1);
  for (const auto& p : {std::make_pair(c0, r0), std::make_pair(c1, r0), std::make_pair(c1, r1),
                        std::make_pair(c0, r1)}) {
    if (p == last)
      continue;
    out.push_back(p);
    last = p;
  }
}

std::vector<Slod> Tile_layer::levels_of_detail() const
{
  std::lock_guard<std::mutex> lock(m_tiling_mutex);
  return m_cache_info.m_lods;
}

const Geometry::Envelope_2D* Tile_layer::full_extent() const
{
  std::lock_guard<std::mutex> lock(m_tiling_mutex);
  // Null stands for an empty extent; otherwise the pointer is to the layer's own member and is
  // good only while the layer lives.
  return m_cache_info.m_full_extent.is_empty() ? nullptr : &m_cache_info.m_full_extent;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
