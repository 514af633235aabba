// Reshapes a polyline or polygon along a reshaping line that meets it twice:
// the part between the two meeting points is replaced by the reshaping
// line's part between them. A polygon's ring becomes the larger of the two
// rings the line can form with it, and the polygon is simplified.
#pragma once

#include "geometry/multi_path.h"

#include <limits>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Polygon;
class Polyline;
class Progress_tracker;
class Spatial_reference;

class Reshaper {
public:
  // Null when either input is empty or b does not meet a twice;
  // Not_implemented_exception when b has several paths.
  static std::shared_ptr<Multi_path> reshape(const Multi_path& a, const Polyline& b,
                                             const std::shared_ptr<Spatial_reference>& sr,
                                             Progress_tracker* tracker);

  explicit Reshaper(Progress_tracker* tracker) : m_progress_tracker(tracker) {}

  void clear_indices_and_scalars_();
  // The meeting nearest b's start and the one nearest its end; false when
  // either is missing (a first one found stays stored).
  bool set_indices_and_scalars_(const Multi_path& a, const Polyline& b, double tolerance);
  // b between the two meetings, with a's attributes at its ends.
  std::shared_ptr<Polyline> get_trimmed_polyline_(const Multi_path& a, const Polyline& b) const;
  std::shared_ptr<Polyline> get_reshaped_polyline_(const Polyline& a,
                                                   const Polyline& trimmed) const;
  std::shared_ptr<Multi_path>
  get_reshaped_polygon_(const Polygon& a, const Polyline& trimmed,
                        const std::shared_ptr<Spatial_reference>& sr) const;
  std::shared_ptr<Multi_path>
  get_reshaped_multi_path_(const Multi_path& a, const Polyline& trimmed,
                           const std::shared_ptr<Spatial_reference>& sr) const;

private:
  int m_path_a0 = -1;
  int m_path_a1 = -1;
  int m_vertex_a0 = -1;
  int m_vertex_a1 = -1;
  int m_vertex_b0 = -1;
  int m_vertex_b1 = -1;
  double m_scalar_a0 = std::numeric_limits<double>::quiet_NaN();
  double m_scalar_a1 = std::numeric_limits<double>::quiet_NaN();
  double m_scalar_b0 = std::numeric_limits<double>::quiet_NaN();
  double m_scalar_b1 = std::numeric_limits<double>::quiet_NaN();
  Progress_tracker* m_progress_tracker;
};

} // namespace Geometry
} // namespace Wexo_ostrel
