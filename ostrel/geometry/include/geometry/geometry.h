// The abstract root of every geometry class.
#pragma once

#include "geometry/envelope_1d.h"
#include "geometry/vertex_description.h"

#include <atomic>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
struct Envelope_2D;
struct Envelope_3D;
class Transformation_2D;
class Transformation_3D;

class Geometry {
public:
  // Type codes: the low byte numbers the kind; the bits mark point-like
  // (0x200), with length (0x400), with area (0x800), segment (0x1000),
  // multi-vertex (0x2000) and multi-path (0x4000) types.
  enum Geometry_type : int {
    enum_unknown = 0,
    enum_point = 513,
    enum_line = 5122,
    enum_bezier = 5123,
    enum_elliptic_arc = 5124,
    enum_envelope = 3077,
    enum_multi_point = 8710,
    enum_polyline = 25607,
    enum_polygon = 27656
  };
  static constexpr int enum_point_bit = 0x200;
  static constexpr int enum_length_bit = 0x400;
  static constexpr int enum_area_bit = 0x800;
  static constexpr int enum_segment_bit = 0x1000;
  static constexpr int enum_multi_vertex_bit = 0x2000;
  static constexpr int enum_multi_path_bit = 0x4000;

  static bool is_multi_vertex(int type) { return (type & enum_multi_vertex_bit) != 0; }
  static bool is_multi_path(int type) { return (type & enum_multi_path_bit) != 0; }
  static bool is_segment(int type) { return (type & enum_segment_bit) != 0; }
  static bool is_point_like(int type) { return (type & enum_point_bit) != 0; }

  using Semantics = Vertex_description::Semantics;

  // A new empty geometry of the type, with the description (null: x and y
  // only). Curve types and unknown codes are invalid arguments.
  static std::unique_ptr<Geometry> create(Geometry_type type, const Vertex_description* d);
  // 0, 1 or 2 by the kind in the low four bits of the type.
  static int get_dimension_from_type(int type);

  Geometry() = default;
  Geometry(const Geometry&) = default;
  Geometry& operator=(const Geometry&) = default;
  virtual ~Geometry();

  virtual Geometry_type get_geometry_type() const = 0;
  virtual int get_dimension() const = 0;
  virtual const Vertex_description* get_description() const = 0;
  virtual void assign_vertex_description(const Vertex_description* d) = 0;
  virtual void merge_vertex_description(const Vertex_description* d) = 0;
  virtual bool has_attribute(Semantics s) const = 0;
  virtual void add_attribute(Semantics s) = 0;
  virtual void drop_attribute(Semantics s) = 0;
  virtual void drop_all_attributes() = 0;
  virtual Envelope_1D query_interval(Semantics s, int ordinate) const = 0;
  virtual void query_envelope(Envelope& out) const = 0;
  virtual void query_envelope(Envelope_2D& out) const = 0;
  virtual void query_envelope(Envelope_3D& out) const = 0;
  virtual void query_loose_envelope(Envelope_2D& out) const = 0;
  virtual void query_loose_envelope(Envelope_3D& out) const = 0;
  virtual bool is_empty() const = 0;
  virtual void set_empty() = 0;
  virtual void apply_transformation(const Transformation_2D& t) = 0;
  virtual void apply_transformation(const Transformation_3D& t) = 0;
  // create_instance, clone and get_boundary return a new geometry owned by
  // the caller (get_boundary: none for point-like geometries).
  virtual std::unique_ptr<Geometry> create_instance() const = 0;
  virtual void copy_to(Geometry& dst) const = 0;
  virtual double calculate_area_2D() const = 0;
  virtual double calculate_length_2D() const = 0;
  virtual std::unique_ptr<Geometry> get_boundary() const = 0;
  virtual std::unique_ptr<Geometry> clone() const = 0;
  virtual bool equals(const Geometry& other) const = 0;
  virtual bool equals(const Geometry& other, double tolerance) const = 0;
  virtual void swap(Geometry& other) = 0;
  virtual int estimate_memory_size() const = 0;
  // The modification counter: clears the changed mark and returns the count.
  virtual int get_state_flag() const = 0;
  virtual void modify_state_flag() = 0;
  virtual int get_hash_code() const = 0;
  // The storage object of a facade; null for geometries without one.
  virtual Geometry* get_impl_() = 0;
  virtual const Geometry* get_impl_() const = 0;
  // Asks for one level of the storage that a reader of the geometry meets
  // first to come into the cache, without waiting for it: level 0 the
  // storage object, 1 the streams it points to (vertices, paths), 2 the
  // first vertices and path starts. Each level reads the pointers the level
  // before brought in, so a caller going through many geometries asks for
  // the levels of the ones to come a geometry apart, one level a call
  // (Simple_geometry_cursor::next): a chain of misses then overlaps the
  // work on the geometries before it. Reads what a const query reads and
  // changes nothing; geometries without such storage, and other levels, do
  // nothing.
  virtual void prefetch_storage(int /*level*/) const noexcept {}

protected:
  // The description edits every geometry class makes the same way, through
  // get_description and assign_vertex_description; each leaves the geometry
  // alone when its description already is the one asked for. Merging assigns
  // the interned union of the own description and d; dropping all attributes
  // assigns the default x, y description.
  void merge_vertex_description_impl_(const Vertex_description* d);
  void add_attribute_impl_(Semantics s);
  void drop_attribute_impl_(Semantics s);
  void drop_all_attributes_impl_();
};

// The modification counter shared by the geometry classes: bits 0 to 30 count
// changes, bit 31 marks a change since the last read. Reading clears the mark,
// so it is a write; it is atomic because const readers may run concurrently.
class State_flag {
public:
  State_flag() = default;
  // A copy is a new object with its own history.
  State_flag(const State_flag&) {}
  State_flag& operator=(const State_flag&) { return *this; }

  // Advances the count once between two reads, however many changes happen.
  void touch()
  {
    unsigned v = m_value.load(std::memory_order_relaxed);
    if ((v & 0x80000000u) == 0)
      m_value.store(v + 0x80000001u, std::memory_order_relaxed);
  }
  int read() const
  {
    return static_cast<int>(m_value.fetch_and(0x7FFFFFFFu, std::memory_order_relaxed) &
                            0x7FFFFFFFu);
  }

private:
  mutable std::atomic<unsigned> m_value{0};
};

} // namespace Geometry
} // namespace Wexo_ostrel
