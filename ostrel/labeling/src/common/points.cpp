// Measures along lines and over rings, Douglas-Peucker simplification and
// the text forms of the engine's point sequences. The recursive split of
// the simplification runs on an explicit stack: long lines would otherwise
// recurse once per vertex.
#include "common/points.h"

#include "labeling/text_utils.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

const std::vector<double>& Points::get_cum_lengths() const
{
  if (!(cache_flags & cum_lengths_valid)) {
    cum_lengths.resize(coords.size());
    double total = 0.0;
    for (std::size_t i = 0; i < coords.size(); ++i) {
      if (i > 0)
        total += Point_2D::distance(coords[i - 1], coords[i]);
      cum_lengths[i] = total;
    }
    cache_flags |= cum_lengths_valid;
  }
  return cum_lengths;
}

double Points::length() const
{
  if (coords.size() < 2)
    return 0.0;
  return get_cum_lengths().back();
}

namespace {

// The smallest index from 1 whose cumulative length reaches d, or the last.
std::size_t segment_end_at(const Points& line, double d)
{
  const std::vector<double>& cum = line.get_cum_lengths();
  auto it = std::lower_bound(cum.begin() + 1, cum.end(), d);
  if (it == cum.end())
    return cum.size() - 1;
  return static_cast<std::size_t>(it - cum.begin());
}

Point_2D position_on_line(const Points& line, double d)
{
  const std::size_t i = segment_end_at(line, d);
  const std::vector<double>& cum = line.cum_lengths;
  const double s = cum[i] - cum[i - 1];
  if (s == 0.0)
    return line[i - 1];
  const double t = (d - cum[i - 1]) / s;
  return line[i] * t + line[i - 1] * (1.0 - t);
}

} // namespace

void position_at_distance_along_line(const Points& line, double d, Point_2D& out)
{
  out = line.size() < 2 ? Point_2D(0.0, 0.0) : position_on_line(line, d);
}

Point_2D position_at_distance_along_line(const Points& line, double d)
{
  if (line.empty())
    return Point_2D(0.0, 0.0);
  if (line.size() == 1)
    return line[0];
  return position_on_line(line, d);
}

Point_2D angle_at_distance_along_line(const Points& line, double d)
{
  if (line.size() < 2)
    return Point_2D(0.0, 0.0);
  const std::size_t i = segment_end_at(line, d);
  const double s = line.cum_lengths[i] - line.cum_lengths[i - 1];
  const Point_2D diff = line[i] - line[i - 1];
  return s != 0.0 ? diff * (1.0 / s) : diff;
}

double area(const Point_2D* first, const Point_2D* last)
{
  const std::ptrdiff_t n = last - first;
  if (n < 2)
    return 0.0;
  double sum = 0.0;
  for (std::ptrdiff_t i = 1; i < n; ++i)
    sum += (first[i].x - first[i - 1].x) * (first[i].y + first[i - 1].y);
  if (first[0] != first[n - 1])
    sum += (first[0].x - first[n - 1].x) * (first[0].y + first[n - 1].y);
  return 0.5 * sum;
}

double area(const Points& points, const std::vector<int>& indices)
{
  if (indices.empty())
    return 0.0;
  double sum = 0.0;
  const Point_2D* prev = &points[static_cast<std::size_t>(indices.back())];
  for (int index : indices) {
    const Point_2D& p = points[static_cast<std::size_t>(index)];
    sum += (p.x - prev->x) * (p.y + prev->y);
    prev = &p;
  }
  return 0.5 * sum;
}

namespace {

// Fan from the first point over the consecutive pairs of a closed ring.
template <typename At>
Point_2D fan_centroid(std::size_t count, At at)
{
  const Point_2D& p0 = at(0);
  Point_2D sum(0.0, 0.0);
  double weight = 0.0;
  for (std::size_t k = 1; k + 1 < count; ++k) {
    const Point_2D& a = at(k);
    const Point_2D& b = at(k + 1);
    const double w = (b.x - p0.x) * (a.y - p0.y) - (a.x - p0.x) * (b.y - p0.y);
    sum += (p0 + a + b) * w;
    weight += w;
  }
  return weight != 0.0 ? sum * (1.0 / (3.0 * weight)) : sum;
}

} // namespace

Point_2D centroid(const Point_2D* first, const Point_2D* last)
{
  const std::size_t n = static_cast<std::size_t>(last - first);
  if (n == 0)
    return Point_2D(0.0, 0.0);
  if (n == 1)
    return first[0];
  if (n >= 3 && first[0] == first[n - 1]) {
    if (n == 3)
      return Point_2D(0.0, 0.0);
    return fan_centroid(n, [first](std::size_t k) -> const Point_2D& { return first[k]; });
  }
  Point_2D sum(0.0, 0.0);
  double total = 0.0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double l = Point_2D::distance(first[k], first[k + 1]);
    sum += (first[k] + first[k + 1]) * l;
    total += l;
  }
  return total != 0.0 ? sum * (1.0 / (2.0 * total)) : sum;
}

Point_2D centroid(const Points& points, const std::vector<int>& indices)
{
  if (indices.empty())
    return Point_2D(0.0, 0.0);
  if (indices.size() == 1)
    return points[static_cast<std::size_t>(indices[0])];
  if (indices.size() == 3)
    return Point_2D(0.0, 0.0);
  return fan_centroid(indices.size(), [&](std::size_t k) -> const Point_2D& {
    return points[static_cast<std::size_t>(indices[k])];
  });
}

bool is_closed(const Point_2D* first, const Point_2D* last)
{
  return last != first && first[0] == last[-1];
}

void close(std::vector<int>& indices)
{
  if (!indices.empty() && indices.back() != indices.front())
    indices.push_back(indices.front());
}

bool is_pnt_on_polygon(const Point_2D* first, const Point_2D* last, const Point_2D& q)
{
  if (first == last)
    return false;
  const Point_2D* prev = last - 1;
  if (*prev == q)
    return true;
  int below = 0;
  int above = 0;
  // An edge with both ends strictly left of q, or both strictly right,
  // counts neither below nor above, and its end is not q.
  bool prev_left = (prev->x < q.x);
  bool prev_right = (prev->x > q.x);
  for (const Point_2D* p = first; p != last; prev = p, ++p) {
    const bool left = (p->x < q.x);
    const bool right_of = (p->x > q.x);
    const bool beside = (left && prev_left) || (right_of && prev_right);
    prev_left = left;
    prev_right = right_of;
    if (beside)
      continue;
    if (*p == q)
      return true;
    const double cross = (p->x - prev->x) * (q.y - prev->y) - (q.x - prev->x) * (p->y - prev->y);
    const int s = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    const bool right = prev->x < p->x;
    if ((p->x < q.x) != (prev->x < q.x) && ((right && s == 1) || (!right && s == -1)))
      ++below;
    if ((q.x < p->x) != (q.x < prev->x) && ((right && s == -1) || (!right && s == 1)))
      ++above;
  }
  return (below & 1) != 0 || (above & 1) != 0;
}

bool do_lines_intersect(const Point_2D& a1, const Point_2D& a2, const Point_2D& b1,
                        const Point_2D& b2)
{
  const double den = (a2.y - a1.y) * (b1.x - b2.x) - (a2.x - a1.x) * (b1.y - b2.y);
  if (den == 0.0)
    return false;
  const double ta = (a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x);
  const double tb = (b1.y - b2.y) * (a1.x - b1.x) - (b1.x - b2.x) * (a1.y - b1.y);
  if (den > 0.0)
    return ta > 0.0 && ta < den && tb > 0.0 && tb < den;
  return ta < 0.0 && ta > den && tb < 0.0 && tb > den;
}

void next_douglas_poiker_iteration(double s, const Point_2D* first, const Point_2D* last,
                                   std::vector<Point_2D>& out)
{
  // The split points are nested ranges, so emitting the kept points in index
  // order gives the order a recursive split appends them in.
  using Range = std::pair<std::size_t, std::size_t>;
  const std::size_t count = static_cast<std::size_t>(last - first) + 1;
  // Short runs (label points simplify two small rings for every polygon)
  // use flags and a stack kept per thread: allocating them each time cost
  // more than the splitting. Long lines get their own, so that no thread
  // holds on to the largest line's scratch.
  constexpr std::size_t kept_scratch_size = 4096;
  thread_local std::vector<char> kept_scratch;
  thread_local std::vector<Range> ranges_scratch;
  std::vector<char> own_kept;
  std::vector<Range> own_ranges;
  const bool short_run = count <= kept_scratch_size;
  std::vector<char>& kept = short_run ? kept_scratch : own_kept;
  std::vector<Range>& ranges = short_run ? ranges_scratch : own_ranges;
  kept.assign(count, 0);
  ranges.assign(1, {0, count - 1});
  while (!ranges.empty()) {
    const auto [a, b] = ranges.back();
    ranges.pop_back();
    if (b < a + 2)
      continue;
    const Point_2D& pa = first[a];
    const Point_2D& pb = first[b];
    const bool ring = pa == pb;
    std::size_t farthest = a + 1;
    double greatest = -1.0;
    for (std::size_t i = a + 1; i < b; ++i) {
      const Point_2D& q = first[i];
      const double d = ring ? Point_2D::sqr_distance(q, pa)
                            : line_closest_pnt_dist_sqr(pa.x, pa.y, pb.x, pb.y, q.x, q.y);
      if (d > greatest) {
        greatest = d;
        farthest = i;
      }
    }
    // A ring keeps its farthest point whatever the tolerance, so that it
    // never shrinks to one point.
    if (ring ? !(greatest > 0.0) : !(greatest > s))
      continue;
    kept[farthest] = 1;
    ranges.emplace_back(farthest, b);
    ranges.emplace_back(a, farthest);
  }
  for (std::size_t i = 1; i + 1 < count; ++i)
    if (kept[i])
      out.push_back(first[i]);
}

namespace {

// The simplified form of [first, last) into candidate; false when the
// points stay as they are.
bool simplified(const Point_2D* first, const Point_2D* last, double t,
                std::vector<Point_2D>& candidate)
{
  const auto n = static_cast<std::size_t>(last - first);
  // A tolerance that halving never brings to 0 would repeat for ever.
  if (n <= 1 || !std::isfinite(t))
    return false;
  const bool ring = is_closed(first, last);
  const double own_area = ring ? area(first, last) : 0.0;
  candidate.reserve(n);
  bool accepted = false;
  for (double tol = t; tol != 0.0 && !accepted;) {
    candidate.clear();
    candidate.push_back(*first);
    if (n >= 3)
      next_douglas_poiker_iteration(tol * tol, first, last - 1, candidate);
    if (!(last[-1] == *first && last[-1] == candidate.back()))
      candidate.push_back(last[-1]);
    tol /= 2.0;
    accepted = !(ring && own_area != 0.0 && area(candidate) == 0.0);
  }
  return accepted && candidate.size() < n;
}

} // namespace

std::vector<Point_2D> simplify(const std::vector<Point_2D>& points, double t)
{
  std::vector<Point_2D> candidate;
  if (simplified(points.data(), points.data() + points.size(), t, candidate))
    return candidate;
  return points;
}

void simplify(const Point_2D* first, const Point_2D* last, double t, std::vector<Point_2D>& out)
{
  if (!simplified(first, last, t, out))
    out.assign(first, last);
}

Points simplify(const Points& points, double t)
{
  if (points.size() < 2)
    return points;
  std::vector<Point_2D> result;
  if (simplified(points.data(), points.data() + points.size(), t, result))
    return Points(Coords(result.begin(), result.end()));
  return points;
}

std::ostream& operator<<(std::ostream& out, const Points& points)
{
  out << "vector(" << points.size() << ")[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0)
      out << ",\t";
    out << points[i];
  }
  return out << "]";
}

std::ostream& operator<<(std::ostream& out, const Triangle& t)
{
  return out << "p0:" << t.v[0] << " p1:" << t.v[1] << " p2" << t.v[2] << "\t";
}

std::ostream& operator<<(std::ostream& out, const Link& link)
{
  return out << "curr:" << static_cast<const void*>(&link)
             << " next:" << static_cast<const void*>(link.next)
             << " prev:" << static_cast<const void*>(link.prev)
             << " tri:" << static_cast<const void*>(link.triangle) << "\n";
}

} // namespace Labeling
} // namespace Wexo_ostrel
