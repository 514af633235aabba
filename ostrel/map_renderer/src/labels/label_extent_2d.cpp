// The label view's tests: a point or box belongs to the view when one of
// the parts in use holds it.
#include "map_renderer/label_extent_2d.h"

#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"
#include "labeling/label_class.h"

namespace Wexo_ostrel {
namespace Map_renderer {

// Holds a label view as up to two envelopes plus its scale, units per pixel, orientation and
// wrap-around width, and answers whether points and boxes lie in it and how it differs from
// another view. The 3D overloads drop z and pass on to the 2D ones. part_count_ tells how many
// entries of parts_ are in use. Points are tested as given, while boxes may also match across the
// wrap-around line.
Label_extent_2D::Label_extent_2D(const Normalized_extent_2D& view, double scale,
                                 double units_per_pixel, double orientation_deg,
                                 double wrap_around_width)
    : part_count_(view.number_of_parts), scale_(scale), units_per_pixel_(units_per_pixel),
      orientation_deg_(orientation_deg), wrap_around_width_(wrap_around_width)
{
  parts_[0] = view.part_one;
  parts_[1] = view.part_two;
}

// The count comes from the second envelope: when it is empty the view has one part, even if the
// first is empty too.
Label_extent_2D::Label_extent_2D(const Geometry::Envelope_2D& first,
                                 const Geometry::Envelope_2D& second, double scale,
                                 double units_per_pixel, double orientation_deg,
                                 double wrap_around_width)
    : part_count_(second.is_empty() ? 1 : 2), scale_(scale), units_per_pixel_(units_per_pixel),
      orientation_deg_(orientation_deg), wrap_around_width_(wrap_around_width)
{
  parts_[0] = first;
  if (part_count_ == 2)
    parts_[1] = second;
}

// Compares the parts alone, so views that differ only in scale or orientation are equal.
bool Label_extent_2D::equals(const Labeling::Extent& other) const
{
  const auto* o = dynamic_cast<const Label_extent_2D*>(&other);
  if (o == nullptr || o->part_count_ != part_count_)
    return false;
  for (int i = 0; i < part_count_; ++i)
    if (!parts_[i].equals(o->parts_[i]))
      return false;
  return true;
}

bool Label_extent_2D::contains(const Geometry::Point_2D& p) const
{
  for (int i = 0; i < part_count_; ++i)
    if (!parts_[i].is_empty() && parts_[i].contains(p))
      return true;
  return false;
}

bool Label_extent_2D::contains(const Geometry::Point_3D& p) const
{
  return contains(Geometry::Point_2D(p.x, p.y));
}

namespace {

bool within_x(const Geometry::Envelope_2D& e, double xmin, double xmax)
{
  return e.xmin >= xmin && e.xmax <= xmax;
}

// Edges count as inside.
bool within(const Geometry::Envelope_2D& e, const Geometry::Envelope_2D& part)
{
  return !part.is_empty() && within_x(e, part.xmin, part.xmax) && e.ymin >= part.ymin &&
         e.ymax <= part.ymax;
}

} // namespace

bool Label_extent_2D::contains(const Geometry::Envelope_2D& e) const
{
  if (e.is_empty() || part_count_ == 0)
    return false;
  const double w = wrap_around_width_;
  const Geometry::Envelope_2D& one = parts_[0];
  // Without wrap-around the parts stand apart: a box lying partly in each is in neither.
  if (w <= 0.0)
    return within(e, one) || (part_count_ == 2 && within(e, parts_[1]));
  // Across the wrap-around line only part one's y range counts; in x the
  // view is one span, a box that crosses the line included.
  if (e.ymin < one.ymin || e.ymax > one.ymax)
    return false;
  // A part at least as wide as the wrap-around holds every x.
  if (part_count_ == 1)
    return w <= one.get_width() || within_x(e, one.xmin, one.xmax);
  const Geometry::Envelope_2D& two = parts_[1];
  if (within_x(e, two.xmin, two.xmax))
    return true;
  // Part two moves one width west to join part one. With w 360, part one -180 to -170 and part two
  // 170 to 180, west is -190, so a box from -185 to -175 fits the span -190 to -170.
  const double west = two.xmin - w;
  if (w <= one.xmax - west)
    return true;
  return within_x(e, west, one.xmax);
}

bool Label_extent_2D::contains(const Geometry::Envelope_3D& e) const
{
  if (e.is_empty())
    return false;
  return contains(Geometry::Envelope_2D(e.xmin, e.ymin, e.xmax, e.ymax));
}

bool Label_extent_2D::is_zero() const
{
  // Flat, not empty: a view that was never set is no degenerate one.
  const auto flat = [](const Geometry::Envelope_2D& e) {
    return e.get_width() == 0.0 || e.get_height() == 0.0;
  };
  const Geometry::Envelope_2D& one = parts_[0];
  if (one.is_empty() || !flat(one))
    return false;
  if (part_count_ != 2)
    return true;
  return !parts_[1].is_empty() && flat(parts_[1]);
}

// Both limits are inclusive, and a minscale of 0 means no upper limit.
bool Label_extent_2D::is_visible(const Labeling::Label_class& cls) const
{
  const double minscale = cls.get_minscale();
  return scale_ >= cls.get_maxscale() && (minscale == 0.0 || scale_ <= minscale);
}

// The parts are not compared, as they are what a pan moves.
bool Label_extent_2D::is_change_simple_pan(const Labeling::Extent& other) const
{
  return get_scale() == other.get_scale() && get_orientation_deg() == other.get_orientation_deg() &&
         get_wrap_around_width() == other.get_wrap_around_width();
}

// Works in one direction: from 1000 to 1500 is significant, from 1500 to 1000 is not. A scale of 0
// on either side gives false.
bool Label_extent_2D::is_change_significant_scale(const Labeling::Extent& other) const
{
  const double other_scale = other.get_scale();
  return scale_ != 0.0 && other_scale != 0.0 && scale_ > 1.4 * other_scale;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
