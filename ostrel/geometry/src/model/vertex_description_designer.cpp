// Making and combining vertex descriptions: every description is interned,
// so geometries compare layouts by pointer.
#include "geometry/vertex_description.h"

#include "model/vertex_description_hash.h"

namespace Wexo_ostrel {
namespace Geometry {

// The defaults are found in the table once: they live until the process
// ends, and every new geometry and envelope asks for one. The reference
// taken here is the static's own.
const Vertex_description* Vertex_description_designer::get_default_description_2D()
{
  static const Vertex_description* const d = VertexDescriptionHash::get_instance().FindOrAdd(1);
  d->add_ref_();
  return d;
}

const Vertex_description* Vertex_description_designer::get_default_description_3D()
{
  static const Vertex_description* const d = VertexDescriptionHash::get_instance().FindOrAdd(3);
  d->add_ref_();
  return d;
}

const Vertex_description* Vertex_description_designer::get_vertex_description(int mask)
{
  return VertexDescriptionHash::get_instance().FindOrAdd(mask);
}

const Vertex_description*
Vertex_description_designer::get_merged_vertex_description(const Vertex_description* a,
                                                           const Vertex_description* b)
{
  int u = a->get_semantics_mask() | b->get_semantics_mask();
  if (u == a->get_semantics_mask()) {
    a->add_ref_();
    return a;
  }
  if (u == b->get_semantics_mask()) {
    b->add_ref_();
    return b;
  }
  return get_vertex_description(u);
}

const Vertex_description*
Vertex_description_designer::get_merged_vertex_description(const Vertex_description* d,
                                                           Vertex_description::Semantics s)
{
  if (d->has_attribute(s)) {
    d->add_ref_();
    return d;
  }
  return get_vertex_description(d->get_semantics_mask() | (1 << s));
}

const Vertex_description* Vertex_description_designer::remove_semantics_from_vertex_description(
    const Vertex_description* d, Vertex_description::Semantics s)
{
  if (!d->has_attribute(s)) {
    d->add_ref_();
    return d;
  }
  return get_vertex_description(d->get_semantics_mask() & ~(1 << s));
}

void Vertex_description_designer::map_attributes(const Vertex_description* src,
                                                 const Vertex_description* dst,
                                                 std::array<int, 8>& map)
{
  map.fill(-1);
  for (int i = 0; i < src->get_attribute_count(); ++i)
    map[i] = dst->get_attribute_index(src->get_semantics(i));
}

void Vertex_description_designer::release_vertex_description(const Vertex_description* d)
{
  Vertex_description::const_release_(d);
}

} // namespace Geometry
} // namespace Wexo_ostrel
