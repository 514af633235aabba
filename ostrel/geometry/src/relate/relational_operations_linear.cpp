// Named relations read off the DE-9IM cells that the relation matrix
// computes: the full matrix of any pair, and the answer for lines and areas
// with curves, which the per-pair algorithms do not take. Each relation asks
// only for the cells it reads, and the matrix stops at the first cell that
// must be empty and is not.
#include "relate/relational_operations.h"

#include "relate/relate_meeting_region.h"
#include "relate/relational_operations_matrix.h"

#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Matrix = Relational_operations::Dimension_matrix;
enum Cell { ii = 0, ib, ie, bi, bb, be, ei, eb, ee };

Matrix matrix_of_cells(const int cells[9])
{
  Matrix m;
  for (int i = 0; i < 9; ++i)
    m.d[i / 3][i % 3] = cells[i] < 0 ? -1 : cells[i];
  return m;
}

int dimension_at(const Geometry& g, double t)
{
  if (g.get_geometry_type() != Geometry::enum_envelope)
    return g.get_dimension();
  Envelope_2D e;
  g.query_envelope(e);
  if (t >= e.get_height() && t >= e.get_width())
    return 0;
  return t >= e.get_height() || t >= e.get_width() ? 1 : 2;
}

// The cells the relation reads, as a string of the matrix's alphabet: "F"
// where the relation needs the cell empty (the walk may end at once when it
// is met), "T" where only emptiness matters, a digit where the dimension
// does. Empty when the dimensions alone say the relation fails.
std::string cells_wanted(int relation, int da, int db)
{
  switch (relation) {
  case Relational_operations::enumRelation_Equals:
    return "T*F**FFF*";
  case Relational_operations::enumRelation_Disjoint:
    return "FF*FF****";
  case Relational_operations::enumRelation_Touches:
    return "FT*TT****";
  case Relational_operations::enumRelation_Crosses:
    if (da < db)
      return "T*T******";
    if (da > db)
      return "T*****T**";
    return da == 1 ? "1********" : std::string();
  case Relational_operations::enumRelation_Within:
    return "T*F**F***";
  case Relational_operations::enumRelation_Contains:
    return "T*****FF*";
  case Relational_operations::enumRelation_Overlaps:
    if (da != db)
      return std::string();
    return da == 1 ? "1*T***T**" : "T*T***T**";
  default:
    return std::string();
  }
}

// A line or area (first) against anything.
bool holds(const Multi_vertex_geometry& first, const Geometry& second, double t, int relation,
           Progress_tracker* tracker)
{
  const int da = first.get_dimension(), db = dimension_at(second, t);
  int cells[9];
  const std::string wanted = cells_wanted(relation, da, db);
  if (wanted.empty() ||
      !Relational_operations_matrix::compute_cells(first, second, t, wanted, tracker, cells))
    return false;
  return Relational_operations::matrix_holds(matrix_of_cells(cells), da, db, relation);
}

} // namespace

bool Relational_operations::relate_by_matrix_(const Multi_vertex_geometry& first,
                                              const Geometry& second, double t, int relation,
                                              Progress_tracker* tracker)
{
  return holds(first, second, t, relation, tracker);
}

Matrix Relational_operations::compute_matrix(const Geometry& a, const Geometry& b,
                                             const std::shared_ptr<Spatial_reference>& sr,
                                             Progress_tracker* tracker)
{
  Envelope_2D env, other;
  a.query_envelope(env);
  b.query_envelope(other);
  env.merge(other);
  int cells[9];
  const double t = tolerance_of_(sr, env);
  Envelope_2D region;
  double region_tolerance = 0.0;
  if (!find_meeting_region(a, b, sr.get(), t, region, region_tolerance) ||
      !meeting_region_cells(a, b, region, region_tolerance, tracker, cells)) {
    // Digits ask for every cell's full dimension.
    Relational_operations_matrix::compute_cells(a, b, t, "222222222", tracker, cells);
  }
  return matrix_of_cells(cells);
}

} // namespace Geometry
} // namespace Wexo_ostrel
