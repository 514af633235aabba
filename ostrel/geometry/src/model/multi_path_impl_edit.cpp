// Multi_path_impl: inserting, removing and reversing paths and vertices.
#include "model/multi_path_impl.h"

#include "curves/curve_segment_helper.h"

#include "geometry/geometry_exception.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <new>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

int components(const Vertex_description* d, int attribute)
{
  return Vertex_description::get_component_count(d->get_semantics(attribute));
}

// The three streams of a multipath set whole, made together: a geometry read
// from storage then takes one allocation for them instead of three, and
// frees one. The geometry holds the block once (m_path_block), its path
// streams point into it without a count of their own, and the position
// stream, which callers can take and keep, shares the block's ownership: the
// block lives while the geometry or that stream does (a position stream
// replaced later keeps its memory until the geometry lets go of its paths);
// a geometry copy clones its streams and never shares them. Such a stream
// has no shared_from_this: nothing asks a stream for one.
//
// A short line's vertices go in the same block, in room after the streams
// that the position stream uses without owning it (it moves to storage of
// its own if it grows past it): one allocation for the line's whole storage
// behind the geometry object. Longer lines take storage of their own, so
// that room a replaced stream leaves stays small.
//
// A line or polygon made in one block (make_shared_line, make_shared_polygon)
// has the streams made in that block's room instead, with no count at all:
// they are its storage's until a caller is handed the position stream (see
// Home_block), and are destroyed after the storage.
//
// Each stream is made at the length given, for the maker to fill (0: empty,
// to be appended to). The position stream takes the room after the block
// when *room is not null: the allocator sets it before the streams are
// constructed.
struct Path_streams {
  // Inlined into both makers, as the helpers of set_paths are.
  __attribute__((always_inline))
  Path_streams(int values, void* const* room, int ends, int flag_count)
      : position(static_cast<double*>(*room), values), paths(nullptr, ends),
        flags(nullptr, flag_count)
  {
  }

  Attribute_stream_of_dbl position;
  Attribute_stream_of_int32 paths;
  Attribute_stream_of_int_8 flags;
};

// The most x, y values laid out after the streams.
constexpr int max_values_in_room = 4096;

// The x, y values of a path set whole that go in room after its streams.
std::size_t values_in_room(int values)
{
  return values > 4 && values <= max_values_in_room ? static_cast<std::size_t>(values) : 0;
}

// Whether a stream made in a home block still holds nothing of its own:
// its list of blocks in place, its one block in place or in the room it was
// lent, and no owner but the storage (shared_from_this never made one).
// Its destructor would then free nothing.
template <class Stream>
bool holds_no_storage(const Stream& stream)
{
  const auto& array = stream.block_array();
  if (array.block_list_capacity() != 1)
    return false;
  if (array.block_count() == 1) {
    const auto& block = array.block(0);
    if (!block.is_inline() && !block.is_unowned_())
      return false;
  }
  const std::weak_ptr<const Attribute_stream_base> owner = stream.weak_from_this();
  const std::weak_ptr<const Attribute_stream_base> none;
  return !owner.owner_before(none) && !none.owner_before(owner);
}

// Streams still as they were made are left as they are: the block's memory
// goes without their destructors, which nothing depends on then, and a
// polygon read and dropped does not walk three streams to free nothing.
void destroy_path_streams(void* streams) noexcept
{
  auto* const made = static_cast<Path_streams*>(streams);
  if (holds_no_storage(made->position) && holds_no_storage(made->paths) &&
      holds_no_storage(made->flags))
    return;
  made->~Path_streams();
}

// The same for a line whose path streams are the shared ones: its block
// holds its position stream alone.
void destroy_position_stream(void* stream) noexcept
{
  auto* const made = static_cast<Attribute_stream_of_dbl*>(stream);
  if (holds_no_storage(*made))
    return;
  made->~Attribute_stream_of_dbl();
}

// The count of a home block's streams once one of them is handed out: the
// last holder destroys them and lets the storage's keeper go. Made whole
// before the count holds it, so that a failure to make it leaves the
// streams to the storage.
struct Lent_streams {
  explicit Lent_streams(Home_block* home) : home(home) {}
  Lent_streams(const Lent_streams&) = delete;
  Lent_streams& operator=(const Lent_streams&) = delete;
  Lent_streams(Lent_streams&&) = delete;
  Lent_streams& operator=(Lent_streams&&) = delete;
  ~Lent_streams()
  {
    home->destroy_streams(home->streams);
    home->drop();
  }

  Home_block* home;
};

} // namespace

void Multi_path_impl::insert_path(int path, const Point_2D* points, int start, int count,
                                  bool forward)
{
  const int c = get_path_count();
  if (path > c)
    throw_invalid_argument_exception(
        message_text("insertion before path ", path, " of ", c).c_str());
  if (count < 0 || start < 0 || (points == nullptr && count > 0 && start > 0))
    throw_invalid_argument_exception(message_text("invalid point range: start ", start, ", count ",
                                                  count, points == nullptr ? " without points" : "")
                                         .c_str());
  if (path < 0)
    path = c;
  // A pending start point is dropped; the point object itself is only
  // needed by the point-based builders, which make it when they start.
  touch_();
  if (m_move_to_point)
    m_move_to_point->assign_vertex_description(m_description);
  m_b_path_started = false;
  const int n = m_point_count;
  // The first path of a geometry gets exactly its room, as a geometry built
  // from one buffer keeps that size; later growth leaves spare room.
  if (n == 0 && count > m_reserved_point_count &&
      !has_dirty_flag_protected_(dirty_verified_streams))
    reserve_impl_(count);
  resize_impl_(n + count);
  if (count == 0)
    notify_modified(dirty_verified_streams);
  if (has_dirty_flag_protected_(dirty_verified_streams))
    verify_all_streams_after_size_change_impl_();
  ensure_path_streams_();
  const int d = path < c ? m_paths->read(path) : n;
  insert_line_entries_(path, d, count, n);
  // An empty path writes no vertex, and a geometry that never held one (a
  // copy of an empty one, say) has no vertex streams to write into.
  if (count > 0) {
    if (points != nullptr)
      position_stream_()->insert_range(2 * d, points, start, count, forward, 2 * n);
    else
      insert_defaults_(0, d, count, n);
    for (int a = 1; a < m_description->get_attribute_count(); ++a)
      insert_defaults_(a, d, count, n);
  }
  drop_path_end_slot_();
  m_paths->add(n + count);
  set_path_count_(kept_path_count_() + 1);
  for (int f = c; f >= path + 1; --f)
    m_paths->write(f, m_paths->read(f - 1) + count);
  m_path_flags->add(0);
  for (int f = c; f >= path + 1; --f)
    m_path_flags->write(
        f, static_cast<signed char>(m_path_flags->read(f - 1) & ~enum_OGC_start_polygon));
  m_path_flags->write(path, static_cast<signed char>(m_b_polygon ? enum_closed : 0));
  notify_modified(dirty_coordinates);
}

std::size_t Multi_path_impl::path_streams_room(int point_count)
{
  return round_to_max_align(sizeof(Path_streams)) +
         values_in_room(2 * point_count) * sizeof(double);
}

namespace {

// Whether open_fresh_path_ gives the line the shared path streams.
bool takes_shared_path_streams(bool polygon, int point_count)
{
  return !polygon && point_count <= Shared_path_streams::most_vertices;
}

} // namespace

std::size_t Multi_path_impl::fresh_path_room(bool polygon, int point_count)
{
  if (!takes_shared_path_streams(polygon, point_count))
    return path_streams_room(point_count);
  return round_to_max_align(sizeof(Attribute_stream_of_dbl)) +
         values_in_room(2 * point_count) * sizeof(double);
}

alignas(std::max_align_t) unsigned char Shared_path_streams::s_bytes[Shared_path_streams::bytes_];

// The ends {0, n} at n - 1 in s_bytes, the flags after them, made as a
// line's own are made in its block. Never destroyed: a line may outlive
// every static object.
bool Shared_path_streams::make_()
{
  auto* const ends_at = reinterpret_cast<Attribute_stream_of_int32*>(s_bytes);
  for (int n = 1; n <= most_vertices; ++n) {
    int* const path_ends =
        (::new (static_cast<void*>(ends_at + (n - 1))) Attribute_stream_of_int32(nullptr, 2))
            ->get_element_address(0);
    path_ends[0] = 0;
    path_ends[1] = n;
  }
  signed char* const flags =
      (::new (static_cast<void*>(ends_at + most_vertices)) Attribute_stream_of_int_8(nullptr, 2))
          ->get_element_address(0);
  flags[0] = 0;
  flags[1] = 0;
  return true;
}

Attribute_stream_of_int32* Shared_path_streams::ends(int n)
{
  static const bool made = make_();
  (void)made;
  return std::launder(reinterpret_cast<Attribute_stream_of_int32*>(s_bytes) + (n - 1));
}

Attribute_stream_of_int_8* Shared_path_streams::open_flags()
{
  ends(1); // made with the ends
  return std::launder(reinterpret_cast<Attribute_stream_of_int_8*>(
      reinterpret_cast<Attribute_stream_of_int32*>(s_bytes) + most_vertices));
}

std::shared_ptr<Attribute_stream_base>
Multi_path_impl::stream_to_hand_out_(int attribute_index) const
{
  Home_block* const home = m_home_block;
  if (attribute_index != 0 || home == nullptr || home->position == nullptr ||
      m_vertex_attributes[0].get() != home->position)
    return m_vertex_attributes[attribute_index];
  // Counted from the first hand-out on: the count then owns the streams and
  // the storage's keeper (Home_block::release_storage). Only that first one
  // takes the lock; the count is not changed again while the storage lives.
  if (!home->lent_made.load(std::memory_order_acquire)) {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    if (!home->lent)
      home->lent = std::make_shared<Lent_streams>(home);
    home->lent_made.store(true, std::memory_order_release);
  }
  return std::shared_ptr<Attribute_stream_base>(home->lent, home->position);
}

namespace {

// The checks of what set_paths is given, on every way in. These helpers
// are inlined into both ways: a call each would cost a one-block line
// about as much as the steps its fresh way leaves out.
__attribute__((always_inline)) inline void check_path_set(const Point_2D* points, int point_count,
                                                          const int* starts, int path_count)
{
  if (point_count <= 0 || path_count <= 0 || points == nullptr || starts == nullptr ||
      starts[0] != 0)
    throw_invalid_argument_exception(
        message_text("paths of ", point_count, " vertices from ", path_count, " starts").c_str());
  for (int p = 1; p < path_count; ++p)
    if (starts[p] < starts[p - 1] || starts[p] > point_count)
      throw_invalid_argument_exception(message_text("path ", p, " starts at vertex ", starts[p],
                                                    " of ", point_count, ", after ", starts[p - 1])
                                           .c_str());
}

// The lengths the three streams of a path set are made at: one copy into
// room taken once, without the fill and the checks a resize and a write of
// ranges go through. A stream longer than a block is made empty and
// appended to.
struct Path_set_lengths {
  Path_set_lengths(int point_count, int path_count)
      : values(2 * point_count), ends(path_count + 1),
        room_bytes(values_in_room(values) * sizeof(double)),
        made_values(values <= Attribute_stream_of_dbl::requested_block_size ? values : 0),
        made_ends(ends <= Attribute_stream_of_int32::requested_block_size ? ends : 0),
        made_flags(ends <= Attribute_stream_of_int_8::requested_block_size ? ends : 0)
  {
  }

  int values;
  int ends;
  std::size_t room_bytes;
  int made_values;
  int made_ends;
  int made_flags;
};

// The box of a path set's vertices (vertex(i) gives vertex i, 1 <= count),
// merged as merge_into_number_box does. It starts at the first vertex whose
// x is a number (an x that is not leaves a box empty), as merging into an
// empty box does; with no such vertex it is the last one, as merging every
// vertex leaves it.
template <class Vertex>
Envelope_2D path_set_box(int count, Vertex vertex)
{
  int i = 0;
  while (i < count - 1 && std::isnan(vertex(i).x))
    ++i;
  const Point_2D start = vertex(i);
  Envelope_2D box;
  box.xmin = box.xmax = start.x;
  box.ymin = box.ymax = start.y;
  for (++i; i < count; ++i) {
    const Point_2D p = vertex(i);
    merge_into_number_box(box, p.x, p.y);
  }
  return box;
}

// The streams made in a home block's room, the vertices after them; the
// storage alone holds them, without a count (see Home_block). Inlined into
// both makers, as the helpers of set_paths are.
__attribute__((always_inline)) inline Path_streams*
make_home_streams(Home_block& home, const Path_set_lengths& lengths)
{
  void* const at = static_cast<char*>(home.room()) + Multi_path_impl::storage_room();
  void* const room = lengths.room_bytes != 0
                         ? static_cast<char*>(at) + round_to_max_align(sizeof(Path_streams))
                         : nullptr;
  auto* streams =
      ::new (at) Path_streams(lengths.made_values, &room, lengths.made_ends, lengths.made_flags);
  home.streams = streams;
  home.position = &streams->position;
  home.destroy_streams = destroy_path_streams;
  return streams;
}

// Writes the vertices, the path ends and the path flags of a path set into
// its streams, made at the lengths given.
__attribute__((always_inline)) inline void
write_path_set(Path_streams& streams, const Path_set_lengths& lengths, const Point_2D* points,
               int point_count, const int* starts, int path_count, signed char flag)
{
  static_assert(sizeof(Point_2D) == 2 * sizeof(double), "a vertex is its two numbers");
  if (lengths.made_values != 0)
    std::memcpy(streams.position.get_element_address(0), points,
                static_cast<std::size_t>(lengths.values) * sizeof(double));
  else // no room past a block
    streams.position.add(reinterpret_cast<const double*>(points), lengths.values);
  const auto count = static_cast<std::size_t>(path_count);
  // One path, what most records hold, is written in place: a library call
  // for one start (0, checked above) and one flag costs more than the
  // writes.
  if (lengths.made_ends != 0) {
    int* path_ends = streams.paths.get_element_address(0);
    if (path_count == 1)
      path_ends[0] = 0;
    else
      std::memcpy(path_ends, starts, count * sizeof(int));
    path_ends[count] = point_count;
  } else {
    streams.paths.add(starts, path_count);
    streams.paths.add(point_count);
  }
  if (lengths.made_flags != 0) {
    signed char* flags = streams.flags.get_element_address(0);
    if (path_count == 1)
      flags[0] = flag;
    else
      std::memset(flags, flag, count);
    flags[count] = 0;
  } else {
    for (int p = 0; p < path_count; ++p)
      streams.flags.add(flag);
    streams.flags.add(0);
  }
}

} // namespace

void Multi_path_impl::set_paths(const Point_2D* points, int point_count, const int* starts,
                                int path_count, const Envelope_2D* bounds)
{
  if (m_point_count != 0 || get_path_count() != 0 || m_b_path_started ||
      m_description->get_attribute_count() != 1)
    throw_invalid_call_exception("setting the paths of a geometry that is not an empty x, y one");
  check_path_set(points, point_count, starts, path_count);
  touch_();
  drop_path_end_slot_();
  m_accelerators.reset();
  // An empty geometry has no curves, so no segment streams are needed.
  if (m_rare) {
    m_rare->segment_flags.reset();
    m_rare->segment_param_index.reset();
    m_rare->segment_params.reset();
    m_rare->curve_param_write_point = 0;
  }

  const Path_set_lengths lengths(point_count, path_count);
  void* room = nullptr;
  std::shared_ptr<Path_streams> block = std::allocate_shared<Path_streams>(
      Room_after_allocator<Path_streams>(lengths.room_bytes, &room), lengths.made_values, &room,
      lengths.made_ends, lengths.made_flags);
  Path_streams* const streams = block.get();
  // The only count taken here: the geometry's hold is the one the block
  // was made with, and the path streams take none (see m_path_block).
  std::shared_ptr<Attribute_stream_of_dbl> position(block, &streams->position);
  write_path_set(*streams, lengths, points, point_count, starts, path_count,
                 static_cast<signed char>(m_b_polygon ? enum_closed : 0));

  // The hold and the two streams it covers change in one step, after the
  // last step that can throw: the path streams replaced here may point
  // into the block the old hold kept.
  m_path_block = std::move(block);
  m_paths = std::shared_ptr<Attribute_stream_of_int32>(std::shared_ptr<void>(), &streams->paths);
  set_path_count_(path_count);
  m_path_flags =
      std::shared_ptr<Attribute_stream_of_int_8>(std::shared_ptr<void>(), &streams->flags);
  m_vertex_attributes.resize(1);
  m_vertex_attributes[0] = std::move(position);
  finish_path_set_(points, point_count, bounds);
}

void Multi_path_impl::set_paths_in_fresh_home_(const Point_2D* points, int point_count,
                                               const int* starts, int path_count)
{
  check_path_set(points, point_count, starts, path_count);
  // What set_paths resets or replaces (the append cursor, the path end
  // slot, accelerators, segment streams, a block of streams, the streams
  // and the attribute list) cannot exist yet in storage just made: only
  // the state's step is taken.
  touch_();
  const Path_set_lengths lengths(point_count, path_count);
  Path_streams* const streams = make_home_streams(*m_home_block, lengths);
  write_path_set(*streams, lengths, points, point_count, starts, path_count,
                 static_cast<signed char>(m_b_polygon ? enum_closed : 0));
  // Not counted: the home block keeps them (see Home_block).
  m_paths = std::shared_ptr<Attribute_stream_of_int32>(std::shared_ptr<void>(), &streams->paths);
  set_path_count_(path_count);
  m_path_flags =
      std::shared_ptr<Attribute_stream_of_int_8>(std::shared_ptr<void>(), &streams->flags);
  m_vertex_attributes.add(
      std::shared_ptr<Attribute_stream_base>(std::shared_ptr<void>(), &streams->position));
  finish_path_set_(points, point_count, nullptr);
}

double* Multi_path_impl::open_fresh_path_(int point_count)
{
  // What set_paths_in_fresh_home_ does for one path, but for the values.
  touch_();
  if (takes_shared_path_streams(m_b_polygon, point_count)) {
    Home_block& home = *m_home_block;
    void* const at = static_cast<char*>(home.room()) + storage_room();
    const int values = 2 * point_count;
    double* const room =
        values_in_room(values) != 0
            ? reinterpret_cast<double*>(static_cast<char*>(at) +
                                        round_to_max_align(sizeof(Attribute_stream_of_dbl)))
            : nullptr;
    auto* const position = ::new (at) Attribute_stream_of_dbl(room, values);
    home.streams = position;
    home.position = position;
    home.destroy_streams = destroy_position_stream;
    m_paths.hold_uncounted_(Shared_path_streams::ends(point_count));
    set_path_count_(1);
    m_path_flags.hold_uncounted_(Shared_path_streams::open_flags());
    m_vertex_attributes.add(
        std::shared_ptr<Attribute_stream_base>(std::shared_ptr<void>(), position));
    m_point_count = point_count;
    m_reserved_point_count = point_count;
    return position->get_element_address(0);
  }
  const Path_set_lengths lengths(point_count, 1);
  Path_streams* const streams = make_home_streams(*m_home_block, lengths);
  int* const path_ends = streams->paths.get_element_address(0);
  path_ends[0] = 0;
  path_ends[1] = point_count;
  signed char* const flags = streams->flags.get_element_address(0);
  flags[0] = static_cast<signed char>(m_b_polygon ? enum_closed : 0);
  flags[1] = 0;
  m_paths = std::shared_ptr<Attribute_stream_of_int32>(std::shared_ptr<void>(), &streams->paths);
  set_path_count_(1);
  m_path_flags =
      std::shared_ptr<Attribute_stream_of_int_8>(std::shared_ptr<void>(), &streams->flags);
  m_vertex_attributes.add(
      std::shared_ptr<Attribute_stream_base>(std::shared_ptr<void>(), &streams->position));
  m_point_count = point_count;
  m_reserved_point_count = point_count;
  return streams->position.get_element_address(0);
}

void Multi_path_impl::close_fresh_path_(const Envelope_2D* bounds)
{
  const unsigned stale = dirty_all_internal & ~dirty_verified_streams;
  if (bounds != nullptr) {
    set_xy_envelope_unshared_(*bounds, stale);
    return;
  }
  // The box of finish_path_set_, read from the position stream's values.
  const double* const xy = position_stream_()->get_element_address(0);
  set_xy_envelope_unshared_(
      path_set_box(m_point_count, [xy](int i) { return Point_2D(xy[2 * i], xy[2 * i + 1]); }),
      stale);
}

// The joined line is made here, beside the fresh path it fills, and
// flattened: opening and closing that path, the line's constructors and
// the checks of its parts are then steps of its maker, not calls, which a
// route's maneuvers would make for every line. This file is built without
// semantic interposition (CMakeLists.txt), so that GCC may inline its
// exported members.
namespace {

// Writes vertices into a fresh path and merges them into its bounds as
// finish_path_set_ does, vertex after vertex: a NaN x first leaves the
// bounds to that pass (see Multi_path_impl::close_fresh_path_). The bounds
// are held as the x, y pairs of their least and greatest values, in
// registers: in memory, each vertex's merge would wait for the last one's
// stores (the values written may alias them). minpd and maxpd take the
// first operand where it is below (above) the second, as
// merge_into_number_box's selections do, NaN and signed zeros included.
struct Fresh_path_writer {
  Fresh_path_writer(double* values, const Point_2D& first)
      : out(values), least(_mm_set_pd(first.y, first.x)), greatest(least)
  {
  }

  // The vertices of a plain line from vertex start on.
  void copy(const Multi_path_impl& line, int start)
  {
    const int count = line.get_point_count();
    for (int i = start, n = 0; i < count; i += n) {
      const double* run = line.xy_run(i, count - i, n);
      for (int k = 0; k < n; ++k) {
        const __m128d xy = _mm_loadu_pd(run + 2 * k);
        _mm_storeu_pd(out, xy);
        out += 2;
        least = _mm_min_pd(xy, least);
        greatest = _mm_max_pd(xy, greatest);
      }
    }
  }

  // The box's least and greatest pairs are its two halves, each stored
  // whole: its reader loads them whole, and a half stored as two values
  // would not forward to such a load but wait for the cache.
  Envelope_2D box() const
  {
    static_assert(sizeof(Envelope_2D) == 4 * sizeof(double), "an x, y box is its four values");
    alignas(16) double halves[4];
    _mm_store_pd(halves, least);
    _mm_store_pd(halves + 2, greatest);
    Envelope_2D merged;
    std::memcpy(&merged, halves, sizeof merged);
    return merged;
  }

  double* out;
  __m128d least;
  __m128d greatest;
};

} // namespace

__attribute__((flatten)) std::shared_ptr<Polyline>
Polyline::make_shared_joined_line(const Polyline& first, const Polyline* const* next,
                                  int next_count, Ends* ends)
{
  const Multi_path_impl& head = *first.m_impl;
  if (!head.is_plain_path())
    return nullptr;
  std::int64_t count = head.get_point_count();
  for (int p = 0; p < next_count; ++p) {
    const Multi_path_impl& part = *next[p]->m_impl;
    if (!part.is_plain_path())
      return nullptr;
    count += std::max(part.get_point_count() - 1, 0);
  }
  if (head.get_point_count() == 0 || 2 * count > Attribute_stream_of_dbl::requested_block_size) {
    // Past one block of the position stream (rare: a route's stretch of
    // thousands of vertices), or with no first vertex to start the bounds
    // at, the line is made from a run of its vertices.
    std::vector<Point_2D> points;
    points.reserve(static_cast<std::size_t>(count));
    first.append_plain_path(0, points);
    for (int p = 0; p < next_count; ++p)
      if (next[p]->get_point_count() > 1)
        next[p]->append_plain_path(1, points);
    auto line = make_shared_line(points.data(), static_cast<int>(points.size()));
    if (ends != nullptr && !points.empty()) {
      ends->first = points.front();
      ends->last = points.back();
      ends->set = true;
    }
    return line;
  }
  const auto vertices = static_cast<int>(count);
  void* home = nullptr;
  auto line = std::allocate_shared<Polyline>(
      Home_room_allocator<Polyline>(Multi_path_impl::storage_room() +
                                        Multi_path_impl::fresh_path_room(false, vertices),
                                    &home),
      Block_tag(), &home);
  Multi_path_impl* const impl = line->m_impl.get();
  // The bounds start at the first vertex, as finish_path_set_'s do when its
  // x is a number.
  const Point_2D start = head.get_xy(0);
  Fresh_path_writer writer(impl->open_fresh_path_(vertices), start);
  const double* const values = writer.out;
  writer.copy(head, 0);
  for (int p = 0; p < next_count; ++p)
    writer.copy(*next[p]->m_impl, 1);
  const Envelope_2D box = writer.box();
  impl->close_fresh_path_(std::isnan(values[0]) ? nullptr : &box);
  if (Shared_path_streams::holds(impl->get_paths_stream_()))
    impl->mark_as_made_();
  // The last vertex is the last pair written, at least the first. Field
  // by field: a copy of the whole record is a string move slow to start.
  if (ends != nullptr) {
    ends->first = start;
    ends->last = Point_2D(writer.out[-2], writer.out[-1]);
    ends->set = true;
  }
  return line;
}

void Multi_path_impl::finish_path_set_(const Point_2D* points, int point_count,
                                       const Envelope_2D* bounds)
{
  m_point_count = point_count;
  m_reserved_point_count = point_count;
  // Every cached fact is stale but the streams, which fit, and the
  // envelope, which is filled here while the vertices are at hand.
  const unsigned stale = dirty_all_internal & ~dirty_verified_streams;
  if (bounds != nullptr) {
    set_xy_envelope_unshared_(*bounds, stale);
    return;
  }
  // The box the vertex streams would give (no curves here), taken from the
  // caller's array: reading it back through the stream costs more.
  set_xy_envelope_unshared_(path_set_box(point_count, [points](int i) { return points[i]; }),
                            stale);
}

void Multi_path_impl::insert_path(int path, const Multi_path_impl& src, int src_path, bool forward)
{
  if (&src == this)
    throw_invalid_argument_exception("inserting a path of a multipath into itself");
  const int c = get_path_count();
  if (src_path < 0)
    src_path = src.get_path_count() - 1;
  if (src_path < 0 || src_path >= src.get_path_count() || path > c)
    throw_invalid_argument_exception(message_text("source path ", src_path, " of ",
                                                  src.get_path_count(), " inserted before path ",
                                                  path, " of ", c)
                                         .c_str());
  if (path < 0)
    path = c;
  init_path_start_point_();
  m_b_path_started = false;
  merge_vertex_description(src.get_description());
  const int s = src.m_paths->read(src_path);
  const int k = src.m_paths->read(src_path + 1) - s;
  const signed char src_flag = src.m_path_flags->read(src_path);
  if (k == 0) {
    insert_path(path, nullptr, 0, 0, true);
    m_path_flags->write(path, static_cast<signed char>((src_flag & ~enum_OGC_start_polygon) |
                                                       (m_b_polygon ? enum_closed : 0)));
    return;
  }
  // A reversed ring keeps its first vertex first: P0, P(k-1), ..., P1.
  const bool keep_first = (src_flag & enum_closed) != 0 && !forward;
  const int n = m_point_count;
  resize_and_verify_(n + k);
  const int o = path < c ? m_paths->read(path) : n;
  insert_line_entries_(path, o, k, n);
  copy_path_curves_(src, src_path, o, forward);
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics sem = m_description->get_semantics(a);
    const int comp = Vertex_description::get_component_count(sem);
    const int src_a = src.m_description->get_attribute_index(sem);
    Attribute_stream_base* dst = stream_(a);
    if (src_a < 0 || src.stream_(src_a) == nullptr) {
      insert_defaults_(a, o, k, n);
      continue;
    }
    const Attribute_stream_base& from = *src.stream_(src_a);
    if (keep_first) {
      dst->insert_range(o * comp, from, s * comp, comp, true, comp, n * comp);
      if (k > 1)
        dst->insert_range((o + 1) * comp, from, (s + 1) * comp, (k - 1) * comp, false, comp,
                          (n + 1) * comp);
    } else {
      dst->insert_range(o * comp, from, s * comp, k * comp, forward, comp, n * comp);
    }
  }
  drop_path_end_slot_();
  m_paths->add(n + k);
  set_path_count_(kept_path_count_() + 1);
  for (int f = c; f >= path + 1; --f)
    m_paths->write(f, m_paths->read(f - 1) + k);
  m_path_flags->add(0);
  for (int f = c; f >= path + 1; --f)
    m_path_flags->write(
        f, static_cast<signed char>(m_path_flags->read(f - 1) & ~enum_OGC_start_polygon));
  m_path_flags->write(path, static_cast<signed char>((src_flag & ~enum_OGC_start_polygon) |
                                                     (m_b_polygon ? enum_closed : 0)));
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::add(const Multi_path_impl& src, bool b_reverse_paths)
{
  if (&src == this) {
    Multi_path_impl copy(m_b_polygon, m_description);
    copy_to_unsafe(copy);
    add(copy, b_reverse_paths);
    return;
  }
  for (int p = 0, c = src.get_path_count(); p < c; ++p)
    add_path(src, p, !b_reverse_paths);
}

void Multi_path_impl::insert_points(int path, int pos, const Multi_path_impl& src_in, int src_path,
                                    int src_start, int count, bool forward)
{
  if (&src_in == this) {
    Multi_path_impl copy(m_b_polygon, m_description);
    copy_to_unsafe(copy);
    insert_points(path, pos, copy, src_path, src_start, count, forward);
    return;
  }
  const Multi_path_impl& src = src_in;
  const int c = get_path_count();
  if (path < 0)
    path = c;
  if (src_path < 0)
    src_path = src.get_path_count() - 1;
  const int size = path < c ? get_path_size(path) : 0;
  if (path > c || pos > size || src_path < 0 || src_path >= src.get_path_count())
    throw_out_of_range_exception(message_text("insertion before vertex ", pos, " of path ", path,
                                              " (", c, " paths) from source path ", src_path,
                                              " of ", src.get_path_count())
                                     .c_str());
  const int src_size = src.get_path_size(src_path);
  // The source range must lie inside the source path.
  if (count < 0 || src_start < 0 || static_cast<long long>(src_start) + count > src_size)
    throw_out_of_range_exception(message_text("source range of ", count, " vertices at ", src_start,
                                              " outside the ", src_size,
                                              " vertices of the source path")
                                     .c_str());
  if (count == 0)
    return;
  merge_vertex_description(src.get_description());
  const int n = m_point_count;
  ensure_path_streams_();
  if (path == c) {
    int flag = src.m_path_flags->read(src_path) & ~enum_OGC_start_polygon;
    append_path_entry_(flag);
  }
  if (pos < 0)
    pos = get_path_size(path);
  resize_and_verify_(n + count);
  const int h = m_paths->read(path) + pos;
  insert_line_entries_(path, h, count, n);
  const int from_vertex = src.m_paths->read(src_path) + src_start;
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics sem = m_description->get_semantics(a);
    const int comp = Vertex_description::get_component_count(sem);
    const int src_a = src.m_description->get_attribute_index(sem);
    if (src_a < 0 || src.stream_(src_a) == nullptr)
      insert_defaults_(a, h, count, n);
    else
      stream_(a)->insert_range(h * comp, *src.stream_(src_a), from_vertex * comp, count * comp,
                               forward, comp, n * comp);
  }
  copy_run_curves_(src, from_vertex, count, h, forward);
  for (int f = path + 1, last = get_path_count(); f <= last; ++f)
    m_paths->write(f, m_paths->read(f) + count);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::insert_points(int path, int pos, const Point_2D* points, int start, int count,
                                    bool forward)
{
  const int c = get_path_count();
  if (path < 0)
    path = c;
  const int size = path < c ? get_path_size(path) : 0;
  if (path > c || pos > size || start < 0)
    throw_out_of_range_exception(message_text("insertion before vertex ", pos, " of path ", path,
                                              " of ", c, " from point ", start)
                                     .c_str());
  if (count < 0 || (count > 0 && points == nullptr))
    throw_out_of_range_exception(
        message_text("invalid point count ", count, points == nullptr ? " without points" : "")
            .c_str());
  if (count == 0)
    return;
  const int n = m_point_count;
  ensure_path_streams_();
  if (path == c)
    append_path_entry_(0);
  if (pos < 0)
    pos = get_path_size(path);
  resize_and_verify_(n + count);
  const int h = m_paths->read(path) + pos;
  insert_line_entries_(path, h, count, n);
  position_stream_()->insert_range(2 * h, points, start, count, forward, 2 * n);
  for (int a = 1; a < m_description->get_attribute_count(); ++a)
    insert_defaults_(a, h, count, n);
  for (int f = path + 1, last = get_path_count(); f <= last; ++f)
    m_paths->write(f, m_paths->read(f) + count);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::insert_point(int path, int pos, const Point_2D& p)
{
  const int c = get_path_count();
  if (path < 0 || path >= c || pos > get_path_size(path))
    throw_out_of_range_exception(
        message_text("insertion before vertex ", pos, " of path ", path, " of ", c).c_str());
  const int n = m_point_count;
  const int b = pos < 0 ? m_paths->read(path + 1) : m_paths->read(path) + pos;
  resize_and_verify_(n + 1);
  insert_line_entries_(path, b, 1, n);
  if (b == n) {
    position_stream_()->write(2 * n, p);
    write_default_attributes_(n, 1);
  } else {
    position_stream_()->insert(2 * b, p, 2 * n);
    for (int a = 1; a < m_description->get_attribute_count(); ++a)
      insert_defaults_(a, b, 1, n);
  }
  for (int f = path + 1; f <= c; ++f)
    m_paths->write(f, m_paths->read(f) + 1);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::insert_point(int path, int pos, const Point& p)
{
  const int c = get_path_count();
  if (path < 0 || path >= c || pos > get_path_size(path))
    throw_out_of_range_exception(
        message_text("insertion before vertex ", pos, " of path ", path, " of ", c).c_str());
  if (p.is_empty())
    throw_invalid_argument_exception("inserting an empty point");
  merge_vertex_description(p.get_description());
  const int n = m_point_count;
  const int b = pos < 0 ? m_paths->read(path + 1) : m_paths->read(path) + pos;
  resize_and_verify_(n + 1);
  insert_line_entries_(path, b, 1, n);
  if (b == n) {
    write_default_attributes_(n, 1);
    set_point_by_val(n, p);
  } else {
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      Semantics sem = m_description->get_semantics(a);
      int comp = Vertex_description::get_component_count(sem);
      if (p.has_attribute(sem) || sem == Vertex_description::enum_xy)
        stream_(a)->insert_attributes(b * comp, p, sem, n * comp);
      else
        insert_defaults_(a, b, 1, n);
    }
  }
  for (int f = path + 1; f <= c; ++f)
    m_paths->write(f, m_paths->read(f) + 1);
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::remove_point(int path, int pos)
{
  const int c = get_path_count();
  if (path < 0)
    path = c - 1;
  if (path < 0 || path >= c)
    throw_out_of_range_exception("Multi_path::remove_point");
  const int size = get_path_size(path);
  if (pos < 0)
    pos = size - 1;
  if (pos < 0 || pos >= size)
    throw_out_of_range_exception("Multi_path::remove_point");
  const int b = m_paths->read(path) + pos;
  const int n = m_point_count;
  if (rare_().segment_param_index) {
    // The segments into and out of the vertex become one line.
    const int start = m_paths->read(path);
    const bool closed = (m_path_flags->read(path) & enum_closed) != 0;
    int incoming = b > start ? b - 1 : (closed && size > 1 ? start + size - 1 : -1);
    if (incoming >= 0)
      drop_curve_at_(incoming);
    drop_curve_at_(b);
    rare_().segment_flags->erase_range(b, 1, n);
    rare_().segment_param_index->erase_range(b, 1, n);
    clear_segment_entries_(n - 1, 1);
  }
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    if (stream_(a) == nullptr)
      continue;
    int comp = components(m_description, a);
    stream_(a)->erase_range(b * comp, comp, n * comp);
  }
  for (int f = path + 1; f <= c; ++f)
    m_paths->write(f, m_paths->read(f) - 1);
  --m_point_count;
  --m_reserved_point_count;
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::remove_point(int vertex)
{
  if (vertex < 0) {
    remove_point(-1, -1);
    return;
  }
  if (vertex >= m_point_count)
    throw_out_of_range_exception("Multi_path::remove_point");
  int path = get_path_index_from_point_index(vertex);
  remove_point(path, vertex - m_paths->read(path));
}

void Multi_path_impl::remove_path(int path)
{
  const int c = get_path_count();
  if (path < 0)
    path = c - 1;
  if (path < 0 || path >= c)
    throw_invalid_argument_exception(
        message_text("path index ", path, " out of range [0, ", c, ")").c_str());
  const int s = m_paths->read(path);
  const int size = m_paths->read(path + 1) - s;
  const int n = m_point_count;
  if (rare_().segment_param_index && size > 0) {
    for (int v = s; v < s + size; ++v)
      drop_curve_at_(v);
    rare_().segment_flags->erase_range(s, size, n);
    rare_().segment_param_index->erase_range(s, size, n);
    clear_segment_entries_(n - size, size);
  }
  if (size > 0) {
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      if (stream_(a) == nullptr)
        continue;
      int comp = components(m_description, a);
      stream_(a)->erase_range(s * comp, size * comp, n * comp);
    }
  }
  for (int f = path + 1; f <= c; ++f) {
    m_paths->write(f - 1, m_paths->read(f) - size);
    m_path_flags->write(f - 1, m_path_flags->read(f));
  }
  drop_path_end_slot_();
  m_paths->resize(c);
  set_path_count_(c - 1);
  m_path_flags->resize(c);
  m_point_count -= size;
  m_reserved_point_count -= size;
  notify_modified(dirty_coordinates);
}

void Multi_path_impl::reverse_path(int path)
{
  if (path < 0 || path >= get_path_count())
    throw_invalid_argument_exception(
        message_text("path index ", path, " out of range [0, ", get_path_count(), ")").c_str());
  const int s = m_paths->read(path);
  const int size = m_paths->read(path + 1) - s;
  const bool closed = (m_path_flags->read(path) & enum_closed) != 0;
  if (get_number_of_curves(path) > 0) {
    // Each curve runs the other way (a Bezier swaps its control points),
    // and every vertex again carries the segment that now starts at it.
    for (int v = s; v < s + size; ++v) {
      const int kind = static_cast<unsigned char>(rare_().segment_flags->read(v));
      if ((kind & 7) != enum_line_seg)
        Curve_segment_helper::reverse_in_buffer(*rare_().segment_params,
                                                rare_().segment_param_index->read(v), kind);
    }
    const int entries = closed ? size : size - 1;
    if (entries > 1) {
      rare_().segment_flags->reverse_range(s, entries, 1);
      rare_().segment_param_index->reverse_range(s, entries, 1);
    }
  }
  // An open path reverses all its vertices; a closed one keeps its first.
  const int first = closed ? s + 1 : s;
  const int count = closed ? size - 1 : size;
  if (count > 1) {
    for (int a = 0; a < m_description->get_attribute_count(); ++a) {
      if (stream_(a) == nullptr)
        continue;
      int comp = components(m_description, a);
      stream_(a)->reverse_range(first * comp, count * comp, comp);
    }
  }
  // The length does not change.
  notify_modified(dirty_coordinates & ~(dirty_length_2D | dirty_is_envelope));
}

void Multi_path_impl::copy_path_curves_(const Multi_path_impl& src, int src_path, int o,
                                        bool forward)
{
  if (src.get_number_of_curves(src_path) == 0)
    return;
  const int s = src.m_paths->read(src_path);
  const int k = src.m_paths->read(src_path + 1) - s;
  const bool closed = (src.m_path_flags->read(src_path) & enum_closed) != 0;
  // The last vertex of an open path starts no segment, so no curve comes
  // from it.
  const int segments = closed ? k : k - 1;
  int needed = 0;
  for (int j = 0; j < segments; ++j)
    needed += Curve_segment_helper::size_in_buffer(src.get_segment_flags(s + j));
  if (needed == 0)
    return;
  init_segment_data_(needed);
  int copied = 0;
  for (int j = 0; j < segments; ++j) {
    if (Curve_segment_helper::size_in_buffer(src.get_segment_flags(s + j)) == 0)
      continue;
    // Reversed, the segment that started at source vertex j starts where its
    // end vertex landed, and runs the other way.
    const int m = forward ? j : closed ? k - 1 - j : k - 2 - j;
    copy_curve_(src, s + j, o + m, !forward);
    ++copied;
  }
  update_curve_counter_(m_curve_count + copied);
}

void Multi_path_impl::copy_run_curves_(const Multi_path_impl& src, int src_vertex, int count, int o,
                                       bool forward)
{
  if (src.m_curve_count == 0 || count < 2)
    return;
  // Only the segments between two vertices of the run come along.
  int needed = 0;
  for (int j = 0; j + 1 < count; ++j)
    needed += Curve_segment_helper::size_in_buffer(src.get_segment_flags(src_vertex + j));
  if (needed == 0)
    return;
  init_segment_data_(needed);
  int copied = 0;
  for (int j = 0; j + 1 < count; ++j) {
    if (Curve_segment_helper::size_in_buffer(src.get_segment_flags(src_vertex + j)) == 0)
      continue;
    copy_curve_(src, src_vertex + j, forward ? o + j : o + count - 2 - j, !forward);
    ++copied;
  }
  update_curve_counter_(m_curve_count + copied);
}

void Multi_path_impl::copy_curve_(const Multi_path_impl& src, int src_vertex, int at, bool reversed)
{
  const int kind = src.get_segment_flags(src_vertex);
  const int size = Curve_segment_helper::size_in_buffer(kind);
  Rare_parts& r = rare_w_();
  r.segment_flags->write(at, static_cast<signed char>(kind));
  r.segment_param_index->write(at, r.curve_param_write_point);
  r.segment_params->write_range(r.curve_param_write_point, size, *src.rare_().segment_params,
                                src.rare_().segment_param_index->read(src_vertex), true, 1);
  if (reversed)
    Curve_segment_helper::reverse_in_buffer(*r.segment_params, r.curve_param_write_point, kind);
  r.curve_param_write_point += size;
  inc_curve_type_(kind, 1);
}

void Multi_path_impl::drop_curve_at_(int vertex)
{
  const int kind = static_cast<unsigned char>(rare_().segment_flags->read(vertex));
  if ((kind & enum_line_seg) != 0)
    return;
  inc_curve_type_(kind, -1);
  update_curve_counter_(m_curve_count - 1);
  rare_().segment_flags->write(vertex, static_cast<signed char>(enum_line_seg));
  rare_().segment_param_index->write(vertex, -1);
}

void Multi_path_impl::clear_segment_entries_(int first, int count)
{
  Attribute_stream_of_int_8& flags = *rare_().segment_flags;
  Attribute_stream_of_int32& index = *rare_().segment_param_index;
  const int e = std::min({first + count, flags.size(), index.size()});
  for (int i = first; i < e; ++i) {
    flags.write(i, static_cast<signed char>(enum_line_seg));
    index.write(i, -1);
  }
}

void Multi_path_impl::insert_line_entries_(int path, int b, int count, int n)
{
  if (!rare_().segment_param_index || count == 0)
    return;
  // Vertices inserted into a curve split it into lines.
  if (path < get_path_count() && b > m_paths->read(path))
    drop_curve_at_(b - 1);
  rare_().segment_flags->insert_range(b, static_cast<double>(enum_line_seg), count, n);
  rare_().segment_param_index->insert_range(b, -1.0, count, n);
}

void Multi_path_impl::reverse_all_paths()
{
  if (!m_paths)
    return;
  for (int p = 0, c = get_path_count(); p < c; ++p)
    reverse_path(p);
}

} // namespace Geometry
} // namespace Wexo_ostrel
