// The segment sweep behind the relation matrix's graph-free answers. A
// crossing only counts as clean when each of its two segments meets nothing
// else of the other input: then no vertex or segment of the other input
// lies within the tolerance of the crossing point, so cracking and
// clustering cannot change the picture there.
#include "relate/relate_boundary_contacts.h"

#include "index/envelope_2d_intersector_impl.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"

#include "geometry/line.h"
#include "geometry/multi_path.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The end of the segment that starts at vertex v (closing segments wrap).
Point_2D segment_end(const Multi_path& m, int v)
{
  const int path = m.get_path_index_from_point_index(v);
  return m.get_xy(v + 1 < m.get_path_end(path) ? v + 1 : m.get_path_start(path));
}

// Signed distance of p from the line through a and b; 0 for a degenerate
// line.
double offset(const Point_2D& a, const Point_2D& b, const Point_2D& p)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0)
    return 0.0;
  return (dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

// Each segment's ends lie farther than the tolerance from the other's line,
// on opposite sides.
bool crosses_properly(const Point_2D& a0, const Point_2D& a1, const Point_2D& b0,
                      const Point_2D& b1, double t)
{
  const double s0 = offset(a0, a1, b0), s1 = offset(a0, a1, b1);
  if (!((s0 > t && s1 < -t) || (s0 < -t && s1 > t)))
    return false;
  const double r0 = offset(b0, b1, a0), r1 = offset(b0, b1, a1);
  return (r0 > t && r1 < -t) || (r0 < -t && r1 > t);
}

} // namespace

bool Relate_boundary_contacts::find(const Multi_path& a, const Multi_path& b, double tolerance,
                                    Relate_boundary_contacts& out)
{
  out = Relate_boundary_contacts();
  if (a.has_non_linear_segments() || b.has_non_linear_segments())
    return false;
  const auto& storage_a = static_cast<const Multi_path_impl&>(*a.get_impl_());
  const auto& storage_b = static_cast<const Multi_path_impl&>(*b.get_impl_());
  std::unique_ptr<Envelope_2D_intersector_impl> pairs(
      Internal_utils::get_envelope_2D_intersector(storage_a, storage_b, tolerance));
  if (!pairs)
    return true;

  // Contacts per segment (by start vertex), and the proper crossings seen.
  std::unordered_map<int, int> meets_a, meets_b;
  std::vector<std::pair<int, int>> crossings;
  std::vector<Point_2D> points(2);
  std::vector<double> ta(2), tb(2);
  while (pairs->next()) {
    const int va = pairs->get_red_element(pairs->get_handle_a());
    const int vb = pairs->get_blue_element(pairs->get_handle_b());
    const Point_2D a0 = a.get_xy(va), a1 = segment_end(a, va);
    const Point_2D b0 = b.get_xy(vb), b1 = segment_end(b, vb);
    const Line la(a0, a1), lb(b0, b1);
    if (Line::is_intersecting_line_line_(la, lb, tolerance, false) == 0)
      continue;
    out.contact = true;
    ++meets_a[va];
    ++meets_b[vb];
    if (crosses_properly(a0, a1, b0, b1, tolerance))
      crossings.emplace_back(va, vb);
    else if (!out.overlap && Line::intersect_line_line_(la, lb, &points, &ta, &tb, tolerance) == 2)
      out.overlap = true;
  }
  for (const auto& [va, vb] : crossings)
    if (meets_a[va] == 1 && meets_b[vb] == 1) {
      out.clean_crossing = true;
      break;
    }
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
