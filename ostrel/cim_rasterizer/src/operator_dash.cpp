// Each dash is the walker's own polyline, refilled per dash, so dashing a
// long line allocates nothing per dash; read as points, each dash is the
// walker's points in the caller's buffer, with no polyline at all. A closed
// ring whose pattern starts inside a dash holds back its first piece and
// returns it with the last dash, so the dash across the ring's start is
// drawn as one.
#include "operator_dash.h"

#include "cim_rasterizer/dash_pattern.h"
#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "cim_rasterizer/stroke_points.h"
#include "geometry/polyline.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int {
  key_template = 0,
  key_ending = 1,
  key_offset_along_line = 2,
  key_custom_ending_offset = 3
};
enum : int {
  no_constraint = 0,
  half_pattern = 1,
  full_pattern = 2,
  half_gap = 3,
  full_gap = 4,
  custom = 5
};

// Beyond this many pieces a path is passed on whole: a template of
// near-zero values would otherwise make millions of dashes.
constexpr double max_pieces_per_path = 1e6;

class Operator_dash_cursor final : public Path_geometry_cursor, public Stroke_points_cursor {
public:
  Operator_dash_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                       const Property_set& properties, double scale)
      : Path_geometry_cursor(std::move(input), true, true)
  {
    ending_ = get_as_enumeration(properties, key_ending, s_dashes_endings);
    offset_along_line_ = properties.get_as_double(key_offset_along_line) * scale;
    custom_ending_offset_ = properties.get_as_double(key_custom_ending_offset) * scale;
    pattern_.init(properties.get_as_double_array(key_template), true, true);
    pattern_.scale(scale);
    // A scale that is not a finite positive number places nothing sensible.
    valid_ = std::isfinite(scale) && scale > 0 && std::isfinite(offset_along_line_) &&
             std::isfinite(custom_ending_offset_) && std::isfinite(pattern_.length());
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& geometry,
               std::int32_t path_index) override
  {
    if (!valid_)
      return nullptr;
    if (repeat_path_)
      dash_ = pattern_.next_value();
    else if (!start_path_(geometry, path_index, whole_, false))
      return take_whole_();
    return next_dash_();
  }

public:
  bool next_points(Stroke_points& out, std::shared_ptr<Geometry::Geometry>& whole) override
  {
    whole.reset();
    if (!valid_)
      return false;
    while (advance_path_()) {
      if (repeat_path_) {
        dash_ = pattern_.next_value();
      } else if (!start_path_(current_path_(), current_path_index_(), whole_, true)) {
        whole = take_whole_();
        if (whole)
          return true;
        continue;
      }
      if (next_dash_points_(out))
        return true;
    }
    return false;
  }

private:
  // Sets up the walk of a new path, keeping a ring's first piece as a
  // polyline or, with points, as points. False when the path yields no
  // dashes: whole_ then holds the path to return whole, or is null for
  // nothing.
  bool start_path_(const std::shared_ptr<const Geometry::Multi_path>& geometry,
                   std::int32_t path_index, std::shared_ptr<Geometry::Geometry>& whole, bool points)
  {
    first_piece_.reset();
    first_points_.clear();
    whole.reset();
    const bool polygon = geometry->get_geometry_type() == Geometry::Geometry::enum_polygon;
    bool fit = true;
    if (!polygon) {
      switch (ending_) {
      case no_constraint:
        fit = false;
        break;
      case full_pattern:
        pattern_.end_offset = pattern_.is_empty() ? 0 : pattern_.first_value() / 2;
        break;
      case full_gap:
        pattern_.end_offset = pattern_.is_empty() ? 0 : pattern_.last_value() / 2;
        break;
      case custom:
        pattern_.end_offset = custom_ending_offset_ / 2;
        break;
      default:
        pattern_.end_offset = 0;
      }
    } else {
      pattern_.end_offset = 0;
    }
    if (!walker_.init(geometry, path_index, pattern_, fit))
      return false;

    const double length = geometry->calculate_path_length_2D(path_index);
    const double p = pattern_.length();
    if (pattern_.is_empty() || length < 0.1 * p ||
        (length / p + 2) * static_cast<double>(pattern_.size()) > max_pieces_per_path) {
      auto copy = std::make_shared<Geometry::Polyline>();
      copy->add_path(*geometry, path_index, true);
      whole = std::move(copy);
      return false;
    }

    double phase;
    switch (ending_) {
    case full_pattern:
      phase = 0;
      break;
    case half_gap:
      phase = -pattern_.last_value() / 2;
      break;
    case full_gap:
      phase = -pattern_.last_value();
      break;
    case half_pattern:
      phase = pattern_.first_value() / 2;
      break;
    default: // no constraint and custom
      phase = -offset_along_line_;
    }
    double o = (phase / p - std::floor(phase / p)) * p;
    pattern_.reset();
    double value = pattern_.next_value();
    bool in_dash = true;
    while (o >= value) {
      o -= value;
      value = pattern_.next_value();
      in_dash = !in_dash;
    }
    dash_ = value - o;
    if (!in_dash) {
      // A path that ends inside its first gap shows nothing.
      if (!walker_.next_point(dash_))
        return false;
      dash_ = pattern_.next_value();
    } else if (geometry->is_closed_path(path_index)) {
      bool held = false;
      if (points) {
        held = walker_.next_points(dash_, first_points_);
      } else if (const auto start = walker_.next_curve(dash_)) {
        first_piece_.reset(static_cast<Geometry::Multi_path*>(start->clone().release()));
        held = true;
      }
      if (held) {
        walker_.next_point(pattern_.next_value());
        dash_ = pattern_.next_value();
      }
    }
    return true;
  }

  std::shared_ptr<Geometry::Geometry> take_whole_()
  {
    repeat_path_ = false;
    return std::move(whole_);
  }

  std::shared_ptr<Geometry::Geometry> next_dash_()
  {
    const auto piece = walker_.next_curve(dash_);
    if (!piece) {
      repeat_path_ = false;
      return std::move(first_piece_);
    }
    if (!walker_.is_path_end() && walker_.next_point(pattern_.next_value()) &&
        !walker_.is_path_end()) {
      repeat_path_ = true;
      return piece;
    }
    repeat_path_ = false;
    if (first_piece_) {
      piece->add_path(*first_piece_, 0, true);
      first_piece_.reset();
    }
    return piece;
  }

  // next_dash_ with the dash written into out; false where next_dash_
  // returns null.
  bool next_dash_points_(Stroke_points& out)
  {
    if (!walker_.next_points(dash_, out.points)) {
      repeat_path_ = false;
      if (first_points_.empty())
        return false;
      out.points.insert(out.points.end(), first_points_.begin(), first_points_.end());
      first_points_.clear();
      out.ends.push_back(out.points.size());
      return true;
    }
    out.ends.push_back(out.points.size());
    if (!walker_.is_path_end() && walker_.next_point(pattern_.next_value()) &&
        !walker_.is_path_end()) {
      repeat_path_ = true;
      return true;
    }
    repeat_path_ = false;
    if (!first_points_.empty()) {
      out.points.insert(out.points.end(), first_points_.begin(), first_points_.end());
      out.ends.push_back(out.points.size());
      first_points_.clear();
    }
    return true;
  }

  int ending_ = 0;
  double offset_along_line_ = 0;
  double custom_ending_offset_ = 0;
  Dash_pattern pattern_;
  Geometry_walker walker_;
  std::shared_ptr<Geometry::Multi_path> first_piece_;
  std::vector<Geometry::Point_2D> first_points_;
  std::shared_ptr<Geometry::Geometry> whole_;
  double dash_ = 0;
  bool valid_ = true;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_dash::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                       const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_dash_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
