// Removes a user index from an edit shape when the scope ends, however it
// ends, so that a cancelled or failed algorithm leaves no column behind.
#pragma once

#include "topology/edit_shape.h"

namespace Wexo_ostrel {
namespace Geometry {

class Vertex_user_index_guard {
public:
  explicit Vertex_user_index_guard(Edit_shape& shape)
      : m_shape(shape), m_index(shape.create_user_index())
  {
  }
  ~Vertex_user_index_guard() { m_shape.remove_user_index(m_index); }
  Vertex_user_index_guard(const Vertex_user_index_guard&) = delete;
  Vertex_user_index_guard& operator=(const Vertex_user_index_guard&) = delete;
  int get() const { return m_index; }

private:
  Edit_shape& m_shape;
  int m_index;
};

} // namespace Geometry
} // namespace Wexo_ostrel
