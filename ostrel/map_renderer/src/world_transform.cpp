// Building the view transform from anchors, scale and rotation, and applying
// it to point arrays (the hot path of every screen/map conversion).
#include "map_renderer/world_transform.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr double degrees_to_radians = 0.017453292519943295;

// A plain loop the compiler can vectorise. Separate arrays are told to it
// as such, so that it needs no overlap checks; the same array (converted in
// place) takes the general loop.
template <class In, class Out>
void apply_loop(const Geometry::Transformation_2D& t, In in, Out out, int count)
{
  const double xx = t.xx, xy = t.xy, xd = t.xd, yx = t.yx, yy = t.yy, yd = t.yd;
  for (int i = 0; i < count; ++i) {
    const double x = in[i].x, y = in[i].y;
    out[i].x = xx * x + xy * y + xd;
    out[i].y = yx * x + yy * y + yd;
  }
}

void apply(const Geometry::Transformation_2D& t, const Geometry::Point_2D* in,
           Geometry::Point_2D* out, int count)
{
  if (in == out)
    apply_loop(t, in, out, count);
  else
    apply_loop<const Geometry::Point_2D* __restrict, Geometry::Point_2D* __restrict>(t, in, out,
                                                                                     count);
}

} // namespace

World_transform::World_transform(double pixels_per_inch, double inches_per_map_unit)
    : map_anchor_(0.0, 0.0), display_anchor_(0.0, 0.0), pixels_per_inch_(pixels_per_inch),
      inches_per_map_unit_(inches_per_map_unit)
{
}

bool World_transform::update_transform(const Geometry::Point_2D& map_anchor,
                                       const Geometry::Point_2D& display_anchor, double scale,
                                       double rotation_deg, bool clamp)
{
  map_anchor_ = map_anchor;
  display_anchor_ = display_anchor;
  const Geometry::Envelope_2D& e = maximum_extent_;
  if (clamp && e.xmax > e.xmin && e.ymax > e.ymin) {
    if (!wraps_around_())
      map_anchor_.x = std::clamp(map_anchor_.x, e.xmin, e.xmax);
    map_anchor_.y = std::clamp(map_anchor_.y, e.ymin, e.ymax);
  }
  if (maximum_scale_ > 0.0 && maximum_scale_ < scale)
    scale = maximum_scale_;
  else if (minimum_scale_ > 0.0 && minimum_scale_ > scale)
    scale = minimum_scale_;
  scale_ = scale;
  rotation_ = rotation_deg;
  units_per_pixel_ = scale / (inches_per_map_unit_ * pixels_per_inch_);

  // Both directions are written in closed form rather than by inverting,
  // so that a round trip loses no more than the rounding of each step.
  const double a = rotation_deg * degrees_to_radians;
  const double c = std::cos(a), s = std::sin(a);
  const double upp = units_per_pixel_, ppu = 1.0 / units_per_pixel_;

  // display -> map: shift by -display anchor, scale by upp, rotate by -a,
  // shift by the map anchor.
  Geometry::Transformation_2D& d2m = display_to_map_;
  d2m.xx = c * upp;
  d2m.xy = s * upp;
  d2m.yx = -s * upp;
  d2m.yy = c * upp;
  d2m.xd = map_anchor_.x - (d2m.xx * display_anchor_.x + d2m.xy * display_anchor_.y);
  d2m.yd = map_anchor_.y - (d2m.yx * display_anchor_.x + d2m.yy * display_anchor_.y);

  // map -> display: the inverse steps in reverse order.
  Geometry::Transformation_2D& m2d = map_to_display_;
  m2d.xx = c * ppu;
  m2d.xy = -s * ppu;
  m2d.yx = s * ppu;
  m2d.yy = c * ppu;
  m2d.xd = display_anchor_.x - (m2d.xx * map_anchor_.x + m2d.xy * map_anchor_.y);
  m2d.yd = display_anchor_.y - (m2d.yx * map_anchor_.x + m2d.yy * map_anchor_.y);
  // A scale of 0 has no inverse: every map point goes to the origin, as a
  // singular transformation inverts to zero.
  if (upp == 0.0)
    m2d.set_zero();

  transform_valid_ = true;
  return true;
}

bool World_transform::display_to_map(const Geometry::Point_2D* in, Geometry::Point_2D* out,
                                     int count) const
{
  if (!in || !out || !transform_valid_)
    return false;
  apply(display_to_map_, in, out, count);
  return true;
}

bool World_transform::map_to_display(const Geometry::Point_2D* in, Geometry::Point_2D* out,
                                     int count) const
{
  if (!in || !out || !transform_valid_)
    return false;
  apply(map_to_display_, in, out, count);
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
