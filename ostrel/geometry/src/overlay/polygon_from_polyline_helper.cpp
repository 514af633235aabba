// Rebuilding polygons from ring pieces cut at a rectangle. The pieces are
// linked end to end: an end inside the rectangle to the piece that starts
// there, an end on the boundary to the end that follows it along the
// boundary; rings are then walked through the links, and the boundary
// stretches between pieces are filled in with the corners they pass.
#include "overlay/polygon_from_polyline_helper.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/polygon.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Spacing between 1.0 and the next larger double; find_continuation_ scales it by the extent's
// width.
constexpr double machine_epsilon = 2.220446049250313e-16;

// Appends evenly spaced points strictly between from and to; neither end is added, so callers
// place those themselves.
void add_straight_points(const Point_2D& from, const Point_2D& to, Polygon& polygon,
                         double densify_dist)
{
  if (densify_dist == 0.0)
    return;
  // With a distance of 10 and densify_dist 4, m is 2 and the points fall at 1/3 and 2/3, giving
  // steps of about 3.33. A distance of 3 gives m = 0 and no points.
  const double m = std::trunc(Point_2D::distance(from, to) / densify_dist);
  if (!(m > 0.0))
    return;
  const Point_2D d = to - from;
  for (int i = 1; i <= static_cast<int>(m); ++i)
    polygon.line_to(from + d * (i / (m + 1.0)));
}

} // namespace

// The helper keeps a bare pointer to pieces, which is enough because it lives no longer than this
// call. The tolerance argument is ignored.
std::shared_ptr<Polygon> Polygon_from_polyline_helper::create_polygon_from_polyline(
    const std::shared_ptr<Multi_path>& pieces, const Envelope_2D& extent, bool add_extent,
    double /*tolerance*/, double densify_dist, int pairing_mode)
{
  Polygon_from_polyline_helper helper(extent);
  helper.m_polyline = pieces.get();
  return helper.create_polygon_from_polyline_impl_(add_extent, densify_dist, pairing_mode);
}

std::shared_ptr<Polygon> Polygon_from_polyline_helper::create_polygon_from_polyline_impl_(
    bool add_extent, double densify_dist, int pairing_mode)
{
  auto result = std::make_shared<Polygon>(m_polyline->get_description());
  const int n = m_polyline->get_path_count();
  m_paths.resize(n, Path_struct());
  // Each piece has at most two ends on the boundary, so 2 * n slots hold them all.
  m_boundary.set_capacity(std::max(2 * n, 10));
  // Must run before pairing and ring building, since both read the distances and links it stores.
  record_ends_();
  double t = 0.0, u = 0.0;
  bool wrap = false;
  if (!m_boundary.empty())
    pair_ends_(pairing_mode, t, u, wrap);
  build_rings_(*result, pairing_mode, t, u, wrap, densify_dist);

  // The rectangle is added as an outer ring when the signed area comes out negative, that is when
  // holes outweigh shells. A zero area returns the result unframed.
  if (!add_extent || !(result->calculate_area_2D() < 0.0))
    return result;
  std::shared_ptr<Polygon> framed;
  if (densify_dist == 0.0) {
    framed = std::make_shared<Polygon>(result->get_description());
    framed->add_envelope(m_extent, false);
  } else {
    auto envelope = std::make_shared<Envelope>(m_extent);
    framed = std::static_pointer_cast<Polygon>(
        Operator_densify_by_length::local()->execute(envelope, densify_dist, nullptr));
  }
  framed->add(*result, false);
  return framed;
}

// Classifies both ends of each piece: an end on the boundary goes into m_boundary with its
// distance along it, an end inside is linked at once to the piece that carries on from it.
void Polygon_from_polyline_helper::record_ends_()
{
  const Multi_path& mp = *m_polyline;
  for (int j = 0; j < mp.get_path_count(); ++j) {
    const int first = mp.get_path_start(j), last = mp.get_path_end(j) - 1;
    if (last < first)
      continue;
    const Point_2D s = mp.get_xy(first), e = mp.get_xy(last);
    // The test is exact, with zero tolerance; -1 marks an end that is off the boundary, as real
    // distances start at 0.
    const double fd = m_extent.is_point_on_boundary(s, 0.0) ? m_extent.boundary_distance(s) : -1.0;
    const double td = m_extent.is_point_on_boundary(e, 0.0) ? m_extent.boundary_distance(e) : -1.0;
    // A whole ring (both ends inside) or a piece that leaves and comes back
    // at the same boundary point is a ring by itself and needs no link.
    if (fd == td)
      continue;
    if (fd >= 0.0) {
      m_boundary.add({fd, j, first, true});
      m_paths[j].m_from_distance = fd;
    }
    if (td >= 0.0) {
      // last - 1 is the vertex where the final segment begins, so compare_ can fetch that segment.
      // It cannot fall before first: a one-vertex piece has equal distances and was skipped above.
      m_boundary.add({td, j, last - 1, false});
      m_paths[j].m_to_distance = td;
      continue;
    }
    const int w = find_continuation_(j, e);
    m_paths[j].m_next_path = w;
    m_paths[w].m_prev_path = j;
  }
}

// Finds the piece that continues piece j from its inside end, or throws; it never returns -1.
int Polygon_from_polyline_helper::find_continuation_(int j, const Point_2D& end) const
{
  const Multi_path& mp = *m_polyline;
  const int n = mp.get_path_count();
  // Lower-numbered pieces already have their distances recorded by record_ends_, so a piece that
  // starts inside and ends on the boundary is picked from those. Higher-numbered ones are not
  // recorded yet and are matched by coordinates below.
  for (int w = j - 1; w >= 0; --w) {
    if (m_paths[w].m_from_distance < 0.0 && m_paths[w].m_to_distance >= 0.0)
      return w;
  }
  int nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (int w = n - 1; w > j; --w) {
    if (mp.get_path_size(w) == 0)
      continue;
    const double d = Point_2D::distance(mp.get_xy(mp.get_path_start(w)), end);
    if (d == 0.0)
      return w;
    if (d < best) {
      best = d;
      nearest = w;
    }
  }
  // Allows for rounding between the two pieces: for an extent 100 wide the gap must stay below
  // about 2.2e-13.
  if (nearest >= 0 && best < 10.0 * machine_epsilon * m_extent.get_width())
    return nearest;
  throw_internal_error_exception("");
}

// Sort order for boundary ends: by distance along the boundary, then, for different pieces
// touching at the same point, by the direction in which each leaves it.
int Polygon_from_polyline_helper::compare_(const Boundary_struct& a, const Boundary_struct& b) const
{
  if (a.m_distance < b.m_distance)
    return -1;
  if (a.m_distance > b.m_distance)
    return 1;
  if (a.m_path == b.m_path)
    return 0;
  Segment_buffer buffer;
  auto direction = [&](const Boundary_struct& s) {
    const Segment* seg = m_polyline->get_segment(s.m_segment, buffer, true);
    // The tangent at a piece's last point runs towards the boundary, so it is negated; both kinds
    // of end then give a vector pointing away from the shared point.
    return s.m_b_start ? seg->get_tangent_(0.0) : -seg->get_tangent_(1.0);
  };
  Point_2D da = direction(a), db = direction(b);
  // On the left side the boundary runs upwards, so the order of leaving
  // directions turns round.
  if (a.m_distance < m_extent.get_height())
    return -Point_2D::compare_vectors(-da, -db);
  return Point_2D::compare_vectors(da, db);
}

// Changes the walking direction of one piece. The from and to distances stay tied to the stored
// vertex order; walk_point_ and walk_distance_ translate them through m_b_forward.
void Polygon_from_polyline_helper::reverse_(int path)
{
  Path_struct& p = m_paths[path];
  p.m_b_forward = !p.m_b_forward;
  std::swap(p.m_next_path, p.m_prev_path);
}

// Sorts the boundary ends and links neighbours in pairs. With four ends the pairs are (3,2) and
// (1,0), or with wrap (0,3) and (2,1). t and u are set only when wrapping, so that build_rings_
// can recognise the link across distance zero.
void Polygon_from_polyline_helper::pair_ends_(int pairing_mode, double& t, double& u, bool& wrap)
{
  const int n = m_boundary.size();
  // Ends on the boundary pair up two by two; an odd count has no pairing.
  if (n % 2 != 0)
    throw_internal_error_exception("");
  std::sort(
      m_boundary.data(), m_boundary.data() + n,
      [this](const Boundary_struct& a, const Boundary_struct& b) { return compare_(a, b) < 0; });
  // In mode -1 the first end decides: if it starts a piece, the end before it along the boundary
  // is the last one in the sorted list.
  wrap = pairing_mode == -1 ? m_boundary[0].m_b_start : pairing_mode > 0;
  auto link = [&](const Boundary_struct& d, const Boundary_struct& g) {
    const int p = d.m_path, q = g.m_path;
    if (p == q) {
      m_paths[p].m_next_path = m_paths[p].m_prev_path = p;
      return;
    }
    // True if d is where the walk enters p. Exact comparison is enough, because the distance was
    // copied from the same value and a recorded piece never has equal from and to distances.
    const bool d_start = (d.m_distance == m_paths[p].m_from_distance) == m_paths[p].m_b_forward;
    const bool g_start = (g.m_distance == m_paths[q].m_from_distance) == m_paths[q].m_b_forward;
    if (d_start == g_start) {
      // Turn g's whole chain round, following the links it had before.
      int c = q;
      for (int guard = m_paths.size(); c >= 0 && guard > 0; --guard) {
        // Has to be read before reverse_, which swaps the two links.
        const int following = d_start ? m_paths[c].m_next_path : m_paths[c].m_prev_path;
        reverse_(c);
        c = following == q ? -1 : following;
      }
    }
    if (d_start) {
      m_paths[p].m_prev_path = q;
      m_paths[q].m_next_path = p;
    } else {
      m_paths[p].m_next_path = q;
      m_paths[q].m_prev_path = p;
    }
  };
  int i = n - 1;
  if (wrap) {
    t = m_boundary[0].m_distance;
    u = m_boundary[n - 1].m_distance;
    link(m_boundary[0], m_boundary[n - 1]);
    i = n - 2;
  }
  for (; i >= 1; i -= 2)
    link(m_boundary[i], m_boundary[i - 1]);
}

// First or last point of a piece in walking order; for a reversed piece the walk starts at its
// stored last vertex.
Point_2D Polygon_from_polyline_helper::walk_point_(int path, bool start) const
{
  const bool first = start == m_paths[path].m_b_forward;
  return m_polyline->get_xy(first ? m_polyline->get_path_start(path)
                                  : m_polyline->get_path_end(path) - 1);
}

double Polygon_from_polyline_helper::walk_distance_(int path, bool start) const
{
  const Path_struct& p = m_paths[path];
  return start == p.m_b_forward ? p.m_from_distance : p.m_to_distance;
}

int Polygon_from_polyline_helper::linked_(int path) const
{
  // A piece that nothing follows (an unclosed inner piece) cannot be part of
  // a ring.
  const int next = m_paths[path].m_next_path;
  if (next < 0)
    throw_internal_error_exception("");
  return next;
}

// Starts a ring at each unused piece whose walk begins on the boundary, then alternates between
// following inside links and filling the boundary up to the next piece, until it is back at the
// starting piece.
void Polygon_from_polyline_helper::build_rings_(Polygon& result, int pairing_mode, double t,
                                                double u, bool wrap, double densify_dist)
{
  const Multi_path& mp = *m_polyline;
  const int n = mp.get_path_count();
  const bool attributes = mp.get_description()->get_attribute_count() > 1;
  auto fill_attributes = [&](int ring, int from, int to) {
    if (attributes && result.get_path_size(ring) > 0)
      result.interpolate_attributes(ring, from, to);
  };
  for (int i = 0; i < n; ++i) {
    Path_struct& pi = m_paths[i];
    if (!pi.m_b_unused || mp.get_path_size(i) == 0)
      continue;
    if (pi.m_from_distance < 0.0 && pi.m_to_distance < 0.0) {
      pi.m_b_unused = false;
      result.add_path(mp, i, pi.m_b_forward);
      const int ring = result.get_path_count() - 1;
      const int size = result.get_path_size(ring);
      // The piece repeats its first vertex at its end; a ring does not.
      if (size > 1 && result.get_xy(result.get_path_start(ring)) ==
                          result.get_xy(result.get_path_end(ring) - 1))
        result.remove_point(ring, size - 1);
      continue;
    }
    if (walk_distance_(i, true) < 0.0)
      continue; // reached through the links of another piece
    pi.m_b_unused = false;
    result.add_path(mp, i, pi.m_b_forward);
    const int ring = result.get_path_count() - 1;
    int o = i;
    for (int guard = n; guard > 0;) {
      for (int inner = n; walk_distance_(o, false) < 0.0 && inner > 0; --inner) {
        const int l = linked_(o);
        const int size = mp.get_path_size(l);
        // The join vertex is already in the ring, so it is left out: the first stored vertex going
        // forward, the last one going backward. A reversed piece with vertices 0 to 3 adds 2, 1,
        // 0.
        if (m_paths[l].m_b_forward)
          result.insert_points(ring, -1, mp, l, 1, size - 1, true);
        else
          result.insert_points(ring, -1, mp, l, 0, size - 1, false);
        m_paths[l].m_b_unused = false;
        o = l;
      }
      const Point_2D from = walk_point_(o, false);
      const double a = walk_distance_(o, false);
      const int l = linked_(o);
      const Point_2D to = walk_point_(l, true);
      const double b = walk_distance_(l, true);
      bool clockwise = true;
      // A negative mode goes clockwise throughout. Otherwise the stretch runs directly between the
      // two distances, except for the wrap link, which crosses distance zero: from u to t
      // clockwise, from t to u the other way.
      if (pairing_mode >= 0) {
        if (wrap && a == t && b == u) {
          clockwise = false;
          wrap = false;
        } else if (wrap && a == u && b == t) {
          wrap = false;
        } else {
          clockwise = a < b;
        }
      }
      // Index of the last vertex before the boundary stretch; attributes are interpolated from
      // here to the next piece's first vertex, if any points were put between.
      const int k = result.get_path_size(ring) - 1;
      add_boundary_points_(from, to, result, m_extent, clockwise, densify_dist);
      if (l == i) {
        if (result.get_path_size(ring) - 1 > k)
          fill_attributes(ring, k, 0);
        break;
      }
      m_paths[l].m_b_unused = false;
      const int before = result.get_path_size(ring);
      result.insert_points(ring, -1, mp, l, 0, mp.get_path_size(l), m_paths[l].m_b_forward);
      if (before - 1 > k)
        fill_attributes(ring, k, before);
      // Bounds the walk to n links, so a chain that never returns to piece i still ends.
      if (--guard == 0)
        break;
      o = l;
    }
  }
}

// Adds the corners, and densifying points if wanted, passed on the way from one boundary point to
// another. The two end points themselves are left to the caller.
void Polygon_from_polyline_helper::add_boundary_points_(const Point_2D& from, const Point_2D& to,
                                                        Polygon& polygon, const Envelope_2D& extent,
                                                        bool clockwise, double densify_dist)
{
  const double a = extent.boundary_distance(from);
  double b = extent.boundary_distance(to);
  if (a == b)
    return;
  // Distance zero is also the end of the full circuit, so a target there counts as the perimeter
  // and compares as lying ahead.
  if (b == 0.0)
    b = 2.0 * (extent.get_width() + extent.get_height());
  const int sf = extent.envelope_side(from);
  int st = extent.envelope_side(to);
  // A target on a corner is counted with the side before it. Clockwise from side 0 to corner 2, st
  // becomes 1, so the loop adds corner 1 and stops without adding the target itself.
  if (to == extent.query_corner(st))
    st = (st + 3) & 3;
  if (sf == st && clockwise == (a < b)) {
    add_straight_points(from, to, polygon, densify_dist);
    return;
  }
  int side = sf;
  Point_2D current = from;
  // The body runs before the test because both points may share a side and still need the long way
  // round: clockwise on side 1 with a > b, it adds corners 2, 3, 0 and 1.
  do {
    // Corner k joins side k - 1 to side k, so clockwise the side advances before the corner is
    // read, and counterclockwise it steps back afterwards.
    if (clockwise)
      side = (side + 1) & 3;
    const Point_2D c = extent.query_corner(side);
    add_straight_points(current, c, polygon, densify_dist);
    polygon.line_to(c);
    current = c;
    if (!clockwise)
      side = (side + 3) & 3;
  } while (side != st);
  add_straight_points(current, to, polygon, densify_dist);
}

} // namespace Geometry
} // namespace Wexo_ostrel
