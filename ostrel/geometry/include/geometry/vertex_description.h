// Vertex descriptions: the set of attributes (semantics) every vertex of a
// geometry carries, with their storage kind, component count, default value
// and interpolation. Descriptions are immutable, reference counted and
// interned process-wide: two geometries have the same attribute layout exactly
// when they hold the same description pointer.
#pragma once

#include <array>
#include <atomic>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Vertex_description {
public:
  // The value is also the bit number of the semantics in a mask.
  enum Semantics : int {
    enum_xy = 0,
    enum_z = 1,
    enum_m = 2,
    enum_id = 3,
    enum_normal = 4,
    enum_texture_1d = 5,
    enum_texture_2d = 6,
    enum_texture_3d = 7
  };
  static constexpr int semantics_count = 8;

  // Element type of an attribute stream.
  enum Persistence : int {
    enum_float = 0,
    enum_double = 1,
    enum_int32 = 2,
    enum_int64 = 3,
    enum_int8 = 4
  };

  enum Interpolation : int { enum_none = 0, enum_linear = 1, enum_angular = 2 };

  // The fixed per-semantics table; arguments must be valid values.
  static Interpolation get_interpolation(Semantics s);
  static Persistence get_persistence(Semantics s);
  static int get_persistence_size(Persistence p);
  static int get_persistence_size(Semantics s);
  static int get_component_count(Semantics s);
  static double get_default_value(Semantics s);
  // Bitwise comparison with the default: NaN matches m's default, −0.0 not 0.
  static bool is_default_value(Semantics s, double v);

  // A description with no attributes. Objects made this way are not interned.
  Vertex_description();
  // Used by the interning table.
  explicit Vertex_description(int mask);
  Vertex_description(const Vertex_description&) = delete;
  Vertex_description& operator=(const Vertex_description&) = delete;
  ~Vertex_description() = default;

  int get_semantics_mask() const { return m_semantics_mask; }
  int get_attribute_count() const { return m_attribute_count; }
  int get_total_component_count() const { return m_total_component_count; }
  int get_attribute_index(Semantics s) const { return m_attribute_index[s]; }
  bool has_attribute(Semantics s) const { return (m_semantics_mask >> s) & 1; }
  bool has_attributes_from(const Vertex_description* other) const
  {
    return (other->m_semantics_mask & m_semantics_mask) == other->m_semantics_mask;
  }
  Semantics get_semantics(int attribute_index) const
  {
    return static_cast<Semantics>(m_semantics[attribute_index]);
  }
  int get_point_attribute_offset_(int attribute_index) const { return m_offsets[attribute_index]; }
  const double* get_default_point_attributes_() const { return m_default_point_attributes.data(); }

  // A shared owner holding one intrusive reference, dropped with the owner.
  std::shared_ptr<const Vertex_description> get_shared_ptr() const;

  // The x, y and x, y, z defaults, which nearly every geometry holds, live
  // until the process ends: a reference to one keeps nothing alive, so
  // their count is a tally kept without a locked instruction (exact within
  // one thread, approximate when threads race) and never acted on.
  void add_ref_() const
  {
    if (m_permanent)
      m_ref_count.store(m_ref_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
      m_ref_count.fetch_add(1);
  }
  // Drops one reference; the release that brings the count to 0 destroys an
  // interned description that is not one of the defaults.
  static void const_release_(const Vertex_description* d)
  {
    if (d != nullptr && d->m_permanent) {
      d->m_ref_count.store(d->m_ref_count.load(std::memory_order_relaxed) - 1,
                           std::memory_order_relaxed);
      return;
    }
    release_counted_(d);
  }
  int get_ref_count_() const { return m_ref_count.load(); }

private:
  friend class VertexDescriptionHash;

  static constexpr int max_components = 14;

  static void release_counted_(const Vertex_description* d);

  mutable std::atomic<int> m_ref_count{1};
  bool m_interned = false;
  bool m_permanent = false;
  int m_semantics_mask = 0;
  int m_attribute_count = 0;
  int m_total_component_count = 0;
  std::array<int, semantics_count> m_attribute_index{};
  std::array<int, semantics_count> m_semantics{};
  std::array<int, semantics_count> m_offsets{};
  std::array<double, max_components> m_default_point_attributes{};
};

void intrusive_ptr_add_ref(const Vertex_description* d);
void intrusive_ptr_release(const Vertex_description* d);

// Static operations that hand out interned descriptions. Every returned
// pointer carries one new reference that the caller owns and drops with
// release_vertex_description.
class Vertex_description_designer {
public:
  static const Vertex_description* get_default_description_2D();
  static const Vertex_description* get_default_description_3D();
  static const Vertex_description* get_vertex_description(int mask);
  static const Vertex_description* get_merged_vertex_description(const Vertex_description* a,
                                                                 const Vertex_description* b);
  static const Vertex_description* get_merged_vertex_description(const Vertex_description* d,
                                                                 Vertex_description::Semantics s);
  static const Vertex_description*
  remove_semantics_from_vertex_description(const Vertex_description* d,
                                           Vertex_description::Semantics s);
  // map[i] = index in dst of src's attribute i, or −1.
  static void map_attributes(const Vertex_description* src, const Vertex_description* dst,
                             std::array<int, 8>& map);
  static void release_vertex_description(const Vertex_description* d);
};

// Holds one reference to a description for the life of a scope.
class Vertex_description_ref {
public:
  explicit Vertex_description_ref(const Vertex_description* d) : m_d(d) {}
  Vertex_description_ref(const Vertex_description_ref&) = delete;
  Vertex_description_ref& operator=(const Vertex_description_ref&) = delete;
  ~Vertex_description_ref() { Vertex_description_designer::release_vertex_description(m_d); }
  const Vertex_description* get() const { return m_d; }

private:
  const Vertex_description* m_d;
};

} // namespace Geometry
} // namespace Wexo_ostrel
