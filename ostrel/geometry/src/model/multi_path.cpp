// Multi_path, Polyline and Polygon facades: thin forwarding to the shared
// storage, so that the public classes stay small and their storage can change
// behind them.
#include "geometry/multi_path.h"

#include "geometry/geometry_exception.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment_buffer.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Gives the public multipath, polyline and polygon classes their behaviour by passing calls to a
// storage object held in m_impl, with a few range and type checks made before the call. The
// storage lives either on the heap or in one memory block with its shape, and the deleter tells
// the two apart. Moving hands the storage over and leaves the source without one, after which it
// can be destroyed or assigned to but not queried. Segment iterators wrap a storage iterator in
// the same way and cache a pointer to its walk state.
Multi_path::Multi_path(bool polygon) : m_impl(new Multi_path_impl(polygon)) {}

Multi_path::Multi_path(const Vertex_description* d, bool polygon)
    : m_impl(new Multi_path_impl(polygon, d))
{
}

// The storage is constructed in memory that belongs to a block, yet m_impl owns it like any other.
// Impl_release tells the cases apart by home_block_, so the block constructors of Polyline and
// Polygon bind the block right after this one has run.
Multi_path::Multi_path(bool polygon, void* room) : m_impl(::new (room) Multi_path_impl(polygon)) {}

void Multi_path::Impl_release::operator()(Multi_path_impl* impl) const noexcept
{
  // The block is read first, because the storage's members may no longer be touched once its
  // destructor has run. It is the storage that knows its block, not the shape, so this still works
  // after a move or swap has put the storage in another shape.
  Home_block* const home = impl->home_block_();
  if (home == nullptr) {
    // Without a block the storage came from a plain new, which this delete matches.
    delete impl;
    return;
  }
  // The block's memory may go with the storage's keeper: only once the
  // storage in it is destroyed, its streams after it.
  impl->~Multi_path_impl();
  home->release_storage();
}

// New storage of the same kind is made first, because copy_to fills existing storage and does not
// create any. The source must still have its own: one that was moved from cannot be copied.
Multi_path::Multi_path(const Multi_path& other)
    : Multi_vertex_geometry(other), m_impl(new Multi_path_impl(other.m_impl->is_polygon()))
{
  other.copy_to(*this);
}

// Nothing is allocated and no vertex is copied. The source keeps a null m_impl, and most members
// here use m_impl without testing it.
Multi_path::Multi_path(Multi_path&& other) noexcept : m_impl(std::move(other.m_impl)) {}

// When let_go_as_made_ returns true, release() empties m_impl so that Impl_release does not run on
// it a second time. Otherwise the member's own destruction runs the deleter as usual.
Multi_path::~Multi_path()
{
  // Storage still as its maker left it in this line's block has nothing to
  // free: the block goes at once (Multi_path_impl::let_go_as_made_). A
  // route's maneuvers free a joined line each, nearly all never changed.
  if (m_impl != nullptr && m_impl->let_go_as_made_(this))
    (void)m_impl.release();
}

void Multi_path::move_assign_(Multi_path&& other) noexcept
{
  // Self-assignment must change nothing, so it leaves before touch_ is reached.
  if (&other == this)
    return;
  // The storage held until now is freed here through Impl_release, so pointers obtained earlier
  // from get_impl_ become invalid.
  m_impl = std::move(other.m_impl);
  // The source may itself have been moved from, in which case there is nothing to touch.
  if (m_impl)
    m_impl->touch_();
}

void Multi_path::copy_assign_(const Multi_path& other)
{
  if (&other == this)
    return;
  // A target that was moved from has no storage, and copy_to refuses such a target. It gets fresh
  // storage of the source's kind first; a target that still has storage keeps the same object and
  // is overwritten.
  if (!m_impl)
    m_impl.reset(new Multi_path_impl(other.m_impl->is_polygon()));
  other.copy_to(*this);
}

const Vertex_description* Multi_path::get_description() const
{
  return m_impl->get_description();
}
void Multi_path::assign_vertex_description(const Vertex_description* d)
{
  m_impl->assign_vertex_description(d);
}
void Multi_path::merge_vertex_description(const Vertex_description* d)
{
  m_impl->merge_vertex_description(d);
}
bool Multi_path::has_attribute(Semantics s) const
{
  return m_impl->has_attribute(s);
}
void Multi_path::add_attribute(Semantics s)
{
  m_impl->add_attribute(s);
}
void Multi_path::drop_attribute(Semantics s)
{
  m_impl->drop_attribute(s);
}
void Multi_path::drop_all_attributes()
{
  m_impl->drop_all_attributes();
}
Envelope_1D Multi_path::query_interval(Semantics s, int ordinate) const
{
  return m_impl->query_interval(s, ordinate);
}
void Multi_path::query_envelope(Envelope& out) const
{
  m_impl->query_envelope(out);
}
void Multi_path::query_envelope(Envelope_2D& out) const
{
  m_impl->query_envelope(out);
}
void Multi_path::query_envelope(Envelope_3D& out) const
{
  m_impl->query_envelope(out);
}
void Multi_path::query_xy_envelope(Envelope_2D& out) const
{
  // When clean_xy_box returns true it has already filled the box; the full envelope query runs
  // only when it returns false.
  if (!m_impl->clean_xy_box(out))
    m_impl->query_envelope(out);
}
void Multi_path::query_loose_envelope(Envelope_2D& out) const
{
  m_impl->query_loose_envelope(out);
}
void Multi_path::query_loose_envelope(Envelope_3D& out) const
{
  m_impl->query_loose_envelope(out);
}
bool Multi_path::is_empty() const
{
  // Emptiness is judged by the vertices, not by the number of paths.
  return m_impl->get_point_count() == 0;
}
void Multi_path::set_empty()
{
  m_impl->set_empty();
}
void Multi_path::apply_transformation(const Transformation_2D& t)
{
  m_impl->apply_transformation(t);
}
void Multi_path::apply_transformation(const Transformation_3D& t)
{
  m_impl->apply_transformation(t);
}
double Multi_path::calculate_area_2D() const
{
  return m_impl->calculate_area_2D();
}
double Multi_path::calculate_length_2D() const
{
  return m_impl->calculate_length_2D();
}
std::unique_ptr<Geometry> Multi_path::get_boundary() const
{
  return m_impl->get_boundary();
}
int Multi_path::get_state_flag() const
{
  return m_impl->get_state_flag();
}
void Multi_path::modify_state_flag()
{
  m_impl->modify_state_flag();
}
int Multi_path::get_hash_code() const
{
  return m_impl->get_hash_code();
}
// The pointer is borrowed: m_impl stays the owner. It is null after a move from this object, which
// copy_to uses to recognise a target it cannot fill.
Geometry* Multi_path::get_impl_()
{
  return m_impl.get();
}
const Geometry* Multi_path::get_impl_() const
{
  return m_impl.get();
}
void Multi_path::prefetch_storage(int level) const noexcept
{
  // Unlike the queries, this tolerates an object without storage and then does nothing.
  if (m_impl)
    m_impl->prefetch_storage(level);
}

void Multi_path::copy_to(Geometry& dst) const
{
  // The target must be a multipath that still has storage. The test accepts polygon and polyline
  // alike and leaves the rest to the storage's own copy_to.
  if (!is_multi_path(dst.get_geometry_type()) || dst.get_impl_() == nullptr)
    throw_invalid_argument_exception(
        message_text("copying a multipath into geometry type ", dst.get_geometry_type()).c_str());
  m_impl->copy_to(*dst.get_impl_());
}

std::unique_ptr<Geometry> Multi_path::clone() const
{
  // create_instance is answered by the concrete class, so a polygon clones to a polygon. It makes
  // an empty shape with the same vertex description, which copy_to then fills; the unique_ptr
  // frees it should the copy throw.
  std::unique_ptr<Geometry> g = create_instance();
  copy_to(*g);
  return g;
}

void Multi_path::swap(Geometry& other)
{
  // The second condition turns away an object that is its own storage. It reports a multipath type
  // too, but it is not a Multi_path, and the cast below would be invalid for it.
  if (!is_multi_path(other.get_geometry_type()) || other.get_impl_() == &other)
    throw_invalid_argument_exception(
        message_text("swapping a multipath with geometry type ", other.get_geometry_type())
            .c_str());
  // The owners trade pointers, so the cost does not depend on the vertex count. A storage pointer
  // taken earlier stays valid but now belongs to the other geometry.
  std::swap(m_impl, static_cast<Multi_path&>(other).m_impl);
}

int Multi_path::get_point_count() const
{
  return m_impl->get_point_count();
}
void Multi_path::get_point_by_val(int i, Point& out) const
{
  m_impl->get_point_by_val(i, out);
}
void Multi_path::set_point_by_val(int i, const Point& p)
{
  m_impl->set_point_by_val(i, p);
}

Point_2D Multi_path::get_xy(int i) const
{
  // The index is checked before the storage is read: with 4 vertices, 3 passes, while 4 and -1
  // throw.
  if (i < 0 || i >= m_impl->get_point_count())
    throw_index_out_of_range("vertex index", i, m_impl->get_point_count());
  return m_impl->get_xy(i);
}

void Multi_path::set_xy(int i, const Point_2D& p)
{
  m_impl->set_xy(i, p);
}
void Multi_path::set_xy(int i, double x, double y)
{
  m_impl->set_xy(i, x, y);
}
Point_3D Multi_path::get_xyz(int i) const
{
  return m_impl->get_xyz(i);
}
void Multi_path::set_xyz(int i, const Point_3D& p)
{
  m_impl->set_xyz(i, p);
}
int Multi_path::query_coordinates(Point_2D* dst, int n, int start, int end) const
{
  return m_impl->query_coordinates(dst, n, start, end);
}
int Multi_path::query_coordinates(Point_3D* dst, int n, int start, int end) const
{
  return m_impl->query_coordinates(dst, n, start, end);
}
bool Multi_path::append_plain_path(int start, std::vector<Point_2D>& out) const
{
  const Multi_path_impl& impl = *m_impl;
  const int count = impl.get_point_count();
  // A start equal to the count is allowed and appends nothing. Both this check and the next come
  // before the list is touched, so an exception or a false result leaves it as it was.
  if (start < 0 || start > count)
    throw_invalid_argument_exception(
        message_text("path start ", start, " out of range [0, ", count, "]").c_str());
  if (!impl.is_plain_path())
    return false;
  // Grown by doubling, as appending one at a time would: a list that
  // gathers many lines' vertices in turn must not be moved at each.
  const std::size_t needed = out.size() + static_cast<std::size_t>(count - start);
  // With 90 points in a list of capacity 100 and 20 to add, 110 are needed and 200 are reserved.
  // Where the need is above twice the capacity, exactly the need is reserved. The appends below
  // then never reallocate.
  if (needed > out.capacity())
    out.reserve(std::max(needed, 2 * out.capacity()));
  // Runs of a few vertices (a record's shape): copied by hand, where a
  // call of the library copy cost more than the copy.
  for (int i = start, n = 0; i < count; i += n) {
    // xy_run returns a pointer to x and y in turn and sets n to the number of vertices readable
    // from it, at most what is left. The outer loop moves on by that n: 10 vertices might come as
    // a run of 6 and then one of 4. Vertex k of a run has its x at 2k and its y at 2k + 1.
    const double* run = impl.xy_run(i, count - i, n);
    for (int k = 0; k < n; ++k)
      out.emplace_back(run[2 * k], run[2 * k + 1]);
  }
  return true;
}
double Multi_path::get_attribute_as_dbl(Semantics s, int i, int o) const
{
  return m_impl->get_attribute_as_dbl(s, i, o);
}
int Multi_path::get_attribute_as_int(Semantics s, int i, int o) const
{
  return m_impl->get_attribute_as_int(s, i, o);
}
void Multi_path::set_attribute(Semantics s, int i, int o, double v)
{
  m_impl->set_attribute(s, i, o, v);
}
void Multi_path::set_attribute(Semantics s, int i, int o, int v)
{
  m_impl->set_attribute(s, i, o, v);
}
std::shared_ptr<const Attribute_stream_base> Multi_path::get_attribute_stream_ref(Semantics s) const
{
  // m_impl gives access to non-const storage even inside a const method. The cast makes sure the
  // const overload is called, and not the one that hands out a writable stream.
  return static_cast<const Multi_path_impl&>(*m_impl).get_attribute_stream_ref(s);
}
std::shared_ptr<Attribute_stream_base> Multi_path::get_attribute_stream_ref(Semantics s)
{
  return m_impl->get_attribute_stream_ref(s);
}
void Multi_path::notify_modified()
{
  // The notice covers coordinates: dirty_coordinates is the only flag passed on.
  m_impl->notify_modified(Multi_vertex_geometry_impl::dirty_coordinates);
}
void Multi_path::reserve(int n)
{
  m_impl->reserve(n);
}

int Multi_path::get_path_count() const
{
  return m_impl->get_path_count();
}
int Multi_path::get_path_start(int p) const
{
  return m_impl->get_path_start(p);
}
int Multi_path::get_path_end(int p) const
{
  return m_impl->get_path_end(p);
}
int Multi_path::get_path_size(int p) const
{
  return m_impl->get_path_size(p);
}
int Multi_path::get_segment_count() const
{
  return m_impl->get_segment_count();
}
int Multi_path::get_segment_count(int p) const
{
  return m_impl->get_segment_count(p);
}
bool Multi_path::is_closed_path(int p) const
{
  return m_impl->is_closed_path(p);
}

bool Multi_path::is_non_linear_segment(int vertex) const
{
  // The check is made here because the storage is then asked directly for this vertex.
  if (vertex < 0 || vertex >= m_impl->get_point_count())
    throw_index_out_of_range("vertex index", vertex, m_impl->get_point_count());
  return m_impl->is_non_linear_segment(vertex);
}

void Multi_path::start_path(double x, double y)
{
  m_impl->start_path(x, y);
}
void Multi_path::start_path(const Point_2D& p)
{
  m_impl->start_path(p);
}
void Multi_path::start_path(const Point_3D& p)
{
  m_impl->start_path(p);
}
void Multi_path::start_path(const Point& p)
{
  m_impl->start_path(p);
}
void Multi_path::line_to(double x, double y)
{
  m_impl->line_to(x, y);
}
void Multi_path::line_to(const Point_2D& p)
{
  m_impl->line_to(p);
}
void Multi_path::line_to(const Point_3D& p)
{
  m_impl->line_to(p);
}
void Multi_path::line_to(const Point& p)
{
  m_impl->line_to(p);
}
void Multi_path::close_path_with_line()
{
  m_impl->close_path_with_line();
}
void Multi_path::close_all_paths()
{
  m_impl->close_all_paths();
}
// The flag asks for reversal, whereas add_path, insert_path and insert_points take a flag for
// forward. The same value therefore means opposite directions, and a call changed from one to the
// other needs its flag inverted.
void Multi_path::add(const Multi_path& src, bool reverse)
{
  m_impl->add(*src.m_impl, reverse);
}
void Multi_path::add_path(const Multi_path& src, int p, bool forward)
{
  m_impl->add_path(*src.m_impl, p, forward);
}
void Multi_path::add_path(const Point_2D* points, int count, bool forward)
{
  m_impl->add_path(points, count, forward);
}
void Multi_path::set_path(const Point_2D* points, int count)
{
  // The storage takes a list of path starts; a single path is a list of one entry, 0. The local
  // lives until the call returns.
  const int start = 0;
  m_impl->set_paths(points, count, &start, 1);
}
void Multi_path::set_path(const Point_2D* points, int count, const Envelope_2D& bounds)
{
  const int start = 0;
  // The caller's bounds are passed on as they are, with no comparison to the points at this level.
  m_impl->set_paths(points, count, &start, 1, &bounds);
}
void Multi_path::insert_path(int before, const Multi_path& src, int p, bool forward)
{
  m_impl->insert_path(before, *src.m_impl, p, forward);
}
void Multi_path::insert_path(int before, const Point_2D* points, int offset, int count,
                             bool forward)
{
  m_impl->insert_path(before, points, offset, count, forward);
}
void Multi_path::insert_points(int p, int before_vertex, const Multi_path& src, int src_path,
                               int src_start, int count, bool forward)
{
  m_impl->insert_points(p, before_vertex, *src.m_impl, src_path, src_start, count, forward);
}
void Multi_path::insert_points(int p, int before_vertex, const Point_2D* points, int offset,
                               int count, bool forward)
{
  m_impl->insert_points(p, before_vertex, points, offset, count, forward);
}
void Multi_path::insert_point(int p, int before_vertex, const Point_2D& pt)
{
  m_impl->insert_point(p, before_vertex, pt);
}
void Multi_path::insert_point(int p, int before_vertex, const Point& pt)
{
  m_impl->insert_point(p, before_vertex, pt);
}
void Multi_path::remove_point(int p, int vertex_in_path)
{
  m_impl->remove_point(p, vertex_in_path);
}
void Multi_path::remove_point(int vertex)
{
  m_impl->remove_point(vertex);
}
void Multi_path::remove_path(int p)
{
  m_impl->remove_path(p);
}
void Multi_path::reverse_path(int p)
{
  m_impl->reverse_path(p);
}
void Multi_path::reverse_all_paths()
{
  m_impl->reverse_all_paths();
}
void Multi_path::add_envelope(const Envelope_2D& e, bool reverse)
{
  m_impl->add_envelope(e, reverse);
}
void Multi_path::add_envelope(const Envelope& e, bool reverse)
{
  m_impl->add_envelope(e, reverse);
}
void Multi_path::add_segment(const Segment& s, bool start_new_path)
{
  m_impl->add_segment(s, start_new_path);
}
void Multi_path::add_segments_from_path(const Multi_path& src, int src_path, int from_segment,
                                        int count, bool start_new_path)
{
  m_impl->add_segments_from_path(*src.m_impl, src_path, from_segment, count, start_new_path);
}
const Segment* Multi_path::get_segment(int vertex, Segment_buffer& buffer, bool xy_only) const
{
  return m_impl->get_segment(vertex, buffer, xy_only);
}
int Multi_path::get_number_of_curves(int p) const
{
  return m_impl->get_number_of_curves(p);
}
bool Multi_path::has_non_linear_segments() const
{
  return m_impl->has_non_linear_segments();
}
bool Multi_path::has_non_linear_segments(int p) const
{
  return m_impl->has_non_linear_segments(p);
}

int Multi_path::get_path_index_from_point_index(int vertex) const
{
  // -1 stands for having no guess about the path.
  return get_path_index_from_point_index(vertex, -1);
}

int Multi_path::get_path_index_from_point_index(int vertex, int hint) const
{
  // The vertex is validated here, but the hint goes through unchecked.
  if (vertex < 0 || vertex >= m_impl->get_point_count())
    throw_index_out_of_range("vertex index", vertex, m_impl->get_point_count());
  return m_impl->get_path_index_from_point_index(vertex, hint);
}

double Multi_path::calculate_path_length_2D(int p) const
{
  return m_impl->calculate_path_length_2D(p);
}
void Multi_path::query_path_envelope(int p, Envelope_2D& out) const
{
  m_impl->query_path_envelope(p, out);
}
int Multi_path::query_point_along_path(int p, double d, Point& out) const
{
  return m_impl->query_point_along_path(p, d, out);
}

Multi_path::Segment_iterator Multi_path::query_segment_iterator() const
{
  // The storage creates the walking object and the facade takes it over. Each call yields an
  // iterator with a position of its own.
  return Segment_iterator(m_impl->query_segment_iterator());
}

Multi_path::Segment_iterator Multi_path::query_segment_iterator_at_vertex(int vertex) const
{
  return Segment_iterator(m_impl->query_segment_iterator_at_vertex(vertex));
}

// Segment_iterator.

using Iter = Multi_path::Segment_iterator;

// The one place where both members are set from a new implementation. m_walk points into the
// object that m_impl keeps alive, so the two must change together; an empty implementation gives a
// null walk pointer.
void Iter::set_impl_(std::shared_ptr<Segment_iterator_impl> impl)
{
  m_impl = std::move(impl);
  m_walk = m_impl ? m_impl->get_walk_state_() : nullptr;
}

Iter::Segment_iterator() = default;
Iter::Segment_iterator(const std::shared_ptr<Segment_iterator_impl>& impl)
{
  // This form shares the given implementation and does not clone it, so a step made through
  // another holder of the same pointer moves this iterator too.
  set_impl_(impl);
}
Iter::Segment_iterator(const Segment_iterator& other)
{
  // A copy gets a clone, so that stepping one iterator does not move the other. set_impl_ then
  // takes the walk pointer from the clone; copying the old pointer would tie this iterator to the
  // state of the source.
  set_impl_(other.m_impl ? other.m_impl->clone() : nullptr);
}

Iter& Iter::operator=(const Segment_iterator& other)
{
  if (&other != this)
    set_impl_(other.m_impl ? other.m_impl->clone() : nullptr);
  return *this;
}

// The walk pointer can be taken over as it is, because the implementation changes owner and not
// its address. The source's pointer is cleared, since it no longer keeps that state alive.
Iter::Segment_iterator(Segment_iterator&& other) noexcept
    : m_impl(std::move(other.m_impl)), m_walk(other.m_walk)
{
  other.m_walk = nullptr;
}

Iter& Iter::operator=(Segment_iterator&& other) noexcept
{
  // Without this test a self-move would clear the iterator's own walk pointer in the last step.
  if (&other != this) {
    m_impl = std::move(other.m_impl);
    m_walk = other.m_walk;
    other.m_walk = nullptr;
  }
  return *this;
}

Iter::~Segment_iterator() = default;

namespace {

// The exception of the last failed step on this thread, between the step and
// its rethrow right after it.
thread_local std::exception_ptr t_step_error;

} // namespace

// Turns the outcome of a step into a number: 1 for a path, 0 for the end, -1 for an exception that
// was stored. The function is noexcept, so an exception that got out of it would end the program;
// the catch-all keeps that from happening.
int Iter::next_path_or_error_() noexcept
{
  try {
    return m_impl->next_path() ? 1 : 0;
  } catch (...) {
    // There is one slot per thread, and a later failure overwrites it. The caller must therefore
    // rethrow on the same thread before it steps again.
    t_step_error = std::current_exception();
    return -1;
  }
}

// Null can serve as the error signal because a successful step never returns it. The caller is
// expected to follow a null with rethrow_step_error_.
const Segment* Iter::next_segment_or_error_() noexcept
{
  try {
    return m_impl->next_segment(); // never null: the buffer holds the segment stepped to
  } catch (...) {
    t_step_error = std::current_exception();
    return nullptr;
  }
}

void Iter::rethrow_step_error_()
{
  // The exception is moved to a local and the slot cleared before the throw, so the thread does
  // not keep the exception object alive afterwards. A failed step must have come before:
  // rethrowing an empty exception_ptr is undefined.
  std::exception_ptr e = std::move(t_step_error);
  t_step_error = nullptr;
  std::rethrow_exception(e);
}

// From here on the moves forward plainly, without the stored-exception detour, so an exception
// from the storage iterator reaches the caller directly.
bool Iter::previous_path()
{
  return m_impl->previous_path();
}
void Iter::reset_to_first_path()
{
  m_impl->reset_to_first_path();
}
void Iter::reset_to_last_path()
{
  m_impl->reset_to_last_path();
}
void Iter::reset_to_path(int path)
{
  m_impl->reset_to_path(path);
}
void Iter::reset_to_vertex(int vertex, int path_hint)
{
  m_impl->reset_to_vertex(vertex, path_hint);
}
bool Iter::has_previous_segment() const
{
  return m_impl->has_previous_segment();
}
const Segment* Iter::previous_segment()
{
  return m_impl->previous_segment();
}
const Segment* Iter::next_curve()
{
  return m_impl->next_curve();
}
void Iter::reset_to_first_segment()
{
  m_impl->reset_to_first_segment();
}
void Iter::reset_to_last_segment()
{
  m_impl->reset_to_last_segment();
}
void Iter::set_circulator(bool on)
{
  m_impl->set_circulator(on);
}
int Iter::get_path_index() const
{
  return m_impl->get_path_index();
}
int Iter::get_start_point_index() const
{
  return m_impl->get_start_point_index();
}
int Iter::get_end_point_index() const
{
  return m_impl->get_end_point_index();
}
bool Iter::is_first_segment_in_path() const
{
  return m_impl->is_first_segment_in_path();
}
bool Iter::is_last_segment_in_path() const
{
  return m_impl->is_last_segment_in_path();
}
bool Iter::is_closing_segment() const
{
  return m_impl->is_closing_segment();
}
bool Iter::is_path_closed() const
{
  return m_impl->is_path_closed();
}

// Polyline.

Polyline::Polyline() : Multi_path(false) {}
Polyline::Polyline(const Vertex_description* d) : Multi_path(d, false) {}
// The base is built with the source's description and the body copies the content. By then the
// object counts as a Polyline, so the type check in copy_to sees a polyline as its target.
Polyline::Polyline(const Polyline& other) : Multi_path(other.get_description(), false)
{
  other.copy_to(*this);
}
Polyline::Polyline(Polyline&& other) noexcept : Multi_path(std::move(other)) {}
Polyline::~Polyline() = default;

// The constructor receives the address of the block pointer, not its value, because the arguments
// are formed before the allocator has obtained the block. By the time it runs, the allocation has
// filled the pointer in, and the storage can be made in the block's room.
Polyline::Polyline(const Block_tag&, void* const* home)
    : Multi_path(false, static_cast<Home_block*>(*home)->room())
{
  // Binding tells the storage which block it lives in. Impl_release depends on this to destroy it
  // in place instead of deleting it.
  m_impl->bind_home_block_(static_cast<Home_block*>(*home));
}

namespace {
// A geometry made in one block with its storage, which is made in the room
// after the head of the block's room (see Home_block), and with the paths'
// streams and vertices after the storage. A geometry of no points has room
// for its storage alone.
template <class Shape, class Tag>
std::shared_ptr<Shape> shape_in_block(bool with_paths, const Point_2D* points, int count,
                                      const int* starts, int path_count, const Tag& tag)
{
  // The storage is placed in the room after the head by placement new, and that room is aligned
  // for ordinary types. A storage class with a stricter alignment would be misplaced, so the build
  // stops instead.
  static_assert(alignof(Multi_path_impl) <= alignof(std::max_align_t), "storage fits the room");
  void* home = nullptr;
  // Room for the vertices is added when there are some; for a count of zero or less the block
  // holds the shape and its storage alone.
  const std::size_t streams = count > 0 ? Multi_path_impl::path_streams_room(count) : 0;
  // One allocation serves the reference counts, the shape, the storage and the streams. The
  // allocator writes the block's address to home, and the constructor reads it through the second
  // argument.
  auto shape = std::allocate_shared<Shape>(
      Home_room_allocator<Shape>(Multi_path_impl::storage_room() + streams, &home), tag, &home);
  if (!with_paths)
    return shape;
  auto* const impl = static_cast<Multi_path_impl*>(shape->get_impl_());
  // The fast way writes into the room reserved above and must find the storage just made. The
  // other way is the general set_paths, which also deals with a count that is not positive.
  if (streams > 0)
    impl->set_paths_in_fresh_home_(points, count, starts, path_count);
  else
    impl->set_paths(points, count, starts, path_count); // throws for no vertex
  return shape;
}
} // namespace

std::shared_ptr<Polyline> Polyline::make_shared_line()
{
  // Makes an empty line: no points are passed, and the early return leaves its storage without
  // paths.
  return shape_in_block<Polyline>(false, nullptr, 0, nullptr, 0, Block_tag());
}

std::shared_ptr<Polyline> Polyline::make_shared_line(const Point_2D* points, int count)
{
  // A single path starts at vertex 0. Since the points are announced as paths, a count of 0 does
  // not give an empty line but ends in the exception from set_paths.
  const int start = 0;
  return shape_in_block<Polyline>(true, points, count, &start, 1, Block_tag());
}

Polyline& Polyline::operator=(const Polyline& other)
{
  copy_assign_(other);
  return *this;
}

Polyline& Polyline::operator=(Polyline&& other) noexcept
{
  move_assign_(std::move(other));
  return *this;
}

std::unique_ptr<Geometry> Polyline::create_instance() const
{
  return std::unique_ptr<Geometry>(new Polyline(get_description()));
}

bool Polyline::equals(const Geometry& other) const
{
  // Equality needs another polyline that has separate storage; the second condition rejects a bare
  // storage object that reports the same type. A polygon with the same vertices is not equal.
  if (other.get_geometry_type() != enum_polyline || other.get_impl_() == &other)
    return false;
  return m_impl->equals(*other.get_impl_());
}

bool Polyline::equals(const Geometry& other, double tolerance) const
{
  if (other.get_geometry_type() != enum_polyline || other.get_impl_() == &other)
    return false;
  return m_impl->equals(*other.get_impl_(), tolerance);
}

int Polyline::estimate_memory_size() const
{
  return m_impl->estimate_memory_size() + 8;
}

void Polyline::interpolate_attributes(int from_path, int from_vertex, int to_path, int to_vertex)
{
  m_impl->interpolate_attributes(from_path, from_vertex, to_path, to_vertex);
}

void Polyline::interpolate_attributes(Semantics s, int from_path, int from_vertex, int to_path,
                                      int to_vertex)
{
  m_impl->interpolate_attributes(s, from_path, from_vertex, to_path, to_vertex);
}

// Polygon.

Polygon::Polygon() : Multi_path(true) {}
Polygon::Polygon(const Vertex_description* d) : Multi_path(d, true) {}
Polygon::Polygon(const Polygon& other) : Multi_path(other.get_description(), true)
{
  other.copy_to(*this);
}
Polygon::Polygon(Polygon&& other) noexcept : Multi_path(std::move(other)) {}
Polygon::~Polygon() = default;

// Works as the polyline's block constructor does, but makes storage of the polygon kind.
Polygon::Polygon(const Block_tag&, void* const* home)
    : Multi_path(true, static_cast<Home_block*>(*home)->room())
{
  m_impl->bind_home_block_(static_cast<Home_block*>(*home));
}

std::shared_ptr<Polygon> Polygon::make_shared_polygon(const Point_2D* points, int count,
                                                      const int* starts, int ring_count)
{
  return shape_in_block<Polygon>(true, points, count, starts, ring_count, Block_tag());
}

std::shared_ptr<Polygon> Polygon::make_shared_ring(int count, Ring_writer write, void* context)
{
  // A vertex takes two doubles, so half the block size is the most vertices that one stream block
  // can hold. Were that size 1000, a ring of 500 would pass and one of 501 would throw. The check
  // comes before anything is allocated.
  if (count <= 0 || count > Attribute_stream_of_dbl::requested_block_size / 2)
    throw_invalid_argument_exception(message_text("a ring of ", count, " vertices").c_str());
  void* home = nullptr;
  auto polygon = std::allocate_shared<Polygon>(
      Home_room_allocator<Polygon>(
          Multi_path_impl::storage_room() + Multi_path_impl::fresh_path_room(true, count), &home),
      Block_tag(), &home);
  Multi_path_impl* const impl = polygon->m_impl.get();
  Envelope_2D box;
  // The writer fills the room for count vertices itself, which saves a copy from a separate array.
  // It returns true if it also set the box. Opening, writing and closing must follow in this
  // order, and the polygon is returned only after the path is closed.
  const bool boxed = write(context, impl->open_fresh_path_(count), box);
  // Null tells the storage that no box was supplied; an unset box must not be passed off as the
  // ring's bounds.
  impl->close_fresh_path_(boxed ? &box : nullptr);
  return polygon;
}

Polygon& Polygon::operator=(const Polygon& other)
{
  copy_assign_(other);
  return *this;
}

Polygon& Polygon::operator=(Polygon&& other) noexcept
{
  move_assign_(std::move(other));
  return *this;
}

std::unique_ptr<Geometry> Polygon::create_instance() const
{
  return std::unique_ptr<Geometry>(new Polygon(get_description()));
}

bool Polygon::equals(const Geometry& other) const
{
  // The same two conditions as for polylines, with the polygon type: a different kind or a bare
  // storage object is unequal before any vertex is compared.
  if (other.get_geometry_type() != enum_polygon || other.get_impl_() == &other)
    return false;
  return m_impl->equals(*other.get_impl_());
}

bool Polygon::equals(const Geometry& other, double tolerance) const
{
  if (other.get_geometry_type() != enum_polygon || other.get_impl_() == &other)
    return false;
  return m_impl->equals(*other.get_impl_(), tolerance);
}

int Polygon::estimate_memory_size() const
{
  // The storage's estimate leaves out the facade object, whose size is added here.
  return m_impl->estimate_memory_size() + static_cast<int>(sizeof(Polygon));
}

// One path index is enough because both vertices lie in the same ring; the polyline form takes a
// path for each end.
void Polygon::interpolate_attributes(int p, int from_vertex, int to_vertex)
{
  m_impl->interpolate_attributes(p, from_vertex, to_vertex);
}

void Polygon::interpolate_attributes(Semantics s, int p, int from_vertex, int to_vertex)
{
  m_impl->interpolate_attributes(s, p, from_vertex, to_vertex);
}

double Polygon::calculate_ring_area_2D(int path) const
{
  return m_impl->calculate_ring_area_2D(path);
}
void Polygon::set_fill_rule(Fill_rule rule)
{
  m_impl->set_fill_rule(rule);
}
Polygon::Fill_rule Polygon::get_fill_rule() const
{
  return m_impl->get_fill_rule();
}

} // namespace Geometry
} // namespace Wexo_ostrel
