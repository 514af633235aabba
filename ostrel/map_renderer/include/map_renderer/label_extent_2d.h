// The view the label engine labels, as the map's label layer describes it:
// the visible area in map units, split in two parts where the view crosses
// the wrap-around line, with its scale, units per pixel, orientation and
// wrap-around width. Label data sources receive it with each query.
#pragma once

#include "geometry/envelope_2d.h"
#include "labeling/extent.h"
#include "map_renderer/support.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Label_extent_2D : public Labeling::Extent {
public:
  // No part in use and every number 0.
  Label_extent_2D() = default;
  // The parts as the view was split at the wrap-around line.
  Label_extent_2D(const Normalized_extent_2D& view, double scale, double units_per_pixel,
                  double orientation_deg, double wrap_around_width);
  // One part, or two when `second` is not empty.
  Label_extent_2D(const Geometry::Envelope_2D& first, const Geometry::Envelope_2D& second,
                  double scale, double units_per_pixel, double orientation_deg,
                  double wrap_around_width);

  bool equals(const Labeling::Extent& other) const override;
  bool contains(const Geometry::Point_2D& p) const override;
  bool contains(const Geometry::Point_3D& p) const override;
  bool contains(const Geometry::Envelope_2D& e) const override;
  bool contains(const Geometry::Envelope_3D& e) const override;
  bool is_zero() const override;
  bool is_visible(const Labeling::Label_class& cls) const override;
  bool is_change_simple_pan(const Labeling::Extent& other) const override;
  bool is_change_significant_scale(const Labeling::Extent& other) const override;
  double get_units_per_pixel() const override { return units_per_pixel_; }
  double get_scale() const override { return scale_; }
  double get_wrap_around_width() const override { return wrap_around_width_; }
  double get_orientation_deg() const override { return orientation_deg_; }

  int part_count() const { return part_count_; }
  // Empty for a part not in use.
  const Geometry::Envelope_2D& part(int index) const { return parts_[index == 0 ? 0 : 1]; }

private:
  Geometry::Envelope_2D parts_[2];
  int part_count_ = 0;
  double scale_ = 0.0;
  double units_per_pixel_ = 0.0;
  double orientation_deg_ = 0.0;
  double wrap_around_width_ = 0.0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
