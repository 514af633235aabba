// A step works on a copy of the position and commits it only when it
// succeeds; a failed step puts the segment iterator back, so the walker is
// exactly where it was (its position still names a live segment). Points of
// a walked piece overwrite the walker's one polyline in place, or go to the
// caller's point buffer. A part's
// segment lengths are measured once, when the part is entered, and read
// back by the steps through it.
#include "cim_rasterizer/geometry_walker.h"

#include "geometry/line.h"
#include "geometry/segment.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using Geometry::Point_2D;
using Semantics = Geometry::Vertex_description::Semantics;

Geometry_walker::Geometry_walker() : curve_(std::make_shared<Geometry::Polyline>()) {}

// Only an id of exactly 1 marks a control point; end is 0 for the segment's start and 1 for its
// end. Without the id attribute nothing is looked up and the whole path is one part.
bool Geometry_walker::is_control_point_(const Geometry::Segment& segment, int end) const
{
  return has_ids_ && segment.get_attribute_as_int_(end, Semantics::enum_id, 0) == 1;
}

// Binds the walker to one path and measures its first part. The position is cleared before any
// check, so after a false return (no geometry, a bad index, a path without segments) every step
// fails as well.
bool Geometry_walker::init(std::shared_ptr<const Geometry::Multi_path> geometry,
                           std::int32_t path_index, const Dash_pattern& pattern, bool fit)
{
  position_ = Position();
  part_ = Part_state();
  pattern_ = pattern;
  fit_ = fit;
  geometry_ = std::move(geometry);
  path_index_ = path_index;
  if (!geometry_ || path_index < 0 || path_index >= geometry_->get_path_count())
    return false;
  has_ids_ = geometry_->has_attribute(Semantics::enum_id);
  // One slot per vertex of the whole geometry, since lengths are filed under the index of a
  // segment's start vertex.
  lengths_.resize(std::size_t(geometry_->get_point_count()));
  iterator_ = geometry_->query_segment_iterator();
  iterator_.reset_to_path(path_index);
  if (!iterator_.next_path())
    return false;
  Position first;
  Part_state part;
  if (!next_part_(iterator_, first, part))
    return false;
  position_ = first;
  part_ = part;
  return true;
}

// Enters the next part, the run of segments up to the next control point or the path's end. One
// pass measures it, then the iterator goes back to its first segment. Returns false, with nothing
// changed, when no segment is left.
bool Geometry_walker::next_part_(Geometry::Multi_path::Segment_iterator& it, Position& position,
                                 Part_state& part)
{
  if (!it.has_next_segment())
    return false;
  double length = 0;
  std::int32_t n = 0;
  int start_vertex = -1;
  bool starts_at_control = false, ends_at_control = false;
  do {
    const Geometry::Segment* segment = it.next_segment();
    const int vertex = it.get_start_point_index();
    if (n == 0) {
      start_vertex = vertex;
      starts_at_control = is_control_point_(*segment, 0);
    }
    const double segment_length = segment->calculate_length_2D();
    lengths_[std::size_t(vertex)] = segment_length;
    length += segment_length;
    ++n;
    ends_at_control = is_control_point_(*segment, 1);
  } while (!ends_at_control && it.has_next_segment());
  // A control point on the path's very last vertex opens no further part.
  part.last_part = !(ends_at_control && it.has_next_segment());

  it.reset_to_vertex(start_vertex, path_index_);
  const Geometry::Segment* first = it.next_segment();
  position = Position();
  position.segment = first;
  position.segment_length = lengths_[std::size_t(start_vertex)];
  position.curve = first->is_curve();
  position.at_end = false;
  // The first segment is already taken from the iterator, so it is not counted as left.
  part.segments_left = n - 1;

  part.ratio = 1.0;
  const double p = pattern_.length();
  // Fitting stretches or shrinks the pattern so that a whole number of repeats fills the part.
  // With no offsets, a length of 47 and a pattern of 10, count is floor(4.7 + 0.5) = 5 and the
  // ratio 47 / 50 = 0.94.
  if (fit_ && p > 0) {
    const double free = (starts_at_control ? pattern_.control_point_offset : 0) +
                        (ends_at_control ? pattern_.control_point_offset : 2 * pattern_.end_offset);
    double count = std::floor((length - free) / p + 0.5);
    // A part too short for half a repeat still gets one when the offsets take no length: length 4
    // with pattern 10 gives ratio 0.4. Otherwise the offsets alone are scaled to fill it.
    if (!(count > 0))
      count = free <= 0 ? 1 : 0;
    const double ratio = length / (free + count * p);
    // step_ divides by the ratio, so an infinite, NaN or too small one is dropped and the part is
    // walked unscaled.
    if (std::isfinite(ratio) && ratio >= ratio_floor)
      part.ratio = ratio;
  }
  return true;
}

// Stores point k of the piece. Callers pass k rising from 0, because the polyline can only be
// overwritten or extended at its end; the caller's buffer ignores k and is appended to.
inline void Geometry_walker::record_(int k, const Point_2D& point, std::vector<Point_2D>* points)
{
  if (points)
    points->push_back(point);
  else if (curve_->get_point_count() > k)
    curve_->set_xy(k, point);
  else if (k == 0)
    curve_->start_path(point);
  else
    curve_->line_to(point);
}

// Advances by step, given in pattern units; each part's ratio turns it into geometry length. The
// other stepping methods all go through here, and a walker already at the end returns false.
bool Geometry_walker::step_(double step, End_type end_type, bool record,
                            std::vector<Point_2D>* points)
{
  if (position_.at_end || !position_.segment)
    return false;
  Position p = position_;
  Part_state part = part_;
  // The iterator moves on in place; a step that fails puts it back on the
  // committed segment, which costs less than copying it for every step
  // that leaves a segment.
  const int committed_vertex = iterator_.get_start_point_index();
  bool moved = false;
  auto iterator = [&]() -> Geometry::Multi_path::Segment_iterator& {
    moved = true;
    return iterator_;
  };
  int recorded = 0;
  // Where a recorded piece starts on its first segment; only a recording
  // step needs it.
  double t0 = record && p.segment_length > 0 ? p.distance / p.segment_length : 0;
  auto commit = [&]() {
    position_ = p;
    part_ = part;
    // An earlier, longer piece may have left points behind the ones just written.
    if (record && !points)
      while (curve_->get_point_count() > recorded)
        curve_->remove_point(0, curve_->get_point_count() - 1);
    return true;
  };
  // Lengths that next_part_ stored during the abandoned step may stay, since they belong to
  // vertices and not to a position.
  auto fail = [&]() {
    if (moved) {
      iterator_.reset_to_vertex(committed_vertex, path_index_);
      position_.segment = iterator_.next_segment();
    }
    return false;
  };

  for (;;) {
    const double target = p.distance + part.ratio * step;
    // Landing within the tolerance beyond the segment's end still counts as landing on this
    // segment, so rounding does not push the walker onto the next one.
    if (target > p.segment_length + tolerance) {
      // The piece runs over the segment's end: its start goes in once, then each vertex passed. A
      // curve crossed this way adds only its end point.
      if (record) {
        if (recorded == 0)
          record_(recorded++, t0 == 0 ? p.segment->get_start_xy() : p.segment->get_coord_2D(t0),
                  points);
        record_(recorded++, p.segment->get_end_xy(), points);
      }
      // What is left of the step is kept in pattern units, as the next part may have another
      // ratio. At distance 8 of 10 with ratio 0.5, the remaining 2 use up 4 of a step of 10 and
      // leave 6.
      step -= (p.segment_length - p.distance) / part.ratio;
      if (part.segments_left > 0) {
        const Geometry::Segment* segment = iterator().next_segment();
        p.segment = segment;
        p.segment_length = lengths_[std::size_t(iterator_.get_start_point_index())];
        p.curve = segment->is_curve();
        p.distance = 0;
        --part.segments_left;
        t0 = 0;
        continue;
      }
      if (next_part_(iterator(), p, part)) {
        t0 = 0;
        continue;
      }
      // The path ran out before the step did. With stop_at_end the step is cut short at the last
      // segment's end, which a recording step has already stored above.
      if (end_type == fail_at_end)
        return fail();
      p.distance = p.segment_length;
      p.at_end = p.part_end = true;
      return commit();
    }
    p.distance = target;
    if (record) {
      if (recorded == 0)
        record_(recorded++, t0 == 0 ? p.segment->get_start_xy() : p.segment->get_coord_2D(t0),
                points);
      // A segment of no length counts as fully walked, which avoids dividing by zero.
      const double t = p.segment_length > 0 ? target / p.segment_length : 1;
      record_(recorded++, t == 1 ? p.segment->get_end_xy() : p.segment->get_coord_2D(t), points);
    }
    // Only the last segment of a part can end it; the walk as a whole ends only if no part
    // follows.
    if (part.segments_left == 0 && std::fabs(p.distance - p.segment_length) < tolerance) {
      p.part_end = true;
      p.at_end = part.last_part;
    }
    return commit();
  }
}

bool Geometry_walker::next_point(double step)
{
  return step_(step, fail_at_end, false);
}

// False does not prove that the walker stayed put: on a segment of zero length the step is
// committed and get_point then refuses.
bool Geometry_walker::next_point(double step, Point_2D& point)
{
  return step_(step, fail_at_end, false) && get_point(position_, point);
}

bool Geometry_walker::next_point_and_angle(double step, Point_2D& point, double& angle)
{
  return step_(step, fail_at_end, false) && get_point(position_, point) &&
         get_angle(position_, angle);
}

bool Geometry_walker::next_point_and_angle(double step, Point_2D& point, double& dx, double& dy,
                                           End_type end_type)
{
  return step_(step, end_type, false) && cur_point_and_angle(point, dx, dy);
}

bool Geometry_walker::cur_point_and_angle(Point_2D& point, double& dx, double& dy) const
{
  return get_point(position_, point) && get_angle(position_, dx, dy);
}

// Returns the walker's own polyline, which the next call overwrites, so a caller that keeps a
// piece has to copy it. The last piece may be shorter than step; null means a zero step or the end
// of the path.
std::shared_ptr<Geometry::Polyline> Geometry_walker::next_curve(double step)
{
  if (step == 0)
    return nullptr;
  // record_ numbers points across the whole polyline, so it must hold no more than one path.
  while (curve_->get_path_count() > 1)
    curve_->remove_path(curve_->get_path_count() - 1);
  if (!step_(step, stop_at_end, true))
    return nullptr;
  return curve_;
}

// Appends the piece behind the points already held; on failure the buffer is cut back to its
// former size.
bool Geometry_walker::next_points(double step, std::vector<Point_2D>& points)
{
  const std::size_t held = points.size();
  if (step != 0 && step_(step, stop_at_end, true, &points))
    return true;
  points.resize(held);
  return false;
}

// This is the end of the segment the walker stands on, which is the path's end once the last
// segment is reached.
Point_2D Geometry_walker::get_path_end() const
{
  return position_.segment ? position_.segment->get_end_xy() : Point_2D();
}

bool Geometry_walker::get_point(const Position& position, Point_2D& point)
{
  if (!position.segment || position.segment_length == 0)
    return false;
  const double t = position.distance / position.segment_length;
  if (position.curve)
    point = position.segment->get_coord_2D(t);
  else
    Geometry::Line::query_coord_2D_(t, position.segment->get_start_xy(),
                                    position.segment->get_end_xy(), point);
  return true;
}

// Radians from the x axis; a curve reports 0 whatever its direction.
bool Geometry_walker::get_angle(const Position& position, double& angle)
{
  if (!position.segment)
    return false;
  angle = position.curve ? 0 : Cim_rasterizer::get_angle(*position.segment, 0);
  return true;
}

// Direction as a unit vector: a line from (0,0) to (3,4) has length 5 and gives (0.6, 0.8). Curves
// and segments of no length give (1, 0).
bool Geometry_walker::get_angle(const Position& position, double& dx, double& dy)
{
  if (!position.segment)
    return false;
  dx = 1;
  dy = 0;
  if (!position.curve && position.segment_length != 0) {
    const Point_2D d = position.segment->get_end_xy() - position.segment->get_start_xy();
    dx = d.x / position.segment_length;
    dy = d.y / position.segment_length;
  }
  return true;
}

// Angle of the straight line between the segment's ends; the second argument has no influence.
double get_angle(const Geometry::Segment& segment, double)
{
  const Point_2D d = segment.get_end_xy() - segment.get_start_xy();
  return std::atan2(d.y, d.x);
}

// Measures from the path's start without a walker or pattern. With segments of 3 and 4, distance 5
// falls at 0.5 of the second; distance 7, the full length, already returns false.
bool get_point_along(const Geometry::Multi_path& geometry, std::int32_t path_index, double distance,
                     Point_2D& point)
{
  if (path_index < 0 || path_index >= geometry.get_path_count())
    return false;
  auto it = geometry.query_segment_iterator();
  it.reset_to_path(path_index);
  if (!it.next_path())
    return false;
  double so_far = 0;
  while (it.has_next_segment()) {
    const Geometry::Segment* segment = it.next_segment();
    const double length = segment->calculate_length_2D();
    if (length == 0)
      continue;
    if (distance < so_far + length) {
      point = segment->get_coord_2D((distance - so_far) / length);
      return true;
    }
    so_far += length;
  }
  return false;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
