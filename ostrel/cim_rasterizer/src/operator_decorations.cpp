// Positions are cumulative: each marker lies its list value beyond the one
// before (values are ratios of the free length when asked). Every path
// starts the list afresh, first-marker flip included, so a multi-part line
// is decorated part by part and a list of zeros still ends on each path.
#include "operator_decorations.h"

#include "cim_rasterizer/dash_pattern.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_transformation_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "line_position.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int {
  key_begin_position = 1,
  key_end_position = 2,
  key_flip_all = 3,
  key_flip_first = 4,
  key_angle_to_line = 5,
  key_offset = 6,
  key_position_array = 7,
  key_position_as_ratio = 9
};

// The first call on a path sets up the walker and the counters, and each later call moves the same
// walker on by one list value. While repeat_path_ is true, walker_, pattern_, available_ and left_
// all belong to the path in progress.
class Operator_decorations_cursor final : public Path_transformation_cursor {
public:
  Operator_decorations_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                              const Property_set& p, double scale)
      : Path_transformation_cursor(std::move(input), true, true),
        begin_position_(p.get_as_double(key_begin_position) * scale),
        end_position_(p.get_as_double(key_end_position) * scale),
        angle_to_line_(p.get_as_boolean(key_angle_to_line)),
        flip_first_(p.get_as_boolean(key_flip_first)), flip_all_(p.get_as_boolean(key_flip_all)),
        as_ratio_(p.get_as_boolean(key_position_as_ratio)),
        offset_(p.get_as_double(key_offset) * scale)
  {
    pattern_.init(p.get_as_double_array(key_position_array), false, false);
    // Ratios are multiplied by a length measured on the path itself, so scaling them here would
    // apply the scale a second time.
    if (!as_ratio_)
      pattern_.scale(scale);
    // An empty list has to be refused here: left_ is unsigned, and counting down from 0 would wrap
    // round instead of ending the path.
    valid_ = std::isfinite(scale) && scale > 0 && !pattern_.is_empty() &&
             static_cast<double>(pattern_.size()) <= max_markers_per_path &&
             std::isfinite(pattern_.length()) && std::isfinite(begin_position_) &&
             std::isfinite(end_position_) && std::isfinite(offset_);
  }

protected:
  std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    if (!valid_)
      return nullptr;
    double d;
    if (!repeat_path_) {
      available_ = g->calculate_path_length_2D(path) - begin_position_ - end_position_;
      // Written as a negated test so that a NaN length is refused along with a negative one. Zero
      // is allowed.
      if (!(available_ >= 0) || !walker_.init(g, path, pattern_, false))
        return nullptr;
      pattern_.reset();
      // The begin position goes into the first step only, as later steps start from the marker
      // before. For length 100, begin 10, end 20 and ratios 0.5, 0.5, available_ is 70 and the
      // markers lie at 45 and 80.
      d = step_(pattern_.next_value()) + begin_position_;
      left_ = pattern_.size();
      first_ = true;
      repeat_path_ = true;
    } else {
      d = step_(pattern_.next_value());
    }
    Geometry::Point_2D point;
    // Cosine 1 and sine 0 mean no rotation, which is what markers keep when they do not follow the
    // line.
    double c = 1, s = 0;
    const bool placed =
        angle_to_line_ ? walker_.next_point_and_angle(d, point, c, s, Geometry_walker::stop_at_end)
                       : walker_.next_point(d, point);
    if (!placed) {
      // The rest of the list is dropped. With the flag left set, the next call would go on
      // stepping this walker instead of starting afresh.
      repeat_path_ = false;
      return nullptr;
    }
    auto& t = *transformation_;
    set_sideways_marker_transform(t, point, c, s, offset_);
    // For the first marker the two flips cancel out: with both set it stays as it is and the
    // others turn. Negating the four linear terms is a half turn, and xd and yd keep the position
    // set above.
    if (first_ ? flip_first_ != flip_all_ : flip_all_) {
      t.xx = -t.xx;
      t.xy = -t.xy;
      t.yx = -t.yx;
      t.yy = -t.yy;
    }
    first_ = false;
    // Counting markers, not distance, ends the path, so steps of zero length finish too.
    if (--left_ == 0)
      repeat_path_ = false;
    return transformation_;
  }

private:
  double step_(double value) const { return as_ratio_ ? value * available_ : value; }

  double begin_position_;
  double end_position_;
  bool angle_to_line_;
  bool flip_first_;
  bool flip_all_;
  bool as_ratio_;
  double offset_;
  bool valid_ = false;
  Dash_pattern pattern_;
  Geometry_walker walker_;
  double available_ = 0;
  std::size_t left_ = 0;
  bool first_ = true;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_decorations::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                              const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_decorations_cursor>(input, properties ? *properties : none,
                                                       scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
