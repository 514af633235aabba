// Where a placed label is drawn, as the label layer reads it: the anchor on
// the feature, the text's offset and baseline, whether it turns with the
// map, opacity, scale range and, for text laid out glyph by glyph along a
// line, each grapheme's position. A scale of -1 means no limit.
#pragma once

#include "geometry/point_2d.h"
#include "labeling/grapheme_metrics.h"

#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

template <int D>
class Render_position;

template <>
class Render_position<2> {
public:
  virtual ~Render_position() = default;

  // Map units.
  virtual Geometry::Point_2D get_feature_anchor() const = 0;
  virtual bool get_align_to_map() const = 0;
  virtual void set_align_to_map(bool align) = 0;
  // Direction and length of the baseline.
  virtual Geometry::Point_2D get_label_orientation() const = 0;
  // The baseline's angle, clockwise.
  virtual double get_angle_deg() const = 0;
  // The end of the baseline.
  virtual Geometry::Point_2D get_feature_anchor_finish() const = 0;
  // Pixels.
  virtual Geometry::Point_2D get_offset() const = 0;
  virtual void set_opacity(double /*opacity*/) {}
  virtual double get_opacity() const { return 0.0; }
  virtual bool operator==(const Render_position<2>& other) const = 0;
  // Laid out grapheme by grapheme.
  virtual bool uses_exact_positioning() const = 0;
  virtual void set_minscale(double /*scale*/) {}
  virtual double get_minscale() const { return -1.0; }
  virtual void set_maxscale(double /*scale*/) {}
  virtual double get_maxscale() const { return -1.0; }
  virtual const std::vector<Grapheme_position<2>>& get_grapheme_positions() const = 0;
  virtual const Grapheme_metrics& get_grapheme_metrics() const = 0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
