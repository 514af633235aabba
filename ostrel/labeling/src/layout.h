// Turning a chosen placement position of one label into geometry: where
// the label sits relative to its feature (Layout_spec), the render position
// (an offset and orientation for point and polygon labels, one position and
// direction per grapheme for text curved along a line, stacked in rows) and
// the footprint the overlap tests use.
//
// Offsets, text sizes, spacing, outline and grapheme metrics are pixels;
// anchors, lines and footprints are map units; the resolution (map units
// per pixel) converts. The display orientation is (cos, sin) of the map's
// rotation.
#pragma once

#include "common/geometry.h"
#include "common/points.h"
#include "labeling/grapheme_metrics.h"
#include "labeling/label_position.h"

#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Label_2D;
class Label_class_;
class Label_family;
class Label_symbol_interface;
class Render_position_2D_;

struct Layout_spec {
  Geometry::Point_2D anchor;
  // Pixels relative to the anchor (point and polygon positions).
  Geometry::Point_2D start;
  Geometry::Point_2D end;
  double line_fraction = 0.0;
  mutable double cached_length = -1.0;
  // Pixels from the line to the first row's baseline, positive above.
  double vertical_offset = 0.0;
  // 0 starts at start, 1 centred, 2 ends at end.
  int horizontal_alignment = 0;
  // 0 stands on the baseline, 1 centred on it, 2 hangs below it.
  int vertical_alignment = 0;

  double length() const;
  // The unit vector from start to end; (0, 0) when they coincide.
  Geometry::Point_2D get_angle() const;
};

enum Geometry_direction : int { direction_forward = 1, direction_backward = -1 };

// A cursor on a line while curved text is laid out.
struct Curve_helper {
  explicit Curve_helper(const Coords& l) : line(l) {}

  void calc_cum_lengths();
  // Outside [0, L] the first or last segment is extrapolated; (0, 0) for
  // fewer than two points.
  void position_and_angle_at_distance_along_line(double d, Geometry::Point_2D& position,
                                                 Geometry::Point_2D& direction) const;
  void move_to(double d);
  void move_by(double delta) { move_to(distance + delta); }

  std::vector<double> cum_lengths;
  const Coords& line;
  double distance = 0.0;
  Geometry::Point_2D position;
  Geometry::Point_2D direction;
};

// Where the label goes for a position; line positions use the fraction f
// of the line.
void calc_layout_spec(const Label_family& family, Label_position position, double f,
                      const Points& points, Layout_spec& spec);
// Line positions take the middle of the longest segment.
void calc_layout_spec(const Label_family& family, Label_position position, const Points& points,
                      Layout_spec& spec);

// False when curved text cannot be laid out (the render position's anchor
// then stays as it was).
bool calc_layout(Label_2D& label, const Label_family& family, const Layout_spec& spec,
                 const Geometry::Point_2D& display_orientation, double resolution,
                 Label_position position, Render_position_2D_& out);

std::vector<Grapheme_position<2>> layout_graphemes(const Label_2D& label, const Label_class_& cls,
                                                   const Layout_spec& spec, Label_position position,
                                                   double resolution,
                                                   const Geometry::Point_2D& display_orientation,
                                                   bool& failed);

// Fails (empty, flag set) for a line of fewer than two points, a text of no
// row or of more than 65535 graphemes, and a grapheme that still overlaps
// its predecessor after five tries.
std::vector<Grapheme_position<2>>
layout_multiline_graphemes(const Grapheme_metrics& metrics, double line_spacing, const Points& line,
                           const Layout_spec& spec, Label_position position,
                           int horizontal_alignment, double outline_width, double resolution,
                           const Geometry::Point_2D& display_orientation, bool keep_upright,
                           bool& failed);

// The cursor at the start of the text, with the up sign sigma and the
// advance sign tau.
Curve_helper set_up_curve_position_and_direction(const Grapheme_metrics& metrics,
                                                 const Points& line, Label_position position,
                                                 const Geometry::Point_2D& display_orientation,
                                                 double label_length, double outline_width,
                                                 double resolution, double line_fraction,
                                                 int horizontal_alignment, bool keep_upright,
                                                 int& sigma, int& tau);

// The graphemes' boxes, in place of what rects held.
void create_character_rects(const std::vector<Grapheme_position<2>>& positions,
                            const Grapheme_metrics& metrics, double resolution,
                            const Render_position_2D_& render_position,
                            const Label_symbol_interface* symbol, Rects& rects);

// False, leaving the footprint as it was, when two consecutive graphemes
// (white space aside) turn by more than 22.5 degrees.
bool calc_footprint(const Geometry::Point_2D& text_size, const Grapheme_metrics& metrics,
                    const Geometry::Point_2D& text_origin, double resolution, double world_width,
                    const Label_symbol_interface* symbol,
                    const Geometry::Point_2D& display_orientation,
                    const Render_position_2D_& render_position, Footprint& out);
bool calc_footprint(const Label_family& family, double resolution, double world_width,
                    const Geometry::Point_2D& display_orientation,
                    const Render_position_2D_& render_position, Footprint& out);

void snap_to_axis(Geometry::Point_2D& direction, double tolerance);
// Reverses a direction pointing left; true when reversed.
bool snap_to_left_to_right(Geometry::Point_2D& direction, double threshold);

// 5 degrees in radians, used as a sine.
constexpr double axis_snap_tolerance = 0.08726646259971647;
// The cosine of 95 degrees.
constexpr double left_to_right_threshold = -0.08715574274765824;

} // namespace Labeling
} // namespace Wexo_ostrel
