// The view being labelled, as the engine sees it. The map core's label
// extent implements it; the engine keeps the current one shared and only
// reads it.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/envelope_3d.h"
#include "geometry/point_2d.h"

namespace Wexo_ostrel {
namespace Labeling {

class Label_class;

class Extent {
public:
  virtual ~Extent() = default;

  // Same kind of extent with equal envelopes.
  virtual bool equals(const Extent& other) const = 0;
  virtual bool contains(const Geometry::Point_2D& p) const = 0;
  // Judged by x and y.
  virtual bool contains(const Geometry::Point_3D& p) const = 0;
  virtual bool contains(const Geometry::Envelope_2D& e) const = 0;
  // Judged by the x and y range.
  virtual bool contains(const Geometry::Envelope_3D& e) const = 0;
  // No area (zero width or height): nothing is loaded for it.
  virtual bool is_zero() const = 0;
  // scale >= the class's maximum scale and, unless its minimum scale is 0,
  // scale <= the minimum scale.
  virtual bool is_visible(const Label_class& cls) const = 0;
  // Same scale, orientation and wrap-around width as the other view.
  virtual bool is_change_simple_pan(const Extent& other) const = 0;
  // Both scales non-zero and this one more than 1.4 times the other's.
  virtual bool is_change_significant_scale(const Extent& other) const = 0;
  virtual double get_units_per_pixel() const = 0;
  virtual double get_scale() const { return -1.0; }
  // Width of one copy of the world in map units; 0 or less: no wrap-around.
  virtual double get_wrap_around_width() const = 0;
  virtual double get_orientation_deg() const = 0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
