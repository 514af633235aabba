// Why a geometry is not simple, and where: the reason code and two vertices.
#pragma once

namespace Wexo_ostrel {
namespace Geometry {

struct Non_simple_result {
  // Codes 1 to 10; the crackers report these two.
  static constexpr int contact = 4;     // segments cross or touch
  static constexpr int coincidence = 5; // two segments with the same ends
  static constexpr int not_detected = 0;
  int m_reason = not_detected;
  int m_vertex_index1 = -1;
  int m_vertex_index2 = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
