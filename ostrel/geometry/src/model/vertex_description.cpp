// The fixed table of vertex semantics (storage type, components, default,
// interpolation), kept in one place so that every stream and geometry agrees.
#include "geometry/vertex_description.h"

#include "model/vertex_description_hash.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Answers questions about one semantics from a constant table, and lays out the attributes of a
// description from a bit mask. The accessors all go through row(), so layout, sizes and defaults
// come from the same entries. The rest manages the reference count: shared and intrusive pointers
// hold counted references, and the last reference of an interned description is given up through
// the interning table.
struct Semantics_row {
  Vertex_description::Interpolation interpolation;
  Vertex_description::Persistence persistence;
  int components;
  double default_value;
};

// The semantics value is the row index and is not range-checked, so the rows must stay in enum
// order.
const Semantics_row& row(Vertex_description::Semantics s)
{
  static const Semantics_row table[Vertex_description::semantics_count] = {
      {Vertex_description::enum_linear, Vertex_description::enum_double, 2, 0.0},
      {Vertex_description::enum_linear, Vertex_description::enum_double, 1, 0.0},
      {Vertex_description::enum_linear, Vertex_description::enum_double, 1,
       std::numeric_limits<double>::quiet_NaN()},
      {Vertex_description::enum_none, Vertex_description::enum_int32, 1, 0.0},
      {Vertex_description::enum_angular, Vertex_description::enum_float, 3, 0.0},
      {Vertex_description::enum_linear, Vertex_description::enum_float, 1, 0.0},
      {Vertex_description::enum_linear, Vertex_description::enum_float, 2, 0.0},
      {Vertex_description::enum_linear, Vertex_description::enum_float, 3, 0.0},
  };
  return table[s];
}

} // namespace

Vertex_description::Interpolation Vertex_description::get_interpolation(Semantics s)
{
  return row(s).interpolation;
}

Vertex_description::Persistence Vertex_description::get_persistence(Semantics s)
{
  return row(s).persistence;
}

int Vertex_description::get_persistence_size(Persistence p)
{
  // Indexed by the Persistence value itself, so the order must follow that enum.
  static const int sizes[5] = {4, 8, 4, 8, 1};
  return sizes[p];
}

// Bytes of one whole attribute: two components of 8 bytes each give 16.
int Vertex_description::get_persistence_size(Semantics s)
{
  return get_persistence_size(get_persistence(s)) * get_component_count(s);
}

int Vertex_description::get_component_count(Semantics s)
{
  return row(s).components;
}

double Vertex_description::get_default_value(Semantics s)
{
  return row(s).default_value;
}

bool Vertex_description::is_default_value(Semantics s, double v)
{
  // Bit for bit: a NaN with another payload, or -0 for a default of 0, is a
  // value someone wrote, not the default.
  const double d = get_default_value(s);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  // Integers are compared because == on doubles would find the NaN default different from itself.
  std::memcpy(&a, &d, sizeof a);
  std::memcpy(&b, &v, sizeof b);
  return a == b;
}

Vertex_description::Vertex_description()
{
  m_attribute_index.fill(-1);
}

// Attributes are packed in ascending bit order. Mask 3 puts semantics 0 at index 0, offset 0 with
// 2 components, then semantics 1 at index 1, offset 2, for a total of 3.
Vertex_description::Vertex_description(int mask) : m_semantics_mask(mask)
{
  m_attribute_index.fill(-1);
  for (int s = 0; s < semantics_count; ++s) {
    if (((mask >> s) & 1) == 0)
      continue;
    m_attribute_index[s] = m_attribute_count;
    m_semantics[m_attribute_count] = s;
    m_offsets[m_attribute_count] = m_total_component_count;
    int c = get_component_count(static_cast<Semantics>(s));
    double v = get_default_value(static_cast<Semantics>(s));
    for (int k = 0; k < c; ++k)
      m_default_point_attributes[m_total_component_count + k] = v;
    ++m_attribute_count;
    m_total_component_count += c;
  }
}

std::shared_ptr<const Vertex_description> Vertex_description::get_shared_ptr() const
{
  // This reference belongs to the shared pointer, whose deleter gives it back.
  add_ref_();
  try {
    return std::shared_ptr<const Vertex_description>(this, &Vertex_description::const_release_);
  } catch (...) {
    const_release_(this);
    throw;
  }
}

void Vertex_description::release_counted_(const Vertex_description* d)
{
  if (d == nullptr)
    return;
  int c = d->m_ref_count.load();
  while (c > 1) {
    // A failed exchange reloads c, so the loop tests the fresh count before trying again and never
    // takes the last reference here.
    if (d->m_ref_count.compare_exchange_weak(c, c - 1))
      return;
  }
  if (!d->m_interned) {
    // A description made outside the table belongs to whoever made it.
    d->m_ref_count.fetch_sub(1);
    return;
  }
  // The count is still untouched here: release_last_ subtracts under the lock and deletes only if
  // it was still 1, so a lookup that took a reference meanwhile keeps d alive.
  VertexDescriptionHash::get_instance().release_last_(d);
}

void intrusive_ptr_add_ref(const Vertex_description* d)
{
  d->add_ref_();
}

void intrusive_ptr_release(const Vertex_description* d)
{
  Vertex_description::const_release_(d);
}

} // namespace Geometry
} // namespace Wexo_ostrel
