// Planar distance by a brute-force search over segment and point pairs,
// pruned with squared envelope distances against the best pair so far:
// the segment against the whole other geometry, against each of its paths
// (their envelopes computed once), and against each of its segments.
#include "operator_distance_local.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "geometry/segment.h"
#include "topology/polygon_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Stands for "no pair within the limit" inside the calculator and for "no limit" as a maximum
// distance.
constexpr double infinity = std::numeric_limits<double>::infinity();
// Returned as the distance when a geometry is empty, and used as the segment coordinate of a point
// found inside a polygon, where no segment applies.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
using Output = Operator_distance::Output;

// Points, envelopes and lone segments are measured as the multi-vertex
// geometry that holds them.
std::shared_ptr<const Geometry> as_measured(const Geometry& g)
{
  // After this the search has only paths and multipoints to deal with. Each temporary takes the
  // description of the source geometry, and the returned pointer owns it.
  const int type = g.get_geometry_type();
  if (type == Geometry::enum_point) {
    auto mp = std::make_shared<Multi_point>(g.get_description());
    mp->add(static_cast<const Point&>(g));
    return mp;
  }
  if (type == Geometry::enum_envelope) {
    auto polygon = std::make_shared<Polygon>(g.get_description());
    polygon->add_envelope(static_cast<const Envelope&>(g), false);
    return polygon;
  }
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(g.get_description());
    polyline->add_segment(static_cast<const Segment&>(g), true);
    return polyline;
  }
  // The geometry is passed through without a copy, and the empty deleter keeps the pointer from
  // freeing what the caller owns. The result must therefore not outlive g.
  return std::shared_ptr<const Geometry>(&g, [](const Geometry*) {});
}

// Segment::distance of two lines that cannot intersect, without the
// virtual calls: the nearest of the four end-to-line distances, the
// earlier on ties.
double line_closest(const Point_2D& s, const Point_2D& e, const Point_2D& p)
{
  // Projects p onto the line and clamps to its ends. With s = (0,0), e = (10,0) and p = (3,4), d·d
  // is 100 and (p - s)·d is 30, so the result is 0.3; p = (12,5) gives 1.2, which is cut to 1.
  const Point_2D d = e - s;
  const double dd = d.dot_product(d);
  // A line of zero length would divide 0 by 0. Every parameter gives the same point there, so the
  // middle one is returned.
  if (dd == 0.0)
    return 0.5;
  return std::min(1.0, std::max(0.0, (p - s).dot_product(d) / dd));
}

Point_2D line_at(double t, const Point_2D& s, const Point_2D& e)
{
  Point_2D q;
  Line::query_coord_2D_(t, s, e, q);
  return q;
}

// For lines that do not cross, a shortest connection always touches an end of one of them, so four
// point-to-line distances are enough. With (0,0)-(10,0) and (3,4)-(3,9) the candidates are 5,
// about 8.06, 4 and 9; the third wins and leaves t1 = 0.3, t2 = 0.
double disjoint_lines_distance(const Point_2D& s1, const Point_2D& e1, const Point_2D& s2,
                               const Point_2D& e2, double& t1, double& t2)
{
  double best = std::numeric_limits<double>::max();
  // a is the parameter on the first line and b the one on the second. When an end of the first
  // line is measured, a is 0 or 1 and b is the projected value; for the second line the roles are
  // reversed.
  auto consider = [&](double d, double a, double b) {
    if (d < best) {
      best = d;
      t1 = a;
      t2 = b;
    }
  };
  double t = line_closest(s2, e2, s1);
  consider(Point_2D::distance(s1, line_at(t, s2, e2)), 0.0, t);
  t = line_closest(s2, e2, e1);
  consider(Point_2D::distance(e1, line_at(t, s2, e2)), 1.0, t);
  t = line_closest(s1, e1, s2);
  consider(Point_2D::distance(s2, line_at(t, s1, e1)), t, 0.0);
  t = line_closest(s1, e1, e2);
  consider(Point_2D::distance(e2, line_at(t, s1, e1)), t, 1.0);
  return best;
}

// The straight segments of a multipath read once from its coordinates.
struct Line_run {
  // One segment with its end points, its envelope for pruning, and the index of its start vertex
  // in the whole multipath, which is what the outputs report.
  struct Piece {
    Point_2D s, e;
    Envelope_2D env;
    int index;
  };
  std::vector<Piece> pieces;
  // Holds one entry more than there are paths. The pieces of path p run from path_begin[p] up to
  // but not including path_begin[p + 1], and a path without segments gets an empty range.
  std::vector<int> path_begin;

  // Curves would be reduced to their chords here, so the multipath must hold straight segments
  // only; multi_path_multi_path_ tests for that before it calls lines_lines_.
  explicit Line_run(const Multi_path& mp)
  {
    const int n = mp.get_point_count();
    std::vector<Point_2D> xy(static_cast<std::size_t>(n));
    mp.query_coordinates(xy.data(), n, 0, -1);
    pieces.reserve(static_cast<std::size_t>(mp.get_segment_count()));
    for (int p = 0; p < mp.get_path_count(); ++p) {
      path_begin.push_back(static_cast<int>(pieces.size()));
      const int start = mp.get_path_start(p), size = mp.get_path_size(p);
      for (int k = 0, c = mp.get_segment_count(p); k < c; ++k) {
        // The remainder leads the closing segment back to the first vertex. In a closed path with
        // start 4 and size 3, k = 2 joins xy[6] to xy[4], and the piece gets index 6.
        const Point_2D a = xy[start + k], b = xy[start + (k + 1) % size];
        pieces.push_back({a, b, Envelope_2D(a.x, a.y, b.x, b.y), start + k});
      }
    }
    // The closing entry gives the last path its end, so the search needs no special case for it.
    path_begin.push_back(static_cast<int>(pieces.size()));
  }
};

// Runs one distance query. calculate fills the two envelopes, execute_brute_force_ picks the
// search by the geometry types, and each search prunes against m_env_b, which must therefore
// belong to the geometry of its inner loop. The squared limit is the starting value of the best
// pair, so even the first candidates are pruned by it.
class Distance_calculator {
public:
  Distance_calculator(double max_distance, Progress_tracker* progress)
      : m_progress(progress), m_sqr_limit(max_distance * max_distance), m_limit(max_distance)
  {
  }

  double calculate(const Geometry& a, const Geometry& b, Output* out_a, Output* out_b)
  {
    if (a.is_empty() || b.is_empty())
      return nan_value;
    a.query_envelope(m_env_a);
    b.query_envelope(m_env_b);
    // The envelope distance can't exceed the distance of the geometries, so a pair whose envelopes
    // are already too far apart needs no search.
    if (m_env_a.distance(m_env_b) > m_limit)
      return infinity;
    // The search overwrites its outputs each time it finds a closer pair. Working on local ones
    // leaves the caller's outputs untouched if the result turns out to be beyond the limit.
    Output oa, ob;
    const double d = execute_brute_force_(a, b, oa, ob);
    if (d > m_limit)
      return infinity;
    if (out_a != nullptr)
      *out_a = oa;
    if (out_b != nullptr)
      *out_b = ob;
    return d;
  }

private:
  // The best pair so far; a tie keeps the earlier pair.
  struct Best {
    // Starts as the squared limit and only ever shrinks. With a limit of 5 it is 25: a candidate
    // of 30 is refused, 16 is taken, then 9, and a second 9 changes nothing.
    double d2;
    bool found = false;
    // The return value does not say whether the candidate was taken. It is true only for a new
    // best of exactly zero, which nothing can beat, and tells the search to stop.
    bool offer(double candidate, Output& oa, Output& ob, const Output& ca, const Output& cb)
    {
      // Written as a negation so that a NaN candidate is refused as well.
      if (!(candidate < d2))
        return false;
      oa = ca;
      ob = cb;
      d2 = candidate;
      found = true;
      return candidate == 0.0;
    }
    // The searches compare squares and take the root once, here. The flag tells a real distance
    // from the untouched limit: with a limit of 5 and no pair taken, d2 is still 25 and would
    // otherwise read as a distance of 5.
    double result() const { return d2 == 0.0 ? 0.0 : found ? std::sqrt(d2) : infinity; }
  };

  double execute_brute_force_(const Geometry& a, const Geometry& b, Output& oa, Output& ob)
  {
    // The tracker is consulted once, before the search starts; the loops below do not come back to
    // it.
    geometry_progress(m_progress);
    // Worked out before any swap, and the same for both orders, so it can be handed to a search
    // whichever geometry comes first.
    const bool disjoint = !m_env_a.is_intersecting(m_env_b);
    const int ta = a.get_geometry_type(), tb = b.get_geometry_type();
    const bool pa = Geometry::is_multi_path(ta), pb = Geometry::is_multi_path(tb);
    const bool ma = ta == Geometry::enum_multi_point, mb = tb == Geometry::enum_multi_point;
    // Runs a search with the geometries in reverse order. The envelopes change places so that
    // m_env_b again belongs to the second argument, and the outputs are passed as (ob, oa) so that
    // each result still lands with its own geometry. The second swap restores the members.
    auto swapped = [&](auto&& search) {
      std::swap(m_env_a, m_env_b);
      const double d = search(ob, oa);
      std::swap(m_env_a, m_env_b);
      return d;
    };
    if (pa && pb) {
      const auto& A = static_cast<const Multi_path&>(a);
      const auto& B = static_cast<const Multi_path&>(b);
      // The geometry with more points goes into the outer loop, where one test against m_env_b can
      // drop a segment before any inner work. On equal counts b goes first, so which of several
      // equally near pairs is reported depends on this order too.
      if (A.get_point_count() > B.get_point_count())
        return multi_path_multi_path_(A, B, disjoint, oa, ob);
      return swapped(
          [&](Output& o1, Output& o2) { return multi_path_multi_path_(B, A, disjoint, o1, o2); });
    }
    if (ma && pb)
      return swapped([&](Output& o1, Output& o2) {
        return multi_path_multi_point_(static_cast<const Multi_path&>(b),
                                       static_cast<const Multi_point&>(a), disjoint, o1, o2);
      });
    if (pa && mb)
      return multi_path_multi_point_(static_cast<const Multi_path&>(a),
                                     static_cast<const Multi_point&>(b), disjoint, oa, ob);
    if (ma && mb) {
      const auto& A = static_cast<const Multi_point&>(a);
      const auto& B = static_cast<const Multi_point&>(b);
      if (A.get_point_count() > B.get_point_count())
        return multi_point_multi_point_(A, B, oa, ob);
      return swapped(
          [&](Output& o1, Output& o2) { return multi_point_multi_point_(B, A, o1, o2); });
    }
    return 0.0;
  }

  // Whole paths of one inside the other polygon, seen from one point per
  // path; crossings are left to the segment search.
  static bool weak_intersection_test_(const Multi_path& a, const Multi_path& b, Output& oa,
                                      Output& ob)
  {
    // One point per path is enough, because a path that crosses no boundary lies wholly inside or
    // wholly outside. A path that does cross is found at distance zero by the segment search.
    auto inside = [&](const Multi_path& polygon, const Multi_path& other) {
      if (polygon.get_geometry_type() != Geometry::enum_polygon)
        return false;
      Multi_path::Segment_iterator it = other.query_segment_iterator();
      while (it.next_path()) {
        if (!it.has_next_segment())
          continue;
        const Point_2D p = it.next_segment()->get_end_xy();
        if (Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(polygon), p, 0.0) !=
            0) {
          // Both outputs get the same point. Index -1 with a NaN coordinate marks a place that
          // lies on no particular segment.
          oa = ob = Operator_distance::output(p, -1, nan_value);
          return true;
        }
      }
      return false;
    };
    return inside(a, b) || inside(b, a);
  }

  double multi_path_multi_path_(const Multi_path& a, const Multi_path& b, bool disjoint, Output& oa,
                                Output& ob)
  {
    // Must come before the segment search, which sees only boundaries: a small square in the
    // middle of a large one would get the gap between their edges. With disjoint envelopes neither
    // can contain the other, and the test is skipped.
    if (!disjoint && weak_intersection_test_(a, b, oa, ob))
      return 0.0;
    if (!a.has_non_linear_segments() && !b.has_non_linear_segments())
      return lines_lines_(a, b, disjoint, oa, ob);
    Best best{m_sqr_limit};
    std::vector<Envelope_2D> path_envelopes(static_cast<std::size_t>(b.get_path_count()));
    bool first_pass = true;
    Envelope_2D es, er;
    Multi_path::Segment_iterator ia = a.query_segment_iterator();
    Multi_path::Segment_iterator ib = b.query_segment_iterator();
    while (ia.next_path()) {
      while (ia.has_next_segment()) {
        const Segment* s = ia.next_segment();
        s->query_envelope(es);
        if (es.sqr_distance(m_env_b) >= best.d2)
          continue;
        const int s_index = ia.get_start_point_index();
        for (int p = 0; p < b.get_path_count(); ++p) {
          // The envelopes are computed during the first pass over b's paths and reused for later
          // segments of a. A segment dropped by the m_env_b test never reaches the line that
          // clears first_pass, so the flag can't go false before the array is filled.
          if (first_pass)
            b.query_path_envelope(p, path_envelopes[p]);
          if (es.sqr_distance(path_envelopes[p]) >= best.d2)
            continue;
          // One iterator serves all segments of a, so it has to be put back to path p each time
          // before its segments are read.
          ib.reset_to_path(p);
          ib.next_path();
          while (ib.has_next_segment()) {
            const Segment* r = ib.next_segment();
            r->query_envelope(er);
            if (es.sqr_distance(er) >= best.d2)
              continue;
            double ts = 0.0, tr = 0.0;
            const double d = s->distance(*r, disjoint, &ts, &tr);
            // The distance is squared because Best holds squares. The parameters ts and tr become
            // points on the two segments and are reported with the start vertex of each.
            if (best.offer(
                    d * d, oa, ob, Operator_distance::output(s->get_coord_2D(ts), s_index, ts),
                    Operator_distance::output(r->get_coord_2D(tr), ib.get_start_point_index(), tr)))
              return 0.0;
          }
        }
        first_pass = false;
      }
    }
    return best.result();
  }

  // The same search over straight segments read once into arrays.
  double lines_lines_(const Multi_path& a, const Multi_path& b, bool disjoint, Output& oa,
                      Output& ob)
  {
    const Line_run ra(a), rb(b);
    std::vector<Envelope_2D> path_envelopes(static_cast<std::size_t>(b.get_path_count()));
    for (int p = 0; p < b.get_path_count(); ++p)
      b.query_path_envelope(p, path_envelopes[p]);
    Best best{m_sqr_limit};
    // Reused for every pair, with only the end points replaced, so no segment object is built
    // inside the loops.
    Line ls, lr;
    for (const Line_run::Piece& s : ra.pieces) {
      if (s.env.sqr_distance(m_env_b) >= best.d2)
        continue;
      for (int p = 0; p < b.get_path_count(); ++p) {
        if (s.env.sqr_distance(path_envelopes[p]) >= best.d2)
          continue;
        for (int k = rb.path_begin[p]; k < rb.path_begin[p + 1]; ++k) {
          const Line_run::Piece& r = rb.pieces[k];
          if (s.env.sqr_distance(r.env) >= best.d2)
            continue;
          double ts = 0.0, tr = 0.0, d;
          // End-to-line distances miss a crossing: (0,0)-(2,2) and (0,2)-(2,0) meet at (1,1), yet
          // each end is about 1.41 from the other line. The short form is therefore used only when
          // the envelopes of the whole geometries are apart.
          if (disjoint) {
            d = disjoint_lines_distance(s.s, s.e, r.s, r.e, ts, tr);
          } else {
            ls.set_start_xy(s.s);
            ls.set_end_xy(s.e);
            lr.set_start_xy(r.s);
            lr.set_end_xy(r.e);
            d = ls.distance(lr, false, &ts, &tr);
          }
          if (best.offer(d * d, oa, ob,
                         Operator_distance::output(line_at(ts, s.s, s.e), s.index, ts),
                         Operator_distance::output(line_at(tr, r.s, r.e), r.index, tr)))
            return 0.0;
        }
      }
    }
    return best.result();
  }

  double multi_path_multi_point_(const Multi_path& a, const Multi_point& b, bool disjoint,
                                 Output& oa, Output& ob)
  {
    const int n = b.get_point_count();
    // Only a polygon has an inside, and a point can be in it only if the envelopes meet.
    const bool containment = !disjoint && a.get_geometry_type() == Geometry::enum_polygon;
    Best best{m_sqr_limit};
    bool first = true;
    Envelope_2D es;
    Multi_path::Segment_iterator ia = a.query_segment_iterator();
    while (ia.next_path()) {
      while (ia.has_next_segment()) {
        const Segment* s = ia.next_segment();
        // For a single point the exact distance below is as direct as a test against its envelope,
        // so the test is left out.
        if (n > 1) {
          s->query_envelope(es);
          if (es.sqr_distance(m_env_b) >= best.d2)
            continue;
        }
        // Whether a point is inside does not depend on the segment at hand, so the test goes along
        // with one segment only and is not repeated for the others.
        const bool check_inside = containment && first;
        first = false;
        const int s_index = ia.get_start_point_index();
        for (int i = 0; i < n; ++i) {
          const Point_2D p = b.get_xy(i);
          if (check_inside &&
              Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(a), p, 0.0) != 0) {
            // Written straight to the outputs, past Best, since zero beats whatever was found for
            // earlier points. The polygon side has no segment to name, hence -1 and NaN; the point
            // side names vertex i.
            oa = Operator_distance::output(p, -1, nan_value);
            ob = Operator_distance::output(p, i, 0.0);
            return 0.0;
          }
          const double t = s->get_closest_coordinate(p, false);
          const Point_2D q = s->get_coord_2D(t);
          if (best.offer(Point_2D::sqr_distance(p, q), oa, ob,
                         Operator_distance::output(q, s_index, t),
                         Operator_distance::output(p, i, 0.0)))
            return 0.0;
        }
      }
    }
    return best.result();
  }

  double multi_point_multi_point_(const Multi_point& a, const Multi_point& b, Output& oa,
                                  Output& ob)
  {
    const int m = a.get_point_count(), n = b.get_point_count();
    Best best{m_sqr_limit};
    for (int i = 0; i < m; ++i) {
      const Point_2D p = a.get_xy(i);
      // Drops a point of a when even the envelope of all points of b is no nearer than the best
      // pair. With one point in b this would only repeat the exact test.
      if (n == 0 || (n > 1 && m_env_b.sqr_distance(p) >= best.d2))
        continue;
      for (int j = 0; j < n; ++j) {
        const Point_2D q = b.get_xy(j);
        if (best.offer(Point_2D::sqr_distance(p, q), oa, ob, Operator_distance::output(p, i, 0.0),
                       Operator_distance::output(q, j, 0.0)))
          return 0.0;
      }
    }
    return best.result();
  }

  Progress_tracker* m_progress;
  Envelope_2D m_env_a, m_env_b;
  double m_sqr_limit;
  double m_limit;
};

} // namespace

// Looks the operator up in the process-wide local factory, while from_engine takes the factory
// from the caller.
std::shared_ptr<Operator_distance> Operator_distance::local()
{
  return operator_from_factory<Operator_distance>(*Operator_factory_local::get_instance(),
                                                  Type_distance);
}

std::shared_ptr<Operator_distance> Operator_distance::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_distance>(factory, Type_distance);
}

double Operator_distance::execute(const Geometry& a, const Geometry& b,
                                  Progress_tracker* progress) const
{
  // The NaN stands for "no limit", and the null outputs mean that the nearest places are not
  // wanted.
  return execute(a, b, progress, nullptr, nullptr, nan_value);
}

double Operator_distance_local::execute(const Geometry& a, const Geometry& b,
                                        Progress_tracker* progress, Output* out_a, Output* out_b,
                                        double max_distance) const
{
  // Answered before the conversion, so as_measured is never given an empty geometry.
  if (a.is_empty() || b.is_empty())
    return nan_value;
  // These pointers may own temporaries, so they have to stay alive until the calculation is over.
  const std::shared_ptr<const Geometry> ga = as_measured(a), gb = as_measured(b);
  if (std::isnan(max_distance))
    max_distance = infinity;
  Distance_calculator calculator(max_distance, progress);
  const double d = calculator.calculate(*ga, *gb, out_a, out_b);
  // Under a finite limit, the infinity that reports nothing within reach fails this test and
  // becomes NaN. With a limit of 5 and geometries 8 apart the caller gets NaN, not 8.
  return d <= max_distance ? d : nan_value;
}

} // namespace Geometry
} // namespace Wexo_ostrel
