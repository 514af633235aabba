// Multi_path_impl: segments, iteration, transformations and points along paths.
#include "model/multi_path_impl.h"

#include "curves/curve_segment_helper.h"
#include "geometry/geometry_exception.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"
#include "numerics/kahan_summator.h"
#include "model/multi_path_segment_iterator_impl.h"

#include <cmath>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Segment_iterator_impl> Multi_path_impl::query_segment_iterator() const
{
  return std::make_shared<Segment_iterator_impl>(this);
}

std::shared_ptr<Segment_iterator_impl>
Multi_path_impl::query_segment_iterator_at_vertex(int vertex) const
{
  if (vertex < 0 || vertex >= m_point_count)
    throw_index_out_of_range("vertex index", vertex, m_point_count);
  return std::make_shared<Segment_iterator_impl>(this, vertex);
}

std::shared_ptr<Limited_segment_iterator_impl>
Multi_path_impl::query_limited_segment_iterator(const Envelope_2D& e) const
{
  return std::make_shared<Limited_segment_iterator_impl>(this, e);
}

Segment* Multi_path_impl::get_segment(int vertex, Segment_buffer& buffer, bool b_2D_only) const
{
  if (vertex < 0 || vertex >= m_point_count)
    throw_index_out_of_range("vertex index", vertex, m_point_count);
  int p = get_path_index_from_point_index(vertex);
  int s = m_paths->read(p);
  int end = m_paths->read(p + 1);
  bool closed = (m_path_flags->read(p) & enum_closed) != 0;
  if (vertex + 1 == end && !closed)
    throw_out_of_range_exception(
        message_text("vertex ", vertex, " ends open path ", p, " and starts no segment").c_str());
  Segment* seg;
  switch (get_segment_flags(vertex) & 7) {
  case enum_line_seg:
    seg = buffer.create_line();
    break;
  case enum_bezier_seg:
    seg = buffer.create_cubic_bezier();
    break;
  case enum_arc_seg:
    seg = buffer.create_elliptic_arc();
    break;
  default:
    throw_internal_error_exception(
        message_text("unknown segment kind ", get_segment_flags(vertex) & 7, " at vertex ", vertex)
            .c_str());
  }
  int e = vertex + 1 == end ? s : vertex + 1;
  if (b_2D_only) {
    Vertex_description_ref d(Vertex_description_designer::get_default_description_2D());
    seg->assign_vertex_description(d.get());
  } else {
    seg->assign_vertex_description(m_description);
  }
  seg->set_start_xy(get_xy(vertex));
  seg->set_end_xy(get_xy(e));
  if (seg->is_curve())
    Curve_segment_helper::read_from_buffer(*rare_().segment_params,
                                           rare_().segment_param_index->read(vertex), *seg);
  if (!b_2D_only) {
    for (int a = 1; a < m_description->get_attribute_count(); ++a) {
      Semantics sem = m_description->get_semantics(a);
      for (int j = 0, c = Vertex_description::get_component_count(sem); j < c; ++j) {
        seg->set_start_attribute(sem, j, get_attribute_as_dbl(sem, vertex, j));
        seg->set_end_attribute(sem, j, get_attribute_as_dbl(sem, e, j));
      }
    }
  }
  return seg;
}

void Multi_path_impl::add_segment(const Segment& segment, bool b_start_new_path)
{
  const Geometry_type type = segment.get_geometry_type();
  int kind;
  switch (type) {
  case enum_line:
    kind = enum_line_seg;
    break;
  case enum_bezier:
    kind = enum_bezier_seg;
    break;
  case enum_elliptic_arc:
    kind = enum_arc_seg;
    break;
  default:
    throw_internal_error_exception(message_text("segment of geometry type ", type).c_str());
  }
  merge_vertex_description(segment.get_description());
  if (!rare_().scratch_point)
    rare_w_().scratch_point.reset(new Point(m_description));
  const bool new_path = b_start_new_path || m_point_count == 0;
  // Continuing an empty path, the segment has no start vertex there: the
  // path takes its end alone, as a run of segments continuing it does, and a
  // curve without its start is no segment. It never lands on the vertex
  // before, which ends another path.
  const bool onto_empty_path =
      !new_path && !m_b_path_started && get_path_size(get_path_count() - 1) == 0;
  // A path started and not yet given a vertex begins at its start point,
  // not at the last vertex of the path before.
  if (kind != enum_line_seg && !new_path && !onto_empty_path &&
      !((m_b_path_started ? m_move_to_point->get_xy() : get_xy(m_point_count - 1)) ==
        segment.get_start_xy()))
    throw_invalid_argument_exception("add_segment: start point mismatch");
  if (new_path) {
    segment.query_start(*rare_().scratch_point);
    start_path(*rare_().scratch_point);
  }
  segment.get_(1, *rare_().scratch_point);
  if (kind == enum_line_seg || onto_empty_path) {
    line_to(*rare_().scratch_point);
    return;
  }
  // A curve's end is set as a point, which cannot be empty: refused before
  // the counts grow, so that no vertex is left behind.
  if (rare_().scratch_point->is_empty())
    throw_invalid_argument_exception("setting a vertex from an empty point");
  before_new_segment_(1);
  set_point_by_val(m_point_count - 1, *rare_().scratch_point);
  const int k = Curve_segment_helper::size_in_buffer(segment);
  init_segment_data_(k);
  const int start_vertex = m_point_count - 2;
  rare_().segment_param_index->write(start_vertex, rare_().curve_param_write_point);
  rare_w_().curve_param_write_point = Curve_segment_helper::write_in_buffer(
      *rare_().segment_params, rare_().curve_param_write_point, segment);
  rare_().segment_flags->write(start_vertex, static_cast<signed char>(kind));
  inc_curve_type_(kind, 1);
  update_curve_counter_(m_curve_count + 1);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::init_segment_data_(int extra)
{
  Rare_parts& r = rare_w_();
  if (!r.segment_param_index) {
    r.segment_flags = Attribute_stream_base::create_byte_stream(
        m_reserved_point_count, static_cast<signed char>(enum_line_seg));
    r.segment_param_index = Attribute_stream_base::create_index_stream(m_reserved_point_count, -1);
  }
  const int needed = r.curve_param_write_point + extra;
  if (!r.segment_params)
    r.segment_params = Attribute_stream_base::create_double_stream(needed);
  else if (r.segment_params->size() != needed)
    r.segment_params->resize(needed);
  if (r.segment_flags->size() < m_point_count) {
    r.segment_flags->resize(m_point_count, static_cast<double>(enum_line_seg));
    r.segment_param_index->resize(m_point_count, -1.0);
  }
}

void Multi_path_impl::set_segment_data(
    const std::shared_ptr<Attribute_stream_of_int32>& param_index,
    const std::shared_ptr<Attribute_stream_of_dbl>& params,
    const std::shared_ptr<Attribute_stream_of_int_8>& flags, int write_point)
{
  // The streams come from a record reader: check them before get_segment
  // trusts every index in them.
  if (!param_index || !params || !flags)
    throw_Corrupted_geometry_exception("segment streams missing");
  if (param_index->size() < m_point_count || flags->size() < m_point_count)
    throw_Corrupted_geometry_exception(message_text("segment streams of ", flags->size(), " and ",
                                                    param_index->size(), " entries for ",
                                                    m_point_count, " vertices")
                                           .c_str());
  if (write_point < 0 || write_point > params->size())
    throw_Corrupted_geometry_exception(message_text("parameter write point ", write_point,
                                                    " outside ", params->size(), " parameters")
                                           .c_str());
  for (int v = 0; v < m_point_count; ++v) {
    int kind = flags->read(v) & 7;
    if (kind == enum_line_seg)
      continue;
    if (kind != enum_bezier_seg && kind != enum_arc_seg)
      throw_Corrupted_geometry_exception(
          message_text("segment type ", kind, " at vertex ", v).c_str());
    long long index = param_index->read(v);
    int size = Curve_segment_helper::size_in_buffer(kind);
    if (index < 0 || index + size > params->size())
      throw_Corrupted_geometry_exception(message_text("curve parameters at ", index, " of vertex ",
                                                      v, " outside ", params->size(), " parameters")
                                             .c_str());
  }
  // The last vertex of an open path starts no segment: a curve there has no
  // end.
  for (int p = 0, c = m_point_count > 0 ? get_path_count() : 0; p < c; ++p) {
    const int end = m_paths->read(p + 1);
    if ((m_path_flags->read(p) & enum_closed) == 0 && end > m_paths->read(p) &&
        (flags->read(end - 1) & 7) != enum_line_seg)
      throw_Corrupted_geometry_exception(
          message_text("curve at vertex ", end - 1, " ends open path ", p).c_str());
  }
  Rare_parts& r = rare_w_();
  r.segment_param_index = param_index;
  r.segment_params = params;
  r.segment_flags = flags;
  r.curve_param_write_point = write_point;
  if (rare_().segment_flags->size() < m_reserved_point_count) {
    rare_().segment_flags->resize(m_reserved_point_count, static_cast<double>(enum_line_seg));
    rare_().segment_param_index->resize(m_reserved_point_count, -1.0);
  }
}

void Multi_path_impl::add_segments_from_path(const Multi_path_impl& src_in, int src_path,
                                             int first_segment, int segment_count,
                                             bool b_start_new_path)
{
  if (&src_in == this) {
    // Copying from itself would read vertices while they are being written.
    Multi_path_impl copy(m_b_polygon, m_description);
    copy_to_unsafe(copy);
    add_segments_from_path(copy, src_path, first_segment, segment_count, b_start_new_path);
    return;
  }
  const Multi_path_impl& src = src_in;
  if (!b_start_new_path && get_path_count() == 0)
    b_start_new_path = true;
  if (src_path < 0)
    src_path = src.get_path_count() - 1;
  if (src_path < 0 || src_path >= src.get_path_count() || first_segment < 0 || segment_count < 0 ||
      static_cast<long long>(first_segment) + segment_count > src.get_segment_count(src_path))
    throw_out_of_range_exception(message_text("segments ", first_segment, " to ",
                                              static_cast<long long>(first_segment) + segment_count,
                                              " of source path ", src_path, " (",
                                              src.get_path_count(), " paths) out of range")
                                     .c_str());
  if (segment_count == 0)
    return;
  const int src_start = src.m_paths->read(src_path);
  const bool closing = src.is_closed_path(src_path) &&
                       first_segment + segment_count == src.get_segment_count(src_path);
  // A whole closed path stays closed, its closing segment implicit. Any
  // other run that ends with the closing segment ends at the source path's
  // first vertex, copied as the run's last vertex; as a new path it is
  // closed only in a polygon, where every path is.
  const bool whole_ring = b_start_new_path && closing && first_segment == 0;
  const int s = src_start + first_segment + (b_start_new_path ? 0 : 1);
  int contiguous = segment_count + (b_start_new_path ? 1 : 0) - (closing ? 1 : 0);
  const bool add_path_start = closing && !whole_ring;
  const int k = contiguous + (add_path_start ? 1 : 0);
  // Continuing an empty path, the run's first segment has no start vertex
  // here (the path takes the vertices after it), so it brings no curve.
  const int first_copied = !b_start_new_path && get_path_size(get_path_count() - 1) == 0 ? 1 : 0;
  m_b_path_started = false;
  merge_vertex_description(src.get_description());
  if (k == 0)
    return;
  if (!b_start_new_path)
    drop_closing_curve_of_last_path_();
  const int n = m_point_count;
  resize_and_verify_(n + k);
  if (b_start_new_path) {
    int flag = src.m_path_flags->read(src_path) & ~enum_OGC_start_polygon & ~enum_closed;
    append_path_entry_(whole_ring ? flag | enum_closed : flag);
  }
  m_paths->write(m_paths->size() - 1, n + k);
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics sem = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(sem);
    int src_a = src.m_description->get_attribute_index(sem);
    if (src_a >= 0 && src.stream_(src_a) != nullptr) {
      if (contiguous > 0)
        stream_(a)->write_range(n * c, contiguous * c, *src.stream_(src_a), s * c, true, 1);
      if (add_path_start)
        stream_(a)->write_range((n + contiguous) * c, c, *src.stream_(src_a), src_start * c, true,
                                1);
    } else {
      double v = Vertex_description::get_default_value(sem);
      for (int i = n * c; i < (n + k) * c; ++i)
        stream_(a)->write_as_dbl(i, v);
    }
  }
  if (rare_().segment_param_index)
    init_segment_data_(0);
  if (src.m_curve_count > 0) {
    // The run's curves keep their types and parameters; each now starts at
    // the vertex of this object where its segment begins.
    const int first_vertex = src_start + first_segment;
    const int here = b_start_new_path ? n : n - 1;
    int needed = 0;
    for (int j = first_copied; j < segment_count; ++j)
      needed += Curve_segment_helper::size_in_buffer(src.get_segment_flags(first_vertex + j));
    if (needed > 0) {
      init_segment_data_(needed);
      int copied = 0;
      for (int j = first_copied; j < segment_count; ++j) {
        const int v = first_vertex + j;
        if (Curve_segment_helper::size_in_buffer(src.get_segment_flags(v)) == 0)
          continue;
        copy_curve_(src, v, here + j, false);
        ++copied;
      }
      update_curve_counter_(m_curve_count + copied);
    }
  }
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::apply_transformation(const Transformation_2D& t)
{
  apply_transformation(t, -1);
}

void Multi_path_impl::apply_transformation(const Transformation_2D& t, int path)
{
  if (path != -1)
    check_path_(path);
  if (m_point_count == 0)
    return;
  // The identity sends no modification notice: caches and accelerators stay.
  if (t.xx == 1.0 && t.yy == 1.0 && t.xy == 0.0 && t.xd == 0.0 && t.yx == 0.0 && t.yd == 0.0)
    return;
  const int first = path == -1 ? 0 : m_paths->read(path);
  const int end = path == -1 ? m_point_count : m_paths->read(path + 1);
  const bool curves = path == -1 ? has_non_linear_segments() : has_non_linear_segments(path);
  if (!curves) {
    // The stream counts doubles, two per vertex.
    position_stream_()->apply_transformation(t, 2 * first, end - first);
    notify_modified(dirty_coordinates);
    return;
  }
  // Each curve transforms its own parameters (a Bezier's control points, an
  // arc's axes and angles); its start is the transformed vertex. Lines move
  // their start vertex directly. The segments are built before any vertex
  // moves, since a curve reads its end from the next vertex.
  Segment_buffer buffer;
  std::vector<Point_2D> moved(static_cast<std::size_t>(end - first));
  for (int v = first; v < end; ++v) {
    if (!is_curve_at_(v)) {
      moved[v - first] = t.transform(get_xy(v));
      continue;
    }
    Segment* seg = get_segment(v, buffer, true);
    seg->apply_transformation(t);
    Curve_segment_helper::write_in_buffer(*rare_().segment_params,
                                          rare_().segment_param_index->read(v), *seg);
    moved[v - first] = seg->get_start_xy();
  }
  for (int v = first; v < end; ++v)
    position_stream_()->write(2 * v, moved[v - first]);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::apply_transformation(const Transformation_3D& t)
{
  if (m_point_count == 0)
    return;
  add_attribute(Vertex_description::enum_z);
  if (m_curve_count > 0)
    throw_invalid_call_exception("3D transformation of curve segments");
  Attribute_stream_base* z =
      stream_(m_description->get_attribute_index(Vertex_description::enum_z));
  Attribute_stream_of_dbl* xy = position_stream_();
  for (int i = 0; i < m_point_count; ++i) {
    Point_2D p = xy->read_point_2D(2 * i);
    Point_3D q = t.transform(Point_3D(p.x, p.y, z->read_as_dbl(i)));
    xy->write(2 * i, Point_2D(q.x, q.y));
    z->write_as_dbl(i, q.z);
  }
  notify_modified(dirty_coordinates);
}

int Multi_path_impl::query_point_along_path(int path, double distance, Point& out) const
{
  out.set_empty();
  if (m_point_count == 0)
    return -1;
  if (path < 0 || path >= get_path_count())
    throw_invalid_argument_exception("query_point_along_path");
  const int s = m_paths->read(path);
  const int e = m_paths->read(path + 1);
  // NaN compares false with every sum and would fall through to the end of
  // the path as if it were longer than the path.
  if (e - s == 0 || std::isnan(distance))
    return -1;
  if (e - s == 1) {
    get_point_by_val(s, out);
    return s;
  }
  if (distance < 0.0)
    return -1;
  auto iter = query_segment_iterator_at_vertex(s);
  Kahan_summator sum;
  while (iter->has_next_segment()) {
    Segment* seg = iter->next_segment();
    double before = sum.get_result();
    double len = seg->calculate_length_2D();
    sum.add(len);
    if (distance <= sum.get_result()) {
      double d = distance - before;
      if (d > len)
        d = len;
      out.assign_vertex_description(m_description);
      seg->query_coord(len > 0.0 ? seg->length_to_t(d) : 0.0, out);
      return iter->get_start_point_index();
    }
  }
  if ((m_path_flags->read(path) & enum_closed) != 0) {
    get_point_by_val(s, out);
    return e - 1;
  }
  get_point_by_val(e - 1, out);
  return e - 2;
}

} // namespace Geometry
} // namespace Wexo_ostrel
