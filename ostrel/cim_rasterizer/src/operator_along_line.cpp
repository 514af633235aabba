// The template is walked in place by the path walker, which stretches it
// to each part of the path; the phase of the first marker comes from the
// ending mode. A path that would take more markers than a drawing can use
// (a template of near-zero values on a long line) gets none.
#include "operator_along_line.h"

#include "cim_rasterizer/dash_pattern.h"
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/path_transformation_cursor.h"
#include "cim_rasterizer/property_set_def.h"
#include "line_position.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int {
  with_markers = 0,
  with_full_gap = 1,
  with_half_gap = 2,
  no_constraint = 3,
  custom = 4
};

class Operator_along_line_cursor final : public Path_transformation_cursor {
public:
  Operator_along_line_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                             const Property_set& p, double scale)
      : Path_transformation_cursor(std::move(input), true, true),
        endings_(get_as_enumeration(p, Along_line_key::endings, s_along_line_endings)),
        no_angle_(!p.get_as_boolean(Along_line_key::angle_to_line)),
        offset_along_line_(p.get_as_double(Along_line_key::offset_along_line) * scale),
        custom_ending_offset_(p.get_as_double(Along_line_key::custom_ending_offset) * scale),
        offset_(p.get_as_double(Along_line_key::offset) * scale)
  {
    pattern_.init(p.get_as_double_array(Along_line_key::placement_template), false, true);
    pattern_.scale(scale);
    valid_ = std::isfinite(scale) && scale > 0 && !pattern_.is_empty() &&
             std::isfinite(pattern_.length()) && pattern_.length() > 0 &&
             std::isfinite(offset_along_line_) && std::isfinite(custom_ending_offset_) &&
             std::isfinite(offset_);
  }

protected:
  std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    if (!valid_)
      return nullptr;
    const bool polygon = g->get_geometry_type() == Geometry::Geometry::enum_polygon;
    double d;
    if (repeat_path_) {
      d = pattern_.next_value();
    } else if (!start_path_(g, path, polygon, d)) {
      return nullptr;
    }
    Geometry::Point_2D point;
    double c = 1, s = 0;
    const bool placed =
        no_angle_ ? walker_.next_point(d, point)
                  : walker_.next_point_and_angle(d, point, c, s, Geometry_walker::fail_at_end);
    if (!placed) {
      repeat_path_ = false;
      return nullptr;
    }
    if (walker_.is_path_end()) {
      repeat_path_ = false;
      // A ring's end is its start, which already has its marker.
      if (mode_ == with_full_gap || (mode_ == with_markers && polygon))
        return nullptr;
    }
    set_sideways_marker_transform(*transformation_, point, c, s, offset_);
    return transformation_;
  }

private:
  // Starts the walk of a new path and gives the first step; false when
  // the path takes no markers.
  bool start_path_(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path,
                   bool polygon, double& d)
  {
    const double p = pattern_.length();
    const double length = g->calculate_path_length_2D(path);
    if (!(length / p + 2 <= max_markers_per_path / static_cast<double>(pattern_.size())))
      return false;
    mode_ = endings_ == with_full_gap && polygon ? with_markers : endings_;
    pattern_.end_offset = 0;
    double k;
    switch (mode_) {
    case with_markers:
      k = 0;
      break;
    case with_full_gap:
      pattern_.end_offset = pattern_.last_value();
      k = -pattern_.last_value();
      break;
    case no_constraint:
    case custom: {
      const double e = -offset_along_line_ / p;
      k = (e - std::floor(e)) * p;
      if (mode_ == custom)
        pattern_.end_offset = 0.5 * custom_ending_offset_;
      break;
    }
    default:
      k = -0.5 * pattern_.last_value();
    }
    if (!walker_.init(g, path, pattern_, true))
      return false;
    pattern_.reset();
    // Skip the entries that the phase passes over; k is below one
    // repetition, so one round of the template at most.
    d = 0;
    for (std::size_t i = 0; k > d && i <= pattern_.size(); ++i) {
      const double v = pattern_.next_value();
      k -= d;
      d = v;
    }
    d -= k;
    repeat_path_ = true;
    return true;
  }

  int endings_;
  bool no_angle_;
  double offset_along_line_;
  double custom_ending_offset_;
  double offset_;
  bool valid_ = false;
  Dash_pattern pattern_;
  Geometry_walker walker_;
  int mode_ = with_markers;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_along_line::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                             const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_along_line_cursor>(input, properties ? *properties : none,
                                                      scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
