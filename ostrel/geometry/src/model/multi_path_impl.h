// The storage behind every polyline and polygon: the vertices of any number
// of paths in the base's attribute streams, plus the path structure (where
// each path starts, whether it is closed, which segments are curves) and
// lazily computed measures.
//
// Curves (elliptic arcs, cubic Beziers) live in the segment streams (the
// segment flags, parameter indices and parameters), which exist once the
// object has held a curve; every edit carries them along with the vertices
// they start at. They are held apart with the other parts that a line of
// straight segments never makes (Rare_parts).
#pragma once

#include "model/block_room.h"
#include "model/multi_vertex_geometry_impl.h"

#include "geometry/envelope_2d.h"
#include "geometry/point.h"
#include "geometry/polygon_fill_rule.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry_accelerators;
class Segment;
class Segment_buffer;
class Segment_iterator_impl;
class Limited_segment_iterator_impl;
class Transformation_2D;
class Transformation_3D;

// Merges a vertex into a box that already holds a number, as
// Envelope_2D::merge does, with the comparisons written as selections: once
// a box holds a number its minimum never exceeds its maximum, so a value
// below the minimum is never above the maximum, and a NaN changes neither.
// A vertex run that wanders does not mispredict a branch at every new
// extreme.
inline void merge_into_number_box(Envelope_2D& box, double x, double y)
{
  box.xmin = x < box.xmin ? x : box.xmin;
  box.xmax = x > box.xmax ? x : box.xmax;
  box.ymin = y < box.ymin ? y : box.ymin;
  box.ymax = y > box.ymax ? y : box.ymax;
}

// The path ends and the path flags that every joined line of one open path
// of at most most_vertices vertices starts with (a line made whole in one
// block from its vertices still makes its own), shared by all of them: such
// a line makes neither stream in its block (see
// Multi_path_impl::open_fresh_path_), so the block is smaller, and quicker
// to make and to free. A route's maneuvers make a line each. Made at their
// first use and never changed nor freed: some 22 KiB for the process.
class Shared_path_streams {
public:
  static constexpr int most_vertices = 256;

  // The ends {0, n} of one path of n vertices, 1 <= n <= most_vertices.
  static Attribute_stream_of_int32* ends(int n);
  // The flags {0, 0} of one open path.
  static Attribute_stream_of_int_8* open_flags();

  // Whether the stream is one of them. Inline: every access to a path
  // stream through a storage that is not const asks.
  static bool holds(const void* stream) noexcept
  {
    return reinterpret_cast<std::uintptr_t>(stream) - reinterpret_cast<std::uintptr_t>(s_bytes) <
           sizeof(s_bytes);
  }

private:
  // Makes them, once.
  static bool make_();
  static constexpr std::size_t bytes_ =
      sizeof(Attribute_stream_of_int32) * most_vertices + sizeof(Attribute_stream_of_int_8);
  alignas(std::max_align_t) static unsigned char s_bytes[bytes_];
};

// A path stream as the storage holds it: one of its own, or one of the
// shared streams, which nothing may change. Access through a storage that is
// not const takes a copy of its own first, so that every change lands in
// the storage's own stream; const readers, which may run on several threads
// at once, read a shared one as it is and change nothing.
template <class S>
class Path_stream_ref {
public:
  using element_type = S;

  Path_stream_ref() noexcept = default;
  // Implicit, as the shared pointer it stands for.
  Path_stream_ref(std::shared_ptr<S> stream) noexcept : m_stream(std::move(stream)) {}
  Path_stream_ref& operator=(std::shared_ptr<S> stream) noexcept
  {
    m_stream = std::move(stream);
    return *this;
  }
  // Holds a stream that something else keeps (a shared one, or one in the
  // storage's block), without a count.
  void hold_uncounted_(S* stream) noexcept
  {
    m_stream = std::shared_ptr<S>(std::shared_ptr<void>(), stream);
  }

  explicit operator bool() const noexcept { return m_stream != nullptr; }
  const S* get() const noexcept { return m_stream.get(); }
  S* get()
  {
    if (Shared_path_streams::holds(m_stream.get()))
      own_();
    return m_stream.get();
  }
  const S* operator->() const noexcept { return get(); }
  S* operator->() { return get(); }
  const S& operator*() const noexcept { return *get(); }
  void reset() noexcept { m_stream.reset(); }

private:
  [[gnu::noinline]] void own_() { m_stream = std::static_pointer_cast<S>(m_stream->clone()); }

  std::shared_ptr<S> m_stream;
};

class Multi_path_impl final : public Multi_vertex_geometry_impl {
public:
  using Segment_iterator_impl = ::Wexo_ostrel::Geometry::Segment_iterator_impl;
  using Limited_segment_iterator_impl = ::Wexo_ostrel::Geometry::Limited_segment_iterator_impl;

  // Path flag bits, one byte per path.
  enum Path_flags : int { enum_closed = 1, enum_OGC_start_polygon = 2 };
  // Segment kinds in the low three bits of the per-vertex segment flags.
  enum Segment_flags : int { enum_line_seg = 1, enum_bezier_seg = 2, enum_arc_seg = 4 };

  // Closing, opening or duplicating paths changes the segments but not the
  // vertex values: the length, the simplicity, the OGC facts, the rectangle
  // test and the accelerators become stale, the envelope does not.
  static constexpr unsigned dirty_path_flags = dirty_simplicity | dirty_ogc_flags |
                                               dirty_is_envelope | dirty_length_2D |
                                               dirty_ring_areas_2D;

  static std::recursive_mutex st_OGC_cri_sec;
  // Curves of the process: every multipath contributes its curve count.
  static std::atomic<int> st_total_curve_count;

  // Inline, as its base's: every polygon or line read is made with it.
  explicit Multi_path_impl(bool b_polygon) : m_b_polygon(b_polygon) {}
  Multi_path_impl(bool b_polygon, const Vertex_description* d);
  ~Multi_path_impl() override;

  // Geometry.
  Geometry_type get_geometry_type() const override
  {
    return m_b_polygon ? enum_polygon : enum_polyline;
  }
  int get_dimension() const override { return m_b_polygon ? 2 : 1; }
  void set_empty() override;
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  std::unique_ptr<Geometry> create_instance() const override;
  double calculate_area_2D() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> get_boundary() const override;
  // Not supported on the storage object: the owning Multi_path does these.
  std::unique_ptr<Geometry> clone() const override;
  void swap(Geometry& other) override;
  int estimate_memory_size() const override;
  Geometry* get_impl_() override { return this; }
  const Geometry* get_impl_() const override { return this; }
  // The vertices' levels, and beside them the path starts' stream (level 1)
  // and its first entries (level 2).
  void prefetch_storage(int level) const noexcept override
  {
    prefetch_vertex_storage_<sizeof(Multi_path_impl)>(level);
    const Attribute_stream_of_int32* const paths = m_paths.get();
    if (paths == nullptr)
      return;
    if (level == 1)
      prefetch_lines_<sizeof(Attribute_stream_of_int32)>(paths);
    else if (level == 2)
      prefetch_first_block_(paths->block_array(), vertices_ahead);
  }

  // Storage hooks.
  bool build_rasterized_geometry_accelerator_(double tolerance,
                                              Geometry_acceleration_degree degree) override;
  bool build_quad_tree_accelerator_(Geometry_acceleration_degree degree) override;
  bool build_quad_tree_for_paths_accelerator_(Geometry_acceleration_degree degree);
  int get_hash_code_impl_() const override;
  bool equals_impl_(const Multi_vertex_geometry_impl& other) const override;
  bool equals_impl_tol_(const Multi_vertex_geometry_impl& other, double tolerance) const override;
  void notify_modified_all_impl_() override;
  void verify_streams_after_size_change_extra_impl_() override;
  void update_xy_impl_(bool exact, Envelope_2D& out) const override;
  bool loose_box_differs_() const override { return m_curve_count > 0; }
  void copy_to_impl_(Multi_vertex_geometry_impl& dst) const override;
  void clear_dirty_intervals_flag_(bool exact) const override;
  std::shared_ptr<Attribute_stream_base> stream_to_hand_out_(int attribute_index) const override;

  bool is_polygon() const { return m_b_polygon; }

  // The x, y box when the cache holds it as a plain box with both interval
  // bits clean, read without the lock as read_envelope_ reads it then;
  // false, out untouched, in every other state. Inline: a reader asks each
  // polygon it hands out for its box, and this is all the asking costs.
  bool clean_xy_box(Envelope_2D& out) const
  {
    if ((m_flags.load() & (dirty_exact_intervals | dirty_loose_intervals)) != 0)
      return false;
    const Envelope_2D* box = std::get_if<Envelope_2D>(&m_envelope);
    if (box == nullptr)
      return false;
    out = *box;
    return true;
  }

  // Path structure. Path indices are checked (Out_of_range_exception).
  // Kept in the base's word beside the point count (see m_part_word), so
  // that a reader asking whether a line is one plain path (is_plain_path)
  // finds it in the line it reads the point count from, without the path
  // ends.
  int get_path_count() const
  {
    assert(kept_path_count_() == (m_paths ? m_paths->size() - 1 : 0));
    return kept_path_count_();
  }
  int get_path_start(int path) const;
  int get_path_end(int path) const;
  int get_path_size(int path) const { return get_path_end(path) - get_path_start(path); }
  bool is_closed_path(int path) const;
  bool is_closed_path_in_xy_plane(int path) const;
  int get_segment_count() const;
  int get_segment_count(int path) const;
  // The path holding the vertex; the hint (−1: the last answer) is tried first.
  int get_path_index_from_point_index(int vertex) const;
  int get_path_index_from_point_index(int vertex, int hint) const;

  // Building paths.
  void start_path(double x, double y);
  void start_path(const Point_2D& p) { start_path(p.x, p.y); }
  void start_path(const Point_3D& p);
  void start_path(const Point& p);
  // Extending the current path of an x, y geometry within its reserve is a
  // store at the append cursor; the first vertex after any other change (or
  // after a reader cleared a cached fact) takes the general path, which sets
  // the cursor again where it can.
  void line_to(double x, double y)
  {
    double* slot = m_xy_append.load(std::memory_order_relaxed);
    if (slot != m_xy_append_end.load(std::memory_order_relaxed)) {
      slot[0] = x;
      slot[1] = y;
      m_xy_append.store(slot + 2, std::memory_order_relaxed);
      *m_path_end_slot = ++m_point_count;
      return;
    }
    line_to_general_(x, y);
  }
  void line_to(const Point_2D& p) { line_to(p.x, p.y); }
  void line_to(const Point_3D& p);
  void line_to(const Point& p);
  void close_path_with_line();
  void close_path_with_line(int path);
  void close_all_paths();
  void open_path(int path);
  bool open_path_and_duplicate_start_vertex(int path);
  void open_all_paths_and_duplicate_start_vertex();
  void add_envelope(const Envelope_2D& e, bool b_reverse);
  void add_envelope(const Envelope& e, bool b_reverse);
  void reserve(int n);
  void set_fill_rule(Polygon_fill_rule rule) { m_fill_rule = rule; }
  Polygon_fill_rule get_fill_rule() const { return static_cast<Polygon_fill_rule>(m_fill_rule); }

  // Editing.
  void insert_path(int path, const Point_2D* points, int start, int count, bool forward);
  void add_path(const Point_2D* points, int count, bool forward)
  {
    insert_path(-1, points, 0, count, forward);
  }
  // Gives an empty x, y geometry all its paths at once, for readers that
  // gather a whole record before making the geometry: the vertices, the
  // start of each path (the first 0, none before the one ahead of it, none
  // past point_count), closed for a polygon. Each list is sized to its
  // count and filled in one step, and the envelope is filled from the
  // vertices, so the first envelope query computes and locks nothing. Throws
  // Invalid_call_exception for a geometry that is not empty or has more
  // than x and y, Invalid_argument_exception for starts out of order.
  // The streams are made in a block of their own (in the home block's room
  // by set_paths_in_fresh_home_). A caller that knows the vertices' bounds
  // already (the least and greatest x and y, as Envelope_2D::merge of every
  // vertex gives them) hands them over as the envelope, and the vertices
  // are not read again for it.
  void set_paths(const Point_2D* points, int point_count, const int* starts, int path_count,
                 const Envelope_2D* bounds = nullptr);
  // set_paths for storage just made in its home block and bound to it
  // (bind_home_block_), with path_streams_room(point_count) bytes of room
  // for the streams: the same state, without undoing what such storage
  // cannot hold yet. Throws as set_paths does for what it is given.
  void set_paths_in_fresh_home_(const Point_2D* points, int point_count, const int* starts,
                                int path_count);
  // set_paths_in_fresh_home_ for one path of point_count vertices (1 <=
  // point_count, 2 * point_count <= the position stream's block size) that
  // the caller writes itself, as x, y pairs into the values answered, and
  // then gives their bounds to close_fresh_path_: a line joined from others
  // is read straight into its block, with no run of points in between and
  // no pass over the vertices for the envelope. Until then the vertices
  // and the envelope are not the geometry's. The storage's block has
  // fresh_path_room(point_count) bytes of room for the streams: a line of
  // at most Shared_path_streams::most_vertices vertices makes only its
  // position stream there and starts with the shared path streams.
  double* open_fresh_path_(int point_count);
  // Ends the path open_fresh_path_ began, with the bounds of the vertices
  // written (as finish_path_set_ is handed them), or, for null, the box
  // finish_path_set_ takes from them.
  void close_fresh_path_(const Envelope_2D* bounds);
  // Room in which set_paths_in_fresh_home_ makes the streams of that many vertices in
  // one path, vertices included.
  static std::size_t path_streams_room(int point_count);
  // Room in which open_fresh_path_ makes the streams of that many vertices,
  // vertices included, for a polygon or a line.
  static std::size_t fresh_path_room(bool polygon, int point_count);
  // Room in which a geometry's storage is made in its home block, before
  // the streams' room.
  static constexpr std::size_t storage_room()
  {
    return round_to_max_align(sizeof(Multi_path_impl));
  }
  void insert_path(int path, const Multi_path_impl& src, int src_path, bool forward);
  void add_path(const Multi_path_impl& src, int src_path, bool forward)
  {
    insert_path(-1, src, src_path, forward);
  }
  void add(const Multi_path_impl& src, bool b_reverse_paths);
  void insert_points(int path, int pos, const Multi_path_impl& src, int src_path, int src_start,
                     int count, bool forward);
  void insert_points(int path, int pos, const Point_2D* points, int start, int count, bool forward);
  void insert_point(int path, int pos, const Point_2D& p);
  void insert_point(int path, int pos, const Point& p);
  void remove_point(int path, int pos);
  void remove_point(int vertex);
  void remove_path(int path);
  void reverse_path(int path);
  void reverse_all_paths();

  // Segments.
  void add_segment(const Segment& segment, bool b_start_new_path);
  void add_segments_from_path(const Multi_path_impl& src, int src_path, int first_segment,
                              int segment_count, bool b_start_new_path);
  // Builds the segment that starts at the vertex in the buffer and returns it.
  Segment* get_segment(int vertex, Segment_buffer& buffer, bool b_2D_only) const;
  int get_segment_flags(int vertex) const;
  bool is_non_linear_segment(int vertex) const
  {
    return (get_segment_flags(vertex) & enum_line_seg) == 0;
  }
  bool has_non_linear_segments() const { return m_curve_count > 0; }
  // One path of straight segments with x and y alone: what
  // Multi_path::append_plain_path copies and Polyline::make_shared_joined_line
  // joins.
  bool is_plain_path() const
  {
    // One path and no curves is the word 1 (see curves_mark).
    assert((m_part_word == 1) == (get_path_count() == 1 && !has_non_linear_segments()));
    return m_part_word == 1 && m_description->get_attribute_count() == 1;
  }
  bool has_non_linear_segments(int path) const;
  int get_number_of_curves(int path) const;
  void update_curve_counter_(int count);
  void inc_curve_type_(int flags, int delta);
  // Installs segment streams read from a record, after checking that every
  // curve's type and parameter range fit and that none starts at the last
  // vertex of an open path (Corrupted_geometry_exception).
  void set_segment_data(const std::shared_ptr<Attribute_stream_of_int32>& param_index,
                        const std::shared_ptr<Attribute_stream_of_dbl>& params,
                        const std::shared_ptr<Attribute_stream_of_int_8>& flags, int write_point);
  int get_curve_param_write_point_() const { return rare_().curve_param_write_point; }
  int get_bezier_count_() const { return rare_().bezier_count; }
  int get_arc_count_() const { return rare_().arc_count; }

  // Measures.
  double calculate_path_length_2D(int path) const;
  double calculate_ring_area_2D(int path) const;
  // Exterior (OGC) rings are the rings of positive area: each starts an OGC
  // polygon. Both false and 0 for a polyline.
  bool is_exterior_ring(int path) const;
  int get_OGC_polygon_count() const;
  // The ring areas and exterior flags without locks, for callers that hold
  // the object alone.
  void update_OGC_flags_unsafe_() const;
  void update_ring_areas_2D() const;
  // The envelope computed anew, with each curve's exact or loose extent.
  Envelope_2D calculate_envelope_2D(bool exact) const;
  void query_path_envelope(int path, Envelope_2D& out) const;
  // The path's vertex of greatest y, ties to the greater x; −1 when empty.
  int get_highest_point_index(int path) const;
  // The point at a 2D distance along the path; returns the start vertex of
  // the segment holding it, or −1.
  int query_point_along_path(int path, double distance, Point& out) const;
  // The 2D length from vertex start(from_path) + from_pos to vertex
  // start(to_path) + to_pos, across the paths between them.
  double calculate_sub_length_2D(int from_path, int from_pos, int to_path, int to_pos) const;
  // The 2D length between two vertices of one path, wrapping around a closed
  // path when from_pos > to_pos (an open path then throws).
  double calculate_sub_length_2D(int path, int from_pos, int to_pos) const;

  // Attribute interpolation: the vertices strictly between two vertices get
  // values linear in the 2D length travelled from the first. The forms
  // without semantics do every attribute but angular ones; the one-path
  // forms wrap around a closed path.
  void interpolate_attributes(int from_path, int from_pos, int to_path, int to_pos);
  void interpolate_attributes(Vertex_description::Semantics s, int from_path, int from_pos,
                              int to_path, int to_pos);
  void interpolate_attributes(int path, int from_pos, int to_pos);
  void interpolate_attributes(Vertex_description::Semantics s, int path, int from_pos, int to_pos);

  // 2D transformation of one path's vertices (path −1: all of them).
  void apply_transformation(const Transformation_2D& t, int path);

  // Debug text files: the paths and measures as readable text, and the
  // paths (x, y and the closed marks) read back from such text.
  void save_to_text_file_dbg(const char* file_name) const;
  void load_from_text_file_dbg(const char* file_name);

  // Iteration.
  std::shared_ptr<Segment_iterator_impl> query_segment_iterator() const;
  std::shared_ptr<Segment_iterator_impl> query_segment_iterator_at_vertex(int vertex) const;
  std::shared_ptr<Limited_segment_iterator_impl>
  query_limited_segment_iterator(const Envelope_2D& e) const;

  // Streams read by the iterators and the boundary.
  const Attribute_stream_of_dbl* get_position_stream_() const
  {
    return m_point_count > 0 ? position_stream_() : nullptr;
  }
  const Attribute_stream_of_int_8* get_segment_flags_stream_() const
  {
    return rare_().segment_flags.get();
  }
  const Attribute_stream_of_int32* get_segment_param_index_stream_() const
  {
    return rare_().segment_param_index.get();
  }
  const Attribute_stream_of_dbl* get_segment_params_stream_() const
  {
    return rare_().segment_params.get();
  }
  // Storage made in a block with its line or polygon
  // (Polyline::make_shared_line, Polygon::make_shared_polygon) is destroyed
  // in place, and keeps the block's memory while it lives: the geometry
  // there may have handed it to another and gone (see Home_block). Bound
  // once, right after it is made there.
  void bind_home_block_(Home_block* home) noexcept
  {
    home->keepers.store(2, std::memory_order_relaxed);
    m_home_block = home;
  }
  Home_block* home_block_() const { return m_home_block; }
  // Said by a maker whose storage, just made in its line's block, holds
  // nothing of its own to free: its streams in the block's room, its path
  // streams the shared ones, no caches. Any change clears it (touch_).
  void mark_as_made_() noexcept { m_as_made = true; }
  // Storage still as its maker left it, going with the line whose own
  // block it lies in, frees nothing: it lets the block's keeper go with no
  // destructor walk over its members and streams and no locked step, as
  // the line's control, the only other keeper, is released by this thread
  // right after. False for any other storage, which takes the destructor's
  // way: storage handed to another line (whose block's control may be
  // released on another thread), edited, with its position stream handed
  // out or with a cache made since (accelerators, an envelope with
  // attributes, ring facts, rare parts, own copies of the path streams).
  bool let_go_as_made_(const void* line) noexcept
  {
    Home_block* const home = m_home_block;
    if (!m_as_made || home == nullptr)
      return false;
    const auto* const at = static_cast<const char*>(line);
    if (at < static_cast<const char*>(home->block) || at >= reinterpret_cast<const char*>(home))
      return false;
    if (m_accelerators != nullptr || m_rare != nullptr || m_ring_facts != nullptr ||
        m_move_to_point != nullptr || m_path_block != nullptr || m_curve_count != 0 ||
        m_envelope.index() == 2 || m_vertex_attributes.size() != 1 ||
        !Shared_path_streams::holds(std::as_const(m_paths).get()) ||
        !Shared_path_streams::holds(std::as_const(m_path_flags).get()) ||
        home->lent_made.load(std::memory_order_acquire))
      return false;
    Vertex_description::const_release_(m_description);
    home->keepers.store(1, std::memory_order_relaxed);
    return true;
  }

  const Attribute_stream_of_int32* get_paths_stream_() const { return m_paths.get(); }
  const Attribute_stream_of_int_8* get_path_flags_stream_() const { return m_path_flags.get(); }
  int path_start_unchecked_(int path) const { return m_paths->read(path); }
  bool is_path_started_() const { return m_b_path_started; }

private:
  void check_path_(int path) const;
  void check_sub_length_ends_(int f, int t) const;
  // False for the position (nothing to do); throws for a missing or an
  // angular attribute.
  bool check_interpolated_attribute_(Vertex_description::Semantics s) const;
  void check_open_paths_between_(int from_path, int to_path) const;
  void interpolate_across_paths_(Vertex_description::Semantics s, int ordinate, int from_path,
                                 int from_pos, int to_path, int to_pos, double length);
  void ensure_path_streams_();
  void init_path_start_point_();
  void before_new_segment_(int n);
  // Vertices appended to a closed path split its closing segment, as
  // inserting them there does: a curve it was loses its end.
  void drop_closing_curve_of_last_path_();
  // Creates the segment streams when missing and room for extra parameters.
  void init_segment_data_(int extra);
  void line_to_general_(double x, double y);
  // Sets the append cursor when the next line_to(x, y) needs nothing but
  // the store: no start point pending, no attributes but x and y, no
  // accelerators, streams verified, every dirty bit of a vertex change set,
  // room left in the reserve. Called right after a change, so the state flag
  // has advanced since its last read.
  void set_append_cursor_();
  // The base's word (m_part_word): the path count, with curves_mark set
  // while the geometry has curves (m_curve_count > 0, set only by
  // update_curve_counter_). Every change of the path ends' entries sets
  // the count, and leaves the mark.
  static constexpr int curves_mark = std::numeric_limits<int>::min();
  int kept_path_count_() const { return m_part_word & ~curves_mark; }
  void set_path_count_(int count) { m_part_word = (m_part_word & curves_mark) | count; }
  // Drops the cursor along with the cached address of the last path end.
  void drop_path_end_slot_()
  {
    m_path_end_slot = nullptr;
    drop_append_cursor_();
  }
  void append_path_entry_(int flag);
  void write_default_attributes_(int first_vertex, int count);
  bool is_curve_at_(int vertex) const;
  // The curves of a source path inserted with its first vertex at o.
  void copy_path_curves_(const Multi_path_impl& src, int src_path, int o, bool forward);
  // The curves between consecutive vertices of a run of count source
  // vertices from src_vertex, inserted with the run's first vertex at o
  // (its last there when not forward).
  void copy_run_curves_(const Multi_path_impl& src, int src_vertex, int count, int o, bool forward);
  // Stores the curve that starts at a source vertex as the segment starting
  // at vertex `at`, reversed when asked; the parameter room must exist.
  void copy_curve_(const Multi_path_impl& src, int src_vertex, int at, bool reversed);
  // Turns the curve starting at the vertex, if any, into a line.
  void drop_curve_at_(int vertex);
  // Sets count segment entries from first, past the last vertex, to lines:
  // a vertex appended there (line_to, a run of segments) starts a line
  // unless told otherwise, and erasing vertices leaves copies of the last
  // entries behind.
  void clear_segment_entries_(int first, int count);
  // The segment entries of count vertices inserted at b into path (n
  // vertices before), splitting a curve they fall into.
  void insert_line_entries_(int path, int b, int count, int n);
  double ring_area_(int path) const;
  template <class Term>
  double sum_over_lines_(int s, int e, bool closed, Term term) const;
  void update_ring_areas_2D_protected_() const;
  // Every ring's signed area, and their compensated total.
  struct Ring_facts;
  std::unique_ptr<Ring_facts> compute_ring_areas_() const;
  // Installs ring areas computed anew, the exterior rings carried over.
  void install_ring_areas_(std::unique_ptr<Ring_facts> facts) const;
  void update_OGC_flags_protected_() const;
  // The exterior flags and their count from the cached ring areas.
  void store_exterior_rings_() const;
  void check_path_position_(int path, int pos) const;
  // Everything equality compares but the curve parameters.
  bool equal_structure_(const Multi_path_impl& other) const;
  Geometry_accelerators& accelerators_();
  void resize_and_verify_(int n);
  // The last steps of a path set: its counts and its envelope, from the
  // bounds when given, else from the vertices.
  void finish_path_set_(const Point_2D* points, int point_count, const Envelope_2D* bounds);
  void insert_defaults_(int attribute, int vertex, int count, int valid_vertices);

  // What a line or polygon of straight segments never makes: the curves'
  // streams and counts, and the point that adding a segment or a box works
  // through. Held apart and made at the first
  // curve or the first such build, so that storage made and freed for
  // every record read stays small, and its making and freeing touch less.
  struct Rare_parts {
    std::shared_ptr<Attribute_stream_of_int_8> segment_flags;
    std::shared_ptr<Attribute_stream_of_int32> segment_param_index;
    std::shared_ptr<Attribute_stream_of_dbl> segment_params;
    int curve_param_write_point = 0;
    int bezier_count = 0;
    int arc_count = 0;
    std::unique_ptr<Point> scratch_point;
  };
  // The rare parts to read: the object's, or, before it has made them, a
  // shared set that is empty and never changes.
  const Rare_parts& rare_() const { return m_rare ? *m_rare : st_no_rare_parts; }
  // The rare parts to change, made here at their first change.
  Rare_parts& rare_w_()
  {
    if (!m_rare)
      m_rare.reset(new Rare_parts);
    return *m_rare;
  }
  static const Rare_parts st_no_rare_parts;

  // The exterior-ring flags, one per path, and how many are set, in one
  // block sized to the path count. Apart from m_path_flags: readers read
  // the closed bits there without a lock, so the lazy update must not write
  // those bytes. Made and written only while dirty_ogc_flags is set, under
  // st_OGC_cri_sec; read only once the bit is seen clear.
  class Exterior_rings {
  public:
    // count flags, all clear.
    static Exterior_rings* make(int count);
    int size() const { return count_; }
    std::atomic<unsigned char>& flag(int path) { return flags_()[path]; }
    const std::atomic<unsigned char>& flag(int path) const { return flags_()[path]; }
    std::atomic<int> exterior_count{0};

    struct Free {
      void operator()(Exterior_rings* rings) const noexcept;
    };

  private:
    explicit Exterior_rings(int count) : count_(count) {}
    std::atomic<unsigned char>* flags_() const
    {
      return reinterpret_cast<std::atomic<unsigned char>*>(const_cast<Exterior_rings*>(this) + 1);
    }
    int count_;
  };
  // A polygon's ring facts, which a line never computes, held apart so that
  // a line's storage carries only the pointer: the ring areas and their
  // total, made together in one block when the areas are computed (so a
  // polygon's first area makes one block, as the areas alone would), and
  // the exterior rings, which move on to the next block when the areas are
  // computed again. Read and replaced under st_cri_sec, and replaced only
  // while dirty_ring_areas_2D is set; every change that sets that bit also
  // sets dirty_ogc_flags, so no reader of the exterior rings is reading
  // them through a block being replaced.
  struct Ring_facts {
    explicit Ring_facts(int ring_count) : areas(ring_count, 0.0) {}
    // The areas and their total only: the copy finds its exterior rings anew.
    Ring_facts(const Ring_facts& other) : total(other.total), areas(other.areas) {}
    double total = 0.0;
    Attribute_stream_of_dbl areas;
    std::unique_ptr<Exterior_rings, Exterior_rings::Free> exterior;
  };
  // The parts every line or polygon reads and writes lie first, close
  // together and next to the base's envelope cache: what a reader of a
  // path asks (the curve count, the path ends) and every part the
  // destructor frees, so that a line is read and freed touching few cache
  // lines (see Multi_vertex_geometry_impl's fields). The count is marked
  // in the base's word too (curves_mark), for is_plain_path. The two flags
  // come first, in the bytes after the base's last flag (m_as_made).
  bool m_b_polygon;
  bool m_b_path_started = false;
  int m_curve_count = 0;
  Path_stream_ref<Attribute_stream_of_int32> m_paths;
  Path_stream_ref<Attribute_stream_of_int_8> m_path_flags;
  // The block set_paths makes the path streams and the position stream in,
  // held once for the geometry: m_paths and m_path_flags then point into it
  // without a count of their own, so building and freeing the geometry
  // touches two counts (this one and the position stream's, which a caller
  // may hold past the geometry) instead of three. Null for streams made any
  // other way: they own themselves, but for a one-block geometry's, which its
  // home block keeps (m_home_block). The two are only ever replaced
  // together (set_empty, copy_to_impl_), and this hold goes with them.
  std::shared_ptr<void> m_path_block;
  Home_block* m_home_block = nullptr;
  std::unique_ptr<Rare_parts> m_rare;
  std::unique_ptr<Point> m_move_to_point;
  mutable std::unique_ptr<Ring_facts> m_ring_facts;
  // The last entry of m_paths (the end of the last path), which appending in
  // place rewrites with every vertex; taken by before_new_segment_ and reset
  // to null (with the append cursor, which writes through it) wherever
  // m_paths is created, grown, shrunk or replaced, since its address may then
  // be stale.
  int* m_path_end_slot = nullptr;
  int m_fill_rule = 0;
  mutable std::atomic<int> m_last_path_index{0};
  mutable double m_cached_length_2D = 0.0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
