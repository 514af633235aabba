// The relation matrix. The graph path is the expensive one, so every answer
// that can be had more cheaply is taken first: cells the dimensions settle,
// envelopes apart, a single point tested directly. The walk visits each
// half-edge once and stops at the first element after which every requested
// cell is settled; cells never asked for are never computed.
#include "relate/relational_operations_matrix.h"

#include "topology/crack_and_cluster.h"
#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "relate/operator_internal_relation_utils.h"
#include "topology/polygon_utils.h"
#include "relate/relate_boundary_contacts.h"
#include "relate/relate_meeting_region.h"
#include "relate/relational_operations.h"
#include "relate/relate_zero_length_paths.h"
#include "topology/simplificator.h"

#include "geometry/envelope.h"
#include "geometry/envelope_2d.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/boundary.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// A parentage is a bit mask over the geometries in the graph and id is one geometry's bit, so a
// single value can name both inputs at once.
bool has(int parentage, int id)
{
  return (parentage & id) != 0;
}

// Only one envelope is grown, and by the whole tolerance, so the allowed gap is counted once. With
// a tolerance of 0.1, envelopes that end at x = 1 and begin at x = 1.05 are not apart, since the
// second then begins at 0.95. An empty envelope counts as apart from everything.
bool envelopes_apart(const Geometry& a, const Geometry& b, double tolerance)
{
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  if (ea.is_empty() || eb.is_empty())
    return true;
  eb.inflate(tolerance, tolerance);
  return !ea.is_intersecting(eb);
}

// A true answer is final, but a false one proves nothing: p may be within the envelope and still
// far from the geometry, so the callers go on to an exact distance test.
bool point_apart_from_envelope(const Point_2D& p, const Geometry& g, double tolerance)
{
  Envelope_2D e;
  g.query_envelope(e);
  if (e.is_empty())
    return true;
  e.inflate(tolerance, tolerance);
  return !e.contains(p);
}

// Some segment of the line comes within the tolerance of p.
bool line_touches_point(const Multi_path& line, const Point_2D& p, double tolerance)
{
  Multi_path::Segment_iterator it = line.query_segment_iterator();
  // Distances are compared squared throughout, which spares a root for each segment and gives the
  // same answer.
  const double t2 = tolerance * tolerance;
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* s = it.next_segment();
      const Point_2D c = s->get_coord_2D(s->get_closest_coordinate(p, false));
      if (Point_2D::sqr_distance(c, p) <= t2)
        return true;
    }
  }
  // A path of one point has no segment.
  for (int i = 0, n = line.get_point_count(); i < n; ++i)
    if (line.get_path_size(line.get_path_index_from_point_index(i)) == 1 &&
        Point_2D::sqr_distance(line.get_xy(i), p) <= t2)
      return true;
  return false;
}

// The scan ends at the first hit. A multipoint without points gives false, which is how a closed
// line, having no path ends, comes to have no point on its boundary.
bool points_touch_point(const Multi_point& points, const Point_2D& p, double tolerance)
{
  const double t2 = tolerance * tolerance;
  for (int i = 0, n = points.get_point_count(); i < n; ++i)
    if (Point_2D::sqr_distance(points.get_xy(i), p) <= t2)
      return true;
  return false;
}

// Every point of the multipoint coincides with p within the tolerance.
bool points_equal_point(const Multi_point& points, const Point_2D& p, double tolerance)
{
  // The envelope stands for all the points: if its sides all match p within the tolerance, no
  // point can lie farther off along either axis. An empty multipoint is refused, since it has
  // nothing to coincide with p.
  Envelope_2D e;
  points.query_envelope(e);
  return !e.is_empty() && e.equals(Envelope_2D(p.x, p.y, p.x, p.y), tolerance);
}

// The dimension of a non-empty geometry's boundary, -1 when it has none.
int boundary_dimension(const Geometry& g, Progress_tracker* progress)
{
  // An area's boundary is a line by definition, so only a line has to be examined. A closed line
  // has no free ends and gives -1, as points do.
  if (g.get_dimension() == 2)
    return 1;
  if (g.get_dimension() == 1)
    return Boundary::has_non_empty_boundary(g, progress) ? 0 : -1;
  return -1;
}

bool is_valid_scl(const std::string& scl)
{
  if (scl.size() != 9)
    return false;
  // strchr also finds the terminating zero of the alphabet string, so a zero character inside scl
  // would pass as valid without the second test.
  for (char c : scl)
    if (std::strchr("*TF012", c) == nullptr || c == '\0')
      return false;
  return true;
}

// The rank does two jobs: run_ puts the operand of higher rank first, and evaluate_ uses it as a
// digit to select the pair. Envelopes and segments have no rank, so they must go through
// convert_geometry_ beforehand.
int type_rank(int type)
{
  switch (type) {
  case Geometry::enum_point:
    return 0;
  case Geometry::enum_multi_point:
    return 1;
  case Geometry::enum_polyline:
    return 2;
  case Geometry::enum_polygon:
    return 3;
  default:
    return -1;
  }
}

} // namespace

// Entry.

bool Relational_operations_matrix::relate(const Geometry& a, const Geometry& b,
                                          const std::shared_ptr<Spatial_reference>& sr,
                                          const std::string& scl, Progress_tracker* progress,
                                          Predefined_relation_fn predefined)
{
  // This has to come before anything else, because set_predicates_ and get_transpose_matrix_ index
  // nine characters without checking the length.
  if (!is_valid_scl(scl))
    throw_invalid_call_exception("");

  if (predefined != nullptr) {
    // A line of zero length has the dimension of the points it is.
    const auto dimension = [](const Geometry& g) {
      return Relational_operations::points_of_zero_length_polyline(g) ? 0 : g.get_dimension();
    };
    // The dimensions matter as much as the string. "F***T****" goes to the caller's function as
    // touches for two areas, but for two lines it matches nothing here and is answered from the
    // matrix.
    const int relation = get_predefined_relation_(scl, dimension(a), dimension(b));
    if (relation != relation_none)
      return predefined(a, b, sr, relation, progress);
  }

  // The tolerance comes from the merged envelope, so both operands are measured by the same one
  // and swapping them does not change it.
  Envelope_2D env, eb;
  a.query_envelope(env);
  b.query_envelope(eb);
  env.merge(eb);
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(sr.get(), env, false);

  int cells[9];
  bool holds = false;
  Envelope_2D region;
  double region_tolerance = 0.0;
  // When the operands meet in a limited region and the cells can be had from it, the full run is
  // skipped. If either step declines, whatever it left in cells does not matter, because run_
  // fills them anew.
  if (find_meeting_region(a, b, sr.get(), tolerance, region, region_tolerance) &&
      meeting_region_cells(a, b, region, region_tolerance, progress, cells)) {
    // This matrix serves only for the comparison. set_predicates_ is needed although nothing is
    // computed, because relation_compare_ reads the string it stores.
    Relational_operations_matrix m;
    std::copy(cells, cells + 9, m.m_matrix);
    m.set_predicates_(scl);
    return m.relation_compare_();
  }
  // run_ returns false for a type it cannot take, and then holds keeps its initial false, so both
  // values are tested.
  return run_(a, b, tolerance, scl, progress, cells, &holds) && holds;
}

// Passing no holds pointer skips the verdict. A cell marked '*' in wanted may come back as -2 or
// with a value, and after an early stop even a wanted cell may still be -2, so callers should
// treat negative values as "nothing found" and not read meaning into unwanted cells.
bool Relational_operations_matrix::compute_cells(const Geometry& a, const Geometry& b,
                                                 double tolerance, const std::string& wanted,
                                                 Progress_tracker* progress, int cells[9])
{
  return run_(a, b, tolerance, wanted, progress, cells, nullptr);
}

bool Relational_operations_matrix::run_(const Geometry& a, const Geometry& b, double tolerance,
                                        const std::string& wanted, Progress_tracker* progress,
                                        int cells[9], bool* holds)
{
  // Filling first means the caller has defined values even when the types are refused below.
  std::fill(cells, cells + 9, -2);
  // Non-owning: the conversion either copies or hands the input back. Most
  // inputs need none, and a relation against many single points should not
  // pay for the wrapping.
  const auto converted = [tolerance](const Geometry& g) -> std::shared_ptr<Geometry> {
    // A shared_ptr built on an empty owner never deletes its pointee. The inputs must therefore
    // outlive ca and cb, which they do, since both end with this call.
    const std::shared_ptr<Geometry> own(std::shared_ptr<Geometry>(), const_cast<Geometry*>(&g));
    const int type = g.get_geometry_type();
    // This test comes before the one on type, because a polyline of zero length has a polyline's
    // type but must be ranked and related as points.
    if (auto points = Relational_operations::points_of_zero_length_polyline(g))
      return points;
    return Geometry::is_segment(type) || type == Geometry::enum_envelope
               ? convert_geometry_(own, tolerance)
               : own;
  };
  const std::shared_ptr<Geometry> ca = converted(a), cb = converted(b);
  // Ranks are taken after the conversion, since an envelope may by now be a point, a line or a
  // polygon.
  const int ra = type_rank(ca->get_geometry_type());
  const int rb = type_rank(cb->get_geometry_type());
  if (ra < 0 || rb < 0)
    return false;

  Relational_operations_matrix m;
  m.reset_matrix_();
  if (!ca->is_empty() && !cb->is_empty() &&
      (mixes_zero_length_paths(*ca) || mixes_zero_length_paths(*cb))) {
    // Every cell, from the line and the points such a line is made of.
    mixed_line_cells(*ca, *cb, tolerance, progress, m.m_matrix);
  } else if (ca->is_empty() || cb->is_empty()) {
    m.set_predicates_(wanted);
    m.empty_cells_(*ca, *cb, progress);
  } else if (ra < rb) {
    // The pair functions take the higher type first.
    m.set_predicates_(get_transpose_matrix_(wanted));
    // Here B plays the first operand, so the rules work on a transposed string and the cells are
    // turned back afterwards. For a point within a polygon the polygon is asked whether it
    // contains the point.
    m.evaluate_(*cb, *ca, tolerance, progress);
    m.transpose_matrix_();
  } else {
    m.set_predicates_(wanted);
    m.evaluate_(*ca, *cb, tolerance, progress);
  }
  // The cells are handed out in the order of a and b as the caller gave them, whichever branch
  // computed them.
  std::copy(m.m_matrix, m.m_matrix + 9, cells);
  if (holds != nullptr) {
    // The comparison reads the string as given, so the cells go back to
    // that order first.
    m.set_predicates_(wanted);
    *holds = m.relation_compare_();
  }
  return true;
}

// One evaluation with its verdict, for operands already in the form evaluate_ takes: converted,
// not empty and with the higher type first. run_ sees to those conditions itself and so calls
// evaluate_ directly.
bool Relational_operations_matrix::decide_(const Geometry& a, const Geometry& b, double tolerance,
                                           const std::string& scl, Progress_tracker* progress)
{
  Relational_operations_matrix m;
  m.reset_matrix_();
  m.set_predicates_(scl);
  m.evaluate_(a, b, tolerance, progress);
  return m.relation_compare_();
}

// The key is the first rank times four plus the second, so a polygon with a polyline gives 3 * 4 +
// 2 = 14. The first rank must not be the lower one: such a pair has no case and would drop to the
// default, which casts both operands to Point.
void Relational_operations_matrix::evaluate_(const Geometry& g1, const Geometry& g2, double t,
                                             Progress_tracker* progress)
{
  switch (type_rank(g1.get_geometry_type()) * 4 + type_rank(g2.get_geometry_type())) {
  case 3 * 4 + 3:
    graph_pair_(area_area, g1, g2, t, progress);
    break;
  case 3 * 4 + 2:
    graph_pair_(area_line, g1, g2, t, progress);
    break;
  case 3 * 4 + 1:
    graph_pair_(area_point, g1, g2, t, progress);
    break;
  case 3 * 4 + 0:
    polygon_point_cells_(static_cast<const Polygon&>(g1), static_cast<const Point&>(g2), t);
    break;
  case 2 * 4 + 2:
    graph_pair_(line_line, g1, g2, t, progress);
    break;
  case 2 * 4 + 1:
    graph_pair_(line_point, g1, g2, t, progress);
    break;
  case 2 * 4 + 0:
    polyline_point_cells_(static_cast<const Polyline&>(g1), static_cast<const Point&>(g2), t,
                          progress);
    break;
  case 1 * 4 + 1:
    graph_pair_(point_point, g1, g2, t, progress);
    break;
  case 1 * 4 + 0:
    multi_point_point_cells_(static_cast<const Multi_point&>(g1), static_cast<const Point&>(g2), t);
    break;
  default:
    // For ordered operands only key 0, two points, arrives here.
    point_point_cells_(static_cast<const Point&>(g1), static_cast<const Point&>(g2), t);
  }
}

void Relational_operations_matrix::empty_cells_(const Geometry& a, const Geometry& b,
                                                Progress_tracker* progress)
{
  // A geometry without points has neither interior nor boundary: its rows
  // (as A) or columns (as B) are F, and the other's parts meet only the
  // exterior.
  for (int& c : m_matrix)
    c = -1;
  // Two bounded geometries leave the rest of the plane outside both, so this cell is 2 whatever
  // the operands are.
  m_matrix[ee] = 2;
  // All cells are written here without regard to what was asked. An open line against an empty
  // polygon gives "FF1FF0FF2": its interior and its ends meet only the other's exterior.
  if (!a.is_empty()) {
    m_matrix[ie] = a.get_dimension();
    m_matrix[be] = boundary_dimension(a, progress);
  }
  if (!b.is_empty()) {
    m_matrix[ei] = b.get_dimension();
    m_matrix[eb] = boundary_dimension(b, progress);
  }
}

// Strings.

int Relational_operations_matrix::get_predefined_relation_(const std::string& scl, int dim_a,
                                                           int dim_b)
{
  // The match is on the literal string, so a different string with the same meaning simply yields
  // relation_none and is answered from the matrix. That costs time but does not change the
  // question asked.
  if (scl == "T*F**FFF*")
    return relation_equals;
  if (scl == "FF*FF****")
    return relation_disjoint;
  // Only where the string says exactly "touches" for these dimensions: two
  // areas that meet without sharing interior meet on both boundaries, and a
  // point B has no boundary to meet.
  if ((dim_a == 2 && dim_b == 2 && scl == "F***T****") ||
      (dim_a != 0 && dim_b == 0 && scl == "F**T*****"))
    return relation_touches;
  // Two lines cross where their interiors share only points, hence the exact digit 0. For a pair
  // of unequal dimension the first must be the higher one, and its exterior must meet the interior
  // of the second.
  if ((dim_a > dim_b && scl == "T*****T**") || (dim_a == 1 && dim_b == 1 && scl == "0********"))
    return relation_crosses;
  if (scl == "T*****FF*")
    return relation_contains;
  // Two lines overlap only if they share a stretch, so II must be 1. For areas and for points any
  // shared interior will do, because there the shared part can be assumed to have the operands'
  // dimension.
  if (dim_a == dim_b && scl == (dim_a == 1 ? "1*T***T**" : "T*T***T**"))
    return relation_overlaps;
  return relation_none;
}

std::string Relational_operations_matrix::get_transpose_matrix_(const std::string& scl)
{
  // Entry i names the character that moves to position i, so rows become columns. "T*F**F***",
  // within, turns into "T*****FF*", contains: the F at position 2 moves to 6 and the one at 5
  // moves to 7. Applying it twice gives back the original string.
  static const int order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  std::string t(9, '*');
  for (int i = 0; i < 9; ++i)
    t[static_cast<std::size_t>(i)] = scl[static_cast<std::size_t>(order[i])];
  return t;
}

std::shared_ptr<Geometry>
Relational_operations_matrix::convert_geometry_(const std::shared_ptr<Geometry>& geometry,
                                                double tolerance)
{
  const int type = geometry->get_geometry_type();
  // A segment becomes a polyline of one path, so the line rules apply to it without cases of their
  // own.
  if (Geometry::is_segment(type)) {
    auto line = std::make_shared<Polyline>(geometry->get_description());
    line->add_segment(static_cast<const Segment&>(*geometry), true);
    return line;
  }
  if (type != Geometry::enum_envelope || geometry->is_empty())
    return geometry;
  const Envelope& envelope = static_cast<const Envelope&>(*geometry);
  Envelope_2D e;
  envelope.query_envelope(e);
  // A side no longer than the tolerance is treated as having no extent. With a tolerance of 0.01,
  // an envelope 5 by 0.005 becomes a line and one of 0.005 by 0.005 a point. A polygon made from
  // either would collapse when its vertices are clustered.
  const bool thin_x = e.get_width() <= tolerance, thin_y = e.get_height() <= tolerance;
  if (thin_x && thin_y) {
    auto p = std::make_shared<Point>(envelope.get_description());
    envelope.get_center(*p);
    return p;
  }
  if (thin_x || thin_y) {
    auto line = std::make_shared<Polyline>(envelope.get_description());
    Point corner;
    envelope.query_corner_by_val(0, corner);
    line->start_path(corner);
    envelope.query_corner_by_val(2, corner);
    line->line_to(corner);
    return line;
  }
  auto polygon = std::make_shared<Polygon>(envelope.get_description());
  polygon->add_envelope(envelope, false);
  return polygon;
}

// The matrix.

void Relational_operations_matrix::reset_matrix_()
{
  // The value -2 means not computed and must stay distinct from -1, which means known to be empty.
  // The final sweep and the comparison both depend on the difference.
  for (int& c : m_matrix)
    c = -2;
}

// m_perform marks the cells that still have to be worked out and is cleared cell by cell as they
// settle. The string itself is kept, because it also decides when a value is good enough and
// whether the relation holds.
void Relational_operations_matrix::set_predicates_(const std::string& scl)
{
  m_scl = scl;
  for (int i = 0; i < 9; ++i)
    m_perform[i] = scl[static_cast<std::size_t>(i)] != '*';
}

// Records a cell that the dimensions alone decide and takes it off the list, so that the rule sets
// pass over it. A value that contradicts the string is not reported here; relation_compare_ finds
// it at the end.
void Relational_operations_matrix::pre_settle_(Cell cell, int value)
{
  if (!m_perform[cell])
    return;
  m_matrix[cell] = value;
  m_perform[cell] = false;
}

// Must run before any fill or walk for the pair. It chooses the rule set that the walks call
// through m_rules, and it writes the fixed cells that the fills leave out.
void Relational_operations_matrix::set_pair_predicates_(Pair_kind kind)
{
  pre_settle_(ee, 2);
  switch (kind) {
  case area_area:
    m_rules = &Relational_operations_matrix::area_area_predicates_;
    break;
  case area_line:
    m_rules = &Relational_operations_matrix::area_line_predicates_;
    // A line takes no area away from A's interior, so part of that interior always lies outside B.
    pre_settle_(ie, 2);
    break;
  case line_line:
    m_rules = &Relational_operations_matrix::line_line_predicates_;
    break;
  case area_point:
    m_rules = &Relational_operations_matrix::area_point_predicates_;
    // Points have no boundary, which empties the B column, and they can cover neither an area nor
    // its rings, which fixes IE at 2 and BE at 1. The rule set is left with II, BI and EI.
    pre_settle_(ib, -1);
    pre_settle_(ie, 2);
    pre_settle_(bb, -1);
    pre_settle_(be, 1);
    pre_settle_(eb, -1);
    break;
  case line_point:
    m_rules = &Relational_operations_matrix::line_point_predicates_;
    // BE stays open here, unlike for an area, because the boundary of a line is itself made of
    // points and B's points may cover all of it.
    pre_settle_(ib, -1);
    pre_settle_(ie, 1);
    pre_settle_(bb, -1);
    pre_settle_(eb, -1);
    break;
  case point_point:
    m_rules = &Relational_operations_matrix::point_point_predicates_;
    // Neither side has a boundary, so the five cells that mention one are empty and just II, IE
    // and EI need the graph.
    pre_settle_(ib, -1);
    pre_settle_(bi, -1);
    pre_settle_(bb, -1);
    pre_settle_(be, -1);
    pre_settle_(eb, -1);
    break;
  }
}

// The diagonal cells stay where they are. Only values move: m_scl and m_perform keep the swapped
// order, so run_ sets the predicates again before it compares.
void Relational_operations_matrix::transpose_matrix_()
{
  std::swap(m_matrix[ib], m_matrix[bi]);
  std::swap(m_matrix[ie], m_matrix[ei]);
  std::swap(m_matrix[be], m_matrix[eb]);
}

bool Relational_operations_matrix::is_predicate_known_(int cell, int max_dim)
{
  const int v = m_matrix[cell];
  if (v == -2)
    return false;
  const char c = m_scl[static_cast<std::size_t>(cell)];
  // A cell that must be empty and is not decides the whole relation, and the walks stop on this
  // flag without settling the rest.
  if (c == 'F' && v >= 0)
    m_failed = true;
  // A cell is settled once a larger value could not matter: it is known empty, only emptiness was
  // asked about, or it has reached the highest dimension possible here. With '1' wanted and 0
  // found, it stays open while max_dim is 1, since a shared edge may still turn up.
  if (v == -1 || c == 'T' || c == 'F' || v >= max_dim) {
    m_perform[cell] = false;
    return true;
  }
  return false;
}

bool Relational_operations_matrix::relation_compare_() const
{
  for (int i = 0; i < 9; ++i) {
    const char c = m_scl[static_cast<std::size_t>(i)];
    const int v = m_matrix[i];
    switch (c) {
    case '*':
      break;
    case 'T':
      // A cell never computed holds -2 and fails this test, as it fails the tests for 'F' and for
      // digits. An early stop therefore cannot be mistaken for a match.
      if (v < 0)
        return false;
      break;
    case 'F':
      if (v != -1)
        return false;
      break;
    default:
      // A digit asks for that exact dimension, so '1' is not met by a cell of 2.
      if (v != c - '0')
        return false;
    }
  }
  return true;
}

// Fills without a graph.

void Relational_operations_matrix::disjoint_fill_(Pair_kind kind, const Geometry& a,
                                                  const Geometry& b)
{
  // Relies on set_pair_predicates_ having run: cells missing from a case, such as IE for an area
  // with a line, were settled there. Constants are written even where nobody asked, since that
  // costs nothing.
  int* m = m_matrix;
  switch (kind) {
  case area_area:
    m[ii] = m[ib] = m[bi] = m[bb] = -1;
    m[ie] = m[ei] = 2;
    m[be] = m[eb] = 1;
    break;
  case area_line:
    m[ii] = m[ib] = m[bi] = m[bb] = -1;
    m[be] = m[ei] = 1;
    // Finding out whether a line has a boundary means examining its paths, so it is done only when
    // the cell is wanted.
    if (m_perform[eb])
      m[eb] = Boundary::has_non_empty_boundary(b, nullptr) ? 0 : -1;
    break;
  case line_line:
    m[ii] = m[ib] = m[bi] = m[bb] = -1;
    m[ie] = m[ei] = 1;
    if (m_perform[be])
      m[be] = Boundary::has_non_empty_boundary(a, nullptr) ? 0 : -1;
    if (m_perform[eb])
      m[eb] = Boundary::has_non_empty_boundary(b, nullptr) ? 0 : -1;
    break;
  case area_point:
    m[ii] = m[bi] = -1;
    m[ei] = 0;
    break;
  case line_point:
    m[ii] = m[bi] = -1;
    m[ei] = 0;
    // With the points well away from the line, any end it has lies in B's exterior. A closed line
    // has none, and the cell is empty.
    if (m_perform[be])
      m[be] = Boundary::has_non_empty_boundary(a, nullptr) ? 0 : -1;
    break;
  case point_point:
    m[ii] = -1;
    m[ie] = m[ei] = 0;
    break;
  }
}

// The values for B wholly in the interior of A, without touching its boundary. For two areas they
// read "212FF1FF2". Kinds whose first operand is not an area are left untouched, so callers must
// not expect a fill for them.
void Relational_operations_matrix::contains_fill_(Pair_kind kind, const Geometry& b)
{
  int* m = m_matrix;
  if (kind == area_area) {
    m[ii] = 2;
    m[ib] = 1;
    m[ie] = 2;
    m[bi] = m[bb] = -1;
    m[be] = 1;
    m[ei] = m[eb] = -1;
  } else if (kind == area_line) {
    // The line runs entirely through A's interior. IE is absent because it was already settled as
    // 2 for this pair.
    m[ii] = 1;
    if (m_perform[ib])
      m[ib] = Boundary::has_non_empty_boundary(b, nullptr) ? 0 : -1;
    m[bi] = m[bb] = -1;
    m[be] = 1;
    m[ei] = m[eb] = -1;
  } else if (kind == area_point) {
    m[ii] = 0;
    m[bi] = m[ei] = -1;
  }
}

// The graph.

void Relational_operations_matrix::graph_pair_(Pair_kind kind, const Geometry& a, const Geometry& b,
                                               double tolerance, Progress_tracker* progress)
{
  // This precedes the shortcuts below because each of them writes only the cells it leaves open.
  // The shortcuts then run from cheap to costly, and the graph is built only when none of them
  // answers.
  set_pair_predicates_(kind);
  if (envelopes_apart(a, b, tolerance)) {
    disjoint_fill_(kind, a, b);
    return;
  }
  // An accelerated input's raster may place the other wholly outside it
  // or wholly inside its interior.
  if (kind != point_point) {
    const int raster =
        OperatorInternalRelationUtils::QuickTest2D_Accelerated_DisjointOrContains(a, b, tolerance);
    if (raster == OperatorInternalRelationUtils::enumRelation_Disjoint) {
      disjoint_fill_(kind, a, b);
      return;
    }
    // Only an area has an interior that can hold the other operand in this way, so for two lines
    // or a line with points this answer is passed over and the pair goes on to the later steps.
    if (raster == OperatorInternalRelationUtils::enumRelation_Contains &&
        (kind == area_area || kind == area_line || kind == area_point)) {
      contains_fill_(kind, b);
      return;
    }
    // The mirror case is filled as B containing A and then transposed, which gives "2FF1FF212".
    if (raster == OperatorInternalRelationUtils::enumRelation_Within && kind == area_area) {
      contains_fill_(kind, a);
      transpose_matrix_();
      return;
    }
  }
  // The point kinds are kept out because the boundary test casts both operands to Multi_path.
  if ((kind == area_area || kind == area_line || kind == line_line) &&
      settle_from_boundaries_(kind, a, b, tolerance))
    return;

  // Both inputs go into one shape so that they are cracked and clustered together. Afterwards they
  // share vertices and edges wherever they meet within the tolerance, which is what lets the rules
  // test for contact by parentage bits instead of coordinates.
  auto shape = std::make_shared<Edit_shape>();
  const int geometry_a = shape->add_geometry(a);
  const int geometry_b = shape->add_geometry(b);
  Crack_and_cluster::execute(*shape, tolerance, progress);
  // Cracking can move vertices, so the polygons are made simple again afterwards and before the
  // graph is built. The rules read inside and outside from the parentage of faces and depend on
  // rings that bound proper areas.
  Simplificator::execute_on_polygons(*shape, -1, false);
  m_topo_graph.reset(new Topo_graph());
  m_topo_graph->set_edit_shape(shape, progress, true);

  // Only a line needs its ends counted. For other types the index stays -1, and end_count_ then
  // reports -1, which is neither odd nor even.
  if (a.get_geometry_type() == Geometry::enum_polyline) {
    m_cluster_index_a = m_topo_graph->create_user_index_for_clusters();
    mark_cluster_end_points_(geometry_a, *m_topo_graph, m_cluster_index_a);
  }
  if (b.get_geometry_type() == Geometry::enum_polyline) {
    m_cluster_index_b = m_topo_graph->create_user_index_for_clusters();
    mark_cluster_end_points_(geometry_b, *m_topo_graph, m_cluster_index_b);
  }
  // Where both sides have edges, the walk follows half-edges, which know the faces beside them.
  // With points on one side, the contact can only happen at clusters.
  if (kind == area_area || kind == area_line || kind == line_line)
    compute_matrix_topo_graph_half_edges_(geometry_a, geometry_b);
  else
    compute_matrix_topo_graph_clusters_(geometry_a, geometry_b);
  // The user indices belong to the graph, so they are given back while it still holds the shape.
  if (m_cluster_index_a != -1)
    m_topo_graph->delete_user_index_for_clusters(m_cluster_index_a);
  if (m_cluster_index_b != -1)
    m_topo_graph->delete_user_index_for_clusters(m_cluster_index_b);
  m_cluster_index_a = m_cluster_index_b = -1;
  m_topo_graph->remove_shape();
}

bool Relational_operations_matrix::all_settled_()
{
  // The highest dimension each cell can reach for two areas: 2 between interiors and exteriors, 1
  // wherever a boundary takes part. The sole caller is the clean crossing of two areas, so no
  // other table is needed.
  static const int max_dim[9] = {2, 1, 2, 1, 1, 1, 2, 1, 2};
  bool known = true;
  for (int c = 0; c < 9; ++c)
    if (m_perform[c])
      known &= is_predicate_known_(c, max_dim[c]);
  // A failed cell counts as settled too, since the relation is then false whatever the open cells
  // hold.
  return known || m_failed;
}

// Tries to finish without a graph and returns true only when the wanted cells need no more work.
// After false the graph walk goes on, keeping any cells already raised here.
bool Relational_operations_matrix::settle_from_boundaries_(Pair_kind kind, const Geometry& a,
                                                           const Geometry& b, double tolerance)
{
  const Multi_path& pa = static_cast<const Multi_path&>(a);
  const Multi_path& pb = static_cast<const Multi_path&>(b);
  // Every path must have a segment for the sweep to see all of it.
  for (const Multi_path* m : {&pa, &pb})
    for (int path = 0, n = m->get_path_count(); path < n; ++path)
      if (m->get_path_size(path) < (m->get_geometry_type() == Geometry::enum_polygon ? 3 : 2))
        return false;
  Relate_boundary_contacts contacts;
  if (!Relate_boundary_contacts::find(pa, pb, tolerance, contacts))
    return false;
  // No contact at all leaves only inside or outside for each path, which a few point tests can
  // decide.
  if (!contacts.contact)
    return apart_boundaries_fill_(kind, pa, pb, tolerance);
  if (kind != area_area || !contacts.clean_crossing)
    return false;
  // Where two boundaries cross properly, all four of inside both, inside
  // one only and outside both meet there, and each boundary runs from the
  // other's interior into its exterior. Only BB is left open: a point
  // here, a line where the boundaries run together somewhere.
  raise_(ii, 2);
  raise_(ie, 2);
  raise_(ei, 2);
  raise_(ib, 1);
  raise_(bi, 1);
  raise_(be, 1);
  raise_(eb, 1);
  raise_(bb, 0);
  // Without a shared stretch BB cannot rise above 0, so it is closed with that limit here;
  // all_settled_ would otherwise hold it open in the hope of 1. With a stretch and a digit wanted,
  // BB stays open and the graph decides it, while for 'T' the value 0 is enough.
  if (!contacts.overlap && m_perform[bb])
    is_predicate_known_(bb, 0);
  return all_settled_();
}

bool Relational_operations_matrix::apart_boundaries_fill_(Pair_kind kind, const Multi_path& a,
                                                          const Multi_path& b, double tolerance)
{
  // The boundaries do not meet, so each path of one input lies wholly
  // inside or wholly outside the other, and one vertex tells which.
  // Returns false (nothing written) when a vertex is found on a boundary
  // after all.
  if (kind == line_line) {
    // For lines, the sweep covers the whole geometry, so no contact means they are disjoint.
    disjoint_fill_(kind, a, b);
    return true;
  }
  const Polygon& area = static_cast<const Polygon&>(a);
  bool b_in = false, b_out = false;
  for (int path = 0, n = b.get_path_count(); path < n; ++path) {
    const auto where =
        Polygon_utils::is_point_in_polygon_2D(area, b.get_xy(b.get_path_start(path)), tolerance);
    // Giving up before any cell is written lets the graph start from the state
    // set_pair_predicates_ left.
    if (where == Polygon_utils::pi_p_boundary)
      return false;
    (where == Polygon_utils::pi_p_inside ? b_in : b_out) = true;
  }
  if (kind == area_line) {
    // The line's boundary: its path ends met an odd number of times.
    bool ends_in = false, ends_out = false;
    // The ends are tested separately from the paths because a closed path lies inside or outside
    // yet contributes no end. The work is skipped when neither cell that depends on ends is
    // wanted.
    if (m_perform[ib] || m_perform[eb]) {
      const std::unique_ptr<Geometry> ends = Boundary::calculate(b, nullptr);
      const Multi_point& points = static_cast<const Multi_point&>(*ends);
      for (int i = 0, n = points.get_point_count(); i < n; ++i) {
        const auto where = Polygon_utils::is_point_in_polygon_2D(area, points.get_xy(i), tolerance);
        if (where == Polygon_utils::pi_p_boundary)
          return false;
        (where == Polygon_utils::pi_p_inside ? ends_in : ends_out) = true;
      }
    }
    // One open path inside the polygon gives "102FF1FF2". BE is 1 in any case, as a line that
    // never touches the rings leaves them wholly in its exterior.
    m_matrix[ii] = b_in ? 1 : -1;
    m_matrix[ib] = ends_in ? 0 : -1;
    m_matrix[ie] = 2;
    m_matrix[bi] = m_matrix[bb] = -1;
    m_matrix[be] = 1;
    m_matrix[ei] = b_out ? 1 : -1;
    m_matrix[eb] = ends_out ? 0 : -1;
    m_matrix[ee] = 2;
    return true;
  }
  const Polygon& other = static_cast<const Polygon&>(b);
  // B's rings alone do not tell the whole story: they may all lie in A's interior while a hole of
  // A lies inside B, so A's rings are placed as well.
  bool a_in = false, a_out = false;
  for (int path = 0, n = a.get_path_count(); path < n; ++path) {
    const auto where =
        Polygon_utils::is_point_in_polygon_2D(other, a.get_xy(a.get_path_start(path)), tolerance);
    if (where == Polygon_utils::pi_p_boundary)
      return false;
    (where == Polygon_utils::pi_p_inside ? a_in : a_out) = true;
  }
  // A part of one interior is bounded by rings of the inputs; without
  // contacts those rings lie in the other's interior or exterior.
  m_matrix[ii] = a_in || b_in ? 2 : -1;
  // Each ring has its own interior on one side and exterior on the other. A ring of B inside A
  // thus proves II, IB and IE, and a ring of A inside B proves II, BI and EI. If B covers a hole
  // of A and ends within A's interior, b_in, a_in and a_out are set, and the cells read
  // "2121F12F2".
  m_matrix[ib] = b_in ? 1 : -1;
  m_matrix[ie] = a_out || b_in ? 2 : -1;
  m_matrix[bi] = a_in ? 1 : -1;
  m_matrix[bb] = -1;
  m_matrix[be] = a_out ? 1 : -1;
  m_matrix[ei] = b_out || a_in ? 2 : -1;
  m_matrix[eb] = b_out ? 1 : -1;
  m_matrix[ee] = 2;
  return true;
}

// Every cluster with edges is visited, and around it each outgoing half-edge not yet marked starts
// a trip along its chain back to itself. The rule set is applied at each half-edge, so both sides
// of an edge get their turn, each with its own face.
void Relational_operations_matrix::compute_matrix_topo_graph_half_edges_(int geometry_a,
                                                                         int geometry_b)
{
  const int id_a = m_topo_graph->get_geometry_id(geometry_a);
  const int id_b = m_topo_graph->get_geometry_id(geometry_b);
  // The marks serve twice: they keep a chain from being walked again, and is_end_fresh_ reads them
  // to tell whether a cluster was already judged.
  m_visited_index = m_topo_graph->create_user_index_for_half_edges();
  bool done = false;
  for (int c = m_topo_graph->get_first_cluster(); c != -1 && !done;
       c = m_topo_graph->get_next_cluster(c)) {
    // Isolated clusters carry no half-edge to start from.
    const int e0 = m_topo_graph->get_cluster_half_edge(c);
    if (e0 == -1)
      continue;
    int e = e0;
    do {
      if (m_topo_graph->get_half_edge_user_index(e, m_visited_index) != 1) {
        int h = e;
        do {
          if ((this->*m_rules)(h, id_a, id_b) || m_failed) {
            done = true;
            break;
          }
          // The mark must follow the rule. At a dangling end the half-edge that is_end_fresh_
          // looks up is h itself, and marking it earlier would make that end look already judged,
          // so its boundary cells would be missed.
          m_topo_graph->set_half_edge_user_index(h, m_visited_index, 1);
          h = m_topo_graph->get_half_edge_next(h);
        } while (h != e);
      }
      if (done)
        break;
      // The twin ends at this cluster, so the half-edge after it leaves from here again. Repeating
      // the step turns once around the cluster until e0 returns.
      e = m_topo_graph->get_half_edge_next(m_topo_graph->get_half_edge_twin(e));
    } while (e != e0);
  }
  // Only a complete walk proves absence. After an early stop the rest of the graph was not seen,
  // so open cells must not be declared empty.
  if (!done)
    set_remaining_predicates_to_false_();
  m_topo_graph->delete_user_index_for_half_edges(m_visited_index);
  m_visited_index = -1;
}

// Isolated clusters matter here, since a point of B away from A has no edges. The rules share one
// signature with the half-edge kinds, but their first argument is a cluster.
void Relational_operations_matrix::compute_matrix_topo_graph_clusters_(int geometry_a,
                                                                       int geometry_b)
{
  const int id_a = m_topo_graph->get_geometry_id(geometry_a);
  const int id_b = m_topo_graph->get_geometry_id(geometry_b);
  for (int c = m_topo_graph->get_first_cluster(); c != -1; c = m_topo_graph->get_next_cluster(c))
    if ((this->*m_rules)(c, id_a, id_b) || m_failed)
      return;
  set_remaining_predicates_to_false_();
}

void Relational_operations_matrix::set_remaining_predicates_to_false_()
{
  for (int i = 0; i < 9; ++i) {
    // Only wanted cells still at -2 become empty. One that was raised but waited for a higher
    // dimension keeps its value, which is now final.
    if (m_perform[i] && m_matrix[i] == -2) {
      m_matrix[i] = -1;
      m_perform[i] = false;
    }
  }
}

// Leaves three kinds of value on a cluster: -1 where the line has no vertex, 0 where it only
// passes through, and otherwise the number of path ends there. By the odd-even rule an odd count
// is boundary and an even one interior.
void Relational_operations_matrix::mark_cluster_end_points_(int geometry, Topo_graph& graph,
                                                            int cluster_index)
{
  const Edit_shape& shape = *graph.get_shape();
  for (int path = shape.get_first_path(geometry); path != -1; path = shape.get_next_path(path)) {
    const int first = shape.get_first_vertex(path);
    const int last = shape.get_last_vertex(path);
    // A path of one vertex has no ends to count, so its cluster gets 0 and belongs to the
    // interior, unless a count is there already.
    if (first == last) {
      const int c = graph.get_cluster_from_vertex(first);
      if (graph.get_cluster_user_index(c, cluster_index) == -1)
        graph.set_cluster_user_index(c, cluster_index, 0);
      continue;
    }
    for (int v = first;; v = shape.get_next_vertex(v)) {
      const int c = graph.get_cluster_from_vertex(v);
      const int k = graph.get_cluster_user_index(c, cluster_index);
      // An end adds to whatever is there, and a passing vertex never lowers a count. A closed path
      // adds 2 where it starts and stops, so it has no boundary there, while three open paths
      // meeting in one cluster give 3, which is boundary.
      if (v == first || v == last)
        graph.set_cluster_user_index(c, cluster_index, (k < 0 ? 0 : k) + 1);
      else if (k == -1)
        graph.set_cluster_user_index(c, cluster_index, 0);
      if (v == last)
        break;
    }
  }
}

// The chain bounds the face beside this half-edge, so its parentage names the areas that cover
// that side. Asking the twin gives the other side.
int Relational_operations_matrix::face_parentage_(int half_edge) const
{
  return m_topo_graph->get_chain_parentage(m_topo_graph->get_half_edge_chain(half_edge));
}

// Looks at a neighbouring half-edge that ends in the same cluster. If it is marked, the cluster
// was already judged on that visit. The first half-edge to arrive always finds its neighbour
// unmarked, so skipping the others loses nothing.
bool Relational_operations_matrix::is_end_fresh_(int half_edge) const
{
  const int other = m_topo_graph->get_half_edge_prev(m_topo_graph->get_half_edge_twin(half_edge));
  return m_topo_graph->get_half_edge_user_index(other, m_visited_index) != 1;
}

// Returns -1 both when the operand is no polyline and when the line has no vertex in the cluster.
int Relational_operations_matrix::end_count_(int cluster, int index) const
{
  return index == -1 ? -1 : m_topo_graph->get_cluster_user_index(cluster, index);
}

namespace {
bool odd(int k)
{
  return k > 0 && (k & 1) == 1;
}
// Zero is even, so a point the line merely passes through is interior. The value -1 is excluded
// here and in odd, so a cluster off the line satisfies neither test.
bool even(int k)
{
  return k >= 0 && (k & 1) == 0;
}
} // namespace

// The rule sets. Each looks at the cells still performed, in matrix order,
// and reports whether all of them have settled.

bool Relational_operations_matrix::area_area_predicates_(int h, int id_a, int id_b)
{
  const Topo_graph& g = *m_topo_graph;
  const int fh = face_parentage_(h);
  const int ft = face_parentage_(g.get_half_edge_twin(h));
  bool known = true;
  if (m_perform[ii]) {
    // The face beside h belongs to both areas. The twin's face is not needed in tests like this
    // one, as the twin is visited as a half-edge of its own.
    if (has(fh, id_a) && has(fh, id_b))
      raise_(ii, 2);
    known &= is_predicate_known_(ii, 2);
  }
  if (m_perform[ib]) {
    // With A on both sides, the edge cannot be part of A's boundary, so it is B's and runs through
    // A's interior.
    if (has(fh, id_a) && has(ft, id_a))
      raise_(ib, 1);
    known &= is_predicate_known_(ib, 1);
  }
  if (m_perform[ie]) {
    if (has(fh, id_a) && !has(fh, id_b))
      raise_(ie, 2);
    known &= is_predicate_known_(ie, 2);
  }
  if (m_perform[bi]) {
    if (has(fh, id_b) && has(ft, id_b))
      raise_(bi, 1);
    known &= is_predicate_known_(bi, 1);
  }
  if (m_perform[bb]) {
    // A shared edge gives 1 and closes the cell. A shared cluster gives only 0, and if a digit is
    // wanted the cell stays open, because an edge in common may still follow.
    const int ph = g.get_half_edge_parentage(h);
    if (has(ph, id_a) && has(ph, id_b)) {
      raise_(bb, 1);
    } else if (m_matrix[bb] != 0 && is_end_fresh_(h)) {
      const int pq = g.get_cluster_parentage(g.get_half_edge_to(h));
      if (has(pq, id_a) && has(pq, id_b))
        raise_(bb, 0);
    }
    known &= is_predicate_known_(bb, 1);
  }
  if (m_perform[be]) {
    // An edge with B on neither side is not B's boundary, so it is a stretch of A's boundary in
    // B's exterior.
    if (!has(fh, id_b) && !has(ft, id_b))
      raise_(be, 1);
    known &= is_predicate_known_(be, 1);
  }
  if (m_perform[ei]) {
    if (has(fh, id_b) && !has(fh, id_a))
      raise_(ei, 2);
    known &= is_predicate_known_(ei, 2);
  }
  if (m_perform[eb]) {
    if (!has(fh, id_a) && !has(ft, id_a))
      raise_(eb, 1);
    known &= is_predicate_known_(eb, 1);
  }
  return known;
}

bool Relational_operations_matrix::area_line_predicates_(int h, int id_a, int id_b)
{
  const Topo_graph& g = *m_topo_graph;
  const int fh = face_parentage_(h);
  const int ft = face_parentage_(g.get_half_edge_twin(h));
  const int ph = g.get_half_edge_parentage(h);
  const int q = g.get_half_edge_to(h);
  const int pq = g.get_cluster_parentage(q);
  // The count at the end cluster tells the line's boundary from its interior, which the parentage
  // bits alone cannot. A line from inside a square out across one side has odd counts at its two
  // ends and an even one at the crossing, giving "1020F1102".
  const int kb = end_count_(q, m_cluster_index_b);
  const bool fresh = is_end_fresh_(h);
  bool known = true;
  if (m_perform[ii]) {
    if (has(fh, id_a) && has(ft, id_a))
      raise_(ii, 1);
    known &= is_predicate_known_(ii, 1);
  }
  if (m_perform[ib]) {
    // A cluster off A's boundary is surrounded by faces that agree about A, so the face of h alone
    // says whether the line's end lies inside.
    if (m_matrix[ib] != 0 && fresh && !has(pq, id_a) && has(fh, id_a) && has(pq, id_b) && odd(kb))
      raise_(ib, 0);
    known &= is_predicate_known_(ib, 0);
  }
  if (m_perform[bi]) {
    // The line running along a ring gives 1, and touching or crossing it at a single cluster gives
    // 0. An end of the line on the ring is left to BB.
    if (has(ph, id_a) && has(ph, id_b))
      raise_(bi, 1);
    else if (m_matrix[bi] != 0 && fresh && has(pq, id_a) && has(pq, id_b) && even(kb))
      raise_(bi, 0);
    known &= is_predicate_known_(bi, 1);
  }
  if (m_perform[bb]) {
    if (m_matrix[bb] != 0 && fresh && has(pq, id_a) && has(pq, id_b) && odd(kb))
      raise_(bb, 0);
    known &= is_predicate_known_(bb, 0);
  }
  if (m_perform[be]) {
    if (has(ph, id_a) && !has(ph, id_b))
      raise_(be, 1);
    known &= is_predicate_known_(be, 1);
  }
  if (m_perform[ei]) {
    // Edges outside A on both sides can only be the line's, so B's bit need not be tested.
    if (!has(fh, id_a) && !has(ft, id_a))
      raise_(ei, 1);
    known &= is_predicate_known_(ei, 1);
  }
  if (m_perform[eb]) {
    if (m_matrix[eb] != 0 && fresh && !has(pq, id_a) && !has(fh, id_a) && has(pq, id_b) && odd(kb))
      raise_(eb, 0);
    known &= is_predicate_known_(eb, 0);
  }
  return known;
}

bool Relational_operations_matrix::line_line_predicates_(int h, int id_a, int id_b)
{
  const Topo_graph& g = *m_topo_graph;
  const int ph = g.get_half_edge_parentage(h);
  const int q = g.get_half_edge_to(h);
  const int pq = g.get_cluster_parentage(q);
  const int ka = end_count_(q, m_cluster_index_a);
  const int kb = end_count_(q, m_cluster_index_b);
  const bool fresh = is_end_fresh_(h);
  const bool both = has(pq, id_a) && has(pq, id_b);
  bool known = true;
  if (m_perform[ii]) {
    // A shared edge makes II 1. Failing that, a shared cluster that is interior to both lines
    // gives 0; two segments crossing midway read "0F1FF0102".
    if (has(ph, id_a) && has(ph, id_b))
      raise_(ii, 1);
    else if (m_matrix[ii] != 0 && fresh && both && even(ka) && even(kb))
      raise_(ii, 0);
    known &= is_predicate_known_(ii, 1);
  }
  if (m_perform[ib]) {
    // The end of B rests on the middle of A, as in a T. BI below is the same with the roles
    // exchanged, and BB needs ends of both.
    if (m_matrix[ib] != 0 && fresh && both && even(ka) && odd(kb))
      raise_(ib, 0);
    known &= is_predicate_known_(ib, 0);
  }
  if (m_perform[ie]) {
    if (has(ph, id_a) && !has(ph, id_b))
      raise_(ie, 1);
    known &= is_predicate_known_(ie, 1);
  }
  if (m_perform[bi]) {
    if (m_matrix[bi] != 0 && fresh && both && even(kb) && odd(ka))
      raise_(bi, 0);
    known &= is_predicate_known_(bi, 0);
  }
  if (m_perform[bb]) {
    if (m_matrix[bb] != 0 && fresh && both && odd(ka) && odd(kb))
      raise_(bb, 0);
    known &= is_predicate_known_(bb, 0);
  }
  if (m_perform[be]) {
    // An odd count already implies that A is present, so just B's absence has to be checked.
    if (m_matrix[be] != 0 && fresh && !has(pq, id_b) && odd(ka))
      raise_(be, 0);
    known &= is_predicate_known_(be, 0);
  }
  if (m_perform[ei]) {
    if (has(ph, id_b) && !has(ph, id_a))
      raise_(ei, 1);
    known &= is_predicate_known_(ei, 1);
  }
  if (m_perform[eb]) {
    if (m_matrix[eb] != 0 && fresh && !has(pq, id_a) && odd(kb))
      raise_(eb, 0);
    known &= is_predicate_known_(eb, 0);
  }
  return known;
}

bool Relational_operations_matrix::area_point_predicates_(int q, int id_a, int id_b)
{
  const int pq = m_topo_graph->get_cluster_parentage(q);
  // Only a cluster without A's edges is isolated and knows the face it lies in.
  const int chain = has(pq, id_a) ? -1 : m_topo_graph->get_cluster_chain(q);
  const int cq = chain == -1 ? 0 : m_topo_graph->get_chain_parentage(chain);
  bool known = true;
  if (m_perform[ii]) {
    // Off A's edges, the face around the cluster decides between II and EI. Only A and B are in
    // the graph, so a cluster without A must be one of B's points and its bit is not tested.
    if (!has(pq, id_a) && has(cq, id_a))
      raise_(ii, 0);
    known &= is_predicate_known_(ii, 0);
  }
  if (m_perform[bi]) {
    // A cluster holding both inputs means the point was snapped to a ring, and such a point is on
    // the boundary, never inside.
    if (has(pq, id_a) && has(pq, id_b))
      raise_(bi, 0);
    known &= is_predicate_known_(bi, 0);
  }
  if (m_perform[ei]) {
    if (!has(pq, id_a) && !has(cq, id_a))
      raise_(ei, 0);
    known &= is_predicate_known_(ei, 0);
  }
  return known;
}

bool Relational_operations_matrix::line_point_predicates_(int q, int id_a, int id_b)
{
  const int pq = m_topo_graph->get_cluster_parentage(q);
  const int ka = end_count_(q, m_cluster_index_a);
  bool known = true;
  if (m_perform[ii]) {
    // A point on the line falls to II or BI by the end count alone, so a point where two paths
    // join end to end is interior.
    if (has(pq, id_a) && has(pq, id_b) && even(ka))
      raise_(ii, 0);
    known &= is_predicate_known_(ii, 0);
  }
  if (m_perform[bi]) {
    if (has(pq, id_a) && has(pq, id_b) && odd(ka))
      raise_(bi, 0);
    known &= is_predicate_known_(bi, 0);
  }
  if (m_perform[be]) {
    // BE can hold together with BI: if one end of an open line carries a point and the other does
    // not, both cells are 0.
    if (has(pq, id_a) && !has(pq, id_b) && odd(ka))
      raise_(be, 0);
    known &= is_predicate_known_(be, 0);
  }
  if (m_perform[ei]) {
    if (!has(pq, id_a) && has(pq, id_b))
      raise_(ei, 0);
    known &= is_predicate_known_(ei, 0);
  }
  return known;
}

bool Relational_operations_matrix::point_point_predicates_(int q, int id_a, int id_b)
{
  const int pq = m_topo_graph->get_cluster_parentage(q);
  bool known = true;
  if (m_perform[ii]) {
    // Each cluster answers exactly one of the three cells. For points p, q against q, r the walk
    // gives "0F0FFF0F2".
    if (has(pq, id_a) && has(pq, id_b))
      raise_(ii, 0);
    known &= is_predicate_known_(ii, 0);
  }
  if (m_perform[ie]) {
    if (has(pq, id_a) && !has(pq, id_b))
      raise_(ie, 0);
    known &= is_predicate_known_(ie, 0);
  }
  if (m_perform[ei]) {
    if (has(pq, id_b) && !has(pq, id_a))
      raise_(ei, 0);
    known &= is_predicate_known_(ei, 0);
  }
  return known;
}

// Pair functions.

bool Relational_operations_matrix::polygon_relate_polygon_(const Polygon& a, const Polygon& b,
                                                           double tolerance, const std::string& scl,
                                                           Progress_tracker* progress)
{
  // The pair functions all pass through decide_, which finds the right evaluation from the operand
  // types. Their parameter types keep the higher type first, as evaluate_ requires, and scl is
  // read with that operand as A.
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polygon_relate_polyline_(const Polygon& a, const Polyline& b,
                                                            double tolerance,
                                                            const std::string& scl,
                                                            Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polygon_relate_multi_point_(const Polygon& a,
                                                               const Multi_point& b,
                                                               double tolerance,
                                                               const std::string& scl,
                                                               Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polyline_relate_polyline_(const Polyline& a, const Polyline& b,
                                                             double tolerance,
                                                             const std::string& scl,
                                                             Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polyline_relate_multi_point_(const Polyline& a,
                                                                const Multi_point& b,
                                                                double tolerance,
                                                                const std::string& scl,
                                                                Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::multi_point_relate_multi_point_(const Multi_point& a,
                                                                   const Multi_point& b,
                                                                   double tolerance,
                                                                   const std::string& scl,
                                                                   Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polygon_relate_point_(const Polygon& a, const Point& b,
                                                         double tolerance, const std::string& scl,
                                                         Progress_tracker* progress)
{
  // With a single point as B no graph is built: evaluate_ leads to polygon_point_cells_, which
  // needs one point-in-polygon test.
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::polyline_relate_point_(const Polyline& a, const Point& b,
                                                          double tolerance, const std::string& scl,
                                                          Progress_tracker* progress)
{
  // This leads to polyline_point_cells_, which measures distances directly and computes the line's
  // ends only if a wanted cell depends on them.
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::multi_point_relate_point_(const Multi_point& a, const Point& b,
                                                             double tolerance,
                                                             const std::string& scl,
                                                             Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

bool Relational_operations_matrix::point_relate_point_(const Point& a, const Point& b,
                                                       double tolerance, const std::string& scl,
                                                       Progress_tracker* progress)
{
  return decide_(a, b, tolerance, scl, progress);
}

void Relational_operations_matrix::polygon_point_cells_(const Polygon& a, const Point& b,
                                                        double tolerance)
{
  set_pair_predicates_(area_point);
  polygon_point_cells(a, b.get_xy(), tolerance, m_matrix);
}

// Writes all nine cells whatever was asked and needs no matrix object, so it can serve callers
// that have just a polygon and a coordinate.
void Relational_operations_matrix::polygon_point_cells(const Polygon& a, const Point_2D& p,
                                                       double tolerance, int cells[9])
{
  // One point test settles every cell. It answers "outside" for a point
  // off the envelope as fast as an envelope test would, and "outside"
  // fills what the disjoint fill does.
  static const int inside[9] = {0, -1, 2, -1, -1, 1, -1, -1, 2};
  // The three tables differ only in where the 0 stands: II for a point inside, BI for one on a
  // ring, EI for one outside. Here the cells read "FF20F1FF2".
  static const int on_boundary[9] = {-1, -1, 2, 0, -1, 1, -1, -1, 2};
  static const int outside[9] = {-1, -1, 2, -1, -1, 1, 0, -1, 2};
  const int* filled = outside;
  switch (Polygon_utils::is_point_in_polygon_2D(a, p, tolerance)) {
  case Polygon_utils::pi_p_inside:
    filled = inside;
    break;
  case Polygon_utils::pi_p_boundary:
    filled = on_boundary;
    break;
  default:
    break;
  }
  std::copy(filled, filled + 9, cells);
}

void Relational_operations_matrix::polyline_point_cells_(const Polyline& a, const Point& b,
                                                         double tolerance,
                                                         Progress_tracker* progress)
{
  // This settles IB, IE, BB, EB and EE, leaving II, BI, BE and EI for the tests below.
  set_pair_predicates_(line_point);
  const Point_2D p = b.get_xy();
  if (point_apart_from_envelope(p, a, tolerance)) {
    disjoint_fill_(line_point, a, b);
    return;
  }
  // The path ends, computed once and only when a cell needs them.
  std::unique_ptr<Geometry> boundary;
  // tested records whether on_boundary has been worked out, so that a false value is not taken for
  // an answer before the ends were looked at.
  bool tested = false, on_boundary = false;
  auto ends = [&]() -> const Multi_point& {
    if (!boundary)
      boundary = Boundary::calculate(a, progress);
    return static_cast<const Multi_point&>(*boundary);
  };
  // II and EI come from the same distance test, because a point B is either on the line or outside
  // it.
  if (m_perform[ii] || m_perform[ei]) {
    if (line_touches_point(a, p, tolerance)) {
      if (m_perform[ii]) {
        // A point near the line may still be at one of its ends, and then it belongs to BI and not
        // II. If only EI is wanted this step is skipped and the ends are not computed.
        on_boundary = points_touch_point(ends(), p, tolerance);
        tested = true;
        m_matrix[ii] = on_boundary ? -1 : 0;
      }
      m_matrix[ei] = -1;
    } else {
      m_matrix[ii] = -1;
      m_matrix[ei] = 0;
    }
  }
  if (m_perform[bi]) {
    if (!tested) {
      on_boundary = points_touch_point(ends(), p, tolerance);
      tested = true;
    }
    m_matrix[bi] = on_boundary ? 0 : -1;
  }
  // BE is empty if the line has no ends or if all of them coincide with p. For a line from (0, 0)
  // to (4, 0) and the point (0, 0), the far end stays outside, so the cell is 0 and the matrix
  // reads "FF10F0FF2". When p is known to be at no end, the comparison is skipped.
  if (m_perform[be]) {
    const Multi_point& e = ends();
    if (e.is_empty())
      m_matrix[be] = -1;
    else if (tested && !on_boundary)
      m_matrix[be] = 0;
    else
      m_matrix[be] = points_equal_point(e, p, tolerance) ? -1 : 0;
  }
}

void Relational_operations_matrix::multi_point_point_cells_(const Multi_point& a, const Point& b,
                                                            double tolerance)
{
  set_pair_predicates_(point_point);
  const Point_2D p = b.get_xy();
  if (point_apart_from_envelope(p, a, tolerance)) {
    disjoint_fill_(point_point, a, b);
    return;
  }
  const double t2 = tolerance * tolerance;
  bool near = false, far = false;
  // Once one point near p and one away from it are found, the cells cannot change, so the scan
  // stops. Distances 0 and 5 with a tolerance of 1 set both flags and give "0F0FFFFF2".
  for (int i = 0, n = a.get_point_count(); i < n && !(near && far); ++i) {
    if (Point_2D::sqr_distance(a.get_xy(i), p) <= t2)
      near = true;
    else
      far = true;
  }
  m_matrix[ii] = near ? 0 : -1;
  m_matrix[ie] = far ? 0 : -1;
  // B is a single point, so it lies outside A exactly when no point of A is near it.
  m_matrix[ei] = near ? -1 : 0;
}

void Relational_operations_matrix::point_point_cells_(const Point& a, const Point& b,
                                                      double tolerance)
{
  // All cells are written directly, without set_pair_predicates_, since one distance decides them.
  // The result is "0FFFFFFF2" for points that coincide and "FF0FFF0F2" for points apart; a
  // distance equal to the tolerance still counts as coinciding.
  for (int& c : m_matrix)
    c = -1;
  if (Point_2D::sqr_distance(a.get_xy(), b.get_xy()) <= tolerance * tolerance) {
    m_matrix[ii] = 0;
  } else {
    m_matrix[ie] = 0;
    m_matrix[ei] = 0;
  }
  m_matrix[ee] = 2;
}

} // namespace Geometry
} // namespace Wexo_ostrel
