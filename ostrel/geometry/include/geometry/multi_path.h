// Multi_path: the public class behind polylines and polygons — a sequence of
// paths, each a run of vertices joined by segments. A thin facade that owns
// one storage object and forwards to it.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/polygon_fill_rule.h"
#include "geometry/segment.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Multi_path_impl;
class Point;
class Segment;
class Segment_buffer;
class Segment_iterator_impl;

// The stepping state of a segment iteration, owned by the iteration object
// and shared with Multi_path::Segment_iterator, whose next_segment steps
// inline along paths of x, y lines: the one line object keeps its place and
// only its ends move, read from the run of position storage cached here.
struct Segment_walk_state {
  int next_segment = 0;     // the segment next_segment returns, within the path
  int current_segment = -1; // the segment the line holds, −1 for none
  int segment_count = 0;
  int path_begin = -1;         // the path's first vertex
  int inline_end = 0;          // segments below it may step inline; 0 for none
  int wrap_segment = -1;       // the closing segment of a closed path, or −1
  const double* run = nullptr; // x, y elements run_first … run_first + run_size − 1
  int run_first = 0;
  int run_size = 0;
  Segment* line = nullptr;
};

class Multi_path : public Multi_vertex_geometry {
public:
  // Walks the segments of a multipath path by path, in both directions. The
  // segment returned lives inside the iterator until its next step; the
  // iterator must not outlive the multipath, which must not change meanwhile.
  class Segment_iterator {
  public:
    Segment_iterator();
    explicit Segment_iterator(const std::shared_ptr<Segment_iterator_impl>& impl);
    // A new iteration object standing where other stands, with no segment
    // loaded.
    Segment_iterator(const Segment_iterator& other);
    Segment_iterator& operator=(const Segment_iterator& other);
    Segment_iterator(Segment_iterator&& other) noexcept;
    Segment_iterator& operator=(Segment_iterator&& other) noexcept;
    ~Segment_iterator();

    bool next_path()
    {
      const int entered = next_path_or_error_();
      if (likely_(entered >= 0))
        return entered != 0;
      rethrow_step_error_();
    }
    bool previous_path();
    void reset_to_first_path();
    void reset_to_last_path();
    // path in [0, path count]; next_path then enters it.
    void reset_to_path(int path);
    void reset_to_vertex(int vertex, int path_hint = -1);
    bool has_next_segment() const { return m_walk->next_segment < m_walk->segment_count; }
    bool has_previous_segment() const;
    const Segment* next_segment()
    {
      Segment_walk_state& w = *m_walk;
      const int k = w.next_segment;
      if (likely_(static_cast<unsigned>(k) < static_cast<unsigned>(w.inline_end) && k > 0 &&
                  k == w.current_segment + 1)) {
        const int e = k == w.wrap_segment ? w.path_begin : w.path_begin + k + 1;
        const unsigned offset = static_cast<unsigned>(2 * e - w.run_first);
        if (likely_(offset < static_cast<unsigned>(w.run_size))) {
          w.line->set_start_xy(w.line->get_end_xy());
          w.line->set_end_xy(w.run[offset], w.run[offset + 1]);
          w.current_segment = k;
          w.next_segment = k + 1;
          return w.line;
        }
      }
      const Segment* seg = next_segment_or_error_();
      if (likely_(seg != nullptr))
        return seg;
      rethrow_step_error_();
    }
    const Segment* previous_segment();
    const Segment* next_curve();
    void reset_to_first_segment();
    void reset_to_last_segment();
    // Wrap-around stepping within the path.
    void set_circulator(bool on);
    int get_path_index() const;
    int get_start_point_index() const;
    int get_end_point_index() const;
    bool is_first_segment_in_path() const;
    bool is_last_segment_in_path() const;
    bool is_closing_segment() const;
    bool is_path_closed() const;

    const std::shared_ptr<Segment_iterator_impl>& get_impl_() const { return m_impl; }

  private:
    // Tells the compiler that the inline step is the rule, so that it lays
    // the general step out of the way of the caller's loop.
    static bool likely_(bool c)
    {
#if defined(__GNUC__)
      return __builtin_expect_with_probability(c, 1, 0.9999);
#else
      return c;
#endif
    }
    // The general step, for everything the inline one leaves out, and the
    // step to the next path (1 entered, 0 none). Neither lets an exception
    // pass: they keep it for rethrow_step_error_ and return null or −1. A
    // call that may throw, in a caller's loop whose frame has cleanups (the
    // iterator's own destructor), makes the compiler keep every value that
    // lives across it in memory for the whole loop; a call that cannot throw
    // only has them saved around it, on the rare path.
#if defined(__GNUC__)
    __attribute__((cold))
#endif
    const Segment*
    next_segment_or_error_() noexcept;
    int next_path_or_error_() noexcept;
    // Throws what the last of those calls on this thread kept.
    [[noreturn]] static void rethrow_step_error_();
    void set_impl_(std::shared_ptr<Segment_iterator_impl> impl);

    std::shared_ptr<Segment_iterator_impl> m_impl;
    Segment_walk_state* m_walk = nullptr; // inside *m_impl
  };

  explicit Multi_path(bool polygon);
  Multi_path(const Vertex_description* d, bool polygon);
  Multi_path(const Multi_path& other);
  Multi_path(Multi_path&& other) noexcept;
  ~Multi_path() override;

  // Geometry.
  const Vertex_description* get_description() const override;
  void assign_vertex_description(const Vertex_description* d) override;
  void merge_vertex_description(const Vertex_description* d) override;
  bool has_attribute(Semantics s) const override;
  void add_attribute(Semantics s) override;
  void drop_attribute(Semantics s) override;
  void drop_all_attributes() override;
  Envelope_1D query_interval(Semantics s, int ordinate) const override;
  void query_envelope(Envelope& out) const override;
  void query_envelope(Envelope_2D& out) const override;
  void query_envelope(Envelope_3D& out) const override;
  void query_loose_envelope(Envelope_2D& out) const override;
  void query_loose_envelope(Envelope_3D& out) const override;
  // query_envelope(Envelope_2D&) without its two virtual calls: a clean
  // box is copied out in one call, any other taken the usual way.
  void query_xy_envelope(Envelope_2D& out) const;
  bool is_empty() const override;
  void set_empty() override;
  void apply_transformation(const Transformation_2D& t) override;
  void apply_transformation(const Transformation_3D& t) override;
  void copy_to(Geometry& dst) const override;
  double calculate_area_2D() const override;
  double calculate_length_2D() const override;
  std::unique_ptr<Geometry> get_boundary() const override;
  std::unique_ptr<Geometry> clone() const override;
  void swap(Geometry& other) override;
  int get_state_flag() const override;
  void modify_state_flag() override;
  int get_hash_code() const override;
  Geometry* get_impl_() override;
  const Geometry* get_impl_() const override;
  void prefetch_storage(int level) const noexcept override;

  // Multi_vertex_geometry.
  int get_point_count() const override;
  void get_point_by_val(int index, Point& out) const override;
  void set_point_by_val(int index, const Point& point) override;
  Point_2D get_xy(int index) const override;
  void set_xy(int index, const Point_2D& p) override;
  void set_xy(int index, double x, double y) override;
  Point_3D get_xyz(int index) const override;
  void set_xyz(int index, const Point_3D& p) override;
  int query_coordinates(Point_2D* dst, int dst_size, int start, int end) const override;
  int query_coordinates(Point_3D* dst, int dst_size, int start, int end) const override;
  // When the geometry is one path of straight segments with nothing but
  // x and y at its vertices, appends the coordinates of its vertices from
  // start on to out and answers true (a closed path's closing segment is
  // implied, as its vertices give it); else answers false and leaves out
  // as it was. For joining many short lines: one call a line, where
  // asking and copying took six. Throws for a start below 0 or past the
  // point count, whatever the geometry.
  bool append_plain_path(int start, std::vector<Point_2D>& out) const;
  double get_attribute_as_dbl(Semantics s, int index, int ordinate) const override;
  int get_attribute_as_int(Semantics s, int index, int ordinate) const override;
  void set_attribute(Semantics s, int index, int ordinate, double value) override;
  void set_attribute(Semantics s, int index, int ordinate, int value) override;
  std::shared_ptr<const Attribute_stream_base> get_attribute_stream_ref(Semantics s) const override;
  std::shared_ptr<Attribute_stream_base> get_attribute_stream_ref(Semantics s) override;
  void notify_modified() override;
  void reserve(int point_count) override;

  // Paths. Path and vertex indices are checked (Out_of_range_exception).
  int get_path_count() const;
  int get_path_start(int path) const;
  int get_path_end(int path) const;
  int get_path_size(int path) const;
  int get_segment_count() const;
  int get_segment_count(int path) const;
  bool is_closed_path(int path) const;
  bool is_non_linear_segment(int vertex) const;

  void start_path(double x, double y);
  void start_path(const Point_2D& p);
  void start_path(const Point_3D& p);
  void start_path(const Point& p);
  void line_to(double x, double y);
  void line_to(const Point_2D& p);
  void line_to(const Point_3D& p);
  void line_to(const Point& p);
  void close_path_with_line();
  void close_all_paths();
  void add(const Multi_path& src, bool reverse);
  void add_path(const Multi_path& src, int path, bool forward);
  void add_path(const Point_2D* points, int count, bool forward);
  // Gives an empty x, y geometry its one path at once, for a caller that
  // has gathered every vertex first: the same geometry as add_path of them,
  // built in one step with no room grown. Invalid_call_exception for a
  // geometry that is not empty or has more than x and y,
  // Invalid_argument_exception for no vertex.
  void set_path(const Point_2D* points, int count);
  // The same, for a caller that has the vertices' bounds at hand (decoded
  // with them, say): bounds become the envelope as given, so they must be
  // the least and greatest x and y of the vertices, exactly.
  void set_path(const Point_2D* points, int count, const Envelope_2D& bounds);
  void insert_path(int before, const Multi_path& src, int path, bool forward);
  void insert_path(int before, const Point_2D* points, int offset, int count, bool forward);
  void insert_points(int path, int before_vertex, const Multi_path& src, int src_path,
                     int src_start, int count, bool forward);
  void insert_points(int path, int before_vertex, const Point_2D* points, int offset, int count,
                     bool forward);
  void insert_point(int path, int before_vertex, const Point_2D& p);
  void insert_point(int path, int before_vertex, const Point& p);
  void remove_point(int path, int vertex_in_path);
  void remove_point(int vertex);
  void remove_path(int path);
  void reverse_path(int path);
  void reverse_all_paths();
  void add_envelope(const Envelope_2D& e, bool reverse);
  void add_envelope(const Envelope& e, bool reverse);
  void add_segment(const Segment& segment, bool start_new_path);
  void add_segments_from_path(const Multi_path& src, int src_path, int from_segment, int count,
                              bool start_new_path);
  const Segment* get_segment(int vertex, Segment_buffer& buffer, bool xy_only) const;
  int get_number_of_curves(int path) const;
  bool has_non_linear_segments() const;
  bool has_non_linear_segments(int path) const;
  int get_path_index_from_point_index(int vertex) const;
  int get_path_index_from_point_index(int vertex, int hint) const;
  double calculate_path_length_2D(int path) const;
  void query_path_envelope(int path, Envelope_2D& out) const;
  int query_point_along_path(int path, double distance, Point& out) const;

  Segment_iterator query_segment_iterator() const;
  Segment_iterator query_segment_iterator_at_vertex(int vertex) const;

protected:
  // Deletes the storage, or destroys in place storage made in a block with
  // its line and lets that block go.
  struct Impl_release {
    void operator()(Multi_path_impl* impl) const noexcept;
  };

  // An empty multipath whose storage is made in room (the size and
  // alignment of Multi_path_impl) inside a block that outlives it.
  Multi_path(bool polygon, void* room);

  // Takes other's storage; a self move leaves the geometry intact.
  void move_assign_(Multi_path&& other) noexcept;
  void copy_assign_(const Multi_path& other);

  std::unique_ptr<Multi_path_impl, Impl_release> m_impl;
};

} // namespace Geometry
} // namespace Wexo_ostrel
