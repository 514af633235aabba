// View-state operations of the map: navigation about screen points, the
// zoom-out limit, the world origin, wrap-around parameters and the shader
// matrices. Matrices are computed in double and narrowed at the end.
#include "map_renderer/support.h"
#include "map_renderer/display_properties.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geometry::Point_2D;

constexpr double degrees_to_radians = 0.017453292519943295;
// 16384 pixels squared: beyond this, float vertex offsets lose sub-pixel
// precision, so the origin follows the anchor.
constexpr double origin_move_distance_sqr = 268435456.0;

// Writes a 2x2 linear part plus translation in the column layout of the
// graphics API; element 10 is the depth sign.
void write_matrix(float out[16], Common::Graphics_API api, double xx, double xy, double tx,
                  double yx, double yy, double ty, float depth)
{
  // Elements not written below stay zero. The two layouts are transposes of each other: the
  // translation lands in elements 12 and 13 for OpenGL, otherwise in 3 and 7.
  std::fill(out, out + 16, 0.0f);
  if (api == Common::Graphics_API::OpenGL) {
    out[0] = static_cast<float>(xx);
    out[1] = static_cast<float>(yx);
    out[4] = static_cast<float>(xy);
    out[5] = static_cast<float>(yy);
    out[12] = static_cast<float>(tx);
    out[13] = static_cast<float>(ty);
  } else {
    out[0] = static_cast<float>(xx);
    out[1] = static_cast<float>(xy);
    out[3] = static_cast<float>(tx);
    out[4] = static_cast<float>(yx);
    out[5] = static_cast<float>(yy);
    out[7] = static_cast<float>(ty);
  }
  out[10] = depth;
  out[15] = 1.0f;
}

} // namespace

Display_properties::Display_properties(double pixels_per_inch, double inches_per_map_unit)
    : World_transform(pixels_per_inch, inches_per_map_unit)
{
  // NaN marks the origin as not set. The distance comparison in compute_world_origin is false for
  // NaN, so that method cannot supply the first origin; create does.
  world_origin_.set_NAN();
}

std::shared_ptr<Display_properties> Display_properties::create(double inches_per_map_unit,
                                                               const Point_2D& center, double scale,
                                                               double rotation_deg, int width,
                                                               int height, int pixels_per_inch)
{
  auto d = std::make_shared<Display_properties>(static_cast<double>(pixels_per_inch),
                                                inches_per_map_unit);
  d->width_ = width;
  d->height_ = height;
  d->update_transform(center, Point_2D(width / 2.0, height / 2.0), scale, rotation_deg, true);
  d->world_origin_ = center;
  d->update_maximum_units_per_pixel_();
  d->initialized_ = true;
  d->view_changed_ = true;
  return d;
}

std::shared_ptr<Display_properties> Display_properties::copy() const
{
  return std::make_shared<Display_properties>(*this);
}

// An explicit setting wins over the extent, and a wrapping world caps either. A window without
// area is left alone, since the limit is found by dividing by its size.
void Display_properties::update_maximum_units_per_pixel_()
{
  if (width_ <= 0 || height_ <= 0)
    return;
  const Geometry::Envelope_2D& e = maximum_extent_;
  double m = maximum_units_per_pixel_setting_;
  if (m <= 0.0) {
    // The larger ratio lets the view zoom out until the whole extent fits: 1000 by 400 units in a
    // window of 500 by 400 pixels give max(2, 1) = 2.
    if (e.xmax > e.xmin && e.ymax > e.ymin)
      m = std::max(e.get_width() / width_, e.get_height() / height_);
    else
      m = 0.0;
  }
  // At this cap one world spans the window's width: 360 units over 720 pixels give 0.5.
  if (wraps_around_()) {
    const double t = m_wrap_around_boundary / width_;
    if (m <= 0.0 || m > t)
      m = t;
  }
  if (m <= 0.0) {
    // A point or a line as the extent cannot limit zooming out: the limit
    // goes. An empty extent says nothing, so the limit stays.
    if (e.is_empty() || (e.get_width() != 0.0 && e.get_height() != 0.0))
      return;
    maximum_units_per_pixel_ = m;
    maximum_scale_ = m;
  } else {
    // A limit that differs only by rounding is no change, so the transform is not reapplied and
    // the view is not marked as changed.
    if (maximum_units_per_pixel_ > 0.0 &&
        std::fabs(maximum_units_per_pixel_ - m) <
            maximum_units_per_pixel_ * std::numeric_limits<double>::epsilon())
      return;
    maximum_units_per_pixel_ = std::max(m, minimum_units_per_pixel_);
    maximum_scale_ = maximum_units_per_pixel_ * inches_per_map_unit_ * pixels_per_inch_;
  }
  // The present scale goes through the clamping once more, since it may lie beyond the new limit.
  update_transform(map_anchor_, display_anchor_, scale_, rotation_, true);
  view_changed_ = true;
}

void Display_properties::update_window_size(int x, int y, int width, int height)
{
  const int old_width = width_, old_height = height_;
  window_x_ = x;
  window_y_ = y;
  width_ = width;
  height_ = height;
  // A window with no area has no centre to keep the anchor at: the view
  // waits for a real size.
  if (width <= 0 || height <= 0)
    return;
  // The anchor keeps its relative place: 400 of 800 pixels becomes 600 of 1200. After a window
  // without area there is no such ratio, so the middle is used.
  Point_2D anchor;
  if (old_width <= 0 || old_height <= 0)
    anchor = Point_2D(width / 2.0, height / 2.0);
  else
    anchor =
        Point_2D(display_anchor_.x / old_width * width, display_anchor_.y / old_height * height);
  update_transform(map_anchor_, anchor, scale_, rotation_, true);
  update_maximum_units_per_pixel_();
  view_changed_ = true;
}

void Display_properties::center_at(const Point_2D& p)
{
  const Point_2D c = display_to_map(Point_2D(width_ / 2.0, height_ / 2.0));
  // c - map_anchor_ is how far the window's centre lies from the anchor, which a pan does not
  // change. With the anchor at x = 10, the centre at 30 and p at 50, the anchor moves to 30.
  update_transform(p - (c - map_anchor_), display_anchor_, scale_, rotation_, true);
  view_changed_ = true;
}

Point_2D Display_properties::screen_to_display_(float x, float y) const
{
  // Screen y runs downward and display y upward: y = 100 in a window 600 high becomes 500.
  return Point_2D(x, height_ - static_cast<double>(y));
}

// First d becomes the anchor over the map point already beneath it, so that point holds still
// while scale and rotation change. Then the old display position becomes the anchor again, over
// the map point that has come to lie there.
void Display_properties::update_about_(const Point_2D& d, double scale, double rotation_deg,
                                       bool clamp_first)
{
  const Point_2D kept_anchor = display_anchor_;
  update_transform(display_to_map(d), d, scale, rotation_deg, clamp_first);
  view_changed_ = true;
  // scale_ and rotation_ are read back instead of using the arguments, because the first step may
  // have clamped the scale.
  update_transform(display_to_map(kept_anchor), kept_anchor, scale_, rotation_, true);
}

void Display_properties::set_scale(double scale)
{
  update_transform(map_anchor_, display_anchor_, scale, rotation_, true);
  view_changed_ = true;
}

void Display_properties::set_scale(double scale, float screen_x, float screen_y)
{
  update_about_(screen_to_display_(screen_x, screen_y), scale, rotation_, true);
}

void Display_properties::set_units_per_pixel(double units_per_pixel)
{
  set_scale(units_per_pixel * inches_per_map_unit_ * pixels_per_inch_);
}

void Display_properties::set_units_per_pixel(double units_per_pixel, float screen_x, float screen_y)
{
  // The first step is not clamped, so the point under the cursor stays put
  // even outside the maximum extent.
  update_about_(screen_to_display_(screen_x, screen_y),
                units_per_pixel * inches_per_map_unit_ * pixels_per_inch_, rotation_, false);
}

void Display_properties::set_orientation(const Angle_deg& angle, float screen_x, float screen_y)
{
  update_about_(screen_to_display_(screen_x, screen_y), scale_, angle.value(), true);
}

// Returns true when the origin was moved to the anchor. At 2 map units per pixel that takes a
// distance of more than 32768 units.
bool Display_properties::compute_world_origin()
{
  const double ppu = 1.0 / units_per_pixel_;
  double x = map_anchor_.x;
  // In a world 360 wide, x = 370 counts as 10, so panning round the world does not drag the origin
  // along.
  if (wraps_around_())
    x = to_central_world(x, m_wrap_around_boundary);
  const double dx = (x - world_origin_.x) * ppu, dy = (map_anchor_.y - world_origin_.y) * ppu;
  if (dx * dx + dy * dy > origin_move_distance_sqr) {
    world_origin_ = Point_2D(x, map_anchor_.y);
    view_changed_ = true;
    return true;
  }
  return false;
}

// The four corners are enough because the transform is linear. For a rotated view the box is
// larger than the view: 100 by 100 units turned by 45 degrees give about 141 by 141.
void Display_properties::query_north_aligned_visible_bounds(Point_2D& min, Point_2D& max) const
{
  const Point_2D corners[4] = {Point_2D(0.0, 0.0), Point_2D(width_, 0.0), Point_2D(width_, height_),
                               Point_2D(0.0, height_)};
  min = max = display_to_map(corners[0]);
  for (int i = 1; i < 4; ++i) {
    const Point_2D p = display_to_map(corners[i]);
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
  }
}

Geometry::Envelope_2D Display_properties::north_aligned_visible_envelope() const
{
  Point_2D min, max;
  query_north_aligned_visible_bounds(min, max);
  Geometry::Envelope_2D bounds(min.x, min.y, max.x, max.y);
  bounds.normalize();
  return bounds;
}

Normalized_extent_2D Display_properties::normalized_view_extent() const
{
  const Geometry::Envelope_2D view = north_aligned_visible_envelope();
  Normalized_extent_2D extent;
  if (is_wrap_around() && m_wrap_around_boundary > 0.0) {
    std::vector<Geometry::Envelope_2D> parts = normalize_envelope(view, m_wrap_around_boundary);
    for (auto& part : parts)
      part.normalize();
    if (!parts.empty())
      extent.part_one = parts[0];
    if (parts.size() > 1)
      extent.part_two = parts[1];
    // At most two parts are reported. Without any part the count is zero and part_one keeps its
    // default.
    extent.number_of_parts = static_cast<std::int32_t>(std::min<std::size_t>(parts.size(), 2));
  } else {
    extent.part_one = view;
    extent.number_of_parts = 1;
  }
  return extent;
}

// count is the number of world copies, one to three, that the view touches when widened by margin
// pixels. The anchor comes back in the central world, or one world further right if the left edge
// is crossed.
void Display_properties::normalized_anchor_and_offset(float margin, Point_2D& anchor,
                                                      double& offset, int& count) const
{
  anchor = map_anchor_;
  offset = 0.0;
  count = 1;
  if (!wraps_around_())
    return;
  const double w = m_wrap_around_boundary, h = w / 2.0;
  anchor.x = to_central_world(anchor.x, m_wrap_around_boundary);
  Point_2D bmin, bmax;
  query_north_aligned_visible_bounds(bmin, bmax);
  // Computed in double: a view far out of the central world must not
  // overflow a 32-bit world number.
  const double k = std::floor((h + (bmin.x + bmax.x) / 2.0) / w);
  // With a world 360 wide and a view from -200 to 100, the middle at -50 gives k = 0 and edges at
  // -180 and 180. The left edge is crossed, so the anchor moves by 360 and count becomes 2.
  const double lo = k * w - h, hi = k * w + h;
  const double m = margin * units_per_pixel_;
  if (bmax.x + m > hi) {
    offset = w;
    ++count;
  }
  if (bmin.x - m < lo) {
    anchor.x += w;
    offset = w;
    ++count;
  }
}

void Display_properties::normalized_anchor_and_offset(Point_2D& anchor, double& offset) const
{
  int count = 1;
  normalized_anchor_and_offset(0.0f, anchor, offset, count);
  // Both edges are crossed, so the shift made for the left one is taken back and the anchor lies
  // in the central world again.
  if (count == 3)
    anchor.x -= m_wrap_around_boundary;
}

void Display_properties::query_model_view_proj_mat(float out[16]) const
{
  query_model_view_proj_mat(out, Common::get_graphics_API());
}

void Display_properties::query_model_view_proj_mat(float out[16], Common::Graphics_API api) const
{
  const double ppu = 1.0 / units_per_pixel_;
  const double a = normalize_angle_deg(rotation_) * degrees_to_radians;
  // Drawables ask for this matrix once per batch, and an unrotated view is
  // the usual one: cos(±0) is 1 and sin(±0) is ±0 exactly.
  const double c = a == 0.0 ? 1.0 : std::cos(a), s = a == 0.0 ? a : std::sin(a);
  // The matrix takes positions relative to the world origin. Large coordinates cancel here in
  // double, before write_matrix narrows the result to float.
  const double ox = world_origin_.x - map_anchor_.x, oy = world_origin_.y - map_anchor_.y;
  const double hw = width_ / 2.0, hh = height_ / 2.0;
  // Half the window maps to 1. In a window 800 pixels wide at 0.5 pixels per unit, xx is 0.5 / 400
  // = 0.00125, so 800 units reach across one half.
  const double xx = c * ppu / hw, xy = -s * ppu / hw;
  const double tx = (ppu * (c * ox - s * oy) + display_anchor_.x - hw) / hw;
  const double yx = s * ppu / hh, yy = c * ppu / hh;
  const double ty = (ppu * (s * ox + c * oy) + display_anchor_.y - hh) / hh;
  write_matrix(out, api, xx, xy, tx, yx, yy, ty, -1.0f);
}

// What does not rotate with the map gets the view's rotation added here, and the inverse turn in
// query_anti_scale_rotate_mat then cancels it on screen.
double Display_properties::matrix_angle_(float angle_deg, bool rotate_with_map) const
{
  double a = 0.0;
  if (!rotate_with_map)
    a = normalize_angle_deg(rotation_);
  if (angle_deg != 0.0f)
    a = normalize_angle_deg(a + normalize_angle_deg(angle_deg));
  return a * degrees_to_radians;
}

void Display_properties::query_anti_scale_rotate_mat(float out[16], float angle_deg,
                                                     bool rotate_with_map, float factor) const
{
  query_anti_scale_rotate_mat(out, angle_deg, rotate_with_map, factor, Common::get_graphics_API());
}

void Display_properties::query_anti_scale_rotate_mat(float out[16], float angle_deg,
                                                     bool rotate_with_map, float factor,
                                                     Common::Graphics_API api) const
{
  const double a = matrix_angle_(angle_deg, rotate_with_map);
  const double k = static_cast<double>(static_cast<float>(units_per_pixel_) * factor);
  const double c = std::cos(a), s = std::sin(a);
  // Undoes the view matrix: units per pixel times pixels per unit is 1, so with a factor of 1 one
  // input unit covers one pixel at whatever scale. angle_deg turns clockwise with y upward.
  write_matrix(out, api, k * c, k * s, 0.0, -k * s, k * c, 0.0, 1.0f);
}

void Display_properties::query_anti_scale_rotate_tex_mat_2d(float out[16], float angle_deg,
                                                            bool rotate_with_map,
                                                            float factor) const
{
  query_anti_scale_rotate_tex_mat_2d(out, angle_deg, rotate_with_map, factor,
                                     Common::get_graphics_API());
}

void Display_properties::query_anti_scale_rotate_tex_mat_2d(float out[16], float angle_deg,
                                                            bool rotate_with_map, float factor,
                                                            Common::Graphics_API api) const
{
  const double a = matrix_angle_(angle_deg, rotate_with_map);
  const double c = std::cos(a), s = std::sin(a);
  const float upp = static_cast<float>(units_per_pixel_);
  // The factor affects the first coordinate alone: at 4 units per pixel and a factor of 2, fx is
  // 0.5 and fy 0.25.
  const double fx = factor / upp, fy = 1.0f / upp;
  write_matrix(out, api, c * fx, -s * fx, 0.0, s * fy, c * fy, 0.0, 1.0f);
}

void Display_properties::query_anti_scale_rotate_tex_mat_1d(float out[16]) const
{
  // A diagonal matrix is the same in both layouts, so no graphics API is asked for.
  std::fill(out, out + 16, 0.0f);
  out[0] = 1.0f / static_cast<float>(units_per_pixel_);
  out[5] = out[10] = out[15] = 1.0f;
}

double Display_properties::scale_from_units_per_pixel(double units_per_pixel) const
{
  // The fraction of the resolution is dropped: 96.7 counts as 96, so 2 units per pixel at one inch
  // per unit give a scale of 192.
  return std::trunc(pixels_per_inch_) * units_per_pixel * inches_per_map_unit_;
}

double Display_properties::units_per_pixel_from_scale(double scale) const
{
  // Truncates in the same way, which keeps the two conversions inverse to each other.
  return scale / (std::trunc(pixels_per_inch_) * inches_per_map_unit_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
