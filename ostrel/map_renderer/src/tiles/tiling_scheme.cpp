// The tiling scheme's filling and its geometric queries. Tile numbers come
// from clamped floors; levels are refused unless their resolutions are
// positive and finite, so the queries never divide by zero.
#include "map_renderer/tiles/tiling_scheme.h"

#include <cmath>
#include <limits>

#include "map_renderer/renderer_settings.h"
#include "map_renderer/tiles/wrap_frames.h"
#include "tiles/level_choice.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Stands for a level that does not exist. Arithmetic on it stays NaN and comparisons with it are
// false, so callers get no plausible size by accident.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
} // namespace

std::shared_ptr<Tiling_scheme> Tiling_scheme::create()
{
  return std::shared_ptr<Tiling_scheme>(new Tiling_scheme());
}

// The lists are checked in full before any level is stored, so a bad last resolution adds none of
// the earlier ones. Scales beyond the number of resolutions are ignored.
bool Tiling_scheme::initialize(const std::shared_ptr<Spatial_reference>& sr,
                               const Geometry::Point_2D& origin,
                               const Geometry::Envelope_2D& extent,
                               const std::vector<double>& scales,
                               const std::vector<double>& resolutions, std::int32_t dpi,
                               std::int32_t tile_width, std::int32_t tile_height)
{
  if (!sr)
    return false;
  sr_ = sr;
  if (scales.empty() || resolutions.empty() || tile_width <= 0 || dpi <= 0 || tile_height <= 0)
    return false;
  // Each level takes the scale of its index; a shorter list has none for
  // the last levels.
  if (scales.size() < resolutions.size())
    return false;
  // The isfinite test also refuses NaN, which r <= 0.0 alone would let through.
  for (double r : resolutions)
    if (!std::isfinite(r) || r <= 0.0)
      return false;
  origin_ = origin;
  extent_ = extent;
  tile_width_ = tile_width;
  tile_height_ = tile_height;
  dpi_ = dpi;
  // The index becomes the level number, and the queries use a level directly as an index into
  // lods_, so the two must stay equal.
  for (std::size_t i = 0; i < resolutions.size(); ++i) {
    Level_of_detail l;
    l.level = std::int32_t(i);
    l.scale = scales[i];
    // Pixels start out square. With resolution 2 and tiles 256 pixels wide, a tile covers 512 map
    // units.
    l.resolution = l.resolution_x = l.resolution_y = resolutions[i];
    l.tile_width_in_map_units = resolutions[i] * tile_width;
    l.tile_height_in_map_units = resolutions[i] * tile_height;
    lods_.push_back(l);
  }
  initialized_ = true;
  return true;
}

// The extent is normalized after copying, so it can differ from the one held by the source.
bool Tiling_scheme::clone_other_tiling_scheme(const Tiling_scheme& other)
{
  tile_width_ = other.tile_width_;
  tile_height_ = other.tile_height_;
  dpi_ = other.dpi_;
  packet_size_ = other.packet_size_;
  image_format_ = other.image_format_;
  origin_ = other.origin_;
  extent_ = other.extent_;
  extent_.normalize();
  lods_ = other.lods_;
  sr_ = other.sr_;
  return true;
}

// Adds finer levels by halving the last one until there are n. With three levels ending at
// resolution 4, n = 5 appends levels 3 and 4 at resolutions 2 and 1. Existing levels are never
// removed, and an empty scheme has nothing to halve.
bool Tiling_scheme::ensure_minimum_number_of_lods(unsigned n)
{
  if (lods_.empty())
    return false;
  Level_of_detail l = lods_.back();
  for (unsigned i = unsigned(lods_.size()); i < n; ++i) {
    l.level = std::int32_t(i);
    l.scale /= 2;
    l.resolution /= 2;
    l.resolution_x /= 2;
    l.resolution_y /= 2;
    l.tile_width_in_map_units /= 2;
    l.tile_height_in_map_units /= 2;
    lods_.push_back(l);
  }
  return true;
}

void Tiling_scheme::set_image_format(const std::string& format)
{
  if (!format.empty())
    image_format_ = format;
}

// Zero is accepted; a negative size leaves the current one in place.
void Tiling_scheme::set_packet_size(std::int32_t size)
{
  if (size >= 0)
    packet_size_ = size;
}

// A negative level converted to unsigned becomes a huge number, so this one comparison refuses it
// along with levels past the end. The other getters work alike.
double Tiling_scheme::scale(unsigned level) const
{
  return level < lods_.size() ? lods_[level].scale : nan_value;
}
double Tiling_scheme::resolution(unsigned level) const
{
  return level < lods_.size() ? lods_[level].resolution : nan_value;
}
double Tiling_scheme::resolution_x(unsigned level) const
{
  return level < lods_.size() ? lods_[level].resolution_x : nan_value;
}
double Tiling_scheme::resolution_y(unsigned level) const
{
  return level < lods_.size() ? lods_[level].resolution_y : nan_value;
}
double Tiling_scheme::tile_width_in_map_units(unsigned level) const
{
  return level < lods_.size() ? lods_[level].tile_width_in_map_units : nan_value;
}
double Tiling_scheme::tile_height_in_map_units(unsigned level) const
{
  return level < lods_.size() ? lods_[level].tile_height_in_map_units : nan_value;
}

// Leaves room beyond the listed levels: resolutions from 100 down to 10 give a maximum of 400 here
// and a minimum of 5 below. Both rely on the first level being the coarsest.
double Tiling_scheme::maximum_map_units_per_pixel() const
{
  return lods_.empty() ? nan_value : lods_.front().resolution * 4;
}

double Tiling_scheme::minimum_map_units_per_pixel() const
{
  return lods_.empty() ? nan_value : lods_.back().resolution * 0.5;
}

Geometry::Point_2D Tiling_scheme::tile_origin(const Tile_key& key) const
{
  if (key.m_level < 0 || unsigned(key.m_level) >= lods_.size())
    return {0, 0};
  const Level_of_detail& l = lods_[unsigned(key.m_level)];
  // Rows count downwards from the origin, so row + 1 gives the tile's lower edge. The sum is made
  // in double, where the largest int cannot overflow. The x position follows the wrap column.
  return {origin_.x + key.m_wrap_column * l.tile_width_in_map_units,
          origin_.y - (double(key.m_row) + 1) * l.tile_height_in_map_units};
}

void Tiling_scheme::query_tile_extent_without_wrap_around(Geometry::Envelope_2D* out, int level,
                                                          int row, int column) const
{
  if (!out)
    return;
  const double w = tile_width_in_map_units(unsigned(level)),
               h = tile_height_in_map_units(unsigned(level));
  // An edge shared by two tiles comes from the same product in both, so neighbours meet without a
  // gap. For an unknown level all four values are NaN.
  out->xmin = origin_.x + column * w;
  out->ymin = origin_.y - (double(row) + 1) * h;
  out->xmax = origin_.x + (double(column) + 1) * w;
  out->ymax = origin_.y - row * h;
}

std::int32_t Tiling_scheme::coordinate_to_column(const Geometry::Point_2D& p, int level) const
{
  // A point on a shared edge belongs to the tile on its right: with origin 0 and width 50, x = 100
  // gives column 2.
  return floor_to_int((p.x - origin_.x) / tile_width_in_map_units(unsigned(level)));
}

std::int32_t Tiling_scheme::coordinate_to_row(const Geometry::Point_2D& p, int level) const
{
  return floor_to_int((origin_.y - p.y) / tile_height_in_map_units(unsigned(level)));
}

// Moves a position lying within half a pixel of a tile edge to the neighbour nearer the centre, so
// a sliver that thin does not bring in another tile. With 256 pixels, v = 5.001 is 0.256 pixels
// into tile 5 and gives 4 if the centre is 3; v = 5.999 gives 6 if the centre is 8.
std::int32_t Tiling_scheme::inclined_(double v, int tile_pixels, int center) const
{
  if (!std::isfinite(v))
    return 0;
  const double k = std::trunc(v);
  const double px = (v - k) * tile_pixels;
  const std::int32_t ki = floor_to_int(k);
  if (px < 0.5 && center < ki)
    return ki - 1;
  if (px > tile_pixels - 0.5 && center > ki)
    return ki + 1;
  return ki;
}

std::int32_t Tiling_scheme::coordinate_to_col_inclined_towards_center(const Geometry::Point_2D& p,
                                                                      int level,
                                                                      int center_column) const
{
  return inclined_((p.x - origin_.x) / tile_width_in_map_units(unsigned(level)), tile_width_,
                   center_column);
}

std::int32_t Tiling_scheme::coordinate_to_row_inclined_towards_center(const Geometry::Point_2D& p,
                                                                      int level,
                                                                      int center_row) const
{
  return inclined_((origin_.y - p.y) / tile_height_in_map_units(unsigned(level)), tile_height_,
                   center_row);
}

// Logarithms compare ratios, not differences. Between 1000 and 4000, a scale of 2200 picks 4000 (a
// factor of 1.8 against 2.2). Ties keep the earlier level, and an empty list or a zero scale gives
// 0.
unsigned Tiling_scheme::find_nearest_lod_by_scale(double s) const
{
  unsigned best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (unsigned i = 0; i < lods_.size(); ++i) {
    const double d = std::fabs(std::log(lods_[i].scale) - std::log(s));
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

std::int32_t Tiling_scheme::lod_compute(double resolution, float dpi, double minimum_scale,
                                        double maximum_scale, double inches_per_map_unit) const
{
  const int n = int(lods_.size());
  if (n == 0)
    return -1;
  const float ppi = pixels_per_inch();
  // Converts the resolution to this scheme's pixel density: at 96 pixels per inch, a dpi of 192
  // halves it. A dpi of zero or less skips the division.
  if (dpi != ppi && dpi > 0.0f)
    resolution *= static_cast<float>(ppi / dpi);
  // The scale range as the tile layer applies it (its own range only).
  return choose_level_of_detail(
      n, [&](int i) { return lods_[std::size_t(i)].resolution_x; }, resolution,
      double(dpi) * inches_per_map_unit, minimum_scale, maximum_scale);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
