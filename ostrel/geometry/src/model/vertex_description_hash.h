// The process-wide interning table of vertex descriptions.
#pragma once

#include "geometry/vertex_description.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geometry {

class VertexDescriptionHash {
public:
  static VertexDescriptionHash& get_instance();

  // The interned description of the mask, with one reference for the caller.
  const Vertex_description* FindOrAdd(int mask);

  // Takes the last reference of an interned description under the table's
  // lock, so that a lookup never hands out a description being destroyed.
  void release_last_(const Vertex_description* d);

  // Whether a live description of the mask is in the table (for tests).
  bool contains_(int mask);

  static constexpr std::size_t keep_alive_count = 16;

private:
  VertexDescriptionHash();

  static std::recursive_mutex st_cri_sec;

  std::deque<const Vertex_description*> m_recent; // each holds one reference
  std::unordered_map<int, const Vertex_description*> m_map;
  const Vertex_description* m_default_2D = nullptr;
  const Vertex_description* m_default_3D = nullptr;
};

} // namespace Geometry
} // namespace Wexo_ostrel
