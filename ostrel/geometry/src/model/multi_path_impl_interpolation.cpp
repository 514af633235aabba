// Multi_path_impl: lengths along stretches of paths and the linear
// interpolation of vertex attributes (z, m, ids, textures) by that length, so
// that vertices added between two known ones (densifying, cutting, snapping)
// get values that follow the distance travelled rather than the vertex count.
#include "model/multi_path_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/segment.h"
#include "model/multi_path_segment_iterator_impl.h"

#include <algorithm>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Semantics = Vertex_description::Semantics;

double blend(double a0, double a1, double s, double length)
{
  const double r = s / length;
  return a1 * r + a0 * (1.0 - r);
}

} // namespace

// The vertices f and t of a sub-length, each start(path) + pos, must lie in
// the geometry with t not before f.
void Multi_path_impl::check_sub_length_ends_(int f, int t) const
{
  if (f < 0 || t >= m_point_count || t < f)
    throw_invalid_call_exception(("sub-length from vertex " + std::to_string(f) + " to vertex " +
                                  std::to_string(t) + " outside the " +
                                  std::to_string(m_point_count) + " vertices or reversed")
                                     .c_str());
}

// A position must name a vertex of its own path: one outside it would put
// the walk's end in another path, or nowhere it ever reaches.
void Multi_path_impl::check_path_position_(int path, int pos) const
{
  const int size = get_path_size(path);
  if (pos < 0 || pos >= size)
    throw_out_of_range_exception(("vertex " + std::to_string(pos) + " of path " +
                                  std::to_string(path) + " outside [0, " + std::to_string(size) +
                                  ")")
                                     .c_str());
}

double Multi_path_impl::calculate_sub_length_2D(int from_path, int from_pos, int to_path,
                                                int to_pos) const
{
  const int f = get_path_start(from_path) + from_pos;
  const int t = get_path_start(to_path) + to_pos;
  check_sub_length_ends_(f, t);
  check_path_position_(from_path, from_pos);
  check_path_position_(to_path, to_pos);
  Segment_iterator_impl it(this);
  it.reset_to_vertex(f, from_path);
  double sum = 0.0;
  for (;;) {
    while (it.has_next_segment()) {
      const Segment* seg = it.next_segment();
      if (it.get_start_point_index() == t)
        return sum;
      sum += seg->calculate_length_2D();
      // Reaching t as the end of an open path must not run on into the next.
      if (it.get_end_point_index() == t && !it.is_closing_segment())
        return sum;
    }
    // t lies in the path just finished (its last vertex, or a lone vertex).
    if (it.get_path_index() >= to_path || !it.next_path())
      return sum;
  }
}

double Multi_path_impl::calculate_sub_length_2D(int path, int from_pos, int to_pos) const
{
  const int start = get_path_start(path);
  const int f = start + from_pos;
  const int t = start + to_pos;
  check_sub_length_ends_(std::min(f, t), std::max(f, t));
  // A wrapping walk ends only inside the path it started in.
  check_path_position_(path, from_pos);
  check_path_position_(path, to_pos);
  if (f == t)
    return 0.0;
  Segment_iterator_impl it(this);
  it.reset_to_vertex(f, path);
  if (f > t) {
    if (!is_closed_path(path))
      throw_invalid_argument_exception("cannot iterate across an open path");
    it.set_circulator(true);
  }
  // Stopping at the segment that ends at t, rather than before the one that
  // starts there, lets t be the last vertex of an open path.
  double sum = 0.0;
  for (;;) {
    sum += it.next_segment()->calculate_length_2D();
    if (it.get_end_point_index() == t)
      break;
  }
  return sum;
}

bool Multi_path_impl::check_interpolated_attribute_(Semantics s) const
{
  if (s == Vertex_description::enum_xy)
    return false;
  if (!m_description->has_attribute(s))
    throw_invalid_argument_exception("does not have the given attribute");
  if (Vertex_description::get_interpolation(s) == Vertex_description::enum_angular)
    throw_invalid_argument_exception("not implemented for the given semantics");
  return true;
}

void Multi_path_impl::check_open_paths_between_(int from_path, int to_path) const
{
  // The path before to_path is left from its end too: a closed one would be
  // left across its closing segment.
  for (int p = from_path; p < to_path; ++p)
    if (is_closed_path(p))
      throw_invalid_argument_exception("cannot interpolate across closed paths");
}

void Multi_path_impl::interpolate_attributes(int from_path, int from_pos, int to_path, int to_pos)
{
  check_open_paths_between_(from_path, to_path);
  if (m_description->get_attribute_count() == 1)
    return;
  const double length = calculate_sub_length_2D(from_path, from_pos, to_path, to_pos);
  if (length == 0.0)
    return;
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    const Semantics s = m_description->get_semantics(a);
    if (Vertex_description::get_interpolation(s) == Vertex_description::enum_angular)
      continue;
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      interpolate_across_paths_(s, j, from_path, from_pos, to_path, to_pos, length);
  }
}

void Multi_path_impl::interpolate_attributes(Semantics s, int from_path, int from_pos, int to_path,
                                             int to_pos)
{
  check_open_paths_between_(from_path, to_path);
  if (!check_interpolated_attribute_(s))
    return;
  const double length = calculate_sub_length_2D(from_path, from_pos, to_path, to_pos);
  if (length == 0.0)
    return;
  for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
    interpolate_across_paths_(s, j, from_path, from_pos, to_path, to_pos, length);
}

void Multi_path_impl::interpolate_attributes(int path, int from_pos, int to_pos)
{
  if (m_description->get_attribute_count() == 1)
    return;
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    const Semantics s = m_description->get_semantics(a);
    if (Vertex_description::get_interpolation(s) != Vertex_description::enum_angular)
      interpolate_attributes(s, path, from_pos, to_pos);
  }
}

void Multi_path_impl::interpolate_attributes(Semantics s, int path, int from_pos, int to_pos)
{
  if (!check_interpolated_attribute_(s))
    return;
  const double length = calculate_sub_length_2D(path, from_pos, to_pos);
  if (length == 0.0)
    return;
  const int f = path_start_unchecked_(path) + from_pos;
  const int t = path_start_unchecked_(path) + to_pos;
  for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j) {
    const double a0 = get_attribute_as_dbl(s, f, j);
    const double a1 = get_attribute_as_dbl(s, t, j);
    Segment_iterator_impl it(this);
    it.reset_to_vertex(f, path);
    it.set_circulator(true);
    double run = 0.0;
    double h = a0;
    for (;;) {
      const Segment* seg = it.next_segment();
      set_attribute(s, it.get_start_point_index(), j, h);
      run += seg->calculate_length_2D();
      h = blend(a0, a1, run, length);
      if (it.get_end_point_index() == t)
        break;
    }
  }
}

void Multi_path_impl::interpolate_across_paths_(Semantics s, int ordinate, int from_path,
                                                int from_pos, int to_path, int to_pos,
                                                double length)
{
  const int f = path_start_unchecked_(from_path) + from_pos;
  const int t = path_start_unchecked_(to_path) + to_pos;
  const double a0 = get_attribute_as_dbl(s, f, ordinate);
  const double a1 = get_attribute_as_dbl(s, t, ordinate);
  Segment_iterator_impl it(this);
  it.reset_to_vertex(f, from_path);
  double run = 0.0;
  double h = a0;
  for (;;) {
    if (!it.has_next_segment()) {
      // f ends an open path, or the path is a lone vertex: no length to
      // travel, the vertex takes the running value.
      const int v = it.get_path_index() >= 0 ? get_path_end(it.get_path_index()) - 1 : -1;
      if (v == t)
        return;
      if (v >= f)
        set_attribute(s, v, ordinate, h);
    } else {
      it.next_segment();
      if (it.get_start_point_index() == t)
        return;
      set_attribute(s, it.get_start_point_index(), ordinate, h);
      it.previous_segment();
      while (it.has_next_segment()) {
        const Segment* seg = it.next_segment();
        if (it.get_end_point_index() == t)
          return;
        run += seg->calculate_length_2D();
        h = blend(a0, a1, run, length);
        if (!it.is_closing_segment())
          set_attribute(s, it.get_end_point_index(), ordinate, h);
      }
    }
    if (!it.next_path())
      return;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
