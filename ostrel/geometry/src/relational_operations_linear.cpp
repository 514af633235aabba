// Relations of lines and areas with every other kind. Each pair is reduced
// to the dimensions of the nine intersections of interiors, boundaries and
// exteriors: points against a line or an area are located one by one, and
// lines and areas against each other are cracked and clustered into one
// topology graph whose edges, vertices and faces each lie in, on or outside
// both operands. The named relations are then read off that matrix.
#include "relational_operations.h"

#include "edit_shape.h"
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "polygon_utils.h"
#include "topo_graph.h"
#include "topological_operations.h"

#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The relate functions near the end all forward to holds, which turns away unknown relations, gets
// a matrix from matrix_of and hands it to matrix_holds with both dimensions. matrix_of chooses by
// the type of the second operand: points go to points_matrix, envelopes are reduced to a simpler
// shape and sent round again, and other types go to graph_matrix_. Apart from two point sets,
// compute_matrix joins the same path with its operands in either order, and flips the result when
// it had to swap them. The enumerators here index the rows and columns of the matrix, so their
// values must match its layout.
enum Location { interior = 0, boundary = 1, exterior = 2 };

using Matrix = Relational_operations::Dimension_matrix;

// Exchanges the roles of the operands: an entry for interior against exterior, d[0][2], ends up in
// d[2][0]. Needed wherever a matrix was computed with the operands the other way round.
Matrix transposed(const Matrix& m)
{
  Matrix t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t.d[i][j] = m.d[j][i];
  return t;
}

// Compares squares, which avoids a square root, and counts a distance of exactly t as near:
// offsets 3 and 4 with t = 5 give 25 >= 25, so true. With t = 0 only equal coordinates match.
bool within_tolerance(const Point_2D& a, const Point_2D& b, double t)
{
  const double dy = a.y - b.y, dx = a.x - b.x;
  return t * t >= dy * dy + dx * dx;
}

// The end points of a polyline that count as its boundary: those at which an
// odd number of path ends meet.
Multi_point boundary_points(const Polyline& line)
{
  Multi_point out;
  std::unique_ptr<Geometry> b = line.get_boundary();
  // A null, empty or differently typed boundary leaves the result empty, so callers looping over
  // the ends simply find none and the line has no boundary entries.
  if (b && !b->is_empty() && b->get_geometry_type() == Geometry::enum_multi_point) {
    const Multi_point& m = static_cast<const Multi_point&>(*b);
    for (int i = 0, n = m.get_point_count(); i < n; ++i)
      out.add(m.get_xy(i).x, m.get_xy(i).y);
  }
  return out;
}

// Linear scan, so testing one set against another costs the product of their sizes. An empty set
// is near nothing.
bool near_any(const Multi_point& m, const Point_2D& p, double t)
{
  for (int i = 0, n = m.get_point_count(); i < n; ++i)
    if (within_tolerance(m.get_xy(i), p, t))
      return true;
  return false;
}

// An envelope takes part as the point, line or area that it is at the
// tolerance.
std::unique_ptr<Geometry> geometry_of_envelope(const Envelope_2D& e, double t)
{
  // Both comparisons include equality. At t = 0.01 a box of 0.005 by 0.005 becomes its centre
  // point, one of 5 by 0.005 becomes a line, and one of 5 by 5 stays an area. The both-sides test
  // has to come first, because the next test would also accept such a box.
  if (t >= e.get_height() && t >= e.get_width()) {
    const Point_2D c = e.get_center();
    return std::unique_ptr<Geometry>(new Point(c.x, c.y));
  }
  if (t >= e.get_height() || t >= e.get_width()) {
    auto line = std::unique_ptr<Polyline>(new Polyline());
    // The line runs from corner to corner, so a box 5 wide and 0.005 high gives a segment that
    // rises by 0.005 rather than a level one.
    line->start_path(e.xmin, e.ymin);
    line->line_to(e.xmax, e.ymax);
    return line;
  }
  auto area = std::unique_ptr<Polygon>(new Polygon());
  area->add_envelope(Envelope(e), false);
  return area;
}

// Same test over a plain array, used to ask whether an end of a line is covered by one of the
// points.
bool near_any(const Point_2D* xy, int n, const Point_2D& p, double t)
{
  for (int i = 0; i < n; ++i)
    if (within_tolerance(xy[i], p, t))
      return true;
  return false;
}

// The matrix of a line or area against n points; a single point (the
// common case of many relations against one accelerated polygon) needs no
// allocation.
Matrix points_matrix(const Multi_vertex_geometry& g, const Point_2D* xy, int n, double t)
{
  Matrix m;
  // Rows stand for the points and columns for g, so callers that want g first must transpose. The
  // two exteriors always share an area, because both operands are bounded.
  m.raise(exterior, exterior, 2);
  Polygon_utils::Pi_p_result one;
  std::vector<Polygon_utils::Pi_p_result> many;
  Polygon_utils::Pi_p_result* where = &one;
  // With one point the results pointer stays on the local variable; it moves to the vector only
  // for two or more, so the loops below can read through it in either case.
  if (n > 1) {
    many.resize(static_cast<std::size_t>(n));
    where = many.data();
  }
  if (g.get_geometry_type() == Geometry::enum_polygon) {
    const Polygon& area = static_cast<const Polygon&>(g);
    if (n == 1)
      one = Polygon_utils::is_point_in_polygon_2D(area, xy[0], t);
    else
      Polygon_utils::test_points_in_polygon_2D(area, xy, n, t, where);
    for (int i = 0; i < n; ++i) {
      const Polygon_utils::Pi_p_result r = where[i];
      // Points have no boundary, so each one contributes to the interior row only and the boundary
      // row stays at -1. Dimension 0 is the most a point can give.
      m.raise(interior,
              r == Polygon_utils::pi_p_inside ? interior : r == Polygon_utils::pi_p_boundary ? boundary : exterior, 0);
    }
    // Finitely many points can cover neither an area nor its outline, so what remains of the
    // polygon's interior has dimension 2 and of its boundary dimension 1 without any test.
    m.raise(exterior, interior, 2);
    m.raise(exterior, boundary, 1);
    return m;
  }
  const Polyline& line = static_cast<const Polyline&>(g);
  const Multi_point ends = boundary_points(line);
  Polygon_utils::test_points_on_polyline_2D_(line, xy, n, t, where);
  for (int i = 0; i < n; ++i) {
    Location at = exterior;
    // The ends are checked before the locator's answer, because a point at an end also lies on the
    // line and would otherwise count as interior.
    if (near_any(ends, xy[i], t))
      at = boundary;
    else if (where[i] != Polygon_utils::pi_p_outside)
      at = interior;
    m.raise(interior, at, 0);
  }
  // Removing finitely many points from a line still leaves a piece of dimension 1.
  m.raise(exterior, interior, 1);
  // One uncovered end is enough to settle this entry. For a line from (0,0) to (10,0) and the
  // single point (0,0), the end (10,0) is not covered and the entry becomes 0; with both ends
  // among the points it stays -1.
  for (int i = 0, c = ends.get_point_count(); i < c; ++i)
    if (!near_any(xy, n, ends.get_xy(i), t)) {
      m.raise(exterior, boundary, 0);
      break;
    }
  return m;
}

}  // namespace

Matrix Relational_operations::points_matrix_(const Multi_vertex_geometry& g, const Multi_point& points, double t)
{
  const int n = points.get_point_count();
  // The locating functions take a contiguous array, so the coordinates are copied out of the
  // multipoint first.
  std::vector<Point_2D> xy(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    xy[static_cast<std::size_t>(i)] = points.get_xy(i);
  // Rows are the points here, columns the line or area.
  return transposed(points_matrix(g, xy.data(), n, t));
}

Matrix Relational_operations::graph_matrix_(const Multi_vertex_geometry& a, const Multi_vertex_geometry& b, double t,
                                            Progress_tracker* tracker)
{
  // Both operands go into one shape so that cracking splits them at their mutual intersections and
  // clustering merges their nearby vertices. Only after that do clusters, edges and faces each
  // have a single location relative to both.
  auto shape = std::make_shared<Edit_shape>();
  const int ga = shape->add_geometry(a);
  const int gb = shape->add_geometry(b);
  Topological_operations engine;
  engine.set_edit_shape_crack_and_cluster(shape, t, tracker);
  const Topo_graph& graph = *engine.get_topo_graph();
  // Shape handles and graph ids are different numbers: the ids are bit masks tested against
  // parentage values, while the handles are used to walk the paths.
  const int ids[2] = {graph.get_geometry_id(ga), graph.get_geometry_id(gb)};
  const bool area[2] = {a.get_geometry_type() == Geometry::enum_polygon,
                        b.get_geometry_type() == Geometry::enum_polygon};

  // Polyline boundaries: clusters where an odd number of path ends meet.
  std::unordered_map<int, int> ends[2];
  const int handles[2] = {ga, gb};
  for (int k = 0; k < 2; ++k) {
    if (area[k])
      continue;
    for (int path = shape->get_first_path(handles[k]); path != -1; path = shape->get_next_path(path)) {
      // Closed paths have no ends, and an empty path has no vertices to look up.
      if (shape->is_closed_path(path) || shape->get_path_size(path) == 0)
        continue;
      // Counting by cluster rather than by vertex makes ends that merged within the tolerance
      // meet. Two paths joined end to end give 2 there, so the joint is interior; three give 3, so
      // it is boundary. An open path whose two ends fall into one cluster adds 2 and gets no
      // boundary there.
      ++ends[k][graph.get_cluster_from_vertex(shape->get_first_vertex(path))];
      ++ends[k][graph.get_cluster_from_vertex(shape->get_last_vertex(path))];
    }
  }

  // A line encloses nothing, so for a polyline operand every face is exterior.
  const auto face_location = [&](int chain, int k) {
    return area[k] && (graph.get_chain_parentage(chain) & ids[k]) != 0 ? interior : exterior;
  };
  // An edge that comes from operand k lies on a polygon's boundary or in a line's interior. Any
  // other edge does not separate the inside of k from its outside, so the face on one side of it
  // is enough to decide.
  const auto edge_location = [&](int e, int k) {
    if ((graph.get_half_edge_parentage(e) & ids[k]) != 0)
      return area[k] ? boundary : interior;
    return face_location(graph.get_half_edge_chain(e), k);
  };
  const auto cluster_location = [&](int c, int k) {
    if (area[k]) {
      if (graph.does_cluster_belong_to_a_polygon_boundary(c, ids[k]))
        return boundary;
      return graph.does_cluster_belong_to_a_polygon_interioir(c, ids[k]) ? interior : exterior;
    }
    // The parity test precedes the parentage test, since an end cluster also carries the line's id
    // and would otherwise be taken as interior. find is used so that a lookup does not add
    // entries.
    auto it = ends[k].find(c);
    if (it != ends[k].end() && (it->second & 1) != 0)
      return boundary;
    return (graph.get_cluster_parentage(c) & ids[k]) != 0 ? interior : exterior;
  };

  Matrix m;
  m.raise(exterior, exterior, 2);
  for (int c = graph.get_first_cluster(); c != -1; c = graph.get_next_cluster(c)) {
    m.raise(cluster_location(c, 0), cluster_location(c, 1), 0);
    // A cluster without edges still counts as a point above, but has nothing to walk round.
    const int first = graph.get_cluster_half_edge(c);
    if (first == -1)
      continue;
    int e = first;
    do {
      // Each edge is a pair of half edges, met once from either end; comparing with the twin
      // handles it only once.
      if (e < graph.get_half_edge_twin(e))
        m.raise(edge_location(e, 0), edge_location(e, 1), 1);
      // The twin arrives at this cluster and its successor leaves it again, so this step turns to
      // the next outgoing half edge until the walk is back at the first.
      e = graph.get_half_edge_next(graph.get_half_edge_twin(e));
    } while (e != first);
  }
  // Faces are the only source of dimension 2 besides the shared exterior; for two overlapping
  // polygons a face carrying both ids raises interior against interior to 2.
  for (int chain = graph.get_first_chain(); chain != -1; chain = graph.get_next_chain(chain))
    m.raise(face_location(chain, 0), face_location(chain, 1), 2);
  return m;
}

namespace {

// The matrix of a line or area against anything.
Matrix matrix_of(const Multi_vertex_geometry& first, const Geometry& second, double t, Progress_tracker* tracker)
{
  switch (second.get_geometry_type()) {
  case Geometry::enum_point: {
    const Point_2D xy = static_cast<const Point&>(second).get_xy();
    return transposed(points_matrix(first, &xy, 1, t));
  }
  case Geometry::enum_multi_point:
    return Relational_operations::points_matrix_(first, static_cast<const Multi_point&>(second), t);
  case Geometry::enum_envelope: {
    Envelope_2D e;
    second.query_envelope(e);
    // Goes round at most once more, because geometry_of_envelope returns a point, polyline or
    // polygon and never another envelope.
    return matrix_of(first, *geometry_of_envelope(e, t), t, tracker);
  }
  default:
    return Relational_operations::graph_matrix_(first, static_cast<const Multi_vertex_geometry&>(second), t,
                                                tracker);
  }
}

// Uses the same reduction as matrix_of, so the dimension given to matrix_holds agrees with the
// shape the matrix was computed for: a flat envelope counts as 1, not 2.
int dimension_at(const Geometry& g, double t)
{
  if (g.get_geometry_type() != Geometry::enum_envelope)
    return g.get_dimension();
  Envelope_2D e;
  g.query_envelope(e);
  return geometry_of_envelope(e, t)->get_dimension();
}

bool holds(const Multi_vertex_geometry& first, const Geometry& second, double t, int relation,
           Progress_tracker* tracker)
{
  // Exactly one relation is accepted. A combination such as 1 | 4 = 5 matches no case and gives
  // false before any geometry is processed.
  switch (relation) {
  case Relational_operations::enumRelation_Contains:
  case Relational_operations::enumRelation_Within:
  case Relational_operations::enumRelation_Equals:
  case Relational_operations::enumRelation_Disjoint:
  case Relational_operations::enumRelation_Touches:
  case Relational_operations::enumRelation_Crosses:
  case Relational_operations::enumRelation_Overlaps:
    break;
  default:
    return false;
  }
  const Matrix m = matrix_of(first, second, t, tracker);
  return Relational_operations::matrix_holds(m, first.get_dimension(), dimension_at(second, t), relation);
}

// The matrix of two point sets.
Matrix point_sets_matrix(const Multi_point& a, const Multi_point& b, double t)
{
  // Point sets have no boundary, so row and column 1 stay at -1. For a = {p, q} and b = {q} with p
  // far from q, interior meets both interior and exterior at 0, while exterior against interior
  // stays -1.
  Matrix m;
  m.raise(exterior, exterior, 2);
  for (int i = 0, n = a.get_point_count(); i < n; ++i)
    m.raise(interior, near_any(b, a.get_xy(i), t) ? interior : exterior, 0);
  // Matches were already recorded in the first loop, so only points of b with no partner in a add
  // something here.
  for (int i = 0, n = b.get_point_count(); i < n; ++i)
    if (!near_any(a, b.get_xy(i), t))
      m.raise(exterior, interior, 0);
  return m;
}

}  // namespace

bool Relational_operations::polyline_relate_point_(const Polyline& l, const Point& p, double t, int relation,
                                                   Progress_tracker* tracker)
{
  return holds(l, p, t, relation, tracker);
}

// At the tolerance the envelope may be an area and so exceed the line's dimension; rows still
// belong to the line and columns to the envelope.
bool Relational_operations::polyline_relate_envelope_(const Polyline& l, const Envelope& e, double t, int relation,
                                                      Progress_tracker* tracker)
{
  return holds(l, e, t, relation, tracker);
}

bool Relational_operations::polyline_relate_multi_point_(const Polyline& l, const Multi_point& m, double t,
                                                         int relation, Progress_tracker* tracker)
{
  return holds(l, m, t, relation, tracker);
}

bool Relational_operations::polyline_relate_polyline_(const Polyline& a, const Polyline& b, double t, int relation,
                                                      Progress_tracker* tracker)
{
  return holds(a, b, t, relation, tracker);
}

bool Relational_operations::polygon_relate_point_(const Polygon& a, const Point& p, double t, int relation,
                                                  Progress_tracker* tracker)
{
  return holds(a, p, t, relation, tracker);
}

bool Relational_operations::polygon_relate_envelope_(const Polygon& a, const Envelope& e, double t, int relation,
                                                     Progress_tracker* tracker)
{
  return holds(a, e, t, relation, tracker);
}

bool Relational_operations::polygon_relate_multi_point_(const Polygon& a, const Multi_point& m, double t,
                                                        int relation, Progress_tracker* tracker)
{
  return holds(a, m, t, relation, tracker);
}

bool Relational_operations::polygon_relate_polyline_(const Polygon& a, const Polyline& b, double t, int relation,
                                                     Progress_tracker* tracker)
{
  return holds(a, b, t, relation, tracker);
}

bool Relational_operations::polygon_relate_polygon_(const Polygon& a, const Polygon& b, double t, int relation,
                                                    Progress_tracker* tracker)
{
  return holds(a, b, t, relation, tracker);
}

Matrix Relational_operations::compute_matrix(const Geometry& a, const Geometry& b,
                                             const std::shared_ptr<Spatial_reference>& sr, Progress_tracker* tracker)
{
  Envelope_2D env, other;
  a.query_envelope(env);
  b.query_envelope(other);
  env.merge(other);
  // Derived from the extent of both operands together, so the same tolerance applies to each and
  // does not depend on their order.
  const double t = tolerance_of_(sr, env);
  // These own any replacement geometry. The references returned by normal may point into them, so
  // they have to live until the matrix is done.
  std::unique_ptr<Geometry> held_a, held_b;
  const auto normal = [t](const Geometry& g, std::unique_ptr<Geometry>& held) -> const Geometry& {
    if (g.get_geometry_type() == Geometry::enum_envelope) {
      Envelope_2D e;
      g.query_envelope(e);
      held = geometry_of_envelope(e, t);
      return *held;
    }
    if (g.get_geometry_type() == Geometry::enum_point) {
      // A single point is wrapped as a multipoint of one, the form that point_sets_matrix reads.
      auto m = std::unique_ptr<Multi_point>(new Multi_point());
      m->add(static_cast<const Point&>(g).get_xy().x, static_cast<const Point&>(g).get_xy().y);
      held = std::move(m);
      return *held;
    }
    return g;
  };
  const Geometry& na = normal(a, held_a);
  const Geometry& nb = normal(b, held_b);
  if (na.get_dimension() == 0 && nb.get_dimension() == 0)
    return point_sets_matrix(static_cast<const Multi_point&>(na), static_cast<const Multi_point&>(nb), t);
  // matrix_of needs a line or area in first place. With equal dimensions a stays first and no flip
  // is needed.
  if (na.get_dimension() >= nb.get_dimension())
    return matrix_of(static_cast<const Multi_vertex_geometry&>(na), nb, t, tracker);
  // Here b is the line or area, so the matrix comes out with b in the rows and is flipped to put a
  // there, as the caller expects.
  return transposed(matrix_of(static_cast<const Multi_vertex_geometry&>(nb), na, t, tracker));
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
