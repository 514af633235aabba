// The two-segment and segment-and-point splits of the segment intersector.
#include "index/segment_intersector.h"

#include "geometry/geometry_exception.h"
#include "geometry/line.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The isfinite test turns away NaN and infinity. Zero passes, because a weight only counts when
// ranks tie.
bool is_valid_weight(double w)
{
  return std::isfinite(w) && w >= 0.0;
}

// The weighted mean of two positions; a zero total weight has none.
Point_2D weighted_mean(const Point_2D& a, double wa, const Point_2D& b, double wb)
{
  // With a.x = 0, wa = 1 and b.x = 4, wb = 3 the mean is 12 / 4 = 3, so the heavier position pulls
  // harder. Two zero weights are legal one by one and are only caught here, once a tie needs them.
  const double sum = wa + wb;
  if (!(sum > 0.0))
    throw_invalid_argument_exception(
        message_text("weights ", wa, " and ", wb, " of equal ranks sum to no positive weight")
            .c_str());
  return Point_2D((a.x * wa + b.x * wb) / sum, (a.y * wa + b.y * wb) / sum);
}

// Left squared so that callers compare against a squared limit and no root is taken.
double sqr_distance(const Point_2D& a, const Point_2D& b)
{
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

} // namespace

Segment_intersector::Segment_intersector() = default;
Segment_intersector::~Segment_intersector() = default;

std::shared_ptr<Segment_intersector::Intersection_part>
Segment_intersector::new_intersection_part_(Segment* segment)
{
  if (m_recycled_parts.empty())
    return std::make_shared<Intersection_part>(segment);
  std::shared_ptr<Intersection_part> part = std::move(m_recycled_parts.back());
  m_recycled_parts.pop_back();
  // A reused part starts over: its previous ranks and weights belong to
  // another input.
  *part = Intersection_part(segment);
  return part;
}

void Segment_intersector::recycle_(Part_list& list)
{
  // Nulling the segment first means a shared pointer still held by a caller shows no segment
  // rather than one whose buffer is about to be reused. Clearing the list then drops only the
  // moved-from pointers.
  for (auto& part : list) {
    part->m_segment = nullptr;
    m_recycled_parts.push_back(std::move(part));
  }
  list.clear();
}

Segment_buffer& Segment_intersector::new_segment_buffer_()
{
  // The first m_buffers_in_use buffers hold pieces already handed out and the rest are free. The
  // pool stores pointers, so growing it does not move a buffer that an earlier piece lives in.
  if (m_buffers_in_use == static_cast<int>(m_segment_buffers.size()))
    m_segment_buffers.push_back(std::make_shared<Segment_buffer>());
  return *m_segment_buffers[static_cast<std::size_t>(m_buffers_in_use++)];
}

int Segment_intersector::push_segment(const Segment& segment)
{
  if (m_input_segments.size() >= 2)
    throw_internal_error_exception("a segment intersector takes at most two inputs");
  // The part type holds a non-const pointer because pieces get their ends snapped; inputs are only
  // read, through const references.
  m_input_segments.push_back(new_intersection_part_(const_cast<Segment*>(&segment)));
  // Sized here because the point split writes m_params_0[0] without resizing.
  m_points.resize(15);
  m_params_0.resize(15);
  m_params_1.resize(15);
  return static_cast<int>(m_input_segments.size()) - 1;
}

void Segment_intersector::set_rank_and_weight(int input, double weight_start, int rank_start,
                                              double weight_end, int rank_end, int rank_interior)
{
  if (input < 0 || input >= static_cast<int>(m_input_segments.size()))
    throw_index_out_of_range("input", input, static_cast<long long>(m_input_segments.size()));
  // Checked before the first assignment, so a rejected call leaves the part as it was. An input
  // for which this is never called keeps rank 0 and weight 1 throughout.
  if (!is_valid_weight(weight_start) || !is_valid_weight(weight_end))
    throw_invalid_argument_exception(message_text("vertex weights ", weight_start, " and ",
                                                  weight_end, " must be finite and not negative")
                                         .c_str());
  Intersection_part& part = *m_input_segments[static_cast<std::size_t>(input)];
  part.m_weight_start = weight_start;
  part.m_weight_end = weight_end;
  part.m_rank_start = rank_start;
  part.m_rank_end = rank_end;
  part.m_rank_interior = rank_interior;
}

void Segment_intersector::rank_and_weight_at_(const Intersection_part& part, double t, int& rank,
                                              double& weight)
{
  // The comparison is exact on purpose of rank choice: a parameter of 0.000001 counts as interior,
  // however close to the start it lies.
  if (t == 0.0) {
    rank = part.m_rank_start;
    weight = part.m_weight_start;
  } else if (t == 1.0) {
    rank = part.m_rank_end;
    weight = part.m_weight_end;
  } else {
    rank = part.m_rank_interior;
    weight = 1.0;
  }
}

void Segment_intersector::cut_(const Segment& line, const double* params, const int* order, int n,
                               const Point_2D* agreed, Part_list& out)
{
  // One cut at 0.25 gives the pieces 0 to 0.25 and 0.25 to 1. A cut at 0 skips the first round and
  // gives one whole piece with its start snapped; a cut at 1 gives one whole piece with its end
  // snapped. The parameters must ascend.
  double prev = 0.0;
  for (int j = 0; j <= n; ++j) {
    const double t = j < n ? params[j] : 1.0;
    if (t == prev)
      continue; // an intersection at an end gives no zero-length piece
    Segment* piece = line.cut(prev, t, new_segment_buffer_());
    // Round j starts at cut j - 1 and ends at cut j; order maps that place along the line to its
    // entry in agreed. The outer ends of the line have no agreed point and keep their position.
    if (j > 0)
      piece->set_start_xy(agreed[order[j - 1]]);
    if (j < n)
      piece->set_end_xy(agreed[order[j]]);
    out.push_back(new_intersection_part_(piece));
    prev = t;
  }
}

bool Segment_intersector::intersect(double tolerance, bool skip_quick_test)
{
  if (m_input_segments.size() != 2)
    throw_internal_error_exception("");
  m_tolerance = tolerance;
  const Intersection_part& part_0 = *m_input_segments[0];
  const Intersection_part& part_1 = *m_input_segments[1];
  const Segment& s0 = *part_0.m_segment;
  const Segment& s1 = *part_1.m_segment;
  // A false return here leaves no pieces, but false also comes back after a split that hardly
  // moved anything. The piece counts tell the two apart.
  if (!skip_quick_test) {
    int code = s0.is_intersecting_(s1, tolerance, true);
    if (code != 1 && code != 4)
      return false;
  }
  if (s0.get_geometry_type() != Geometry::enum_line ||
      s1.get_geometry_type() != Geometry::enum_line)
    throw_internal_error_exception("");
  const Line& line_0 = static_cast<const Line&>(s0);
  const Line& line_1 = static_cast<const Line&>(s1);
  const int n =
      Line::intersect_line_line_(line_0, line_1, nullptr, &m_params_0, &m_params_1, tolerance);
  // Reached when the caller skipped the quick test for lines that do not meet.
  if (n == 0)
    throw_internal_error_exception("");
  // All agreed points first, so that a bad weight raises before any piece.
  Point_2D agreed[2];
  bool moved_noticeably = false;
  // Squared to match sqr_distance. At tolerance 1 the limit is 0.0001: positions 0.012 apart give
  // 0.000144 and count as moved when ranks differ, but with equal ranks and weights each moves
  // 0.006, and the sum 0.000072 does not count.
  const double limit = (0.01 * tolerance) * (0.01 * tolerance);
  for (int i = 0; i < n; ++i) {
    const double t0 = m_params_0[static_cast<std::size_t>(i)];
    const double t1 = m_params_1[static_cast<std::size_t>(i)];
    const Point_2D p0 = line_0.get_coord_2D(t0);
    const Point_2D p1 = line_1.get_coord_2D(t1);
    int r0, r1;
    double w0, w1, moved;
    rank_and_weight_at_(part_0, t0, r0, w0);
    rank_and_weight_at_(part_1, t1, r1, w1);
    if (r0 == r1) {
      agreed[i] = weighted_mean(p0, w0, p1, w1);
      moved = sqr_distance(agreed[i], p0) + sqr_distance(agreed[i], p1);
    } else {
      agreed[i] = r0 > r1 ? p0 : p1;
      moved = sqr_distance(p0, p1);
    }
    if (moved > limit)
      moved_noticeably = true;
  }
  int order[2] = {0, 1};
  cut_(line_0, m_params_0.data(), order, n, agreed, m_result_parts_0);
  // Two cuts can run backwards along the second line. Parameters 0.8 and 0.2 become 0.2 and 0.8
  // with order 1, 0, so the first cut still snaps to agreed[1]. Sorting a copy leaves m_params_1
  // paired with m_params_0.
  double params_1[2] = {m_params_1[0], n > 1 ? m_params_1[1] : 0.0};
  if (n > 1 && params_1[0] > params_1[1]) {
    std::swap(params_1[0], params_1[1]);
    std::swap(order[0], order[1]);
  }
  cut_(line_1, params_1, order, n, agreed, m_result_parts_1);
  return moved_noticeably;
}

void Segment_intersector::intersect(double tolerance, const Point& point, int point_rank,
                                    double point_weight, bool skip_quick_test)
{
  // Copied before the early return, so a point that misses the segment is read back unchanged.
  // After a split only its xy is replaced.
  m_point = point;
  if (m_input_segments.size() != 1)
    throw_internal_error_exception("");
  m_tolerance = tolerance;
  if (!is_valid_weight(point_weight))
    throw_invalid_argument_exception(
        message_text("point weight ", point_weight, " must be finite and not negative").c_str());
  const Intersection_part& part = *m_input_segments[0];
  const Segment& s = *part.m_segment;
  const Point_2D p = point.get_xy();
  if (!skip_quick_test && !s.is_intersecting_point_(p, tolerance, true))
    return;
  if (s.get_geometry_type() != Geometry::enum_line)
    throw_internal_error_exception("");
  const double t = s.get_closest_coordinate(p, false);
  m_params_0[0] = t;
  int r;
  double w;
  rank_and_weight_at_(part, t, r, w);
  const Point_2D on_line = s.get_coord_2D(t);
  Point_2D agreed;
  // The higher rank keeps its position, and a tie averages both by weight, as between two
  // segments.
  if (r == point_rank)
    agreed = weighted_mean(on_line, w, p, point_weight);
  else
    agreed = point_rank > r ? p : on_line;
  const int order[1] = {0};
  cut_(s, m_params_0.data(), order, 1, &agreed, m_result_parts_0);
  m_point.set_xy(agreed);
}

int Segment_intersector::get_result_segment_count(int input) const
{
  return static_cast<int>((input == 0 ? m_result_parts_0 : m_result_parts_1).size());
}

const std::shared_ptr<Segment_intersector::Intersection_part>&
Segment_intersector::get_result_part_(int input, int index) const
{
  // The returned reference points into this list, so it ends with clear even though the part
  // itself is pooled.
  const Part_list& list = input == 0 ? m_result_parts_0 : m_result_parts_1;
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw_index_out_of_range("result segment", index, static_cast<long long>(list.size()));
  return list[static_cast<std::size_t>(index)];
}

void Segment_intersector::clear()
{
  recycle_(m_input_segments);
  recycle_(m_result_parts_0);
  recycle_(m_result_parts_1);
  // Buffers stay allocated, and the next split overwrites them from the first one on.
  m_buffers_in_use = 0;
}

} // namespace Geometry
} // namespace Wexo_ostrel
