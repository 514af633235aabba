// The vertex storage shared by every multi-vertex geometry: one attribute
// stream per attribute of the vertex description, the point count and a
// reserved capacity, and lazily computed facts (envelope with attribute
// intervals, simplicity verdict, accelerators) marked dirty through one atomic
// flag word. Const operations may run on several threads at once; the cached
// envelope is installed under the class-wide recursive mutex st_cri_sec and
// read without it once no reader can replace it any more.
#pragma once

#include "geometry/attribute_stream.h"
#include "geometry/dynamic_array.h"
#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/geometry_acceleration_degree.h"
#include "geometry/vertex_description.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry_accelerators;
class Point;

class Multi_vertex_geometry_impl : public Geometry {
public:
  // Bits of the flag word; a set dirty bit means the fact must be recomputed.
  enum Dirty_flags : unsigned {
    dirty_simplicity = 1,
    simple_weak = 2,
    simple_strong = 4,
    dirty_ogc_flags = 8,
    dirty_verified_streams = 32,
    dirty_exact_intervals = 64,
    dirty_loose_intervals = 128,
    dirty_is_envelope = 256,
    dirty_length_2D = 512,
    dirty_ring_areas_2D = 1024,
    // Vertex values changed, count unchanged within the reserve.
    dirty_coordinates = 1993,
    dirty_all_internal = 0xFFFF,
    dirty_all = 0xFFFFFF
  };

  static std::recursive_mutex st_cri_sec;

  // Inline: a geometry made for every record read starts here.
  Multi_vertex_geometry_impl()
      : m_description(Vertex_description_designer::get_default_description_2D())
  {
  }
  explicit Multi_vertex_geometry_impl(const Vertex_description* d);
  Multi_vertex_geometry_impl(const Multi_vertex_geometry_impl&) = delete;
  Multi_vertex_geometry_impl& operator=(const Multi_vertex_geometry_impl&) = delete;
  ~Multi_vertex_geometry_impl() override;

  // Geometry.
  const Vertex_description* get_description() const override { return m_description; }
  void assign_vertex_description(const Vertex_description* d) override;
  void merge_vertex_description(const Vertex_description* d) override
  {
    merge_vertex_description_impl_(d);
  }
  bool has_attribute(Semantics s) const override { return m_description->has_attribute(s); }
  void add_attribute(Semantics s) override { add_attribute_impl_(s); }
  void drop_attribute(Semantics s) override { drop_attribute_impl_(s); }
  void drop_all_attributes() override { drop_all_attributes_impl_(); }
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  void query_loose_envelope(Envelope_2D& out) const override;
  void query_loose_envelope(Envelope_3D& out) const override;
  bool is_empty() const override { return m_point_count == 0; }
  void copy_to(Geometry& dst) const override;
  bool equals(const Geometry& other) const override;
  bool equals(const Geometry& other, double tolerance) const override;
  int estimate_memory_size() const override;
  // The next change must advance what a read returned; appends at the
  // cursor do not touch the state, so a read drops the cursor.
  int get_state_flag() const override
  {
    drop_append_cursor_();
    return m_state_flag.read();
  }
  void modify_state_flag() override { touch_(); }
  int get_hash_code() const override;

  // Hooks of the subclasses.
  virtual bool build_rasterized_geometry_accelerator_(double tolerance,
                                                      Geometry_acceleration_degree degree) = 0;
  virtual bool build_quad_tree_accelerator_(Geometry_acceleration_degree degree) = 0;
  virtual int get_hash_code_impl_() const = 0;
  virtual bool equals_impl_(const Multi_vertex_geometry_impl& other) const = 0;
  virtual bool equals_impl_tol_(const Multi_vertex_geometry_impl& other,
                                double tolerance) const = 0;
  virtual void notify_modified_all_impl_() {}
  virtual void verify_streams_after_size_change_extra_impl_() {}
  // The x, y box of the geometry; here the box of all vertices.
  virtual void update_xy_impl_(bool exact, Envelope_2D& out) const;
  // Whether the loose box can be larger than the exact one (curves bulge
  // less than their control points reach); here never.
  virtual bool loose_box_differs_() const { return false; }
  virtual void copy_to_impl_(Multi_vertex_geometry_impl& dst) const = 0;
  virtual void clear_dirty_intervals_flag_(bool exact) const;
  // The attribute's stream as a caller may keep it past the geometry: a
  // stream the storage holds without a count of its own gets one here.
  virtual std::shared_ptr<Attribute_stream_base> stream_to_hand_out_(int attribute_index) const
  {
    return m_vertex_attributes[attribute_index];
  }

  // Vertices. get_xy does not check its index; the others throw
  // Out_of_range_exception for an index outside [0, point count).
  int get_point_count() const { return m_point_count; }
  Point_2D get_xy(int i) const { return position_stream_()->read_point_2D(2 * i); }
  // Vertex i's x, followed by the x, y pairs of the vertices after it that
  // lie next to it in storage; count gets how many vertices the run holds,
  // at most max. Loops that read positions in order take them run by run,
  // without a copy or a block look-up per vertex. Valid until the geometry
  // is next changed; i is not checked.
  const double* xy_run(int i, int max, int& count) const
  {
    const Attribute_stream_of_dbl* xy = position_stream_();
    count = std::min(xy->block_array().contiguous_from(2 * i) / 2, max);
    return xy->get_element_address(2 * i);
  }
  Point_3D get_xyz(int i) const;
  double get_attribute_as_dbl(Semantics s, int i, int ordinate) const;
  int get_attribute_as_int(Semantics s, int i, int ordinate) const;
  void set_xy(int i, const Point_2D& p);
  void set_xy(int i, double x, double y) { set_xy(i, Point_2D(x, y)); }
  void set_xyz(int i, const Point_3D& p);
  void set_attribute(Semantics s, int i, int ordinate, double value);
  void set_attribute(Semantics s, int i, int ordinate, int value)
  {
    set_attribute(s, i, ordinate, static_cast<double>(value));
  }
  void get_point_by_val(int i, Point& out) const;
  void set_point_by_val(int i, const Point& p);
  void interpolate_two_vertices_(int i1, int i2, double t, Point& out) const;
  int query_coordinates(Point_2D* dst, int dst_size, int start, int end) const;
  int query_coordinates(Point_3D* dst, int dst_size, int start, int end) const;

  // Streams.
  std::shared_ptr<Attribute_stream_base> get_attribute_stream_ref(Semantics s);
  std::shared_ptr<const Attribute_stream_base> get_attribute_stream_ref(Semantics s) const;
  void set_attribute_stream_ref(Semantics s, const std::shared_ptr<Attribute_stream_base>& stream);
  bool attribute_stream_is_allocated_(Semantics s) const;
  void throw_if_empty() const;

  // Size and capacity.
  void resize_impl_(int n);
  void reserve_impl_(int n, bool rounded = false);
  void reserve_rounded_(int n) { reserve_impl_(n, true); }
  void set_empty_impl_();
  int get_reserved_point_count_() const { return m_reserved_point_count; }

  // Modification and flags.
  void notify_modified(unsigned mask);
  // Every change passes here (notify_modified ends with it), so it also
  // drops the append cursor: whatever changed may have moved, shrunk or
  // replaced the store the cursor points into.
  void touch_()
  {
    drop_append_cursor_();
    m_state_flag.touch();
    m_as_made = false;
  }
  bool has_dirty_flag_protected_(unsigned bits) const { return (m_flags.load() & bits) != 0; }
  void set_dirty_flag_protected_(unsigned bits, bool value) const;
  unsigned get_flags_() const { return m_flags.load(); }

  // Simplicity verdict: −1 not known, 0 not simple, 1 weakly, 2 strongly
  // simple. The verdict and its tolerance are published together.
  void set_is_simple(int verdict, double tolerance, bool ogc_known) const;
  // −1, 1 or 2; a verdict holds for tolerances up to the stored one.
  int get_is_simple(double tolerance, double& stored_tolerance) const;
  // set_is_simple(1, 0.0, false) for a geometry that its builder holds
  // alone, as a reader does for what it has just made: with no reader to
  // wait for or race, the verdict is stored without taking the writer's
  // turn, leaving the same state.
  void set_weak_simple_unshared_();

  // Envelope cache.
  // The cached envelope: nothing yet, the box of a geometry of x and y
  // alone (normalised, as an envelope object keeps it), or a whole envelope
  // object holding the intervals of the other attributes too (also what an
  // envelope set on import is kept as). A geometry read from storage, whose
  // box is set as it is read, then makes and ends no envelope object.
  using Envelope_cache = std::variant<std::monostate, Envelope_2D, Envelope>;

  void update_all_dirty_intervals_(bool exact) const;
  // The envelope computed anew into out, as the cache would hold it.
  void compute_envelope_cache_(bool exact, Envelope_cache& out) const;
  void update_envelope_(Envelope_2D& out) const { query_envelope(out); }
  void update_loose_envelope_(Envelope_2D& out) const { query_loose_envelope(out); }
  void SetEnvelopeForImport(const Envelope& e);
  // Installs the x, y box of the vertices of an x, y geometry that its
  // builder holds alone (no lock) and marks the intervals clean; `stale`
  // are the other cached facts the builder's change makes dirty, written in
  // the same store.
  void set_xy_envelope_unshared_(const Envelope_2D& box, unsigned stale);

  // Accelerators.
  std::shared_ptr<Geometry_accelerators> get_accelerators_() const { return m_accelerators; }
  void clear_accelerators_() { m_accelerators.reset(); }
  // Appending must drop accelerators, which the cursor's shortcut does not do.
  void set_accelerators_(std::shared_ptr<Geometry_accelerators> a)
  {
    drop_append_cursor_();
    m_accelerators = std::move(a);
  }

  // Copies into a storage object of the same kind, without the type check.
  void copy_to_unsafe(Geometry& dst) const;
  void verify_all_streams_after_size_change_impl_();

protected:
  void assign_vertex_description_impl_(const Vertex_description* d);
  void check_index_(int i) const;
  // Both equals: exact when tolerance is null, else within *tolerance.
  bool equals_(const Geometry& other_geometry, const double* tolerance) const;
  Attribute_stream_base* stream_(int attribute_index) const
  {
    return m_vertex_attributes[attribute_index].get();
  }
  Attribute_stream_of_dbl* position_stream_() const
  {
    return static_cast<Attribute_stream_of_dbl*>(m_vertex_attributes[0].get());
  }
  // Computes the envelope of the current vertices into out.
  void compute_envelope_(bool exact, Envelope& out) const;
  // prefetch_storage's levels for the vertices: the object's Bytes (its
  // size, which the final class knows) at level 0, the position stream's
  // record at 1, its first vertices (up to vertices_ahead) at 2. Inlined
  // into each final class's prefetch_storage: a cursor asks for three
  // levels a call, and calls would cost more than the prefetches. Forced,
  // since the compiler takes a function that only prefetches for one
  // without effects, and drops the calls to one it has not inlined.
  template <std::size_t Bytes>
  __attribute__((always_inline)) void prefetch_vertex_storage_(int level) const noexcept
  {
    if (level == 0) {
      prefetch_lines_<Bytes>(this);
      return;
    }
    const Attribute_stream_of_dbl* const xy =
        m_vertex_attributes.size() > 0 ? position_stream_() : nullptr;
    if (xy == nullptr)
      return;
    if (level == 1)
      prefetch_lines_<sizeof(Attribute_stream_of_dbl)>(xy);
    else if (level == 2 && m_point_count > 0)
      prefetch_first_block_(xy->block_array(), 2 * vertices_ahead);
  }
  // Asks for every cache line of the Bytes from from.
  template <std::size_t Bytes>
  __attribute__((always_inline)) static void prefetch_lines_(const void* from) noexcept
  {
    static_assert(Bytes > 0, "an object has bytes");
    const char* const p = static_cast<const char*>(from);
    for (std::size_t b = 0; b < Bytes; b += 64)
      __builtin_prefetch(p + b);
    // The last line, which the steps above miss when from is not aligned.
    __builtin_prefetch(p + Bytes - 1);
  }
  // Asks for the lines of the first elements (up to most) of an array's
  // first block.
  template <class T>
  __attribute__((always_inline)) static void prefetch_first_block_(const Block_array<T>& array,
                                                                   int most) noexcept
  {
    if (array.block_count() == 0)
      return;
    const auto& first = array.block(0);
    const int n = std::min(first.size(), most);
    if (n <= 0)
      return;
    const char* const p = reinterpret_cast<const char*>(first.data());
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    for (std::size_t b = 0; b < bytes; b += 64)
      __builtin_prefetch(p + b);
    __builtin_prefetch(p + bytes - 1);
  }
  // The vertices level 2 asks for: enough for a reader to start on while
  // the hardware's own prefetch takes over the rest of a long run.
  static constexpr int vertices_ahead = 64;
  // Hands the cached envelope, brought up to date, to read.
  template <class Read>
  void read_envelope_(bool exact, Read read) const;
  // The cache as an envelope object: the one it holds, or one made in
  // scratch from its x, y box, for the queries that read it as such.
  const Envelope& cached_envelope_object_(const Envelope_cache& cache,
                                          std::optional<Envelope>& scratch) const;
  // Const: clearing a dirty bit or reading the state flag, which readers
  // may do on several threads at once, drops it too.
  void drop_append_cursor_() const
  {
    m_xy_append.store(nullptr, std::memory_order_relaxed);
    m_xy_append_end.store(nullptr, std::memory_order_relaxed);
  }

  // One stream per attribute of the description. Nearly every geometry has
  // at most x, y, z and m: their streams are held inside the object, so a
  // geometry read from storage costs no allocation for the list itself.
  using Vertex_streams = Dynamic_array<std::shared_ptr<Attribute_stream_base>, 4>;

  // The fields are laid out by who reads them. First, beside the object's
  // table, what a reader of the vertices asks on its way to them (the
  // count, the subclass's word, the description, the list and its first
  // stream), which the destructor frees too: a line's shapes, read one
  // after another, each a chain of loads, find them in one cache line or
  // two. Last, the envelope cache, whose kind is stored at its end, and the
  // accelerators, next to the fields the subclass keeps first
  // (Multi_path_impl): the destructor's other reads land there, in a line
  // or two rather than in every line.
  int m_point_count = 0;
  // A word a subclass keeps for its readers beside the point count, in the
  // same cache line: a multipath's path count and whether it has curves
  // (Multi_path_impl). 0 for a multipoint.
  int m_part_word = 0;
  const Vertex_description* m_description;
  Vertex_streams m_vertex_attributes;
  mutable std::atomic<unsigned> m_flags{0xFFDFu};
  State_flag m_state_flag;
  // The append cursor: the x, y slot of vertex m_point_count and the end of
  // the run of reserved slots after it that lie next to it in storage, or
  // both null. A subclass that appends vertices one at a time sets it once
  // an append needs nothing but the store (see Multi_path_impl::line_to):
  // every dirty bit of a vertex change set, the state flag advanced since
  // its last read, no accelerators. touch_, every other change of the
  // streams, the reserve or the accelerators, clearing a dirty bit and
  // reading the state flag drop it, so it is never stale. Atomic (relaxed)
  // only because const readers drop it.
  mutable std::atomic<double*> m_xy_append{nullptr};
  mutable std::atomic<double*> m_xy_append_end{nullptr};
  mutable std::atomic<double> m_simple_tolerance{0.0};
  // Installed under st_cri_sec; read under it while a reader may still
  // replace it (see read_envelope_). Held inside the object, so that no
  // envelope costs an allocation.
  mutable Envelope_cache m_envelope;
  std::shared_ptr<Geometry_accelerators> m_accelerators;
  // Seqlock of the simplicity verdict: odd while a writer publishes.
  mutable std::atomic<unsigned> m_version{0};
  // Read and written only where the storage grows or shrinks; last, in
  // the padding after the seqlock.
  int m_reserved_point_count = -1;
  // Set by a maker that leaves the storage holding nothing of its own to
  // free (Polyline::make_shared_joined_line), cleared by every change
  // (touch_) and by a reserve that regrows the streams: such storage may go
  // without its destructor's walk.
  bool m_as_made = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
