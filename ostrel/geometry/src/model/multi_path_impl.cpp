// Multi_path_impl: the path structure, path building and the cached measures
// (length, ring areas) of every polyline and polygon.
#include "model/multi_path_impl.h"
#include "model/rasterized_geometry_2d.h"

#include "curves/curve_segment_helper.h"
#include "geometry/segment_buffer.h"

#include "geometry/geometry_exception.h"
#include "model/geometry_accelerators.h"
#include "model/internal_utils.h"
#include "numerics/kahan_summator.h"
#include "model/multi_path_segment_iterator_impl.h"

// get_boundary: the model's one edge into the operators.
#include "geometry/operators/boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

std::recursive_mutex Multi_path_impl::st_OGC_cri_sec;
std::atomic<int> Multi_path_impl::st_total_curve_count{0};
const Multi_path_impl::Rare_parts Multi_path_impl::st_no_rare_parts;

Multi_path_impl::Multi_path_impl(bool b_polygon, const Vertex_description* d)
    : Multi_vertex_geometry_impl(d), m_b_polygon(b_polygon)
{
}

Multi_path_impl::~Multi_path_impl()
{
  if (m_curve_count > 0)
    st_total_curve_count.fetch_sub(m_curve_count);
}

Multi_path_impl::Exterior_rings* Multi_path_impl::Exterior_rings::make(int count)
{
  static_assert(alignof(Exterior_rings) >= alignof(std::atomic<unsigned char>),
                "the flags follow the header");
  void* bytes = ::operator new(sizeof(Exterior_rings) + static_cast<std::size_t>(count));
  Exterior_rings* rings = new (bytes) Exterior_rings(count);
  std::atomic<unsigned char>* flags = rings->flags_();
  for (int p = 0; p < count; ++p)
    new (flags + p) std::atomic<unsigned char>(0);
  return rings;
}

void Multi_path_impl::Exterior_rings::Free::operator()(Exterior_rings* rings) const noexcept
{
  // The flags and the header are trivially destructible.
  ::operator delete(static_cast<void*>(rings));
}

std::unique_ptr<Geometry> Multi_path_impl::create_instance() const
{
  return std::unique_ptr<Geometry>(new Multi_path_impl(m_b_polygon, m_description));
}

std::unique_ptr<Geometry> Multi_path_impl::clone() const
{
  throw_internal_error_exception("the storage of a multipath is cloned through its Multi_path");
}

void Multi_path_impl::swap(Geometry&)
{
  throw_internal_error_exception("the storage of a multipath is swapped through its Multi_path");
}

std::unique_ptr<Geometry> Multi_path_impl::get_boundary() const
{
  return Boundary::calculate(*this, nullptr);
}

// Path structure.

void Multi_path_impl::check_path_(int path) const
{
  if (path < 0 || path >= get_path_count())
    throw_index_out_of_range("path index", path, get_path_count());
}

int Multi_path_impl::get_path_start(int path) const
{
  check_path_(path);
  return m_paths->read(path);
}

int Multi_path_impl::get_path_end(int path) const
{
  check_path_(path);
  return m_paths->read(path + 1);
}

bool Multi_path_impl::is_closed_path(int path) const
{
  check_path_(path);
  return (m_path_flags->read(path) & enum_closed) != 0;
}

bool Multi_path_impl::is_closed_path_in_xy_plane(int path) const
{
  if (is_closed_path(path))
    return true;
  int s = m_paths->read(path);
  int e = m_paths->read(path + 1);
  if (e - s < 1)
    return false;
  return get_xy(s) == get_xy(e - 1);
}

int Multi_path_impl::get_segment_count() const
{
  if (m_b_polygon)
    return m_point_count;
  int closed = 0;
  for (int p = 0, c = get_path_count(); p < c; ++p)
    if ((m_path_flags->read(p) & enum_closed) != 0)
      ++closed;
  return m_point_count - get_path_count() + closed;
}

int Multi_path_impl::get_segment_count(int path) const
{
  int size = get_path_size(path);
  if (!is_closed_path(path) && size > 0)
    --size;
  return size;
}

int Multi_path_impl::get_path_index_from_point_index(int vertex) const
{
  return get_path_index_from_point_index(vertex, -1);
}

int Multi_path_impl::get_path_index_from_point_index(int vertex, int hint) const
{
  const int c = get_path_count();
  if (hint < 0)
    hint = m_last_path_index.load(std::memory_order_relaxed);
  auto found = [this](int p) {
    m_last_path_index.store(p, std::memory_order_relaxed);
    return p;
  };
  const Attribute_stream_of_int32* paths = m_paths.get();
  if (hint >= 0 && hint < c) {
    if (paths->read(hint) <= vertex && vertex < paths->read(hint + 1))
      return found(hint);
    int h = vertex >= paths->read(hint) ? hint + 1 : hint - 1;
    if (h >= 0 && h < c && paths->read(h) <= vertex && vertex < paths->read(h + 1))
      return found(h);
  }
  if (c <= 4) {
    for (int i = 0; i < c; ++i)
      if (vertex < paths->read(i + 1))
        return found(i);
    throw_Corrupted_geometry_exception(
        message_text("vertex ", vertex, " lies in none of the ", c, " paths").c_str());
  }
  int lo = 0, hi = c - 1;
  while (lo < hi) {
    int mid = lo + ((hi - lo) >> 1);
    if (vertex < paths->read(mid)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
      if (vertex < paths->read(lo))
        return found(mid);
    }
  }
  return found(lo);
}

// Stream bookkeeping.

void Multi_path_impl::notify_modified_all_impl_()
{
  m_point_count = (m_paths && m_paths->size() > 0) ? m_paths->read(m_paths->size() - 1) : 0;
}

void Multi_path_impl::verify_streams_after_size_change_extra_impl_()
{
  ensure_path_streams_();
  if (rare_().segment_flags) {
    rare_().segment_flags->resize(m_reserved_point_count, static_cast<double>(enum_line_seg));
    rare_().segment_param_index->resize(m_reserved_point_count, -1.0);
  }
}

void Multi_path_impl::ensure_path_streams_()
{
  if (!m_paths) {
    drop_path_end_slot_();
    m_paths = Attribute_stream_base::create_index_stream(1, 0);
    m_path_flags = Attribute_stream_base::create_byte_stream(1, 0);
  }
}

void Multi_path_impl::resize_and_verify_(int n)
{
  resize_impl_(n);
  if (has_dirty_flag_protected_(dirty_verified_streams))
    verify_all_streams_after_size_change_impl_();
  ensure_path_streams_();
}

void Multi_path_impl::write_default_attributes_(int first_vertex, int count)
{
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    double v = Vertex_description::get_default_value(s);
    Attribute_stream_base* st = stream_(a);
    for (int i = first_vertex * c, e = (first_vertex + count) * c; i < e; ++i)
      st->write_as_dbl(i, v);
  }
}

void Multi_path_impl::insert_defaults_(int attribute, int vertex, int count, int valid_vertices)
{
  Semantics s = m_description->get_semantics(attribute);
  int c = Vertex_description::get_component_count(s);
  stream_(attribute)->insert_range(vertex * c, Vertex_description::get_default_value(s), count * c,
                                   valid_vertices * c);
}

// Building paths.

void Multi_path_impl::init_path_start_point_()
{
  touch_();
  if (m_move_to_point)
    m_move_to_point->assign_vertex_description(m_description);
  else
    m_move_to_point.reset(new Point(m_description));
}

void Multi_path_impl::start_path(double x, double y)
{
  init_path_start_point_();
  m_move_to_point->set_xy(x, y);
  m_b_path_started = true;
}

void Multi_path_impl::start_path(const Point_3D& p)
{
  init_path_start_point_();
  m_move_to_point->set_xyz(p);
  assign_vertex_description(m_move_to_point->get_description());
  m_b_path_started = true;
}

void Multi_path_impl::start_path(const Point& p)
{
  if (p.is_empty())
    throw_invalid_argument_exception("starting a path at an empty point");
  // The new path takes the point's attributes; the object keeps its own
  // (merging, so that existing vertices lose no data).
  merge_vertex_description(p.get_description());
  init_path_start_point_();
  m_move_to_point->set_default_attribute_values();
  m_move_to_point->set_xy(p.get_xy());
  const Vertex_description* pd = p.get_description();
  for (int a = 1; a < pd->get_attribute_count(); ++a) {
    Semantics s = pd->get_semantics(a);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      m_move_to_point->set_attribute(s, j, p.get_attribute_as_dbl(s, j));
  }
  m_b_path_started = true;
}

void Multi_path_impl::append_path_entry_(int flag)
{
  drop_path_end_slot_();
  // The kept count follows the path ends at once, so that a failure to grow
  // the flags after them leaves the count the ends give.
  if (!m_paths) {
    m_paths = Attribute_stream_base::create_index_stream(2, 0);
    set_path_count_(kept_path_count_() + 1);
    m_path_flags = Attribute_stream_base::create_byte_stream(2, 0);
  } else {
    m_paths->add(m_paths->read(m_paths->size() - 1));
    set_path_count_(kept_path_count_() + 1);
    m_path_flags->add(0);
  }
  int f = flag | (m_b_polygon ? enum_closed : 0);
  m_path_flags->write(m_path_flags->size() - 2, static_cast<signed char>(f));
}

void Multi_path_impl::before_new_segment_(int n)
{
  if (m_point_count == 0 && !m_b_path_started)
    start_path(0.0, 0.0); // a missed start_path
  // The start becomes a vertex below, after the counts have grown: a start
  // that cannot be one fails here, while the object is still as it was.
  if (m_b_path_started && m_move_to_point->is_empty())
    throw_invalid_argument_exception("setting a vertex from an empty point");
  const int first_new = m_point_count;
  bool started = m_b_path_started;
  if (started) {
    append_path_entry_(0);
    ++n;
  } else {
    ensure_path_streams_();
    drop_closing_curve_of_last_path_();
  }
  m_path_end_slot = m_paths->get_element_address(m_paths->size() - 1);
  *m_path_end_slot = m_point_count + n;
  resize_impl_(m_point_count + n);
  if (m_description->get_attribute_count() > 1)
    write_default_attributes_(first_new, n);
  if (started) {
    set_point_by_val(first_new, *m_move_to_point);
    m_move_to_point->set_default_attribute_values();
    m_b_path_started = false;
  }
}

void Multi_path_impl::drop_closing_curve_of_last_path_()
{
  if (m_curve_count == 0 || m_point_count == 0)
    return;
  const int last = get_path_count() - 1;
  if ((m_path_flags->read(last) & enum_closed) != 0 && m_paths->read(last) < m_point_count &&
      is_curve_at_(m_point_count - 1))
    drop_curve_at_(m_point_count - 1);
}

void Multi_path_impl::line_to_general_(double x, double y)
{
  // With attributes beside x and y the end is set as a point, which cannot
  // be empty; refused before the counts grow.
  if (m_description->get_attribute_count() != 1 && (std::isnan(x) || std::isnan(y)))
    throw_invalid_argument_exception("setting a vertex from an empty point");
  before_new_segment_(1);
  if (m_description->get_attribute_count() == 1) {
    set_xy(m_point_count - 1, x, y);
    set_append_cursor_();
    return;
  }
  init_path_start_point_();
  m_move_to_point->set_xy(x, y);
  set_point_by_val(m_point_count - 1, *m_move_to_point);
}

void Multi_path_impl::set_append_cursor_()
{
  const int i = m_point_count;
  if (m_b_path_started || i >= m_reserved_point_count || m_path_end_slot == nullptr ||
      m_description->get_attribute_count() != 1 || m_accelerators ||
      (get_flags_() & (dirty_coordinates | dirty_verified_streams)) != dirty_coordinates)
    return;
  Attribute_stream_of_dbl* xy = position_stream_();
  const int room =
      std::min(xy->block_array().contiguous_from(2 * i) / 2, m_reserved_point_count - i);
  if (room <= 0)
    return;
  double* slot = xy->get_element_address(2 * i);
  m_xy_append.store(slot, std::memory_order_relaxed);
  m_xy_append_end.store(slot + 2 * room, std::memory_order_relaxed);
}

void Multi_path_impl::line_to(const Point& p)
{
  if (p.is_empty())
    throw_invalid_argument_exception("a line to an empty point");
  merge_vertex_description(p.get_description());
  before_new_segment_(1);
  set_point_by_val(m_point_count - 1, p);
}

void Multi_path_impl::line_to(const Point_3D& p)
{
  if (std::isnan(p.x) || std::isnan(p.y))
    throw_invalid_argument_exception("setting a vertex from an empty point");
  before_new_segment_(1);
  init_path_start_point_();
  m_move_to_point->set_xyz(p);
  set_point_by_val(m_point_count - 1, *m_move_to_point);
  m_move_to_point->set_z(Vertex_description::get_default_value(Vertex_description::enum_z));
}

void Multi_path_impl::close_path_with_line()
{
  throw_if_empty();
  m_b_path_started = false;
  close_path_with_line(get_path_count() - 1);
}

void Multi_path_impl::close_path_with_line(int path)
{
  touch_();
  throw_if_empty();
  check_path_(path);
  m_path_flags->set_bits(path, static_cast<signed char>(enum_closed));
  notify_modified(dirty_path_flags);
}

void Multi_path_impl::close_all_paths()
{
  if (m_b_polygon || m_point_count == 0)
    return;
  m_b_path_started = false;
  bool changed = false;
  for (int p = 0, c = get_path_count(); p < c; ++p) {
    if ((m_path_flags->read(p) & enum_closed) == 0) {
      m_path_flags->set_bits(p, static_cast<signed char>(enum_closed));
      changed = true;
    }
  }
  if (changed)
    notify_modified(dirty_path_flags);
}

void Multi_path_impl::open_path(int path)
{
  touch_();
  if (m_b_polygon || !m_path_flags)
    throw_internal_error_exception("opening a path of a polygon, or of a geometry without paths");
  if (path < 0 || path >= get_path_count())
    throw_invalid_argument_exception(
        message_text("path index ", path, " out of range [0, ", get_path_count(), ")").c_str());
  // The closing segment goes: a curve it was has lost its end, and the last
  // vertex of an open path starts nothing.
  const int end = m_paths->read(path + 1);
  const bool curve_dropped = (m_path_flags->read(path) & enum_closed) != 0 &&
                             end > m_paths->read(path) && is_curve_at_(end - 1);
  if (curve_dropped)
    drop_curve_at_(end - 1);
  m_path_flags->clear_bits(path, static_cast<signed char>(enum_closed));
  notify_modified(curve_dropped ? dirty_path_flags | dirty_coordinates : dirty_path_flags);
}

bool Multi_path_impl::open_path_and_duplicate_start_vertex(int path)
{
  touch_();
  if (m_b_polygon)
    throw_internal_error_exception("opening a path of a polygon");
  if (path < 0 || path >= get_path_count())
    throw_invalid_argument_exception(
        message_text("path index ", path, " out of range [0, ", get_path_count(), ")").c_str());
  if (!is_closed_path(path))
    return false;
  if (!m_path_flags)
    throw_internal_error_exception("path flags missing for a closed path");
  const int s = get_path_start(path);
  const int e = get_path_end(path);
  const int n = m_point_count;
  if (e > s) {
    resize_and_verify_(n + 1);
    // The closing segment, curve or line, now ends at the copy of the first
    // vertex, which ends the open path.
    if (rare_().segment_param_index) {
      rare_().segment_flags->insert_range(e, static_cast<double>(enum_line_seg), 1, n);
      rare_().segment_param_index->insert_range(e, -1.0, 1, n);
    }
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      Attribute_stream_base* st = stream_(a);
      if (st == nullptr)
        continue;
      int c = Vertex_description::get_component_count(m_description->get_semantics(a));
      st->insert_range(e * c, *st, s * c, c, true, 1, n * c);
    }
    for (int f = path + 1, c = get_path_count(); f <= c; ++f)
      m_paths->write(f, m_paths->read(f) + 1);
  }
  m_path_flags->clear_bits(path, static_cast<signed char>(enum_closed));
  notify_modified(dirty_path_flags | dirty_coordinates);
  return true;
}

void Multi_path_impl::open_all_paths_and_duplicate_start_vertex()
{
  touch_();
  if (m_b_polygon || !m_path_flags)
    throw_internal_error_exception(
        "opening the paths of a polygon, or of a geometry without paths");
  const int c = get_path_count();
  int k = 0;
  for (int p = 0; p < c; ++p)
    if ((m_path_flags->read(p) & enum_closed) != 0 && get_path_size(p) > 0)
      ++k;
  if (k == 0) {
    for (int p = 0; p < c; ++p)
      m_path_flags->clear_bits(p, static_cast<signed char>(enum_closed));
    notify_modified(dirty_path_flags);
    return;
  }
  const int n = m_point_count;
  resize_and_verify_(n + k);
  // Move paths back to front: each closed path gains a copy of its first
  // vertex after its last, so later paths move up by the closed paths before.
  std::vector<int> before(static_cast<std::size_t>(c) + 1, 0);
  for (int p = 0; p < c; ++p)
    before[p + 1] =
        before[p] + (((m_path_flags->read(p) & enum_closed) != 0 && get_path_size(p) > 0) ? 1 : 0);
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Attribute_stream_base* st = stream_(a);
    if (st == nullptr)
      continue;
    int comp = Vertex_description::get_component_count(m_description->get_semantics(a));
    for (int p = c - 1; p >= 0; --p) {
      int s = m_paths->read(p);
      int e = m_paths->read(p + 1);
      if (before[p] > 0 && e > s)
        st->write_range((s + before[p]) * comp, (e - s) * comp, *st, s * comp, true, 1);
      if (before[p + 1] > before[p])
        st->write_range((e + before[p]) * comp, comp, *st, (s + before[p]) * comp, true, 1);
    }
  }
  if (rare_().segment_param_index) {
    // The segment entries move with their vertices: each closing segment
    // now ends at the duplicate, which ends its path and starts nothing.
    for (int p = c - 1; p >= 0; --p) {
      int s = m_paths->read(p);
      int e = m_paths->read(p + 1);
      if (before[p] > 0 && e > s) {
        rare_().segment_flags->write_range(s + before[p], e - s, *rare_().segment_flags, s, true,
                                           1);
        rare_().segment_param_index->write_range(s + before[p], e - s, *rare_().segment_param_index,
                                                 s, true, 1);
      }
      if (before[p + 1] > before[p]) {
        rare_().segment_flags->write(e + before[p], static_cast<signed char>(enum_line_seg));
        rare_().segment_param_index->write(e + before[p], -1);
      }
    }
  }
  for (int p = 0; p <= c; ++p)
    m_paths->write(p, m_paths->read(p) + before[p]);
  for (int p = 0; p < c; ++p)
    m_path_flags->clear_bits(p, static_cast<signed char>(enum_closed));
  notify_modified(dirty_path_flags | dirty_coordinates);
}

void Multi_path_impl::add_envelope(const Envelope_2D& e, bool b_reverse)
{
  bool was_empty = m_point_count == 0;
  start_path(e.xmin, e.ymin);
  if (!b_reverse) {
    line_to(e.xmin, e.ymax);
    line_to(e.xmax, e.ymax);
    line_to(e.xmax, e.ymin);
  } else {
    line_to(e.xmax, e.ymin);
    line_to(e.xmax, e.ymax);
    line_to(e.xmin, e.ymax);
  }
  close_path_with_line();
  m_b_path_started = false;
  if (was_empty && !b_reverse)
    set_dirty_flag_protected_(dirty_is_envelope, false);
}

void Multi_path_impl::add_envelope(const Envelope& e, bool b_reverse)
{
  if (e.is_empty())
    return;
  bool was_empty = m_point_count == 0;
  Rare_parts& r = rare_w_();
  if (!r.scratch_point)
    r.scratch_point.reset(new Point(m_description));
  else
    r.scratch_point->assign_vertex_description(m_description);
  static const int forward_order[4] = {0, 1, 2, 3};
  static const int reverse_order[4] = {3, 2, 1, 0};
  const int* order = b_reverse ? reverse_order : forward_order;
  e.query_corner_by_val(order[0], *rare_().scratch_point);
  start_path(*rare_().scratch_point);
  for (int k = 1; k < 4; ++k) {
    e.query_corner_by_val(order[k], *rare_().scratch_point);
    line_to(*rare_().scratch_point);
  }
  close_path_with_line();
  m_b_path_started = false;
  if (was_empty && !b_reverse)
    set_dirty_flag_protected_(dirty_is_envelope, false);
}

void Multi_path_impl::set_empty()
{
  update_curve_counter_(0);
  if (m_rare) {
    m_rare->curve_param_write_point = 0;
    m_rare->bezier_count = 0;
    m_rare->arc_count = 0;
  }
  m_b_path_started = false;
  drop_path_end_slot_();
  m_paths.reset();
  set_path_count_(0);
  m_path_flags.reset();
  m_path_block.reset();
  if (m_rare) {
    m_rare->segment_param_index.reset();
    m_rare->segment_flags.reset();
    m_rare->segment_params.reset();
  }
  set_empty_impl_();
}

void Multi_path_impl::reserve(int n)
{
  reserve_impl_(n);
  if (n >= 1)
    ensure_path_streams_();
  // The curves' streams keep the vertex streams' room, as after a growth:
  // a vertex appended into the reserved room reads its segment's flag.
  if (rare_().segment_flags && rare_().segment_flags->size() < m_reserved_point_count) {
    rare_().segment_flags->resize(m_reserved_point_count, static_cast<double>(enum_line_seg));
    rare_().segment_param_index->resize(m_reserved_point_count, -1.0);
  }
}

// Copying.

void Multi_path_impl::copy_to_impl_(Multi_vertex_geometry_impl& dst_base) const
{
  auto& dst = static_cast<Multi_path_impl&>(dst_base);
  dst.m_b_path_started = false;
  dst.update_curve_counter_(m_curve_count);
  dst.m_fill_rule = m_fill_rule;
  auto clone_of = [](const auto& s) {
    using T = typename std::decay_t<decltype(s)>::element_type;
    return s ? std::static_pointer_cast<T>(s->clone()) : std::shared_ptr<T>();
  };
  dst.drop_path_end_slot_();
  dst.m_paths = clone_of(m_paths);
  dst.set_path_count_(kept_path_count_());
  dst.m_path_flags = clone_of(m_path_flags);
  dst.m_path_block.reset();
  // The curves' parts go across when either side has them; the building
  // points stay the destination's own.
  if (m_rare || dst.m_rare) {
    const Rare_parts& from = rare_();
    Rare_parts& to = dst.rare_w_();
    to.curve_param_write_point = from.curve_param_write_point;
    to.bezier_count = from.bezier_count;
    to.arc_count = from.arc_count;
    to.segment_param_index = clone_of(from.segment_param_index);
    to.segment_flags = clone_of(from.segment_flags);
    to.segment_params = clone_of(from.segment_params);
  }
  // The copy finds its exterior rings anew: copy_to has passed on the
  // simplicity verdict alone, which marks them stale.
  dst.set_dirty_flag_protected_(dirty_ogc_flags, true);
  // Another reader of this geometry may be filling its cached figures, which
  // it does under the lock.
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  dst.m_cached_length_2D = m_cached_length_2D;
  // A destination whose ring areas are stale recomputes them, total and
  // all, before it reads either.
  if (dst.has_dirty_flag_protected_(dirty_ring_areas_2D) || !m_ring_facts)
    dst.m_ring_facts.reset();
  else
    dst.m_ring_facts.reset(new Ring_facts(*m_ring_facts));
}

// Curve counters.

void Multi_path_impl::update_curve_counter_(int count)
{
  int delta = count - m_curve_count;
  m_curve_count = count;
  m_part_word = count > 0 ? m_part_word | curves_mark : m_part_word & ~curves_mark;
  if (delta != 0)
    st_total_curve_count.fetch_add(delta);
}

void Multi_path_impl::inc_curve_type_(int flags, int delta)
{
  if ((flags & enum_bezier_seg) != 0)
    rare_w_().bezier_count += delta;
  else if ((flags & enum_arc_seg) != 0)
    rare_w_().arc_count += delta;
}

int Multi_path_impl::get_segment_flags(int vertex) const
{
  if (!rare_().segment_flags)
    return enum_line_seg;
  return rare_().segment_flags->read(vertex);
}

bool Multi_path_impl::has_non_linear_segments(int path) const
{
  return m_curve_count > 0 && get_number_of_curves(path) > 0;
}

int Multi_path_impl::get_number_of_curves(int path) const
{
  if (m_curve_count == 0 || !rare_().segment_flags)
    return 0;
  int n = 0;
  for (int v = get_path_start(path), e = get_path_end(path); v < e; ++v)
    if ((rare_().segment_flags->read(v) & enum_line_seg) == 0)
      ++n;
  return n;
}

// Measures. Curve segments add their own bulge to lengths, areas and
// envelopes; a segment of a path is a curve only where its flags say so.

bool Multi_path_impl::is_curve_at_(int vertex) const
{
  return m_curve_count > 0 && rare_().segment_flags &&
         (rare_().segment_flags->read(vertex) & enum_line_seg) == 0;
}

namespace {

// Compensated sum in four independent lanes: each lane's Kahan step waits
// only on its own previous step, so four terms are in flight at a time where
// one chain would wait on every addition. The lanes are summed compensated
// at the end.
class Lane_summator {
public:
  void add(int lane, double v) { m_lanes[lane].add(v); }
  double get_result() const
  {
    Kahan_summator total;
    for (const Kahan_summator& l : m_lanes)
      total.add(l.get_result());
    return total.get_result();
  }

private:
  Kahan_summator m_lanes[4];
};

} // namespace

// Sums term(a, b) over the path's lines from vertex s to e − 1 and, when
// closed, back to s, reading the positions run by run where they lie
// contiguously. Only for paths of lines.
template <class Term>
double Multi_path_impl::sum_over_lines_(int s, int e, bool closed, Term term) const
{
  Lane_summator sum;
  if (e - s < 2)
    return 0.0;
  Point_2D prev = get_xy(s);
  int lane = 0;
  for (int v = s + 1, k; v < e;) {
    const double* run = xy_run(v, e - v, k);
    for (int i = 0; i < k; ++i) {
      const Point_2D cur(run[2 * i], run[2 * i + 1]);
      sum.add(lane, term(prev, cur));
      lane = (lane + 1) & 3;
      prev = cur;
    }
    v += k;
  }
  if (closed)
    sum.add(lane, term(prev, get_xy(s)));
  return sum.get_result();
}

double Multi_path_impl::calculate_path_length_2D(int path) const
{
  check_path_(path);
  int s = m_paths->read(path);
  int e = m_paths->read(path + 1);
  const bool closed = e - s > 1 && (m_path_flags->read(path) & enum_closed) != 0;
  if (m_curve_count == 0)
    return sum_over_lines_(s, e, closed, [](const Point_2D& a, const Point_2D& b) {
      return Point_2D::distance(a, b);
    });
  Kahan_summator sum;
  Segment_buffer buffer;
  for (int v = s; v < e; ++v) {
    if (v + 1 == e && !closed)
      break;
    if (is_curve_at_(v))
      sum.add(get_segment(v, buffer, true)->calculate_length_2D());
    else
      sum.add(Point_2D::distance(get_xy(v), get_xy(v + 1 < e ? v + 1 : s)));
  }
  return sum.get_result();
}

double Multi_path_impl::calculate_length_2D() const
{
  if (!has_dirty_flag_protected_(dirty_length_2D))
    return m_cached_length_2D;
  Kahan_summator sum;
  for (int p = 0, c = get_path_count(); p < c; ++p)
    sum.add(calculate_path_length_2D(p));
  double length = sum.get_result();
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  // A reader that sees the bit clear reads the value without the lock, so a
  // late finisher must not write it again.
  if (has_dirty_flag_protected_(dirty_length_2D)) {
    m_cached_length_2D = length;
    set_dirty_flag_protected_(dirty_length_2D, false);
  }
  return length;
}

double Multi_path_impl::ring_area_(int path) const
{
  int s = m_paths->read(path);
  int e = m_paths->read(path + 1);
  if (e - s < 1)
    return 0.0;
  const double y0 = get_xy(s).y;
  if (m_curve_count == 0) {
    // (xe − xs)(ye − ys)/2 + (ys − y0)(xe − xs), in one product.
    return sum_over_lines_(s, e, true, [y0](const Point_2D& a, const Point_2D& b) {
      return (b.x - a.x) * ((a.y + b.y) * 0.5 - y0);
    });
  }
  Kahan_summator sum;
  std::unique_ptr<Segment_buffer> buffer;
  if (m_curve_count > 0)
    buffer.reset(new Segment_buffer());
  for (int v = s; v < e; ++v) {
    Point_2D a = get_xy(v);
    Point_2D b = get_xy(v + 1 < e ? v + 1 : s);
    // The segment's own term ∫(y − y_start)dx (for a line (xe − xs)(ye − ys)/2)
    // plus the strip below it, measured from the ring's first y to keep the
    // products small.
    double own = is_curve_at_(v) ? get_segment(v, *buffer, true)->calculate_area_2D_helper_()
                                 : (b.x - a.x) * (b.y - a.y) * 0.5;
    sum.add(own + (a.y - y0) * (b.x - a.x));
  }
  return sum.get_result();
}

std::unique_ptr<Multi_path_impl::Ring_facts> Multi_path_impl::compute_ring_areas_() const
{
  const int c = get_path_count();
  std::unique_ptr<Ring_facts> areas(new Ring_facts(c));
  Kahan_summator sum;
  for (int p = 0; p < c; ++p) {
    double a = ring_area_(p);
    areas->areas.write(p, a);
    sum.add(a);
  }
  areas->total = sum.get_result();
  return areas;
}

void Multi_path_impl::update_ring_areas_2D_protected_() const
{
  if (!has_dirty_flag_protected_(dirty_ring_areas_2D))
    return;
  // Computed without the lock and published whole, so that a reader holding
  // the lock sees either the old areas or the complete new ones.
  std::unique_ptr<Ring_facts> areas = compute_ring_areas_();
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  if (!has_dirty_flag_protected_(dirty_ring_areas_2D))
    return;
  install_ring_areas_(std::move(areas));
  set_dirty_flag_protected_(dirty_ring_areas_2D, false);
}

void Multi_path_impl::update_ring_areas_2D() const
{
  if (!has_dirty_flag_protected_(dirty_ring_areas_2D))
    return;
  install_ring_areas_(compute_ring_areas_());
  set_dirty_flag_protected_(dirty_ring_areas_2D, false);
}

void Multi_path_impl::install_ring_areas_(std::unique_ptr<Ring_facts> facts) const
{
  if (m_ring_facts)
    facts->exterior = std::move(m_ring_facts->exterior);
  m_ring_facts = std::move(facts);
}

void Multi_path_impl::store_exterior_rings_() const
{
  // The ring areas are current here (the callers update them first), and
  // only a change to the geometry replaces them.
  Ring_facts* facts;
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    facts = m_ring_facts.get();
  }
  const Attribute_stream_of_dbl& areas = facts->areas;
  auto& rings = facts->exterior;
  const int c = get_path_count();
  if ((rings ? rings->size() : 0) != c)
    rings.reset(c > 0 ? Exterior_rings::make(c) : nullptr);
  int count = 0;
  for (int p = 0; p < c; ++p) {
    // A straight ring's turn comes from the exact test the readers and
    // writers use, since the rounded area of a nearly flat ring may have
    // either sign. A ring with curves keeps its area's sign: its vertices
    // alone do not give its turn, and a ring of zero area bounds nothing.
    const bool exterior = m_curve_count > 0 && has_non_linear_segments(p)
                              ? areas.read(p) > 0.0
                              : Internal_utils::is_clockwise_ring(*this, p);
    rings->flag(p).store(exterior ? 1 : 0, std::memory_order_relaxed);
    count += exterior ? 1 : 0;
  }
  if (rings)
    rings->exterior_count.store(count, std::memory_order_relaxed);
}

void Multi_path_impl::update_OGC_flags_protected_() const
{
  if (!has_dirty_flag_protected_(dirty_ogc_flags))
    return;
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    if (!has_dirty_flag_protected_(dirty_ogc_flags))
      return;
  }
  update_ring_areas_2D_protected_();
  std::lock_guard<std::recursive_mutex> ogc_lock(st_OGC_cri_sec);
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    if (!has_dirty_flag_protected_(dirty_ogc_flags))
      return; // another thread finished first
  }
  store_exterior_rings_();
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  set_dirty_flag_protected_(dirty_ogc_flags, false);
}

void Multi_path_impl::update_OGC_flags_unsafe_() const
{
  if (!m_b_polygon || !has_dirty_flag_protected_(dirty_ogc_flags))
    return;
  update_ring_areas_2D();
  store_exterior_rings_();
  set_dirty_flag_protected_(dirty_ogc_flags, false);
}

bool Multi_path_impl::is_exterior_ring(int path) const
{
  if (!m_b_polygon)
    return false;
  check_path_(path);
  update_OGC_flags_protected_();
  return m_ring_facts->exterior->flag(path).load(std::memory_order_relaxed) != 0;
}

int Multi_path_impl::get_OGC_polygon_count() const
{
  if (!m_b_polygon || !m_paths)
    return 0;
  update_OGC_flags_protected_();
  const Exterior_rings* rings = m_ring_facts ? m_ring_facts->exterior.get() : nullptr;
  return rings ? rings->exterior_count.load(std::memory_order_relaxed) : 0;
}

double Multi_path_impl::calculate_area_2D() const
{
  if (!m_b_polygon)
    return 0.0;
  update_ring_areas_2D_protected_();
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  return m_ring_facts ? m_ring_facts->total : 0.0;
}

double Multi_path_impl::calculate_ring_area_2D(int path) const
{
  if (!m_b_polygon)
    return 0.0;
  check_path_(path);
  update_ring_areas_2D_protected_();
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  return m_ring_facts->areas.read(path);
}

void Multi_path_impl::query_path_envelope(int path, Envelope_2D& out) const
{
  if (path < 0 || path >= get_path_count())
    throw_invalid_argument_exception(
        message_text("path index ", path, " out of range [0, ", get_path_count(), ")").c_str());
  out.set_empty();
  if (m_point_count == 0)
    return;
  const int s = m_paths->read(path), e = m_paths->read(path + 1);
  // Run by run, each vertex merged as Envelope_2D::merge does it: the first
  // one, or any while the envelope is still empty, sets it.
  for (int v = s, k; v < e; v += k) {
    const double* run = xy_run(v, e - v, k);
    for (int i = 0; i < k; ++i) {
      const double x = run[2 * i], y = run[2 * i + 1];
      if (out.is_empty()) {
        out.xmin = out.xmax = x;
        out.ymin = out.ymax = y;
      } else {
        out.merge_ne(x, y);
      }
    }
  }
  if (m_curve_count == 0)
    return;
  Segment_buffer buffer;
  for (int v = s; v < e; ++v) {
    if (is_curve_at_(v)) {
      Envelope_2D bulge;
      get_segment(v, buffer, true)->query_envelope(bulge);
      out.merge(bulge);
    }
  }
}

int Multi_path_impl::get_highest_point_index(int path) const
{
  check_path_(path);
  const int s = m_paths->read(path), e = m_paths->read(path + 1);
  if (e == s)
    return -1;
  int best = s;
  Point_2D top = get_xy(s);
  for (int v = s + 1; v < e; ++v) {
    const Point_2D q = get_xy(v);
    if (q.y > top.y || (q.y == top.y && q.x > top.x)) {
      top = q;
      best = v;
    }
  }
  return best;
}

Envelope_2D Multi_path_impl::calculate_envelope_2D(bool exact) const
{
  Envelope_2D out;
  update_xy_impl_(exact, out);
  return out;
}

void Multi_path_impl::update_xy_impl_(bool exact, Envelope_2D& out) const
{
  Multi_vertex_geometry_impl::update_xy_impl_(exact, out);
  if (m_curve_count == 0)
    return;
  // Curves bulge out of the box of the vertices: the exact box merges each
  // curve's extent, the loose one its control points.
  Segment_buffer buffer;
  for (int v = 0; v < m_point_count; ++v) {
    if (!is_curve_at_(v))
      continue;
    Envelope_2D bulge;
    Segment* seg = get_segment(v, buffer, true);
    if (exact)
      seg->query_envelope(bulge);
    else
      seg->query_loose_envelope(bulge);
    out.merge(bulge);
  }
}

void Multi_path_impl::clear_dirty_intervals_flag_(bool exact) const
{
  if (!exact && m_curve_count > 0)
    set_dirty_flag_protected_(dirty_loose_intervals, false);
  else
    set_dirty_flag_protected_(dirty_exact_intervals | dirty_loose_intervals, false);
}

// Accelerators. Which geometries get them is decided by the accelerators'
// rules and the operators; these only build and store.

bool Multi_path_impl::build_rasterized_geometry_accelerator_(double tolerance,
                                                             Geometry_acceleration_degree degree)
{
  if (!Rasterized_geometry_2D::can_rasterize(*this))
    return false;
  const int size = Rasterized_geometry_2D::raster_size_from_acceleration_degree(degree);
  if (m_accelerators) {
    // A raster at least as fine and as tolerant as asked serves as it is.
    const Rasterized_geometry_2D* current = m_accelerators->get_rasterized_geometry();
    if (current != nullptr && current->get_tolerance_xy() >= tolerance &&
        current->get_requested_raster_size() >= size)
      return true;
  }
  auto raster = std::make_shared<Rasterized_geometry_2D>(*this, tolerance, size);
  accelerators_().set_rasterized_geometry_(std::move(raster));
  return true;
}

Geometry_accelerators& Multi_path_impl::accelerators_()
{
  drop_append_cursor_();
  if (!m_accelerators)
    m_accelerators = std::make_shared<Geometry_accelerators>();
  return *m_accelerators;
}

bool Multi_path_impl::build_quad_tree_accelerator_(Geometry_acceleration_degree)
{
  std::unique_ptr<Quad_tree_impl> tree(Internal_utils::build_quad_tree(*this));
  accelerators_().set_quad_tree_(std::move(tree));
  return true;
}

bool Multi_path_impl::build_quad_tree_for_paths_accelerator_(Geometry_acceleration_degree)
{
  std::unique_ptr<Quad_tree_impl> tree(Internal_utils::build_quad_tree_for_paths(*this));
  accelerators_().set_quad_tree_for_paths_(std::move(tree));
  return true;
}

// Equality and hash.

bool Multi_path_impl::equal_structure_(const Multi_path_impl& other) const
{
  if (other.get_geometry_type() != get_geometry_type())
    return false;
  const int c = get_path_count();
  if (c != other.get_path_count() || m_curve_count != other.m_curve_count ||
      rare_().bezier_count != other.rare_().bezier_count || m_fill_rule != other.m_fill_rule)
    return false;
  if (m_paths && other.m_paths && !m_paths->equals(*other.m_paths, 0, c + 1))
    return false;
  // A polygon's paths are all closed and its exterior flags are derived, so
  // only a polyline's path flags tell paths apart.
  if (!m_b_polygon) {
    std::lock_guard<std::recursive_mutex> lock(st_OGC_cri_sec);
    if (m_path_flags && other.m_path_flags && !m_path_flags->equals(*other.m_path_flags, 0, c))
      return false;
  }
  for (int v = 0; v < m_point_count; ++v)
    if (get_segment_flags(v) != other.get_segment_flags(v))
      return false;
  return true;
}

bool Multi_path_impl::equals_impl_(const Multi_vertex_geometry_impl& other_base) const
{
  const auto& other = static_cast<const Multi_path_impl&>(other_base);
  if (!equal_structure_(other))
    return false;
  if (m_curve_count == 0)
    return true;
  // Same segment types everywhere (checked above): compare each curve's
  // parameters, wherever each object keeps them.
  for (int v = 0; v < m_point_count; ++v) {
    int kind = get_segment_flags(v);
    int k = Curve_segment_helper::size_in_buffer(kind);
    if (k == 0)
      continue;
    int i = rare_().segment_param_index->read(v);
    int j = other.rare_().segment_param_index->read(v);
    for (int n = 0; n < k; ++n)
      if (!(rare_().segment_params->read(i + n) == other.rare_().segment_params->read(j + n)))
        return false;
  }
  return true;
}

bool Multi_path_impl::equals_impl_tol_(const Multi_vertex_geometry_impl& other_base,
                                       double tolerance) const
{
  const auto& other = static_cast<const Multi_path_impl&>(other_base);
  if (!equal_structure_(other))
    return false;
  if (m_curve_count == 0)
    return true;
  // Curves compare as shapes within the tolerance, walked in step.
  Segment_iterator_impl a(this);
  Segment_iterator_impl b(&other);
  while (a.next_path()) {
    if (!b.next_path())
      return false;
    for (;;) {
      const Segment* ca = a.next_curve();
      const Segment* cb = b.next_curve();
      if (ca == nullptr && cb == nullptr)
        break;
      if (ca == nullptr || cb == nullptr || !ca->equals(*cb, tolerance))
        return false;
    }
  }
  return true;
}

int Multi_path_impl::get_hash_code_impl_() const
{
  const std::uint32_t seed = 159846965u;
  if (m_point_count == 0 || !m_paths)
    return static_cast<int>(seed);
  auto combine = [](std::uint32_t a, std::uint32_t b) {
    return b + a * 64u + a / 4u - 1640531527u;
  };
  std::uint32_t h = static_cast<std::uint32_t>(
      m_paths->calculate_hash_impl(static_cast<int>(seed), 0, get_path_count() + 1));
  std::uint32_t curve_hash =
      combine(0xdeadbeefu, static_cast<std::uint32_t>(m_curve_count)) & 0x7FFFFFFFu;
  h = combine(h, curve_hash);
  return static_cast<int>(h);
}

int Multi_path_impl::estimate_memory_size() const
{
  long long size = Multi_vertex_geometry_impl::estimate_memory_size() + 104;
  if (m_move_to_point)
    size += m_move_to_point->estimate_memory_size();
  if (rare_().scratch_point)
    size += rare_().scratch_point->estimate_memory_size();
  for (const Attribute_stream_base* s :
       {static_cast<const Attribute_stream_base*>(m_paths.get()),
        static_cast<const Attribute_stream_base*>(m_path_flags.get()),
        static_cast<const Attribute_stream_base*>(rare_().segment_flags.get()),
        static_cast<const Attribute_stream_base*>(rare_().segment_param_index.get()),
        static_cast<const Attribute_stream_base*>(rare_().segment_params.get())})
    if (s != nullptr)
      size += s->estimate_memory_size();
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    if (m_ring_facts)
      size += m_ring_facts->areas.estimate_memory_size();
  }
  return size > 2147483647LL ? 2147483647 : static_cast<int>(size);
}

} // namespace Geometry
} // namespace Wexo_ostrel
