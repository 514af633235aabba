// The interning table of vertex descriptions: one object per set of
// semantics for the whole process.
#include "model/vertex_description_hash.h"

namespace Wexo_ostrel {
namespace Geometry {

std::recursive_mutex VertexDescriptionHash::st_cri_sec;

VertexDescriptionHash& VertexDescriptionHash::get_instance()
{
  // Never destroyed: geometries held by other static objects may release
  // their descriptions during static destruction, after this table would
  // otherwise be gone. Everything it holds stays reachable.
  static VertexDescriptionHash* instance = new VertexDescriptionHash();
  return *instance;
}

VertexDescriptionHash::VertexDescriptionHash()
{
  m_map.max_load_factor(1.0f);
  m_map.rehash(10);
  auto* d2 = new Vertex_description(1);
  d2->m_interned = true;
  d2->m_permanent = true;
  m_default_2D = d2;
  m_map[1] = d2;
  auto* d3 = new Vertex_description(3);
  d3->m_interned = true;
  d3->m_permanent = true;
  m_default_3D = d3;
  m_map[3] = d3;
}

const Vertex_description* VertexDescriptionHash::FindOrAdd(int mask)
{
  // The two defaults live until process exit: no lock needed.
  if (mask == 1) {
    m_default_2D->add_ref_();
    return m_default_2D;
  }
  if (mask == 3) {
    m_default_3D->add_ref_();
    return m_default_3D;
  }
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  auto it = m_map.find(mask);
  if (it != m_map.end()) {
    // Entries whose count reached 0 are erased under this lock before they
    // are destroyed, so a description found here is alive.
    it->second->add_ref_();
    return it->second;
  }
  auto* d = new Vertex_description(mask);
  d->m_interned = true;
  try {
    m_map.emplace(mask, d);
  } catch (...) {
    delete d;
    throw;
  }
  d->add_ref_();
  try {
    m_recent.push_back(d);
  } catch (...) {
    d->m_ref_count.fetch_sub(1);
    m_map.erase(mask);
    delete d;
    throw;
  }
  if (m_recent.size() > keep_alive_count) {
    const Vertex_description* oldest = m_recent.front();
    m_recent.pop_front();
    Vertex_description::const_release_(oldest);
  }
  return d;
}

void VertexDescriptionHash::release_last_(const Vertex_description* d)
{
  bool destroy = false;
  {
    std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
    if (d->m_ref_count.fetch_sub(1) == 1) {
      auto it = m_map.find(d->m_semantics_mask);
      if (it != m_map.end() && it->second == d)
        m_map.erase(it);
      destroy = true;
    }
  }
  if (destroy)
    delete d;
}

bool VertexDescriptionHash::contains_(int mask)
{
  std::lock_guard<std::recursive_mutex> lock(st_cri_sec);
  return m_map.find(mask) != m_map.end();
}

} // namespace Geometry
} // namespace Wexo_ostrel
