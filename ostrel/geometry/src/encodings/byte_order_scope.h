// Readers of binary records switch a caller's buffer to the order they read
// in; this gives the caller's setting back however the read ends, exceptions
// included.
#pragma once

#include "geometry/byte_buffer.h"

namespace Wexo_ostrel {
namespace Geometry {

class Byte_order_scope {
public:
  Byte_order_scope(Byte_buffer& b, bool native) : m_buffer(b), m_was(b.is_native_byte_order())
  {
    if (native)
      m_buffer.set_native_byte_order();
  }
  ~Byte_order_scope() { m_buffer.set_byte_order(m_was); }
  Byte_order_scope(const Byte_order_scope&) = delete;
  Byte_order_scope& operator=(const Byte_order_scope&) = delete;

private:
  Byte_buffer& m_buffer;
  bool m_was;
};

} // namespace Geometry
} // namespace Wexo_ostrel
